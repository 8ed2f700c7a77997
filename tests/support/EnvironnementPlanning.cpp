// The tests of the planning layers and of the server program start the
// modules of every layer below, then the planning base's. Names and version
// texts are read from the language file that ships with the program, so the
// dictionary is pointed at it before the translation module first loads it.
#include <gtest/gtest.h>

#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "network/ModulesNetwork.h"
#include "planning/base/ModulesPlanningBase.h"
#include "support/Modules.h"

namespace {

class EnvironnementPlanning : public ::testing::Environment {
 public:
  void SetUp() override {
    DefinirRepertoireLangue(VR_SOURCE_DIR "/data/langues");
    ModulesDeTest().Initialiser(ModulesKernel());
    ModulesDeTest().Initialiser(ModulesDatabase());
    ModulesDeTest().Initialiser(ModulesNetwork());
    ModulesDeTest().Initialiser(ModulesPlanningBase());
  }
};

[[maybe_unused]] auto* const kEnvironnement = ::testing::AddGlobalTestEnvironment(new EnvironnementPlanning);

}  // namespace
