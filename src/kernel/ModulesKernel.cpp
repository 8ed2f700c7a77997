#include "kernel/ClasseFinalisable.h"
#include "kernel/Codage.h"
#include "kernel/GestionnaireNomsDeClasse.h"
#include "kernel/Modules.h"
#include "kernel/PileAppels.h"
#include "kernel/RamasseMiettes.h"
#include "kernel/Registre.h"
#include "kernel/RegistreComposant.h"
#include "kernel/ServicesApplication.h"
#include "kernel/TableInd.h"
#include "kernel/Version.h"

namespace {

void InitialiserTableauIndices() { EnregistrerClasse(TTableauIndices::Classe()); }

// First to start, so last to end: every class-level state is released after
// the exit of every module that registered one.
const TModule kModules[] = {
    {"ClasseFinalisable", nullptr, &TClasseFinalisable::FinaliserTout, false, false},
    {"ObjetEvent", nullptr, nullptr, true, false},
    {"ServicesApplication", &InitialiserServicesApplication, nullptr, true, false},
    {"RamasseMiettes", &InitialiserRamasseMiettes, nullptr, true, false},
    {"PileAppels", nullptr, &FinaliserPileAppels, false, false},
    {"TableauIndices", &InitialiserTableauIndices, nullptr, true, false},
    {"Version", &InitialiserModuleVersion, nullptr, true, false},
    {"Codage", &InitialiserCodage, nullptr, false, false},
    {"SVPath", nullptr, nullptr, true, true},
    {"SVDirectory", nullptr, nullptr, true, true},
    {"BureauWindows", nullptr, nullptr, true, false},
    {"RegistreComposant", &ComposantRegistre::TRegistre::DeclarerProprietes, nullptr, false, false},
    {"Registre", nullptr, &FinaliserRegistre, true, true},
};

}  // namespace

std::span<const TModule> ModulesKernel() { return kModules; }
