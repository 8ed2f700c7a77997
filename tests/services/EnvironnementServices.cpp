// The services' tests start the modules of every layer below, then the
// planning layer and the services in the program's own order.
#include <gtest/gtest.h>

#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "network/ModulesNetwork.h"
#include "services/ModulesServices.h"
#include "support/Modules.h"

namespace {

class EnvironnementServices : public ::testing::Environment {
 public:
  void SetUp() override {
    DefinirRepertoireLangue(VR_SOURCE_DIR "/data/langues");
    ModulesDeTest().Initialiser(ModulesKernel());
    ModulesDeTest().Initialiser(ModulesDatabase());
    ModulesDeTest().Initialiser(ModulesNetwork());
    InstallerModulesServeur(ModulesDeTest());
  }
};

[[maybe_unused]] auto* const kEnvironnement = ::testing::AddGlobalTestEnvironment(new EnvironnementServices);

}  // namespace
