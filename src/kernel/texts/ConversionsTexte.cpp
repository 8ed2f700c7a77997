/*
 * Rewrites line breaks, wraps long lines, and turns numbers, Booleans and login statuses into
 * text. RemplacerTout does the replacing for the break conversions, which treat CR LF before its
 * single characters so that a pair never counts as two breaks. Wrapping cuts a text at its
 * existing breaks and hands each piece to CouperLigne. A status goes through a dictionary key to
 * the routine held in gRoutineTraduction, so DefinirRoutineTraduction must have run for a text to
 * come out.
 */
#include "kernel/texts/ConversionsTexte.h"

#include <string_view>

namespace {

// Works from left to right and does not search what it inserted, so the new text may contain the
// old one. The old text must not be empty, or the search would never advance.
String RemplacerTout(std::string_view texte, std::string_view ancien, std::string_view nouveau) {
  String r;
  r.reserve(texte.size());
  std::size_t debut = 0;
  for (std::size_t p = texte.find(ancien); p != std::string_view::npos; p = texte.find(ancien, debut)) {
    r.append(texte.substr(debut, p - debut));
    r.append(nouveau);
    debut = p + ancien.size();
  }
  r.append(texte.substr(debut));
  return r;
}

// Every CR LF and lone CR made into LF.
String VersLf(const String& texte) { return RemplacerTout(RemplacerTout(texte, "\r\n", "\n"), "\r", "\n"); }

// Breaks inserted by CouperLignes, by kind.
constexpr std::string_view kCoupures[] = {"\r\n", "\n", "\r", "<BR/>", "\\n"};

// Wraps a line that holds no break.
void CouperLigne(std::string_view ligne, std::size_t largeur, std::string_view coupure, String& r) {
  // Each turn removes at least one character, as the width is 1 or more. With width 10, "bonjour
  // le monde" is cut after position 8, giving "bonjour " and "le monde".
  while (ligne.size() > largeur) {
    std::size_t i = largeur;  // 1-based: the head is the first i characters
    while (i > 0 && ligne[i - 1] != ' ') --i;
    if (i == 0) i = largeur;
    r.append(ligne.substr(0, i));
    r.append(coupure);
    ligne.remove_prefix(i);
  }
  r.append(ligne);
}

TRoutineTraduction gRoutineTraduction = nullptr;

}  // namespace

String ConvertirRetoursChariot(const String& texte, std::uint8_t genre) {
  switch (genre) {
    case RC_CRLF:
      return RemplacerTout(VersLf(texte), "\n", "\r\n");
    case RC_LF:
      return VersLf(texte);
    case RC_CR:
      // CR LF goes first: replacing LF alone would leave two CR for one break.
      return RemplacerTout(RemplacerTout(texte, "\r\n", "\r"), "\n", "\r");
    case RC_HTML:
      return RemplacerTout(VersLf(texte), "\n", "<BR/>");
    case RC_ANTISLASH_N:
      return RemplacerTout(VersLf(texte), "\n", "\\n");
    default:
      return texte;
  }
}

String CouperLignes(const String& texte, std::int32_t largeur, std::uint8_t genre) {
  // The width is tested before its cast to an unsigned type, and the kind before it indexes
  // kCoupures, whose order follows the RC_ constants.
  if (largeur < 1 || genre >= std::size(kCoupures) || texte.size() <= std::size_t(largeur)) return texte;
  const std::string_view coupure = kCoupures[genre];
  const std::string_view t = texte;
  String r;
  r.reserve(texte.size() + texte.size() / std::size_t(largeur) * coupure.size());
  std::size_t debut = 0;
  for (std::size_t p = t.find(coupure); p != std::string_view::npos; p = t.find(coupure, debut)) {
    CouperLigne(t.substr(debut, p - debut), std::size_t(largeur), coupure, r);
    r.append(coupure);
    debut = p + coupure.size();
  }
  CouperLigne(t.substr(debut), std::size_t(largeur), coupure, r);
  return r;
}

String TMethodesConversionChaine::CardinalEnChaine(std::uint32_t valeur, std::int32_t longueur) {
  String r = std::to_string(valeur);
  // 42 with length 5 gives "00042"; a text already long enough is not cut. The signed comparison
  // makes a negative length mean no padding.
  if (longueur > std::int32_t(r.size())) r.insert(0, std::size_t(longueur) - r.size(), '0');
  return r;
}

String TMethodesConversionChaine::EntierEnChaine(std::int32_t valeur, std::int32_t longueur) {
  return CardinalEnChaine(std::uint32_t(valeur), longueur);
}

String TMethodesConversionChaine::BooleenEnChaine(bool valeur) { return valeur ? "vrai" : "faux"; }

std::int32_t TMethodesConversionChaine::ChaineEnEntier(const String& texte) {
  std::size_t i = 0;
  const std::size_t n = texte.size();
  while (i < n && texte[i] == ' ') ++i;
  bool negatif = false;
  if (i < n && (texte[i] == '+' || texte[i] == '-')) negatif = texte[i++] == '-';
  bool hexa = false;
  if (i < n && texte[i] == '$') {
    hexa = true;
    ++i;
  } else if (i + 1 < n && texte[i] == '0' && (texte[i + 1] == 'x' || texte[i + 1] == 'X')) {
    hexa = true;
    i += 2;
  }
  if (i >= n) return 0;
  std::uint64_t v = 0;
  for (; i < n; ++i) {
    char c = texte[i];
    int chiffre;
    if (c >= '0' && c <= '9') chiffre = c - '0';
    else if (hexa && c >= 'A' && c <= 'F') chiffre = c - 'A' + 10;
    else if (hexa && c >= 'a' && c <= 'f') chiffre = c - 'a' + 10;
    else return 0;
    // The limit is checked after each digit, so the 64-bit value cannot wrap, however long the
    // text.
    v = v * (hexa ? 16 : 10) + std::uint64_t(chiffre);
    // Hexadecimal covers the 32 bits (a top bit set reads as negative); decimal the signed range.
    if (v > (hexa ? 0xFFFFFFFFull : negatif ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  }
  std::uint32_t bits = std::uint32_t(v);
  // Negating the unsigned bits also handles "-2147483648", whose magnitude has no signed 32-bit
  // form.
  if (negatif) bits = 0u - bits;
  return std::int32_t(bits);
}

// Called on "a;b;c" with ";", it answers "a" and leaves "b;c". A source of "a;" ends up empty just
// as "a" does, so a last empty part does not show.
String TMethodesConversionChaine::Decouper(String& source, const String& separateur) {
  if (separateur.empty()) return source;
  std::size_t p = source.find(separateur);
  String tete;
  if (p == String::npos) {
    tete.swap(source);
  } else {
    tete = source.substr(0, p);
    source.erase(0, p + separateur.size());
  }
  return tete;
}

String CleStatutConnection(std::uint8_t statut) {
  // The top bit is masked off, so 0x82 gives the same key as AutoriseConsult (2).
  switch (statut & 0x7F) {
    case AutoriseModif:
    case AutoriseModifRestreinte:
      return "AutorisationC";
    case AutoriseConsult:
      return "AutorisationCo";
    case DemandeModif:
    case DemandeModifRestreinte:
    case DemandeConsult:
    case DemandeAutomatique:
      return "AutorisationE";
    default:
      return "AutorisationCon";
  }
}

String StatutConnectionEnChaine(std::uint8_t statut) {
  return gRoutineTraduction ? gRoutineTraduction(CleStatutConnection(statut), 0) : String();
}

void DefinirRoutineTraduction(TRoutineTraduction routine) { gRoutineTraduction = routine; }
