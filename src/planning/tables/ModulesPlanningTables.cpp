#include "planning/tables/ModulesPlanningTables.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Pays.h"

namespace {

void InitialiserPays() { InstallerModulePays(ContextePlanning()); }

void FinaliserPays() {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(MC_Pays, nullptr);
  contexte.Modules[kGenreTablePays].reset();
}

const TModule kModules[] = {
    {"SupPays", &InitialiserPays, &FinaliserPays},
};

}  // namespace

std::span<const TModule> ModulesPlanningTables() { return kModules; }
