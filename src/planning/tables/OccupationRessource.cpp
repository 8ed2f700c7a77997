#include "planning/tables/OccupationRessource.h"

#include <algorithm>
#include <vector>

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/Ressource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

template <class M>
M* Module(TContextePlanning& contexte, std::uint8_t genre) {
  return dynamic_cast<M*>(contexte.Modules[genre].get());
}

bool EstGroupeDeSallesCourant(TModuleRessource& r) {
  const TArticleRessource& a = r.ArticleCourant();
  return a.Genre == GR_Salle && a.NombreSalles > 1;
}

// The places of the range [premiere, derniere] the grid holds.
template <class F>
void PourChaquePlace(const TGrillePlaces& g, std::int64_t premiere, std::int64_t derniere, F&& f) {
  for (std::int64_t j = std::max<std::int64_t>(0, premiere); j <= derniere && j <= g.DernierePlaceGrille; ++j)
    f(std::int32_t(j));
}

}  // namespace

void LibererOccupationRessource(TContextePlanning& contexte) { contexte.GrilleOccupation.reset(); }

void CalculerOccupationRessource(TContextePlanning& contexte, bool avecIndisponibilites, const Semaines& s,
                                 const std::function<void()>& routineCours) {
  PreparerGrilleAnnee(contexte.GrilleOccupation, contexte.Grille);
  TypeGrilleAnnee& annee = *contexte.GrilleOccupation;
  annee.Semaines = s;
  auto* r = Module<TModuleRessource>(contexte, GT_Ressources);
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return;
  const TGrillePlaces& g = contexte.Grille;
  const bool groupe = EstGroupeDeSallesCourant(*r);

  auto* indisponibilites = Module<TModuleDisponibiliteRessource>(contexte, GT_IndisponibilitesRessources);
  if (avecIndisponibilites && indisponibilites && indisponibilites->Table()) {
    for (std::uint8_t genre : {GI_Indisponible, GI_Indesirable}) {
      indisponibilites->ParcourirIndisponibilitesRessource(genre, s, false, [&] {
        const TArticleDisponibilite& d = indisponibilites->ArticleCourant();
        const Semaines w = InterSemaines(s, d.Semaines);
        const bool toutes = w == s;
        const bool indisponible = genre == GI_Indisponible;
        for (int i = 1; i <= 52; ++i) {
          if (!w.Contient(i)) continue;
          PourChaquePlace(g, d.PremierePlace, d.DernierePlace, [&](std::int32_t j) {
            TypeCasePlace& c = annee.Grilles[std::size_t(i)][std::size_t(j)];
            // A week both unavailable and undesirable (records read from
            // a base the core never normalised) stays unavailable.
            if (!indisponible && (c & kBitIndisponible)) return;
            CoderCasePlace(indisponible, indisponible && toutes, !indisponible, !indisponible && toutes, 0, c);
          });
        }
        if (groupe)
          PourChaquePlace(g, d.PremierePlace, d.DernierePlace, [&](std::int32_t j) {
            TypeCasePlace& c = annee.Grilles[0][std::size_t(j)];
            if (indisponible) {
              if (toutes || (c & kBitIndisponibleToutesSemaines)) c |= kBitIndisponibleToutesSemaines;
              c |= kBitIndisponible;
            } else {
              if (toutes || (c & kBitIndesirableToutesSemaines)) c |= kBitIndesirableToutesSemaines;
              c |= kBitIndesirable;
            }
          });
        return false;
      });
    }
  }

  if (routineCours) {
    routineCours();
  } else {
    auto* relations = Module<TModuleRelationCours>(contexte, GT_RelationsCours);
    auto* cours = Module<TModuleCours>(contexte, GT_Cours);
    if (relations && cours && relations->Table() && cours->Table()) {
      const std::int32_t nonPlace = cours->PlaceCoursNonPlace();
      auto marquer = [&] {
        const TArticleCours& c = cours->ArticleCourant();
        const TArticleRelationCours& rel = relations->ArticleCourant();
        if (c.Parente == kCoursPere || c.Place == nonPlace || c.Duree == 0 || c.Provisoire) return false;
        const Semaines w = InterSemaines(InterSemaines(c.Domaine, s), rel.Semaines);
        for (int i = 1; i <= 52; ++i) {
          if (!w.Contient(i)) continue;
          PourChaquePlace(g, c.Place, std::int64_t(c.Place) + c.Duree - 1, [&](std::int32_t j) {
            TypeCasePlace& cellule = annee.Grilles[std::size_t(i)][std::size_t(j)];
            const std::uint32_t valeur = groupe ? ValeurCasePlace(cellule) + 1 : rel.Cours;
            cellule = (cellule & ~MasqueValeurCasePlace) | (valeur & MasqueValeurCasePlace);
          });
        }
        return false;
      };
      if (groupe)
        relations->ParcourirCoursSallesLiees(marquer, true, false, false, s);
      else
        relations->ParcourirCoursRessource(marquer, true, false, false, s);
    }
  }

  if (groupe) {
    // Place by place, the most rooms of the group in use in one week.
    for (std::size_t j = 0; j < annee.Grilles[0].size(); ++j) {
      std::uint32_t m = 0;
      for (int i = 1; i <= 52; ++i)
        if (s.Contient(i)) m = std::max(m, ValeurCasePlace(annee.Grilles[std::size_t(i)][j]));
      TypeCasePlace& c = annee.Grilles[0][j];
      c = (c & ~MasqueValeurCasePlace) | m;
    }
  }
}

void CalculerGrilleRessource(TContextePlanning& contexte, const Semaines& w, TypeGrillePlaces& grille) {
  ViderGrillePlaces(grille);
  auto* r = Module<TModuleRessource>(contexte, GT_Ressources);
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return;
  const TGrillePlaces& g = contexte.Grille;
  if (EstGroupeDeSallesCourant(*r)) {
    // The caller's own year grid stays its own.
    std::unique_ptr<TypeGrilleAnnee> sauvee = std::move(contexte.GrilleOccupation);
    CalculerOccupationRessource(contexte, true, w);
    CopierGrillePlaces(contexte.GrilleOccupation->Grilles[0], grille);
    contexte.GrilleOccupation = std::move(sauvee);
    return;
  }
  std::vector<Semaines> indisponibles(grille.size()), indesirables(grille.size());
  if (auto* d = Module<TModuleDisponibiliteRessource>(contexte, GT_IndisponibilitesRessources); d && d->Table()) {
    for (std::uint8_t genre : {GI_Indisponible, GI_Indesirable}) {
      std::vector<Semaines>& cumul = genre == GI_Indisponible ? indisponibles : indesirables;
      d->ParcourirIndisponibilitesRessource(genre, w, false, [&] {
        const TArticleDisponibilite& a = d->ArticleCourant();
        const Semaines s = InterSemaines(w, a.Semaines);
        PourChaquePlace(g, a.PremierePlace, std::min<std::int64_t>(a.DernierePlace, std::int64_t(grille.size()) - 1),
                        [&](std::int32_t j) { cumul[std::size_t(j)] = UnionSemaines(cumul[std::size_t(j)], s); });
        return false;
      });
    }
  }
  for (std::size_t j = 0; j < grille.size(); ++j) {
    const Semaines& u = indisponibles[j];
    const Semaines reste = indesirables[j].Moins(u);
    CoderCasePlace(!u.EstVide(), u == w, !reste.EstVide(), reste == w, 0, grille[j]);
  }
  auto* relations = Module<TModuleRelationCours>(contexte, GT_RelationsCours);
  auto* cours = Module<TModuleCours>(contexte, GT_Cours);
  if (!relations || !cours || !relations->Table() || !cours->Table()) return;
  relations->ParcourirCoursRessource(
      [&] {
        const TArticleCours& c = cours->ArticleCourant();
        const TArticleRelationCours& rel = relations->ArticleCourant();
        if (c.Parente == kCoursPere || !EtatCoursPlace(c.Etat) || c.Duree == 0) return false;
        if (InterSemaines(InterSemaines(w, c.Domaine), rel.Semaines).EstVide()) return false;
        PourChaquePlace(g, c.Place, std::min<std::int64_t>(std::int64_t(c.Place) + c.Duree - 1, std::int64_t(grille.size()) - 1),
                        [&](std::int32_t j) {
          TypeCasePlace& cellule = grille[std::size_t(j)];
          const std::uint32_t v = ValeurCasePlace(cellule);
          const std::uint32_t nouvelle = v == 0 ? rel.Cours : (v == rel.Cours ? v : MasqueValeurCasePlace);
          cellule = (cellule & ~MasqueValeurCasePlace) | (nouvelle & MasqueValeurCasePlace);
        });
        return false;
      },
      true, false, false, w);
}
