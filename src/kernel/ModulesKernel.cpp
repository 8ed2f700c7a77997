#include "kernel/ClasseFinalisable.h"
#include "kernel/GestionnaireNomsDeClasse.h"
#include "kernel/Codage.h"
#include "kernel/Modules.h"
#include "kernel/TableInd.h"
#include "kernel/RamasseMiettes.h"
#include "kernel/ServicesApplication.h"

namespace {

void InitialiserTableauIndices() { EnregistrerClasse(TTableauIndices::Classe()); }

// First to start, so last to end: every class-level state is released after
// the exit of every module that registered one.
const TModule kModules[] = {
    {"ClasseFinalisable", nullptr, &TClasseFinalisable::FinaliserTout, false, false},
    {"TableauIndices", &InitialiserTableauIndices, nullptr, true, false},
    {"ObjetEvent", nullptr, nullptr, true, false},
    {"Codage", &InitialiserCodage, nullptr, false, false},
    {"ServicesApplication", &InitialiserServicesApplication, nullptr, true, false},
    {"RamasseMiettes", &InitialiserRamasseMiettes, nullptr, true, false},
};

}  // namespace

std::span<const TModule> ModulesKernel() { return kModules; }
