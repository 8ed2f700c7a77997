/*
 * Tests sets of weeks 1 to 52 held as a seven-byte bit image, together with their widening, their
 * text forms and the numbering of weeks from a date. Most domains are built with De or Plage,
 * passed to a TMethodesDomaine function, then compared as domains, bytes or text. The last tests
 * cover string helpers and the field comparison routines, whose third argument is a size in bytes
 * where the field doesn't carry its own length.
 */
#include "kernel/values/DomaineHebdomadaire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "kernel/values/ShortString.h"

namespace {

using D = TypeDomaineHebdomadaire;

// Exposes the raw bytes, so that a test also sees bits which stand for no week.
std::vector<std::uint8_t> Image(const D& d) { return std::vector<std::uint8_t>(d.Octets, d.Octets + 7); }

// Both ends are included; f greater than l gives an empty domain.
D Plage(int f, int l) {
  D d{};
  for (int w = f; w <= l; ++w) d.Inclure(w);
  return d;
}

// 2007-09-03, a Monday, as a TDateTime.
constexpr TDateTime kLundi3Septembre2007 = 39328;

}  // namespace

TEST(DomaineHebdomadaire, ImageDeSeptOctets) {
  // Week w is bit w % 8 of byte w / 8: week 1 gives 0x02 in byte 0, and week 52 gives 0x10 in byte
  // 6. Bit 0 is unused, which is why the full domain starts with 0xFE and ends with 0x1F.
  EXPECT_EQ(Image(D::De({1, 52})), (std::vector<std::uint8_t>{0x02, 0, 0, 0, 0, 0, 0x10}));
  EXPECT_EQ(Image(D::De({7, 8, 15})), (std::vector<std::uint8_t>{0x80, 0x81, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Image(D::Tous()), (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}));
  // Numbers that are not weeks are dropped without an error.
  D d = D::De({0, 53, 55});
  EXPECT_TRUE(d.EstVide());
}

TEST(DomaineHebdomadaire, PremiereDerniereEtNombre) {
  // 0 is free to mean "no week" because weeks start at 1.
  EXPECT_EQ(TMethodesDomaine::PremiereSemaine(D::Vide()), 0);
  EXPECT_EQ(TMethodesDomaine::DerniereSemaine(D::Vide()), 0);
  EXPECT_EQ(TMethodesDomaine::NombreSemaines(D::Tous()), 52);
  EXPECT_EQ(TMethodesDomaine::PremiereSemaine(D::De({9, 40})), 9);
  EXPECT_EQ(TMethodesDomaine::DerniereSemaine(D::De({9, 40})), 40);
}

TEST(DomaineHebdomadaire, ComparaisonParLaPlusHauteSemaineDifferente) {
  // The domain that holds the differing week sorts first: both contain 52 and only the left one
  // has week 1, hence -1.
  EXPECT_EQ(TMethodesDomaine::Comparer(D::De({1, 52}), D::De({52})), -1);
  EXPECT_EQ(TMethodesDomaine::Comparer(D::De({3}), D::De({2, 3})), 1);
  EXPECT_EQ(TMethodesDomaine::Comparer(D::De({3, 4}), D::De({3, 4})), 0);
}

TEST(DomaineHebdomadaire, IntervallesEtPremieresSemaines) {
  int f = -1, l = -1;
  D d = Plage(4, 6);
  d.Inclure(9);
  // The result alone doesn't tell whether an interval was found: it is false here although 4 to 6
  // is returned, and false again for an empty domain. Bounds of 0 are what mark the empty case.
  EXPECT_FALSE(TMethodesDomaine::IntervalleSuivant(d, f, l));
  EXPECT_EQ(f, 4);
  EXPECT_EQ(l, 6);
  EXPECT_TRUE(TMethodesDomaine::IntervalleSuivant(Plage(50, 52), f, l));
  EXPECT_EQ(f, 50);
  EXPECT_EQ(l, 52);
  EXPECT_FALSE(TMethodesDomaine::IntervalleSuivant(D::Vide(), f, l));
  EXPECT_EQ(f, 0);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(TMethodesDomaine::PremieresSemaines(D::De({3, 8, 9}), 2), D::De({3, 8}));
  // Asking for more weeks than there are returns them all.
  EXPECT_EQ(TMethodesDomaine::PremieresSemaines(D::De({3, 8, 9}), 7), D::De({3, 8, 9}));
  TMethodesDomaine::RetirerSemaines(5, 9, d);
  EXPECT_EQ(d, D::De({4}));
  // A range whose start is after its end removes nothing.
  TMethodesDomaine::RetirerSemaines(5, 4, d);
  EXPECT_EQ(d, D::De({4}));
}

TEST(DomaineHebdomadaire, ElargissementFusionneEtBorne) {
  D r;
  // The widths are weeks added before and after each week. Week 2 would reach 0 to 3 and is cut to
  // 1 to 3, while week 10 becomes 8 to 11. The result says whether the weeks changed.
  EXPECT_TRUE(TMethodesDomaine::Elargir(2, 1, D::De({2, 10}), r));
  D attendu = Plage(1, 3);
  for (int w = 8; w <= 11; ++w) attendu.Inclure(w);
  EXPECT_EQ(r, attendu);
  EXPECT_FALSE(TMethodesDomaine::Elargir(0, 0, D::De({5, 6, 30}), r));
  EXPECT_EQ(r, D::De({5, 6, 30}));
  EXPECT_FALSE(TMethodesDomaine::Elargir(0, 3, D::De({52}), r));
  EXPECT_EQ(r, D::De({52}));  // widened within the year: nothing past 52
  // The widened ranges 7 to 13 and 11 to 17 overlap and must merge into one.
  EXPECT_TRUE(TMethodesDomaine::Elargir(3, 3, D::De({10, 14}), r));
  EXPECT_EQ(r, Plage(7, 17));
}

// A week-domain image comes from records and messages, so bits 0 and 53 to 55
// may be set; they are not weeks and are ignored. A negative width widens
// nothing on its side; a width past the year stops at the year's ends. Both
// used to loop forever (and a huge width overflowed).
struct CasElargir {
  const char* nom;
  std::vector<std::uint8_t> source;
  int avant;
  int apres;
  D attendu;
  // Expected return value: whether the weeks differ, not the bytes. An image holding only bits 53
  // to 55 comes out empty, yet counts as unchanged.
  bool differe;
  // Makes gtest print the case name instead of dumping the bytes of the structure.
  friend void PrintTo(const CasElargir& c, std::ostream* os) { *os << c.nom; }
};

class Elargir : public ::testing::TestWithParam<CasElargir> {};

TEST_P(Elargir, BitsHorsDesSemainesEtLargeursNegativesSansBoucler) {
  const CasElargir& c = GetParam();
  D source{};
  std::copy(c.source.begin(), c.source.end(), source.Octets);
  // Starts with an unrelated week, so the test fails if Elargir adds to the old content instead of
  // replacing it.
  D r = D::De({30});
  EXPECT_EQ(TMethodesDomaine::Elargir(c.avant, c.apres, source, r), c.differe);
  // Compares bytes rather than weeks, which also proves that the stray bits were not copied to the
  // result.
  EXPECT_EQ(Image(r), Image(c.attendu));
}

// In byte 0, 0x21 is bit 0 plus week 5. In byte 6, 0xF0 is week 52 plus bits 53 to 55, so only 52
// is widened, to 50 to 52. In byte 1, 0x04 is week 10 and 0x1C is weeks 10 to 12. The extreme
// widths would overflow if simply added to or subtracted from a week number.
INSTANTIATE_TEST_SUITE_P(
    Cas, Elargir,
    ::testing::Values(
        CasElargir{"BitZeroSeul", {0x01, 0, 0, 0, 0, 0, 0}, 1, 1, D{}, false},
        CasElargir{"BitZeroEtSemaineCinq", {0x21, 0, 0, 0, 0, 0, 0}, 1, 1, Plage(4, 6), true},
        CasElargir{"BitsAuDelaDe52", {0, 0, 0, 0, 0, 0, 0xF0}, 2, 2, Plage(50, 52), true},
        CasElargir{"BitsAuDelaDe52Seuls", {0, 0, 0, 0, 0, 0, 0xE0}, 2, 2, D{}, false},
        CasElargir{"AvantNegatif", {0, 0x1C, 0, 0, 0, 0, 0}, -5, 0, Plage(10, 12), false},
        CasElargir{"ApresNegatif", {0, 0x04, 0, 0, 0, 0, 0}, 0, -3, D::De({10}), false},
        CasElargir{"UnNegatifUnPositif", {0, 0x04, 0, 0, 0, 0, 0}, 1, -3, Plage(9, 10), true},
        CasElargir{"LargeursImmenses", {0, 0x04, 0, 0, 0, 0, 0}, 2147483647, 2147483647, D::Tous(), true},
        CasElargir{"LargeursLesPlusNegatives", {0, 0x04, 0, 0, 0, 0, 0}, -2147483647 - 1, -2147483647 - 1,
                   D::De({10}), false}),
    [](const ::testing::TestParamInfo<CasElargir>& info) { return std::string(info.param.nom); });

TEST(DomaineHebdomadaire, TexteDesPlages) {
  D d = Plage(1, 5);
  d.Inclure(7);
  d.Inclure(9);
  d.Inclure(10);
  // Two neighbours are already written as a range, and a lone week stands by itself.
  EXPECT_EQ(TMethodesDomaine::DomaineEnChaine(d), "[1..5,7,9..10]");
  EXPECT_EQ(TMethodesDomaine::DomaineEnChaine(D::Vide()), "[]");
  EXPECT_EQ(TMethodesDomaine::DomaineEnChaine(D::De({3, 4})), "[3..4]");
  EXPECT_EQ(TMethodesDomaine::DomaineEnChaine(Plage(50, 52)), "[50..52]");
  std::uint8_t grand[32] = {};
  grand[0] = 0x01;  // element 0 is never printed
  // Bit 7 of byte 31 is element 31 * 8 + 7 = 255, the highest one this array can hold.
  grand[31] = 0x80;
  EXPECT_EQ(TMethodesDomaine::DomaineEnChaine(grand, 255), "[255]");
}

TEST(DomaineHebdomadaire, TexteEnBits) {
  // One character per week, with week 1 on the left.
  EXPECT_EQ(TMethodesDomaine::DomaineEnBits(D::De({1})), "1" + String(51, '0'));
  EXPECT_EQ(TMethodesDomaine::DomaineEnBits(D::De({52})), String(51, '0') + "1");
}

TEST(DomaineHebdomadaire, TexteEnDates) {
  D d = D::De({1, 2});
  // The 4 is the number of days added to the last week's Monday: week 2 starts on the 10th, so the
  // text ends on Friday the 14th. Month and year are written once when both dates share them.
  EXPECT_EQ(TMethodesDomaine::DomaineEnDates(d, 0, "duau jjjj d mmmm yyyy", 4, kLundi3Septembre2007),
            "du lundi 3 au vendredi 14 septembre 2007");
  // With 0 added days, a single week starts and ends on the same date, so the text names one day.
  EXPECT_EQ(TMethodesDomaine::DomaineEnDates(D::De({1}), 0, "duau jjjj d mmmm yyyy", 0, kLundi3Septembre2007),
            "le lundi 3 septembre 2007");
  // Weeks 1 and 5 aren't adjacent, so they are listed separately; the dash of the next check
  // appears only for a continuous run.
  EXPECT_EQ(TMethodesDomaine::DomaineEnDates(D::De({1, 5}), 0, "tiret dd mm yyyy", 0, kLundi3Septembre2007),
            "03/09/2007 01/10/2007");
  EXPECT_EQ(TMethodesDomaine::DomaineEnDates(Plage(1, 5), 0, "tiret dd mm yyyy", 4, kLundi3Septembre2007),
            "03/09/2007 - 05/10/2007");
  // Week 17 starts 112 days after 3 September, on 24 December, and week 18 ends on 4 January. The
  // months differ, so both are written in full.
  EXPECT_EQ(TMethodesDomaine::DomaineEnDates(Plage(17, 18), 0, "entrele d mmmm fyy", 4, kLundi3Septembre2007),
            "entre le 24 décembre 07 et le 4 janvier 08"_cp);
  EXPECT_EQ(TMethodesDomaine::DomaineEnDates(D::Vide(), 0, "duau d mmmm", 4, kLundi3Septembre2007), "");
}

TEST(Calendrier, NumeroDeSemaine) {
  const TDateTime debut = kLundi3Septembre2007;
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, debut, debut), 1);
  // The time of day must not push a date into the next week.
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, debut + 6.9, debut), 1);
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, debut + 7, debut), 2);
  // Dates before the start must round down, not towards zero: one to seven days before is week 0,
  // and eight days before is week -1.
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, debut - 1, debut), 0);
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, debut - 7, debut), 0);
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, debut - 8, debut), -1);
  // ISO weeks: 2007-09-03 is in week 36; 2008-12-29 in week 1 of 2009;
  // 2010-01-03 in week 53 of 2009.
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(true, debut, 0), 36);
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(true, 39811, 0), 1);
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(true, 40181, 0), 53);
}

TEST(MethodesChaine, CompletionEtSuppression) {
  EXPECT_EQ(TMethodesChaine::CompleterADroite("abc", 5), "abc  ");
  // A text already longer than the width is kept whole, not cut.
  EXPECT_EQ(TMethodesChaine::CompleterADroite("abc", 2), "abc");
  String t = "a-b c\xE9-d";
  TMethodesChaine::SupprimerCaracteres(t, "- \xE9");
  EXPECT_EQ(t, "abcd");
}

TEST(Comparaisons, RoutinesDeSegments) {
  std::uint8_t a = 200, b = 10;
  // The byte routines return the difference itself, so callers may rely only on the sign.
  EXPECT_EQ(ComparerOctets(&a, &b, 0), 190);
  EXPECT_EQ(ComparerOctetsInverse(&a, &b, 0), -190);
  std::uint32_t ca = 0xFFFFFFFFu, cb = 1;
  EXPECT_EQ(ComparerCardinaux(&ca, &cb, 4), 1);
  EXPECT_EQ(ComparerCardinauxInverse(&ca, &cb, 4), -1);
  // The same bytes that are the largest cardinal are -1 as an integer, which reverses the order.
  EXPECT_EQ(ComparerEntiers(&ca, &cb, 4), -1);
  const char x[] = "\x01\x02\x03", y[] = "\x01\x02\x04";
  EXPECT_EQ(ComparerMemoire(x, y, 0), 0);
  EXPECT_EQ(ComparerMemoire(x, y, 2), 0);
  EXPECT_EQ(ComparerMemoire(x, y, 3), -1);
  std::uint32_t ta[] = {1, 0x80000000u}, tb[] = {1, 2};
  // The size is in bytes: 4 compares only the first elements, and 8 reaches the second, where
  // 0x80000000 is above 2 because the order is unsigned.
  EXPECT_EQ(ComparerTableauxCardinaux(ta, tb, 4), 0);
  EXPECT_EQ(ComparerTableauxCardinaux(ta, tb, 8), 1);
  // A gap of 1e-14 counts as equal, so the second elements decide once the size includes them.
  double ra[] = {1.0, 2.0}, rb[] = {1.0 + 1e-14, 3.0};
  EXPECT_EQ(ComparerTableauxReels(ra, rb, 8), 0);
  EXPECT_EQ(ComparerTableauxReels(ra, rb, 16), -1);
  EXPECT_EQ(ComparerTableauxReelsInverse(ra, rb, 16), 1);
}

// Segment fields lie anywhere in a record: the routines must not assume alignment.
TEST(Comparaisons, ChampsNonAlignes) {
  // The byte in front shifts the four-byte fields to odd offsets within the arrays.
  std::uint8_t ra[9] = {0, 1, 0, 0, 0}, rb[9] = {0, 2, 0, 0, 0};
  EXPECT_EQ(ComparerCardinaux(ra + 1, rb + 1, 4), -1);
  EXPECT_EQ(ComparerEntiers(ra + 1, rb + 1, 4), -1);
}

namespace {

struct CasCollation {
  const char* a;
  const char* b;
  int attendu;
};

}  // namespace

TEST(Comparaisons, CollationDesChainesCourtes) {
  // Letters are compared first without case or accents, and accents only break a tie: "\xE9t\xE9"
  // follows "ete" but precedes "etf". Hyphens and apostrophes do count and sort before digits and
  // letters. Some literals are split because a hexadecimal escape would otherwise swallow a
  // following letter such as "a".
  const CasCollation cas[] = {
      {"abc", "ABC", 0},   {"abc", "abd", -1},  {"b", "A", 1},      {"", "a", -1},
      {"\xE9t\xE9", "ete", 1},  // accents decide only between otherwise equal texts
      {"\xE9t\xE9", "etf", -1}, {"\xC9T\xC9", "\xE9t\xE9", 0},    {"c\xF4te", "cote", 1},
      {"1", "a", -1},      {"-", "1", -1},      {"a-b", "ab", -1},  {"l'a", "la", -1},
      {"\x9C" "uf", "oeuf", 0},  // the ligature expands
      {"\xC7" "a", "ca", 1},     {"Z", "\x9E", -1},
  };
  for (const auto& c : cas) {
    TShortString<20> a, b;
    a = c.a;
    b = c.b;
    EXPECT_EQ(ComparerChainesCourtes(&a, &b, 0), c.attendu) << c.a << " / " << c.b;
    // Swapping the operands must give the opposite sign, or a sort using the routine would be
    // inconsistent.
    EXPECT_EQ(ComparerChainesCourtes(&b, &a, 0), -c.attendu) << c.b << " / " << c.a;
  }
}
