/*
 * Holds the table of predefined colour sets and converts colours between packed integers,
 * hue/saturation/lightness and hue/saturation/value. The sets are built from the constant table
 * without names at first use; DemarrerModuleCouleurs fills the names in and TerminerModuleCouleurs
 * releases them, while the colours stay usable throughout. Both conversions from a colour share
 * Teinte for the hue and return whole numbers, so a round trip can lose detail. The dominant
 * colour is found by counting pixels in the same byte order as the sets.
 */
#include "ui/skin/JeuxCouleurs.h"

#include <cmath>
#include <unordered_map>

#include "kernel/containers/Associations.h"

namespace {

// One row of the table, its colours in 0x00BBGGRR order. Rows are chosen by position through
// kJeuDefaut (0) and kJeuReference (3), so a new set must not shift them.
struct TJeuConstant {
  const char* nom;
  std::uint32_t c[7];
};

// Names are the system's own texts (1252 bytes).
const TJeuConstant kJeux[kNombreJeuxCouleurs] = {
    {"Souris", {0xF2F2F2, 0xD9D9D9, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x737373, 0x4D4D4D}},
    {"Ardoise", {0xFFF0F1, 0xE5CFD1, 0xD6C3C5, 0xBBABAD, 0xA49395, 0x826B6D, 0x604F51}},
    {"Tomette", {0xF2F4FF, 0xCED3F2, 0xB8BDE5, 0x8D96D9, 0x606BBF, 0x364199, 0x1D2773}},
    {"Olive", {0xE5FFFE, 0xC2F2F1, 0x8DD9D6, 0x66CCC9, 0x3EB3AF, 0x1C8C89, 0x0A6663}},
    {"Caramel", {0xF2F9FF, 0xCCE7FF, 0x8CC6FF, 0x66B2FF, 0x3D97F2, 0x1369BF, 0x004C99}},
    {"Iris", {0xFFF4F2, 0xFADDD9, 0xF2BDB6, 0xF29D91, 0xCC7B70, 0xB35447, 0x8C362A}},
    {"Menthe", {0xF5FFF2, 0xD5F2CE, 0xC1E5B8, 0xA5D998, 0x7ABF69, 0x50993D, 0x327322}},
    {"Givr\xE9", {0xFFFCF2, 0xF2EACE, 0xE5DAAC, 0xD9C782, 0xBFAA56, 0x99842E, 0x736017}},
    {"Violette", {0xFFF2FA, 0xF9D8EC, 0xE5B8D4, 0xE5A1CB, 0xCC70A9, 0xA64280, 0x80265D}},
    {"Chocolat", {0xF2F8FF, 0xCEDFF2, 0xA1BDE5, 0x7FA4D7, 0x5682BF, 0x2E5B99, 0x173D73}},
    {"Noisette", {0xE5F7FF, 0xC3DBE5, 0x8FBACC, 0x71AEC8, 0x4B8AA6, 0x1C617E, 0x014664}},
    {"Amande", {0xF2FFFB, 0xCFE5DF, 0xAAD1C6, 0x8CCCB8, 0x63A692, 0x367D68, 0x11644B}},
    {"Bonbon", {0xF9F2FF, 0xE0CEF2, 0xD7B2FB, 0xC893FB, 0xAB63F1, 0x852CDE, 0x6600CC}},
    {"Mauve", {0xFFF2FF, 0xEFCDEF, 0xDFA1DE, 0xD683D5, 0xBF60BE, 0xA41FA1, 0x870285}},
    {"Bleuet", {0xFFF6F2, 0xFCD5C6, 0xFCB89E, 0xFEA380, 0xFB7743, 0xFC4B05, 0x993B00}},
    {"Mandarine", {0xEDF5FF, 0xC8DEFC, 0xA1C7FB, 0x80B6FE, 0x4392FD, 0x0266EE, 0x0044CC}},
    {"Prairie", {0xE5FFE5, 0xC8EFC8, 0x8CD88C, 0x6DD06D, 0x36A836, 0x177317, 0x015901}},
    {"Fraise", {0xF2F2FF, 0xDADAF2, 0xAAAAF2, 0x9999FA, 0x5555E7, 0x2525CC, 0x080899}},
    {"Chamois", {0xEEFBFA, 0xD7EEED, 0xB2D7D6, 0x99CAC8, 0x7CB5B3, 0x619896, 0x517E7C}},
    {"Banquise", {0xFFF7E5, 0xE2D4B6, 0xE3CFA3, 0xE2C17A, 0xE3B44F, 0xB18525, 0xB07902}},
    {"Azur", {0xFFF2E6, 0xF3D8C2, 0xE6C1A1, 0xE6A873, 0xD4853F, 0xD37320, 0xD46300}},
};

std::array<TJeuxCouleurs, kNombreJeuxCouleurs> Construire(bool avecNoms) {
  std::array<TJeuxCouleurs, kNombreJeuxCouleurs> jeux;
  for (int i = 0; i < kNombreJeuxCouleurs; ++i) {
    for (int k = 0; k < 7; ++k) jeux[std::size_t(i)].Couleurs[std::size_t(k)] = TColor(kJeux[i].c[k]);
    if (avecNoms) jeux[std::size_t(i)].Nom = kJeux[i].nom;
  }
  return jeux;
}

std::array<TJeuxCouleurs, kNombreJeuxCouleurs>& Jeux() {
  // The colours are constants; the names come with the module's start.
  static std::array<TJeuxCouleurs, kNombreJeuxCouleurs> jeux = Construire(false);
  return jeux;
}

// Halves to the even neighbour (the default rounding mode).
int Arrondir(float x) { return int(std::nearbyintf(x)); }

// The hue shared by both conversions, in [0, 1].
float Teinte(float r, float g, float b, float max, float delta) {
  // delta must not be 0; both callers test it first. For pure green dr and db are 2/3 and dg is
  // 1/2, so the hue is 2/3 + 1/3 - 2/3 = 1/3, or 120 degrees.
  const float dr = ((max - r) / 6.0f + delta / 2.0f) / delta;
  const float dg = ((max - g) / 6.0f + delta / 2.0f) / delta;
  const float db = ((max - b) / 6.0f + delta / 2.0f) / delta;
  float h;
  if (r == max)
    h = db - dg;
  else if (g == max)
    h = dr + 1.0f / 3.0f - db;
  else
    h = dg + 2.0f / 3.0f - dr;
  // Reds that lean to blue come out negative: red 1, green 0, blue 0.5 gives about -0.083, which
  // wraps to 0.917, or 330 degrees.
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  return h;
}

float ComposanteTeinte(float p, float q, float t) {
  // The caller shifts the hue by a third either way, so for hues of 0 to 360 degrees a single wrap
  // is enough. The channel then climbs from p to q over the first sixth, holds q up to one half,
  // falls back by two thirds and stays at p.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0f / 3.0f - t) * 6;
  return p;
}

}  // namespace

bool TJeuxCouleurs::EstVide() const {
  // Only the colours count: a named set whose seven colours are black is empty too.
  for (TColor c : Couleurs)
    if (c != 0) return false;
  return true;
}

const std::array<TJeuxCouleurs, kNombreJeuxCouleurs>& JeuxCouleursPredefinis() { return Jeux(); }

// Assigns into the existing array, so references obtained earlier from JeuxCouleursPredefinis stay
// valid and see the names.
void DemarrerModuleCouleurs() { Jeux() = Construire(true); }

void TerminerModuleCouleurs() {
  // Swapping with a temporary hands the name's storage to it, to be released at once.
  for (auto& jeu : Jeux()) String().swap(jeu.Nom);
}

// Reads the constant table directly and so does not depend on the module's start. i must be 0 to
// 6.
TColor CouleurDefaut(int i) { return TColor(kJeux[kJeuDefaut].c[i]); }

TColor TUtilitairesCouleur::PermuterRougeBleu(TColor couleur) {
  const auto c = std::uint32_t(couleur);
  // Applying it twice restores the colour, apart from the top byte, which is dropped: 0xFFFF8000
  // becomes 0x000080FF.
  return TColor(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

TColor TUtilitairesCouleur::RGBVersCouleur(int rouge, int vert, int bleu) {
  // Each component keeps its low 8 bits and is not clamped, so 256 would become 0; callers must
  // stay within 0 to 255.
  return TColor((std::uint32_t(rouge) & 0xFF) | ((std::uint32_t(vert) & 0xFF) << 8) |
                ((std::uint32_t(bleu) & 0xFF) << 16));
}

TTeinte TUtilitairesCouleur::CouleurVersTSL(TColor couleur) {
  const auto c = std::uint32_t(couleur);
  const float r = float(c & 0xFF) / 255.0f, g = float((c >> 8) & 0xFF) / 255.0f, b = float((c >> 16) & 0xFF) / 255.0f;
  const float max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
  const float l = (max + min) / 2.0f;
  float h = 0, s = 0;
  // Greys skip this block and keep hue and saturation 0, which avoids dividing by a zero delta.
  // Pure red has lightness 0.5 and saturation 1 / (2 - 1 - 0) = 1, returned as 0, 100, 50.
  if (delta != 0) {
    s = l >= 0.5f ? delta / (2.0f - max - min) : delta / (max + min);
    h = Teinte(r, g, b, max, delta);
  }
  // Rounding to whole percents loses near shades: 0x010101 has a lightness of 0.39 percent,
  // returned as 0, and converts back to black.
  return {float(Arrondir(h * 360.0f)), float(Arrondir(s * 100.0f)), float(Arrondir(l * 100.0f))};
}

TTeinte TUtilitairesCouleur::CouleurVersTSV(TColor couleur) {
  const auto c = std::uint32_t(couleur);
  const float r = float(c & 0xFF) / 255.0f, g = float((c >> 8) & 0xFF) / 255.0f, b = float((c >> 16) & 0xFF) / 255.0f;
  const float max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
  float h = 0, s = 0;
  if (delta != 0) {
    // max cannot be 0 here, since delta would then be 0 as well. Unlike lightness, the value of
    // pure red is 100.
    s = delta / max;
    h = Teinte(r, g, b, max, delta);
  }
  return {float(Arrondir(h * 360.0f)), float(Arrondir(s * 100.0f)), float(Arrondir(max * 100.0f))};
}

TColor TUtilitairesCouleur::TSLVersCouleur(float h, float s, float l) {
  s /= 100.0f;
  l /= 100.0f;
  float r = l, g = l, b = l;
  if (s != 0) {
    // q is the highest channel and p the lowest, placed evenly around the lightness. With
    // saturation 0 the three channels keep the lightness itself: 50 gives 127.5, rounded to the
    // even 128, or 0x808080.
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    const float t = h / 360.0f;
    r = ComposanteTeinte(p, q, t + 1.0f / 3.0f);
    g = ComposanteTeinte(p, q, t);
    b = ComposanteTeinte(p, q, t - 1.0f / 3.0f);
  }
  return RGBVersCouleur(Arrondir(r * 255.0f), Arrondir(g * 255.0f), Arrondir(b * 255.0f));
}

TColor TUtilitairesCouleur::TSVVersCouleur(float h, float s, float v) {
  s /= 100.0f;
  v /= 100.0f;
  float r = v, g = v, b = v;
  if (s != 0) {
    const float x = h / 360.0f * 6.0f;
    int i = int(std::floor(x));
    // Taken before i is reset, so that a hue of 360 (x = 6) gives f = 0 in sector 0 and the same
    // red as hue 0. The other way round f would be 6.
    const float f = x - float(i);
    if (i >= 6) i = 0;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
  }
  return RGBVersCouleur(Arrondir(r * 255.0f), Arrondir(g * 255.0f), Arrondir(b * 255.0f));
}

bool TUtilitairesCouleur::EstGris(TColor couleur) {
  const auto c = std::uint32_t(couleur);
  // The top byte is ignored, as in CouleursEgales.
  return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
}

bool TUtilitairesCouleur::CouleursEgales(TColor a, TColor b) {
  return (std::uint32_t(a) & 0xFFFFFF) == (std::uint32_t(b) & 0xFFFFFF);
}

TColor TUtilitairesCouleur::CouleurDominante(const QImage& source) {
  // Gives 32-bit pixels whatever the source format, as the cast to QRgb below requires.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  TAssociationCardinalCardinal comptes(0, false);
  std::uint32_t meilleure = 0, meilleurCompte = 0;
  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const auto couleur = std::uint32_t(PermuterRougeBleu(TColor(ligne[x])));
      // Relies on a colour not yet counted reading as 0, the default given to the table.
      const std::uint32_t compte = comptes.Valeur(couleur) + 1;
      comptes.Associer(couleur, compte);
      // The strict comparison leaves a tie to the first colour that reached the count: one red
      // pixel below one blue pixel gives red. An empty picture never gets here and yields 0,
      // black.
      if (compte > meilleurCompte) {
        meilleurCompte = compte;
        meilleure = couleur;
      }
    }
  }
  return TColor(meilleure);
}

void TSVCouleurActive::DefinirCouleur(bool active, TColor couleur) {
  (active ? active_ : inactive_) = couleur;
  // The QPointer turns null when the widget is destroyed, so a colour can still be set after that.
  if (controle_) controle_->update();
}
