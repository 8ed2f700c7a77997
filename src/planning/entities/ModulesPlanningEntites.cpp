#include "planning/entities/ModulesPlanningEntites.h"

#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LogDebug.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/base/TablesBase.h"
#include "planning/entities/ExterieurRelationsCours.h"
#include "planning/entities/LiaisonsCours.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/MemoCours.h"
#include "planning/entities/EntitesPlacement.h"
#include "planning/entities/PlacementCours.h"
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

// After the course locks: the courses' resources ask them.
void InitialiserExterieurRelationsCours() { BrancherExterieurRelationsCours(ContextePlanning()); }
void FinaliserExterieurRelationsCours() { DebrancherExterieurRelationsCours(ContextePlanning()); }

void InitialiserRegroupementCours() { InstallerModuleRegroupementCours(ContextePlanning()); }
void FinaliserRegroupementCours() { RetirerModuleRegroupementCours(ContextePlanning()); }

void InitialiserRelationPartition() { InstallerModuleRelationPartition(ContextePlanning()); }
void FinaliserRelationPartition() { RetirerModuleRelationPartition(ContextePlanning()); }

// The placement engine, once the subjects and the course locks it asks are in.
void InitialiserPlacement() { BrancherPlacement(ContextePlanning()); }
void FinaliserPlacement() { DebrancherPlacement(ContextePlanning()); }

// The course commands come last: they need every table they change.
void InitialiserCommandesCours() {
  BrancherCommandesCours(ContextePlanning());
  // The course upgrade of bases below 4.0.3 read with the first preference
  // option is not built: such a base is read without it, and the log says so.
  EnregistrerEtapeApresLecture(16, [] {
    if (VersionInferieureA(GlobalesBase().VersionBaseCourante, {4, 0, 3}) &&
        ContextePlanning().Parametres.OptionPreferences1)
      EcrireLogDebug(TexteSansMiseANiveauCours());
  });
}
void FinaliserCommandesCours() { DebrancherCommandesCours(ContextePlanning()); }

// Once the course commands are in: their placement seam, the engine's
// compaction and splitting, the marking of changed weeks.
void InitialiserPlacementCours() { BrancherPlacementCours(ContextePlanning()); }
void FinaliserPlacementCours() { DebrancherPlacementCours(ContextePlanning()); }

const TModule kModules[] = {
    {"SupMatiere", &InitialiserMatiere, &FinaliserMatiere},
    {"SupMemoCours", &InitialiserMemoCours, &FinaliserMemoCours},
    {"SupProtectionCours", &InitialiserProtectionCours, &FinaliserProtectionCours},
    {"SupExterieurRelationsCours", &InitialiserExterieurRelationsCours, &FinaliserExterieurRelationsCours},
    {"SupRelationPartition", &InitialiserRelationPartition, &FinaliserRelationPartition},
    {"SupRegroupementCours", &InitialiserRegroupementCours, &FinaliserRegroupementCours},
    {"SupPlacement", &InitialiserPlacement, &FinaliserPlacement},
    {"SupCommandesCours", &InitialiserCommandesCours, &FinaliserCommandesCours},
    {"SupPlacementCours", &InitialiserPlacementCours, &FinaliserPlacementCours},
};

}  // namespace

String TexteSansMiseANiveauCours() {
  return "Base antérieure à 4.0.3 lue sans la mise à niveau de ses cours (option de préférences 1)"_cp;
}

std::span<const TModule> ModulesPlanningEntites() { return kModules; }

void InstallerModulesPlanning(TExecuteurModules& modules) {
  modules.Initialiser(ModulesPlanningBase());
  modules.Initialiser(ModulesPlanningTables());
  modules.Initialiser(ModulesPlanningEntites());
}
