#include "planning/tables/ModulesPlanningTables.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Module.h"
#include "planning/tables/Pays.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/SousFamille.h"
#include "planning/tables/TypologieCours.h"

namespace {

void InitialiserPays() { InstallerModulePays(ContextePlanning()); }

void FinaliserPays() {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(MC_Pays, nullptr);
  contexte.Modules[kGenreTablePays].reset();
}

// A table module's executor and module leave the context at its end.
void Retirer(std::uint8_t moduleCommande, std::uint8_t genre) {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(moduleCommande, nullptr);
  contexte.Modules[genre].reset();
}

void InitialiserSousFamille() { InstallerModuleSousFamille(ContextePlanning()); }
void FinaliserSousFamille() { Retirer(MC_SousFamille, kGenreTableSousFamille); }
void InitialiserTypologieCours() { InstallerModuleTypologieCours(ContextePlanning()); }
void FinaliserTypologieCours() { Retirer(MC_TypologieCours, kGenreTableTypologieCours); }
void InitialiserCursus() { InstallerModuleCursus(ContextePlanning()); }
void FinaliserCursus() { Retirer(MC_Cursus, kGenreTableCursus); }
void InitialiserModule() { InstallerModuleModule(ContextePlanning()); }
void FinaliserModule() { Retirer(MC_Module, kGenreTableModule); }
void InitialiserRelationCursusModule() { InstallerModuleRelationCursusModule(ContextePlanning()); }
void FinaliserRelationCursusModule() { Retirer(MC_RelationCursusModule, kGenreTableRelationCursusModule); }

const TModule kModules[] = {
    {"SupPays", &InitialiserPays, &FinaliserPays},
    {"SupSousFamille", &InitialiserSousFamille, &FinaliserSousFamille},
    {"SupTypologieCours", &InitialiserTypologieCours, &FinaliserTypologieCours},
    {"SupCursus", &InitialiserCursus, &FinaliserCursus},
    {"SupModule", &InitialiserModule, &FinaliserModule},
    {"SupRelationCursusModule", &InitialiserRelationCursusModule, &FinaliserRelationCursusModule},
};

}  // namespace

std::span<const TModule> ModulesPlanningTables() { return kModules; }
