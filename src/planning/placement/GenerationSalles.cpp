/*
 * Shares out the courses that name a room group among candidate rooms, week by week, and takes
 * those weeks off the group. A pass walks the flagged courses in place order; for one course it
 * picks the room usable over the longest run of weeks, evicts the courses in the way, then records
 * the room. An evicted course gets the group and its flag back, which calls for another pass,
 * until a pass evicts nobody, a week finds no room or the pass limit is reached. Father courses
 * are adjusted last, once their children are settled. The modules' current records and the
 * context's year grid serve as working state, so they are saved on entry and put back at the end.
 */
#include "planning/placement/GenerationSalles.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "database/translation/ChaineRessource.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LogDebug.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/PoserCours.h"
#include "planning/placement/PresencesPeres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/GroupeDeSalles.h"
#include "planning/tables/OccupationRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/Format.h"

namespace {

const TChaineRessource kIndiceHorsLimites("GenerationSalles", "ListeIndiceHorsLimites", "Indice de liste hors limites (%d)");
const TChaineRessource kCapaciteHorsLimites("GenerationSalles", "ListeCapaciteHorsLimites",
                                            "Capacité de liste hors limites (%d)"_cp);
const TChaineRessource kCompteHorsLimites("GenerationSalles", "ListeCompteHorsLimites", "Compte de liste hors limites (%d)");
const TChaineRessource kSemaineNonResolue("GenerationSalles", "SemaineSansSalleCandidate",
                                          "Aucune salle candidate n'est libre pour le cours %d en semaine %d.");
const TChaineRessource kPassesEpuisees("GenerationSalles", "PassesEpuisees",
                                       "La répartition des salles ne se stabilise pas après %d passes."_cp);

}  // namespace

// --- TTableauCardinaux

std::uint32_t TTableauCardinaux::Element(std::int32_t i) const {
  // Positions run from 1 to the count, not to the capacity: with 3 elements and room for 4,
  // position 4 throws. Position 0 throws too, which lets callers use 0 for "none".
  if (i < 1 || i > nombre_) Erreur(LoadResString(kIndiceHorsLimites), i);
  return elements_[std::size_t(i - 1)];
}

void TTableauCardinaux::AffecterElement(std::int32_t i, std::uint32_t valeur) {
  if (i < 1 || i > nombre_) Erreur(LoadResString(kIndiceHorsLimites), i);
  elements_[std::size_t(i - 1)] = valeur;
}

// A capacity below the count is refused rather than cutting elements off, so the count has to be
// lowered first.
void TTableauCardinaux::FixerCapacite(std::int32_t n) {
  if (n < nombre_ || n > kCapaciteMax) Erreur(LoadResString(kCapaciteHorsLimites), n);
  if (n != capacite_) {
    elements_.resize(std::size_t(n));
    elements_.shrink_to_fit();
    capacite_ = n;
  }
}

// Grows by steps until n fits: from empty, a count of 10 takes the capacity through 4, 8 and 12.
// Lowering the count keeps the storage.
void TTableauCardinaux::FixerNombre(std::int32_t n) {
  if (n < 0 || n > kCapaciteMax) Erreur(LoadResString(kCompteHorsLimites), n);
  while (n > capacite_) Grandir();
  if (n > capacite_) FixerCapacite(n);
  // Storage kept from a larger count still holds its old values, so the slots that come back into
  // use are zeroed here.
  for (std::int32_t i = nombre_; i < n; ++i) elements_[std::size_t(i)] = 0;
  nombre_ = n;
}

void TTableauCardinaux::Vider() {
  nombre_ = 0;
  elements_.clear();
  elements_.shrink_to_fit();
  capacite_ = 0;
}

void TTableauCardinaux::Grandir() {
  // The step is 4 up to a capacity of 8, 16 up to 64, then a quarter of the capacity: 60 goes to
  // 76, and 76 to 95. The maximum caps the result.
  const std::int32_t delta = capacite_ > 64 ? capacite_ / 4 : capacite_ > 8 ? 16 : 4;
  FixerCapacite(std::min(capacite_ + delta, kCapaciteMax));
}

void TTableauCardinaux::Erreur(const String& message, std::int32_t valeur) const {
  throw ETableauCardinauxError(Format(message, {valeur}));
}

// --- the resolution

namespace {

using Semaines = TypeDomaineHebdomadaire;

// A father is excluded because its children carry the places. The tests on place and duration also
// reject the zeroed record that Lire gives when a read fails, since its duration is 0.
bool EstPlaceCours(const TArticleCours& c, std::int32_t nonPlace) {
  return c.Parente != kCoursPere && EtatCoursPlace(c.Etat) && c.Place >= 0 && c.Place < nonPlace && c.Duree > 0;
}

// One run for one group, one candidate list and one set of weeks. The object holds its pass
// counters and flags as fields, so it is built for a single call of Executer.
class TGeneration {
 public:
  TGeneration(TNumeroArticle groupe, const TTableauCardinaux& candidats, const Semaines& w)
      : contexte_(ContextePlanning()),
        ressources_(*ModuleRessource()),
        relations_(*ModuleRelationCours()),
        cours_(*ModuleCours()),
        liens_(*ModuleRelationRessource()),
        parentes_(ModuleRelationParenteCours()),
        groupe_(groupe),
        candidats_(candidats),
        w_(w),
        nonPlace_(cours_.PlaceCoursNonPlace()) {}

  TResultatGenerationSalles Executer() {
    TCurseurSauve gardeCours(&cours_);
    TCurseurSauve gardeRessources(&ressources_);
    TCurseurSauve gardeRelations(&relations_);
    // The caller's year grid, if any, is given back.
    std::unique_ptr<TypeGrilleAnnee> sauvee = std::move(contexte_.GrilleOccupation);
    if (!w_.EstVide()) {
      // Each eviction sends at most one course back; a course can only be
      // evicted by a room it did not hold: passes beyond this are a loop.
      const std::int32_t maxPasses = 2 * std::int32_t(CoursDuGroupe().size()) + 4;
      bool relancer = true;
      while (relancer && resultat_.Resolue) {
        // Tested before the pass is counted, so the number in the message is the number of passes
        // really made.
        if (resultat_.Passes == maxPasses) {
          Echec(Format(LoadResString(kPassesEpuisees), {maxPasses}));
          break;
        }
        ++resultat_.Passes;
        // Cleared before the walk and raised again by DelogerCoursDeSalle. One eviction anywhere
        // in the pass is enough to ask for another, in which the list of courses is built afresh.
        relancer_ = false;
        // The courses flagged now, in place order: an eviction rewrites a
        // course's flag, which must not move it within this pass.
        for (TNumeroArticle c : CoursDuGroupe()) {
          if (!resultat_.Resolue) break;
          if (cours_.AllerACours(c)) ServirCoursCourant();
        }
        relancer = relancer_;
      }
      // Left until the passes are over, because a later pass may still change what the children
      // hold. This also runs after a failure, for the children served before it.
      for (std::uint32_t p : peres_)
        if (cours_.AllerACours(TNumeroArticle(p))) {
          AjusterCoursPere();
          if (relations_.Exterieur) relations_.Exterieur->EvaluerCompactabiliteCoursCourant();
        }
    }
    LibererOccupationRessource(contexte_);
    contexte_.GrilleOccupation = std::move(sauvee);
    return resultat_;
  }

 private:
  // The placed courses naming the group, flagged, not fathers, that the
  // connected user may change; in place order, then record order.
  std::vector<TNumeroArticle> CoursDuGroupe() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> parPlace;
    std::set<std::uint32_t> vus;
    IEntitesPlacement* entites = ContextePlacement().Entites;
    for (TNumeroArticle n : relations_.RelationsDeRessource(groupe_)) {
      TArticleRelationCours r;
      TArticleCours c;
      // A course can have several relations with the group; the set of course numbers keeps it
      // from being listed, and so served, more than once in a pass.
      if (!XiLireArticle(relations_.Table(), n.Valeur, &r) || !vus.insert(r.Cours).second ||
          !XiLireArticle(cours_.Table(), r.Cours, &c))
        continue;
      if (!c.IndicateurA || !c.IndicateurC || c.Parente == kCoursPere) continue;
      // The protection test works on the current course, hence the move to it first. It applies
      // when the change was asked for by a client; otherwise protected courses are served like the
      // others.
      if (ChangementDemandeParClient() && entites && cours_.AllerACours(TNumeroArticle(r.Cours)) &&
          entites->CoursCourantProtege())
        continue;
      // Pairs sort by place first and number second, which makes the order repeatable. The
      // unsigned cast sends a negative place to the end, where EstPlaceCours will turn it away.
      parPlace.push_back({std::uint32_t(c.Place), r.Cours});
    }
    std::sort(parPlace.begin(), parPlace.end());
    std::vector<TNumeroArticle> v;
    for (auto [place, n] : parPlace) v.push_back(TNumeroArticle(n));
    return v;
  }

  void Echec(const String& texte) {
    resultat_.Resolue = false;
    resultat_.Erreur = texte;
    EcrireLogDebug(texte);
  }

  // Reads a copy without moving the module's current course. A failed read leaves the record
  // zeroed.
  TArticleCours Lire(TNumeroArticle c) const {
    TArticleCours a{};
    XiLireArticle(cours_.Table(), c.Valeur, &a);
    return a;
  }

  // The relations of a resource with a course, in key order.
  std::vector<TNumeroArticle> Relations(TNumeroArticle ressource, TNumeroArticle cours) {
    std::vector<TNumeroArticle> v;
    relations_.ParcourirRelationsRessourceCours(ressource, cours, [&] {
      v.push_back(relations_.NumeroCourant());
      return false;
    });
    return v;
  }
  Semaines SemainesRelation(TNumeroArticle relation) const {
    TArticleRelationCours r{};
    XiLireArticle(relations_.Table(), relation.Valeur, &r);
    return r.Semaines;
  }
  // The relation's weeks set, or the relation deleted when nothing is left
  // and the course is not a child (a child's goes through the presence
  // change, which removes it too).
  void AffecterSemaines(TNumeroArticle relation, const Semaines& semaines, bool fils) {
    // Does nothing if the relation has gone in the meantime.
    if (!relations_.AllerARelation(relation)) return;
    if (semaines.EstVide() && !fils)
      relations_.SupprimerRelationCoursCourante();
    else
      relations_.ModifierPresenceRessourceCours(semaines);
  }
  // Goes from the child to its father and recomputes there, since the recomputation acts on the
  // current course. The guard brings the cursor back, so callers can go on with the child.
  void RecalculerPere(TNumeroArticle fils) {
    TCurseurSauve garde(&cours_);
    if (cours_.AllerACours(fils) && parentes_ && parentes_->Table() && parentes_->AllerAuCoursPere() &&
        cours_.ArticleCourant().Parente == kCoursPere)
      RecalculerPresencesCoursCourant();
  }
  // The weeks of a split child that its siblings' weeks also cover. For any other course the
  // answer is empty, so the callers' test "some released week lies outside these" then holds for
  // any released week.
  Semaines SemainesFreres(const TArticleCours& c, TNumeroArticle n) {
    if (c.Parente != kCoursFils || c.Fractionnement != 2 || !parentes_ || !parentes_->Table()) return Semaines{};
    TCurseurSauve garde(&cours_);
    if (!cours_.AllerACours(n)) return Semaines{};
    return InterSemaines(c.Domaine, parentes_->DomaineCoursFreres());
  }

  // --- serving one course
  void ServirCoursCourant() {
    const TNumeroArticle n = cours_.NumeroCourant();
    // The place, duration and weeks are taken once and used for the whole service; the relations'
    // weeks, which change on the way, are read again when needed.
    const TArticleCours c = Lire(n);
    if (!EstPlaceCours(c, nonPlace_)) return;
    // Counts services rather than courses: one evicted and served again in a later pass counts
    // twice.
    ++resultat_.CoursServis;
    premierePosition_ = 1;
    for (TNumeroArticle rel : Relations(groupe_, n)) {
      const Semaines semainesRel = SemainesRelation(rel);
      Semaines r = InterSemaines(InterSemaines(w_, semainesRel), c.Domaine);
      const Semaines aServir = r;
      // Each turn gives one room to a run of weeks and takes them out of r, so the loop ends. If
      // weeks 1 to 6 are asked and the best room is usable through week 4, a second turn looks for
      // a room from week 5.
      while (!r.EstVide()) {
        Semaines o{};
        const std::int32_t k = ChoisirSalleCandidate(n, c, r, o);
        // With no room found r is left as it was, so its first week is the one that could not be
        // served.
        if (k == 0) {
          Echec(Format(LoadResString(kSemaineNonResolue),
                       {cours_.Identifiant(n).Valeur, TMethodesDomaine::PremiereSemaine(r)}));
          break;
        }
        const TNumeroArticle salle(candidats_.Element(k));
        // The occupants leave before the room is recorded for this course, so that both do not
        // hold it at the same places in the same weeks.
        DelogerOccupantsSalle(n, c, salle, o);
        const std::vector<TNumeroArticle> existantes = Relations(salle, n);
        // If the course already has the room in other weeks, that relation is widened instead of
        // adding a second one.
        if (!existantes.empty()) {
          if (relations_.AllerARelation(existantes.front()))
            relations_.ModifierPresenceRessourceCours(UnionSemaines(relations_.ArticleCourant().Semaines, o));
        } else {
          relations_.AjouterRessourceAuCours(n, salle, o);
        }
      }
      // The weeks served leave the group; the others stay with it.
      const Semaines servies = aServir.Moins(r);
      // Holds after a failure as well. For a group relation over weeks 1 to 10 and W of 3 to 6, a
      // full success leaves 1, 2 and 7 to 10; a stop at week 5 leaves 1, 2 and 5 to 10, weeks 3
      // and 4 keeping their room.
      const Semaines reste = SemainesRelation(rel).Moins(servies);
      if (!(reste == SemainesRelation(rel))) AffecterSemaines(rel, reste, c.Parente == kCoursFils);
      // A child that still needs the group in some weeks has its father noted for
      // AjusterCoursPere. The guard matters because looking up the father needs the child as
      // current course.
      if (c.Parente == kCoursFils && !reste.EstVide() && parentes_ && parentes_->Table()) {
        TCurseurSauve garde(&cours_);
        cours_.AllerACours(n);
        const TNumeroArticle pere = parentes_->NumeroCoursPere();
        if (pere.Valeur != 0 && pere != n) peres_.insert(pere.Valeur);
      }
      if (!resultat_.Resolue) break;
    }
    if (c.Parente == kCoursFils) RecalculerPere(n);
    // Compaction acts on the current course, which the steps above may have moved, so the course
    // is reached again first.
    if (ICompactagePlacement* compactage = CompactagePlacement(); compactage && cours_.AllerACours(n))
      compactage->CompacterCoursCourant(false, 0);
  }

  // The room's year grid over those weeks, unavailable places marked.
  void CalculerGrille(TNumeroArticle salle, const Semaines& semaines) {
    TCurseurSauve garde(&ressources_);
    if (ressources_.AllerARessource(salle)) CalculerOccupationRessource(contexte_, true, semaines);
    grilleDe_ = salle;
  }
  // A place outside the grid reads as 0, that is free, which lets callers look one place before or
  // after the course without testing the bounds.
  TypeCasePlace Cellule(int semaine, std::int32_t place) const {
    const auto& g = contexte_.GrilleOccupation->Grilles[std::size_t(semaine)];
    return place >= 0 && place < std::int32_t(g.size()) ? g[std::size_t(place)] : 0;
  }
  // Looks at the course part of the cell alone: a place marked unavailable but holding no course
  // counts as free, and merely costs points in the score.
  bool Occupee(int semaine, std::int32_t place) const { return ValeurCasePlace(Cellule(semaine, place)) != 0; }

  // Whether the course holds that resource in that week.
  bool Tient(TNumeroArticle cours, TNumeroArticle ressource, int semaine) {
    for (TNumeroArticle rel : Relations(ressource, cours))
      if (SemainesRelation(rel).Contient(semaine)) return true;
    return false;
  }

  // The candidate that stays usable for the longest run of weeks from R's
  // first week, then the best score, then the earliest; its position (0:
  // none) and the weeks it takes, which leave R.
  std::int32_t ChoisirSalleCandidate(TNumeroArticle n, const TArticleCours& c, Semaines& r, Semaines& o) {
    const std::int32_t p0 = c.Place, fin = c.Place + c.Duree;
    const std::int32_t parJour = std::max<std::int32_t>(contexte_.Grille.PlacesParJour, 1);
    toutesLibres_ = true;
    o = Semaines{};
    std::int64_t meilleur = 0;
    std::int32_t choisi = 0;
    const std::int32_t nombre = std::min(candidats_.Nombre(), kMaxSallesCandidates);
    if (nombre == 0) return 0;
    // The search goes round the list from this position and stops when it comes back to it.
    std::int32_t i = std::clamp(premierePosition_, 1, nombre);
    const std::int32_t depart = i;
    do {
      const TNumeroArticle salle(candidats_.Element(i));
      if (salle.Valeur != 0) {
        // Computed afresh for each candidate, since the rooms given and taken back between two
        // searches change the occupation. ScoreVoisin reads this same grid, so it must be called
        // before the next candidate replaces it.
        CalculerGrille(salle, r);
        Semaines p{};
        for (TNumeroArticle rel : Relations(salle, n)) p = UnionSemaines(p, SemainesRelation(rel));
        p = InterSemaines(p, c.Domaine);
        Semaines a{};
        std::int64_t s = 0;
        for (int w = 1; w <= 52; ++w) {
          if (!r.Contient(w)) continue;
          std::int64_t score = 0;
          // Staying in a room the course already has in the week before or after outweighs the
          // other bonuses taken singly.
          if ((w > 1 && p.Contient(w - 1)) || (w < 52 && p.Contient(w + 1))) score += 1000;
          // Favours leaving no hole in the room's day: 400 when the course opens the day or
          // directly follows another, and 400 more below when it closes the day or directly
          // precedes one.
          if (p0 % parJour == 0 || Occupee(w, p0 - 1)) score += 400;
          bool toutLibre = true;
          for (std::int32_t q = p0; q < fin; ++q) {
            if (Occupee(w, q)) {
              toutLibre = false;
              break;
            }
            // A free place gives 1 point and an unavailable one takes 10: a course of 4 places,
            // one of them unavailable, gets 3 - 10 = -7 here.
            score += (Cellule(w, q) & kBitIndisponible) ? -10 : 1;
          }
          if (toutLibre && (fin % parJour == 0 || Occupee(w, fin))) score += 400;
          score += ScoreVoisin(n, w, p0, parJour);
          // The first place alone decides. A room taken at that place is out for the week, while
          // one taken further on can still be chosen, and its occupants are then evicted.
          const bool utilisable = !Occupee(w, p0);
          // Set by any candidate examined, not just the one chosen. It tells DelogerOccupantsSalle
          // that a search for occupants is needed, not that there are any.
          if (!toutLibre) toutesLibres_ = false;
          if (utilisable) {
            a.Inclure(w);
            s += score;
          }
          // Candidates all start at r's first week and stop at their first unusable one, so their
          // week sets are beginnings of the same run and "has a week o lacks" means longer. With r
          // of 3, 4, 5, a room usable in 3 and 4 loses to one usable in all three, whatever the
          // scores. Scores are compared on equal sets, and strictly, so a tie keeps the earlier
          // room.
          const bool plusLong = !a.Moins(o).EstVide();
          if (plusLong || (a == o && s > meilleur)) {
            choisi = i;
            o = a;
            meilleur = s;
          }
          // Going on past an unusable week would leave a gap in the run and break the comparison
          // above.
          if (!utilisable) break;
        }
      }
      ++i;
      // A zero entry ends the list: with 12, 15, 0, 18 the search goes back to the start after 15
      // and does not reach 18. The bound is tested first because Element throws beyond the count.
      if (i > nombre || candidats_.Element(i) == 0) i = 1;
    } while (i != depart);
    r = r.Moins(o);
    // The grid in place is that of the last candidate examined; if another was chosen, its grid is
    // computed so that the context describes the chosen room.
    if (choisi != 0 && grilleDe_ != TNumeroArticle(candidats_.Element(choisi)))
      CalculerGrille(TNumeroArticle(candidats_.Element(choisi)), w_);
    premierePosition_ = 1;
    return o.EstVide() ? 0 : choisi;
  }

  // The resources (neither rooms nor groups) of the nearest course before
  // the course's first place that day, which the course also holds that
  // week: the same teacher +100, the same class or part +200.
  std::int64_t ScoreVoisin(TNumeroArticle n, int w, std::int32_t p0, std::int32_t parJour) {
    // With 10 places a day and a first place of 27, the day starts at 20 and the search goes from
    // 26 down to 20, without reaching the day before.
    const std::int32_t debutJour = p0 - p0 % parJour;
    std::uint32_t q = 0;
    for (std::int32_t j = p0 - 1; j >= debutJour && q == 0; --j) q = ValeurCasePlace(Cellule(w, j));
    if (q == 0 || q == MasqueValeurCasePlace || q == n.Valeur) return 0;
    std::int64_t s = 0;
    // The neighbour's relations are copied out first because Tient walks the relations module
    // itself.
    std::vector<TArticleRelationCours> deQ;
    relations_.ParcourirRelationsCours(TNumeroArticle(q), [&] {
      deQ.push_back(relations_.ArticleCourant());
      return false;
    });
    for (const TArticleRelationCours& r : deQ) {
      if (r.Genre == GR_Salle || r.Genre == GR_Groupe || !r.Semaines.Contient(w)) continue;
      // The bonuses add up: a teacher and a class in common give 300.
      if (Tient(n, TNumeroArticle(r.Ressource), w)) s += r.Genre == GR_Professeur ? 100 : 200;
    }
    return s;
  }

  // The courses occupying the room at the course's places in the weeks of
  // O lose it there. Every occupant of a shared place is found by walking
  // the room's courses, not by the one number a cell holds.
  void DelogerOccupantsSalle(TNumeroArticle n, const TArticleCours& c, TNumeroArticle salle, const Semaines& o) {
    if (toutesLibres_ || o.EstVide()) return;
    // The occupants are gathered before any is evicted, since evicting rewrites the room's
    // relations being walked.
    std::vector<TNumeroArticle> occupants;
    for (TNumeroArticle rel : relations_.RelationsDeRessource(salle)) {
      TArticleRelationCours r;
      if (!XiLireArticle(relations_.Table(), rel.Valeur, &r) || r.Cours == n.Valeur) continue;
      const TArticleCours q = Lire(TNumeroArticle(r.Cours));
      if (!EstPlaceCours(q, nonPlace_) || q.Provisoire) continue;
      // Intervals are half open: a course at places 20 and 21 does not meet one that starts at 22,
      // and both can keep the room.
      if (q.Place >= c.Place + c.Duree || c.Place >= q.Place + q.Duree) continue;
      // An occupant counts if it holds the room in a week when it takes place itself, hence the
      // intersection of both sets.
      if (!SemainesSeRencontrent(InterSemaines(q.Domaine, r.Semaines), o)) continue;
      if (std::find(occupants.begin(), occupants.end(), TNumeroArticle(r.Cours)) == occupants.end())
        occupants.push_back(TNumeroArticle(r.Cours));
    }
    for (TNumeroArticle q : occupants) DelogerCoursDeSalle(q, salle, o);
  }

  // The occupying course gives the room back for the weeks O takes, and
  // its other rooms of the group over the weeks of W it keeps, and gets
  // the group in their place; it is served again in the next pass.
  void DelogerCoursDeSalle(TNumeroArticle n, TNumeroArticle salle, const Semaines& o) {
    ++resultat_.CoursDeloges;
    const TArticleCours c = Lire(n);
    const bool fils = c.Parente == kCoursFils;
    // Taken before any relation changes, because it later decides whether the father must be
    // recomputed.
    const Semaines s2 = SemainesFreres(c, n);
    const std::vector<TNumeroArticle> avecSalle = Relations(salle, n);
    if (avecSalle.empty()) return;
    // l is what the occupant really loses to o, and x the rest of its weeks in W. For a course
    // holding the room over W of 1 to 10 and o of 4 and 5, l is 4 and 5, and x is 1 to 3 and 6 to
    // 10.
    const Semaines l = InterSemaines(InterSemaines(c.Domaine, o), SemainesRelation(avecSalle.front()));
    Semaines x = InterSemaines(w_, c.Domaine).Moins(l);
    AffecterSemaines(avecSalle.front(), SemainesRelation(avecSalle.front()).Moins(l), fils);
    if (fils && !l.Moins(s2).EstVide()) RecalculerPere(n);
    if (!x.EstVide()) {
      std::vector<TArticleRelationCours> liste;
      std::vector<TNumeroArticle> numeros;
      relations_.ParcourirRelationsCours(n, [&] {
        const TArticleRelationCours& r = relations_.ArticleCourant();
        // The room just taken can appear here too, with the weeks it has left. In the example
        // above those are given back as well, so the course is placed anew over all of 1 to 10.
        if (r.Genre == GR_Salle && r.Ressource != groupe_.Valeur && SemainesSeRencontrent(r.Semaines, x) &&
            liens_.GroupeDeSallesDeSalle(TNumeroArticle(r.Ressource)) == groupe_) {
          liste.push_back(r);
          numeros.push_back(relations_.NumeroCourant());
        }
        return false;
      });
      RendreSallesDuGroupe(x, c, n, liste, numeros, s2);
    }
    {
      TCurseurSauve garde(&cours_);
      if (cours_.AllerACours(n)) {
        // x has been cut down to the weeks actually released, so the group is not added in a week
        // where the course keeps a room.
        AjouterGroupeDeSallesACours(contexte_, groupe_, UnionSemaines(l, x));
        if (cours_.AllerACours(n)) {
          XiAccederArticle(cours_.Table(), n.Valeur);
          // CoursDuGroupe skips a course without this flag, so the next pass would not serve it
          // again if the flag were left unset.
          cours_.Article().IndicateurC = 1;
          cours_.Reecrire();
        }
      }
    }
    relancer_ = true;
  }

  // X becomes the weeks actually released: the relations listed whose
  // weeks (in W and the course's weeks) lie inside X give them back.
  void RendreSallesDuGroupe(Semaines& x, const TArticleCours& c, TNumeroArticle n,
                            std::vector<TArticleRelationCours>& liste, const std::vector<TNumeroArticle>& numeros,
                            const Semaines& s2) {
    if (x.EstVide()) return;
    const int f = TMethodesDomaine::PremiereSemaine(x);
    for (std::size_t k = 0; k < liste.size(); ++k) {
      const Semaines semaines = liste[k].Semaines;
      // A relation is given back whole over W or not at all: one holding weeks 1 and 2, with just
      // week 1 in x, is left alone when week 2 is also in W and in the course's weeks.
      if (!semaines.Contient(f) || !InterSemaines(InterSemaines(semaines, w_), c.Domaine).Moins(x).EstVide()) continue;
      // y shares no week with this relation, so the calls below cannot pick it and the copy of its
      // weeks stays current.
      Semaines y = x.Moins(semaines);
      RendreSallesDuGroupe(y, c, n, liste, numeros, s2);
      y = UnionSemaines(y, InterSemaines(semaines, x));
      // Weeks outside W are not in x, so they stay with the room. The list is kept in step with
      // the table because further calls read the weeks from it.
      liste[k].Semaines = semaines.Moins(x);
      AffecterSemaines(numeros[k], liste[k].Semaines, c.Parente == kCoursFils);
      if (c.Parente == kCoursFils && !x.Moins(s2).EstVide()) RecalculerPere(n);
      x = y;
      return;
    }
    // No relation can give back the first week: it is dropped from the answer and the search goes
    // on with the following ones.
    Semaines reste = x;
    reste.Exclure(f);
    RendreSallesDuGroupe(reste, c, n, liste, numeros, s2);
    x = reste;
  }

  // A father whose children kept the group: its empty group relations go
  // (unless a split child still holds the group outside W), and a split
  // father's rooms of the group cover what its placed children hold.
  void AjusterCoursPere() {
    const TNumeroArticle f = cours_.NumeroCourant();
    const TArticleCours pere = Lire(f);
    std::vector<TNumeroArticle> fils;
    if (parentes_ && parentes_->Table())
      parentes_->ParcourirCoursFils([&] {
        fils.push_back(cours_.NumeroCourant());
        return false;
      });
    // Called just for an empty relation of a split father, as it reads every child's group
    // relations.
    const auto filsGardeGroupe = [&] {
      for (TNumeroArticle e : fils)
        for (TNumeroArticle rel : Relations(groupe_, e))
          if (!SemainesRelation(rel).Moins(w_).EstVide()) return true;
      return false;
    };
    for (TNumeroArticle rel : Relations(groupe_, f)) {
      if (!SemainesRelation(rel).EstVide()) continue;
      if (pere.Fractionnement == 2 && filsGardeGroupe()) continue;
      if (relations_.AllerARelation(rel)) relations_.RetirerRessourceDuCours(true);
    }
    if (pere.Fractionnement != 2) return;
    std::vector<std::pair<TNumeroArticle, TArticleRelationCours>> salles;
    relations_.ParcourirRelationsCours(f, [&] {
      const TArticleRelationCours& r = relations_.ArticleCourant();
      if (r.Genre == GR_Salle && r.Ressource != groupe_.Valeur &&
          liens_.GroupeDeSallesDeSalle(TNumeroArticle(r.Ressource)) == groupe_)
        salles.push_back({relations_.NumeroCourant(), r});
      return false;
    });
    for (const auto& [numero, r] : salles) {
      Semaines d{};
      for (TNumeroArticle e : fils) {
        const TArticleCours enfant = Lire(e);
        if (!EtatCoursPlace(enfant.Etat)) continue;
        for (TNumeroArticle rel : Relations(TNumeroArticle(r.Ressource), e)) d = UnionSemaines(d, SemainesRelation(rel));
      }
      // The father's weeks are widened and not reduced here. With 1 to 4 on the father, 3 to 6 on
      // the children and W of 1 to 5, d is 3 to 5 and the father ends with 1 to 5.
      d = InterSemaines(d, w_);
      if (!d.Moins(r.Semaines).EstVide() && relations_.AllerARelation(numero))
        relations_.ModifierPresenceRessourceCours(UnionSemaines(r.Semaines, d));
    }
  }

  TContextePlanning& contexte_;
  TModuleRessource& ressources_;
  TModuleRelationCours& relations_;
  TModuleCours& cours_;
  TModuleRelationRessource& liens_;
  // Kept as a pointer, unlike the other modules, because a run can go on without it: the uses test
  // it, and its table, first.
  TModuleRelationParenteCours* parentes_;
  const TNumeroArticle groupe_;
  // Held by reference, so the caller's table must outlive the run.
  const TTableauCardinaux& candidats_;
  const Semaines w_;
  const std::int32_t nonPlace_;
  std::int32_t premierePosition_ = 1;
  // Passed from ChoisirSalleCandidate to DelogerOccupantsSalle, so it is valid for the search just
  // made.
  bool toutesLibres_ = true;
  bool relancer_ = false;
  // The room the context's grid was last computed for.
  TNumeroArticle grilleDe_;
  // A set, since several children can name the same father, which needs adjusting once.
  std::set<std::uint32_t> peres_;
  TResultatGenerationSalles resultat_;
};

}  // namespace

TResultatGenerationSalles GenererSallesDuGroupeDeSalles(TNumeroArticle groupe,
                                                        const std::vector<std::uint32_t>& candidates,
                                                        const Semaines& semaines) {
  TResultatGenerationSalles resultat;
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleCours* cours = ModuleCours();
  TModuleRelationRessource* liens = ModuleRelationRessource();
  // TGeneration dereferences these four modules without testing them, so this check must come
  // first. In this case the default result is returned and no answer is sent.
  if (!ressources || !ressources->Table() || !relations || !relations->Table() || !cours || !cours->Table() || !liens ||
      !liens->Table() || !ressources->Existe(groupe))
    return resultat;
  TTableauCardinaux candidats;
  // Candidates beyond the maximum are dropped from the end of the list, so the caller's order
  // matters.
  candidats.FixerNombre(std::int32_t(std::min<std::size_t>(candidates.size(), std::size_t(kMaxSallesCandidates))));
  for (std::int32_t i = 1; i <= candidats.Nombre(); ++i) candidats.AffecterElement(i, candidates[std::size_t(i - 1)]);
  TCommandeEnCours enCours(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES);
  TGeneration generation(groupe, candidats, InterSemaines(semaines, Semaines::Tous()));
  resultat = generation.Executer();
  if (ContextePlanning().Application) ContextePlanning().Application->DebuterSessionDeTravail();
  std::vector<std::uint8_t> texte;
  if (!resultat.Resolue) {
    // The message travels as one length byte followed by its bytes, hence the limit of 255: an
    // error of 300 bytes is cut to its first 255. On success the text is empty, without even the
    // length byte.
    const std::size_t n = std::min<std::size_t>(resultat.Erreur.size(), 255);
    texte.push_back(std::uint8_t(n));
    texte.insert(texte.end(), resultat.Erreur.begin(), resultat.Erreur.begin() + std::ptrdiff_t(n));
  }
  RepondreRequete(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0, texte, false);
  return resultat;
}

// Without a planning context there is nowhere to register, and the call does nothing. Passing
// false removes the function registered.
void InstallerGenerationSalles(bool installer) {
  if (!ContextePlanningExiste()) return;
  if (!installer) {
    DefinirGenerationSalles(ContextePlanning(), nullptr);
    return;
  }
  DefinirGenerationSalles(ContextePlanning(), [](TNumeroArticle groupe, std::span<const std::uint32_t> candidates,
                                                 const TypeDomaineHebdomadaire& semaines) {
    // The result is dropped here: a caller going through the context learns of the outcome by the
    // request's answer. The span is copied into a vector, the form the function takes.
    GenererSallesDuGroupeDeSalles(groupe, std::vector<std::uint32_t>(candidates.begin(), candidates.end()), semaines);
  });
}
