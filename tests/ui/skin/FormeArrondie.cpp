// The rounded borderless form: its client area inside the border and the
// band, its frame's zones, moving by the band and resizing by the edges,
// Escape, the band's relayouts and buttons, and the skinned form's colours
// and inactive band.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "ui/skin/BoutonImage.h"
#include "ui/skin/FormeArrondie.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"

namespace {

// Builds forms, sends them mouse and key events, and checks the resulting geometry, zones and
// callbacks. Most tests start from this helper, whose band has a fixed height of 22, so the
// expected numbers follow from a border of 4, the band and a gap of 4. ZoneA classifies a point of
// the form, and the drag tests then show those zones at work through press, move and release.
// Relayouts asked for by the band are posted, so they count only once events are processed. The
// last test covers the skinned form.
std::unique_ptr<TSVCustomFormArrondie> Forme() {
  auto f = TSVCustomFormArrondie::Creer<TSVCustomFormArrondie>();
  // Automatic height has to go first, or the band could size itself to its caption again and shift
  // the numbers below.
  f->PanelTitre()->SetVertAutoSize(false);
  f->PanelTitre()->resize(f->PanelTitre()->width(), 22);
  return f;
}

// Sends one mouse event straight to a widget. The global position is computed from where the
// widget stands at that moment, so a move sent after the window has shifted takes the shift into
// account.
void Souris(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons boutons = Qt::LeftButton) {
  QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, boutons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(FormeArrondie, LaZoneClienteEstCelleDeLaFenetreMoinsLeCadreEtLeBandeau) {
  auto f = Forme();
  f->resize(424, 211);
  EXPECT_EQ(f->size(), QSize(424, 211));
  // Top is 4 + 22 + 4 = 30, width 424 - 2 * 4 = 416, height 211 - 30 - 4 = 177.
  EXPECT_EQ(f->RectangleClient(), QRect(4, 30, 416, 177));
  EXPECT_EQ(f->PanelTitre()->geometry(), QRect(4, 4, 416, 22));
  // BorderWidth cannot go below the border + 30 % of the radius (2 + 2).
  f->SetBorderWidth(1);
  EXPECT_EQ(f->BorderWidth(), 4);
  f->SetBorderWidth(6);
  // A border of 6 gives a top of 6 + 22 + 4 = 32, a width of 424 - 12 = 412 and a height of 211 -
  // 32 - 6 = 173.
  EXPECT_EQ(f->RectangleClient(), QRect(6, 32, 412, 173));
}

TEST(FormeArrondie, SansTitreLaHauteurClienteResteEtLaFenetreRaccourcitDuBandeau) {
  auto f = Forme();
  f->resize(424, 211);
  f->SetAvecTitre(false);
  // The 26 are the band's 22 and the gap of 4 below it; the client area only moves up.
  EXPECT_EQ(f->height(), 211 - 26);
  EXPECT_EQ(f->RectangleClient().height(), 177);
  EXPECT_EQ(f->ZoneA(QPoint(100, 10)), zfClient);
  f->SetAvecTitre(true);
  EXPECT_EQ(f->height(), 211);
  EXPECT_EQ(f->RectangleClient().height(), 177);
}

TEST(FormeArrondie, LesZonesDuCadreSuiventLesBordsLaPoigneeEtLeBandeau) {
  auto f = Forme();
  f->resize(424, 211);
  f->PanelTitre()->SetBoutonAide(true);
  // The button's geometry is relative to the band, so the band's position is added to get a point
  // of the form.
  const QPoint fermer = f->PanelTitre()->BoutonFermerControle()->geometry().center() + f->PanelTitre()->pos();
  // Edges count only on a resizable form; otherwise the same points are client area. On this 424
  // by 211 form the left and top zones reach coordinate 7, while the right one starts at 417 and
  // the bottom one at 204. The grip starts at (407, 194), 17 pixels from both far edges, and wins
  // over the two edges it covers. A point outside the form gives 0.
  struct {
    QPoint point;
    bool redimensionnable;
    int zone;
  } cas[] = {
      {{100, 15}, false, zfTitre},      {fermer, false, zfBoutonTitre}, {{100, 100}, false, zfClient},
      {{2, 100}, false, zfClient},      {{423, 210}, false, zfClient},  {{420, 205}, true, zfBasDroite},
      {{407, 194}, true, zfBasDroite},  {{406, 193}, true, zfClient},   {{100, 204}, true, zfBas},
      {{100, 203}, true, zfClient},     {{417, 100}, true, zfDroite},   {{416, 100}, true, zfClient},
      {{100, 7}, true, zfHaut},         {{100, 8}, true, zfTitre},      {{7, 100}, true, zfGauche},
      {{8, 100}, true, zfClient},       {{-1, 5}, true, 0},
  };
  for (const auto& c : cas) {
    f->Resizeable = c.redimensionnable;
    EXPECT_EQ(f->ZoneA(c.point), c.zone) << c.point.x() << "," << c.point.y();
  }
}

TEST(FormeArrondie, GlisserLeBandeauDeplaceLaFenetreEtCliquerUnBoutonLeClique) {
  auto f = Forme();
  f->move(100, 100);
  f->show();
  TSVCustomPanelTitre* titre = f->PanelTitre();
  Souris(titre, QEvent::MouseButtonPress, {50, 10});
  Souris(titre, QEvent::MouseMove, {80, 30});
  // The pointer went from (50, 10) to (80, 30), so the window moves by (30, 20) from (100, 100).
  EXPECT_EQ(f->pos(), QPoint(130, 120));
  Souris(titre, QEvent::MouseButtonRelease, {80, 30}, Qt::NoButton);
  // After the release, a move with no button held must leave the window in place.
  Souris(titre, QEvent::MouseMove, {90, 40}, Qt::NoButton);
  EXPECT_EQ(f->pos(), QPoint(130, 120));
  // The label takes part in the band's drag.
  Souris(titre->Label(), QEvent::MouseButtonPress, {5, 5});
  Souris(titre->Label(), QEvent::MouseMove, {15, 5});
  Souris(titre->Label(), QEvent::MouseButtonRelease, {15, 5}, Qt::NoButton);
  EXPECT_EQ(f->pos(), QPoint(140, 120));
  // A press on the close button clicks it and moves nothing.
  int fermetures = 0;
  f->OnBoutonFermerTitreClick = [&](QWidget&) { ++fermetures; };
  QTest::mouseClick(titre->BoutonFermerControle(), Qt::LeftButton, {}, {9, 9});
  EXPECT_EQ(fermetures, 1);
  EXPECT_EQ(f->pos(), QPoint(140, 120));
  // The close button runs the callback and then the form is hidden as well.
  EXPECT_FALSE(f->isVisible());
}

TEST(FormeArrondie, UneFormeRedimensionnableSeRetailleParSesBordsEtSaPoignee) {
  auto f = Forme();
  f->Resizeable = true;
  f->setGeometry(100, 100, 424, 211);
  f->show();
  // Dragging the left or top edge keeps the opposite one still: 10 to the right gives x 110 and
  // width 414, so the right side stays at 524.
  struct {
    QPoint depart, deplacement;
    QRect attendu;
  } cas[] = {
      {{420, 205}, {10, 20}, {100, 100, 434, 231}},  // grip
      {{100, 208}, {0, -11}, {100, 100, 424, 200}},  // bottom
      {{421, 100}, {-24, 0}, {100, 100, 400, 211}},  // right
      {{3, 100}, {10, 0}, {110, 100, 414, 211}},     // left
      {{100, 2}, {0, 10}, {100, 110, 424, 201}},     // top
  };
  for (const auto& c : cas) {
    f->setGeometry(100, 100, 424, 211);
    // The event goes to the child under the point, as a real one would, or to the form itself
    // where childAt finds none, as on the bare border.
    QWidget* cible = f->childAt(c.depart) ? f->childAt(c.depart) : f.get();
    const QPoint local = cible->mapFrom(f.get(), c.depart);
    Souris(cible, QEvent::MouseButtonPress, local);
    Souris(cible, QEvent::MouseMove, local + c.deplacement);
    Souris(cible, QEvent::MouseButtonRelease, local + c.deplacement, Qt::NoButton);
    EXPECT_EQ(f->geometry(), c.attendu) << c.depart.x() << "," << c.depart.y();
    // The band follows the width, less the border of 4 on each side.
    EXPECT_EQ(f->PanelTitre()->width(), c.attendu.width() - 8);
  }
}

TEST(FormeArrondie, EchapFermeLaFormeMemeQuandUnEnfantALeFocus) {
  auto f = Forme();
  auto* saisie = new QLineEdit(f.get());
  saisie->setGeometry(10, 40, 100, 20);
  f->show();
  saisie->setFocus();
  // An ordinary key first, to show that typing in the field does not close the form.
  QTest::keyClick(saisie, Qt::Key_A);
  EXPECT_TRUE(f->isVisible());
  QTest::keyClick(saisie, Qt::Key_Escape);
  EXPECT_FALSE(f->isVisible());
}

TEST(FormeArrondie, LesChangementsDuBandeauDemandentDesRedispositionsTraiteesDansLOrdre) {
  auto f = Forme();
  // Handles whatever creation left in the queue, so that the count taken next stays still.
  QCoreApplication::processEvents();
  const int avant = f->Redispositions();
  f->AjouterBoutonTitre(-1, "outil");
  f->SupprimerBoutonTitre("OUTIL");
  EXPECT_EQ(f->Redispositions(), avant);  // posted, not yet handled
  QCoreApplication::processEvents();
  // Adding and removing each cost one relayout, and the two are not merged. The removal also shows
  // that tool names ignore case.
  EXPECT_EQ(f->Redispositions(), avant + 2);
  EXPECT_FALSE(f->PanelTitre()->AListeBoutonsOutils());
}

TEST(FormeArrondie, LAideMontreLaPageDeLIdentifiantSinonSonEvenement) {
  auto f = Forme();
  f->PanelTitre()->SetBoutonAide(true);
  int aide = 0, configuration = 0;
  f->OnBoutonAideTitreClick = [&](QWidget&) { ++aide; };
  f->OnBoutonConfigutationTitreClick = [&](QWidget&) { ++configuration; };
  auto* bouton = f->PanelTitre()->BoutonAideControle();
  bouton->OnClick(*bouton);
  EXPECT_EQ(aide, 1);
  String page;
  // The hooks are global and this one writes to a local variable, so both are cleared further down
  // before that variable goes away.
  HookAfficherAide = [&](const String& id) { page = id; };
  HookTitreAide = [](const String& id) { return "Titre " + id; };
  f->SetIdentifiantAide("Salles");
  EXPECT_EQ(f->PanelTitre()->HintBoutonAide(), "Titre Salles");
  bouton->OnClick(*bouton);
  EXPECT_EQ(page, "Salles");
  // With an identifier set, the page replaces the event, so the counter stays at 1.
  EXPECT_EQ(aide, 1);
  HookAfficherAide = nullptr;
  HookTitreAide = nullptr;
  f->PanelTitre()->SetBoutonConfiguration(true);
  f->PanelTitre()->BoutonConfigurationControle()->OnClick(*f->PanelTitre()->BoutonConfigurationControle());
  EXPECT_EQ(configuration, 1);
}

TEST(FormeArrondie, UnBandeauQuiGranditAgranditLaFenetreDeLaDifference) {
  // Created without the helper, so the band keeps its automatic height and grows with a caption of
  // three lines.
  auto f = TSVCustomFormArrondie::Creer<TSVCustomFormArrondie>();
  f->show();
  const int hauteur = f->height(), client = f->RectangleClient().height();
  const int bande = f->PanelTitre()->height();
  f->PanelTitre()->SetCaption("Une\nlongue\nligne");
  const int nouvelle = f->PanelTitre()->height();
  EXPECT_GT(nouvelle, bande);
  EXPECT_EQ(f->height(), hauteur + nouvelle - bande);
  EXPECT_EQ(f->RectangleClient().height(), client);
  EXPECT_EQ(f->RectangleClient().top(), 4 + nouvelle + 4);
}

TEST(FormeArrondieSkin, LaFormeSkinneePrendSesCouleursEtSonBandeauDevientInactif) {
  DemarrerModuleCouleurs();
  TSVbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[3]);
  const auto& c = JeuxCouleursPredefinis()[3].Couleurs;
  // Created after the skin and so destroyed before it; the form never outlives the data it was
  // given.
  auto f = TSVCustomFormArrondie::Creer<TSVSkinFormArrondie>();
  f->setObjectName("FicheSalles");
  TSVbsSkinData* recu = nullptr;
  // Has to be set before SetSkin, which is what calls it.
  f->OnPostInitSkinData = [&](TSVbsSkinData& s) { recu = &s; };
  f->SetSkin(&skin);
  EXPECT_EQ(recu, &skin);
  EXPECT_EQ(f->Color(), c[0]);
  EXPECT_EQ(f->Arrondi().CouleurBordure().CouleurActive(), c[5]);
  auto* bande = dynamic_cast<TSVSkinPanelTitreDlg*>(f->PanelTitre());
  ASSERT_NE(bande, nullptr);
  f->SetCaption("Salles");
  f->SetAide(true);
  EXPECT_EQ(bande->Caption(), "Salles");
  EXPECT_TRUE(f->Aide());
  EXPECT_TRUE(f->Fermer());
  TSVCustomFormArrondie autre;
  // This form is built directly and not through Creer, so it is initialised by hand.
  autre.InitialiserFiche();
  f->show();
  autre.show();
  QApplication::setActiveWindow(f.get());
  EXPECT_TRUE(bande->Active());
  EXPECT_EQ(bande->Color(), c[5]);
  QApplication::setActiveWindow(&autre);
  EXPECT_FALSE(bande->Active());
  // The band takes colour 5 of the set while its window is active and colour 3 once another window
  // takes over.
  EXPECT_EQ(bande->Color(), c[3]);
  EXPECT_EQ(ChercherFicheParNom("fichesalles"), f.get());
  EXPECT_EQ(ChercherFicheParNom("inconnue"), nullptr);
}

}  // namespace
