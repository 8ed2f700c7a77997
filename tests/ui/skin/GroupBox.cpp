// Containers that enable and disable their content, the group boxes' frame
// and the check-box group box's caption.
#include <gtest/gtest.h>

#include <QTest>

#include "ui/skin/GroupBox.h"
#include "ui/skin/PanneauSkin.h"
#include "platform/ui/Polices.h"
#include "ui/skin/SkinData.h"

namespace {

// Switches containers on and off and checks what reaches their children, then measures borders and
// margins, counts pixels in grabbed images and clicks the caption's check box. ActifPropre reads a
// widget's own enabled flag, while isEnabled also depends on its parents; the tests rely on that
// difference. SetEnabled spreads the state down through plain panels, unless GestionActivation is
// off on a container. Colours and fonts come from a skin given with SetSkin, after the colour
// module has been started.
TEST(Activation, DesactiverUnGroupeDesactiveSonContenuMemeDansUnPanneauEtLeReactiverReactiveTout) {
  TSVGroupBox groupe;
  auto* direct = new TSVCustomCheckBox(&groupe);
  auto* panneau = new QWidget(&groupe);
  auto* profond = new TSVCustomCheckBox(panneau);
  auto* desactiveSeul = new TSVCustomCheckBox(panneau);
  desactiveSeul->setEnabled(false);
  int activations = 0;
  groupe.SurActivation() = [&](QWidget& w) {
    EXPECT_EQ(&w, &groupe);
    ++activations;
  };
  groupe.SetEnabled(false);
  for (QWidget* w : {static_cast<QWidget*>(direct), panneau, static_cast<QWidget*>(profond)}) EXPECT_FALSE(ActifPropre(*w));
  // The callback is for enabling only; it stays silent here and runs once below.
  EXPECT_EQ(activations, 0);
  groupe.SetEnabled(true);
  // Enabling does not restore earlier states: the box that was disabled on its own comes back
  // enabled like the others.
  for (QWidget* w : {static_cast<QWidget*>(direct), panneau, static_cast<QWidget*>(profond),
                     static_cast<QWidget*>(desactiveSeul)}) {
    EXPECT_TRUE(ActifPropre(*w));
    EXPECT_TRUE(w->isEnabled());
  }
  EXPECT_EQ(activations, 1);
}

TEST(Activation, UnGroupeImbriqueSansGestionLaisseLEtatPropreDeSonContenu) {
  TSVGroupBox groupe;
  auto* interne = new TSVSkinGroupBox(&groupe);
  auto* contenu = new TSVCustomCheckBox(interne);
  // With this off, the group passes nothing on to its content, though it is itself still switched
  // by the outer group.
  interne->GestionActivation = false;
  groupe.SetEnabled(false);
  EXPECT_FALSE(ActifPropre(*interne));
  EXPECT_TRUE(ActifPropre(*contenu));   // its own flag is left alone
  EXPECT_FALSE(contenu->isEnabled());   // Qt's state follows the containers
  groupe.SetEnabled(true);
  EXPECT_TRUE(contenu->isEnabled());
  interne->GestionActivation = true;
  // Same call as before, but the inner group now manages its content, so the child's own flag
  // falls too.
  groupe.SetEnabled(false);
  EXPECT_FALSE(ActifPropre(*contenu));
  // A skinned panel manages nothing by default.
  TSVSkinPanel panneau;
  auto* enfant = new TSVCustomCheckBox(&panneau);
  enfant->setEnabled(false);
  panneau.SetEnabled(false);
  panneau.SetEnabled(true);
  EXPECT_FALSE(ActifPropre(*enfant));
  panneau.GestionActivation = true;
  // The panel is already enabled at this point, yet the call still goes through to the child; a
  // shortcut for an unchanged state would break this.
  panneau.SetEnabled(true);
  EXPECT_TRUE(ActifPropre(*enfant));
}

TEST(GroupBoxSkin, LaBordureAUnPlancherDeUnPlusTroisDixiemesDuRayon) {
  TSVGroupBox groupe;
  EXPECT_EQ(groupe.BorderWidth(), 10);
  // The floor is 1 plus three tenths of the radius, rounded, and a smaller request is raised to
  // it, not refused. The default of 10 already lies above it.
  groupe.SetBorderWidth(1);
  EXPECT_EQ(groupe.BorderWidth(), 3);  // 1 + round(2.4)
  groupe.Arrondi().SetRayonCourbure(5);
  groupe.SetBorderWidth(1);
  EXPECT_EQ(groupe.BorderWidth(), 3);  // 1 + round(1.5): halves to even, 2
  groupe.Arrondi().SetRayonCourbure(25);
  groupe.SetBorderWidth(1);
  EXPECT_EQ(groupe.BorderWidth(), 9);  // 1 + round(7.5) = 1 + 8
  const QMargins m = groupe.contentsMargins();
  EXPECT_EQ(m.left(), 9);
  // The caption's line of text is added to the top margin only.
  EXPECT_EQ(m.top(), 9 + QFontMetrics(groupe.font()).height());
}

// Pixels near the colour (the text is antialiased): every component within 90.
int Compter(const QImage& image, QRect zone, TColor couleur) {
  int n = 0;
  const QColor c = CouleurQt(couleur);
  for (int y = zone.top(); y <= zone.bottom(); ++y)
    for (int x = zone.left(); x <= zone.right(); ++x) {
      const QColor p(image.pixel(x, y));
      // The condition is a bool, so it adds 1 for a matching pixel and 0 otherwise.
      n += std::abs(p.red() - c.red()) < 90 && std::abs(p.green() - c.green()) < 90 && std::abs(p.blue() - c.blue()) < 90;
    }
  return n;
}

TEST(GroupBoxSkin, LaLegendeEstNoireActiveEtDansLaCouleurTitreInactifSinon) {
  TSVGroupBox groupe;
  groupe.resize(150, 80);
  groupe.SetColor(0xFFFFFF);
  groupe.SetCaption("Options");
  QPalette p = groupe.palette();
  // The palette asks for red text so that the checks can prove the caption ignores it.
  p.setColor(QPalette::WindowText, Qt::red);
  groupe.setPalette(p);
  const QRect bande(0, 0, 60, QFontMetrics(groupe.font()).height());
  QImage actif = groupe.grab().toImage();
  EXPECT_GT(Compter(actif, bande, 0x000000), 10);
  // A TColor keeps red in its low byte, so 0x0000FF is the red set in the palette.
  EXPECT_EQ(Compter(actif, bande, 0x0000FF), 0);
  groupe.SetCouleurTitreInactif(0x00FF00);
  groupe.SetEnabled(false);
  QImage inactif = groupe.grab().toImage();
  EXPECT_EQ(Compter(inactif, bande, 0x000000), 0);
  EXPECT_GT(Compter(inactif, bande, 0x00FF00), 10);
  // Right to left, the caption ends at the right edge.
  groupe.SetEnabled(true);
  groupe.setLayoutDirection(Qt::RightToLeft);
  QImage rtl = groupe.grab().toImage();
  EXPECT_EQ(Compter(rtl, bande, 0x000000), 0);
  // Mirrored zone: the last 60 columns of a box 150 wide start at 90.
  EXPECT_GT(Compter(rtl, QRect(90, 0, 60, bande.height()), 0x000000), 10);
  // The outline runs under the band, in colour 3 of the default set.
  EXPECT_EQ(actif.pixel(0, 40) & 0xFFFFFF, CouleurQt(0xB3B3B3).rgb() & 0xFFFFFF);
}

TEST(GroupBoxCase, LaBandeEstAuMoinsHauteDeOnzeEtLaLegendeBasculeUneFoisMemeAuDoubleClic) {
  TSVCustomCheckBoxGroupBox groupe;
  groupe.resize(200, 100);
  groupe.setFont(PoliceEcran("Arial", 5));
  // Makes sure the font is small enough for the floor of 11 to be what decides the next height.
  ASSERT_LT(QFontMetrics(groupe.font()).height(), 11);
  EXPECT_EQ(groupe.HauteurBande(), 11);
  EXPECT_EQ(groupe.contentsMargins().top(), groupe.BorderWidth() + 11);
  groupe.setFont(PoliceEcran("Arial", 12));
  EXPECT_EQ(groupe.HauteurBande(), QFontMetrics(groupe.font()).height());
  groupe.SetCaption("Activer");
  int clics = 0;
  groupe.OnCBClick() = [&](TSVCustomCBRB&) { ++clics; };
  QTest::mouseClick(&groupe.CaseTitre(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(groupe.CBChecked());
  EXPECT_EQ(clics, 1);
  // A double click: press, release, double click, release.
  QTest::mouseClick(&groupe.CaseTitre(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(&groupe.CaseTitre(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&groupe.CaseTitre(), Qt::LeftButton, {}, QPoint(5, 5));
  // The box was checked, so a single toggle leaves it unchecked; a second one from the double
  // click would have checked it again and raised the count to 3.
  EXPECT_FALSE(groupe.CBChecked());
  EXPECT_EQ(clics, 2);
  groupe.SetCBChecked(false);
  EXPECT_EQ(clics, 2);
  // Unlike SetCBChecked, which stays silent when nothing changes, SetCBState runs the click
  // callback even though the state is the same.
  groupe.SetCBState(cbUnchecked);
  EXPECT_EQ(clics, 3);
  // Disabled with the group box, the caption ignores clicks.
  groupe.SetEnabled(false);
  EXPECT_FALSE(ActifPropre(groupe.CaseTitre()));
  QTest::mouseClick(&groupe.CaseTitre(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clics, 3);
}

TEST(GroupBoxCase, LeSkinDonneLesCouleursDuJeuEtLaPoliceUnMemeSansUseSkinFont) {
  DemarrerModuleCouleurs();
  TSVbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[3]);
  // A size set by hand, so that the font taken from the skin can be told from a default one.
  skin.Police(1).Taille = 12;
  TSVSkinCheckBoxGroupBox groupe;
  groupe.SVSkinInformations().UseSkinFont = false;
  groupe.SetSkin(&skin);
  EXPECT_EQ(groupe.Color(), 0xE5FFFE);
  EXPECT_EQ(groupe.CaseTitre().CouleurCoche(), 0x1C8C89);
  EXPECT_EQ(groupe.CaseTitre().CouleurEnfonce(), 0x66CCC9);
  EXPECT_EQ(groupe.Arrondi().CouleurBordure().CouleurActive(), 0x66CCC9);
  // The check-box group takes the skin's font 1 although UseSkinFont is false; the plain group box
  // below keeps its own font in the same setting.
  EXPECT_EQ(groupe.font().pixelSize(), PoliceEcran("Arial", 12).pixelSize());
  EXPECT_EQ(groupe.CaseTitre().font(), groupe.font());
  TSVSkinGroupBox simple;
  simple.SVSkinInformations().UseSkinFont = false;
  const QFont avant = simple.font();
  simple.SetSkin(&skin);
  EXPECT_EQ(simple.font(), avant);
  EXPECT_EQ(simple.Arrondi().CouleurBordure().CouleurActive(), 0x66CCC9);
  // A skinned panel takes colour 0 and tells its screen.
  TSVSkinPanel panneau;
  TSVbsSkinData* recu = nullptr;
  // Set before SetSkin, since the callback runs during that call.
  panneau.OnPostInitSkinData = [&](TSVCustomSkinPanel&, TSVbsSkinData& s) { recu = &s; };
  panneau.SetSkin(&skin);
  EXPECT_EQ(panneau.Color(), 0xE5FFFE);
  EXPECT_EQ(recu, &skin);
}

}  // namespace
