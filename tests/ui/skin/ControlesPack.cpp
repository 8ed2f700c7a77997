// The pack's stand-ins: pictures drawn by resize mode, and the gauge whose
// bar takes its own colour on a copy of the skin's picture.
#include <gtest/gtest.h>

#include <QPainter>

#include "ui/skin/ControlesPack.h"
#include "ui/skin/SkinData.h"

namespace {

// A 9 x 9 picture: corners red, edges green, middle blue, 3 pixels each.
QImage NeufParties() {
  QImage image(9, 9, QImage::Format_ARGB32);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool bordX = x < 3 || x >= 6, bordY = y < 3 || y >= 6;
      image.setPixel(x, y, bordX && bordY ? 0xFFFF0000 : (bordX || bordY) ? 0xFF00FF00 : 0xFF0000FF);
    }
  return image;
}

struct CasRetaille {
  int mode;
  QPoint point;
  QRgb attendu;
};

class Retaillage : public ::testing::TestWithParam<CasRetaille> {};

TEST_P(Retaillage, ChaqueModeGardeSesPartiesEtEtireLeReste) {
  TDescriptionSkin d;
  d.Normal = {0, 0, 9, 9};
  d.ModeRetaillage = GetParam().mode;
  d.CoinHautGauche = {3, 3};
  d.CoinHautDroit = {6, 3};
  d.CoinBasGauche = {3, 6};
  d.CoinBasDroit = {6, 6};
  QImage cible(30, 20, QImage::Format_ARGB32);
  cible.fill(Qt::black);
  {
    QPainter p(&cible);
    DessinerRetaille(p, NeufParties(), QRect(0, 0, 9, 9), QRect(0, 0, 30, 20), d);
  }
  EXPECT_EQ(cible.pixel(GetParam().point) & 0xFFFFFF, GetParam().attendu)
      << GetParam().mode << " " << GetParam().point.x() << "," << GetParam().point.y();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Retaillage,
    ::testing::Values(
        // Nine parts: corners stay 3 x 3, edges stretch along, the middle both ways.
        CasRetaille{1, {2, 2}, 0xFF0000}, CasRetaille{1, {27, 17}, 0xFF0000}, CasRetaille{1, {3, 2}, 0x00FF00},
        CasRetaille{1, {26, 10}, 0x0000FF}, CasRetaille{1, {28, 10}, 0x00FF00},
        // Across: the left and right 3 columns kept, stretched down with the rest.
        CasRetaille{2, {2, 5}, 0xFF0000}, CasRetaille{2, {2, 10}, 0x00FF00}, CasRetaille{2, {15, 10}, 0x0000FF},
        CasRetaille{2, {27, 10}, 0x00FF00},
        // Down: the top and bottom 3 rows kept.
        CasRetaille{3, {5, 2}, 0xFF0000}, CasRetaille{3, {15, 2}, 0x00FF00}, CasRetaille{3, {15, 17}, 0x00FF00},
        CasRetaille{3, {15, 10}, 0x0000FF},
        // Mode 0: the whole picture stretched (a third of 30 is 10 red columns).
        CasRetaille{0, {9, 1}, 0xFF0000}, CasRetaille{0, {11, 1}, 0x00FF00}));

class JaugeSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    DemarrerModuleCouleurs();
    skin.ChargerDefaut();
    skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  }
  TSVbsSkinData skin;
};

TEST_F(JaugeSkin, UneJaugeRougeDessineRougeEtLImageDuSkinResteVerte) {
  const TDescriptionSkin& d = *skin.Description(skin.IndiceDescription("gauge"));
  const QImage avant = skin.ImageDescription(d);
  const TColor verte = TUtilitairesCouleur::CouleurDominante(avant.copy(d.Barre.VersQRect()));

  TSVbsSkinGauge rouge, autre;
  rouge.SetSVCouleur(0x0000FF);
  for (TSVbsSkinGauge* j : {&rouge, &autre}) {
    j->resize(100, 16);
    j->SetValue(100);
    j->SVSkinInformations().SetSVSkinData(&skin);
    ASSERT_TRUE(j->Skinne());
  }
  EXPECT_EQ(rouge.CouleurBarreSkin(), verte);
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(rouge.Copie().copy(d.Barre.VersQRect())), 0x0000FFu);
  EXPECT_EQ(skin.ImageDescription(d), avant);  // the skin's own picture untouched
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(autre.Copie().copy(d.Barre.VersQRect())), 0x33FF33u);
  const QImage image = rouge.grab().toImage();
  EXPECT_EQ(image.pixel(50, 8) & 0xFFFFFF, CouleurQt(0x0000FF).rgb() & 0xFFFFFF);
  // A new colour recolours the copy from the old one.
  rouge.SetSVCouleur(0xFF0000);
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(rouge.Copie().copy(d.Barre.VersQRect())), 0xFF0000u);
  EXPECT_EQ(skin.ImageDescription(d), avant);
}

TEST_F(JaugeSkin, TexteDuCompteEtPourcentage) {
  TSVbsSkinGauge j;
  j.SetMinValue(50);
  j.SetMaxValue(150);
  j.SetValue(75);
  EXPECT_EQ(j.TexteAffiche(), "");
  j.SetShowPercent(true);
  EXPECT_EQ(j.TexteAffiche(), "25%");
  j.SetShowPercent(false);
  j.SetShowProgressText(true);
  j.SetProgressText("75");
  EXPECT_EQ(j.TexteAffiche(), "75");
  j.SetValue(500);  // kept within the bounds
  EXPECT_EQ(j.Value(), 150);
}

TEST_F(JaugeSkin, SansSkinLaBarreGardeSaCouleur) {
  TSVbsSkinGauge j;
  j.resize(100, 16);
  j.SetValue(50);
  j.SetSVCouleur(0x0000FF);
  EXPECT_FALSE(j.Skinne());
  const QImage image = j.grab().toImage();
  EXPECT_EQ(image.pixel(20, 8) & 0xFFFFFF, 0xFF0000u);  // red, as QRgb
  EXPECT_EQ(image.pixel(80, 8) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
