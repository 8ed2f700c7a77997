#pragma once
// The locale text comparison of the platform, as the user's default locale
// orders text: symbols, then digits, then letters; accents weigh only when the
// letters are equal; hyphen and apostrophe weigh last (word sort); letter case
// is ignored. Answers -1, 0 or 1.
#include <cstdint>
#include <string_view>

std::int8_t ComparerTexteLocaleSansCasse(std::string_view a, std::string_view b);       // Windows-1252 bytes
std::int8_t ComparerTexteLocaleSansCasse(std::u16string_view a, std::u16string_view b);  // UTF-16
