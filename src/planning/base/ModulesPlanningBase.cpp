#include "planning/base/ModulesPlanningBase.h"

#include "planning/base/BaseNetlib.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ReglagesBase.h"

namespace {

void InitialiserReglagesBase() { InstallerReglagesBase(ContextePlanning()); }
void FinaliserReglagesBase() {}

// The context comes first: every table module registers its executor in it.
const TModule kModules[] = {
    {"ContextePlanning", &CreerContextePlanning, &LibererContextePlanning, false, false},
    {"ReglagesBase", &InitialiserReglagesBase, &FinaliserReglagesBase, false, false},
    {"BaseNetlib", &InitialiserBaseNetlib, nullptr, true, false},
    {"SupBaseVR", &InitialiserSupBaseVR, nullptr, true, false},
};

}  // namespace

std::span<const TModule> ModulesPlanningBase() { return kModules; }
