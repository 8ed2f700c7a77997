// The tests of the network layer and of the stand-in peers built on it start
// the kernel's modules, then the database's and the network layer's.
#include <gtest/gtest.h>

#include "database/ModulesDatabase.h"
#include "network/ModulesNetwork.h"
#include "support/Modules.h"

namespace {

class EnvironnementNetwork : public ::testing::Environment {
 public:
  void SetUp() override {
    ModulesDeTest().Initialiser(ModulesKernel());
    ModulesDeTest().Initialiser(ModulesDatabase());
    ModulesDeTest().Initialiser(ModulesNetwork());
  }
};

[[maybe_unused]] auto* const kEnvironnement = ::testing::AddGlobalTestEnvironment(new EnvironnementNetwork);

}  // namespace
