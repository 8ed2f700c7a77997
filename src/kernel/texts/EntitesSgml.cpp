/*
 * Translates between named entities and numeric references by way of tables that associate a
 * character code with its entity text. TEntitesSgml loads the four markup entities, and
 * TEntitesHtml adds those of kEntitesHtml. Both passes scan for the start of an entity, find the
 * closing ";", look up the name or the code, and copy the text between matches unchanged;
 * malformed input raises EConvertError. The static forms fall back on one shared markup table when
 * given none. The default HTML table is built on first request, and TEntitesHtmlParDefaut frees
 * it.
 */
#include "kernel/texts/EntitesSgml.h"

#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TEntitesSgml)
VR_CLASSE_IMPL(TEntitesHtml)
VR_CLASSE_IMPL(TEntitesHtmlParDefaut)

namespace {

// Nom is the bare name; the TEntitesHtml constructor puts "&" before it and ";" after it.
struct TEntite {
  std::uint16_t Code;
  const char* Nom;
};

// HTML 4.01: the markup characters, Latin-1, symbols and the special set.
constexpr TEntite kEntitesHtml[] = {
    {34, "quot"}, {38, "amp"}, {60, "lt"}, {62, "gt"}, {160, "nbsp"}, {161, "iexcl"}, {162, "cent"},
    {163, "pound"}, {164, "curren"}, {165, "yen"}, {166, "brvbar"}, {167, "sect"}, {168, "uml"}, {169, "copy"},
    {170, "ordf"}, {171, "laquo"}, {172, "not"}, {173, "shy"}, {174, "reg"}, {175, "macr"}, {176, "deg"},
    {177, "plusmn"}, {178, "sup2"}, {179, "sup3"}, {180, "acute"}, {181, "micro"}, {182, "para"},
    {183, "middot"}, {184, "cedil"}, {185, "sup1"}, {186, "ordm"}, {187, "raquo"}, {188, "frac14"},
    {189, "frac12"}, {190, "frac34"}, {191, "iquest"}, {192, "Agrave"}, {193, "Aacute"}, {194, "Acirc"},
    {195, "Atilde"}, {196, "Auml"}, {197, "Aring"}, {198, "AElig"}, {199, "Ccedil"}, {200, "Egrave"},
    {201, "Eacute"}, {202, "Ecirc"}, {203, "Euml"}, {204, "Igrave"}, {205, "Iacute"}, {206, "Icirc"},
    {207, "Iuml"}, {208, "ETH"}, {209, "Ntilde"}, {210, "Ograve"}, {211, "Oacute"}, {212, "Ocirc"},
    {213, "Otilde"}, {214, "Ouml"}, {215, "times"}, {216, "Oslash"}, {217, "Ugrave"}, {218, "Uacute"},
    {219, "Ucirc"}, {220, "Uuml"}, {221, "Yacute"}, {222, "THORN"}, {223, "szlig"}, {224, "agrave"},
    {225, "aacute"}, {226, "acirc"}, {227, "atilde"}, {228, "auml"}, {229, "aring"}, {230, "aelig"},
    {231, "ccedil"}, {232, "egrave"}, {233, "eacute"}, {234, "ecirc"}, {235, "euml"}, {236, "igrave"},
    {237, "iacute"}, {238, "icirc"}, {239, "iuml"}, {240, "eth"}, {241, "ntilde"}, {242, "ograve"},
    {243, "oacute"}, {244, "ocirc"}, {245, "otilde"}, {246, "ouml"}, {247, "divide"}, {248, "oslash"},
    {249, "ugrave"}, {250, "uacute"}, {251, "ucirc"}, {252, "uuml"}, {253, "yacute"}, {254, "thorn"},
    {255, "yuml"}, {338, "OElig"}, {339, "oelig"}, {352, "Scaron"}, {353, "scaron"}, {376, "Yuml"},
    {402, "fnof"}, {710, "circ"}, {732, "tilde"}, {913, "Alpha"}, {914, "Beta"}, {915, "Gamma"}, {916, "Delta"},
    {917, "Epsilon"}, {918, "Zeta"}, {919, "Eta"}, {920, "Theta"}, {921, "Iota"}, {922, "Kappa"},
    {923, "Lambda"}, {924, "Mu"}, {925, "Nu"}, {926, "Xi"}, {927, "Omicron"}, {928, "Pi"}, {929, "Rho"},
    {931, "Sigma"}, {932, "Tau"}, {933, "Upsilon"}, {934, "Phi"}, {935, "Chi"}, {936, "Psi"}, {937, "Omega"},
    {945, "alpha"}, {946, "beta"}, {947, "gamma"}, {948, "delta"}, {949, "epsilon"}, {950, "zeta"}, {951, "eta"},
    {952, "theta"}, {953, "iota"}, {954, "kappa"}, {955, "lambda"}, {956, "mu"}, {957, "nu"}, {958, "xi"},
    {959, "omicron"}, {960, "pi"}, {961, "rho"}, {962, "sigmaf"}, {963, "sigma"}, {964, "tau"}, {965, "upsilon"},
    {966, "phi"}, {967, "chi"}, {968, "psi"}, {969, "omega"}, {977, "thetasym"}, {978, "upsih"}, {982, "piv"},
    {8194, "ensp"}, {8195, "emsp"}, {8201, "thinsp"}, {8204, "zwnj"}, {8205, "zwj"}, {8206, "lrm"},
    {8207, "rlm"}, {8211, "ndash"}, {8212, "mdash"}, {8216, "lsquo"}, {8217, "rsquo"}, {8218, "sbquo"},
    {8220, "ldquo"}, {8221, "rdquo"}, {8222, "bdquo"}, {8224, "dagger"}, {8225, "Dagger"}, {8226, "bull"},
    {8230, "hellip"}, {8240, "permil"}, {8242, "prime"}, {8243, "Prime"}, {8249, "lsaquo"}, {8250, "rsaquo"},
    {8254, "oline"}, {8260, "frasl"}, {8364, "euro"}, {8465, "image"}, {8472, "weierp"}, {8476, "real"},
    {8482, "trade"}, {8501, "alefsym"}, {8592, "larr"}, {8593, "uarr"}, {8594, "rarr"}, {8595, "darr"},
    {8596, "harr"}, {8629, "crarr"}, {8656, "lArr"}, {8657, "uArr"}, {8658, "rArr"}, {8659, "dArr"},
    {8660, "hArr"}, {8704, "forall"}, {8706, "part"}, {8707, "exist"}, {8709, "empty"}, {8711, "nabla"},
    {8712, "isin"}, {8713, "notin"}, {8715, "ni"}, {8719, "prod"}, {8721, "sum"}, {8722, "minus"},
    {8727, "lowast"}, {8730, "radic"}, {8733, "prop"}, {8734, "infin"}, {8736, "ang"}, {8743, "and"},
    {8744, "or"}, {8745, "cap"}, {8746, "cup"}, {8747, "int"}, {8756, "there4"}, {8764, "sim"}, {8773, "cong"},
    {8776, "asymp"}, {8800, "ne"}, {8801, "equiv"}, {8804, "le"}, {8805, "ge"}, {8834, "sub"}, {8835, "sup"},
    {8836, "nsub"}, {8838, "sube"}, {8839, "supe"}, {8853, "oplus"}, {8855, "otimes"}, {8869, "perp"},
    {8901, "sdot"}, {8968, "lceil"}, {8969, "rceil"}, {8970, "lfloor"}, {8971, "rfloor"}, {9001, "lang"},
    {9002, "rang"}, {9674, "loz"}, {9824, "spades"}, {9827, "clubs"}, {9829, "hearts"}, {9830, "diams"},
};

// Owned here: null before the first ParDefaut call and again after Finaliser.
TEntitesHtml* gParDefaut = nullptr;

// The code of a numeric reference's digits: 0 to 65535, decimal digits only.
bool LireCode(std::string_view chiffres, std::uint32_t& code) {
  if (chiffres.empty()) return false;
  std::uint32_t v = 0;
  for (char c : chiffres) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint32_t(c - '0');
    // Checked at each digit, so a long run of digits cannot wrap v: "65536" fails on its last
    // digit, when 6553 * 10 + 6 passes 65535.
    if (v > 0xFFFF) return false;
  }
  // Written on success only, so callers must not read the code after a false answer.
  code = v;
  return true;
}

// Does not return, so callers may use the position of ";" right after the test. Indexes count from
// 0 and messages from 1: a "&" at index 4 is reported at position 5.
[[noreturn]] void NonTerminee(const String& texte, std::size_t positionEsperluette) {
  throw EConvertError(Format("Une entité n'est pas terminée dans la chaîne '%0:s' à la position %1:d"_cp,
                             {texte, std::int64_t(positionEsperluette + 1)}));
}

[[noreturn]] void ReferenceInvalide(std::string_view chiffres, const String& texte, std::size_t positionEsperluette) {
  throw EConvertError(Format("L'entité '&#%0:s;' est invalide, chaîne '%1:s', position %2:d"_cp,
                             {chiffres, texte, std::int64_t(positionEsperluette + 1)}));
}

// The numeric-reference pass over code-page text or wide text; EnChaine gives
// the text as it appears in an error message.
template <class Ch, class F>
std::basic_string<Ch> RemplacerNumeriques(const TAssociationCardinalString& table, std::basic_string_view<Ch> t,
                                          F enChaine) {
  using Vue = std::basic_string_view<Ch>;
  // The closing zero lets find take the array as a C string in either character type.
  static constexpr Ch kDebut[] = {Ch('&'), Ch('#'), Ch(0)};
  std::basic_string<Ch> r;
  r.reserve(t.size());
  std::size_t debut = 0;
  for (std::size_t e = t.find(kDebut); e != Vue::npos; e = t.find(kDebut, debut)) {
    std::size_t f = t.find(Ch(';'), e + 2);
    if (f == Vue::npos) NonTerminee(enChaine(t), e);
    Vue chiffres = t.substr(e + 2, f - e - 2);
    String chiffresAscii;
    // LireCode reads char, so each unit is narrowed first. One of 0x80 or more becomes "?", which
    // LireCode refuses; a plain cast would cut U+0131 down to 0x31, the digit 1.
    for (Ch c : chiffres) chiffresAscii += (std::uint32_t(c) < 0x80) ? char(c) : '?';
    std::uint32_t code;
    if (!LireCode(chiffresAscii, code)) ReferenceInvalide(enChaine(chiffres), enChaine(t), e);
    const String& entite = table.Valeur(code);
    // An empty text stands for a code without an entity; the reference is then copied as it was
    // written, leading zeros included.
    if (entite.empty()) {
      r.append(t.substr(debut, f + 1 - debut));
    } else {
      r.append(t.substr(debut, e - debut));
      for (char c : entite) r += Ch(std::uint8_t(c));
    }
    debut = f + 1;
  }
  r.append(t.substr(debut));
  return r;
}

// Built on the first call and kept until the program ends, so every caller without a table shares
// the same one.
const TEntitesSgml& EntitesBalisage() {
  static const TEntitesSgml table;
  return table;
}

}  // namespace

TEntitesSgml::TEntitesSgml() : TAssociationCardinalString(String(), true) {
  Associer(34, "&quot;");
  Associer(38, "&amp;");
  Associer(60, "&lt;");
  Associer(62, "&gt;");
}

// Each "&" must open an entity closed by ";": "a &lt; b" becomes "a &#60; b", while the bare "&"
// of "R&D" raises. Raw text must therefore be escaped before it comes here.
String TEntitesSgml::NommeesVersNumeriques(const String& texte) const {
  const std::string_view t = texte;
  String r;
  r.reserve(texte.size());
  std::size_t debut = 0;
  for (std::size_t e = t.find('&'); e != std::string_view::npos; e = t.find('&', debut)) {
    std::size_t f = t.find(';', e + 1);
    if (f == std::string_view::npos) NonTerminee(texte, e);
    if (e + 1 < f && t[e + 1] == '#') {
      std::uint32_t code;
      // The code is read only to check it; the reference itself is copied as written.
      if (!LireCode(t.substr(e + 2, f - e - 2), code)) ReferenceInvalide(t.substr(e + 2, f - e - 2), texte, e);
      r.append(t.substr(debut, f + 1 - debut));
    } else {
      // The name keeps its "&" and ";" because the table stores its values in that form, and the
      // search is by value.
      String nom(t.substr(e, f + 1 - e));
      std::uint32_t code;
      if (!CleDeValeur(nom, code)) throw EConvertError(Format("L'entité '%s' est inconnue"_cp, {nom}));
      r.append(t.substr(debut, e - debut));
      r.append("&#").append(std::to_string(code)).append(";");
    }
    debut = f + 1;
  }
  r.append(t.substr(debut));
  return r;
}

String TEntitesSgml::NumeriquesVersNommees(const String& texte) const {
  return RemplacerNumeriques<char>(*this, texte, [](std::string_view t) { return String(t); });
}

WideString TEntitesSgml::NumeriquesVersNommees(const WideString& texte) const {
  // The conversion to code page 1252 serves the error messages only; the result stays wide.
  return RemplacerNumeriques<char16_t>(*this, texte, [](std::u16string_view t) { return Utf16VersCp1252(t); });
}

String TEntitesSgml::NommeesVersNumeriques(const TEntitesSgml* table, const String& texte) {
  return (table ? *table : EntitesBalisage()).NommeesVersNumeriques(texte);
}

String TEntitesSgml::NumeriquesVersNommees(const TEntitesSgml* table, const String& texte) {
  return (table ? *table : EntitesBalisage()).NumeriquesVersNommees(texte);
}

WideString TEntitesSgml::NumeriquesVersNommees(const TEntitesSgml* table, const WideString& texte) {
  return (table ? *table : EntitesBalisage()).NumeriquesVersNommees(texte);
}

// The base constructor has already associated codes 34, 38, 60 and 62; kEntitesHtml lists them
// again with the same texts.
TEntitesHtml::TEntitesHtml() {
  for (const auto& e : kEntitesHtml) Associer(e.Code, String("&") + e.Nom + ";");
}

// Each call makes a separate table, which the caller must free; ParDefaut hands out the shared
// one.
TEntitesHtml* TEntitesHtml::CreateParDefaut() { return new TEntitesHtml(); }

TEntitesHtml* TEntitesHtml::ParDefaut() {
  if (!gParDefaut) {
    gParDefaut = CreateParDefaut();
    // Registered only when a table is made, so a program that never asks for one has nothing to
    // free.
    TClasseFinalisable::Enregistrer<TEntitesHtmlParDefaut>();
  }
  return gParDefaut;
}

// Pointers obtained from ParDefaut, including those kept by fragments, are invalid from here on.
// The reset to null lets a later ParDefaut build a new table instead of answering the freed one.
void TEntitesHtmlParDefaut::Finaliser() {
  delete gParDefaut;
  gParDefaut = nullptr;
}
