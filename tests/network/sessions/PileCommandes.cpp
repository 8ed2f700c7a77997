#include "network/sessions/PileCommandes.h"

#include <gtest/gtest.h>

#include "network/sessions/ContexteRequete.h"

namespace {

struct CasCapacite {
  std::uint32_t empiles;
  std::uint32_t capaciteAuSommet;
  std::uint32_t capaciteVide;
};

class CapacitePile : public ::testing::TestWithParam<CasCapacite> {};

// A stack that shrank as soon as some room was free would reallocate at every
// push and pop around one depth; one that never shrank would keep the memory
// of the deepest request for ever.
TEST_P(CapacitePile, GranditParCinquanteEtNeRetrecitQuAuDelaDeCentLibres) {
  const CasCapacite cas = GetParam();
  TPileCommandes pile;
  for (std::uint32_t i = 0; i < cas.empiles; ++i) EXPECT_EQ(pile.Empiler(0x80280100 + i), i + 1);
  EXPECT_EQ(pile.Capacite(), cas.capaciteAuSommet);
  for (std::uint32_t i = 0; i < cas.empiles; ++i) pile.Depiler();
  EXPECT_EQ(pile.Profondeur(), 0u);
  EXPECT_EQ(pile.Capacite(), cas.capaciteVide);
}

INSTANTIATE_TEST_SUITE_P(PileCommandes, CapacitePile,
                         ::testing::Values(CasCapacite{1, 50, 50}, CasCapacite{50, 50, 50},
                                           CasCapacite{51, 100, 100}, CasCapacite{101, 150, 100}));

TEST(PileCommandes, LeRetrecissementArriveQuandLaProfondeurTombeAQuaranteNeuf) {
  TPileCommandes pile;
  for (int i = 0; i < 101; ++i) pile.Empiler(1);
  while (pile.Profondeur() > 50) pile.Depiler();
  EXPECT_EQ(pile.Capacite(), 150u);
  pile.Depiler();
  EXPECT_EQ(pile.Profondeur(), 49u);
  EXPECT_EQ(pile.Capacite(), 100u);
}

TEST(PileCommandes, LaCommandeEnCoursEstLaPremiereEmpileeNonLaDerniere) {
  TPileCommandes pile;
  EXPECT_EQ(pile.CodeEnCours(), 0u);
  pile.Empiler(0x80000000);
  pile.Empiler(0x80060000);
  pile.Empiler(0x80070000);
  EXPECT_EQ(pile.CodeEnCours(), 0x80000000u);
  pile.Depiler();
  pile.Depiler();
  pile.Depiler();
  EXPECT_EQ(pile.CodeEnCours(), 0u);
}

TEST(PileCommandes, DepilerUnePileVideNeFaitRien) {
  TPileCommandes pile;
  pile.Depiler();
  EXPECT_EQ(pile.Profondeur(), 0u);
  EXPECT_EQ(pile.Empiler(7), 1u);
}

// A forced answer empties the stack in the middle of a command: the pops the
// command still does must not wrap the depth around.
TEST(PileCommandes, LesDepilementsApresUneReponseForceeNeFontRien) {
  TContexteRequeteLocal contexte;
  {
    TCommandeEnCours externe(0x80280100);
    TCommandeEnCours interne(0x80280200);
    EXPECT_EQ(interne.Profondeur(), 2u);
    contexte->Pile.Vider();
  }
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  EXPECT_EQ(EmpilerCodeCommande(5), 1u);
  EXPECT_EQ(CodeCommandeEnCours(), 5u);
}

TEST(PileCommandes, UneCommandeDepileSurToutChemin) {
  TContexteRequeteLocal contexte;
  try {
    TCommandeEnCours commande(0x80280100);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// A context put in place by a test is the one the routines use, and the
// previous one comes back with everything it held.
TEST(PileCommandes, UnContexteLocalNeLaissePasFuirSaPile) {
  TContexteRequeteLocal externe;
  EmpilerCodeCommande(1);
  {
    TContexteRequeteLocal interne;
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    EmpilerCodeCommande(2);
    EmpilerCodeCommande(3);
  }
  EXPECT_EQ(NombreCodesCommandeEnCours(), 1u);
  EXPECT_EQ(CodeCommandeEnCours(), 1u);
}

}  // namespace
