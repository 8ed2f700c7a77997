#include "planning/placement/LectureEvaluation.h"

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
#include "planning/tables/TraiterRessource.h"

namespace {

void AjouterPlages(TModuleDisponibilite* module, TNumeroArticle element, std::vector<TPlageEvaluation>& plages) {
  if (!module || !element.Valeur) return;
  for (std::uint8_t genre : {GI_Indisponible, GI_Indesirable})
    for (const TPlageIndisponibilite& p : module->Plages(element, genre))
      plages.push_back({p.Premiere, p.Derniere, genre, MasqueDe(p.Semaines)});
}

// The relation and its course, both current.
TCoursLie CoursLieCourant(std::int32_t coursEvalue, std::int32_t matiereEvaluee) {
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
  if (c.Parente == kCoursFils)
    if (TModuleRelationParenteCours* parente = ModuleRelationParenteCours())
      l.FilsDuCoursEvalue = std::int32_t(parente->NumeroCoursPere().Valeur) == coursEvalue;
  if (IEntitesPlacement* e = ContextePlacement().Entites) {
    l.Protege = e->CoursCourantProtege();
    l.MatiereLiee = e->MatieresLiees(matiereEvaluee, c.Matiere);
  }
  return l;
}

// The courses of the current resource and, for a room group, of its rooms.
void CollecterCours(std::vector<TCoursLie>& cours, std::int32_t coursEvalue, std::int32_t matiere) {
  TModuleRelationCours& relations = *ModuleRelationCours();
  auto ajouter = [&] {
    cours.push_back(CoursLieCourant(coursEvalue, matiere));
    return false;
  };
  relations.ParcourirCoursRessource(ajouter, true, true, false, TypeDomaineHebdomadaire::Tous());
  const TArticleRessource& r = ModuleRessource()->ArticleCourant();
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
  if (!modCours || !modCours->Table() || !XiNumeroCourant(modCours->Table())) return false;
  TContextePlanning& ctx = ContextePlanning();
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
  if (IEntitesPlacement* entites = ContextePlacement().Entites)
    entites->MaximaMatiere(c.Matiere, e.MaxHeuresJourMatiere, e.MaxHeuresHebdoMatiere);
  if (TModuleDisponibiliteCours* d = ModuleDisponibiliteCours()) AjouterPlages(d, d->ElementCoursCourant(), e.PlagesCours);
  if (TModuleJourFerie* j = ModuleJourFerie(); j && j->Table())
    j->Parcourir([&] {
      e.JoursFeries.push_back({j->ArticleCourant().Debut, j->ArticleCourant().Fin});
      return false;
    });
  if (!modRelations || !modRessources) return true;
  TModuleRelationRessource* liens = ModuleRelationRessource();
  // The evaluated course's rooms, for the room groups they belong to.
  std::vector<std::pair<TNumeroArticle, TMasqueSemaines>> salles;
  modRelations->ParcourirRessourcesCoursDuGenre(5, [&] {
    salles.emplace_back(TNumeroArticle(modRelations->ArticleCourant().Ressource), MasqueDe(modRelations->ArticleCourant().Semaines));
    return false;
  }, TypeDomaineHebdomadaire::Tous(), true);
  auto sallesPropres = [&](TNumeroArticle groupe) {
    std::vector<TMasqueSemaines> propres;
    if (liens)
      for (const auto& [salle, semaines] : salles)
        if (salle != groupe && liens->GroupeDeSallesDeSalle(salle) == groupe) propres.push_back(semaines);
    return propres;
  };
  const bool autresClasses = ctx.Parametres.LienSelonAutresClasses;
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
    TraiterRessourceCouranteMethode(true, autresClasses, nullptr, [&](void*) {
      CollecterCours(r.Cours, e.Cours, e.Matiere);
      return false;
    });
    if (r.Genre == 5 && r.NombreSalles > 1) r.SallesPropres = sallesPropres(ressource);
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
