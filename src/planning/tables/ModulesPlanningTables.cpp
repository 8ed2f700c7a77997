#include "planning/tables/ModulesPlanningTables.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Pays.h"
#include "planning/tables/Sites.h"

namespace {

void InitialiserPays() { InstallerModulePays(ContextePlanning()); }

void FinaliserPays() {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(MC_Pays, nullptr);
  contexte.Modules[kGenreTablePays].reset();
}

void InitialiserSites() { InstallerModulesSites(ContextePlanning()); }

void FinaliserSites() {
  if (ContextePlanningExiste()) RetirerModulesSites(ContextePlanning());
}

const TModule kModules[] = {
    {"SupPays", &InitialiserPays, &FinaliserPays},
    {"SupSites", &InitialiserSites, &FinaliserSites},
};

}  // namespace

std::span<const TModule> ModulesPlanningTables() { return kModules; }
