#include "database/ModulesDatabase.h"

#include "database/TableXi.h"
#include "database/translation/ChangementDeLangue.h"

namespace {

const TModule kModules[] = {
    {"Xi", &InitialiserModuleXi, nullptr, true, false},
    {"ChangementDeLangue", nullptr, &FinaliserChangementDeLangue, true, false},
};

}  // namespace

std::span<const TModule> ModulesDatabase() { return kModules; }
