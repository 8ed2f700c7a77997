// Test programs start the modules before the first test and end them after the last.
#include <gtest/gtest.h>

#include "kernel/objects/Modules.h"
#include "platform/rtl/Programme.h"
#include "support/Modules.h"

namespace {

class EnvironnementModules : public ::testing::Environment {
 public:
  void SetUp() override { ModulesDeTest().Initialiser(ModulesKernel()); }
  void TearDown() override { ModulesDeTest().Finaliser(); }
};

}  // namespace

TExecuteurModules& ModulesDeTest() {
  static TExecuteurModules modules;
  return modules;
}

int main(int argc, char** argv) {
  DefinirLigneDeCommande(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new EnvironnementModules);
  return RUN_ALL_TESTS();
}
