#include "planning/tables/ModulesPlanningTables.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "network/bases/NetGlobales.h"
#include "kernel/system/Fichiers.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/base/ReglagesBase.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/Calendrier.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Discipline.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/Famille.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/Liaisons.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Module.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Pays.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/PublicationSurInternet.h"
#include "planning/tables/ComposantesGroupe.h"
#include "planning/tables/GroupeDeSalles.h"
#include "planning/tables/ProtectionRessource.h"
#include "planning/tables/Quotite.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/SaisiesWeb.h"
#include "planning/tables/ReverificationPlacement.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/SousFamille.h"
#include "planning/tables/Statut.h"
#include "planning/tables/TypologieCours.h"

namespace {

void InitialiserCivilite() { InstallerModuleCivilite(ContextePlanning()); }
void FinaliserCivilite() { FinaliserModuleTable(MC_Civilite, kGenreTableCivilite); }
void InitialiserPonderation() { InstallerModulePonderation(ContextePlanning()); }
void FinaliserPonderation() { FinaliserModuleTable(MC_Ponderation, kGenreTablePonderation); }
void InitialiserJourFerie() {
  InstallerModuleJourFerie(ContextePlanning());
  // Bases older than 2.0.14 kept adjoining holiday periods apart.
  EnregistrerEtapeApresLecture(16, [] {
    if (TModuleJourFerie* module = ModuleJourFerie();
        module && VersionInferieureA(GlobalesBase().VersionBaseCourante, {2, 0, 14}))
      module->FusionnerJoursFeries();
  });
}
void FinaliserJourFerie() { FinaliserModuleTable(MC_JourFerie, kGenreTableJourFerie); }
void InitialiserModaliteAdmission() { InstallerModuleModaliteAdmission(ContextePlanning()); }
void FinaliserModaliteAdmission() { FinaliserModuleTable(MC_ModaliteAdmission, kGenreTableModaliteAdmission); }
void InitialiserPays() { InstallerModulePays(ContextePlanning()); }
void FinaliserPays() { FinaliserModuleTable(MC_Pays, kGenreTablePays); }
void InitialiserLieu() { InstallerModuleLieu(ContextePlanning()); }
void FinaliserLieu() { FinaliserModuleTable(MC_Lieu, kGenreTableLieu); }
void InitialiserEleve() { InstallerModuleEleve(ContextePlanning()); }
void FinaliserEleve() { FinaliserModuleTable(MC_Eleve, kGenreTableEleve); }
void InitialiserFamille() {
  InstallerModuleFamille(ContextePlanning());
  // Bases older than 5.0.99 had a CFA family without the CFA switch.
  EnregistrerEtapeApresLecture(6, [] {
    if (TModuleFamille* module = ModuleFamille();
        module && VersionInferieureA(GlobalesBase().VersionBaseCourante, {5, 0, 99}) && module->ChercherFamille(0, "CFA"))
      TReglagesBase(ContextePlanning()).ModifierBooleen(0x80010E00, true);
  });
}
void FinaliserFamille() {
  if (ContextePlanningExiste()) ContextePlanning().CreerFamillesParDefaut = nullptr;
  FinaliserModuleTable(MC_Famille, kGenreTableFamille);
}
void InitialiserCalendrier() { InstallerModuleCalendrier(ContextePlanning()); }
void FinaliserCalendrier() { FinaliserModuleTable(MC_Calendrier, kGenreTableCalendrier); }
// Under the CFA with weekly contributions (a base read in that state): the
// contributions become yearly, each teacher's service times 52 and its first
// component that service; the records are rewritten without telling anyone.
void RendreServicesAnnuelsSousCFA() {
  TContextePlanning& ctx = ContextePlanning();
  TModuleRessource* module = ModuleRessource();
  if (!ctx.Parametres.ActivationCFA || ctx.Parametres.ApportProfesseurAnnuel) return;
  ctx.Parametres.ApportProfesseurAnnuel = true;
  if (module && module->Table())
    module->ParcourirRessourcesDuGenre(GR_Professeur, [module] {
      TArticleRessource& a = module->Article();
      // A service past what 32 bits hold in a year stops at their bound.
      const std::int64_t annuel = std::int64_t(a.QuotiteService) * 52;
      a.QuotiteService = std::int32_t(std::clamp<std::int64_t>(annuel, INT32_MIN, INT32_MAX));
      a.QuotiteT1 = a.QuotiteService;
      XiModifier(module->Table());
      return false;
    });
  if (ctx.Application) ctx.Application->DebuterSessionDeTravail();
}

void InitialiserRessource() {
  InstallerModuleRessource(ContextePlanning());
  // Bases older than 3.1.0 whose publication file is gone publish every
  // week of every resource again.
  EnregistrerEtapeApresLecture(10, [] {
    TModuleRessource* module = ModuleRessource();
    if (!module || !VersionInferieureA(GlobalesBase().VersionBaseCourante, {3, 1, 0})) return;
    const String& fichier = ContextePlanning().Parametres.FichierRacineHTML;
    if (fichier.empty() || !TFile::Existe(fichier)) module->ReinitialiserDomainesRessources();
  });
  // A base under the CFA whose contributions were weekly counts them per
  // year from now on.
  EnregistrerEtapeApresLecture(8, [] { RendreServicesAnnuelsSousCFA(); });
  // Under the CFA each teacher's service is the sum of its parts, before
  // the partitions take their colours at the same step.
  EnregistrerEtapeApresLecture(20, [] {
    if (TModuleRessource* module = ModuleRessource()) module->EquilibrerServicesEnseignants();
  });
}
void FinaliserRessource() { FinaliserModuleTable(MC_Ressource, kGenreTableRessource); }
void InitialiserPartition() {
  InstallerModulePartition(ContextePlanning());
  // Every class's partitions take the alternate colours again.
  EnregistrerEtapeApresLecture(20, [] {
    TModulePartition* partitions = ModulePartition();
    TModuleRessource* ressources = ModuleRessource();
    if (!partitions || !ressources) return;
    ressources->ParcourirRessourcesDuGenre(GR_Classe, [partitions] {
      partitions->AlternerCouleursParties(true);
      return false;
    });
  });
  // Bases older than 2.0.18 could keep the partitions of a deleted class.
  EnregistrerEtapeApresLecture(18, [] {
    if (TModulePartition* module = ModulePartition();
        module && VersionInferieureA(GlobalesBase().VersionBaseCourante, {2, 0, 18}))
      module->SupprimerPartitionsOrphelines();
  });
}
void FinaliserPartition() {
  if (ContextePlanningExiste()) RetirerModulePartition(ContextePlanning());
}
void InitialiserRelationRessource() {
  InstallerModuleRelationRessource(ContextePlanning());
  // Bases older than 2.0.9 could relate a part of a named partition with a
  // part of the unnamed one.
  EnregistrerEtapeApresLecture(3, [] {
    TModuleRelationRessource* module = ModuleRelationRessource();
    if (!module || !module->Table() || !VersionInferieureA(GlobalesBase().VersionBaseCourante, {2, 0, 9})) return;
    module->ParcourirRelationsRessource([module] {
      const TArticleRelationRessource& a = module->ArticleCourant();
      if ((a.Genre1 == GR_PartieNommee && a.Genre2 == GR_PartieSansNom) ||
          (a.Genre1 == GR_PartieSansNom && a.Genre2 == GR_PartieNommee))
        module->SupprimerRelationRessourceCourante();
      return false;
    });
  });
}
void FinaliserRelationRessource() {
  if (ContextePlanningExiste()) RetirerModuleRelationRessource(ContextePlanning());
}
void InitialiserSousFamille() { InstallerModuleSousFamille(ContextePlanning()); }
void FinaliserSousFamille() { FinaliserModuleTable(MC_SousFamille, kGenreTableSousFamille); }
void InitialiserTypologieCours() { InstallerModuleTypologieCours(ContextePlanning()); }
void FinaliserTypologieCours() { FinaliserModuleTable(MC_TypologieCours, kGenreTableTypologieCours); }
void InitialiserCursus() { InstallerModuleCursus(ContextePlanning()); }
void FinaliserCursus() { FinaliserModuleTable(MC_Cursus, kGenreTableCursus); }
void InitialiserModule() {
  InstallerModuleModule(ContextePlanning());
  // One registration, so that the contributions' upgrade runs first.
  EnregistrerEtapeApresLecture(12, [] {
    if (TModuleModule* modules = ModuleModule(); modules && modules->ConvertirApportsMatiere &&
                                                 VersionInferieureA(GlobalesBase().VersionBaseCourante, {5, 0, 1}))
      modules->ConvertirApportsMatiere();
    ActiverModulesEtCursusApresLecture(ContextePlanning());
  });
}
void FinaliserModule() { FinaliserModuleTable(MC_Module, kGenreTableModule); }
void InitialiserRelationCursusModule() { InstallerModuleRelationCursusModule(ContextePlanning()); }
void FinaliserRelationCursusModule() { FinaliserModuleTable(MC_RelationCursusModule, kGenreTableRelationCursusModule); }
void InitialiserRelationFamille() {
  InstallerModuleRelationFamille(ContextePlanning());
  // The relations without element go, and the parts of the classes of the
  // older bases get their classes' families.
  EnregistrerEtapeApresLecture(2, [] {
    if (TModuleRelationFamille* module = ModuleRelationFamille()) module->ApresLecture();
  });
}
void FinaliserRelationFamille() { FinaliserModuleTable(MC_RelationFamille, kGenreTableRelationFamille); }
void InitialiserRelationRessourceEleve() { InstallerModuleRelationRessourceEleve(ContextePlanning()); }
void FinaliserRelationRessourceEleve() {
  FinaliserModuleTable(MC_RelationRessourceEleve, kGenreTableRelationRessourceEleve);
}
void InitialiserStatut() { InstallerModuleStatut(ContextePlanning()); }
void FinaliserStatut() { FinaliserModuleTable(MC_Statut, kGenreTableStatut); }
void InitialiserSites() { InstallerModulesSites(ContextePlanning()); }
void FinaliserSites() {
  if (ContextePlanningExiste()) RetirerModulesSites(ContextePlanning());
}
void InitialiserLiensPartie() {
  InstallerModuleLiensPartie(ContextePlanning());
  // Bases older than 4.0.99 held the links between parts as relations
  // between resources.
  EnregistrerEtapeApresLecture(11, [] {
    if (TModuleLiensPartie* module = ModuleLiensPartie();
        module && VersionInferieureA(GlobalesBase().VersionBaseCourante, {4, 0, 99}))
      module->ConvertirRelationsEntreParties();
  });
}
void FinaliserLiensPartie() { FinaliserModuleTable(MC_LiensPartie, kGenreTableLiensPartie); }
void InitialiserCours() {
  InstallerModuleCours(ContextePlanning());
  // What the load changes in courses is the server's own: their stamps stay
  // those of the users' last changes. The suspension and the re-check of the
  // placements are one registration, so that nothing runs between them.
  EnregistrerEtapeApresLecture(9, [] {
    if (TModuleCours* cours = ModuleCours()) {
      cours->AutoriserMarquageCours(false);
      if (cours->ReverifierPlacementCours) cours->ReverifierPlacementCours();
    }
  });
  EnregistrerEtapeApresLecture(14, [] {
    if (TModuleCours* cours = ModuleCours()) cours->AutoriserMarquageCours(true);
  });
}
void FinaliserCours() { FinaliserModuleTable(MC_Cours, kGenreTableCours); }
void InitialiserProtectionRessource() { InstallerModuleProtectionRessource(ContextePlanning()); }
void FinaliserProtectionRessource() {
  if (!ContextePlanningExiste()) return;
  if (auto* r = ModulePlanning<TModuleRessource>(GT_Ressources))
    r->RetirerCascadeSuppression(kGenreTableProtectionRessource);
  FinaliserModuleTable(MC_ProtectionRessource, kGenreTableProtectionRessource);
}
// Bases before 2.0.96 kept no quota: every teacher gets its record.
void InitialiserQuotite() {
  InstallerModuleQuotite(ContextePlanning());
  EnregistrerEtapeApresLecture(4, [] {
    if (!VersionInferieureA(GlobalesBase().VersionBaseCourante, {2, 0, 96})) return;
    if (TModuleQuotite* quotites = ModuleQuotite()) quotites->CreerQuotitesTousEnseignants();
  });
}
void FinaliserQuotite() {
  if (ContextePlanningExiste()) RetirerModuleQuotite(ContextePlanning());
}
// The composition of groups changes the courses' resources: its commands
// live as long as the relations of courses.
void InitialiserRelationCours() {
  InstallerModuleRelationCours(ContextePlanning());
  EnregistrerExecuteurGroupe(ContextePlanning());
  EnregistrerExecuteurGroupeDeSalles(ContextePlanning());
}
void FinaliserRelationCours() {
  if (ContextePlanningExiste()) {
    ContextePlanning().Commandes.EnregistrerExecuteur(MC_Groupe, nullptr);
    RetirerExecuteurGroupeDeSalles(ContextePlanning());
  }
  FinaliserModuleTable(MC_RelationCours, kGenreTableRelationCours);
}
void InitialiserRelationParenteCours() { InstallerModuleRelationParenteCours(ContextePlanning()); }
void FinaliserRelationParenteCours() {
  if (ContextePlanningExiste()) RetirerModuleRelationParenteCours(ContextePlanning());
}
void InitialiserDisponibiliteRessource() {
  InstallerModuleDisponibiliteRessource(ContextePlanning());
  // The first room and the parts never hold unavailabilities of their own
  // (a part is unavailable where its class is); the groups' head counts
  // are the sums of their members'.
  EnregistrerEtapeApresLecture(5, [] {
    TModuleDisponibiliteRessource* disponibilites = ModuleDisponibiliteRessource();
    auto* ressources = ModulePlanning<TModuleRessource>(GT_Ressources);
    if (!disponibilites || !disponibilites->Table() || !ressources || !ressources->Table()) return;
    std::vector<TNumeroArticle> sans;
    {
      TCurseurSauve garde(ressources);
      if (ressources->ChercherPremiereRessourceDuGenre(GR_Salle)) sans.push_back(ressources->NumeroCourant());
      ressources->Parcourir([&] {
        if (EstPartie(ressources->ArticleCourant().Genre)) sans.push_back(ressources->NumeroCourant());
        return false;
      });
    }
    for (TNumeroArticle r : sans) disponibilites->SupprimerIndisponibilitesElement(r);
    if (auto* relations = ModulePlanning<TModuleRelationRessource>(GT_RelationsRessources);
        relations && relations->Table())
      relations->RecompterGroupes();
  });
  // A converted base: the records left without their element go.
  EnregistrerEtapeApresLecture(7, [] {
    TNetBase* base = ObtenirNetBase(0);
    if (!base || !base->EtatActif(EB_Conversion)) return;
    for (std::uint8_t selecteur : {kSelecteurCours, kSelecteurRessources})
      if (TModuleDisponibilite* d = ModuleDisponibilite(ContextePlanning(), selecteur))
        d->SupprimerIndisponibilitesOrphelines();
  });
}
void FinaliserDisponibiliteRessource() {
  if (ContextePlanningExiste()) RetirerModuleDisponibiliteRessource(ContextePlanning());
}
void InitialiserDisponibiliteCours() {
  InstallerModuleDisponibiliteCours(ContextePlanning());
  // The load's re-check of the placements; the room count is not managed
  // by any setting yet.
  if (TModuleCours* cours = ModuleCours())
    cours->ReverifierPlacementCours = [] {
      TNetBase* base = ObtenirNetBase(0);
      ReverifierPlacementCours(ContextePlanning(), base && base->EtatActif(EB_Conversion), false);
    };
}
void FinaliserDisponibiliteCours() {
  if (!ContextePlanningExiste()) return;
  if (TModuleCours* cours = ModuleCours()) cours->ReverifierPlacementCours = nullptr;
  RetirerModuleDisponibiliteCours(ContextePlanning());
}
void InitialiserPublicationSurInternet() { InstallerModulePublicationSurInternet(ContextePlanning()); }
void FinaliserPublicationSurInternet() {
  FinaliserModuleTable(MC_PublicationSurInternet, kGenreTablePublication);
}
void InitialiserSaisiesWeb() { InstallerModuleSaisiesWeb(ContextePlanning()); }
void FinaliserSaisiesWeb() {
  if (ContextePlanningExiste()) RetirerModuleSaisiesWeb(ContextePlanning());
}
void InitialiserDiscipline() { InstallerModuleDiscipline(ContextePlanning()); }
void FinaliserDiscipline() {
  if (ContextePlanningExiste()) ContextePlanning().ModuleDiscipline.reset();
}
// Once every table is there: what each asks of the others.
void InitialiserLiaisons() { BrancherLiaisonsPlanning(ContextePlanning()); }
void FinaliserLiaisons() {
  if (ContextePlanningExiste()) DebrancherLiaisonsPlanning(ContextePlanning());
}

// In the order of their kinds (the places after the countries, whose
// references they take); the disciplines, which have no kind, then the
// interfaces between the tables, last.
const TModule kModules[] = {
    {"SupCivilite", &InitialiserCivilite, &FinaliserCivilite},
    {"SupPonderation", &InitialiserPonderation, &FinaliserPonderation},
    {"SupCalendrier", &InitialiserCalendrier, &FinaliserCalendrier},
    {"SupJourFerie", &InitialiserJourFerie, &FinaliserJourFerie},
    {"SupModaliteAdmission", &InitialiserModaliteAdmission, &FinaliserModaliteAdmission},
    {"SupPays", &InitialiserPays, &FinaliserPays},
    {"SupLieu", &InitialiserLieu, &FinaliserLieu},
    {"SupEleve", &InitialiserEleve, &FinaliserEleve},
    {"SupFamille", &InitialiserFamille, &FinaliserFamille},
    {"SupSousFamille", &InitialiserSousFamille, &FinaliserSousFamille},
    {"SupTypologieCours", &InitialiserTypologieCours, &FinaliserTypologieCours},
    {"SupCursus", &InitialiserCursus, &FinaliserCursus},
    {"SupModule", &InitialiserModule, &FinaliserModule},
    {"SupStatut", &InitialiserStatut, &FinaliserStatut},
    {"SupSites", &InitialiserSites, &FinaliserSites},
    {"SupRessource", &InitialiserRessource, &FinaliserRessource},
    {"SupPartition", &InitialiserPartition, &FinaliserPartition},
    {"SupRelationRessource", &InitialiserRelationRessource, &FinaliserRelationRessource},
    {"SupProtectionRessource", &InitialiserProtectionRessource, &FinaliserProtectionRessource},
    {"SupQuotite", &InitialiserQuotite, &FinaliserQuotite},
    {"SupLiensPartie", &InitialiserLiensPartie, &FinaliserLiensPartie},
    {"SupRelationCursusModule", &InitialiserRelationCursusModule, &FinaliserRelationCursusModule},
    {"SupRelationFamille", &InitialiserRelationFamille, &FinaliserRelationFamille},
    {"SupRelationRessourceEleve", &InitialiserRelationRessourceEleve, &FinaliserRelationRessourceEleve},
    {"SupCours", &InitialiserCours, &FinaliserCours},
    {"SupRelationCours", &InitialiserRelationCours, &FinaliserRelationCours},
    {"SupRelationParenteCours", &InitialiserRelationParenteCours, &FinaliserRelationParenteCours},
    {"SupDisponibiliteRessource", &InitialiserDisponibiliteRessource, &FinaliserDisponibiliteRessource},
    {"SupDisponibiliteCours", &InitialiserDisponibiliteCours, &FinaliserDisponibiliteCours},
    {"SupPublicationSurInternet", &InitialiserPublicationSurInternet, &FinaliserPublicationSurInternet},
    {"SupSaisiesWeb", &InitialiserSaisiesWeb, &FinaliserSaisiesWeb},
    {"SupDiscipline", &InitialiserDiscipline, &FinaliserDiscipline},
    {"SupLiaisons", &InitialiserLiaisons, &FinaliserLiaisons},
};

}  // namespace

std::span<const TModule> ModulesPlanningTables() { return kModules; }

void FinaliserModuleTable(std::uint8_t module, std::size_t genre) {
  if (!ContextePlanningExiste()) return;
  TContextePlanning& contexte = ContextePlanning();
  contexte.Commandes.EnregistrerExecuteur(module, nullptr);
  contexte.Modules[genre].reset();
}
