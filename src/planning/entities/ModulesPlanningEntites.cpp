#include "planning/entities/ModulesPlanningEntites.h"

#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LogDebug.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/base/TablesBase.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/entities/ExterieurRelationsCours.h"
#include "planning/entities/LiaisonsApports.h"
#include "planning/entities/LibelleRessource.h"
#include "planning/entities/LiaisonsCours.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/MemoCours.h"
#include "planning/entities/EntitesPlacement.h"
#include "planning/entities/PlacementCours.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/entities/RelationMatieres.h"
#include "planning/entities/RelationApportPeriode.h"
#include "planning/entities/RelationPartition.h"
#include "planning/entities/RelationRessourceMatiere.h"
#include "planning/entities/VerificationBase.h"
#include "planning/placement/GenerationSalles.h"
#include "planning/placement/ModificationPresence.h"
#include "planning/tables/Cours.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "planning/tables/Ressource.h"

namespace {

void InitialiserMatiere() { InstallerModuleMatiere(ContextePlanning()); }
void FinaliserMatiere() { FinaliserModuleTable(MC_Matiere, kGenreTableMatiere); }
void InitialiserRelationMatieres() { InstallerModuleRelationMatieres(ContextePlanning()); }
void FinaliserRelationMatieres() {
  if (ContextePlanningExiste()) RetirerModuleRelationMatieres(ContextePlanning());
}
void InitialiserRelationRessourceMatiere() { InstallerModuleRelationRessourceMatiere(ContextePlanning()); }
void FinaliserRelationRessourceMatiere() {
  if (ContextePlanningExiste()) RetirerModuleRelationRessourceMatiere(ContextePlanning());
}
// The two label tables; a new resource gets the empty label of its genre's
// table. Bases older than 2.0.9 (class labels) or 3.0.99 (room labels) may
// hold resources without one: each gets its empty label once the base is read.
void InitialiserLibelles() {
  TContextePlanning& contexte = ContextePlanning();
  InstallerModuleLibelleRessource(contexte, false);
  InstallerModuleLibelleRessource(contexte, true);
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->CreerLibelleRessource = [](TNumeroArticle ressource) {
      for (TModuleLibelleRessource* l : {ModuleLibelleClasse(), ModuleLibelleSalle()})
        if (l && l->Table()) l->AffecterLibelle(ressource, "");
    };
  EnregistrerEtapeApresLecture(16, [] {
    const TypeVersion& version = GlobalesBase().VersionBaseCourante;
    if (TModuleLibelleRessource* l = ModuleLibelleClasse(); l && VersionInferieureA(version, {2, 0, 9}))
      l->CompleterLibelles();
    if (TModuleLibelleRessource* l = ModuleLibelleSalle(); l && VersionInferieureA(version, {3, 0, 99}))
      l->CompleterLibelles();
  });
}
void FinaliserLibelles() {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->CreerLibelleRessource = nullptr;
  RetirerModuleLibelleRessource(contexte, true);
  RetirerModuleLibelleRessource(contexte, false);
}
void InitialiserApportMatiere() { InstallerModuleApportMatiere(ContextePlanning()); }
void FinaliserApportMatiere() {
  if (ContextePlanningExiste()) RetirerModuleApportMatiere(ContextePlanning());
}
void InitialiserRelationApportPeriode() { InstallerModuleRelationApportPeriode(ContextePlanning()); }
void FinaliserRelationApportPeriode() {
  if (ContextePlanningExiste()) RetirerModuleRelationApportPeriode(ContextePlanning());
}
// Once the contributions and their periods are in: what the tables below ask of them.
void InitialiserLiaisonsApports() { LiaisonsApports().Brancher(ContextePlanning()); }
void FinaliserLiaisonsApports() {
  if (ContextePlanningExiste()) LiaisonsApports().Debrancher(ContextePlanning());
}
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
// The resolution of room groups into rooms, which module 0x24 runs.
void InitialiserResso() { InstallerGenerationSalles(true); }
void FinaliserResso() { InstallerGenerationSalles(false); }
// The period and presence changes of courses (module 0x1c).
void InitialiserDomaine() {
  EnregistrerExecuteurDomaine(true);
  EnregistrerEtapeApresLecture(15, [] {
    const TypeVersion& v = GlobalesBase().VersionBaseCourante;
    if (!VersionInferieureA(v, {6, 0, 3, 1}) && VersionInferieureA(v, {6, 0, 6})) CompleterPresencesCoursMobiles();
  });
}
void FinaliserDomaine() { EnregistrerExecuteurDomaine(false); }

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

// The consistency tests walk every table and call the course operations:
// they come once everything else is in.
void InitialiserTests() { BrancherVerificationBase(ContextePlanning()); }
void FinaliserTests() {
  if (ContextePlanningExiste()) DebrancherVerificationBase(ContextePlanning());
}

const TModule kModules[] = {
    {"SupMatiere", &InitialiserMatiere, &FinaliserMatiere},
    {"SupRelationMatieres", &InitialiserRelationMatieres, &FinaliserRelationMatieres},
    {"SupRelationRessourceMatiere", &InitialiserRelationRessourceMatiere, &FinaliserRelationRessourceMatiere},
    {"SupLibelles", &InitialiserLibelles, &FinaliserLibelles},
    {"SupApportMatiere", &InitialiserApportMatiere, &FinaliserApportMatiere},
    {"SupRelationApportPeriode", &InitialiserRelationApportPeriode, &FinaliserRelationApportPeriode},
    {"SupLiaisonsApports", &InitialiserLiaisonsApports, &FinaliserLiaisonsApports},
    {"SupMemoCours", &InitialiserMemoCours, &FinaliserMemoCours},
    {"SupProtectionCours", &InitialiserProtectionCours, &FinaliserProtectionCours},
    {"SupExterieurRelationsCours", &InitialiserExterieurRelationsCours, &FinaliserExterieurRelationsCours},
    {"SupRelationPartition", &InitialiserRelationPartition, &FinaliserRelationPartition},
    {"SupRegroupementCours", &InitialiserRegroupementCours, &FinaliserRegroupementCours},
    {"SupPlacement", &InitialiserPlacement, &FinaliserPlacement},
    {"SupResso", &InitialiserResso, &FinaliserResso},
    {"SupDomaine", &InitialiserDomaine, &FinaliserDomaine},
    {"SupCommandesCours", &InitialiserCommandesCours, &FinaliserCommandesCours},
    {"SupPlacementCours", &InitialiserPlacementCours, &FinaliserPlacementCours},
    {"SupTests", &InitialiserTests, &FinaliserTests},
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
