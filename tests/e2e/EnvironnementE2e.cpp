// The end-to-end tests start the network layer's modules: they write the
// registry hives and code passwords the way the programs read them.
#include <gtest/gtest.h>

#include "database/ModulesDatabase.h"
#include "network/ModulesNetwork.h"
#include "support/Modules.h"

namespace {

class EnvironnementE2e : public ::testing::Environment {
 public:
  void SetUp() override {
    ModulesDeTest().Initialiser(ModulesKernel());
    ModulesDeTest().Initialiser(ModulesDatabase());
    ModulesDeTest().Initialiser(ModulesNetwork());
  }
};

[[maybe_unused]] auto* const kEnvironnement = ::testing::AddGlobalTestEnvironment(new EnvironnementE2e);

}  // namespace
