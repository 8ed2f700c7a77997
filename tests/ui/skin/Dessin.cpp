// The drawing routines: layouts worked out by hand from the layout table,
// and pixels of small pictures drawn by each routine.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <stdexcept>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Polices.h"
#include "ui/skin/Dessin.h"

namespace {

// One row of the layout table. A marge of -1 centres picture and text as one group; otherwise it
// is the distance from the picture to the edge it is placed against. The two points are the
// expected top left corners.
struct TCasDisposition {
  TDispositionGlyphe disposition;
  int marge;
  QPoint image, texte;
};

class DispositionGlyphe : public ::testing::TestWithParam<TCasDisposition> {};

// Rectangle 0-100 x 0-40, picture 16 x 16, text 40 x 14, spacing 4: cx 50, cy 20.
TEST_P(DispositionGlyphe, LesPositionsSontCellesDuTableau) {
  const auto& c = GetParam();
  const TPositionsGlyphe p =
      CalculerDispositionGlyphe(c.disposition, QRect(0, 0, 100, 40), QSize(16, 16), QSize(40, 14), c.marge, 4);
  EXPECT_EQ(p.Image, c.image);
  EXPECT_EQ(p.Texte, c.texte);
}

// Across the direction of the layout, picture and text are centred separately. Side by side, their
// tops are 20 - 8 = 12 and 20 - 7 = 13; one above the other, their left edges are 50 - 8 = 42 and
// 50 - 20 = 30.
INSTANTIATE_TEST_SUITE_P(
    Cas, DispositionGlyphe,
    ::testing::Values(
        // o = (16 + 40 + 4) div 2 = 30: picture 50 - 30, text 50 + 30 - 40.
        TCasDisposition{TDispositionGlyphe::blGlyphLeft, -1, {20, 12}, {40, 13}},
        TCasDisposition{TDispositionGlyphe::blGlyphLeft, 2, {2, 12}, {22, 13}},
        TCasDisposition{TDispositionGlyphe::blGlyphRight, -1, {64, 12}, {20, 13}},
        // picture 100 - 16 - 2 = 82; text 82 - 4 - 40 = 38.
        TCasDisposition{TDispositionGlyphe::blGlyphRight, 2, {82, 12}, {38, 13}},
        // v = (14 + 16 + 4) div 2 = 17: picture 20 - 17 = 3, text 20 + 17 - 14 = 23.
        TCasDisposition{TDispositionGlyphe::blGlyphTop, -1, {42, 3}, {30, 23}},
        TCasDisposition{TDispositionGlyphe::blGlyphTop, 1, {42, 1}, {30, 21}},
        TCasDisposition{TDispositionGlyphe::blGlyphBottom, -1, {42, 21}, {30, 3}},
        // picture 40 - 16 - 1 = 23; text 23 - 4 - 14 = 5.
        TCasDisposition{TDispositionGlyphe::blGlyphBottom, 1, {42, 23}, {30, 5}}));

// The fill is required: a QImage created from a size alone has undefined pixels, and the tests
// count on white wherever nothing was drawn.
QImage Toile(int l, int h) {
  QImage image(l, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Turns a picture into one string per row, # for the ink and a dot for the rest, so a whole
// drawing is compared at once and a failure prints legibly.
std::vector<QString> Lignes(const QImage& image, QRgb encre) {
  std::vector<QString> lignes;
  for (int y = 0; y < image.height(); ++y) {
    QString l;
    // The alpha is masked on both sides, so an ink given as 0 matches the opaque black 0xFF000000
    // stored in the picture.
    for (int x = 0; x < image.width(); ++x) l += (image.pixel(x, y) & 0xFFFFFF) == (encre & 0xFFFFFF) ? '#' : '.';
    lignes.push_back(l);
  }
  return lignes;
}

TEST(DessinSkin, LeCadrePointilleAllumeUnPixelSurDeuxDesDouzePasEnCommencantEnHautAGauche) {
  QImage image = Toile(6, 4);
  {
    // The inner braces destroy the painter, and so end the painting, before the pixels are read.
    QPainter p(&image);
    // The frame includes the right and bottom edges x = 4 and y = 2, so a 4 x 2 rectangle gives 2
    // * (4 + 2) = 12 steps.
    DessinerCadrePointille(p, QRect(0, 0, 4, 2), 0x000000, true);
  }
  // Walk: (0,0) (1,0) (2,0) (3,0) | (4,0) (4,1) | (4,2) (3,2) (2,2) (1,2) | (0,2) (0,1).
  EXPECT_EQ(Lignes(image, 0), (std::vector<QString>{"#.#.#.", "......", "#.#.#.", "......"}));
  QImage autre = Toile(6, 4);
  {
    QPainter p(&autre);
    // With false the walk lights the odd steps, the exact complement of the first drawing.
    DessinerCadrePointille(p, QRect(0, 0, 4, 2), 0x000000, false);
    DessinerCadrePointille(p, QRect(0, 0, 0, 2), 0x000000, true);  // nothing
  }
  EXPECT_EQ(Lignes(autre, 0), (std::vector<QString>{".#.#..", "#...#.", ".#.#..", "......"}));
}

TEST(DessinSkin, LeHachurageDecaleSonMotifDUnPixelParLigneEtRefuseLesCoordonneesNegatives) {
  QImage image = Toile(8, 3);
  // The motif is four pixels long, one blank and three inked. The blank is at x = 1 on row 0, 2 on
  // row 1 and 3 on row 2, and comes back every four pixels.
  TSVDessinerObjet::Hachurer(image, QRect(0, 0, 8, 3), 0x000000, 1, 3);
  EXPECT_EQ(Lignes(image, 0), (std::vector<QString>{"#.###.##", "##.###.#", "###.###."}));
  EXPECT_THROW(TSVDessinerObjet::Hachurer(image, QRect(-1, 0, 4, 2), 0x000000, 1, 3), std::out_of_range);
}

TEST(DessinSkin, LeDegradeVaDuRougeEnXZeroAuVertEnXCent) {
  QImage image = Toile(120, 30);
  {
    QPainter p(&image);
    // The number of bands is one less than the number of colours: one band for red to green here,
    // two for the three colours further down.
    TSVDessinerObjet::DessinerDegrade(p, QRect(0, 0, 100, 20), 1, {0x0000FF, 0x00FF00}, true);
  }
  EXPECT_EQ(image.pixel(0, 10) & 0xFFFFFF, 0xFF0000u);
  const QColor fin(image.pixel(99, 10));
  // The last column is 99 % of the way, so pure green is not reached: red is still about 2.5 and
  // green about 252.5.
  EXPECT_LE(fin.red(), 4);
  EXPECT_GE(fin.green(), 250);
  EXPECT_EQ(image.pixel(100, 10) & 0xFFFFFF, 0xFFFFFFu);  // not past the rectangle
  EXPECT_EQ(image.pixel(50, 25) & 0xFFFFFF, 0xFFFFFFu);
  // Drawn from the rectangle's own origin.
  QImage decale = Toile(120, 30);
  {
    QPainter p(&decale);
    TSVDessinerObjet::DessinerDegrade(p, QRect(10, 5, 100, 20), 1, {0x0000FF, 0x00FF00}, true);
  }
  EXPECT_EQ(decale.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(decale.pixel(9, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(decale.pixel(50, 4) & 0xFFFFFF, 0xFFFFFFu);
  // Vertical, two bands: red, green, blue at the top, middle and bottom.
  QImage v = Toile(10, 101);
  {
    QPainter p(&v);
    TSVDessinerObjet::DessinerDegrade(p, QRect(0, 0, 10, 100), 2, {0x0000FF, 0x00FF00, 0xFF0000}, false);
  }
  // Each band is 50 rows high: row 50 is exactly the middle colour, and row 99 is 98 % of the way
  // to blue, about 250.
  EXPECT_EQ(v.pixel(5, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(v.pixel(5, 50) & 0xFFFFFF, 0x00FF00u);
  EXPECT_GE(QColor(v.pixel(5, 99)).blue(), 245);
}

TEST(DessinSkin, UnTexteCentreTropLargeSEcritAGaucheAvecTroisPixelsDeMarge) {
  QImage image = Toile(60, 20);
  QPainter p(&image);
  // The font must be set before the calls, since the width it gives decides between centring and
  // the left margin.
  p.setFont(PoliceEcran("Arial", 8));
  const QRect large = TSVEcrireTexte::EcrireTexte(p, QRect(0, 0, 60, 20), DT_CENTER | DT_VCENTER,
                                                  QStringLiteral("Un texte bien trop long pour ce bouton"));
  EXPECT_EQ(large.left(), 3);
  const QRect court = TSVEcrireTexte::EcrireTexte(p, QRect(0, 0, 60, 20), DT_CENTER | DT_VCENTER, QStringLiteral("Ok"));
  EXPECT_GT(court.left(), 20);
  // The ampersand is no accelerator mark: drawn as it stands.
  const QRect avec = TSVEcrireTexte::EcrireTexte(p, QRect(0, 0, 60, 20), DT_LEFT, QStringLiteral("&&"));
  const QRect un = TSVEcrireTexte::EcrireTexte(p, QRect(0, 0, 60, 20), DT_LEFT, QStringLiteral("&"));
  // If the pair were folded into a single ampersand, the two widths would be equal.
  EXPECT_GT(avec.width(), un.width());
}

TEST(DessinSkin, LesRegionsACoinsCoupesPerdentDeuxPixelsAGaucheEtTroisADroite) {
  QWidget w;
  w.resize(20, 10);
  // On a width of 20, the top row keeps x = 2 to 16. The cut is not symmetrical, hence the
  // separate lists of points outside and inside.
  const QRegion marches = CreerRegionCoinsCoupes(w, 1);
  for (QPoint dehors : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(0, 9), QPoint(1, 9), QPoint(0, 8),
                        QPoint(17, 0), QPoint(19, 2), QPoint(19, 7), QPoint(17, 9), QPoint(18, 8)})
    EXPECT_FALSE(marches.contains(dehors)) << dehors.x() << "," << dehors.y();
  for (QPoint dedans : {QPoint(2, 0), QPoint(1, 1), QPoint(16, 0), QPoint(18, 2), QPoint(19, 3), QPoint(10, 5)})
    EXPECT_TRUE(marches.contains(dedans)) << dedans.x() << "," << dedans.y();
  const QRegion arrondie = CreerRegionCoinsCoupes(w, 0);
  EXPECT_FALSE(arrondie.contains(QPoint(0, 0)));
  EXPECT_TRUE(arrondie.contains(QPoint(10, 0)));
  // Shape 2 yields an empty region, not the full rectangle.
  EXPECT_TRUE(CreerRegionCoinsCoupes(w, 2).isEmpty());
}

TEST(DessinSkin, LeGlypheEtatDeuxDeLaBandeEstDessineALaPositionEnfonceeDeUnPixel) {
  QImage bande(32, 16, QImage::Format_RGB32);
  bande.fill(0);
  // The painter is a temporary, destroyed at the end of the statement, so the strip is complete
  // before it is used. Its left half stays black and its right half is blue.
  QPainter(&bande).fillRect(16, 0, 16, 16, Qt::blue);
  QImage image = Toile(100, 40);
  {
    QPainter p(&image);
    DessinerGlypheEtTexte(p, QRect(0, 0, 100, 40), 2, true, 2, 2, bande, QString(), TDispositionGlyphe::blGlyphLeft, 4);
  }
  // Picture at (2, 20 - 8) moved to (3, 13): state 2 is the blue half.
  EXPECT_EQ(image.pixel(3, 13) & 0xFFFFFF, 0x0000FFu);
  // The last pixel of the moved picture: 3 + 15 and 13 + 15. With the white pixel at (2, 12), it
  // shows that the whole 16 x 16 picture moved.
  EXPECT_EQ(image.pixel(18, 28) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(image.pixel(2, 12) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DessinSkin, LaLargeurDuTexteSuitLaPoliceDonnee) {
  const QFont f = PoliceEcran("Arial", 8);
  EXPECT_EQ(TSVRetaillageObjet::LargeurTexte(f, ""), 0);
  // Widths depend on the fonts installed on the machine, so two sizes are compared with each other
  // rather than with fixed numbers.
  EXPECT_GT(TSVRetaillageObjet::LargeurTexte(PoliceEcran("Arial", 16), "Essai"), TSVRetaillageObjet::LargeurTexte(f, "Essai"));
}

}  // namespace
