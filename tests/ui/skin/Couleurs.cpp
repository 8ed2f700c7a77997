// Colour sets, the colour conversions and the recolouring of pictures: the
// expected values are worked out by hand from the conversion formulas
// (single precision, halves to even).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/Recoloration.h"
#include "ui/skin/SkinData.h"

namespace {

using U = TUtilitairesCouleur;

// Names live only between DemarrerModuleCouleurs and TerminerModuleCouleurs, so the name checks
// sit between the two calls. A colour is written 0x00BBGGRR with red in the low byte: 0x1C8C89 is
// red 0x89, green 0x8C, blue 0x1C.
TEST(JeuxCouleurs, LesVingtEtUnJeuxPortentLeursCouleursEtLeursNoms) {
  DemarrerModuleCouleurs();
  const auto& jeux = JeuxCouleursPredefinis();
  EXPECT_EQ(jeux[3].Couleurs[5], 0x1C8C89);
  EXPECT_EQ(jeux[3].Nom, "Olive");
  EXPECT_EQ(jeux[0].Couleurs[3], 0xB3B3B3);
  EXPECT_EQ(jeux[0].Nom, "Souris");
  // The name is held as single-byte text: 0xE9 is one byte for the accented e, not a UTF-8 pair.
  EXPECT_EQ(jeux[7].Nom, "Givr\xE9");
  EXPECT_EQ(jeux[14].Couleurs[6], 0x993B00);
  EXPECT_EQ(jeux[20].Nom, "Azur");
  EXPECT_EQ(jeux[20].Couleurs[0], 0xFFF2E6);
  // Each set runs from light to dark.
  for (const auto& jeu : jeux)
    for (int i = 0; i < 6; ++i)
      EXPECT_GE(U::CouleurVersTSL(jeu.Couleurs[std::size_t(i)]).L, U::CouleurVersTSL(jeu.Couleurs[std::size_t(i + 1)]).L)
          << jeu.Nom << " " << i;
  TerminerModuleCouleurs();
  EXPECT_TRUE(JeuxCouleursPredefinis()[3].Nom.empty());
  // The colours outlive the end of the module. The recolouring tests below depend on it, since
  // they read the sets without starting the module again.
  EXPECT_EQ(JeuxCouleursPredefinis()[3].Couleurs[5], 0x1C8C89);
  EXPECT_TRUE(TJeuxCouleurs().EstVide());
}

// One colour with its expected reading in both models. Hues are in degrees, the other components
// in percent.
struct TCasTeinte {
  TColor couleur;
  float h, s, l;  // HSL
  float hv, sv, v;  // HSV
};

class ConversionsCouleur : public ::testing::TestWithParam<TCasTeinte> {};

TEST_P(ConversionsCouleur, VersTSLEtTSVDonnentLesEntiersAttendus) {
  const auto& c = GetParam();
  // Both conversions return the same type, so for HSV the member L carries the value V, as the
  // last check of this test reads it.
  const TTeinte tsl = U::CouleurVersTSL(c.couleur), tsv = U::CouleurVersTSV(c.couleur);
  // Floats are compared here without tolerance, so the conversions must hand back components
  // already rounded to whole numbers.
  EXPECT_EQ(tsl.H, c.h);
  EXPECT_EQ(tsl.S, c.s);
  EXPECT_EQ(tsl.L, c.l);
  EXPECT_EQ(tsv.H, c.hv);
  EXPECT_EQ(tsv.S, c.sv);
  EXPECT_EQ(tsv.L, c.v);
}

// First case worked out: bytes 137, 140, 28 give a maximum of 140 and a delta of 112. V = 140 /
// 255 = 55, S for HSV = 112 / 140 = 80, L = 168 / 510 = 33, S for HSL = 112 / 168 = 67. With green
// the maximum, h = 60 * (2 + (28 - 137) / 112) = 61.6, rounded to 62.
INSTANTIATE_TEST_SUITE_P(
    Cas, ConversionsCouleur,
    ::testing::Values(TCasTeinte{0x1C8C89, 62, 67, 33, 62, 80, 55},  // green the maximum
                      TCasTeinte{0x0000FF, 0, 100, 50, 0, 100, 100},  // pure red
                      TCasTeinte{0xB3B3B3, 0, 0, 70, 0, 0, 70},       // grey: hue and saturation 0
                      TCasTeinte{0xFFFFFF, 0, 0, 100, 0, 0, 100},
                      TCasTeinte{0x000000, 0, 0, 0, 0, 0, 0},
                      // blue the maximum, 0xCC6633: r 0x33, g 0x66, b 0xCC; max b .8, min r .2, delta .6; dr = (.1 + .3)/.6
                      // = .6667, dg = (.0667 + .3)/.6 = .6111; h = .6111 + .6667 - .6667 = .6111 -> 220;
                      // L = .5 -> S = .6 / (2 - 1) = 60 (L >= .5); V 80, S .75 -> 75.
                      TCasTeinte{0xCC6633, 220, 60, 50, 220, 75, 80},
                      // red the maximum with blue above green: r 1, g 0, b .5: h = db - dg
                      // = (.0833 + .5) - (.1667 + .5) = -.0833 -> .9167 -> 330.
                      TCasTeinte{0x8000FF, 330, 100, 50, 330, 100, 100}));

// Input of one reverse conversion: tsv selects HSV or HSL, a is the hue in degrees, b the
// saturation, and c the value or the lightness in percent.
struct TCasVersCouleur {
  bool tsv;
  float a, b, c;
  TColor attendu;
};

class VersCouleur : public ::testing::TestWithParam<TCasVersCouleur> {};

TEST_P(VersCouleur, LesComposantesArrondiesAuPairDonnentLaCouleur) {
  const auto& c = GetParam();
  EXPECT_EQ(c.tsv ? U::TSVVersCouleur(c.a, c.b, c.c) : U::TSLVersCouleur(c.a, c.b, c.c), c.attendu);
}

// The two directions are not exact inverses. 0xB3B3B3 reads as lightness 70, since 179 / 255 is
// 70.2 %, but lightness 70 comes back as 178, which is 0xB2B2B2. Code that needs the same pixel
// again must keep the colour rather than its components.
INSTANTIATE_TEST_SUITE_P(Cas, VersCouleur,
                         ::testing::Values(TCasVersCouleur{true, 360, 100, 100, 0x0000FF},  // sector 6 counts as 0
                                           TCasVersCouleur{true, 0, 100, 100, 0x0000FF},
                                           TCasVersCouleur{true, 120, 100, 100, 0x00FF00},
                                           TCasVersCouleur{true, 240, 50, 50, 0x804040},  // 63.75 -> 64, 127.5 -> 128
                                           TCasVersCouleur{true, 0, 0, 50, 0x808080},     // 127.5 -> 128
                                           // 70 % of 255 = 178.5: halves go to the even 178.
                                           TCasVersCouleur{false, 0, 0, 70, 0xB2B2B2},
                                           TCasVersCouleur{false, 0, 100, 50, 0x0000FF},
                                           // h 120: q .75 (l .5, s .5), p .25: green q, red and blue p.
                                           TCasVersCouleur{false, 120, 50, 50, 0x40BF40}));

TEST(UtilitairesCouleur, PermutationGrisEtEgaliteIgnorentLOctetDuHaut) {
  // The outer two of the three colour bytes change places and the top byte 0xAA is cleared.
  EXPECT_EQ(U::PermuterRougeBleu(TColor(0xAA123456)), 0x00563412);
  // A component above 255 loses its high bits instead of being clamped: 0x112 becomes 0x12, which
  // lands in the low byte as red.
  EXPECT_EQ(U::RGBVersCouleur(0x112, 0x34, 0x56), 0x563412);
  EXPECT_TRUE(U::EstGris(TColor(0x7F808080)));
  EXPECT_FALSE(U::EstGris(0x808081));
  EXPECT_TRUE(U::CouleursEgales(TColor(0x01123456), 0x123456));
  EXPECT_FALSE(U::CouleursEgales(0x123457, 0x123456));
}

TEST(UtilitairesCouleur, LaCouleurDominanteDEgaliteEstCellePremiereAtteinteDepuisLaLigneDuBas) {
  // Two colours, two pixels each, rows (A B / B A): the walk from the
  // bottom row is B A A B, so A reaches the count of 2 first and wins.
  QImage image(2, 2, QImage::Format_RGB32);
  // QRgb keeps red in the third byte and blue in the lowest, the reverse of TColor. That is why
  // pixel 0x00FF0000 is expected back as 0x0000FF.
  const QRgb a = 0x00FF0000, b = 0x000000FF;  // pixels 0x00RRGGBB
  image.setPixel(0, 0, a);
  image.setPixel(1, 0, b);
  image.setPixel(0, 1, b);
  image.setPixel(1, 1, a);
  EXPECT_EQ(U::CouleurDominante(image), 0x0000FF);  // red as a screen colour
  // The walk becomes B B A B: blue now wins by its count, and the order no longer decides.
  image.setPixel(1, 1, b);
  EXPECT_EQ(U::CouleurDominante(image), 0xFF0000);  // blue, three pixels
}

TEST(CouleurActive, EcrireSansControleStockeEtAvecControleRepeint) {
  // Built without a widget, the pair must accept reads and writes with nothing to repaint. It
  // starts with black as the active colour and light grey as the inactive one.
  TSVCouleurActive seule;
  EXPECT_EQ(seule.CouleurActive(), 0);
  EXPECT_EQ(seule.CouleurInactive(), 0xB3B3B3);
  seule.SetCouleurActive(0x123456);
  EXPECT_EQ(seule.CouleurEtat(true), 0x123456);
  EXPECT_EQ(seule.CouleurEtat(false), 0xB3B3B3);
  // Declared before the pair that receives its address: locals are destroyed in reverse order, so
  // the widget outlives it.
  QWidget w;
  w.resize(10, 10);
  TSVCouleurActive paire(&w);
  // The flag names the state to write, as in CouleurEtat: false reaches the inactive colour.
  paire.DefinirCouleur(false, 0x010203);
  EXPECT_EQ(paire.CouleurInactive(), 0x010203);
}

TEST(DroitesParMorceaux, InterpoleExtrapoleEtGardeLePremierPointDUnX) {
  TDroitesParMorceaux courbe;
  double y = 0;
  courbe.AjouterPoint(0, 0);
  EXPECT_FALSE(courbe.Evaluer(5, y));  // one point
  courbe.AjouterPoint(100, 100);
  // Added out of order on purpose: the curve has to sort its points by x, or 25 and 75 would be
  // read on the wrong segments.
  courbe.AjouterPoint(50, 80);
  // Slopes are 80 / 50 = 1.6 up to x = 50 and 20 / 50 = 0.4 after it. The end segments are
  // prolonged outside the points: 110 gives 80 + 0.4 * 60 = 104, and -10 gives -16.
  const std::pair<double, double> cas[] = {{25, 40}, {75, 90}, {110, 104}, {-10, -16}, {50, 80}, {0, 0}};
  for (auto [x, attendu] : cas) {
    // Stops the test on failure, because y would still hold the result of the previous case.
    ASSERT_TRUE(courbe.Evaluer(x, y)) << x;
    EXPECT_DOUBLE_EQ(y, attendu) << x;
  }
  // A second point at x = 50 is dropped. Had it replaced the first, x = 25 would give 5 instead of
  // 40.
  courbe.AjouterPoint(50, 10);
  EXPECT_EQ(courbe.NombrePoints(), 3);
  ASSERT_TRUE(courbe.Evaluer(25, y));
  EXPECT_DOUBLE_EQ(y, 40);
  // A vertical line has no ordinate.
  double a, b, c;
  EXPECT_FALSE(TDroite2D({1, 1}, {1, 5}).Ordonnee(2, y));
  // Two identical points define no line. The call returns false but still has to write a, which
  // was declared without a value and is read just below.
  EXPECT_FALSE(TDroite2D({1, 1}, {1, 1}).Coefficients(a, b, c));
  EXPECT_EQ(a, 0);
}

// Builds a picture one pixel high from screen colours, so that a test can list its pixels in the
// same notation as the colour sets. Pixel reads them back.
QImage Ligne(std::initializer_list<TColor> couleurs) {
  QImage image(int(couleurs.size()), 1, QImage::Format_RGB32);
  int x = 0;
  // Red and blue are swapped on the way to QRgb and the alpha is set to opaque: 0x1C8C89 is stored
  // as 0xFF898C1C.
  for (TColor c : couleurs) image.setPixel(x++, 0, 0xFF000000u | QRgb(U::PermuterRougeBleu(c)));
  return image;
}

// The alpha byte is masked off before the swap, leaving a plain three-byte colour to compare.
TColor Pixel(const QImage& image, int x) { return U::PermuterRougeBleu(TColor(image.pixel(x, 0) & 0xFFFFFF)); }

// A skin whose only picture is a named one, given the reference set.
struct TSkinEssai {
  TSVbsSkinData skin;
  explicit TSkinEssai(const QImage& image) {
    skin.AjouterImage(image, "essai");
    skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  }
  // Added as "essai" and looked up as "ESSAI": picture names are matched without regard to case.
  // The reference is to the skin's own picture, so it is not a snapshot.
  const QImage& Image() { return *skin.ImageParNom("ESSAI"); }
};

TEST(Recoloration, LePremierJeuNeRecoloreRienEtLeJeuSixDonneLesValeursCalculees) {
  TSkinEssai e(Ligne({0x40B0B0, 0x1C8C89, 0x808080, 0xFF00FF, 0xFFFFFF, 0x000000, 0xC2F2F1}));
  EXPECT_EQ(Pixel(e.Image(), 0), 0x40B0B0);
  e.skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[6]);
  EXPECT_EQ(e.skin.SkinJeuxCouleurs(), JeuxCouleursPredefinis()[6]);
  const QImage& i = e.Image();
  // On that curve 69 becomes 60 + (69 - 55) = 74, and 74 % of 255 is 188.7, hence the largest byte
  // 189 = 0xBD.
  EXPECT_EQ(Pixel(i, 0), 0x7ABD6A);  // value curve at 69 (between (55,60) and (70,75)), hue 132
  EXPECT_EQ(Pixel(i, 1), 0x50993D);  // a colour of the set: its pair exactly
  EXPECT_EQ(Pixel(i, 2), 0x808080);  // grey kept: the set's darkest is not grey
  EXPECT_EQ(Pixel(i, 3), 0xFF00FF);
  EXPECT_EQ(Pixel(i, 4), 0xFFFFFF);
  EXPECT_EQ(Pixel(i, 5), 0x000000);
  EXPECT_EQ(Pixel(i, 6), 0xD5F2CE);  // colour 1 to colour 1
}

TEST(Recoloration, VersLeJeuGrisLesGrisChangentEtUnAllerRetourRendLesMemesPixels) {
  TSkinEssai e(Ligne({0x808080, 0x3EB3AF, 0x40B0B0}));
  e.skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[0]);
  // Grey moves here, while set 6 left the same 0x808080 alone in the previous test: the target set
  // decides whether greys are converted.
  EXPECT_EQ(Pixel(e.Image(), 0), 0x666666);
  EXPECT_EQ(Pixel(e.Image(), 1), 0x999999);
  // A real copy is needed, since Image() gives the skin's own picture, which the next two changes
  // of set rewrite.
  const QImage premier = e.Image().copy();
  e.skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[5]);
  // Proves that set 5 did change the picture. Otherwise the equality after the return to set 0
  // would show nothing.
  EXPECT_NE(e.Image(), premier);
  e.skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[0]);
  EXPECT_EQ(e.Image(), premier);
}

TEST(Recoloration, UneImageVideNArretePasLaRecolorationDesSuivantes) {
  TSVbsSkinData skin;
  // The null picture goes in first, so the recolouring meets it before the one that is checked.
  skin.AjouterImage(QImage(), "vide");
  skin.AjouterImage(Ligne({0x1C8C89}), "pleine");
  // 0x1C8C89 is colour 5 of set 3, so the change to set 6 must turn it into colour 5 of that set,
  // 0x50993D.
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[3]);
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[6]);
  EXPECT_EQ(Pixel(*skin.ImageParNom("pleine"), 0), 0x50993D);
  QImage vide;
  // A null picture is reported by the return value false, not by an exception.
  EXPECT_FALSE(TSVbsSkinData::RecolorerImage(vide, 0x1C8C89, 0x50993D));
  QImage une = Ligne({0x1C8C89, 0x808080});
  EXPECT_TRUE(TSVbsSkinData::RecolorerImage(une, 0x1C8C89, 0x0000FF));
  EXPECT_EQ(Pixel(une, 0), 0x0000FF);
  EXPECT_EQ(Pixel(une, 1), 0x808080);
}

TEST(Recoloration, ChaqueTonDuSkinParDefautDevientLeTonDeChaqueJeuEtLesMasquesRestent) {
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  ASSERT_FALSE(skin.Vide());
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  const int bouton = skin.IndiceImage("BOUTON"), masque = skin.IndiceImage("boutonmask");
  ASSERT_GE(bouton, 0);
  ASSERT_GE(masque, 0);
  // QImage shares its data until one side is written, so this copy keeps the mask as it was before
  // the loop.
  const QImage masqueAvant = skin.Images()[std::size_t(masque)];
  const int puce = skin.IndiceImage("puces");
  // The same skin goes through the sets in turn, each reached from the one before it. Rounding
  // errors that piled up from set to set would therefore show in the exact comparisons.
  for (int jeu = 0; jeu < kNombreJeuxCouleurs; ++jeu) {
    const auto& j = JeuxCouleursPredefinis()[std::size_t(jeu)];
    skin.SetSkinJeuxCouleurs(j);
    const QImage& b = skin.Images()[std::size_t(bouton)];
    // Fill tone 1 at the normal state's middle, border tone 4, hot fill tone 2.
    EXPECT_EQ(U::PermuterRougeBleu(TColor(b.pixel(30, 10) & 0xFFFFFF)), j.Couleurs[1]) << jeu;
    EXPECT_EQ(U::PermuterRougeBleu(TColor(b.pixel(30, 0) & 0xFFFFFF)), j.Couleurs[4]) << jeu;
    EXPECT_EQ(U::PermuterRougeBleu(TColor(b.pixel(30, 31) & 0xFFFFFF)), j.Couleurs[2]) << jeu;
    // 0xFF00FF reads the same with red and blue swapped, so the raw pixel can be compared
    // directly.
    EXPECT_EQ(b.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu) << jeu;
    EXPECT_EQ(skin.Images()[std::size_t(masque)], masqueAvant) << jeu;
    EXPECT_EQ(U::PermuterRougeBleu(TColor(skin.Images()[std::size_t(puce)].pixel(4, 4) & 0xFFFFFF)), j.Couleurs[3]);
  }
}

TEST(SkinData, LesPolicesManquantesSontCreeesJusquAuNumeroDemande) {
  TSVbsSkinData skin;
  EXPECT_TRUE(skin.Police(3).Gras);
  EXPECT_EQ(skin.Police(3).Couleur, 0xFFFFFF);
  EXPECT_EQ(skin.Police(6).Couleur, kCouleurTextePolice);
  EXPECT_EQ(skin.Police(0).Nom, "Arial");
  EXPECT_EQ(skin.Police(0).Taille, 8);
  // Asking for font 10 extends the list up to that number and gives a reference that can be
  // assigned. Number 8, created on the way, has the default name.
  skin.Police(10).Taille = 12;
  EXPECT_EQ(skin.Police(8).Nom, "Arial");
  EXPECT_EQ(skin.Police(10).Taille, 12);
  EXPECT_TRUE(skin.Police(5).Gras);  // the first seven stay as they were
  // The test is on the name alone and ignores case. "Masque" contains "masq", not "mask", and is
  // refused, while "ci_fond" is accepted without that word.
  EXPECT_TRUE(TSVbsSkinData::EstMasque("CheckMask"));
  EXPECT_TRUE(TSVbsSkinData::EstMasque("ci_fond"));
  EXPECT_FALSE(TSVbsSkinData::EstMasque("Masque"));
}

TEST(SkinData, UneImageManquanteDonneDeuxSurDeuxEtLeTexteSEcritAuCentre) {
  TTraitementImageEcriture manquante;
  manquante.NomImage = "image-qui-n-existe-pas";
  manquante.Texte = "x";
  EXPECT_EQ(manquante.Traiter().size(), QSize(2, 2));
  QImage fond(40, 20, QImage::Format_ARGB32);
  fond.fill(Qt::white);
  EcrireTexteSurImage(fond, "WWW", "Arial", 10, 0x0000FF, true);
  // The bounds start crossed, left at 40 and right at 0, so the first red pixel found sets both.
  // White also has a high red, which is why the green is tested as well.
  int rouges = 0, gauche = 40, droite = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if (QColor(fond.pixel(x, y)).red() > 200 && QColor(fond.pixel(x, y)).green() < 100) {
        ++rouges;
        gauche = std::min(gauche, x);
        droite = std::max(droite, x);
      }
  // This check must accompany the next one: with no red pixel the untouched bounds give (40 + 0) /
  // 2 = 20, which would pass as centred.
  EXPECT_GT(rouges, 10);
  EXPECT_LE(std::abs((gauche + droite) / 2 - 20), 2);  // centred
}

}  // namespace
