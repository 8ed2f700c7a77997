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
#include <string>
#include <string_view>

enum class TTriTexte : std::uint8_t { Mots, Chaines };
enum class TCasse : std::uint8_t { Ignoree, Comptee };

std::int8_t ComparerTexteLocale(std::string_view a, std::string_view b, TTriTexte tri,  // Windows-1252 bytes
                                TCasse casse);
std::int8_t ComparerTexteLocale(std::u16string_view a, std::u16string_view b, TTriTexte tri,  // UTF-16
                                TCasse casse);

// Appends to `cle` a sort key of a Windows-1252 text: two texts compare under
// ComparerTexteLocale as their keys compare byte by byte (memcmp, then the
// shorter first), and no key is a proper prefix of another key made with the
// same sort mode and case rule, so that keys of several fields can be laid
// end to end. Sorting many texts on their keys costs a key each, then plain
// byte comparisons.
void AjouterCleTexteLocale(std::string_view texte, TTriTexte tri, TCasse casse, std::string& cle);
// The key AjouterCleTexteLocale makes of a text in the strings' sort, case
// ignored, is its m elements' primary bytes, a 0, their accent bytes and a 0.
// For a text whose every character takes the fast path (one element each),
// writes at `paires` each character's two bytes side by side, as 16-bit
// units (primary in the low byte), and answers true; false otherwise,
// `paires` then holding nothing of use. For many short texts whose keys are
// used at once (hashed, then dropped), without a key's upkeep.
bool PairesTexteSimpleSansCasse(std::string_view texte, std::uint16_t* paires);

// The usual comparison of texts: word sort, case ignored.
inline std::int8_t ComparerTexteLocaleSansCasse(std::string_view a, std::string_view b) {
  return ComparerTexteLocale(a, b, TTriTexte::Mots, TCasse::Ignoree);
}
inline std::int8_t ComparerTexteLocaleSansCasse(std::u16string_view a, std::u16string_view b) {
  return ComparerTexteLocale(a, b, TTriTexte::Mots, TCasse::Ignoree);
}
