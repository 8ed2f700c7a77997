/*
 * Checks that the sort key built for a comparison routine orders values as the routine itself
 * does. Each case holds two raw field images, which are turned into keys and compared as plain
 * strings, then compared again by the routine, in both directions. Routines with tolerant equality
 * have no key and must refuse to make one.
 */
#include "kernel/values/Comparaisons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Copies the integer in the machine's own byte order, as it would lie in a record.
std::vector<std::uint8_t> Entier(std::uint32_t v) {
  std::vector<std::uint8_t> o(4);
  std::memcpy(o.data(), &v, 4);
  return o;
}
// Builds a short string image: one length byte, then the characters, so the text can't exceed 255
// bytes.
std::vector<std::uint8_t> Chaine(const std::string& s) {
  std::vector<std::uint8_t> o{std::uint8_t(s.size())};
  o.insert(o.end(), s.begin(), s.end());
  return o;
}

struct CasCle {
  const char* nom;
  RoutineComparaisonXi routine;
  std::vector<std::uint8_t> a, b;
  // Passed as the routine's third argument: the byte count for memory and arrays. The short string
  // cases pass 0, since their length is in the image.
  std::int32_t valeur;
};
std::ostream& operator<<(std::ostream& os, const CasCle& c) { return os << c.nom; }

// Only signs can be compared: std::string::compare promises no magnitude, and some routines return
// a difference rather than -1 or 1.
int Signe(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Where a key laid out as the bytes in memory would go wrong: little-endian
// integers, signs, inverse orders, text whose bytes and collation disagree.
const CasCle kCas[] = {
    {"EntiersNegatifAvantPositif", &ComparerEntiers, Entier(std::uint32_t(-5)), Entier(3), 4},
    {"EntiersPetitBoutiste", &ComparerEntiers, Entier(0x100), Entier(0xFF), 4},
    {"CardinauxGrandAuDessusDuSigne", &ComparerCardinaux, Entier(0x80000000u), Entier(1), 4},
    {"CardinauxInverses", &ComparerCardinauxInverse, Entier(2), Entier(1), 4},
    {"OctetsInverses", &ComparerOctetsInverse, {7}, {9}, 1},
    {"Memoire", &ComparerMemoire, {1, 2, 3}, {1, 3, 0}, 3},
    {"MemoireSansLongueurEgale", &ComparerMemoire, {1}, {2}, 0},
    {"TableauxCardinaux", &ComparerTableauxCardinaux, {1, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 0, 1, 0}, 8},
    {"ChainesSansCasse", &ComparerChainesCourtes, Chaine("abc"), Chaine("ABC"), 0},
    {"ChainesAccentApresLettre", &ComparerChainesCourtes, Chaine("\xE9t\xE9"), Chaine("ete"), 0},
    {"ChainesCourteAvant", &ComparerChainesCourtes, Chaine("ab"), Chaine("abc"), 0},
    {"ChainesChiffresAvantLettres", &ComparerChainesCourtes, Chaine("Z9"), Chaine("ZA"), 0},
};

class CleTri : public testing::TestWithParam<CasCle> {};

TEST_P(CleTri, LesClesSeComparentCommeLaRoutine) {
  const CasCle& c = GetParam();
  // AjouterCleTri appends, so both keys must start empty.
  std::string ka, kb;
  ASSERT_TRUE(RoutineAvecCleTri(c.routine));
  ASSERT_TRUE(AjouterCleTri(c.routine, c.a.data(), c.valeur, ka));
  ASSERT_TRUE(AjouterCleTri(c.routine, c.b.data(), c.valeur, kb));
  EXPECT_EQ(Signe(ka.compare(kb)), Signe(c.routine(c.a.data(), c.b.data(), c.valeur)));
  EXPECT_EQ(Signe(kb.compare(ka)), Signe(c.routine(c.b.data(), c.a.data(), c.valeur)));
}

// The case name becomes part of the test name, so gtest needs it to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Routines, CleTri, testing::ValuesIn(kCas),
                         [](const testing::TestParamInfo<CasCle>& i) { return std::string(i.param.nom); });

TEST(CleTri, LesReelsNOntPasDeCle) {
  // Their equality is tolerant: equal values may differ in their bytes.
  const double a = 1.0;
  // A refusal must leave the key as it was, here still empty.
  std::string cle;
  EXPECT_FALSE(RoutineAvecCleTri(&ComparerTableauxReels));
  EXPECT_FALSE(AjouterCleTri(&ComparerTableauxReels, &a, 8, cle));
  EXPECT_TRUE(cle.empty());
}

}  // namespace
