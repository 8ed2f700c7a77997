// The kit's panels, timer and text routines: bevels and colours as drawn,
// the disabled colour, the caption's accelerator, the enabled state of
// children, the resize events, the owner's painting, the text routines'
// placing of a text that does not fit.
#include <QPainter>

#include "platform/ui/DessinTexte.h"
#include "ui/kit/FixtureKit.h"
#include "ui/kit/TexteKit.h"
#include "ui/kit/ZytTimer.h"

namespace {

class KitPanneaux : public FixtureKit {};

QColor Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

TEST_F(KitPanneaux, BiseauxReleveEtEnfonceAvecLeursCouleursEtLargeurDeCadre) {
  QWidget parent;
  TZytPanel panneau(&parent);
  panneau.resize(40, 30);
  panneau.SetColor(0x00FF00);
  panneau.SetBevelOuterLightColor(0xFFFFFF);
  panneau.SetBevelOuterShadowColor(0x000000);
  parent.show();
  EXPECT_EQ(Pixel(panneau, 0, 5), QColor(Qt::white));
  EXPECT_EQ(Pixel(panneau, 39, 5), QColor(Qt::black));
  EXPECT_EQ(CouleurEcran(Pixel(panneau, 20, 15)), 0x00FF00);
  panneau.SetBevelOuter(TBevelCut::bvLowered);
  EXPECT_EQ(Pixel(panneau, 0, 5), QColor(Qt::black));
  EXPECT_EQ(Pixel(panneau, 39, 5), QColor(Qt::white));
  EXPECT_EQ(panneau.LargeurCadre(), 1);
  panneau.SetBorderWidth(2);
  panneau.SetBevelInner(TBevelCut::bvRaised);
  panneau.SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_EQ(panneau.LargeurCadre(), 5);
  // An aligned child fills what the frame leaves.
  QWidget enfant(&panneau);
  DefinirAlign(enfant, alClient);
  EXPECT_EQ(enfant.geometry(), QRect(5, 5, 30, 20));
  // The band between the bevels is in the panel's colour.
  EXPECT_EQ(CouleurEcran(Pixel(panneau, 3, 15)), 0x00FF00);
}

TEST_F(KitPanneaux, DesactiveAvecDisabledColorAucuneGardeColor) {
  QWidget parent;
  TZytPanel panneau(&parent);
  panneau.SetColor(0x00FF00);
  panneau.SetDisabledColor(0x0000FF);
  parent.show();
  panneau.setEnabled(false);
  EXPECT_EQ(CouleurEcran(Pixel(panneau, 20, 20)), 0x0000FF);
  panneau.SetDisabledColor(clNone);
  EXPECT_EQ(CouleurEcran(Pixel(panneau, 20, 20)), 0x00FF00);
}

// A child disabled on purpose (for lack of a right) stays disabled when its
// panel is enabled again; the others follow the panel.
TEST_F(KitPanneaux, ReactiverLePanneauNeReactivePasUnEnfantDesactiveExpres) {
  TZytPanel panneau;
  QWidget libre(&panneau), interdit(&panneau);
  interdit.setEnabled(false);
  panneau.setEnabled(false);
  EXPECT_FALSE(libre.isEnabled());
  panneau.setEnabled(true);
  EXPECT_TRUE(libre.isEnabled());
  EXPECT_FALSE(interdit.isEnabled());
}

TEST_F(KitPanneaux, EperluetteSoulignePasAvecLeDrapeauQuiLaDouble) {
  QWidget parent;
  auto rendu = [&](const QString& legende, bool litterales) {
    TZytPanel p(&parent);
    p.resize(60, 30);
    p.SetBevelOuter(TBevelCut::bvNone);
    p.SetCaption(legende);
    p.SetEperluettesLitterales(litterales);
    parent.show();
    return p.grab().toImage();
  };
  const QImage souligne = rendu("&W", false), simple = rendu("W", false);
  ASSERT_NE(souligne, simple);
  int basW = 0;
  for (int y = 0; y < simple.height(); ++y)
    for (int x = 0; x < simple.width(); ++x)
      if (simple.pixelColor(x, y) != simple.pixelColor(0, 0)) basW = y;
  for (int y = 0; y < simple.height(); ++y)
    for (int x = 0; x < simple.width(); ++x)
      if (souligne.pixelColor(x, y) != simple.pixelColor(x, y)) EXPECT_GT(y, basW) << x << "," << y;
  // With the flag the ampersand shows as it is.
  EXPECT_EQ(rendu("&W", true), rendu("&&W", false));
}

TEST_F(KitPanneaux, EvenementsAvantEtApresRetaillageEtEnfantsAlignesEntreLesDeux) {
  TZytPanel panneau;
  QWidget bas(&panneau);
  bas.resize(10, 8);
  DefinirAlign(bas, alBottom);
  std::vector<std::pair<std::string, int>> vus;
  panneau.OnPreResize = [&](TZytCustomPanel&) { vus.emplace_back("avant", bas.y()); };
  panneau.OnPostResize = [&](TZytCustomPanel&) { vus.emplace_back("apres", bas.y()); };
  panneau.resize(185, 100);
  panneau.show();
  const auto attendu = std::vector<std::pair<std::string, int>>{{"avant", 41 - 1 - 8}, {"apres", 100 - 1 - 8}};
  EXPECT_EQ(vus, attendu);
}

TEST_F(KitPanneaux, GraphicPanelPeintPuisLaisseSonProprietairePeindre) {
  QWidget parent;
  TGraphicPanel panneau(&parent);
  panneau.SetColor(0x00FF00);
  panneau.OnPaint = [](TGraphicPanel&, QPainter& canvas) { canvas.fillRect(QRect(10, 10, 2, 2), Qt::red); };
  parent.show();
  const QImage rendu = panneau.grab().toImage();
  EXPECT_EQ(rendu.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(CouleurEcran(rendu.pixelColor(20, 20)), 0x00FF00);
}

TEST_F(KitPanneaux, LaMinuterieDuKitSonneASonIntervalleSurLHorlogeDeLaBoucle) {
  TZytTimer minuterie;
  int tops = 0;
  minuterie.SetInterval(300);
  minuterie.SetOnTimer([&] { ++tops; });
  test_fenetre::AvancerEtPomper(horloge, *pont, 299);
  EXPECT_EQ(tops, 0);
  test_fenetre::AvancerEtPomper(horloge, *pont, 1);
  EXPECT_EQ(tops, 1);
  minuterie.SetEnabled(false);
  test_fenetre::AvancerEtPomper(horloge, *pont, 600);
  EXPECT_EQ(tops, 1);
  EXPECT_FALSE(minuterie.Arme());
}

class KitTexte : public FixtureKit {
 protected:
  QImage image{200, 60, QImage::Format_ARGB32};
  QPainter canvas;
  void SetUp() override {
    FixtureKit::SetUp();
    image.fill(Qt::white);
    canvas.begin(&image);
    canvas.setFont(PoliceLabelKit());
  }
  void TearDown() override {
    canvas.end();
    FixtureKit::TearDown();
  }
  static QFont PoliceLabelKit() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    return f;
  }
};

// A centred text 2 pixels wider than its cell starts 3 pixels inside the
// left edge; allowed to break, it stays centred between the reduced edges.
TEST_F(KitTexte, TexteCentreTropLargePartDeGauchePlus3SaufAvecCoupure) {
  const QString texte = QStringLiteral("Mathematiques");
  const int largeur = DessinerTexte(canvas, QRect(), texte, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX).width();
  const QRect cellule(10, 5, largeur - 2, 20);
  const QRect ligne = EcrireTexte(canvas, cellule, texte, DT_CENTER);
  EXPECT_EQ(ligne.left(), cellule.left() + 3);
  const QRect coupe = EcrireTexte(canvas, cellule, texte, DT_CENTER | DT_WORDBREAK);
  EXPECT_NEAR(coupe.center().x(), cellule.center().x(), 1);
  // A text that fits stays centred.
  const QRect large(10, 5, largeur + 40, 20);
  EXPECT_NEAR(EcrireTexte(canvas, large, texte, DT_CENTER).center().x(), large.center().x(), 1);
  // The ampersand is shown as it is.
  EXPECT_EQ(EcrireTexte(canvas, large, "&M", 0).width(),
            DessinerTexte(canvas, QRect(), "&M", DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX).width());
}

TEST_F(KitTexte, ReliefAvecTexteVideRemplitSeulement) {
  canvas.setBrush(Qt::blue);
  const QRect cellule(20, 10, 100, 30);
  EXPECT_TRUE(EcrireTexteCentreRelief(canvas, cellule, QString(), false).isNull());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(image.pixelColor(x, y), cellule.contains(x, y) ? QColor(Qt::blue) : QColor(Qt::white)) << x << "," << y;
  // With a text, the highlight one pixel right and down, under the shadow.
  QFont grande = canvas.font();
  grande.setPixelSize(24);
  canvas.setFont(grande);
  EcrireTexteCentreRelief(canvas, cellule, QStringLiteral("HH"), false);
  bool ombre = false, relief = false;
  for (int y = cellule.top(); y <= cellule.bottom(); ++y)
    for (int x = cellule.left(); x <= cellule.right(); ++x) {
      ombre |= image.pixelColor(x, y) == CouleurQt(clBtnShadow);
      relief |= image.pixelColor(x, y) == CouleurQt(clBtnHighlight);
    }
  EXPECT_TRUE(ombre);
  EXPECT_TRUE(relief);
}

TEST_F(KitTexte, RemplirEtEcrireResserreParLesMarges) {
  canvas.setBrush(Qt::yellow);
  const QRect cellule(0, 0, 100, 30);
  const QRect ecrit = RemplirEtEcrireTexte(canvas, cellule, 6, 4, QStringLiteral("abc"), 0);
  EXPECT_EQ(ecrit.left(), 6);
  EXPECT_EQ(image.pixelColor(99, 29), QColor(Qt::yellow));
}

}  // namespace
