// The skinned list: its layout and colours, the bars that drive the hosted
// list (ranges, lines, pages, the thumb), the count labels, the level
// buttons, the sort cursors and what they raise, the hint rule and the
// context menu that opens only on selected rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>

#include "platform/ui/TexteQt.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/Menus.h"
#include "ui/skin/SkinData.h"

namespace {

class ListeSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* nom : {"Nom", "Prenom", "Classe"}) liste.AjouterColonne(nom, 60);
    liste.Liste().SetRowCount(31);  // 30 data rows
    liste.resize(240, 150);
    liste.show();
  }
  TSVSkinListe liste;
  TSVbsSkinScrollBar& barreV() { return liste.AscenseurV().Barre(); }
  TSVbsSkinScrollBar& barreH() { return liste.AscenseurH().Barre(); }
};

TEST(ListeSkinNeuve, DeuxBarresSansBandeauNiBoutonsLeCoinArrondiEtLaCouleur3DuJeu3) {
  TSVSkinListe liste;
  liste.resize(300, 200);
  liste.show();
  EXPECT_EQ(liste.ScrollBars(), TScrollStyle::ssBoth);
  EXPECT_FALSE(liste.BandeauTris().isVisibleTo(&liste));
  EXPECT_EQ(liste.NombreTris(), 0);
  EXPECT_FALSE(liste.AvecBoutonCle() || liste.AvecBoutonDeploiement() || liste.AvecBoutonStat());
  EXPECT_EQ(liste.Arrondi().CoinsArrondis(), Coin(akBasDroit));
  EXPECT_EQ(liste.Color(), JeuxCouleursPredefinis()[3].Couleurs[3]);
  EXPECT_EQ(liste.Color(), 0x66CCC9u);
  // Bars 17 wide, the list inside a 1-pixel border.
  EXPECT_EQ(liste.AscenseurV().geometry(), QRect(300 - 17, 0, 17, 200 - 17));
  EXPECT_EQ(liste.AscenseurH().geometry(), QRect(0, 200 - 17, 300 - 17, 17));
  EXPECT_EQ(liste.Liste().geometry(), QRect(1, 1, 300 - 18, 200 - 1 - 17));
  EXPECT_EQ(TSVSkinListe::CouleurListeSkinee(liste.Liste()), 0x808080u);  // hosted, no skin
  TZytStringList seule;
  EXPECT_EQ(TSVSkinListe::CouleurListeSkinee(seule), 0xFFFFFFu);
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  liste.SVSkinInformations().SetSVSkinData(&skin);
  EXPECT_EQ(TSVSkinListe::CouleurListeSkinee(liste.Liste()), skin.Couleur(1));
  EXPECT_EQ(liste.Color(), skin.Couleur(3));
}

TEST(ListeSkinNeuve, LeNombreDeTrisEstBorneEtLeBandeauSuit) {
  TSVSkinListe liste;
  liste.resize(300, 200);
  liste.SetNombreTris(5);
  EXPECT_EQ(liste.NombreTris(), 2);
  EXPECT_TRUE(liste.BandeauTris().isVisibleTo(&liste));
  EXPECT_EQ(liste.BandeauTris().geometry(), QRect(1, 1, 298, 13));
  EXPECT_EQ(liste.Liste().y(), 1 + 13 + 1);
  ASSERT_TRUE(liste.MenuTris());
  EXPECT_EQ(liste.MenuTris()->actions().size(), 2);
  liste.MenuTris()->addAction(QStringLiteral("en trop"));
  liste.SetNombreTris(2);  // the same again still rebuilds the menu
  EXPECT_EQ(liste.MenuTris()->actions().size(), 2);
  liste.SetNombreTris(-1);
  EXPECT_EQ(liste.NombreTris(), 0);
  EXPECT_FALSE(liste.BandeauTris().isVisibleTo(&liste));
  EXPECT_EQ(liste.Liste().y(), 1);
}

TEST(ListeSkinNeuve, UneBarreVerticaleSeuleSansLibellesRetireLePanneauHorizontalEtLeCoin) {
  TSVSkinListe liste;
  liste.resize(300, 200);
  liste.LibelleExtraction().SetVisible(false);
  liste.LibelleSelection().SetVisible(false);
  liste.SetScrollBars(TScrollStyle::ssVertical);
  EXPECT_EQ(liste.ScrollBars(), TScrollStyle::ssVertical);
  EXPECT_FALSE(liste.AscenseurH().isVisibleTo(&liste));
  EXPECT_EQ(liste.Liste().geometry(), QRect(1, 1, 300 - 18, 200 - 1 - 1));
  EXPECT_EQ(liste.Arrondi().CoinsArrondis(), 0);
  // A count label keeps the horizontal panel, 17 high, without its bar.
  liste.LibelleExtraction().SetVisible(true);
  EXPECT_TRUE(liste.AscenseurH().isVisibleTo(&liste));
  EXPECT_EQ(liste.AscenseurH().height(), 17);
  EXPECT_FALSE(liste.AscenseurH().Barre().isVisibleTo(&liste.AscenseurH()));
  EXPECT_EQ(liste.Arrondi().CoinsArrondis(), Coin(akBasDroit));
}

TEST_F(ListeSkin, LesCompteursDisentLesLignesEtLaSelection) {
  liste.Liste().SelectionnerLigne(3);
  liste.Liste().SelectionnerLigne(7);
  liste.Liste().SurAfficherInfos(liste.Liste());
  EXPECT_EQ(liste.LibelleExtraction().Caption(), "30");
  EXPECT_EQ(liste.LibelleSelection().Caption(), "2");
  // Written by the screen: left alone.
  liste.LibelleExtraction().Automatique = false;
  liste.LibelleExtraction().SetCaption(QStringLiteral("sur 400"));
  liste.Liste().SurAfficherInfos(liste.Liste());
  EXPECT_EQ(liste.LibelleExtraction().Caption(), "sur 400");
  // An automatic width: the text's width plus 10.
  liste.LibelleExtraction().SetAutosize(true);
  liste.LibelleExtraction().SetCaption(QStringLiteral("12345"));
  EXPECT_EQ(liste.LibelleExtraction().Width(),
            TSVRetaillageObjet::LargeurTexte(liste.LibelleExtraction().Label().font(), "12345") + 10);
  EXPECT_EQ(liste.LargeurColonneAjusteeParNom("Inconnue"), 0);
}

TEST_F(ListeSkin, LaBarreVerticaleFaitDefilerLaListeParLignesPagesEtCurseur) {
  TZytStringList& l = liste.Liste();
  TSVbsSkinScrollBar& b = barreV();
  ASSERT_TRUE(b.isEnabled());
  const int h = l.DefaultRowHeight() + 1;  // a row and its line
  EXPECT_EQ(b.Min(), 1);
  EXPECT_EQ(b.Max(), 30 * h - 1);
  // The decreasing arrow at the top: nothing to go to; the increasing one a line.
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.FlecheFin().center());
  EXPECT_EQ(l.TopRow(), l.FixedRows() + 1);
  EXPECT_EQ(b.Position(), 1 + h);  // the thumb follows the list
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.FlecheDebut().center());
  EXPECT_EQ(l.TopRow(), l.FixedRows());
  // The track after the thumb: a page.
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(b.width() / 2, b.FlecheFin().top() - 2));
  EXPECT_EQ(l.TopRow(), l.FixedRows() + l.VisibleRowCount());
  // The thumb dragged: the row under the position on top; at the last
  // position, the last page with the row after the one reached.
  QTest::mousePress(&b, Qt::LeftButton, {}, b.Curseur().center());
  EXPECT_TRUE(liste.AscenseurV().GlisserEnCours);
  b.SetPosition(1 + 4 * h + 3);
  b.OnChange(b);
  EXPECT_EQ(l.TopRow(), l.FixedRows() + 4);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, b.Curseur().center());
  EXPECT_FALSE(liste.AscenseurV().GlisserEnCours);
  l.SetTopRow(l.TopRowMaximum());
  EXPECT_EQ(l.TopRow(), l.TopRowMaximum());
  // At the end the increasing arrow does nothing; the decreasing one still goes up.
  const int fin = l.TopRow();
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.FlecheFin().center());
  EXPECT_EQ(l.TopRow(), fin);
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.FlecheDebut().center());
  EXPECT_EQ(l.TopRow(), fin - 1);
}

TEST_F(ListeSkin, QuandToutesLesLignesTiennentLaBarreEstInactiveEtIgnoreLesClics) {
  liste.Liste().SetRowCount(3);
  liste.RecalculerDefilement();
  TSVbsSkinScrollBar& b = barreV();
  EXPECT_FALSE(b.isEnabled());
  const int haut = liste.Liste().TopRow();
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.FlecheFin().center());
  EXPECT_EQ(liste.Liste().TopRow(), haut);
}

TEST_F(ListeSkin, TroisNiveauxDonnentTroisBoutonsDeHautEnBasEtLeNiveauCourant) {
  liste.SetNombreNiveaux(6);
  EXPECT_EQ(liste.NombreNiveaux(), 0);
  int clics = 0;
  liste.OnBoutonNiveauClick = [&](TSVSkinListe&) { ++clics; };
  liste.SetNombreNiveaux(3);
  EXPECT_EQ(liste.NiveauCourant(), 1);
  auto& boutons = liste.AscenseurV().BoutonsNiveau;
  std::vector<std::pair<int, QString>> vus;
  for (TSVFlatBoutonImage* b : boutons)
    if (b) vus.emplace_back(b->y(), b->Caption());
  std::sort(vus.begin(), vus.end());
  ASSERT_EQ(vus.size(), 3u);
  EXPECT_EQ(vus[0].second, "1");
  EXPECT_EQ(vus[1].second, "2");
  EXPECT_EQ(vus[2].second, "3");
  TSVFlatBoutonImage* deux = nullptr;
  for (TSVFlatBoutonImage* b : boutons)
    if (b && b->Caption() == "2") deux = b;
  ASSERT_TRUE(deux);
  QTest::mouseClick(deux, Qt::LeftButton);
  EXPECT_EQ(liste.NiveauCourant(), 2);
  EXPECT_EQ(clics, 1);
  // The bar starts under the buttons.
  EXPECT_GT(barreV().y(), vus[2].first);
}

TEST_F(ListeSkin, UnCurseurDeTriPoseLeveSesEvenementsEtDeuxCurseursSEchangent) {
  std::vector<std::pair<std::string, int>> vus;
  liste.SurTrierColonnes = [&](TSVSkinListe&, TTris t) { vus.emplace_back("trier", t); };
  liste.SurInverserTri = [&](TSVSkinListe&, TTris t) { vus.emplace_back("inverser", t); };
  liste.SetNombreTris(2);
  TCurseurTriSkin& c1 = *liste.CurseurTri(1);
  TCurseurTriSkin& c2 = *liste.CurseurTri(2);
  liste.SetColonneTri(1, "Nom");
  liste.SetColonneTri(2, "Prenom");
  vus.clear();
  liste.Tris = 0;
  // Dropped on its own column: invert, with only its number.
  liste.ColonneCliquee = QStringLiteral("Nom");
  liste.ChoisirTriMenu(1);
  EXPECT_EQ(vus, (std::vector<std::pair<std::string, int>>{{"inverser", 1 << 1}}));
  // On another column: sort.
  vus.clear();
  liste.ColonneCliquee = QStringLiteral("Classe");
  liste.ChoisirTriMenu(1);
  EXPECT_EQ(vus, (std::vector<std::pair<std::string, int>>{{"trier", 1 << 1}}));
  EXPECT_EQ(liste.ColonneTri(1), String("Classe"));
  // Cursor 2 dropped on cursor 1's column: they swap, one sort with both.
  vus.clear();
  liste.ColonneCliquee = QStringLiteral("Classe");
  liste.ChoisirTriMenu(2);
  EXPECT_EQ(liste.ColonneTri(2), String("Classe"));
  EXPECT_EQ(liste.ColonneTri(1), String("Prenom"));
  ASSERT_EQ(vus.size(), 1u);
  EXPECT_EQ(vus[0], (std::pair<std::string, int>{"trier", (1 << 1) | (1 << 2)}));
  // A double click sorts again by the same column.
  vus.clear();
  QTest::mouseDClick(&c1, Qt::LeftButton);
  EXPECT_EQ(vus, (std::vector<std::pair<std::string, int>>{{"trier", 1 << 1}}));
  (void)c2;
}

TEST_F(ListeSkin, UnCurseurSurUneColonneCacheeVaALaPlusProcheAvantSinonApres) {
  liste.SetNombreTris(1);
  TCurseurTriSkin& c = *liste.CurseurTri(1);
  TZytStringList& l = liste.Liste();
  c.PlacerSurColonne(2);
  EXPECT_EQ(c.Colonne(), 2);
  c.ColonneAEviter = 2;
  c.PlacerSurColonne(2);
  EXPECT_EQ(c.Colonne(), 1);  // before
  c.ColonneAEviter = 1;
  c.PlacerSurColonne(1);
  EXPECT_EQ(c.Colonne(), 2);  // none before: after
  c.ColonneAEviter = 0;
  (void)l;
}

TEST_F(ListeSkin, UneBulleQuiTientNApparaitPasSaufSiLaListeLAutorise) {
  const QRect cellule = liste.Liste().RectangleCellule(0, 2);
  int demandes = 0;
  QString texte = QStringLiteral("ab");
  liste.SurAccederHint = [&](TSVSkinListe&, int, int, String& colonne, int& marge, QString& t) {
    ++demandes;
    colonne = "Nom";
    marge = 0;
    t = texte;
  };
  liste.SuivreHint(cellule.center().x(), cellule.center().y());
  EXPECT_EQ(demandes, 1);
  EXPECT_EQ(liste.DerniereColonneBulle, 0);  // fits: not shown
  liste.SurAutoriserHint = [](TSVSkinListe&, int, String&) { return true; };
  liste.SuivreHint(cellule.center().x(), cellule.center().y());
  EXPECT_EQ(liste.DerniereColonneBulle, 1);
  EXPECT_EQ(liste.DerniereLigneBulle, 2);  // grid row 2 is data row 2 under one title row
  // Within the same cell: not asked again.
  liste.SuivreHint(cellule.center().x() + 1, cellule.center().y());
  EXPECT_EQ(demandes, 2);
  // A text wider than its column is shown without being allowed.
  liste.SurAutoriserHint = nullptr;
  texte = QString("un texte bien trop long pour sa colonne");
  const QRect autre = liste.Liste().RectangleCellule(0, 3);
  liste.SuivreHint(autre.center().x(), autre.center().y());
  EXPECT_EQ(liste.DerniereLigneBulle, 3);
}

TEST_F(ListeSkin, LeMenuNeSOuvreQueSurUneLigneChoisieOuAuClavierEnHautAGauche) {
  std::vector<QPoint> ouverts;
  liste.PopupMenu = [&](QPoint ecran) { ouverts.push_back(ecran); };
  liste.Liste().SelectionnerLigne(1);
  const QRect choisie = liste.Liste().RectangleCellule(0, 1), autre = liste.Liste().RectangleCellule(0, 2);
  QWidget* vue = liste.Liste().viewport();
  QContextMenuEvent surAutre(QContextMenuEvent::Mouse, autre.center(), vue->mapToGlobal(autre.center()));
  QApplication::sendEvent(vue, &surAutre);
  EXPECT_TRUE(ouverts.empty());
  EXPECT_TRUE(surAutre.isAccepted());  // handled all the same
  QContextMenuEvent surChoisie(QContextMenuEvent::Mouse, choisie.center(), vue->mapToGlobal(choisie.center()));
  QApplication::sendEvent(vue, &surChoisie);
  ASSERT_EQ(ouverts.size(), 1u);
  QContextMenuEvent clavier(QContextMenuEvent::Keyboard, QPoint(5, 5), vue->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(vue, &clavier);
  ASSERT_EQ(ouverts.size(), 2u);
  EXPECT_EQ(ouverts[1], liste.mapToGlobal(QPoint(0, 0)));
}

}  // namespace
