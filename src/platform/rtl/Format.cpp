/*
 * Builds a text from a format and typed arguments in one pass from left to right. Plain characters
 * are copied; a conversion reads its optional index, '-', width and precision, then its type
 * letter, takes its argument, makes its text through the helpers and pads it. The index of the
 * next argument is shared by the conversions and by each '*', so the order in which the parts are
 * read decides which argument goes where. A malformed conversion or an argument of the wrong kind
 * raises EConvertError, and no partial text is returned.
 */
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/rtl/Exceptions.h"

// One object for the whole process, made at the first call and handed out by reference: a change
// to it shows in each later Format call that is given no settings of its own.
TFormatSettings& FormatSettings() {
  static TFormatSettings reglages;
  return reglages;
}

namespace {

// The widest width or precision a conversion may ask for. A format can come
// from a language module, and one argument can be used again and again: the
// bound keeps what a short format can make small.
constexpr int kLargeurMaximale = 1000;

// Never returns, so the code after a failed test may rely on the condition it checked.
[[noreturn]] void Invalide(std::string_view format) {
  throw EConvertError("Format '" + String(format) + "' invalid or incompatible with argument");
}

String Milliers(const String& entiers, char separateur) {
  String r;
  int n = int(entiers.size());
  for (int i = 0; i < n; ++i) {
    r += entiers[i];
    // Counts the digits still to come; a separator follows a digit when that count is a nonzero
    // multiple of three. In 1234567 it is 6 after the 1 and 3 after the 4, hence 1,234,567 with a
    // comma.
    int reste = n - 1 - i;
    if (reste > 0 && reste % 3 == 0 && entiers[i] != '-') r += separateur;
  }
  return r;
}

// Fixed notation with the given decimals, '.' replaced by the setting.
String Fixe(double v, int decimales, const TFormatSettings& reglages, bool milliers) {
  // Sized to the value: 1e308 has 309 digits before its decimals.
  const int taille = std::max(std::snprintf(nullptr, 0, "%.*f", decimales, v), 0);
  // One byte more than the text, for the zero that snprintf adds; the resize below drops it.
  String s(std::size_t(taille) + 1, '\0');
  std::snprintf(s.data(), s.size(), "%.*f", decimales, v);
  s.resize(std::size_t(taille));
  auto point = s.find('.');
  String entiers = s.substr(0, point);
  String fraction = point == String::npos ? String() : s.substr(point + 1);
  if (milliers) {
    bool negatif = !entiers.empty() && entiers[0] == '-';
    // The sign is set aside so that only digits are grouped: -1234.5 with two decimals gives
    // -1,234.50 with comma and point as separators.
    entiers = (negatif ? "-" : "") + Milliers(negatif ? entiers.substr(1) : entiers, reglages.ThousandSeparator);
  }
  return fraction.empty() ? entiers : entiers + reglages.DecimalSeparator + fraction;
}

// Scientific notation: d.ddd...E+ddd, exponent on at least three digits.
String Scientifique(double v, int precision, const TFormatSettings& reglages) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  char tampon[64];
  // The precision counts significant digits, one of them before the point, hence the minus one.
  // 1500 at precision 3 prints as 1.50E+03, and the exponent is then widened to give 1.50E+003.
  std::snprintf(tampon, sizeof tampon, "%.*E", precision - 1, v);
  String s = tampon;
  auto e = s.find('E');
  // Infinities and NaN print without an 'E' and are returned as they are.
  if (e == String::npos) return s;
  String mantisse = s.substr(0, e);
  char signe = s[e + 1];
  String exposant = s.substr(e + 2);
  while (exposant.size() < 3) exposant.insert(0, "0");
  auto point = mantisse.find('.');
  if (point != String::npos) mantisse[point] = reglages.DecimalSeparator;
  return mantisse + "E" + signe + exposant;
}

// General notation: shortest of fixed and scientific within the precision.
String General(double v, int precision, const TFormatSettings& reglages) {
  // A precision left out arrives as -1 and becomes 15, like any other outside 1 to 15.
  if (precision < 1 || precision > 15) precision = 15;
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%.*G", precision, v);
  String s = tampon;
  auto e = s.find('E');
  if (e != String::npos) {
    String mantisse = s.substr(0, e);
    char signe = s[e + 1];
    String exposant = s.substr(e + 2);
    while (exposant.size() > 1 && exposant[0] == '0') exposant.erase(0, 1);
    while (exposant.size() < 2) exposant.insert(0, "0");
    // The exponent loses its leading zeros, then gets back to at least two digits: 1E-05 keeps 05
    // and 1E+100 keeps 100.
    s = mantisse + "E" + signe + exposant;
  }
  auto point = s.find('.');
  if (point != String::npos) s[point] = reglages.DecimalSeparator;
  return s;
}

}  // namespace

String Format(std::string_view format, std::initializer_list<TVarRec> arguments) {
  return Format(format, arguments, FormatSettings());
}

String Format(std::string_view format, std::initializer_list<TVarRec> arguments,
              const TFormatSettings& reglages) {
  // Pointers into the caller's list, which outlives the call; they give access by index without
  // copying the arguments.
  std::vector<const TVarRec*> args;
  for (const auto& a : arguments) args.push_back(&a);
  String r;
  std::size_t suivant = 0;  // next argument used when no index is given
  std::size_t i = 0;
  auto lireNombre = [&](int& valeur) -> bool {
    if (i < format.size() && format[i] == '*') {
      ++i;
      // A '*' uses up an argument of its own, ahead of the one being converted, and accepts the
      // Entier kind only, not Entier64.
      if (suivant >= args.size() || args[suivant]->genre() != TVarRec::Genre::Entier) Invalide(format);
      valeur = int(args[suivant++]->entier());
      if (valeur > kLargeurMaximale) Invalide(format);
      return true;
    }
    if (i >= format.size() || format[i] < '0' || format[i] > '9') return false;
    valeur = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      valeur = valeur * 10 + (format[i++] - '0');
      // Tested at each digit, so the value never passes 10009 before being refused and a long run
      // of digits cannot overflow.
      if (valeur > kLargeurMaximale) Invalide(format);
    }
    return true;
  };
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      r += c;
      continue;
    }
    if (i >= format.size()) Invalide(format);
    if (format[i] == '%') {
      r += '%';
      ++i;
      continue;
    }
    int largeur = -1, precision = -1;
    bool gauche = false;
    int nombre = 0;
    // The first number is an index if ':' follows, a width otherwise: in %2:5d the argument is 2
    // and the width 5, in %5d the width is 5.
    bool aNombre = lireNombre(nombre);
    if (aNombre && i < format.size() && format[i] == ':') {
      ++i;
      // The index also moves the running count: after %1:s, a plain %s takes argument 2.
      suivant = std::size_t(nombre);
      aNombre = false;
    }
    if (!aNombre) {
      if (i < format.size() && format[i] == '-') {
        gauche = true;
        ++i;
      }
      if (lireNombre(nombre)) largeur = nombre;
    } else {
      largeur = nombre;
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!lireNombre(precision)) Invalide(format);
    }
    if (i >= format.size() || suivant >= args.size()) Invalide(format);
    // Setting this bit turns a capital letter into its small one, so %D and %d are the same.
    char type = char(format[i++] | 0x20);
    const TVarRec& a = *args[suivant++];
    using G = TVarRec::Genre;
    bool entier = a.genre() == G::Entier || a.genre() == G::Entier64;
    String texte;
    switch (type) {
      case 'd': {
        if (!entier) Invalide(format);
        std::int64_t v = a.entier();
        // Negating v + 1 and adding the one back unsigned avoids overflow on the lowest 64-bit
        // value, whose opposite does not fit; for -5 it is 4 + 1.
        String chiffres = std::to_string(v < 0 ? -(v + 1) + std::uint64_t(1) : std::uint64_t(v));
        if (precision >= 0 && int(chiffres.size()) < precision)
          chiffres.insert(0, std::size_t(precision) - chiffres.size(), '0');
        // The sign comes after the zero filling and is not counted in the precision: -5 with %.3d
        // gives -005.
        texte = (v < 0 ? "-" : "") + chiffres;
        break;
      }
      case 'u': {
        if (!entier) Invalide(format);
        // An Entier is taken on 32 bits, so -1 gives 4294967295; an Entier64 keeps all 64.
        std::uint64_t v = a.genre() == G::Entier ? std::uint32_t(a.entier()) : std::uint64_t(a.entier());
        texte = std::to_string(v);
        if (precision >= 0 && int(texte.size()) < precision)
          texte.insert(0, std::size_t(precision) - texte.size(), '0');
        break;
      }
      case 'x': {
        if (!entier) Invalide(format);
        std::uint64_t v = a.genre() == G::Entier ? std::uint32_t(a.entier()) : std::uint64_t(a.entier());
        texte = IntToHex(v, precision < 0 ? 0 : precision);
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        double v;
        // Integers are accepted by the floating conversions too.
        if (a.genre() == G::Flottant) v = a.flottant();
        else if (entier) v = double(a.entier());
        else Invalide(format);
        if (type == 'e') texte = Scientifique(v, precision < 0 ? 15 : precision, reglages);
        else if (type == 'g') texte = General(v, precision, reglages);
        else if (type == 'm') texte = Fixe(v, precision < 0 ? 2 : precision, reglages, true) + " " + reglages.CurrencyString;
        else texte = Fixe(v, precision < 0 ? 2 : precision, reglages, type == 'n');
        break;
      }
      case 'p': {
        if (a.genre() != G::Pointeur) Invalide(format);
        texte = IntToHex(reinterpret_cast<std::uintptr_t>(a.pointeur()), int(sizeof(void*) * 2));
        break;
      }
      case 's': {
        if (a.genre() != G::Chaine) Invalide(format);
        std::string_view s = a.chaine();
        // For a text, the precision is a maximum length in bytes.
        if (precision >= 0 && std::size_t(precision) < s.size()) s = s.substr(0, std::size_t(precision));
        texte = String(s);
        break;
      }
      default:
        Invalide(format);
    }
    // The width is a minimum and never cuts; left out, it is -1 and adds nothing. With 42, %5d
    // puts three spaces before and %-5d three after.
    if (largeur > int(texte.size())) {
      std::size_t bourrage = std::size_t(largeur) - texte.size();
      if (gauche) texte.append(bourrage, ' ');
      else texte.insert(0, bourrage, ' ');
    }
    r += texte;
  }
  return r;
}
