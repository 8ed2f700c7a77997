// The identifier buffer as it travels: a count, then the identifiers, read
// only within the bytes at hand.
#include "network/bases/Identifiants.h"

#include <gtest/gtest.h>

#include "support/Octets.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

TEST(Identifiants, LaListeSEmballeEnCompteSuiviDesIdentifiants) {
  const std::vector<TIdentifiant> deux{TIdentifiant(66), TIdentifiant(132)};
  EXPECT_EQ(EmballerIdentifiants(deux), Octets({"02 00 00 00 42 00 00 00 84 00 00 00"}));
  EXPECT_EQ(EmballerIdentifiants({}), Octets({"00 00 00 00"}));
}

struct CasDeballage {
  const char* nom;
  OctetsV octets;
  std::size_t lus;
  std::vector<std::int32_t> identifiants;
};

void PrintTo(const CasDeballage& cas, std::ostream* os) { *os << cas.nom; }

class Deballage : public ::testing::TestWithParam<CasDeballage> {};

TEST_P(Deballage, LeCompteNePasseJamaisLesOctetsRecus) {
  // The list starts with one identifier, 9, which no case expects back. It shows that the list is
  // replaced on success and emptied when the count is refused.
  std::vector<TIdentifiant> identifiants{TIdentifiant(9)};
  EXPECT_EQ(DeballerIdentifiants(GetParam().octets, identifiants), GetParam().lus);
  std::vector<std::int32_t> valeurs;
  for (TIdentifiant i : identifiants) valeurs.push_back(i.Valeur);
  EXPECT_EQ(valeurs, GetParam().identifiants);
}

// The expected size is four bytes for the count plus four for each identifier: two make 4 + 2 * 4
// = 12, and the trailing 07 is left unread. A count of 3 would need 16 bytes where 12 are there,
// so nothing is read and the answer is 0.
INSTANTIATE_TEST_SUITE_P(
    Cas, Deballage,
    ::testing::Values(CasDeballage{"DeuxSuivisDAutresOctets", Octets({"02 00 00 00 42 00 00 00 84 00 00 00 07"}), 12,
                                   {66, 132}},
                      CasDeballage{"Vide", Octets({"00 00 00 00"}), 4, {}},
                      CasDeballage{"CompteAuDelaDesOctets", Octets({"03 00 00 00 42 00 00 00 84 00 00 00"}), 0, {}},
                      CasDeballage{"CompteNegatif", Octets({"FF FF FF FF 42 00 00 00"}), 0, {}},
                      CasDeballage{"CompteTronque", Octets({"01 00 00"}), 0, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The value is stored signed but ordered as unsigned: 0x80000000 is negative as an int32 and still
// comes after 66, and -1 counts as 4294967295, after 2147483647.
TEST(Identifiants, AuDelaDe2147483647UnIdentifiantSeRangeApresLesPetits) {
  EXPECT_LT(TIdentifiant(66), TIdentifiant(std::int32_t(0x80000000u)));
  EXPECT_LT(TIdentifiant(2147483647), TIdentifiant(-1));
}

}  // namespace
