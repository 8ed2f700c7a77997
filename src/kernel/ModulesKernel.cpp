#include "kernel/ClasseFinalisable.h"
#include "kernel/Modules.h"
#include "kernel/RamasseMiettes.h"
#include "kernel/ServicesApplication.h"

namespace {

// First to start, so last to end: every class-level state is released after
// the exit of every module that registered one.
const TModule kModules[] = {
    {"ClasseFinalisable", nullptr, &TClasseFinalisable::FinaliserTout, false, false},
    {"ObjetEvent", nullptr, nullptr, true, false},
    {"ServicesApplication", &InitialiserServicesApplication, nullptr, true, false},
    {"RamasseMiettes", &InitialiserRamasseMiettes, nullptr, true, false},
};

}  // namespace

std::span<const TModule> ModulesKernel() { return kModules; }
