// Drawing as the screens ask it: colours, regions and window shapes, the
// text routine, PNG rendering.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QWidget>

#include "platform/ui/Couleurs.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/Polices.h"
#include "platform/ui/Regions.h"
#include "platform/ui/RenduPng.h"

namespace {

TEST(Couleurs, RougeDansLOctetBasEtCouleursSystemeFixes) {
  EXPECT_EQ(CouleurQt(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(CouleurQt(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(CouleurQt(0x99CC99), QColor(0x99, 0xCC, 0x99));
  EXPECT_EQ(CouleurEcran(QColor(0x12, 0x34, 0x56)), 0x563412);
  // Button face and highlight, however the high byte marks them.
  EXPECT_EQ(CouleurQt(TColor(0xFF00000F)), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(CouleurQt(TColor(0x8000000D)), QColor(0x33, 0x99, 0xFF));
  EXPECT_EQ(CouleurQt(clNone).alpha(), 0);
  EXPECT_EQ(QApplication::palette().color(QPalette::Button), QColor(0xF0, 0xF0, 0xF0));
  auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->baseStyle()->name().toLower(), "fusion");
}

TEST(Regions, RectangleArrondiCoinDehorsCentreDedans) {
  const QRegion r = RegionRectangleArrondi(0, 0, 200, 100, 32, 32);
  EXPECT_TRUE(r.contains(QPoint(100, 50)));
  EXPECT_TRUE(r.contains(QPoint(10, 50)));
  for (QPoint coin : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99), QPoint(2, 2)})
    EXPECT_FALSE(r.contains(coin)) << coin.x() << "," << coin.y();
  // Right and bottom are excluded, as on the screens' platform.
  const QRegion plein = RegionRectangle(10, 10, 20, 20);
  EXPECT_TRUE(plein.contains(QPoint(19, 19)));
  EXPECT_FALSE(plein.contains(QPoint(20, 19)));
  EXPECT_TRUE(RegionRectangle(5, 5, 5, 9).isEmpty());
}

TEST(Regions, PolygoneEnRemplissageAlterneUnionEtDifference) {
  // A five-point star: its centre is inside an even number of edges, so
  // the alternate rule leaves it out.
  const QRegion etoile = RegionPolygone({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
  EXPECT_FALSE(etoile.contains(QPoint(50, 50)));
  EXPECT_TRUE(etoile.contains(QPoint(50, 10)));
  const QRegion a = RegionRectangle(0, 0, 10, 10), b = RegionRectangle(5, 0, 15, 10);
  EXPECT_TRUE((a | b).contains(QPoint(12, 5)));
  EXPECT_FALSE((a - b).contains(QPoint(7, 5)));
  EXPECT_TRUE((a - b).contains(QPoint(2, 5)));
}

TEST(Regions, EncadrerPeintLeBordInterieurSeulement) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    EncadrerRegion(p, RegionRectangle(2, 2, 18, 18), Qt::black, 1, 1);
  }
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(17, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

class Peint : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x63, 0x66, 0x0A));
  }
};

// A rounded window renders with transparent corners; two renders give the
// same bytes.
TEST(RenduPng, FenetreArrondieCoinsTransparentsEtOctetsIdentiques) {
  Peint fenetre;
  fenetre.setWindowFlags(Qt::FramelessWindowHint);
  fenetre.resize(200, 100);
  fenetre.setMask(RegionRectangleArrondi(0, 0, 200, 100, 32, 32));
  const QImage image = RendreImage(fenetre);
  ASSERT_EQ(image.size(), QSize(200, 100));
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(199, 99)), 0);
  EXPECT_EQ(image.pixel(100, 50), qRgba(0x63, 0x66, 0x0A, 255));
  const QByteArray un = RendrePng(fenetre), deux = RendrePng(fenetre);
  EXPECT_EQ(un, deux);
  EXPECT_TRUE(un.startsWith("\x89PNG"));
}

// The text flags, measured with the project's face.
TEST(DessinTexte, DrapeauxDesEcrans) {
  QImage image(300, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont police(kFacePolice);
  police.setPixelSize(12);
  p.setFont(police);
  // Measuring: the width of the text alone, the "&" not counted.
  const QRect mesure = DessinerTexte(p, QRect(10, 10, 0, 0), "Veuillez patienter", DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(mesure, QRect(10, 10, 91, 14));
  const QRect avecPrefixe = DessinerTexte(p, QRect(0, 0, 0, 0), "&Fermer", DT_CALCRECT | DT_SINGLELINE);
  const QRect sansPrefixe = DessinerTexte(p, QRect(0, 0, 0, 0), "&Fermer", DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_LT(avecPrefixe.width(), sansPrefixe.width());
  // Word break grows the height within the width; a single line does not.
  const QRect coupe =
      DessinerTexte(p, QRect(0, 0, 60, 0), "Veuillez patienter encore un peu", DT_CALCRECT | DT_WORDBREAK);
  EXPECT_LE(coupe.width(), 60);
  EXPECT_GE(coupe.height(), 3 * 14);
  // Centred on both axes in a single line.
  const QRect centre = DessinerTexte(p, QRect(0, 0, 300, 100), "Veuillez patienter",
                                     DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_NEAR(centre.center().x(), 150, 1);
  EXPECT_NEAR(centre.center().y(), 50, 1);
  const QRect droite = DessinerTexte(p, QRect(0, 0, 300, 100), "Veuillez patienter", DT_RIGHT | DT_SINGLELINE);
  EXPECT_EQ(droite.right(), 299);
  EXPECT_EQ(droite.top(), 0);
}

}  // namespace
