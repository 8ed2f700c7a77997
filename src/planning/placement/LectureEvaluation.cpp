/*
 * Fills one TEntreeEvaluation from the current course by walking the planning tables. The tables'
 * cursors are shared state: inside a walk, ArticleCourant and NumeroCourant mean the record the
 * walk stands on, so values needed after an inner walk are copied before it starts.
 * LireEntreeEvaluation resets the result, reads the course's own values, then the holidays and the
 * sites, and last visits the course's relations. The helpers turn whatever is current into plain
 * integers and week masks, which stay valid once the cursors have moved.
 */
#include "planning/placement/LectureEvaluation.h"

#include <algorithm>
#include <map>
#include <memory>

#include "database/TableXi.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/SitesUtilises.h"
#include "planning/tables/TraiterRessource.h"

namespace {

// Appends the unavailable ranges first, then the undesirable ones, to what the list already holds.
// A null module or element 0 adds nothing, so callers may pass either unchecked.
void AjouterPlages(TModuleDisponibilite* module, TNumeroArticle element, std::vector<TPlageEvaluation>& plages) {
  if (!module || !element.Valeur) return;
  for (std::uint8_t genre : {GI_Indisponible, GI_Indesirable})
    for (const TPlageIndisponibilite& p : module->Plages(element, genre))
      plages.push_back({p.Premiere, p.Derniere, genre, MasqueDe(p.Semaines)});
}

// The sites of the current course over all its weeks (its placed weeks
// when `domaine`, else its potential weeks, for a course that names its
// site); with `utilisateurs`, the rooms that put it on each.
std::vector<TSiteCours> SitesCoursCourant(TSites& sites, bool domaine, bool utilisateurs) {
  std::vector<TSiteCours> r;
  std::unique_ptr<TUsedSites> ensemble;
  sites.CreerSitesUtilises(ensemble, TypeDomaineHebdomadaire::Tous(), domaine, utilisateurs);
  ensemble->Parcourir([&](TNumeroArticle site, TUsedSite& entree) {
    TSiteCours s{std::int32_t(site.Valeur), MasqueDe(entree.Semaines), {}};
    int position = -1;
    const TUsedSite* u = nullptr;
    // The position starts at -1 and is advanced by UtilisateurSuivant until it answers false; u is
    // read only after a true answer. Users with resource number 0 are left out.
    while (entree.UtilisateurSuivant(position, u))
      if (u->Ressource().Valeur)
        s.Utilisateurs.push_back({std::int32_t(u->Ressource().Valeur), std::int32_t(u->Relation().Valeur),
                                  MasqueDe(u->Semaines)});
    r.push_back(std::move(s));
    return false;
  });
  return r;
}

// What the evaluation reads of the sites while they are in use.
void LireSites(TSites& sites, TSitesEvaluation& s) {
  const TContextePlanning& ctx = ContextePlanning();
  s.Actifs = true;
  s.PausesActives = sites.PausesActives();
  s.Pauses = sites.PausesUtilisees();
  s.MaxChangementsProfs = sites.MaxChangementsSite(0);
  s.MaxChangementsEleves = sites.MaxChangementsSite(2);
  s.PlacesParHeure = ctx.Grille.PlacesParHeure;
  const TJoursOuvres& jours = ctx.Parametres.JoursOuvres;
  const std::int32_t premier = jours.PremierJourOuvre(), nombre = jours.NombreJoursOuvres();
  // Maps the k-th worked day to its distance from the first one, held within 0 to 6; entries past
  // the number of worked days take their own index. Worked days 1, 2, 4 and 5 give 0, 1, 3, 4 and
  // then 4, 5, 6.
  for (std::int32_t k = 0; k < 7; ++k)
    s.DecalageJour[std::size_t(k)] = k < nombre ? std::clamp(jours.NiemeJourOuvre(k) - premier, 0, 6) : std::min(k, 6);
  // One record per ordered pair, the last read kept.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> trajets;
  TModuleTrajetSite& module = sites.ModuleTrajets();
  for (TNumeroArticle site : sites.ModuleSites().NumerosSites())
    module.ParcourirTrajetsDuSite(site, [&] {
      // Only records that start from the walked site are kept. The key is ordered, so a journey
      // from 3 to 5 and one from 5 to 3 stay two entries.
      const TArticleTrajetSite& a = module.ArticleCourant();
      if (a.Site1 == site.Valeur) trajets[{a.Site1, a.Site2}] = a.Valeur;
    });
  for (const auto& [paire, valeur] : trajets)
    s.Trajets.push_back({std::int32_t(paire.first), std::int32_t(paire.second), valeur});
  // The evaluated course is read over its potential weeks and with its users; the related courses,
  // in CoursLieCourant, over their placed weeks and without users.
  s.SitesCours = SitesCoursCourant(sites, false, true);
}

// The relation and its course, both current; with sites in use, the
// course's sites.
TCoursLie CoursLieCourant(std::int32_t coursEvalue, std::int32_t matiereEvaluee, TSites* sites = nullptr) {
  TModuleRelationCours& relations = *ModuleRelationCours();
  TModuleCours& cours = *ModuleCours();
  const TArticleRelationCours& r = relations.ArticleCourant();
  const TArticleCours& c = cours.ArticleCourant();
  TCoursLie l;
  l.Relation = std::int32_t(relations.NumeroCourant().Valeur);
  l.Cours = std::int32_t(r.Cours);
  l.Parente = c.Parente;
  l.Etat = c.Etat;
  l.Place = c.Place;
  l.Duree = c.Duree;
  l.Domaine = MasqueDe(c.Domaine);
  l.SemainesRelation = MasqueDe(r.Semaines);
  l.Matiere = c.Matiere;
  // Only a child has a father to compare with the evaluated course; for other courses the field
  // keeps its default.
  if (c.Parente == kCoursFils)
    if (TModuleRelationParenteCours* parente = ModuleRelationParenteCours())
      l.FilsDuCoursEvalue = std::int32_t(parente->NumeroCoursPere().Valeur) == coursEvalue;
  if (IEntitesPlacement* e = ContextePlacement().Entites) {
    l.Protege = e->CoursCourantProtege();
    l.MatiereLiee = e->MatieresLiees(matiereEvaluee, c.Matiere);
  }
  if (sites) l.Sites = SitesCoursCourant(*sites, true, false);
  return l;
}

// The courses of the current resource and, for a room group, of its rooms.
void CollecterCours(std::vector<TCoursLie>& cours, std::int32_t coursEvalue, std::int32_t matiere,
                    TSites* sites = nullptr) {
  TModuleRelationCours& relations = *ModuleRelationCours();
  // Shared by both walks below. Entries are not merged: a course reached through two relations
  // gives two entries, told apart by Relation.
  auto ajouter = [&] {
    cours.push_back(CoursLieCourant(coursEvalue, matiere, sites));
    return false;
  };
  relations.ParcourirCoursRessource(ajouter, true, true, false, TypeDomaineHebdomadaire::Tous());
  const TArticleRessource& r = ModuleRessource()->ArticleCourant();
  // Genre 5 with more than one room is a room group: the courses of its rooms are added after its
  // own. A single room stops at its own courses.
  if (r.Genre == 5 && r.NombreSalles > 1)
    relations.ParcourirSallesLiees([&] {
      relations.ParcourirCoursRessource(ajouter, true, true, false, TypeDomaineHebdomadaire::Tous());
      return false;
    });
}

}  // namespace

bool LireEntreeEvaluation(TEntreeEvaluation& e) {
  TModuleCours* modCours = ModuleCours();
  TModuleRelationCours* modRelations = ModuleRelationCours();
  TModuleRessource* modRessources = ModuleRessource();
  // Tested before the entry is reset, so a false answer leaves the caller's entry as it was.
  if (!modCours || !modCours->Table() || !XiNumeroCourant(modCours->Table())) return false;
  TContextePlanning& ctx = ContextePlanning();
  // A copy, not a reference: the walks below move the course cursor, and c.Potentiel is still
  // needed by the last of them.
  const TArticleCours c = modCours->ArticleCourant();
  e = TEntreeEvaluation{};
  e.Geometrie = TGeometriePlacement::DuContexte();
  e.PremiereDate = ctx.Parametres.PremiereDate;
  e.EspacementMinimumProfesseur = ctx.Parametres.EspacementMinimumProfesseur;
  e.EspacementMinimumClasse = ctx.Parametres.EspacementMinimumClasse;
  e.DureeServiceDemiPension = std::int32_t(ctx.Parametres.DemiPension.DureeService);
  e.GenresRessourcesDemiPension = ctx.Parametres.DemiPension.GenresRessources;
  e.Cours = std::int32_t(modCours->NumeroCourant().Valeur);
  e.Parente = c.Parente;
  e.Duree = c.Duree;
  e.Matiere = c.Matiere;
  e.Domaine = MasqueDe(c.Domaine);
  e.Potentiel = MasqueDe(c.Potentiel);
  // Without these entities the two maxima keep the defaults set by the reset above.
  if (IEntitesPlacement* entites = ContextePlacement().Entites)
    entites->MaximaMatiere(c.Matiere, e.MaxHeuresJourMatiere, e.MaxHeuresHebdoMatiere);
  if (TModuleDisponibiliteCours* d = ModuleDisponibiliteCours()) AjouterPlages(d, d->ElementCoursCourant(), e.PlagesCours);
  if (TModuleJourFerie* j = ModuleJourFerie(); j && j->Table())
    j->Parcourir([&] {
      e.JoursFeries.push_back({j->ArticleCourant().Debut, j->ArticleCourant().Fin});
      return false;
    });
  TSites* sites = InstanceSites();
  // Sites that exist but are not active count as absent: the null pointer also stops
  // CollecterCours from reading sites further down.
  if (sites && !sites->SitesActifs()) sites = nullptr;
  if (sites) LireSites(*sites, e.Sites);
  // Without relations or resources the entry still holds the course, its ranges, the holidays and
  // the sites, so this counts as success with no resource listed.
  if (!modRelations || !modRessources) return true;
  TModuleRelationRessource* liens = ModuleRelationRessource();
  // The evaluated course's rooms, for the room groups they belong to.
  std::vector<std::pair<TNumeroArticle, TMasqueSemaines>> salles;
  // Gathered before the main walk because sallesPropres needs the whole list whichever relation
  // comes first.
  modRelations->ParcourirRessourcesCoursDuGenre(5, [&] {
    salles.emplace_back(TNumeroArticle(modRelations->ArticleCourant().Ressource), MasqueDe(modRelations->ArticleCourant().Semaines));
    return false;
  }, TypeDomaineHebdomadaire::Tous(), true);
  // Gives one week mask for each of the course's rooms that belongs to the group, leaving out the
  // group's own relation. If a course names group 20 and its rooms 21 and 22, the answer for 20 is
  // two masks, those of 21 and 22. Without the resource relations it is empty.
  auto sallesPropres = [&](TNumeroArticle groupe) {
    std::vector<TMasqueSemaines> propres;
    if (liens)
      for (const auto& [salle, semaines] : salles)
        if (salle != groupe && liens->GroupeDeSallesDeSalle(salle) == groupe) propres.push_back(semaines);
    return propres;
  };
  const bool autresClasses = ctx.Parametres.LienSelonAutresClasses;
  // One entry is added per relation met over the course's potential weeks. The fields of rel and
  // res are copied into r first, because both refer to current records and the inner walks move
  // those cursors.
  modRelations->ParcourirRessourcesCours([&] {
    const TArticleRelationCours& rel = modRelations->ArticleCourant();
    const TArticleRessource& res = modRessources->ArticleCourant();
    TRessourceEvaluee r;
    r.Ressource = std::int32_t(rel.Ressource);
    r.Relation = std::int32_t(modRelations->NumeroCourant().Valeur);
    r.Genre = res.Genre;
    r.NombreSalles = res.NombreSalles;
    r.MaxHeuresJour = res.MaxHeuresJour;
    r.MaxHeuresHebdo = res.MaxHeuresHebdo;
    r.SemainesRelation = MasqueDe(rel.Semaines);
    const TNumeroArticle ressource(rel.Ressource);
    // Genre 1 is entered with its identity, limits and weeks only: no ranges, courses or group are
    // read for it.
    if (r.Genre == 1) {
      e.Ressources.push_back(std::move(r));
      return false;
    }
    // A part reads the ranges of its class (the relation between resources
    // that names the class first and the part second), else its own.
    TNumeroArticle elementPlages = ressource;
    if ((r.Genre == 3 || r.Genre == 4) && liens)
      if (const TNumeroArticle classe = liens->ClasseDePartieCourante(); classe.Valeur) elementPlages = classe;
    TModulePartition* partitions = ModulePartition();
    AjouterPlages(ModuleDisponibiliteRessource(), elementPlages, r.Plages);
    // CollecterCours reads whichever resource is current, so r.Cours gathers the courses of each
    // resource this call hands over, not just those of the relation's own.
    TraiterRessourceCouranteMethode(true, autresClasses, nullptr, [&](void*) {
      // The sites of the courses of a teacher, a class or a part.
      CollecterCours(r.Cours, e.Cours, e.Matiere, r.Genre != 5 ? sites : nullptr);
      return false;
    });
    if (r.Genre == 5 && r.NombreSalles > 1) r.SallesPropres = sallesPropres(ressource);
    // For genre 3, the courses of the partition's parts go into CoursParties, apart from r.Cours,
    // and without their sites. The saved position puts the partition cursor back when the block
    // ends.
    if (r.Genre == 3 && partitions && partitions->Table()) {
      TPositionSauvee garde(partitions->Table());
      if (partitions->AllerAPartitionDePartie(ressource))
        partitions->ParcourirPartiesPartitionCourante([&] {
          modRelations->ParcourirCoursRessource([&] {
            r.CoursParties.push_back(CoursLieCourant(e.Cours, e.Matiere));
            return false;
          }, true, true, false, TypeDomaineHebdomadaire::Tous());
          return false;
        });
    }
    // A single room also carries the group it belongs to. The resource cursor has to stand on the
    // group, since CollecterCours reads the current resource; the saved position then brings it
    // back to the room. If the group cannot be reached, r.Groupe stays unset.
    if (r.Genre == 5 && r.NombreSalles == 1 && liens) {
      const TNumeroArticle groupe = liens->GroupeDeSallesDeRessourceCourante();
      if (groupe.Valeur) {
        TPositionSauvee garde(modRessources->Table());
        if (modRessources->AllerARessource(groupe)) {
          TGroupeSallesEvaluation g;
          g.Ressource = std::int32_t(groupe.Valeur);
          g.NombreSalles = modRessources->ArticleCourant().NombreSalles;
          g.SallesPropres = sallesPropres(groupe);
          CollecterCours(g.Cours, e.Cours, e.Matiere);
          r.Groupe = std::move(g);
        }
      }
    }
    e.Ressources.push_back(std::move(r));
    return false;
  }, c.Potentiel, false, true);
  return true;
}
