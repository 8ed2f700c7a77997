#include "planning/tables/ComposantesGroupe.h"

#include <vector>

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RelationCours.h"

namespace {

// A placed course of a resource: its places and the weeks the resource
// holds it.
struct TCoursPlace {
  std::uint32_t Cours;
  std::int32_t Premiere, Derniere;
  TypeDomaineHebdomadaire Semaines;
};

std::vector<TCoursPlace> CoursPlaces(TContextePlanning& contexte, TNumeroArticle ressource) {
  std::vector<TCoursPlace> liste;
  auto* relations = dynamic_cast<TModuleRelationCours*>(contexte.Modules[GT_RelationsCours].get());
  auto* cours = dynamic_cast<TModuleCours*>(contexte.Modules[GT_Cours].get());
  if (!relations || !cours || !relations->Table() || !cours->Table()) return liste;
  for (TNumeroArticle n : relations->RelationsDeRessource(ressource)) {
    TArticleRelationCours relation;
    TArticleCours c;
    if (!XiLireArticle(relations->Table(), n.Valeur, &relation) || !XiLireArticle(cours->Table(), relation.Cours, &c))
      continue;
    if (c.Parente == kCoursPere || !EtatCoursPlace(c.Etat) || c.Duree <= 0) continue;
    const TypeDomaineHebdomadaire w = InterSemaines(c.Domaine, relation.Semaines);
    if (w.EstVide()) continue;
    liste.push_back({relation.Cours, c.Place, c.Place + c.Duree - 1, w});
  }
  return liste;
}

}  // namespace

bool ComposanteSansConflitCours(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe) {
  const std::vector<TCoursPlace> deGroupe = CoursPlaces(contexte, groupe);
  for (const TCoursPlace& a : CoursPlaces(contexte, composante))
    for (const TCoursPlace& b : deGroupe)
      // One course holding both is no clash: it is the same lesson.
      if (a.Cours != b.Cours && a.Premiere <= b.Derniere && b.Premiere <= a.Derniere &&
          SemainesSeRencontrent(a.Semaines, b.Semaines))
        return false;
  return true;
}

bool ComposanteDisponiblePourCoursGroupe(TContextePlanning& contexte, TNumeroArticle composante,
                                         TNumeroArticle groupe) {
  auto* disponibilites =
      dynamic_cast<TModuleDisponibiliteRessource*>(contexte.Modules[GT_IndisponibilitesRessources].get());
  if (!disponibilites || !disponibilites->Table()) return true;
  const std::vector<TPlageIndisponibilite> indisponibles = disponibilites->Plages(composante, GI_Indisponible);
  for (const TCoursPlace& b : CoursPlaces(contexte, groupe))
    for (const TPlageIndisponibilite& x : indisponibles)
      if (x.Premiere <= b.Derniere && b.Premiere <= x.Derniere && SemainesSeRencontrent(x.Semaines, b.Semaines))
        return false;
  return true;
}
