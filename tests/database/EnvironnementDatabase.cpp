// The database tests start the kernel's modules, then the database layer's.
#include <gtest/gtest.h>

#include "database/ModulesDatabase.h"
#include "support/Modules.h"

namespace {

class EnvironnementDatabase : public ::testing::Environment {
 public:
  void SetUp() override {
    ModulesDeTest().Initialiser(ModulesKernel());
    ModulesDeTest().Initialiser(ModulesDatabase());
  }
};

[[maybe_unused]] auto* const kEnvironnement = ::testing::AddGlobalTestEnvironment(new EnvironnementDatabase);

}  // namespace
