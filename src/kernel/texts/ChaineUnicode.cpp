/*
 * Converts text between code pages, UTF-16, UTF-8 and 7-bit ASCII, and keeps one text in two
 * forms, code page and UTF-8, converting only when the other form is asked for. The class
 * conversions use UTF-16 as the middle step between a code page and UTF-8. In the object, etat_
 * says which of texte_ and utf8_ is valid: etatChaine the first, etatUtf8 the second, etatLesDeux
 * both. A setter makes its own form the only valid one, and a getter rebuilds a stale form, then
 * marks both valid.
 */
#include "kernel/texts/ChaineUnicode.h"

#include <array>
#include <memory>

#include "kernel/texts/ConversionsTexte.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TChaineUnicode)

namespace {

// Best fit of UTF-16 code units to 7-bit ASCII: accented Latin letters give
// their base letter, spaces a blank, dashes "-", typographic quotes the plain
// ones, fullwidth forms their ASCII character. Each row covers the code units
// first..last: with step 0 they all give the character, with step 1 they give
// the character and the ones after it in turn.
struct TPlageAscii {
  char16_t Premier;
  char16_t Dernier;
  char Caractere;
  std::uint8_t Pas;
};

// A code unit without a row, such as 0x00A3, ends up as "?". The rows are applied in order, so
// where two overlapped the later one would win. Only the last row uses step 1: it maps 94
// fullwidth forms onto "!" to "~".
constexpr TPlageAscii kPlagesAscii[] = {
    {0x00A0, 0x00A0, ' ', 0}, {0x00A1, 0x00A1, '!', 0}, {0x00A2, 0x00A2, 'c', 0}, {0x00A6, 0x00A6, '|', 0},
    {0x00A9, 0x00A9, 'c', 0}, {0x00AA, 0x00AA, 'a', 0}, {0x00AB, 0x00AB, '<', 0}, {0x00AD, 0x00AD, '-', 0},
    {0x00AE, 0x00AE, 'R', 0}, {0x00B2, 0x00B2, '2', 0}, {0x00B3, 0x00B3, '3', 0}, {0x00B7, 0x00B7, '.', 0},
    {0x00B8, 0x00B8, ',', 0}, {0x00B9, 0x00B9, '1', 0}, {0x00BA, 0x00BA, 'o', 0}, {0x00BB, 0x00BB, '>', 0},
    {0x00C0, 0x00C6, 'A', 0}, {0x00C7, 0x00C7, 'C', 0}, {0x00C8, 0x00CB, 'E', 0}, {0x00CC, 0x00CF, 'I', 0},
    {0x00D0, 0x00D0, 'D', 0}, {0x00D1, 0x00D1, 'N', 0}, {0x00D2, 0x00D6, 'O', 0}, {0x00D7, 0x00D7, 'x', 0},
    {0x00D8, 0x00D8, 'O', 0}, {0x00D9, 0x00DC, 'U', 0}, {0x00DD, 0x00DD, 'Y', 0}, {0x00E0, 0x00E6, 'a', 0},
    {0x00E7, 0x00E7, 'c', 0}, {0x00E8, 0x00EB, 'e', 0}, {0x00EC, 0x00EF, 'i', 0}, {0x00F0, 0x00F0, 'd', 0},
    {0x00F1, 0x00F1, 'n', 0}, {0x00F2, 0x00F6, 'o', 0}, {0x00F8, 0x00F8, 'o', 0}, {0x00F9, 0x00FC, 'u', 0},
    {0x00FD, 0x00FD, 'y', 0}, {0x00FF, 0x00FF, 'y', 0}, {0x0100, 0x0100, 'A', 0}, {0x0101, 0x0101, 'a', 0},
    {0x0102, 0x0102, 'A', 0}, {0x0103, 0x0103, 'a', 0}, {0x0104, 0x0104, 'A', 0}, {0x0105, 0x0105, 'a', 0},
    {0x0106, 0x0106, 'C', 0}, {0x0107, 0x0107, 'c', 0}, {0x0108, 0x0108, 'C', 0}, {0x0109, 0x0109, 'c', 0},
    {0x010A, 0x010A, 'C', 0}, {0x010B, 0x010B, 'c', 0}, {0x010C, 0x010C, 'C', 0}, {0x010D, 0x010D, 'c', 0},
    {0x010E, 0x010E, 'D', 0}, {0x010F, 0x010F, 'd', 0}, {0x0110, 0x0110, 'D', 0}, {0x0111, 0x0111, 'd', 0},
    {0x0112, 0x0112, 'E', 0}, {0x0113, 0x0113, 'e', 0}, {0x0114, 0x0114, 'E', 0}, {0x0115, 0x0115, 'e', 0},
    {0x0116, 0x0116, 'E', 0}, {0x0117, 0x0117, 'e', 0}, {0x0118, 0x0118, 'E', 0}, {0x0119, 0x0119, 'e', 0},
    {0x011A, 0x011A, 'E', 0}, {0x011B, 0x011B, 'e', 0}, {0x011C, 0x011C, 'G', 0}, {0x011D, 0x011D, 'g', 0},
    {0x011E, 0x011E, 'G', 0}, {0x011F, 0x011F, 'g', 0}, {0x0120, 0x0120, 'G', 0}, {0x0121, 0x0121, 'g', 0},
    {0x0122, 0x0122, 'G', 0}, {0x0123, 0x0123, 'g', 0}, {0x0124, 0x0124, 'H', 0}, {0x0125, 0x0125, 'h', 0},
    {0x0126, 0x0126, 'H', 0}, {0x0127, 0x0127, 'h', 0}, {0x0128, 0x0128, 'I', 0}, {0x0129, 0x0129, 'i', 0},
    {0x012A, 0x012A, 'I', 0}, {0x012B, 0x012B, 'i', 0}, {0x012C, 0x012C, 'I', 0}, {0x012D, 0x012D, 'i', 0},
    {0x012E, 0x012E, 'I', 0}, {0x012F, 0x012F, 'i', 0}, {0x0130, 0x0130, 'I', 0}, {0x0131, 0x0131, 'i', 0},
    {0x0134, 0x0134, 'J', 0}, {0x0135, 0x0135, 'j', 0}, {0x0136, 0x0136, 'K', 0}, {0x0137, 0x0137, 'k', 0},
    {0x0139, 0x0139, 'L', 0}, {0x013A, 0x013A, 'l', 0}, {0x013B, 0x013B, 'L', 0}, {0x013C, 0x013C, 'l', 0},
    {0x013D, 0x013D, 'L', 0}, {0x013E, 0x013E, 'l', 0}, {0x013F, 0x013F, 'L', 0}, {0x0140, 0x0140, 'l', 0},
    {0x0141, 0x0141, 'L', 0}, {0x0142, 0x0142, 'l', 0}, {0x0143, 0x0143, 'N', 0}, {0x0144, 0x0144, 'n', 0},
    {0x0145, 0x0145, 'N', 0}, {0x0146, 0x0146, 'n', 0}, {0x0147, 0x0147, 'N', 0}, {0x0148, 0x0148, 'n', 0},
    {0x014C, 0x014C, 'O', 0}, {0x014D, 0x014D, 'o', 0}, {0x014E, 0x014E, 'O', 0}, {0x014F, 0x014F, 'o', 0},
    {0x0150, 0x0150, 'O', 0}, {0x0151, 0x0151, 'o', 0}, {0x0152, 0x0152, 'O', 0}, {0x0153, 0x0153, 'o', 0},
    {0x0154, 0x0154, 'R', 0}, {0x0155, 0x0155, 'r', 0}, {0x0156, 0x0156, 'R', 0}, {0x0157, 0x0157, 'r', 0},
    {0x0158, 0x0158, 'R', 0}, {0x0159, 0x0159, 'r', 0}, {0x015A, 0x015A, 'S', 0}, {0x015B, 0x015B, 's', 0},
    {0x015C, 0x015C, 'S', 0}, {0x015D, 0x015D, 's', 0}, {0x015E, 0x015E, 'S', 0}, {0x015F, 0x015F, 's', 0},
    {0x0160, 0x0160, 'S', 0}, {0x0161, 0x0161, 's', 0}, {0x0162, 0x0162, 'T', 0}, {0x0163, 0x0163, 't', 0},
    {0x0164, 0x0164, 'T', 0}, {0x0165, 0x0165, 't', 0}, {0x0166, 0x0166, 'T', 0}, {0x0167, 0x0167, 't', 0},
    {0x0168, 0x0168, 'U', 0}, {0x0169, 0x0169, 'u', 0}, {0x016A, 0x016A, 'U', 0}, {0x016B, 0x016B, 'u', 0},
    {0x016C, 0x016C, 'U', 0}, {0x016D, 0x016D, 'u', 0}, {0x016E, 0x016E, 'U', 0}, {0x016F, 0x016F, 'u', 0},
    {0x0170, 0x0170, 'U', 0}, {0x0171, 0x0171, 'u', 0}, {0x0172, 0x0172, 'U', 0}, {0x0173, 0x0173, 'u', 0},
    {0x0174, 0x0174, 'W', 0}, {0x0175, 0x0175, 'w', 0}, {0x0176, 0x0176, 'Y', 0}, {0x0177, 0x0177, 'y', 0},
    {0x0178, 0x0178, 'Y', 0}, {0x0179, 0x0179, 'Z', 0}, {0x017A, 0x017A, 'z', 0}, {0x017B, 0x017B, 'Z', 0},
    {0x017C, 0x017C, 'z', 0}, {0x017D, 0x017D, 'Z', 0}, {0x017E, 0x017E, 'z', 0}, {0x0180, 0x0180, 'b', 0},
    {0x0181, 0x0181, 'B', 0}, {0x0187, 0x0187, 'C', 0}, {0x0188, 0x0188, 'c', 0}, {0x0189, 0x018A, 'D', 0},
    {0x0191, 0x0191, 'F', 0}, {0x0192, 0x0192, 'f', 0}, {0x0197, 0x0197, 'I', 0}, {0x019A, 0x019A, 'l', 0},
    {0x019F, 0x01A0, 'O', 0}, {0x01A1, 0x01A1, 'o', 0}, {0x01A4, 0x01A4, 'P', 0}, {0x01AB, 0x01AB, 't', 0},
    {0x01AE, 0x01AE, 'T', 0}, {0x01AF, 0x01AF, 'U', 0}, {0x01B0, 0x01B0, 'u', 0}, {0x01B5, 0x01B5, 'Z', 0},
    {0x01B6, 0x01B6, 'z', 0}, {0x01CD, 0x01CD, 'A', 0}, {0x01CE, 0x01CE, 'a', 0}, {0x01CF, 0x01CF, 'I', 0},
    {0x01D0, 0x01D0, 'i', 0}, {0x01D1, 0x01D1, 'O', 0}, {0x01D2, 0x01D2, 'o', 0}, {0x01D3, 0x01D3, 'U', 0},
    {0x01D4, 0x01D4, 'u', 0}, {0x01D5, 0x01D5, 'U', 0}, {0x01D6, 0x01D6, 'u', 0}, {0x01D7, 0x01D7, 'U', 0},
    {0x01D8, 0x01D8, 'u', 0}, {0x01D9, 0x01D9, 'U', 0}, {0x01DA, 0x01DA, 'u', 0}, {0x01DB, 0x01DB, 'U', 0},
    {0x01DC, 0x01DC, 'u', 0}, {0x01DE, 0x01DE, 'A', 0}, {0x01DF, 0x01DF, 'a', 0}, {0x01E0, 0x01E0, 'A', 0},
    {0x01E1, 0x01E1, 'a', 0}, {0x01E6, 0x01E6, 'G', 0}, {0x01E7, 0x01E7, 'g', 0}, {0x01E8, 0x01E8, 'K', 0},
    {0x01E9, 0x01E9, 'k', 0}, {0x01EA, 0x01EA, 'O', 0}, {0x01EB, 0x01EB, 'o', 0}, {0x01EC, 0x01EC, 'O', 0},
    {0x01ED, 0x01ED, 'o', 0}, {0x01F0, 0x01F0, 'j', 0}, {0x01F4, 0x01F4, 'G', 0}, {0x01F5, 0x01F5, 'g', 0},
    {0x01F8, 0x01F8, 'N', 0}, {0x01F9, 0x01F9, 'n', 0}, {0x01FA, 0x01FA, 'A', 0}, {0x01FB, 0x01FB, 'a', 0},
    {0x0200, 0x0200, 'A', 0}, {0x0201, 0x0201, 'a', 0}, {0x0202, 0x0202, 'A', 0}, {0x0203, 0x0203, 'a', 0},
    {0x0204, 0x0204, 'E', 0}, {0x0205, 0x0205, 'e', 0}, {0x0206, 0x0206, 'E', 0}, {0x0207, 0x0207, 'e', 0},
    {0x0208, 0x0208, 'I', 0}, {0x0209, 0x0209, 'i', 0}, {0x020A, 0x020A, 'I', 0}, {0x020B, 0x020B, 'i', 0},
    {0x020C, 0x020C, 'O', 0}, {0x020D, 0x020D, 'o', 0}, {0x020E, 0x020E, 'O', 0}, {0x020F, 0x020F, 'o', 0},
    {0x0210, 0x0210, 'R', 0}, {0x0211, 0x0211, 'r', 0}, {0x0212, 0x0212, 'R', 0}, {0x0213, 0x0213, 'r', 0},
    {0x0214, 0x0214, 'U', 0}, {0x0215, 0x0215, 'u', 0}, {0x0216, 0x0216, 'U', 0}, {0x0217, 0x0217, 'u', 0},
    {0x0218, 0x0218, 'S', 0}, {0x0219, 0x0219, 's', 0}, {0x021A, 0x021A, 'T', 0}, {0x021B, 0x021B, 't', 0},
    {0x021E, 0x021E, 'H', 0}, {0x021F, 0x021F, 'h', 0}, {0x0226, 0x0226, 'A', 0}, {0x0227, 0x0227, 'a', 0},
    {0x0228, 0x0228, 'E', 0}, {0x0229, 0x0229, 'e', 0}, {0x022A, 0x022A, 'O', 0}, {0x022B, 0x022B, 'o', 0},
    {0x022C, 0x022C, 'O', 0}, {0x022D, 0x022D, 'o', 0}, {0x022E, 0x022E, 'O', 0}, {0x022F, 0x022F, 'o', 0},
    {0x0230, 0x0230, 'O', 0}, {0x0231, 0x0231, 'o', 0}, {0x0232, 0x0232, 'Y', 0}, {0x0233, 0x0233, 'y', 0},
    {0x02B9, 0x02B9, '\'', 0}, {0x02BA, 0x02BA, '"', 0}, {0x02BC, 0x02BC, '\'', 0}, {0x02C6, 0x02C6, '^', 0},
    {0x02C8, 0x02C8, '\'', 0}, {0x02CB, 0x02CB, '`', 0}, {0x02CD, 0x02CD, '_', 0}, {0x02DC, 0x02DC, '~', 0},
    {0x2000, 0x200A, ' ', 0}, {0x2010, 0x2015, '-', 0}, {0x2018, 0x201B, '\'', 0}, {0x201C, 0x201F, '"', 0},
    {0x2022, 0x2022, '.', 0}, {0x2024, 0x2024, '.', 0}, {0x2026, 0x2027, '.', 0}, {0x2028, 0x2028, ' ', 0},
    {0x202F, 0x202F, ' ', 0}, {0x2032, 0x2032, '\'', 0}, {0x2033, 0x2033, '"', 0}, {0x2035, 0x2035, '`', 0},
    {0x2039, 0x2039, '<', 0}, {0x203A, 0x203A, '>', 0}, {0x2044, 0x2044, '/', 0}, {0x205F, 0x205F, ' ', 0},
    {0x2122, 0x2122, 'T', 0}, {0x2212, 0x2212, '-', 0}, {0x2215, 0x2215, '/', 0}, {0x3000, 0x3000, ' ', 0},
    {0xFF01, 0xFF5E, '!', 1},
};

// Expands the rows into one character for each of the 65536 code units, so a char16_t can index
// the table without a range test. The table is built at the first call and then kept for the rest
// of the program.
const std::array<char, 65536>& TableAscii() {
  static const auto table = [] {
    // Allocated on the heap, so that building 64 KB does not weigh on the stack.
    auto t = std::make_unique<std::array<char, 65536>>();
    // The filling order matters: "?" everywhere first, then ASCII onto itself, then the rows over
    // the default.
    t->fill('?');
    for (int u = 0; u < 128; ++u) (*t)[std::size_t(u)] = char(u);
    // With step 1 the distance from the first code unit is added to the character: 0xFF21 lies
    // 0x20 after 0xFF01, and "!" (0x21) plus 0x20 gives 0x41, "A". With step 0 the distance is
    // ignored.
    for (const auto& p : kPlagesAscii)
      for (char32_t u = p.Premier; u <= p.Dernier; ++u)
        (*t)[u] = char(p.Caractere + (p.Pas ? int(u - p.Premier) : 0));
    return t;
  }();
  return *table;
}

// Never returns, which lets the default case of PageDe end without a value.
[[noreturn]] void PageNonInstallee(std::int32_t pageDeCode) {
  throw EConvertError(Format("La page de code %d n'est pas installée"_cp, {pageDeCode}));
}

// The pages with a table here, the system's ANSI page being Windows-1252.
enum class TPage { Windows1252, Latin1 };

// Knows only the single-byte pages converted here and raises for any other. UTF-8 and US-ASCII
// must be dealt with before calling it, as AnsiVersWide and WideVersAnsi do.
TPage PageDe(std::int32_t pageDeCode) {
  switch (pageDeCode) {
    case CP_ACP:
    case CP_WINDOWS_1252:
      return TPage::Windows1252;
    case CP_LATIN_1:
      return TPage::Latin1;
    default:
      PageNonInstallee(pageDeCode);
  }
}

}  // namespace

// --- class conversions

WideString TChaineUnicode::AnsiVersWide(const String& texte, std::int32_t pageDeCode) {
  if (pageDeCode == CP_UTF8) return Utf8VersUtf16(texte);
  if (pageDeCode == CP_US_ASCII) return AsciiVersWide(texte);
  // Answered before PageDe is asked, so a page without a table raises only when there is text to
  // convert.
  if (texte.empty()) return {};
  if (PageDe(pageDeCode) == TPage::Windows1252) return Cp1252VersUtf16(texte);
  WideString r(texte.size(), u'\0');
  // In Latin-1 a byte is its own code point. The cast to an unsigned byte is needed where char is
  // signed: 0xE9 would otherwise be extended to 0xFFE9 instead of giving U+00E9.
  for (std::size_t i = 0; i < texte.size(); ++i) r[i] = char16_t(std::uint8_t(texte[i]));
  return r;
}

String TChaineUnicode::WideVersAnsi(const WideString& texte, std::int32_t pageDeCode) {
  if (pageDeCode == CP_UTF8) return Utf16VersUtf8(texte);
  if (pageDeCode == CP_US_ASCII) return WideVersAscii(texte);
  if (texte.empty()) return {};
  if (PageDe(pageDeCode) == TPage::Windows1252) return Utf16VersCp1252(texte, '?');
  String r(texte.size(), '\0');
  for (std::size_t i = 0; i < texte.size(); ++i) r[i] = texte[i] < 0x100 ? char(texte[i]) : '?';
  return r;
}

String TChaineUnicode::AnsiVersUtf8(const String& texte, std::int32_t pageDeCode) {
  // Returned as it is, with no check that the bytes are valid UTF-8.
  if (pageDeCode == CP_UTF8) return texte;
  return Utf16VersUtf8(AnsiVersWide(texte, pageDeCode));
}

String TChaineUnicode::Utf8VersAnsi(const String& texteUtf8, std::int32_t pageDeCode) {
  if (pageDeCode == CP_UTF8) return texteUtf8;
  // Characters that the page lacks are lost here, so converting the result back need not give the
  // same UTF-8 text.
  return WideVersAnsi(Utf8VersUtf16(texteUtf8), pageDeCode);
}

String TChaineUnicode::WideVersAscii(const WideString& texte) {
  const auto& table = TableAscii();
  String r(texte.size(), '\0');
  // One character per code unit, so the length never changes: "é" gives "e", and a unit without an
  // equivalent gives "?".
  for (std::size_t i = 0; i < texte.size(); ++i) r[i] = table[texte[i]];
  return r;
}

WideString TChaineUnicode::AsciiVersWide(const String& texte) {
  WideString r(texte.size(), u'\0');
  for (std::size_t i = 0; i < texte.size(); ++i) {
    auto o = std::uint8_t(texte[i]);
    // Stricter than the other direction: a byte from 0x80 up has no meaning in ASCII and becomes
    // "?", with no best fit attempted.
    r[i] = o < 0x80 ? char16_t(o) : u'?';
  }
  return r;
}

// --- the object's conversions

WideString TChaineUnicode::ConvertirAnsiVersWide(const String& texte, std::int32_t pageDeCode) {
  // The object's conversions only forward to the class ones. GetChaine, GetUtf8 and SetPageDeCode
  // go through these methods, so a change made here also reaches the stored text.
  return AnsiVersWide(texte, pageDeCode);
}

String TChaineUnicode::ConvertirWideVersAnsi(const WideString& texte, std::int32_t pageDeCode) {
  return WideVersAnsi(texte, pageDeCode);
}

String TChaineUnicode::ConvertirAnsiVersUtf8(const String& texte, std::int32_t pageDeCode) {
  return AnsiVersUtf8(texte, pageDeCode);
}

String TChaineUnicode::ConvertirUtf8VersAnsi(const String& texteUtf8, std::int32_t pageDeCode) {
  return Utf8VersAnsi(texteUtf8, pageDeCode);
}

// --- the two forms

String TChaineUnicode::GetChaine(std::int32_t pageDeCode) {
  // Asking for a text also changes the object's page for good. A new page leaves etat_ at
  // etatUtf8, which forces the rebuild below: byte 0xE9 set under Windows-1252 and asked for as
  // UTF-8 comes back as 0xC3 0xA9.
  SetPageDeCode(pageDeCode);
  if (etat_ == etatUtf8) {
    String texte = ConvertirUtf8VersAnsi(utf8_, pageDeCode_);
    if (texte != texte_) texte_ = std::move(texte);
    // Set only after the conversion: if the page has no table and the conversion raises, the state
    // still names UTF-8 as the valid form.
    etat_ = etatLesDeux;
  }
  return texte_;
}

void TChaineUnicode::SetChaine(std::int32_t pageDeCode, const String& texte) {
  // In etatUtf8 texte_ is stale, so finding it equal to the new text proves nothing and the text
  // is taken anyway. When text and page are both unchanged, nothing is touched and a UTF-8 form
  // already made stays valid.
  if (etat_ == etatUtf8 || pageDeCode != pageDeCode_ || texte != texte_) {
    // The text is taken as already being in this page, so nothing is converted. The page is not
    // checked here; one without a table raises at a later conversion.
    pageDeCode_ = pageDeCode;
    if (texte != texte_) texte_ = texte;
    etat_ = etatChaine;
  }
}

String TChaineUnicode::GetUtf8() {
  if (etat_ == etatChaine) {
    // Uses the page stored with the text, so pageDeCode_ must always be the one texte_ is written
    // in while etat_ is etatChaine.
    String utf8 = ConvertirAnsiVersUtf8(texte_, pageDeCode_);
    if (utf8 != utf8_) utf8_ = std::move(utf8);
    etat_ = etatLesDeux;
  }
  return utf8_;
}

void TChaineUnicode::SetUtf8(const String& texteUtf8) {
  // The mirror of SetChaine: in etatChaine utf8_ is stale and cannot be compared. The page is kept
  // and serves for the next code-page form.
  if (etat_ == etatChaine || texteUtf8 != utf8_) {
    if (texteUtf8 != utf8_) utf8_ = texteUtf8;
    etat_ = etatUtf8;
  }
}

void TChaineUnicode::SetPageDeCode(std::int32_t pageDeCode) {
  if (pageDeCode == pageDeCode_) return;
  // The UTF-8 form becomes the reference; the code-page form is made again on demand.
  if (etat_ == etatChaine) {
    // Must run while pageDeCode_ still holds the old page, since texte_ is written in it. In the
    // other two states utf8_ is already valid and no conversion is needed.
    String utf8 = ConvertirAnsiVersUtf8(texte_, pageDeCode_);
    if (utf8 != utf8_) utf8_ = std::move(utf8);
  }
  // Keeping UTF-8 as the reference avoids piling up losses: a UTF-8 "œ" read as Latin-1 gives "?",
  // but a later change to Windows-1252 starts again from utf8_ and gives byte 0x9C.
  etat_ = etatUtf8;
  pageDeCode_ = pageDeCode;
}

void TChaineUnicode::ConvertirRetoursChariot(std::uint8_t genre) {
  // Converts each form that is valid, both of them in etatLesDeux so that they stay in step; a
  // stale form is skipped because it will be rebuilt from the other. The leading "::" reaches the
  // free function, which this method's name would otherwise hide.
  if (etat_ != etatUtf8) texte_ = ::ConvertirRetoursChariot(texte_, genre);
  if (etat_ != etatChaine) utf8_ = ::ConvertirRetoursChariot(utf8_, genre);
}
