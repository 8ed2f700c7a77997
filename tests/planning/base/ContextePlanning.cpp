#include "planning/base/ContextePlanning.h"

#include <gtest/gtest.h>

#include "network/sessions/PileCommandes.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/CodeCommande.h"

namespace {

// The table modules register into the process's context when they start, and
// the request road dispatches through it: both must reach the same one.
TEST(ContextePlanning, LeDispatcheurDuProcessusEstCeluiOuLesModulesSEnregistrent) {
  ASSERT_TRUE(ContextePlanningExiste());
  int appels = 0;
  ASSERT_TRUE(ContextePlanning().Commandes.EnregistrerExecuteur(
      MC_Pays, [&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return ++appels > 0; }));
  EXPECT_TRUE(ExecuterCommandeModification(0x80280100u, 0, 0, nullptr));
  ContextePlanning().Commandes.EnregistrerExecuteur(MC_Pays, nullptr);
  EXPECT_FALSE(ExecuterCommandeModification(0x80280100u, 0, 0, nullptr));
  EXPECT_EQ(appels, 1);
}

}  // namespace

namespace {

// What a test changes under its own context stays there: the process's
// context, its request context and the base globals come back untouched,
// and the engine tables the local context held are freed with it.
TEST(ContextePlanning, UnContexteLocalEstNeufEtNeLaisseRienDerriereLui) {
  TContextePlanning* processus = &ContextePlanning();
  {
    TContextePlanningLocal local;
    EXPECT_NE(&*local, processus);
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    EXPECT_EQ(local->TablesXi[5], nullptr);
    local->NumerosTablesXi[5] = 3;
    local->NumeroProfilServeurCourant = 9;
    XiCreerTable(local->TablesXi[5], -1, 8, 0);
    GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 6);
    EmpilerCodeCommande(0x80280100u);
    EXPECT_TRUE(local->Commandes.EnregistrerExecuteur(
        MC_Pays, [](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return true; }));
  }
  EXPECT_EQ(&ContextePlanning(), processus);
  EXPECT_EQ(processus->NumerosTablesXi[5], 0);
  EXPECT_EQ(processus->NumeroProfilServeurCourant, 0);
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  EXPECT_EQ(GlobalesBase().VersionBaseCourante.Partie1, 0u);
  EXPECT_FALSE(ExecuterCommandeModification(0x80280100u, 0, 0, nullptr));
}

}  // namespace
