#include "platform/rtl/Collation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/rtl/Chaine.h"

namespace {

using M = TTriTexte;
using C = TCasse;

struct CasCollation {
  String a;
  String b;
  TTriTexte tri;
  TCasse casse;
  int attendu;
};

std::ostream& operator<<(std::ostream& os, const CasCollation& c) {
  return os << Cp1252VersUtf8(c.a) << " / " << Cp1252VersUtf8(c.b) << (c.tri == M::Mots ? " mots" : " chaines")
            << (c.casse == C::Comptee ? " casse" : "");
}

// Cases that hold in both sort modes (each is run in both), case ignored.
const CasCollation kCommuns[] = {
    {"abc", "ABC", M::Mots, C::Ignoree, 0},
    {"a", "B", M::Mots, C::Ignoree, -1},  // not the byte order
    {"Z", "a", M::Mots, C::Ignoree, 1},
    {"10", "9", M::Mots, C::Ignoree, -1},
    {"9", "a", M::Mots, C::Ignoree, -1},  // digits before letters
    {"#", "0", M::Mots, C::Ignoree, -1},  // symbols before digits
    {"", "a", M::Mots, C::Ignoree, -1},
    {"ab", "abc", M::Mots, C::Ignoree, -1},
    {"e", "\xE9", M::Mots, C::Ignoree, -1},
    {"\xE9", "f", M::Mots, C::Ignoree, -1},        // an accent never outweighs a letter
    {"\xE9t\xE9", "ete", M::Mots, C::Ignoree, 1},  // but decides between equal letters
    {"\xE9t\xE9", "etf", M::Mots, C::Ignoree, -1},
    {"\xC9T\xC9", "\xE9t\xE9", M::Mots, C::Ignoree, 0},
    {"cote", "c\xF4te", M::Mots, C::Ignoree, -1},
    {"c\xE9", "c\xE8", M::Mots, C::Ignoree, -1},  // acute, grave, circumflex, diaeresis
    {"c\xE8", "c\xEA", M::Mots, C::Ignoree, -1},
    {"c\xEA", "c\xEB", M::Mots, C::Ignoree, -1},
    {"\xC7" "a", "ca", M::Mots, C::Ignoree, 1},
    {"Z", "\x9E", M::Mots, C::Ignoree, -1},
    {"\x8A", "\x9A", M::Mots, C::Ignoree, 0},
    {"\x9F", "\xFF", M::Mots, C::Ignoree, 0},
    {"\x9C" "uf", "oeuf", M::Mots, C::Ignoree, 0},  // ligatures weigh as their letters
    {"\x8C" "UVRE", "oeuvre", M::Mots, C::Ignoree, 0},
    {"Stra\xDF" "e", "strasse", M::Mots, C::Ignoree, 0},
    {"\xC6" "on", "aeon", M::Mots, C::Ignoree, 0},
    {"\x9C" "uf", "oeug", M::Mots, C::Ignoree, -1},
    {"co\xADop", "coop", M::Mots, C::Ignoree, 0},  // soft hyphen and controls weigh nothing
    {"a\tb", "ab", M::Mots, C::Ignoree, 0},
};

// Where the two modes part: hyphen and apostrophe.
const CasCollation kModes[] = {
    {"coop", "co-op", M::Mots, C::Ignoree, -1},  // kept side by side
    {"co-op", "cop", M::Mots, C::Ignoree, -1},
    {"c-oop", "co-op", M::Mots, C::Ignoree, -1},  // the earlier hyphen first
    {"a-b", "ab", M::Mots, C::Ignoree, 1},
    {"l'a", "la", M::Mots, C::Ignoree, 1},
    {"l-ete", "l'\xE9t\xE9", M::Mots, C::Ignoree, -1},  // accents weigh before hyphens
    {"-", "0", M::Mots, C::Ignoree, -1},
    {"coop", "co-op", M::Chaines, C::Ignoree, 1},  // an ordinary symbol, before the letters
    {"a-b", "ab", M::Chaines, C::Ignoree, -1},
    {"l'a", "la", M::Chaines, C::Ignoree, -1},
    {"l-ete", "l'\xE9t\xE9", M::Chaines, C::Ignoree, 1},
    {"-", "1", M::Chaines, C::Ignoree, -1},
};

// Case counted: small letters first, and only between texts otherwise equal.
const CasCollation kCasse[] = {
    {"abc", "ABC", M::Mots, C::Comptee, -1},
    {"abc", "abc", M::Mots, C::Comptee, 0},
    {"a", "B", M::Mots, C::Comptee, -1},
    {"Abc", "abd", M::Mots, C::Comptee, -1},
    {"\xE9", "E", M::Mots, C::Comptee, 1},           // the accent before the case
    {"co-op", "Coop", M::Mots, C::Comptee, -1},      // the case before the hyphen
    {"\xC9T\xC9", "\xE9t\xE9", M::Chaines, C::Comptee, 1},
    {"\x8C", "\x9C", M::Chaines, C::Comptee, 1},
};

class Collation : public testing::TestWithParam<CasCollation> {};

TEST_P(Collation, OrdreDesTextes) {
  const CasCollation& c = GetParam();
  EXPECT_EQ(ComparerTexteLocale(c.a, c.b, c.tri, c.casse), c.attendu);
  EXPECT_EQ(ComparerTexteLocale(c.b, c.a, c.tri, c.casse), -c.attendu);
  // The same texts in UTF-16 sort the same way.
  const WideString a = Cp1252VersUtf16(c.a), b = Cp1252VersUtf16(c.b);
  EXPECT_EQ(ComparerTexteLocale(a, b, c.tri, c.casse), c.attendu);
  EXPECT_EQ(ComparerTexteLocale(b, a, c.tri, c.casse), -c.attendu);
}

std::vector<CasCollation> DansLesDeuxModes() {
  std::vector<CasCollation> cas;
  for (const CasCollation& c : kCommuns) {
    cas.push_back(c);
    cas.push_back({c.a, c.b, M::Chaines, c.casse, c.attendu});
  }
  return cas;
}

INSTANTIATE_TEST_SUITE_P(Communs, Collation, testing::ValuesIn(DansLesDeuxModes()));
INSTANTIATE_TEST_SUITE_P(Modes, Collation, testing::ValuesIn(kModes));
INSTANTIATE_TEST_SUITE_P(Casse, Collation, testing::ValuesIn(kCasse));

TEST(CollationUtf16, CaracteresHorsDuJeuApresLesLettres) {
  EXPECT_EQ(ComparerTexteLocale(u"zz", u"\u03B1", M::Mots, C::Ignoree), -1);
  EXPECT_EQ(ComparerTexteLocale(u"\u03B1", u"\u03B2", M::Chaines, C::Ignoree), -1);
  EXPECT_EQ(ComparerTexteLocale(u"a\u0080b", u"ab", M::Mots, C::Ignoree), 0);  // a control character
}

}  // namespace
