/*
 * Converts text between Windows-1252, UTF-8 and UTF-16, one character at a time, with small
 * number, case and trimming helpers. No conversion reports an error: a character without a
 * Windows-1252 byte becomes the replacement.
 */
#include "platform/rtl/Chaine.h"

namespace {

// U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AjouterUtf8(String& r, char32_t c) {
  if (c < 0x80) {
    r += char(c);
  } else if (c < 0x800) {
    r += char(0xC0 | (c >> 6));
    r += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    r += char(0xE0 | (c >> 12));
    r += char(0x80 | ((c >> 6) & 0x3F));
    r += char(0x80 | (c & 0x3F));
  } else {
    r += char(0xF0 | (c >> 18));
    r += char(0x80 | ((c >> 12) & 0x3F));
    r += char(0x80 | ((c >> 6) & 0x3F));
    r += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

String Cp1252VersUtf8(std::string_view texte) {
  String r;
  r.reserve(texte.size());
  for (char o : texte) AjouterUtf8(r, cp1252::VersUnicode(std::uint8_t(o)));
  return r;
}

String Utf8VersCp1252(std::string_view texte, char remplacement) {
  String r;
  r.reserve(texte.size());
  std::size_t i = 0;
  while (i < texte.size()) {
    // LireUtf8 moves i by at least one byte, so the loop ends even on bad input; its U+FFFD has no
    // byte and becomes the replacement.
    int b = cp1252::DepuisUnicode(cp1252::LireUtf8(texte, i));
    r += b < 0 ? remplacement : char(b);
  }
  return r;
}

WideString Cp1252VersUtf16(std::string_view texte) {
  WideString r;
  r.reserve(texte.size());
  for (char o : texte) r += cp1252::VersUnicode(std::uint8_t(o));
  return r;
}

String Utf16VersCp1252(std::u16string_view texte, char remplacement) {
  String r;
  r.reserve(texte.size());
  // A surrogate pair gives two replacements, one per unit.
  for (char16_t u : texte) {
    int b = cp1252::DepuisUnicode(u);
    r += b < 0 ? remplacement : char(b);
  }
  return r;
}

String Utf16VersUtf8(std::u16string_view texte) {
  String r;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    char32_t c = texte[i];
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A surrogate without its partner is
    // encoded alone, on three bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < texte.size() && texte[i + 1] >= 0xDC00 &&
        texte[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (texte[i + 1] - 0xDC00);
      ++i;
    }
    AjouterUtf8(r, c);
  }
  return r;
}

WideString Utf8VersUtf16(std::string_view texte) {
  WideString r;
  std::size_t i = 0;
  while (i < texte.size()) {
    char32_t c = cp1252::LireUtf8(texte, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      r += char16_t(0xD800 + (c >> 10));
      r += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      r += char16_t(c);
    }
  }
  return r;
}

String IntToStr(std::int64_t valeur) { return std::to_string(valeur); }

String IntToHex(std::uint64_t valeur, int chiffres) {
  static constexpr char kChiffres[] = "0123456789ABCDEF";
  String r;
  // Tested at the end, so that zero still gives one digit.
  do {
    r.insert(r.begin(), kChiffres[valeur & 0xF]);
    valeur >>= 4;
  } while (valeur != 0);
  // A minimum width: 0x1A on 4 gives "001A", while 0x12345 keeps its five digits.
  if (int(r.size()) < chiffres) r.insert(0, std::size_t(chiffres) - r.size(), '0');
  return r;
}

// Bytes from 0x80 up stay as they are, so accented letters keep their case; the registry's lookups
// depend on this.
String UpperCaseAscii(std::string_view texte) {
  String r(texte);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

String LowerCaseAscii(std::string_view texte) {
  String r(texte);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

// Strips control characters as well as spaces; the unsigned comparison keeps accented letters from
// passing for them.
String Trim(std::string_view texte) {
  std::size_t debut = 0, fin = texte.size();
  while (debut < fin && std::uint8_t(texte[debut]) <= ' ') ++debut;
  while (fin > debut && std::uint8_t(texte[fin - 1]) <= ' ') --fin;
  return String(texte.substr(debut, fin - debut));
}
