// The server program's tests start the modules of every layer below it.
#include <gtest/gtest.h>

#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "network/ModulesNetwork.h"
#include "planning/base/ModulesPlanningBase.h"
#include "support/Modules.h"

namespace {

// Prepares the whole test program once, before its first test: sets the language folder, then
// initialises the modules from kernel up to planning base.
class EnvironnementApp : public ::testing::Environment {
 public:
  void SetUp() override {
    DefinirRepertoireLangue(VR_SOURCE_DIR "/data/langues");
    ModulesDeTest().Initialiser(ModulesKernel());
    ModulesDeTest().Initialiser(ModulesDatabase());
    ModulesDeTest().Initialiser(ModulesNetwork());
    ModulesDeTest().Initialiser(ModulesPlanningBase());
  }
};

// Runs during static initialisation, ahead of RUN_ALL_TESTS; GoogleTest takes ownership of the
// object, so nothing here may delete it.
[[maybe_unused]] auto* const kEnvironnement = ::testing::AddGlobalTestEnvironment(new EnvironnementApp);

}  // namespace
