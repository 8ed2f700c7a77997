#include "planning/tables/ModulesPlanningTables.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/Pays.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/Sites.h"
#include "planning/tables/Statut.h"

namespace {

void Finaliser(std::uint8_t module, std::size_t genre) {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(module, nullptr);
  contexte.Modules[genre].reset();
}

void InitialiserPays() { InstallerModulePays(ContextePlanning()); }
void FinaliserPays() { Finaliser(MC_Pays, kGenreTablePays); }
void InitialiserPonderation() { InstallerModulePonderation(ContextePlanning()); }
void FinaliserPonderation() { Finaliser(MC_Ponderation, kGenreTablePonderation); }
void InitialiserJourFerie() { InstallerModuleJourFerie(ContextePlanning()); }
void FinaliserJourFerie() { Finaliser(MC_JourFerie, kGenreTableJourFerie); }
void InitialiserStatut() { InstallerModuleStatut(ContextePlanning()); }
void FinaliserStatut() { Finaliser(MC_Statut, kGenreTableStatut); }
void InitialiserSites() { InstallerModulesSites(ContextePlanning()); }
void FinaliserSites() {
  if (ContextePlanningExiste()) RetirerModulesSites(ContextePlanning());
}

// In the order of their kinds.
const TModule kModules[] = {
    {"SupPonderation", &InitialiserPonderation, &FinaliserPonderation},
    {"SupJourFerie", &InitialiserJourFerie, &FinaliserJourFerie},
    {"SupPays", &InitialiserPays, &FinaliserPays},
    {"SupStatut", &InitialiserStatut, &FinaliserStatut},
    {"SupSites", &InitialiserSites, &FinaliserSites},
};

}  // namespace

std::span<const TModule> ModulesPlanningTables() { return kModules; }
