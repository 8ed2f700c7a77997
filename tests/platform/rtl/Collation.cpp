#include "platform/rtl/Collation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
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

int SigneDesCles(const String& a, const String& b, TTriTexte tri, TCasse casse) {
  std::string ca, cb;
  AjouterCleTexteLocale(a, tri, casse, ca);
  AjouterCleTexteLocale(b, tri, casse, cb);
  const int c = ca.compare(cb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

class Collation : public testing::TestWithParam<CasCollation> {};

TEST_P(Collation, OrdreDesTextes) {
  const CasCollation& c = GetParam();
  EXPECT_EQ(ComparerTexteLocale(c.a, c.b, c.tri, c.casse), c.attendu);
  EXPECT_EQ(ComparerTexteLocale(c.b, c.a, c.tri, c.casse), -c.attendu);
  // The same texts in UTF-16 sort the same way.
  const WideString a = Cp1252VersUtf16(c.a), b = Cp1252VersUtf16(c.b);
  EXPECT_EQ(ComparerTexteLocale(a, b, c.tri, c.casse), c.attendu);
  EXPECT_EQ(ComparerTexteLocale(b, a, c.tri, c.casse), -c.attendu);
  // Their sort keys compare as the texts do.
  EXPECT_EQ(SigneDesCles(c.a, c.b, c.tri, c.casse), c.attendu);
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

// Texts drawn from the characters where the levels and the walk differ:
// letters of both cases and accents, ligatures, ignored bytes, hyphen and
// apostrophe, digits, symbols. Their keys must order them exactly as the
// comparison does, in every mode, also laid end to end with a second key.
TEST(CleCollation, LesClesOrdonnentCommeLaComparaisonDansTousLesModes) {
  const std::string alphabet = std::string("aAbBeE-'0 9.\xE9\xC9\xE8\xC6\xE6\x9C\xDF\xFE\xAD\x7F\x01\xFF\x8A", 25);
  std::uint32_t graine = 12345;
  auto hasard = [&](std::uint32_t n) {
    graine = graine * 1103515245u + 12345u;
    return (graine >> 8) % n;
  };
  auto texte = [&] {
    std::string t;
    for (std::uint32_t k = hasard(6); k > 0; --k) t.push_back(alphabet[hasard(std::uint32_t(alphabet.size()))]);
    return t;
  };
  for (TTriTexte tri : {M::Mots, M::Chaines}) {
    for (TCasse casse : {C::Ignoree, C::Comptee}) {
      for (int essai = 0; essai < 20000; ++essai) {
        const std::string a = texte(), b = texte();
        const int attendu = ComparerTexteLocale(a, b, tri, casse);
        ASSERT_EQ(SigneDesCles(a, b, tri, casse), attendu)
            << Cp1252VersUtf8(a) << " / " << Cp1252VersUtf8(b) << " tri " << int(tri) << " casse " << int(casse);
        // Laid end to end, the first key decides unless equal.
        const std::string c = texte(), d = texte();
        std::string ac, bd;
        AjouterCleTexteLocale(a, tri, casse, ac);
        AjouterCleTexteLocale(c, tri, casse, ac);
        AjouterCleTexteLocale(b, tri, casse, bd);
        AjouterCleTexteLocale(d, tri, casse, bd);
        const int suite = attendu != 0 ? attendu : ComparerTexteLocale(c, d, tri, casse);
        const int obtenu = ac.compare(bd);
        ASSERT_EQ(obtenu < 0 ? -1 : (obtenu > 0 ? 1 : 0), suite);
      }
    }
  }
}

// The pairs given for a text of simple characters are byte for byte the two
// levels of the general routine's key side by side (a hash of one and a hash
// of the other must agree on equal texts); a text with any other character
// is left to it. Every single byte, then texts drawn from letters, accents,
// ligatures, ignored bytes and symbols.
TEST(CleCollation, LesPairesDUnTexteSimpleSontLesNiveauxDeSaCle) {
  std::vector<std::string> textes;
  for (int c = 0; c < 256; ++c) textes.emplace_back(1, char(c));
  const std::string alphabet = std::string("aAbBeE-'0 9.\xE9\xC9\xE8\xC6\xE6\x9C\xDF\xFE\xAD\x7F\x01\xFF\x8A", 25);
  std::uint32_t graine = 777;
  for (int essai = 0; essai < 20000; ++essai) {
    std::string t;
    for (std::uint32_t k = (graine = graine * 1103515245u + 12345u) >> 8 & 7; k > 0; --k)
      t.push_back(alphabet[((graine = graine * 1103515245u + 12345u) >> 8) % alphabet.size()]);
    textes.push_back(t);
  }
  textes.push_back(std::string(255, 'z'));
  int simples = 0, laisses = 0;
  for (const std::string& t : textes) {
    std::vector<std::uint16_t> paires(t.size() + 1, 0x5555);
    const bool simple = PairesTexteSimpleSansCasse(t, paires.data());
    std::string cle;
    AjouterCleTexteLocale(t, M::Chaines, C::Ignoree, cle);
    if (!simple) {
      ++laisses;
      continue;
    }
    ++simples;
    // Primaries, a 0, accents, a 0: one of each per character.
    ASSERT_EQ(cle.size(), 2 * t.size() + 2) << Cp1252VersUtf8(t);
    for (std::size_t i = 0; i < t.size(); ++i) {
      ASSERT_EQ(paires[i] & 0xFF, std::uint8_t(cle[i])) << Cp1252VersUtf8(t) << " at " << i;
      ASSERT_EQ(paires[i] >> 8, std::uint8_t(cle[t.size() + 1 + i])) << Cp1252VersUtf8(t) << " at " << i;
    }
  }
  EXPECT_GT(laisses, 0);
  EXPECT_GT(simples, 5000);
  std::uint16_t paires[8];
  EXPECT_TRUE(PairesTexteSimpleSansCasse("Pays 12", paires)) << "a plain name takes the fast path";
  EXPECT_FALSE(PairesTexteSimpleSansCasse("\x9C" "uvre", paires)) << "a ligature is two elements";
}

TEST(CollationUtf16, CaracteresHorsDuJeuApresLesLettres) {
  EXPECT_EQ(ComparerTexteLocale(u"zz", u"\u03B1", M::Mots, C::Ignoree), -1);
  EXPECT_EQ(ComparerTexteLocale(u"\u03B1", u"\u03B2", M::Chaines, C::Ignoree), -1);
  EXPECT_EQ(ComparerTexteLocale(u"a\u0080b", u"ab", M::Mots, C::Ignoree), 0);  // a control character
}

}  // namespace
