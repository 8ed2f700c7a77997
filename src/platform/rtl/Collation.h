#pragma once
// The one text collation of the system, as the user's default locale orders
// text: symbols, then digits, then letters; accents weigh only between texts
// whose letters are equal; then, when asked, letter case (small letters
// first). Ligatures weigh as their letters (oe, ae, ss, th). Control
// characters, the soft hyphen and the bytes Windows-1252 leaves undefined
// weigh nothing. Answers -1, 0 or 1.
//
// Two sort modes:
// - word sort: hyphen and apostrophe weigh only after everything else, so
//   that "coop" and "co-op" stay side by side;
// - string sort: hyphen and apostrophe are ordinary symbols.
#include <cstdint>
#include <string_view>

enum class TTriTexte : std::uint8_t { Mots, Chaines };
enum class TCasse : std::uint8_t { Ignoree, Comptee };

std::int8_t ComparerTexteLocale(std::string_view a, std::string_view b, TTriTexte tri,  // Windows-1252 bytes
                                TCasse casse);
std::int8_t ComparerTexteLocale(std::u16string_view a, std::u16string_view b, TTriTexte tri,  // UTF-16
                                TCasse casse);

// The usual comparison of texts: word sort, case ignored.
inline std::int8_t ComparerTexteLocaleSansCasse(std::string_view a, std::string_view b) {
  return ComparerTexteLocale(a, b, TTriTexte::Mots, TCasse::Ignoree);
}
inline std::int8_t ComparerTexteLocaleSansCasse(std::u16string_view a, std::u16string_view b) {
  return ComparerTexteLocale(a, b, TTriTexte::Mots, TCasse::Ignoree);
}
