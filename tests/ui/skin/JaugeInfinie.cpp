// The endless gauge: the row's place on the loop's clock, pausing while
// hidden, the rounded squares without picture, the strip, and recolouring
// that leaves neutral and transparent pixels alone.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/ui/Fenetre.h"
#include "ui/skin/JaugeInfinie.h"

namespace {

class JaugeInfinie : public test_fenetre::TBoucleFixe {
 protected:
  void Avancer(int ms) { test_fenetre::AvancerEtPomper(horloge, *pont, ms); }
};

TEST_F(JaugeInfinie, LaRangeeEntreCacheeAvanceDUnPixelPar10MsEtRepartApresLeBordDroit) {
  TSVGaugeInfinie jauge;
  EXPECT_EQ(jauge.size(), QSize(100, jauge.Picture().height() + 4));
  const int depart = 2 - 3 * (jauge.height() - 4 + 2);
  EXPECT_EQ(jauge.PositionDepart(), depart);
  EXPECT_EQ(jauge.Position(), depart);
  EXPECT_FALSE(jauge.Anime());  // never started: no timer
  jauge.show();
  EXPECT_TRUE(jauge.Anime());
  Avancer(9);
  EXPECT_EQ(jauge.Position(), depart);
  Avancer(1);
  EXPECT_EQ(jauge.Position(), depart + 1);
  // The frame that reaches W - 2 is drawn, the next starts hidden again.
  const int images = (100 - 2) - depart;
  Avancer(10 * (images - 1));
  EXPECT_EQ(jauge.Position(), 98);
  Avancer(10);
  EXPECT_EQ(jauge.Position(), depart + 1);
}

TEST_F(JaugeInfinie, CacheeAucuneMinuterieEtElleNeRepartQuAvecStartAuto) {
  for (bool startAuto : {true, false}) {
    TSVGaugeInfinie jauge;
    jauge.show();
    Avancer(50);
    const int position = jauge.Position();
    jauge.hide();
    EXPECT_FALSE(jauge.Anime());
    Avancer(1000);
    EXPECT_EQ(jauge.Position(), position);
    jauge.SetStartAuto(startAuto);
    jauge.show();
    EXPECT_EQ(jauge.Anime(), startAuto);
    Avancer(20);
    EXPECT_EQ(jauge.Position(), startAuto ? position + 2 : position);
    jauge.Demarrer();
    EXPECT_TRUE(jauge.Anime());
  }
}

TEST_F(JaugeInfinie, SansImageTroisCarresArrondisDansLaCouleur) {
  TSVGaugeInfinie jauge;
  jauge.SetPicture(QImage());
  jauge.SetCouleur(0xFF0000);  // blue
  jauge.CouleurFond = 0xFFFFFF;
  jauge.show();
  const int e = jauge.LargeurElement(), depart = jauge.PositionDepart();
  Avancer(10 * (10 - depart));  // the row at x = 10 of the inner area
  ASSERT_EQ(jauge.Position(), 10);
  const QImage image = jauge.grab().toImage();
  const int y = 2 + (jauge.height() - 4) / 2;
  for (int i = 0; i < 3; ++i) {
    const int gauche = 2 + 10 + i * (e + 2);
    EXPECT_EQ(image.pixel(gauche + e / 2, y) & 0xFFFFFF, 0x0000FFu) << i;
    EXPECT_EQ(image.pixel(gauche + e + 1, y) & 0xFFFFFF, 0xFFFFFFu) << i;  // the gap
  }
  EXPECT_EQ(image.pixel(2 + 9, y) & 0xFFFFFF, 0xFFFFFFu);
  // The frame: colour 4 of set 0 and its inner corner pixels.
  EXPECT_EQ(image.pixel(50, 0) & 0xFFFFFF, 0x999999u);
  EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x999999u);
}

TEST_F(JaugeInfinie, LaBandeEtLaRecolorationGardentBlancNoirGrisEtFuchsia) {
  TSVGaugeInfinie jauge;
  QImage element(10, 12, QImage::Format_ARGB32);
  element.fill(QColor(0x89, 0x8C, 0x1C));
  element.setPixel(0, 0, 0xFFFFFFFF);
  element.setPixel(1, 0, 0xFF000000);
  element.setPixel(2, 0, 0xFF808080);
  element.setPixel(3, 0, 0xFFFF00FF);
  jauge.SetPicture(element);
  EXPECT_EQ(jauge.height(), 16);
  jauge.SetNbImage(2);
  ASSERT_EQ(jauge.Bande().size(), QSize(2 * 12 - 2, 12));
  EXPECT_EQ(jauge.Bande().pixel(10, 5) & 0xFFFFFF, 0xFF00FFu);  // the 2-pixel gap
  EXPECT_EQ(jauge.Bande().pixel(12 + 5, 5) & 0xFFFFFF, 0x898C1Cu);
  jauge.SetCouleur(0x0000FF);  // red, but the picture is not recoloured yet
  EXPECT_EQ(jauge.Picture().pixel(5, 5) & 0xFFFFFF, 0x898C1Cu);
  jauge.SetChangeCouleurPicture(true);
  const QImage& p = jauge.Picture();
  EXPECT_NE(p.pixel(5, 5) & 0xFFFFFF, 0x898C1Cu);
  EXPECT_GT(qRed(p.pixel(5, 5)), qGreen(p.pixel(5, 5)));
  EXPECT_EQ(p.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(p.pixel(1, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(p.pixel(2, 0) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(p.pixel(3, 0) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(jauge.Bande().pixel(12 + 5, 5), p.pixel(5, 5));
}

}  // namespace

namespace {

TEST(JaugeInfinieSansBoucle, SansBoucleElleSAfficheImmobileSansErreur) {
  ASSERT_EQ(BoucleCourante(), nullptr);
  TSVGaugeInfinie jauge;
  jauge.show();
  EXPECT_FALSE(jauge.Anime());
  EXPECT_EQ(jauge.grab().toImage().pixel(50, 0) & 0xFFFFFF, 0x999999u);
}

}  // namespace
