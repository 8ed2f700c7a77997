#include "kernel/ClasseFinalisable.h"
#include "kernel/Codage.h"
#include "kernel/RegistreComposant.h"
#include "kernel/Modules.h"

namespace {

// First to start, so last to end: every class-level state is released after
// the exit of every module that registered one.
const TModule kModules[] = {
    {"ClasseFinalisable", nullptr, &TClasseFinalisable::FinaliserTout, false, false},
    {"Codage", &InitialiserCodage, nullptr, false, false},
    {"SVPath", nullptr, nullptr, true, true},
    {"SVDirectory", nullptr, nullptr, true, true},
    {"BureauWindows", nullptr, nullptr, true, false},
    {"RegistreComposant", &ComposantRegistre::TRegistre::DeclarerProprietes, nullptr, false, false},
};

}  // namespace

std::span<const TModule> ModulesKernel() { return kModules; }
