// The place cell: its coding and decoding, flag by flag, and the grids'
// sizes and emptying.
#include "planning/base/CasePlace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CasCellule {
  const char* nom;
  bool i, it, d, dt;
  std::uint32_t valeur;
  TypeCasePlace cellule;
};
void PrintTo(const CasCellule& c, std::ostream* os) { *os << c.nom; }

class Cellule : public ::testing::TestWithParam<CasCellule> {};

// Each flag at its bit; an "all weeks" flag without its own flag is lost;
// the value keeps its low 26 bits. Decoding gives back what was coded.
TEST_P(Cellule, SeCodeEtSeDecodeBitABit) {
  const CasCellule& c = GetParam();
  TypeCasePlace cellule = 0xFFFFFFFF;
  CoderCasePlace(c.i, c.it, c.d, c.dt, c.valeur, cellule);
  EXPECT_EQ(cellule, c.cellule);
  std::uint32_t v = 0;
  bool i = false, it = false, d = false, dt = false;
  EXPECT_EQ(DecoderCasePlace(cellule, v, i, it, d, dt), dt);
  EXPECT_EQ(v, c.valeur & MasqueValeurCasePlace);
  EXPECT_EQ(i, c.i);
  EXPECT_EQ(it, c.i && c.it);
  EXPECT_EQ(d, c.d);
  EXPECT_EQ(dt, c.d && c.dt);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Cellule,
    ::testing::Values(CasCellule{"Vide", false, false, false, false, 0, 0x00000000},
                      CasCellule{"Indisponible", true, false, false, false, 12, 0x4000000C},
                      CasCellule{"IndisponibleToutesSemaines", true, true, false, false, 0, 0x60000000},
                      CasCellule{"ToutesSemainesSansIndisponible", false, true, false, false, 0, 0x00000000},
                      CasCellule{"Indesirable", false, false, true, false, 0, 0x10000000},
                      CasCellule{"IndesirableToutesSemaines", false, false, true, true, 0, 0x18000000},
                      CasCellule{"ToutesSemainesSansIndesirable", false, false, false, true, 0, 0x00000000},
                      CasCellule{"ToutEnsemble", true, true, true, true, 0x03FFFFFF, 0x7BFFFFFF},
                      CasCellule{"ValeurCoupeeA26Bits", false, false, false, false, 0xFC000005, 0x00000005}),
    [](const auto& info) { return std::string(info.param.nom); });

// A bit 29 or 27 left alone in a cell does not read as a flag.
TEST(CasePlace, UnBitToutesSemainesSeulNeSeLitPas) {
  std::uint32_t v = 0;
  bool i = true, it = true, d = true, dt = true;
  EXPECT_FALSE(DecoderCasePlace(0x28000000, v, i, it, d, dt));
  EXPECT_FALSE(i || it || d || dt);
}

// A year grid is 53 grids of the grid in force; preparing empties one of
// the same size and remakes one of another grid.
TEST(CasePlace, LaGrilleAnnuelleSuitLaGrilleEnVigueur) {
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(5, 10, 2));
  std::unique_ptr<TypeGrilleAnnee> annee;
  PreparerGrilleAnnee(annee, g);
  ASSERT_NE(annee, nullptr);
  EXPECT_TRUE(annee->Semaines == TypeDomaineHebdomadaire::Tous());
  for (const TypeGrillePlaces& x : annee->Grilles) EXPECT_EQ(x, TypeGrillePlaces(100, 0));
  annee->Grilles[52][99] = 7;
  const TypeGrilleAnnee* avant = annee.get();
  PreparerGrilleAnnee(annee, g);
  EXPECT_EQ(annee.get(), avant);
  EXPECT_EQ(annee->Grilles[52][99], 0u);
  ASSERT_TRUE(g.Definir(5, 12, 2));
  PreparerGrilleAnnee(annee, g);
  EXPECT_EQ(annee->Grilles[1].size(), 120u);
}

TEST(CasePlace, UnePlageMarqueeSArreteAuBoutDeLEnsemble) {
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(1, 10, 2));  // 20 places, one word
  TypeEnsemblePlaces e = CreerEnsemblePlaces(g);
  MarquerPlagePlaces(e, 3, 5);
  EXPECT_EQ(e, TypeEnsemblePlaces{0x38});
  MarquerPlagePlaces(e, 30, 500);
  EXPECT_EQ(e, TypeEnsemblePlaces{0xC0000038});
  EXPECT_TRUE(PlaceDansEnsemble(e, 31));
  EXPECT_FALSE(PlaceDansEnsemble(e, 32));
}

}  // namespace
