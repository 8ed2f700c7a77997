#include "planning/base/ContextePlanning.h"

#include <gtest/gtest.h>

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
