/*
 * Rebuilds a father course's resource weeks from those of its children. One entry point gathers
 * the distinct resources of the father and its children, then hands them one at a time to the
 * other, which pairs relations by rank and writes the unions. Both work on the current course and
 * do nothing when a table is closed or that course is not a father.
 */
#include "planning/placement/PresencesPeres.h"

#include <algorithm>
#include <set>
#include <vector>

#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

// The weeks of each relation of a resource with a course, in key order.
std::vector<std::pair<TNumeroArticle, Semaines>> Copies(TModuleRelationCours& relations, TNumeroArticle ressource,
                                                        TNumeroArticle cours) {
  std::vector<std::pair<TNumeroArticle, Semaines>> v;
  relations.ParcourirRelationsRessourceCours(ressource, cours, [&] {
    v.push_back({relations.NumeroCourant(), relations.ArticleCourant().Semaines});
    return false;
  });
  return v;
}

// The numbers are gathered first, so that callers walk the relations once the traversal of the
// children has ended.
std::vector<TNumeroArticle> Fils(TModuleCours& cours, TModuleRelationParenteCours& parentes) {
  std::vector<TNumeroArticle> fils;
  parentes.ParcourirCoursFils([&] {
    fils.push_back(cours.NumeroCourant());
    return false;
  });
  return fils;
}

}  // namespace

void RecalculerPresencesRessource(TNumeroArticle ressource) {
  TModuleCours* cours = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!cours || !cours->Table() || !relations || !relations->Table() || !parentes || !parentes->Table()) return;
  const TNumeroArticle pere = cours->NumeroCourant();
  if (pere.Valeur == 0 || cours->ArticleCourant().Parente != kCoursPere) return;
  TCurseurSauve gardeRelations(relations);
  const std::vector<TNumeroArticle> fils = Fils(*cours, *parentes);
  std::vector<std::vector<std::pair<TNumeroArticle, Semaines>>> copiesFils;
  std::size_t rangs = 0;
  for (TNumeroArticle f : fils) {
    copiesFils.push_back(Copies(*relations, ressource, f));
    rangs = std::max(rangs, copiesFils.back().size());
  }
  const auto copiesPere = Copies(*relations, ressource, pere);
  // With one child holding weeks {1-3} and {5} and another holding {4}, the father's first
  // relation gets weeks 1-4 and its second gets week 5. A child with fewer relations adds nothing
  // at the higher ranks.
  for (std::size_t n = 0; n < std::max(rangs, copiesPere.size()); ++n) {
    Semaines d{};
    for (const auto& c : copiesFils)
      if (n < c.size()) d = UnionSemaines(d, c[n].second);
    if (n < copiesPere.size()) {
      // A rank that already matches is not written. The relation has to be made current first,
      // since the change applies to the current one.
      if (!(copiesPere[n].second == d) && relations->AllerARelation(copiesPere[n].first))
        relations->ModifierPresenceRessourceCours(d);
    } else if (!d.EstVide()) {
      relations->AjouterRessourceAuCours(pere, ressource, d);
    } else {
      break;
    }
  }
}

void RecalculerPresencesCoursCourant() {
  TModuleCours* cours = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!cours || !cours->Table() || !relations || !relations->Table() || !parentes || !parentes->Table()) return;
  if (cours->NumeroCourant().Valeur == 0 || cours->ArticleCourant().Parente != kCoursPere) return;
  std::set<std::uint32_t> ressources;
  const auto noter = [&](TNumeroArticle c) {
    relations->ParcourirRelationsCours(c, [&] {
      ressources.insert(relations->ArticleCourant().Ressource);
      return false;
    });
  };
  // Including the father itself catches resources that no child holds any more, whose union is now
  // empty.
  noter(cours->NumeroCourant());
  for (TNumeroArticle f : Fils(*cours, *parentes)) noter(f);
  for (std::uint32_t r : ressources) RecalculerPresencesRessource(TNumeroArticle(r));
}
