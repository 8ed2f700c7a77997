#include "planning/entities/ModulesPlanningEntites.h"

#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/base/TablesBase.h"
#include "planning/entities/LiaisonsCours.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/MemoCours.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/entities/RelationPartition.h"
#include "planning/tables/Cours.h"
#include "planning/tables/ModulesPlanningTables.h"

namespace {

void InitialiserMatiere() { InstallerModuleMatiere(ContextePlanning()); }
void FinaliserMatiere() { FinaliserModuleTable(MC_Matiere, kGenreTableMatiere); }
void InitialiserMemoCours() { InstallerModuleMemoCours(ContextePlanning()); }
void FinaliserMemoCours() {
  if (TModuleCours* cours = ModuleCours(); cours && cours->Memos == ModuleMemoCours()) cours->Memos = nullptr;
  FinaliserModuleTable(MC_MemoCours, kGenreTableMemoCours);
}

void InitialiserProtectionCours() { InstallerModuleProtectionCours(ContextePlanning()); }
void FinaliserProtectionCours() { RetirerModuleProtectionCours(ContextePlanning()); }

void InitialiserRegroupementCours() { InstallerModuleRegroupementCours(ContextePlanning()); }
void FinaliserRegroupementCours() { RetirerModuleRegroupementCours(ContextePlanning()); }

void InitialiserRelationPartition() { InstallerModuleRelationPartition(ContextePlanning()); }
void FinaliserRelationPartition() { RetirerModuleRelationPartition(ContextePlanning()); }

// The course commands come last: they need every table they change.
void InitialiserCommandesCours() { BrancherCommandesCours(ContextePlanning()); }
void FinaliserCommandesCours() { DebrancherCommandesCours(ContextePlanning()); }

const TModule kModules[] = {
    {"SupMatiere", &InitialiserMatiere, &FinaliserMatiere},
    {"SupMemoCours", &InitialiserMemoCours, &FinaliserMemoCours},
    {"SupProtectionCours", &InitialiserProtectionCours, &FinaliserProtectionCours},
    {"SupRelationPartition", &InitialiserRelationPartition, &FinaliserRelationPartition},
    {"SupRegroupementCours", &InitialiserRegroupementCours, &FinaliserRegroupementCours},
    {"SupCommandesCours", &InitialiserCommandesCours, &FinaliserCommandesCours},
};

}  // namespace

std::span<const TModule> ModulesPlanningEntites() { return kModules; }

void InstallerModulesPlanning(TExecuteurModules& modules) {
  modules.Initialiser(ModulesPlanningBase());
  modules.Initialiser(ModulesPlanningTables());
  modules.Initialiser(ModulesPlanningEntites());
}
