#include "database/ModulesDatabase.h"

#include "database/TableXi.h"

namespace {

const TModule kModules[] = {
    {"Xi", &InitialiserModuleXi, nullptr, true, false},
};

}  // namespace

std::span<const TModule> ModulesDatabase() { return kModules; }
