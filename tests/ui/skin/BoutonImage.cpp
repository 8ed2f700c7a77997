// The flat image button's pictures by state and its groups, and the bullet
// titles' sizes and bullets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include "platform/ui/Images.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/PuceTitre.h"
#include "ui/skin/SkinData.h"

namespace {

// Five 20 x 20 pictures in five colours (0x00RRGGBB as Qt reads them).
const QRgb kCouleurs[5] = {0x101010, 0x202020, 0x303030, 0x404040, 0x505050};

QImage Bande() {
  QImage image(100, 20, QImage::Format_RGB32);
  QPainter p(&image);
  for (int i = 0; i < 5; ++i) p.fillRect(i * 20, 0, 20, 20, QColor(kCouleurs[i]));
  return image;
}

QRgb Montree(TSVFlatBoutonImage& b) { return b.Face().pixel(10, 10) & 0xFFFFFF; }

void Survoler(TSVFlatBoutonImage& b, bool dedans) {
  if (dedans) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&b, &e);
  } else {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&b, &e);
  }
}

TEST(BoutonImage, LaBandeDonneLaTailleEtLImageSuitInactifEnfoncePresseSurvol) {
  QWidget parent;
  TSVFlatBoutonImage b(&parent);
  b.GroupIndex = 1;
  b.SetImage(Bande());
  EXPECT_EQ(b.size(), QSize(20, 20));
  EXPECT_EQ(Montree(b), kCouleurs[0]);
  int entrees = 0;
  b.OnMouseEnter = [&](TSVFlatBoutonImage&) { ++entrees; };
  Survoler(b, true);
  EXPECT_EQ(Montree(b), kCouleurs[4]);
  EXPECT_EQ(entrees, 1);
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Montree(b), kCouleurs[2]);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b.GetEnfonce());
  EXPECT_EQ(Montree(b), kCouleurs[3]);
  // A press on a down button does not show the pressed picture.
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Montree(b), kCouleurs[3]);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b.GetEnfonce());  // no AllowAllUp: it stays down
  Survoler(b, true);
  b.setEnabled(false);
  EXPECT_EQ(Montree(b), kCouleurs[1]);
  b.setEnabled(true);
  b.SetImage(QImage());
  EXPECT_TRUE(b.BandeImages().isNull());
}

// A single picture (not a strip of five) serves every state at its own
// size, the disabled state greyed.
TEST(BoutonImage, UneImageSeuleGardeSaTailleEtSeGriseInactive) {
  QWidget parent;
  TSVFlatBoutonImage b(&parent);
  b.ChargerImageSeule("VerrouillerApplication");
  const QImage image = ChargerImage("VerrouillerApplication");
  EXPECT_EQ(b.size(), image.size());
  EXPECT_EQ(b.BandeImages().size(), QSize(5 * image.width(), image.height()));
  // Some opaque pixel of the picture: as drawn when enabled, grey when not.
  QPoint p(-1, -1);
  for (int y = 0; y < image.height() && p.x() < 0; ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFF00FF && qRed(image.pixel(x, y)) != qBlue(image.pixel(x, y))) {
        p = QPoint(x, y);
        break;
      }
  ASSERT_GE(p.x(), 0);
  EXPECT_EQ(b.Face().pixel(p), image.pixel(p));
  b.setEnabled(false);
  const QRgb grise = b.Face().pixel(p);
  EXPECT_EQ(qRed(grise), qBlue(grise));
  EXPECT_EQ(qRed(grise), qGreen(grise));
}

TEST(BoutonImage, DansUnGroupeCliquerBEnfonceBEtReleveA) {
  QWidget parent;
  auto* a = new TSVFlatBoutonImage(&parent);
  auto* b = new TSVFlatBoutonImage(&parent);
  auto* autre = new TSVFlatBoutonImage(&parent);
  for (auto* x : {a, b, autre}) x->SetImage(Bande());
  a->GroupIndex = b->GroupIndex = 1;
  autre->GroupIndex = 2;
  autre->SetEnfonce(true);
  int clics = 0;
  b->OnClick = [&](TSVFlatBoutonImage&) { ++clics; };
  QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(a->GetEnfonce());
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b->GetEnfonce());
  EXPECT_FALSE(a->GetEnfonce());
  EXPECT_TRUE(autre->GetEnfonce());  // another group
  EXPECT_EQ(clics, 1);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b->GetEnfonce());
  EXPECT_EQ(clics, 2);
  a->SetAllowAllUp(true);  // given to one, held by the group
  EXPECT_TRUE(b->AllowAllUp());
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(b->GetEnfonce());
  // SetEnfonce in a group lowers and raises the others; outside one it cannot lower.
  a->SetEnfonce(true);
  b->SetEnfonce(true);
  EXPECT_FALSE(a->GetEnfonce());
  TSVFlatBoutonImage seul;
  seul.SetImage(Bande());
  seul.SetEnfonce(true);
  EXPECT_FALSE(seul.GetEnfonce());
  b->SetEnfonce(false);
  EXPECT_FALSE(b->GetEnfonce());
  // Outside a group a click never leaves it down.
  QTest::mouseClick(&seul, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(seul.GetEnfonce());
}

TEST(PuceTitre, LaHauteurSuitLaPuceEtLeTexte) {
  TSVPuceTitre titre;
  titre.SetCaption("Section");
  const int h = QFontMetrics(titre.font()).height();
  titre.Dimensionner();
  EXPECT_EQ(titre.height(), h + 3);
  QImage puce(16, 16, QImage::Format_ARGB32);
  puce.fill(Qt::red);
  titre.SetPicture(puce);
  EXPECT_EQ(titre.height(), std::max(16, h) + 3);
  // The line runs from after the text to the right edge, 3 pixels above the bottom.
  titre.resize(200, titre.height());
  titre.SetCouleurTrait(0x0000FF);
  const QImage image = titre.Rendre();
  const int y = titre.height() - 4;
  EXPECT_EQ(image.pixel(199, y) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(199, titre.height() - 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(1, titre.height() - h / 2) & 0xFFFFFF, 0xFF0000u);  // the red bullet
}

TEST(PuceTitre, DeDroiteAGaucheLaPuceEstABordDroitEtLeTraitPartDuBordGauche) {
  TSVPuceTitre titre;
  titre.setLayoutDirection(Qt::RightToLeft);
  titre.SetCaption("Section");
  QImage puce(16, 16, QImage::Format_ARGB32);
  puce.fill(Qt::red);
  titre.SetPicture(puce);
  titre.resize(200, titre.height());
  titre.SetCouleurTrait(0xFF0000);
  const QImage image = titre.Rendre();
  const int H = titre.height(), h = QFontMetrics(titre.font()).height();
  EXPECT_EQ(image.pixel(200 - 16 - 6, H - h / 2) & 0xFFFFFF, 0xFF0000u);  // the red bullet
  EXPECT_EQ(image.pixel(0, H - 4) & 0xFFFFFF, 0x0000FFu);                 // the blue line
  EXPECT_NE(image.pixel(199, H - 4) & 0xFFFFFF, 0x0000FFu);
}

TEST(PuceTitre, LaPuceDuSkinEstRecoloreeEtSansDescriptionUnDisqueGrisDeHuit) {
  DemarrerModuleCouleurs();
  TSVbsSkinData sansPuce;
  String erreur;
  TContenuSkin contenu;
  contenu.Descriptions.push_back(TDescriptionSkin{.Nom = "button"});
  ASSERT_TRUE(sansPuce.ChargerContenu(contenu, "x", erreur));
  TSVSkinPuceTitre titre;
  titre.SetSkin(&sansPuce);
  EXPECT_EQ(titre.LargeurPuce(), 8);
  QImage puce = titre.GraphiquePuce();
  EXPECT_EQ(puce.size(), QSize(8, 8));
  EXPECT_EQ(puce.pixel(4, 4) & 0xFFFFFF, CouleurQt(0xB3B3B3).rgb() & 0xFFFFFF);
  EXPECT_EQ(qAlpha(puce.pixel(0, 0)), 0);
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[6]);
  TSVSkinPuceTitre skinne;
  skinne.SetSkin(&skin);
  EXPECT_EQ(skinne.Color(), 0xF5FFF2);
  EXPECT_EQ(skinne.CouleurTrait(), 0xA5D998);
  puce = skinne.GraphiquePuce();
  EXPECT_EQ(puce.pixel(4, 4) & 0xFFFFFF, CouleurQt(0xA5D998).rgb() & 0xFFFFFF);
  EXPECT_EQ(qAlpha(puce.pixel(0, 0)), 0);  // transparent on the description's colour
}

}  // namespace
