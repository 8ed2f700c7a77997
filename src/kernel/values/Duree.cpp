/*
 * Compares doubles within a tolerance, and writes durations in days as a debugging text that can
 * be read back. DureeEnChaine puts the number first and its breakdown after it; LireDuree takes
 * only the part before the first blank, so the breakdown is never parsed. The words for NaN and
 * the infinities must stay identical in both methods.
 */
#include "kernel/values/Duree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/rtl/Format.h"

bool ReelsEgaux(double a, double b) {
  // The tolerance follows the smaller magnitude but never drops below 1e-12: it is about 1e-6
  // around 1000000.
  double tolerance = std::max(1e-12 * std::min(std::fabs(a), std::fabs(b)), 1e-12);
  return std::fabs(a - b) <= tolerance;
}

std::int32_t ComparerReels(double a, double b) {
  if (ReelsEgaux(a, b)) return 0;
  return a < b ? -1 : 1;
}

String ReelEnChaineGenerale(double valeur) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%.15G", valeur);
  String texte(tampon);
  auto e = texte.find('E');
  if (e == String::npos) return texte;
  String exposant = texte.substr(e + 1);
  String signe;
  if (!exposant.empty() && (exposant[0] == '+' || exposant[0] == '-')) {
    if (exposant[0] == '-') signe = "-";
    exposant.erase(0, 1);
  }
  // Leading zeros go but one digit always stays: "1E-05" becomes "1E-5".
  exposant.erase(0, std::min(exposant.find_first_not_of('0'), exposant.size() - 1));
  return texte.substr(0, e) + "E" + signe + exposant;
}

void TypeDureeStockee::Ecrire(IFormatter& formatter) const { formatter.EcrireDouble(Valeur_); }

void TypeDureeStockee::Lire(IFormatter& formatter) { formatter.LireDouble(Valeur_); }

VR_CLASSE_IMPL(TCustomFormateurDuree)
VR_CLASSE_IMPL(TFormateurDureePourDebogage)

String TFormateurDureePourDebogage::DureeEnChaine(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "+ infini" : "- infini";
  if (ReelsEgaux(v, 0.0)) return "0";
  String texte = ReelEnChaineGenerale(v) + " soit";
  if (v < 0) {
    texte += "- ";
    v = -v;
  }
  struct Unite {
    double facteur;
    const char* singulier;
    const char* pluriel;
  };
  static const Unite kUnites[] = {{1, "jour", "jours"},
                                  {24, "heure", "heures"},
                                  {60, "minute", "minutes"},
                                  {60, "seconde", "secondes"},
                                  {1000, "milli-seconde", "milli-secondes"}};
  // Each factor turns what the previous unit left over into the next one: 1.5 gives 1 day, then
  // 0.5 * 24 = 12 hours. What remains below a millisecond is dropped.
  for (const Unite& u : kUnites) {
    v *= u.facteur;
    double n = std::trunc(v);
    if (n == 1) {
      texte += String(" 1 ") + u.singulier;
    } else if (n != 0) {
      // The largest finite double has 309 digits before the point, so the buffer is wide enough.
      char chiffres[400];
      std::snprintf(chiffres, sizeof chiffres, "%.0f", n);
      texte += String(" ") + chiffres + " " + u.pluriel;
    }
    v -= n;
  }
  return texte;
}

namespace {

// A decimal number with "." as separator and an optional exponent, nothing else.
bool LireDecimal(const String& texte, double& valeur) {
  std::size_t i = 0;
  auto chiffres = [&] {
    std::size_t debut = i;
    while (i < texte.size() && texte[i] >= '0' && texte[i] <= '9') ++i;
    return i - debut;
  };
  if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) ++i;
  std::size_t n = chiffres();
  if (i < texte.size() && texte[i] == '.') {
    ++i;
    n += chiffres();
  }
  // Digits on either side of the point count together: ".5" and "5." pass, "." does not.
  if (n == 0) return false;
  if (i < texte.size() && (texte[i] == 'e' || texte[i] == 'E')) {
    ++i;
    if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) ++i;
    if (chiffres() == 0) return false;
  }
  // strtod alone would stop quietly at the first bad character and also take forms such as "inf"
  // or hexadecimal.
  if (i != texte.size()) return false;
  valeur = std::strtod(texte.c_str(), nullptr);
  return true;
}

}  // namespace

bool TFormateurDureePourDebogage::LireDuree(const String& texte, double& duree) {
  if (texte == "NAN") {
    duree = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // The infinities contain a blank, so they are matched whole before the text is cut at its first
  // one.
  if (texte == "+ infini") {
    duree = std::numeric_limits<double>::infinity();
    return true;
  }
  if (texte == "- infini") {
    duree = -std::numeric_limits<double>::infinity();
    return true;
  }
  double valeur = 0;
  if (!LireDecimal(texte.substr(0, texte.find(' ')), valeur)) {
    duree = std::numeric_limits<double>::quiet_NaN();
    return false;
  }
  duree = valeur;
  return true;
}
