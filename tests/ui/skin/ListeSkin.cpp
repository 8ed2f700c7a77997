// The skinned list: its layout and colours, the bars that drive the hosted
// list (ranges, lines, pages, the thumb), the count labels, the level
// buttons, the sort cursors and what they raise, the hint rule and the
// context menu that opens only on selected rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QTest>

#include "platform/ui/TexteQt.h"
#include "ui/kit/CouleursKit.h"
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

namespace {

// Each event of the hosted list, raised as the kit raises it, reaches the
// skinned list's event of the same name with the skinned list as sender and
// the arguments unchanged; the layout relays still do their own work.
TEST_F(ListeSkin, LesEvenementsDeLaListeHebergeeArriventAvecLaListeSkineeCommeEmetteur) {
  TZytStringList& l = liste.Liste();
  std::vector<std::string> recus;
  const auto noter = [&](const char* nom, TSVSkinListe& emetteur) {
    EXPECT_EQ(&emetteur, &liste) << nom;
    if (recus.empty() || recus.back() != nom) recus.emplace_back(nom);
  };
  liste.OnClick = [&](TSVSkinListe& e) { noter("OnClick", e); };
  liste.OnKeyDown = [&](TSVSkinListe& e, int& touche, Qt::KeyboardModifiers) {
    noter("OnKeyDown", e);
    touche = 0;  // a change reaches the kit
  };
  liste.OnMouseDown = [&](TSVSkinListe& e, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    noter("OnMouseDown", e);
    EXPECT_EQ(b, Qt::RightButton);
    EXPECT_EQ(QPoint(x, y), QPoint(7, 9));
  };
  liste.SurSelection = [&](TSVSkinListe& e) { noter("SurSelection", e); };
  liste.SurAccederAuPremier = [&](TSVSkinListe& e, TListCoord c) {
    noter("SurAccederAuPremier", e);
    return c.Y == 4;
  };
  liste.SurParseur = [&](TSVSkinListe& e, const String& texte) -> std::int32_t {
    noter("SurParseur", e);
    return texte == "Du" ? 3 : -1;
  };
  liste.SurRequeteSuppression = [&](TSVSkinListe& e, TListCoord) {
    noter("SurRequeteSuppression", e);
    return false;
  };
  liste.OnZytHint = [&](TSVSkinListe& e, int c, int r) {
    noter("OnZytHint", e);
    return String("bulle ") + std::to_string(c) + "," + std::to_string(r);
  };
  liste.OnColWidthsChanged = [&](TSVSkinListe& e) { noter("OnColWidthsChanged", e); };
  liste.OnTopLeftChanged = [&](TSVSkinListe& e) { noter("OnTopLeftChanged", e); };

  l.OnClick(l);
  int touche = Qt::Key_Down;
  l.OnKeyDown(l, touche, Qt::NoModifier);
  EXPECT_EQ(touche, 0);
  l.OnMouseDown(l, Qt::RightButton, Qt::NoModifier, 7, 9);
  l.SelectionnerLigne(2);
  l.NotifierSelection();
  EXPECT_TRUE(l.SurAccederAuPremier(l, {0, 4}));
  EXPECT_EQ(l.SurParseur(l, "Du"), 3);
  EXPECT_FALSE(l.SurRequeteSuppression(l, {0, 1}));
  EXPECT_EQ(l.OnZytHint(l, 2, 5), "bulle 2,5");
  // Widths and the top row, through the kit: the bars follow, then the event.
  const int maxAvant = barreH().Max();
  l.SetLargeurColonne(1, 200);
  EXPECT_GT(barreH().Max(), maxAvant);
  l.SetTopRow(10);
  EXPECT_GT(barreV().Position(), 1);
  EXPECT_EQ(recus, (std::vector<std::string>{"OnClick", "OnKeyDown", "OnMouseDown", "SurSelection",
                                             "SurAccederAuPremier", "SurParseur", "SurRequeteSuppression",
                                             "OnZytHint", "OnColWidthsChanged", "OnTopLeftChanged"}));
}

// Unassigned, each relay answers as the table of the list says.
TEST_F(ListeSkin, SansEvenementUnRelaisRepondLaValeurParDefaut) {
  TZytStringList& l = liste.Liste();
  EXPECT_FALSE(l.SurAccederAuPremier(l, {0, 1}));
  EXPECT_FALSE(l.SurAvancer(l, {0, 2}));
  EXPECT_FALSE(l.SurCreation(l));
  EXPECT_EQ(l.SurParseur(l, "Du"), -1);
  for (TRequeteEvent* requete : {&l.SurRequeteSelection, &l.SurRequeteSuppression, &l.SurRequeteDeplacement,
                                 &l.SurRequeteModification, &l.SurRequeteCreation})
    EXPECT_TRUE((*requete)(l, {0, 1}));
  EXPECT_TRUE(l.SurTerminerCreation(l));
  EXPECT_EQ(l.OnZytHint(l, 1, 1), "");
  EXPECT_EQ(l.SurAccederInfoFantome(l, 1, 1), "");
  // The continuation of an entry is the kit's own.
  for (TypeToucheDeValidation touche : {TypeToucheDeValidation(0), TypeToucheDeValidation(1)}) {
    TListCoord relais{9, 9}, propre{9, 9};
    l.SurContinuerEdition(l, {1, 2}, touche, relais);
    ContinuerEditionParDefaut(l, {1, 2}, touche, propre);
    EXPECT_EQ(relais.X, propre.X);
    EXPECT_EQ(relais.Y, propre.Y);
  }
  // The three that keep the hosted list as sender.
  TZytCustomList* emetteur = nullptr;
  liste.SurTerminerCreation = [&](TZytCustomList& e) {
    emetteur = &e;
    return false;
  };
  EXPECT_FALSE(l.SurTerminerCreation(l));
  EXPECT_EQ(emetteur, &l);
}

// The drag ghost's colours without an event: white text, the selection
// colour over the hosted list, red for a deletion elsewhere, green for any
// other drag; the event, when set, decides.
TEST_F(ListeSkin, LesCouleursDuFantomeParDefautSuiventLaPositionEtLeGenreDeGlisser) {
  TZytStringList& l = liste.Liste();
  const QPoint dedans = l.mapToGlobal(QPoint(10, 10)), dehors = l.mapToGlobal(QPoint(-30, 10));
  struct TCas {
    QPoint ecran;
    std::uint8_t mode;
    TColor fond;
  };
  for (const TCas& c : {TCas{dedans, 4, l.GetCouleurSelection()}, TCas{dehors, 4, clRed}, TCas{dehors, 64, clGreen}}) {
    l.ModeEdition = c.mode;
    TColor fond = 1, forme = 1;
    liste.CouleursFantomeParDefaut(c.ecran, fond, forme);
    EXPECT_EQ(fond, c.fond);
    EXPECT_EQ(forme, 0xFFFFFFu);
  }
  l.ModeEdition = 0;
  liste.SurAccederCouleursFantome = [&](TSVSkinListe& e, TColor& fond, TColor& forme) {
    EXPECT_EQ(&e, &liste);
    fond = 0x123456;
    forme = 0x654321;
  };
  TColor fond = 0, forme = 0;
  l.SurAccederCouleursFantome(l, fond, forme);
  EXPECT_EQ(fond, 0x123456u);
  EXPECT_EQ(forme, 0x654321u);
}

// The creation row takes the list's own colours once a skin is bound.
class TListeCreationColoree : public TSVSkinListe {
 public:
  TColor CouleurCreation() const override { return 0x00AA00; }
  TColor CouleurTexteCreation() const override { return 0x0000AA; }
};

TEST(ListeSkinNeuve, LaLigneDeCreationPrendSesCouleursQuandUnSkinEstLie) {
  TListeCreationColoree liste;
  EXPECT_EQ(liste.Liste().CreateColor(), 0xFFFFFFu);
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  liste.SVSkinInformations().SetSVSkinData(&skin);
  EXPECT_EQ(liste.Liste().CreateColor(), 0x00AA00u);
  EXPECT_EQ(liste.Liste().GetCouleurTexteCreation(), 0x0000AAu);
  // The plain list keeps white and the hosted list's own text colour.
  TSVSkinListe simple;
  const TColor texteSimple = simple.Liste().GetCouleurTexteCreation();
  simple.SVSkinInformations().SetSVSkinData(&skin);
  EXPECT_EQ(simple.Liste().CreateColor(), 0xFFFFFFu);
  EXPECT_EQ(simple.Liste().GetCouleurTexteCreation(), texteSimple);
}

// A drag over any control inside the list (here a level button) is a drag
// over the list: the point in the list's coordinates, and a source inside
// the list is the list itself.
TEST_F(ListeSkin, UnGlisserSurUnControleInterieurArriveALaListeAvecSonPoint) {
  liste.SetNombreNiveaux(2);
  QWidget* bouton = liste.AscenseurV().findChildren<TSVFlatBoutonImage*>().value(0);
  ASSERT_NE(bouton, nullptr);
  std::vector<QPoint> points;
  liste.OnDragOver = [&](TSVSkinListe& e, QObject*, QPoint p, bool& accepte) {
    EXPECT_EQ(&e, &liste);
    points.push_back(p);
    accepte = true;
  };
  int deposes = 0;
  liste.OnDragDrop = [&](TSVSkinListe&, QObject*, QPoint p) {
    points.push_back(p);
    ++deposes;
  };
  QMimeData donnees;
  // The relay as the filter the list put on its controls runs it (a drag
  // event made by a test is not delivered to the widgets themselves).
  QObject& filtre = liste;
  EXPECT_TRUE(bouton->acceptDrops() && liste.Liste().viewport()->acceptDrops());
  QDragMoveEvent survol(QPoint(3, 4), Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(filtre.eventFilter(bouton, &survol));
  EXPECT_TRUE(survol.isAccepted());
  QDropEvent depot(QPointF(5, 6), Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(filtre.eventFilter(liste.Liste().viewport(), &depot));
  EXPECT_EQ(deposes, 1);
  EXPECT_EQ(points, (std::vector<QPoint>{bouton->mapTo(&liste, QPoint(3, 4)), liste.Liste().viewport()->mapTo(&liste, QPoint(5, 6))}));
  // The source a relay gives.
  QObject dehors;
  EXPECT_EQ(liste.SourceGlisser(liste.Liste().viewport()), &liste);
  EXPECT_EQ(liste.SourceGlisser(bouton), &liste);
  EXPECT_EQ(liste.SourceGlisser(&dehors), &dehors);
  EXPECT_EQ(liste.SourceGlisser(nullptr), nullptr);
  // Without a handler the drag is refused.
  liste.OnDragOver = nullptr;
  QDragMoveEvent refuse(QPoint(3, 4), Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  filtre.eventFilter(bouton, &refuse);
  EXPECT_FALSE(refuse.isAccepted());
}

}  // namespace
