/*
 * Connects the small tables (titles, statuses, places, typologies, sites) to the modules whose
 * records refer to them. One shared object implements their reference interfaces: Relier sets or
 * withdraws it in each module present. Replacement calls are then passed on to the resources,
 * students or courses, and the sites can question the current course. The object looks modules up
 * at the time of each call, through the process's context, whatever context was given when
 * connecting.
 */
#include "planning/tables/Liaisons.h"

#include "database/translation/Dictionnaire.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ReglagesBase.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/Ressource.h"

namespace {

// Each reference pointed at `liaisons`, or taken back when it still is.
template <class Interface>
void Brancher(Interface*& reference, Interface* liaisons, bool brancher) {
  // Disconnecting clears a reference only if it still points here, so one that a caller has since
  // set to another object survives.
  if (brancher)
    reference = liaisons;
  else if (reference == liaisons)
    reference = nullptr;
}

void Relier(TContextePlanning& contexte, bool brancher) {
  TLiaisonsPlanning& l = LiaisonsPlanning();
  // A module missing from the context is skipped, so the modules must be installed before they are
  // connected. The interface is named in each call because the module's pointer and &l have
  // different types, from which the template could not deduce one.
  if (auto* civilites = ModulePlanning<TModuleCivilite>(contexte, kGenreTableCivilite))
    Brancher<IReferencesCivilite>(civilites->References, &l, brancher);
  if (auto* statuts = ModulePlanning<TModuleStatut>(contexte, kGenreTableStatut))
    Brancher<IReferencesStatut>(statuts->References, &l, brancher);
  // Does not use Brancher, which would leave a null reference on disconnection.
  if (auto* lieux = ModulePlanning<TModuleLieu>(contexte, kGenreTableLieu)) {
    // The students' own answer comes back when the wiring goes.
    if (brancher)
      lieux->References = &l;
    else if (lieux->References == &l)
      lieux->References = ModulePlanning<TModuleEleve>(contexte, kGenreTableEleve);
  }
  if (auto* typologies = ModulePlanning<TModuleTypologieCours>(contexte, kGenreTableTypologieCours))
    Brancher<IReferencesTypologies>(typologies->References, &l, brancher);
  // Three references are set here: one on the table's module and two on the Sites object it holds.
  if (auto* sites = ModulePlanning<TModuleSite>(contexte, kGenreTableSites)) {
    Brancher<IReferencesSites>(sites->References, &l, brancher);
    Brancher<IParametresBaseSites>(sites->Sites().ParametresBase, &l, brancher);
    Brancher<ICoursSites>(sites->Sites().Cours, &l, brancher);
  }
}

}  // namespace

TLiaisonsPlanning& LiaisonsPlanning() {
  // Static, so that the address given on connection is the one compared on disconnection, and
  // stays valid for modules that still hold it.
  static TLiaisonsPlanning liaisons;
  return liaisons;
}

void BrancherLiaisonsPlanning(TContextePlanning& contexte) { Relier(contexte, true); }
void DebrancherLiaisonsPlanning(TContextePlanning& contexte) { Relier(contexte, false); }

void TLiaisonsPlanning::RemplacerCiviliteDesRessources(TNumeroArticle civilite, TNumeroArticle remplacement) {
  // As in the forwards that follow, the call does nothing, and reports nothing, when the target
  // module does not exist.
  if (TModuleRessource* ressources = ModuleRessource()) ressources->RemplacerCivilite(civilite, remplacement);
}

void TLiaisonsPlanning::RemplacerStatutDesProfesseurs(TNumeroArticle statut, TNumeroArticle remplacement) {
  if (TModuleRessource* ressources = ModuleRessource()) ressources->RemplacerStatutDesProfesseurs(statut, remplacement);
}

void TLiaisonsPlanning::RemplacerLieuDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) {
  // Place numbers are replaced through three separate calls, this one and the two below. Each
  // covers one use, so a full replacement needs them all.
  if (TModuleEleve* eleves = ModuleEleve()) eleves->RemplacerLieuDesEleves(lieu, remplacement);
}

void TLiaisonsPlanning::RemplacerVilleDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) {
  if (TModuleEleve* eleves = ModuleEleve()) eleves->RemplacerVilleDesEleves(lieu, remplacement);
}

void TLiaisonsPlanning::RemplacerVilleDesEnseignants(TNumeroArticle lieu, TNumeroArticle remplacement) {
  if (TModuleRessource* ressources = ModuleRessource()) ressources->RemplacerVilleDesEnseignants(lieu, remplacement);
}

void TLiaisonsPlanning::ChangerSiteDesRessources(TNumeroArticle site, TNumeroArticle remplacement) {
  if (TModuleRessource* ressources = ModuleRessource()) ressources->RemplacerSite(site, remplacement);
}

// Only deletions call it, over every week: a course lies wholly inside
// weeks 1 to 52, so no course is split between two sites.
void TLiaisonsPlanning::ChangerSiteDesCours(TNumeroArticle site, TNumeroArticle remplacement,
                                            const TypeDomaineHebdomadaire&) {
  if (TModuleCours* cours = ModuleCours()) cours->RemplacerSiteDesCours(site, remplacement);
}

void TLiaisonsPlanning::RemplacerTypologieDesCours(TNumeroArticle typologie, TNumeroArticle remplacement) {
  if (TModuleCours* cours = ModuleCours()) cours->RemplacerTypologieDesCours(typologie, remplacement);
}

std::int32_t TLiaisonsPlanning::PlacesParHeure() {
  // Gives 0 without a context, a value callers must expect before dividing by it.
  return ContextePlanningExiste() ? ContextePlanning().Grille.PlacesParHeure : 0;
}

std::string TLiaisonsPlanning::LibelleTypologieParDefaut() { return TraduireCle("SupAffTypologieCoursParDefaut"); }

// The interface's request goes to the function that saves the base's parameters as a whole;
// nothing is kept here.
void TLiaisonsPlanning::EnregistrerParametres() { EnregistrerParametresBase(); }

TNumeroArticle TLiaisonsPlanning::SiteCoursCourant() {
  TModuleCours* cours = ModuleCours();
  TModuleSite* sites = ModulePlanning<TModuleSite>(ContextePlanning(), kGenreTableSites);
  // Number 0 also answers when there is no current course, so the caller cannot tell that from a
  // course on the default site.
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0) return TNumeroArticle();
  const TNumeroArticle site(std::uint32_t(cours->ArticleCourant().Site));
  // The default site is reported as 0: if it is number 7, a course on 7 gives 0 and one on 9 gives
  // 9. Without the sites' module the number is returned as stored.
  if (sites && site == sites->Sites().SiteParDefaut(1)) return TNumeroArticle();
  return site;
}

TypeDomaineHebdomadaire TLiaisonsPlanning::DomaineCoursCourant() {
  TModuleCours* cours = ModuleCours();
  // A missing table gives a default-built domain instead of a failure.
  return cours && cours->Table() ? cours->ArticleCourant().Domaine : TypeDomaineHebdomadaire{};
}

TypeDomaineHebdomadaire TLiaisonsPlanning::DomainePotentielCoursCourant() {
  TModuleCours* cours = ModuleCours();
  // Same rule as above, but read from the Potentiel field instead of the weeks in Domaine.
  return cours && cours->Table() ? cours->ArticleCourant().Potentiel : TypeDomaineHebdomadaire{};
}

std::vector<ICoursSites::TSalle> TLiaisonsPlanning::SallesCoursCourant(const TypeDomaineHebdomadaire& semaines) {
  std::vector<TSalle> salles;
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  // Both modules are needed, the relations for the walk and the resources for each room's site;
  // without either the list is empty.
  if (!relations || !ressources) return salles;
  // Copy by copy, each relation tested on its own weeks.
  relations->ParcourirRessourcesCours(
      [&] {
        const TArticleRelationCours& a = relations->ArticleCourant();
        // For weeks 1 to 10, a room related in weeks 8 to 20 is listed and one in 12 to 20 is not.
        // The entry carries the relation's full weeks, 8 to 20, not the shared part, and a room
        // with two such relations appears twice, told apart by relation number.
        if (a.Genre == GR_Salle && SemainesSeRencontrent(a.Semaines, semaines))
          salles.push_back({TNumeroArticle(a.Ressource), relations->NumeroCourant(),
                            ressources->SiteDeSalle(TNumeroArticle(a.Ressource)), a.Semaines});
        return false;
      },
      semaines, true, true);
  return salles;
}
