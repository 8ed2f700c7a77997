#include "planning/base/ModulesPlanningBase.h"

#include "planning/base/ContextePlanning.h"

namespace {

// The context comes first: every table module registers its executor in it.
const TModule kModules[] = {
    {"ContextePlanning", &CreerContextePlanning, &LibererContextePlanning, false, false},
};

}  // namespace

std::span<const TModule> ModulesPlanningBase() { return kModules; }
