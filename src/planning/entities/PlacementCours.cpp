#include "planning/entities/PlacementCours.h"

#include "database/TableXi.h"
#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/TablesBase.h"
#include "planning/entities/CompactageCours.h"
#include "planning/placement/PoserCours.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Groupes.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/TraiterRessource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

TPlacementCommandes& PlacementCommandes() {
  static TPlacementCommandes placement;
  return placement;
}

TCoursRessourceMarques& CoursRessourceMarques() {
  static TCoursRessourceMarques marques;
  return marques;
}

}  // namespace

// --- the modified weeks of the resources

void MarquerSemainesModifieesRessourcesCoursCourant(std::uint8_t mode, const Semaines& semaines, bool forcer) {
  TModuleCours* cours = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  if (!cours || !relations || !ressources || !cours->Table() || cours->NumeroCourant().Valeur == 0) return;
  if (!forcer && !EtatCoursPlace(cours->ArticleCourant().Etat)) return;
  TCurseurSauve gardeRessource(ressources);
  const bool autresClasses = ContextePlanning().Parametres.LienSelonAutresClasses;
  relations->ParcourirRessourcesCours(
      [&] {
        const Semaines s =
            mode == 1 ? relations->ArticleCourant().Semaines : InterSemaines(relations->ArticleCourant().Semaines, semaines);
        if (s.EstVide()) return false;
        TraiterRessourceCouranteMethode(true, autresClasses, nullptr, [&](void*) {
          ressources->ModifierDomaineModifie(true, s);
          return false;
        });
        return false;
      },
      Semaines::Tous(), true, true);
}

void MarquerSemainesModifieesListeCours(const std::vector<TNumeroArticle>& liste) {
  TModuleCours* cours = ModuleCours();
  if (!cours) return;
  TCurseurSauve garde(cours);
  for (TNumeroArticle n : liste)
    if (cours->AllerACours(n)) MarquerSemainesModifieesRessourcesCoursCourant(1, Semaines{}, false);
}

void TCoursRessourceMarques::MarquerCoursDeRessource(TNumeroArticle ressource) {
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  TModuleCours* cours = ModuleCours();
  if (!relations || !ressources || !cours) return;
  std::vector<TNumeroArticle> liste;
  {
    TCurseurSauve garde(ressources);
    if (!ressources->AllerARessource(ressource)) return;
    relations->ParcourirCoursRessource([&] { return liste.push_back(cours->NumeroCourant()), false; }, false, true,
                                       true, Semaines::Tous());
  }
  MarquerSemainesModifieesListeCours(liste);
}

// --- the course commands' seam

void TPlacementCommandes::PoserCoursCourant(std::uint8_t etat, std::int32_t place, const Semaines& semaines,
                                            std::uint8_t etatsFilsRetenus, bool conflitSeules,
                                            const Semaines& evaluation) {
  TOptionsPoser options;
  options.EtatsFilsRetenus = etatsFilsRetenus;
  options.SemainesEnConflitSeules = conflitSeules;
  ::PoserCoursCourant(0, etat, 1, place, semaines, options, evaluation, nullptr, false);
}

void TPlacementCommandes::CompacterCoursCourant() { CompactageCours().Compacter(false, 0); }
void TPlacementCommandes::SuspendreCompactage() { CompactageCours().SuspendreCompactage(); }
void TPlacementCommandes::ReprendreCompactage() { CompactageCours().ReprendreCompactage(); }

bool TPlacementCommandes::FractionnerCours(const Semaines& semaines) {
  TModuleCours* cours = ModuleCours();
  if (!cours) return false;
  std::int32_t premier = 0, second = 0;
  const std::int32_t n = TMethodesDomaine::NombreSemaines(semaines);
  if (!CompactageCours().FractionnerCours(semaines, n, semaines, premier, second)) return false;
  return cours->AllerACours(TNumeroArticle(std::uint32_t(premier)));
}

void TPlacementCommandes::RecalculerCoursPereDepuisFils() { CompactageCours().RecalculerCoursPere(); }

void TPlacementCommandes::ModifierPeriodeCours(const TModificationPeriodeCours& modification) {
  if (TCommandesCours* commandes = CommandesCours()) commandes->EcrirePeriodeCoursCourant(modification);
}

void TPlacementCommandes::VerifierGroupesCoursCourant() { ::VerifierGroupesCoursCourant(true); }

// --- installation

void BrancherPlacementCours(TContextePlanning& contexte) {
  BrancherCompactage(contexte);
  if (TCommandesCours* commandes = CommandesCours(); commandes && !commandes->Placement)
    commandes->Placement = &PlacementCommandes();
  if (TModuleRessource* ressources = ModuleRessource(); ressources && !ressources->Cours)
    ressources->Cours = &CoursRessourceMarques();
  // Bases older than 3.1.0 compact every father once after they are read.
  EnregistrerEtapeApresLecture(10, [] {
    if (VersionInferieureA(GlobalesBase().VersionBaseCourante, {3, 1, 0})) CompactageCours().CompacterTousLesCoursPeres();
  });
}

void DebrancherPlacementCours(TContextePlanning& contexte) {
  if (TModuleRessource* ressources = ModuleRessource(); ressources && ressources->Cours == &CoursRessourceMarques())
    ressources->Cours = nullptr;
  if (TCommandesCours* commandes = CommandesCours(); commandes && commandes->Placement == &PlacementCommandes())
    commandes->Placement = nullptr;
  DebrancherCompactage(contexte);
}

// --- the workers of the course commands' table

bool TCommandesCours::ExecuterCompactage(TRequete& r) {
  if (r.Code == CM_COMPACTER_COURS) return CompactageCours().CompacterCours(r.Cours);
  CompactageCours().CompacterListe(r.Liste);
  return true;
}
