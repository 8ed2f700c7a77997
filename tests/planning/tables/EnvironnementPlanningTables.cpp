// The planning tables' tests start the modules of every layer below, then
// the planning base's and the table modules'.
#include <gtest/gtest.h>

#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "network/ModulesNetwork.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "support/Modules.h"

namespace {

class EnvironnementPlanningTables : public ::testing::Environment {
 public:
  void SetUp() override {
    DefinirRepertoireLangue(VR_SOURCE_DIR "/data/langues");
    ModulesDeTest().Initialiser(ModulesKernel());
    ModulesDeTest().Initialiser(ModulesDatabase());
    ModulesDeTest().Initialiser(ModulesNetwork());
    InstallerModulesPlanning(ModulesDeTest());
  }
};

[[maybe_unused]] auto* const kEnvironnement = ::testing::AddGlobalTestEnvironment(new EnvironnementPlanningTables);

}  // namespace
