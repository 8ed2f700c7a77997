/*
 * Rechecks courses against the grid of the loaded base and rewrites those that change.
 * ReverifierPlacementCours lists the courses, makes each one current in turn and asks
 * ConflitPlacementCoursCourant about the stored place of those to convert. That check walks the
 * course's resources and the resources related to them, and ConflitRessource answers for each from
 * the occupation grid or from the other courses' places. All of it goes through the shared cursors
 * of the tables, so a course must be current before it is checked.
 */
#include "planning/tables/ReverificationPlacement.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "network/bases/NetGlobales.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/OccupationRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/TraiterRessource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

constexpr std::uint8_t kMarqueModifie = 0x20;

template <class M>
M* Module(TContextePlanning& contexte, std::uint8_t genre) {
  return ModulePlanning<M>(contexte, genre);
}

// Whether the current resource (one the course concerns) is busy over the
// course's range in the weeks given.
bool ConflitRessource(TContextePlanning& contexte, bool gestionNombreSalles, TModuleRessource& r,
                      TModuleCours& cours, TModuleRelationCours& relations, TNumeroArticle c, std::int32_t premiere,
                      std::int32_t derniere, const Semaines& w) {
  const TArticleRessource& a = r.ArticleCourant();
  if (gestionNombreSalles) {
    const bool groupe = a.Genre == GR_Salle && a.NombreSalles > 1;
    // A group of 3 rooms has capacity 3, so a cell counting 2 leaves a room and 3 is a conflict;
    // for other resources a cell counts as 0 or 1 against a capacity of 1.
    const std::uint32_t capacite = std::uint32_t(std::max(1, groupe ? a.NombreSalles : 1));
    // The caller's own year grid stays its own.
    std::unique_ptr<TypeGrilleAnnee> sauvee = std::move(contexte.GrilleOccupation);
    CalculerOccupationRessource(contexte, true, w);
    bool conflit = false;
    const TGrillePlaces& g = contexte.Grille;
    for (int i = 1; i <= 52 && !conflit; ++i) {
      if (!w.Contient(i)) continue;
      // Clamped to the grid, since the range comes from a stored place and a length that may run
      // past the last place.
      for (std::int32_t j = std::max(0, premiere); j <= derniere && j <= g.DernierePlaceGrille && !conflit; ++j) {
        // A cell names a course (one use) or counts a group's rooms in use;
        // the course checked is not placed yet, so it takes one more.
        const std::uint32_t v = ValeurCasePlace(contexte.GrilleOccupation->Grilles[std::size_t(i)][std::size_t(j)]);
        conflit = (groupe ? v : (v != 0 ? 1u : 0u)) >= capacite;
      }
    }
    contexte.GrilleOccupation = std::move(sauvee);
    return conflit;
  }
  if (a.Genre == GR_Groupe) return false;
  const std::int32_t nonPlace = cours.PlaceCoursNonPlace();
  return relations.ParcourirCoursRessource(
      [&] {
        const TArticleCours& autre = cours.ArticleCourant();
        if (cours.NumeroCourant() == c || autre.Place == nonPlace) return false;
        // Two courses clash only in weeks that the other course retains, that its link to the
        // resource holds and that are asked for.
        const Semaines s = InterSemaines(InterSemaines(autre.SemainesRetenues, relations.ArticleCourant().Semaines), w);
        if (s.EstVide()) return false;
        // Both ranges include their last place: a course at 10 for 4 places holds 10 to 13, so a
        // range starting at 13 overlaps and one starting at 14 does not.
        return autre.Place <= derniere && premiere <= autre.Place + autre.Duree - 1;
      },
      true, false, false, w);
}

}  // namespace

bool ConflitPlacementCoursCourant(TContextePlanning& contexte, bool gestionNombreSalles) {
  auto* cours = Module<TModuleCours>(contexte, GT_Cours);
  auto* relations = Module<TModuleRelationCours>(contexte, GT_RelationsCours);
  auto* r = Module<TModuleRessource>(contexte, GT_Ressources);
  if (!cours || !relations || !r || !cours->Table() || !relations->Table() || !r->Table()) return false;
  // A copy, because the walks below make other courses current.
  const TArticleCours c = cours->ArticleCourant();
  const TNumeroArticle numero = cours->NumeroCourant();
  if (c.PlaceRetenue >= cours->PlaceCoursNonPlace() || c.Duree <= 0) return false;
  const std::int32_t premiere = c.PlaceRetenue, derniere = c.PlaceRetenue + c.Duree - 1;
  return relations->ParcourirRessourcesCours(
      [&] {
        const TArticleRessource& a = r->ArticleCourant();
        // Fixed here for every related resource visited below: a room group is checked over all
        // the course's weeks, another resource over those of its relation.
        const Semaines w = a.Genre == GR_Salle && a.NombreSalles > 1 ? c.Domaine
                                                                     : relations->ArticleCourant().Semaines;
        const bool autresClasses = a.Genre >= GR_Groupe && a.Genre <= GR_PartieSansNom;
        return TraiterRessourceCouranteMethode(true, autresClasses, nullptr, [&](void*) {
          return ConflitRessource(contexte, gestionNombreSalles, *r, *cours, *relations, numero, premiere, derniere, w);
        });
      },
      c.Domaine, false);
}

void ReverifierPlacementCours(TContextePlanning& contexte, bool conversion, bool gestionNombreSalles) {
  auto* cours = Module<TModuleCours>(contexte, GT_Cours);
  if (!cours || !cours->Table()) return;
  TypeTableXi table = cours->Table();
  TNetBase* base = ObtenirNetBase(0);
  // Numbers are gathered first so that no record is rewritten while the table is being walked.
  std::vector<TNumeroArticle> tous;
  cours->Parcourir(
      [&] {
        tous.push_back(cours->NumeroCourant());
        return false;
      },
      1);
  TCurseurSauve garde(cours);
  auto reecrire = [&] {
    if (!XiModifier(table)) return;
    if (base) std::unique_ptr<TErreur>(EnregistrerModificationTableXi(*base, GM_Modification,
                                                                      contexte.NumerosTablesXi[GT_Cours]));
    if (contexte.Application) contexte.Application->DebuterSessionDeTravail();
  };
  const std::int32_t nonPlace = cours->PlaceCoursNonPlace();
  const std::int32_t parJour = contexte.Grille.PlacesParJour;
  // Courses are settled one after another: one already moved to its stored place can make a later
  // course that wants the same place fail.
  for (TNumeroArticle n : tous) {
    if (!cours->AllerACours(n)) continue;
    const std::uint8_t ancien = cours->ArticleCourant().Etat;
    if (conversion && EtatCoursPlace(ancien)) {
      // Unplaced while its stored place is checked against the others.
      cours->Article().Etat = kEtatAPoser;
      reecrire();
      TArticleCours& c = cours->Article();
      if (c.Duree == 0) {
        c.Duree = parJour;
        c.Etat = kEtatEchec;
      } else {
        // The first test is needed because the conflict check also answers False for a course that
        // has no stored place.
        const bool libre = c.PlaceRetenue != nonPlace && !ConflitPlacementCoursCourant(contexte, gestionNombreSalles);
        TArticleCours& d = cours->Article();
        d.Etat = ancien;
        if (libre)
          d.Place = d.PlaceRetenue;
        else
          d.Etat = kEtatEchec;
        d.SemainesRetenues = d.Domaine;
      }
      reecrire();
    } else if (cours->ArticleCourant().Duree == 0) {
      // Reached when nothing is converted or the course was not placed; only this branch sets the
      // mark.
      TArticleCours& c = cours->Article();
      c.Duree = parJour;
      c.Etat = kEtatEchec;
      c.IndicateursPlacement |= kMarqueModifie;
      reecrire();
    }
  }
}
