/*
 * Computes the weeks a resource could still take in a course, by starting from the asked weeks and
 * removing those already taken. A calculation object visits the course, or the children of a
 * father, and for each goes through the resource and those related to it, striking out weeks of
 * presence, unavailability, clashing courses or full room groups. The list function runs that
 * calculation over several courses and sorts them by how much the resource could take. The current
 * course and resource are implicit inputs, so cursors are saved around the moves.
 */
#include "planning/placement/SemainesLibres.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "planning/base/ContextePlanning.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Groupes.h"
#include "planning/tables/OccupationRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/TraiterRessource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

// The list must be sorted, an order Inserer keeps; a binary search over an unsorted list could
// miss a relation and let it count as taking weeks.
bool Ignoree(const TRelationsIgnorees& ignorees, std::uint32_t relation) {
  return std::binary_search(ignorees.begin(), ignorees.end(), relation);
}

void Inserer(std::vector<std::uint32_t>& liste, std::uint32_t n) {
  auto it = std::lower_bound(liste.begin(), liste.end(), n);
  if (it == liste.end() || *it != n) liste.insert(it, n);
}

void Inserer(std::vector<TNumeroArticle>& liste, TNumeroArticle n) {
  auto it = std::lower_bound(liste.begin(), liste.end(), n,
                             [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
  if (it == liste.end() || *it != n) liste.insert(it, n);
}

void Retirer(std::vector<TNumeroArticle>& liste, TNumeroArticle n) {
  liste.erase(std::remove(liste.begin(), liste.end(), n), liste.end());
}

// A room record that stands for more than one room; with a count of 1 it is handled as a plain
// room.
bool EstGroupeDeSalles(const TArticleRessource& a) { return a.Genre == GR_Salle && a.NombreSalles > 1; }

bool Place(const TArticleCours& c) { return EtatCoursPlace(c.Etat); }

// The first relation of a resource with a course in key order, 0 when none.
TNumeroArticle PremiereRelation(TModuleRelationCours& relations, TNumeroArticle ressource, TNumeroArticle cours) {
  // Stays at its default when the traversal visits nothing; returning true stops it at the first
  // relation.
  TNumeroArticle premiere;
  relations.ParcourirRelationsRessourceCours(ressource, cours, [&] {
    premiere = relations.NumeroCourant();
    return true;
  });
  return premiere;
}

// The state of one free-weeks computation.
class TCalculSemainesLibres {
 public:
  // The tables are dereferenced without a test, so Pret must have answered true before an object
  // is built.
  TCalculSemainesLibres(bool avecIndisponibilites, const Semaines& w, std::int32_t marge, TRelationsIgnorees ignorees)
      : ressources_(*ModuleRessource()),
        relations_(*ModuleRelationCours()),
        cours_(*ModuleCours()),
        ignorees_(std::move(ignorees)),
        demandees_(w),
        marge_(marge),
        avecIndisponibilites_(avecIndisponibilites) {}

  Semaines Calculer() {
    const TNumeroArticle e = ressources_.NumeroCourant();
    e_ = e;
    eGroupe_ = ressources_.ArticleCourant().Genre == GR_Groupe;
    // With a zero margin the resource's own weeks in the course stay free. With another margin the
    // number is left at its default, so a resource that is not a group loses those weeks.
    aEpargnerDefaut_ = marge_ != 0 ? TNumeroArticle() : e;
    trouvees_ = Semaines{};
    // Two sets evolve together: trouvees_ gathers weeks found free within a placed course's weeks,
    // while restantes_ keeps the weeks outside them that no course examined so far has refused. A
    // father without children therefore gets the asked weeks back unchanged.
    restantes_ = demandees_;
    const TArticleCours k = cours_.ArticleCourant();
    if (k.Parente != kCoursPere) {
      RestreindreSemainesCours();
    } else if (TModuleRelationParenteCours* parentes = ModuleRelationParenteCours(); parentes && parentes->Table()) {
      parentes->ParcourirCoursFils([&] {
        RestreindreSemainesCours();
        return false;
      });
    }
    return UnionSemaines(restantes_, trouvees_);
  }

 private:
  // The current course K examined: R, its free weeks, gathered from E and
  // its related resources.
  void RestreindreSemainesCours() {
    k_ = cours_.ArticleCourant();
    kNumero_ = cours_.NumeroCourant();
    aEpargner_ = eGroupe_ ? e_ : aEpargnerDefaut_;
    // trouvees_ doubles as the working set of the resource passes, so the total from earlier
    // children is put aside here and merged back at the end.
    const Semaines accumulees = trouvees_;
    trouvees_ = demandees_;
    {
      TCurseurSauve garde(&ressources_);
      if (ressources_.AllerARessource(e_))
        TraiterRessourceCouranteMethode(true, false, nullptr, [this](void*) {
          RestreindreSemainesRessource();
          return false;
        });
    }
    const Semaines r = trouvees_;
    Semaines a = accumulees;
    // Asked 1-10, child A has weeks 1-4 and is free in 1-3 and 5-10: a becomes 1-3 and restantes_
    // 5-10. Child B has weeks 5-8 and is free in 1-6 and 9: a becomes 1-3 and 5-6, restantes_
    // becomes 9. The answer is 1-3, 5, 6 and 9.
    if (Place(k_)) {
      a = UnionSemaines(a, InterSemaines(k_.Domaine, r));
      restantes_ = restantes_.Moins(k_.Domaine);
    }
    restantes_ = InterSemaines(restantes_, r);
    trouvees_ = a;
  }

  std::int32_t Fin() const { return k_.Place + k_.Duree - 1; }

  // Narrows trouvees_ for the current resource q, one of those visited for E. Weeks are only
  // removed here, so the order in which resources are visited does not alter the result.
  void RestreindreSemainesRessource() {
    const TNumeroArticle q = ressources_.NumeroCourant();
    const TArticleRessource article = ressources_.ArticleCourant();
    TModuleRelationRessource* liens = ModuleRelationRessource();
    if (article.Genre == GR_Salle && !EstGroupeDeSalles(article) && liens && liens->Table()) {
      // A room of a group is taken when its group is full.
      const TNumeroArticle g = liens->RessourceDeRattachementCourante();
      // The group is made current because the grid calculation reads the current resource; q is
      // then restored for the presence and clash tests that follow.
      if (g.Valeur != 0 && g != q && ressources_.AllerARessource(g)) {
        if (EstGroupeDeSalles(ressources_.ArticleCourant())) RestreindreSemainesGroupeDeSalles();
        ressources_.AllerARessource(q);
      }
    }
    if (EstGroupeDeSalles(article)) {
      RestreindreSemainesGroupeDeSalles();
      return;
    }
    // The weeks q already takes part in K are not free to add, unless q is
    // the resource whose own relation is being changed.
    const bool epargnee = q == aEpargner_ || (eGroupe_ && article.Genre >= GR_Classe &&
                                               article.Genre <= GR_PartieSansNom && RessourceCouranteDansGroupe(e_));
    if (!epargnee) {
      Semaines d{};
      CumulerSemainesRessourceCours(d, ignorees_);
      trouvees_ = trouvees_.Moins(d);
    }
    if (!Place(k_)) return;
    // Clashes of place matter only in the weeks K is placed in; asked weeks outside them keep the
    // result of the presence test above.
    const Semaines p = InterSemaines(demandees_, k_.Domaine);
    if (p.EstVide()) return;
    TModuleDisponibiliteRessource* disponibilites = ModuleDisponibiliteRessource();
    if (avecIndisponibilites_ && disponibilites && disponibilites->Table())
      disponibilites->ParcourirIndisponibilitesRessource(GI_Indisponible, p, false, [&] {
        const TArticleDisponibilite& x = disponibilites->ArticleCourant();
        // Both ranges include their ends: K at place 10 for 4 places ends at 13, so an
        // unavailability over 13 to 15 meets it and one over 14 to 15 does not.
        if (x.PremierePlace <= Fin() && k_.Place <= x.DernierePlace)
          trouvees_ = trouvees_.Moins(InterSemaines(x.Semaines, p));
        return false;
      });
    if (trouvees_.EstVide() || article.Genre == GR_Groupe) return;
    // K overlaps itself, so its own relation would take its weeks; it is passed over when q is
    // spared or E is a group. Otherwise the weeks q holds in K count as taken.
    const TNumeroArticle epargne = (eGroupe_ || q == aEpargner_) ? kNumero_ : TNumeroArticle();
    relations_.ParcourirCoursRessource(
        [&] {
          const TArticleCours& c = cours_.ArticleCourant();
          const TArticleRelationCours& rel = relations_.ArticleCourant();
          if (c.Provisoire == 1 || cours_.NumeroCourant() == epargne) return false;
          // A week can be lost only if the relation, the other course and the asked weeks of K
          // share it.
          const Semaines v = InterSemaines(InterSemaines(rel.Semaines, c.Domaine), p);
          if (!Ignoree(ignorees_, relations_.NumeroCourant().Valeur) && c.Parente != kCoursPere && !v.EstVide() &&
              Place(c) && c.Place <= Fin() && k_.Place <= c.Place + c.Duree - 1)
            trouvees_ = trouvees_.Moins(v);
          return trouvees_.EstVide();
        },
        true, false, false, p);
  }

  // The room group current: its rooms in use week by week at K's places.
  void RestreindreSemainesGroupeDeSalles() {
    TContextePlanning& contexte = ContextePlanning();
    const TNumeroArticle q = ressources_.NumeroCourant();
    const std::int32_t nombreSalles = ressources_.ArticleCourant().NombreSalles;
    const std::int32_t nonPlace = cours_.PlaceCoursNonPlace();
    // The grid is read only at K's places: a course not placed needs none
    // (the copies margin alone judges its weeks).
    const bool place = k_.Place < nonPlace;
    // The caller's year grid, if any, is given back.
    std::unique_ptr<TypeGrilleAnnee> sauvee;
    if (place) {
      // The calculation works through the context's single grid slot, so the caller's grid is
      // moved out before that slot is reused.
      sauvee = std::move(contexte.GrilleOccupation);
      CalculerOccupationRessource(contexte, true, demandees_, [&] {
        TypeGrilleAnnee& annee = *contexte.GrilleOccupation;
        relations_.ParcourirCoursSallesLiees(
            [&] {
              const TArticleCours& c = cours_.ArticleCourant();
              const TArticleRelationCours& rel = relations_.ArticleCourant();
              if (Ignoree(ignorees_, relations_.NumeroCourant().Valeur) || c.Parente == kCoursPere ||
                  c.Place == nonPlace || c.Duree <= 0 || c.Provisoire)
                return false;
              const Semaines w = InterSemaines(InterSemaines(demandees_, c.Domaine), rel.Semaines);
              for (int i = 1; i <= 52; ++i) {
                if (!w.Contient(i)) continue;
                auto& grille = annee.Grilles[std::size_t(i)];
                // The cells run from the start place up to, but not including, start plus
                // duration, cut to the grid's bounds: place 10 for 4 places raises cells 10 to 13
                // by one.
                const std::int32_t fin = std::min(c.Place + c.Duree, std::int32_t(grille.size()));
                for (std::int32_t j = std::max(c.Place, 0); j < fin; ++j) ++grille[std::size_t(j)];
              }
              return false;
            },
            true, false, false, demandees_);
      });
    }
    for (int i = 1; i <= 52; ++i) {
      if (!demandees_.Contient(i)) continue;
      std::int32_t plafond = nombreSalles;
      // With 5 rooms and a margin of 1, a week with 5 relations is refused since 5 < 6, while 4
      // relations pass with a ceiling of 4, so a cell counting 5 still refuses the week. With a
      // zero margin the ceiling is 5 and it takes a count of 6.
      if (marge_ > 0) {
        const std::int32_t n = MaxExemplairesGroupeCoursCourant(q, Semaines::De({i}), ignorees_);
        if (nombreSalles < n + marge_) {
          trouvees_.Exclure(i);
          continue;
        }
        plafond = nombreSalles - marge_;
      }
      if (!place) continue;
      const auto& grille = contexte.GrilleOccupation->Grilles[std::size_t(i)];
      for (std::int32_t j = std::max(k_.Place, 0); j <= Fin() && j < std::int32_t(grille.size()); ++j) {
        const TypeCasePlace cellule = grille[std::size_t(j)];
        if ((avecIndisponibilites_ && (cellule & kBitIndisponible)) ||
            std::int32_t(ValeurCasePlace(cellule)) > plafond) {
          trouvees_.Exclure(i);
          break;
        }
      }
    }
    // For an unplaced course the context's grid was never moved out, so there is nothing to
    // release or give back.
    if (!place) return;
    // The temporary grid is released before the saved one returns; the other order would expose
    // the caller's grid to the release.
    LibererOccupationRessource(contexte);
    contexte.GrilleOccupation = std::move(sauvee);
  }

  TModuleRessource& ressources_;
  TModuleRelationCours& relations_;
  TModuleCours& cours_;
  TRelationsIgnorees ignorees_;
  const Semaines demandees_;
  const std::int32_t marge_;
  const bool avecIndisponibilites_;
  TNumeroArticle e_, aEpargnerDefaut_, aEpargner_, kNumero_;
  bool eGroupe_ = false;
  // A copy, because the course cursor moves to other courses while K's place, duration and weeks
  // are still needed.
  TArticleCours k_{};
  Semaines trouvees_{}, restantes_{};
};

// Guards the functions below that read a current resource and course; when it fails they answer an
// empty set or 0, or leave the given set as it was.
bool Pret() {
  TModuleRessource* r = ModuleRessource();
  TModuleRelationCours* rc = ModuleRelationCours();
  TModuleCours* c = ModuleCours();
  return r && r->Table() && rc && rc->Table() && c && c->Table() && r->NumeroCourant().Valeur != 0 &&
         c->NumeroCourant().Valeur != 0;
}

}  // namespace

void CumulerSemainesRessourceCours(Semaines& semaines, const TRelationsIgnorees& ignorees) {
  if (!Pret()) return;
  TModuleRessource& ressources = *ModuleRessource();
  if (EstGroupeDeSalles(ressources.ArticleCourant())) return;
  TModuleRelationCours& relations = *ModuleRelationCours();
  // Only the first relation in key order counts, even if the resource has several with this
  // course.
  const TNumeroArticle n = PremiereRelation(relations, ressources.NumeroCourant(), ModuleCours()->NumeroCourant());
  TArticleRelationCours r;
  if (n.Valeur != 0 && !Ignoree(ignorees, n.Valeur) && XiLireArticle(relations.Table(), n.Valeur, &r))
    semaines = UnionSemaines(semaines, r.Semaines);
}

Semaines SemainesPresenceRessourceCours(const TRelationsIgnorees& ignorees) {
  Semaines x{};
  if (!Pret()) return x;
  const bool groupe = ModuleRessource()->ArticleCourant().Genre == GR_Groupe;
  TraiterRessourceCouranteMethode(!groupe, false, nullptr, [&](void*) {
    CumulerSemainesRessourceCours(x, ignorees);
    return false;
  });
  return x;
}

std::int32_t MaxExemplairesGroupeCoursCourant(TNumeroArticle groupe, const Semaines& semaines,
                                              const TRelationsIgnorees& ignorees) {
  if (!Pret()) return 0;
  TModuleRelationCours& relations = *ModuleRelationCours();
  TModuleRelationRessource* liens = ModuleRelationRessource();
  // Indexed by week number, so entry 0 stays unused. Relations over weeks 1-3 and 3-5 give week 3
  // a count of 2; asking for weeks 1 and 2 alone answers 1.
  std::array<std::int32_t, 53> comptes{};
  relations.ParcourirRelationsCoursCourant([&] {
    const TArticleRelationCours r = relations.ArticleCourant();
    if (r.Genre != GR_Salle || Ignoree(ignorees, relations.NumeroCourant().Valeur)) return false;
    const bool duGroupe = r.Ressource == groupe.Valeur ||
                          (liens && liens->Table() && liens->GroupeDeSallesDeSalle(TNumeroArticle(r.Ressource)) == groupe);
    if (duGroupe)
      for (int i = 1; i <= 52; ++i)
        if (r.Semaines.Contient(i)) ++comptes[std::size_t(i)];
    return false;
  });
  std::int32_t m = 0;
  for (int i = 1; i <= 52; ++i)
    if (semaines.Contient(i)) m = std::max(m, comptes[std::size_t(i)]);
  return m;
}

Semaines SemainesLibresCoursCourant(bool avecIndisponibilites, const Semaines& semaines, std::int32_t marge,
                                    TNumeroArticle relationIgnoree, const TRelationsIgnorees& ignorees) {
  if (!Pret()) return Semaines{};
  // The extra relation goes into a copy, in sorted position, so the caller's list is untouched and
  // the lookup still works.
  TRelationsIgnorees toutes = ignorees;
  if (relationIgnoree.Valeur != 0) Inserer(toutes, relationIgnoree.Valeur);
  TCurseurSauve gardeRessources(ModuleRessource());
  TCurseurSauve gardeCours(ModuleCours());
  TCurseurSauve gardeRelations(ModuleRelationCours());
  TCalculSemainesLibres calcul(avecIndisponibilites, InterSemaines(semaines, Semaines::Tous()), marge,
                               std::move(toutes));
  return calcul.Calculer();
}

void SemainesLibresListeCours(const std::vector<TNumeroArticle>& liste, TNumeroArticle h, const Semaines& semaines,
                              bool intersection, bool avecIndisponibilites, bool verifierProtection,
                              std::vector<TNumeroArticle>& examines, std::vector<TNumeroArticle>& secondeListe,
                              std::vector<TNumeroArticle>& premiereListe, Semaines& libres,
                              TRelationsIgnorees* ignoreesSortie) {
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleCours* cours = ModuleCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!ressources || !ressources->Table() || !relations || !relations->Table() || !cours || !cours->Table()) return;
  TCurseurSauve gardeCours(cours);
  TCurseurSauve gardeRelations(relations);
  TCurseurSauve gardeParentes(parentes && parentes->Table() ? parentes : nullptr);
  TCurseurSauve gardeRessources(ressources);
  const TNumeroArticle z = ressources->NumeroCourant();
  const Semaines w = InterSemaines(semaines, Semaines::Tous());
  // The starting value suits each mode: an intersection can only shrink from the asked weeks, a
  // union only grow from nothing. Courses that leave examiner early do not alter it.
  libres = intersection ? w : Semaines{};
  // Only this list is emptied. The first and second lists are added to by sorted insertion, so
  // whatever the caller passes in them must already be in increasing order.
  examines.clear();
  for (TNumeroArticle n : liste) Inserer(examines, n);
  TRelationsIgnorees ignorees;
  IEntitesPlacement* entites = ContextePlacement().Entites;

  // One course examined, current; False: the rest of its family is not.
  const auto examiner = [&](TNumeroArticle k) {
    Inserer(examines, k);
    const TArticleCours c = cours->ArticleCourant();
    // A movable child is judged on its father's potential weeks instead of its own.
    const bool mobileFils = c.Parente == kCoursFils && c.Mobilite;
    const Semaines potentielPere = mobileFils && parentes ? parentes->PotentielCoursPere() : Semaines{};
    Semaines a = InterSemaines(w, mobileFils ? potentielPere : c.Potentiel);
    if (h.Valeur != 0) {
      const TNumeroArticle rel = PremiereRelation(*relations, h, k);
      TArticleRelationCours r;
      // A course that h is not in leaves the examined set, and the false result also stops the
      // rest of its family.
      if (rel.Valeur == 0 || !XiLireArticle(relations->Table(), rel.Valeur, &r)) {
        Retirer(examines, k);
        return false;
      }
      if (r.Genre != GR_Groupe) a = InterSemaines(a, r.Semaines);
      // From here on this relation no longer counts as taking weeks, for this course and for later
      // children of the same father.
      Inserer(ignorees, rel.Valeur);
    }
    if (z.Valeur == 0 || !ressources->AllerARessource(z)) return true;
    // The reference weeks, which decide the list a course goes to: the father's potential for a
    // movable child, else the weeks of a placed course, else its own potential.
    const Semaines b = mobileFils ? potentielPere : (Place(c) ? c.Domaine : c.Potentiel);
    const Semaines presence = SemainesPresenceRessourceCours(ignorees);
    const Semaines tenues = InterSemaines(a, presence);
    const bool tenuesReference = SemainesSeRencontrent(tenues, b);
    // Z already holds the weeks considered, so there is nothing to ask and libres is not narrowed
    // by this course.
    if (tenuesReference && tenues == a && !EstGroupeDeSalles(ressources->ArticleCourant())) return true;
    const Semaines manquantes = a.Moins(tenues);
    // Only the missing weeks are asked for. The margin of 1 makes a room group keep one room
    // beyond those in use.
    const Semaines g = SemainesLibresCoursCourant(avecIndisponibilites, manquantes, 1, TNumeroArticle(), ignorees);
    // Take a = 1-10 and b = 3-6 with Z absent. If g is 1-4, weeks 5 and 6 are refused and the
    // course goes to the first list; if g is 1-8, it goes to the second; if g is 7-10, no
    // reference week is free and it goes to neither.
    if (tenuesReference) {
      if (SemainesSeRencontrent(g, b)) Inserer(premiereListe, k);
    } else if (!(!manquantes.EstVide() && !SemainesSeRencontrent(g, b))) {
      if (!InterSemaines(manquantes, b).Moins(g).EstVide())
        Inserer(premiereListe, k);
      else
        Inserer(secondeListe, k);
    }
    libres = intersection ? InterSemaines(libres, g) : UnionSemaines(libres, g);
    return true;
  };

  for (TNumeroArticle n : liste) {
    // Cleared for each listed course and not for each child, so siblings share the relations
    // ignored so far.
    ignorees.clear();
    if (!cours->AllerACours(n) ||
        (verifierProtection && entites && entites->CoursCourantProtege())) {
      Retirer(examines, n);
      continue;
    }
    if (cours->ArticleCourant().Parente == kCoursPere && parentes && parentes->Table()) {
      // The children are collected before any is examined, because examining them moves the course
      // cursor.
      std::vector<TNumeroArticle> fils;
      parentes->ParcourirCoursFils([&] {
        fils.push_back(cours->NumeroCourant());
        return false;
      });
      if (!fils.empty()) {
        // The children stand in for the father, which leaves the result; examiner inserts them one
        // by one.
        Retirer(examines, n);
        for (TNumeroArticle f : fils)
          if (!cours->AllerACours(f) || !examiner(f)) break;
        continue;
      }
    }
    // Reached by ordinary courses and by a father for which no children were found.
    examiner(n);
  }
  if (ignoreesSortie) *ignoreesSortie = ignorees;
}
