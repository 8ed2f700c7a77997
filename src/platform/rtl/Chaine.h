#pragma once
// Text as the rest of the system sees it: Windows-1252 bytes in a std::string,
// exactly as they lie in files and in messages. UTF-8 exists only at the edges
// (file names, console, libraries that want it).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using String = std::string;
using WideString = std::u16string;

namespace cp1252 {

// Code points of the bytes 0x80..0x9F; bytes that Windows-1252 leaves
// undefined map to the control character of the same value, as Windows does.
inline constexpr std::array<char16_t, 32> Haut = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t VersUnicode(std::uint8_t octet) {
  return (octet >= 0x80 && octet < 0xA0) ? Haut[octet - 0x80] : char16_t(octet);
}

// The byte of a code point, or -1 when Windows-1252 has none.
constexpr int DepuisUnicode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (int i = 0; i < 32; ++i)
    if (Haut[i] == c) return 0x80 + i;
  return -1;
}

// Decodes one UTF-8 sequence at s[i], advancing i; answers U+FFFD on a bad one.
constexpr char32_t LireUtf8(std::string_view s, std::size_t& i) {
  auto o = std::uint8_t(s[i++]);
  if (o < 0x80) return o;
  int suite = o >= 0xF0 ? 3 : o >= 0xE0 ? 2 : o >= 0xC0 ? 1 : -1;
  if (suite < 0) return 0xFFFD;
  char32_t c = o & (0x3F >> suite);
  for (int k = 0; k < suite; ++k) {
    if (i >= s.size() || (std::uint8_t(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (std::uint8_t(s[i++]) & 0x3F);
  }
  return c;
}

template <std::size_t N>
struct Litteral {
  char octets[N]{};
  constexpr Litteral(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) octets[i] = s[i];
  }
};

template <std::size_t N>
struct Converti {
  char octets[N]{};
  std::size_t longueur = 0;
};

template <Litteral L>
consteval auto Convertir() {
  constexpr std::size_t n = sizeof(L.octets);
  Converti<n> r;
  std::string_view s(L.octets, n - 1);
  std::size_t i = 0;
  while (i < s.size()) {
    int b = DepuisUnicode(LireUtf8(s, i));
    if (b < 0) throw "character without a Windows-1252 byte in a _cp literal";
    r.octets[r.longueur++] = char(b);
  }
  return r;
}

template <Litteral L>
inline constexpr auto Stocke = Convertir<L>();

}  // namespace cp1252

// "élément"_cp: the Windows-1252 bytes of a UTF-8 source literal, converted at
// compile time.
template <cp1252::Litteral L>
String operator""_cp() {
  return String(cp1252::Stocke<L>.octets, cp1252::Stocke<L>.longueur);
}

// Conversions at the edges.
String Cp1252VersUtf8(std::string_view texte);
String Utf8VersCp1252(std::string_view texte, char remplacement = '?');
WideString Cp1252VersUtf16(std::string_view texte);
String Utf16VersCp1252(std::u16string_view texte, char remplacement = '?');
String Utf16VersUtf8(std::u16string_view texte);
WideString Utf8VersUtf16(std::string_view texte);

// Small helpers of the run-time library kind.
String IntToStr(std::int64_t valeur);
String IntToHex(std::uint64_t valeur, int chiffres);
String UpperCaseAscii(std::string_view texte);
String LowerCaseAscii(std::string_view texte);
String Trim(std::string_view texte);
