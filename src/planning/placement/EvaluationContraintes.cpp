/*
 * Evaluates the start places of one course, week by week, against the gathered entry, writing bans
 * and values into the caller's TValPlaces and, with diagnostics on, their causes into the
 * context's collector. Evaluer first applies what depends on the course alone (end of day, its
 * ranges, holidays), then takes its resources in turn: it lists the courses each one shares weeks
 * with, then runs the numbered constraints over that list. The working state is kept between
 * evaluations, so each constraint has to leave the shared per-place buffers zeroed for the next.
 */
#include "planning/placement/EvaluationContraintes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "planning/placement/ContraintesSites.h"
#include "planning/placement/Diagnostics.h"

namespace {

bool EtatPlace(std::uint8_t e) { return e == 1 || e == 2 || e == 5; }
bool Genre234(std::uint8_t g) { return g >= 2 && g <= 4; }
// The count of other places at which adding d more would pass the maximum m: for m = 6 and d = 2
// it is 5, since 4 + 2 still fits. When d reaches m it is 1, so one other place is enough.
std::int32_t InitialMaximum(std::int32_t m, std::int32_t d) { return d < m ? m - d + 1 : 1; }

}  // namespace

// Buffers that outlive an evaluation, then the inputs of the one under way. The pointers, those in
// relations included, refer to the caller's entry and options and are valid only during Evaluer.
struct TEvaluateurContraintes::TEtat {
  // Reused from one evaluation to the next.
  TGeometriePlacement geometrie{};
  std::unique_ptr<TEvalOldRess> evaluateur;
  std::vector<const TCoursLie*> relations;
  // Per place: the weeks a capacity-1 resource already takes there.
  std::vector<TMasqueSemaines> occupees;
  // Counting constraints: per week, the total of the courses; per start
  // place and week, what the courses covering it add.
  std::vector<std::uint32_t> totaux;
  std::vector<std::uint32_t> couverts;
  std::vector<TMasqueSemaines> semainesCouvertes;
  // The counters of the places a room group's courses take.
  std::vector<std::uint16_t> compteursPlace;
  TContraintesSites sites;

  // The evaluation under way.
  const TEntreeEvaluation* in = nullptr;
  const TOptionsEvaluation* opt = nullptr;
  TValPlaces* vp = nullptr;
  std::int32_t D = 1, PPJ = 1, n = 0;
  TMasqueSemaines W = 0;
  const TRessourceEvaluee* ressource = nullptr;
  // The kind and capacity the constraints test. They are the resource's own, except in the
  // room-group pass, which sets kind 5 and the group's room count while ressource still points at
  // the room.
  std::uint8_t genreFiltre = 0;
  std::int32_t sallesFiltre = 1;
  const std::vector<TMasqueSemaines>* sallesPropres = nullptr;
  TMasqueSemaines semainesRelation = 0;
  bool evaluer = false;

  bool Diag() const { return opt->Diagnostics; }
  bool Groupe() const { return genreFiltre == 5 && sallesFiltre > 1; }
  // The first start in p's day from which the evaluated course covers p: with 10 places a day and
  // D = 3, 23 for p = 25 but 20 for p = 21.
  std::int32_t PremiereCouvrant(std::int32_t p) const { return p - std::min(D - 1, p % PPJ); }
  // Records a cause without banning anything; the callers write the ban themselves.
  void Enregistrer(std::uint32_t place, TMasqueSemaines s, std::uint8_t cause) const {
    const TContextePlacement& c = ContextePlacement();
    if (Diag() && c.Diagnostics) c.Diagnostics->AjouterDiagnosticMasque(place, s, cause, true, ressource->Ressource, ressource->Relation);
  }
  void Interdire(std::int32_t s, TMasqueSemaines m, std::uint8_t cause) {
    vp->InterdireMasque(std::uint32_t(s), m, cause, true, ressource->Ressource, ressource->Relation);
  }

  void Preparer(const TGeometriePlacement& g) {
    // Compares just the fields that size the buffers or cut the evaluator's segments. The stored
    // geometry may therefore be stale in its other fields, which is why the constraints read
    // in->Geometrie instead.
    const bool memeGrille = evaluateur && g.PlacesGrille == geometrie.PlacesGrille &&
                            g.PlacesParJour == geometrie.PlacesParJour && g.PlaceDemiJournee == geometrie.PlaceDemiJournee &&
                            g.ActivationDemiPension == geometrie.ActivationDemiPension &&
                            g.DebutDemiPension == geometrie.DebutDemiPension && g.FinDemiPension == geometrie.FinDemiPension;
    if (memeGrille) return;
    geometrie = g;
    evaluateur = std::make_unique<TEvalOldRess>(g);
    occupees.assign(std::size_t(g.PlacesGrille), 0);
    totaux.assign(std::size_t(7) * 53, 0);
    couverts.assign(std::size_t(g.PlacesGrille) * 53, 0);
    semainesCouvertes.assign(std::size_t(g.PlacesGrille), 0);
    compteursPlace.assign(std::size_t(g.PlacesGrille) * 53, 0);
  }

  void Plages(const std::vector<TPlageEvaluation>& plages, bool parRessource);
  void JoursFeries();
  void Collecter(const std::vector<TCoursLie>& cours);
  void AppliquerContrainte(int i);
  bool Filtre(int i) const;
  bool FiltreLie(int i, const TCoursLie& c) const;
  TMasqueSemaines SemainesLiees(const TCoursLie& c) const { return c.Domaine & semainesRelation & c.SemainesRelation; }
  void Occupation(int i);
  void OccupationCompteurs(int i);
  void Espacement();
  void MatiereJour();
  void Compter(int i, bool parJour, std::uint8_t cause, std::int32_t initial);
  bool FiltreDemiPension() const;
  void DemiPension();
};

TEvaluateurContraintes::TEvaluateurContraintes() : etat_(std::make_unique<TEtat>()) {}
// Defined here because deleting the state needs the complete TEtat.
TEvaluateurContraintes::~TEvaluateurContraintes() = default;

// Applies the ranges of the course, or of the current resource when parRessource is set. They hold
// in the evaluated weeks for the course, and in the relation's weeks for a resource.
void TEvaluateurContraintes::TEtat::Plages(const std::vector<TPlageEvaluation>& plages, bool parRessource) {
  const std::int32_t rsc = parRessource ? ressource->Ressource : 0, rel = parRessource ? ressource->Relation : 0;
  for (const TPlageEvaluation& r : plages) {
    const TMasqueSemaines s = r.Semaines & (parRessource ? semainesRelation : W);
    if (parRessource && !s) continue;
    const std::int32_t a = r.Premiere, b = r.Derniere;
    // A start is concerned as soon as the course would reach into the range: with 10 places a day
    // and D = 3, a range 4 to 6 concerns starts 2 to 6. The modulo keeps the first start in the
    // range's own day.
    const std::int32_t debut = std::max(0, a - std::min(D - 1, a % PPJ)), fin = std::min(b, n - 1);
    if (r.Genre != 0) {
      if (debut <= fin)
        vp->InterdirePlages(std::uint32_t(debut), std::uint32_t(fin), s, parRessource ? kCausePlageRessource : kCausePlageCours,
                            parRessource, rsc, rel);
    } else {
      const std::int32_t poids = opt->Ponderations[parRessource ? 6 : 7];
      const std::uint8_t cause = parRessource ? kCausePlageRessourceIndesirable : kCausePlageCoursIndesirable;
      for (std::int32_t st = debut; st <= fin; ++st) {
        // The weight counts once per place of the course inside the range: for D = 3 and a range 4
        // to 6, once at start 2 and three times at start 4.
        const std::int32_t nb = std::max(1, std::min(st + D - 1, b) - std::max(a, st) + 1);
        vp->AjouterValeurMasque(std::uint32_t(st), s, std::int16_t(poids * nb), cause, parRessource, rsc, rel);
        const TContextePlacement& c = ContextePlacement();
        if (Diag() && c.Diagnostics) c.Diagnostics->AjouterDiagnosticMasque(std::uint32_t(st), s, cause, parRessource, rsc, rel);
      }
    }
    // The evaluator gets the range's own places, not the widened starts, because its rows describe
    // the resource's day whatever the length of the evaluated course.
    if (parRessource && r.Genre != 0 && evaluer) evaluateur->EvaluerRessource(s, r.Premiere, r.Derniere);
  }
}

// Banning the starts of the holiday itself is enough, since the end-of-day bans already keep a
// course from running into the following day.
void TEvaluateurContraintes::TEtat::JoursFeries() {
  // The holiday weeks of each day of the week, then one ban per place.
  TMasqueSemaines parJour[7] = {};
  const double f = std::trunc(in->PremiereDate);
  for (const TJourFerieEvaluation& j : in->JoursFeries) {
    const double premier = std::max(std::trunc(j.Premiere), f);
    const double dernier = std::min(std::trunc(j.Derniere), f + 52 * 7 - 1);
    for (double jour = premier; jour <= dernier; jour += 1) {
      // PremiereDate is day 0 of week 1, and week w is bit w: a holiday 9 days later falls on day
      // 2 of week 2. The clamping above keeps the week between 1 and 52.
      const auto ecart = static_cast<long long>(jour - f);
      parJour[ecart % 7] |= TMasqueSemaines(1) << (ecart / 7 + 1);
    }
  }
  for (std::int32_t d = 0; d < std::min(in->Geometrie.NombreJours, 7); ++d)
    if (const TMasqueSemaines m = parJour[d] & W)
      vp->InterdirePlages(std::uint32_t(d * PPJ), std::uint32_t(d * PPJ + PPJ - 1), m, kCauseJourFerie, false, 0, 0);
}

// Appends to relations the placed courses that share weeks with the resource's relation, leaving
// out the evaluated course and those of Parente 0. When the evaluated course is itself of Parente
// 0, its children count only in states 1 and 5, and under UtiliserSemaines only if their state is
// also in EtatsFilsRetenus.
void TEvaluateurContraintes::TEtat::Collecter(const std::vector<TCoursLie>& cours) {
  std::int32_t derniere = 0;
  for (const TCoursLie& c : cours) {
    if (c.Parente == 0) continue;
    const TMasqueSemaines x = semainesRelation & c.SemainesRelation;
    if (c.Cours == in->Cours || !x || !EtatPlace(c.Etat)) continue;
    if (c.FilsDuCoursEvalue && in->Parente == 0) {
      if (c.Etat != 1 && c.Etat != 5) continue;
      if (!(((opt->EtatsFilsRetenus >> c.Etat) & 1) || !opt->UtiliserSemaines)) continue;
    }
    relations.push_back(&c);
    // The list may hand the same relation twice in a row; the evaluator is given it once.
    if (evaluer && c.Relation != derniere && (x & c.Domaine)) evaluateur->EvaluerCours(x & c.Domaine, c.Place, c.Duree);
    derniere = c.Relation;
  }
}

// The last test drops the constraint when the course and the service fit together neither before
// the end of the break nor after its start; the gap could otherwise rule out the starts around the
// break for a course too long to respect it.
bool TEvaluateurContraintes::TEtat::FiltreDemiPension() const {
  const TGeometriePlacement& g = in->Geometrie;
  const std::int32_t L = in->DureeServiceDemiPension;
  return g.ActivationDemiPension && g.DebutDemiPension < g.FinDemiPension &&
         ((in->GenresRessourcesDemiPension >> ressource->Genre) & 1) &&
         (L + D <= g.FinDemiPension || L + D <= PPJ - g.DebutDemiPension);
}

// The half-board gap. The weeks of a day fall into classes that hold the
// same courses in the break; each class is tested once per start place: a
// free run of the service's length must remain in the break, the evaluated
// course in place and the courses it overlaps left out.
void TEvaluateurContraintes::TEtat::DemiPension() {
  const std::int32_t H1 = in->Geometrie.DebutDemiPension, H2 = in->Geometrie.FinDemiPension;
  const std::int32_t L = in->DureeServiceDemiPension;
  struct TClasse {
    TMasqueSemaines semaines;
    std::vector<const TCoursLie*> cours;
  };
  std::vector<TClasse> classes;
  for (std::int32_t d = 0; d < in->Geometrie.NombreJours; ++d) {
    classes.assign(1, TClasse{semainesRelation, {}});
    for (const TCoursLie* c : relations) {
      const std::int32_t e = c->Place % PPJ;
      if (c->Place / PPJ != d || !(e < H2 && e + c->Duree > H1)) continue;
      const TMasqueSemaines x = SemainesLiees(*c);
      const std::size_t nombre = classes.size();
      for (std::size_t k = 0; k < nombre; ++k) {
        const TMasqueSemaines commun = classes[k].semaines & x;
        if (!commun) continue;
        if (commun != classes[k].semaines) {
          // The weeks without this course become a class of their own, copied before the course is
          // added to class k. The new class lies past nombre, so this course is not tested against
          // it.
          classes.push_back(TClasse{classes[k].semaines & ~x, classes[k].cours});
          classes[k].semaines = commun;
        }
        classes[k].cours.push_back(c);
      }
    }
    for (const TClasse& classe : classes) {
      if (!classe.semaines) continue;
      // Only starts whose course touches the break are tested. With a break of places 4 and 5, L =
      // 1 and D = 2, start 3 leaves place 5 free and passes, while start 4 fills the break and is
      // banned.
      for (std::int32_t s = std::max(0, H1 + 1 - D); s <= H2 - 1; ++s) {
        std::int32_t run = 0;
        for (std::int32_t o = H1; o < H2 && run < L; ++o) {
          bool libre = !(s <= o && o < s + D);
          for (const TCoursLie* c : classe.cours) {
            const std::int32_t e = c->Place % PPJ;
            if (!libre) break;
            if (e < s + D && s < e + c->Duree) continue;
            if (e <= o && o < e + c->Duree) libre = false;
          }
          run = libre ? run + 1 : 0;
        }
        if (run < L) Interdire(d * PPJ + s, classe.semaines, kCauseDemiPension);
      }
    }
  }
}

// Whether entry i applies to the current resource or group. Entries 2 to 4 ban nothing that entry
// 1 does not count already: they replay a room group's occupation with one sort of course at a
// time, to name the cause, and so run with diagnostics on only.
bool TEvaluateurContraintes::TEtat::Filtre(int i) const {
  const std::uint8_t g = genreFiltre;
  switch (i) {
    case 1: return true;
    case 2: case 3: case 4: return Diag() && Groupe();
    case 5: return (g == 0 ? in->EspacementMinimumProfesseur : Genre234(g) ? in->EspacementMinimumClasse : 0) != 0;
    case 6: return in->MaxHeuresJourMatiere > 0 && Genre234(g);
    case 7: return in->MaxHeuresHebdoMatiere > 0 && Genre234(g);
    case 8: return Genre234(g);
    case 9: return ressource->MaxHeuresJour != 0 && (g == 0 || Genre234(g));
    case 10: return ressource->MaxHeuresHebdo != 0 && (g == 0 || Genre234(g));
    default: return false;
  }
}

bool TEvaluateurContraintes::TEtat::FiltreLie(int i, const TCoursLie& c) const {
  switch (i) {
    case 2: return c.Etat == 1;
    case 3: return c.Protege;
    case 4: return c.Etat == 5;
    case 6: case 7: return c.Matiere == in->Matiere;
    case 8: return c.MatiereLiee;
    default: return true;
  }
}

// A resource of capacity 1: the first course at a place in a week takes it.
void TEvaluateurContraintes::TEtat::Occupation(int) {
  std::vector<std::int32_t> touchees;
  for (const TCoursLie* c : relations) {
    const TMasqueSemaines x = SemainesLiees(*c);
    if (!x) continue;
    std::uint8_t cause = kCauseAucune;
    // A course can fit several causes; state 1 goes before state 5, and both before the lock.
    if (Diag())
      cause = c->Etat == 1 ? kCauseOccupationImpose : c->Etat == 5 ? kCauseOccupationTjsPose
              : c->Protege ? kCauseOccupationProtege : kCauseOccupation;
    for (std::int32_t p = c->Place; p < c->Place + c->Duree && p < n; ++p) {
      TMasqueSemaines& o = occupees[std::size_t(p)];
      // Only weeks not yet taken are written, so a place lost to two courses is recorded under the
      // first, the one with the lower relation number.
      const TMasqueSemaines e = x & ~o;
      if (!e) continue;
      if (!o) touchees.push_back(p);
      o |= e;
      vp->InterdirePlages(std::uint32_t(std::max(0, PremiereCouvrant(p))), std::uint32_t(p), e, cause, true,
                          ressource->Ressource, ressource->Relation);
    }
  }
  // The next constraint or resource expects this buffer at zero.
  for (std::int32_t p : touchees) occupees[std::size_t(p)] = 0;
}

// A room group (entries 1 to 4), or an occupation diagnostic: counters.
// Every place starts from the same row (the initial counter less the
// evaluated course's own rooms of the group); only the places the courses
// take get a row of their own.
void TEvaluateurContraintes::TEtat::OccupationCompteurs(int i) {
  // A counter is exhausted by the course that finds it at 1, hence the extra one. For 3 rooms it
  // starts at 4; one own room brings it to 3, two other courses bring it to 1, and a third
  // exhausts it.
  const auto initial = std::uint16_t(Groupe() ? sallesFiltre + 1 : 1);
  std::uint16_t base[53];
  std::fill(std::begin(base), std::end(base), initial);
  TMasqueSemaines baseEpuisees = 0;
  if (Groupe()) {
    for (TMasqueSemaines s : *sallesPropres)
      PourChaqueSemaine(s & semainesRelation & ~baseEpuisees, [&](int w) {
        if (1 < base[w]) {
          --base[w];
        } else {
          base[w] = 0;
          baseEpuisees |= TMasqueSemaines(1) << w;
        }
      });
    if (Diag() && baseEpuisees)
      for (std::int32_t p = 0; p < n; ++p) Enregistrer(std::uint32_t(p), baseEpuisees, kCauseSallesPrises);
  }
  std::vector<std::int32_t> touchees;
  auto ligne = [&](std::int32_t p) {
    if (!occupees[std::size_t(p)]) {
      touchees.push_back(p);
      // Bit 63 lies outside the weeks and marks the row as filled even when no week is exhausted.
      // Without it a later course would copy the base again and lose the counts so far.
      occupees[std::size_t(p)] = baseEpuisees | (TMasqueSemaines(1) << 63);
      std::copy(std::begin(base), std::end(base), compteursPlace.begin() + std::ptrdiff_t(p) * 53);
    }
    return &compteursPlace[std::size_t(p) * 53];
  };
  const std::uint8_t causes[] = {0, 0, kCauseOccupationImpose, kCauseOccupationProtege, kCauseOccupationTjsPose};
  for (const TCoursLie* c : relations) {
    if (!FiltreLie(i, *c)) continue;
    const TMasqueSemaines x = SemainesLiees(*c);
    if (!x) continue;
    std::uint8_t cause = i == 1 ? (Diag() ? kCauseOccupation : kCauseAucune) : causes[i];
    if (i == 1 && Diag() && !Groupe())
      cause = c->Etat == 1 ? kCauseOccupationImpose : c->Etat == 5 ? kCauseOccupationTjsPose
              : c->Protege ? kCauseOccupationProtege : kCauseOccupation;
    std::int32_t q = 0;
    for (std::int32_t p = c->Place; p < c->Place + c->Duree && p < n; ++p) {
      std::uint16_t* compteurs = ligne(p);
      TMasqueSemaines& epuiseesPlace = occupees[std::size_t(p)];
      TMasqueSemaines e = 0;
      PourChaqueSemaine(x & ~epuiseesPlace, [&](int w) {
        if (1 < compteurs[w]) {
          --compteurs[w];
        } else {
          compteurs[w] = 0;
          e |= TMasqueSemaines(1) << w;
        }
      });
      epuiseesPlace |= e;
      if (!e) continue;
      // Entry 1 writes each start that covers the place. The others skip, through q, the starts
      // already written for an earlier exhausted place of the same course.
      const std::int32_t debut = i == 1 ? PremiereCouvrant(p) : std::max(PremiereCouvrant(p), q);
      for (std::int32_t s = std::max(debut, 0); s <= p; ++s) {
        Interdire(s, e, cause);
        if (i == 1 && Diag() && Groupe()) Enregistrer(std::uint32_t(s), e, kCauseSallesPrises);
      }
      q = p + 1;
    }
  }
  // The counters' exhausted weeks merged (cause 0: nothing more recorded).
  if (baseEpuisees)
    vp->InterdirePlages(0, std::uint32_t(n - 1), baseEpuisees, kCauseAucune, true, 0, 0);
  for (std::int32_t p : touchees) {
    // The mask removes bit 63, so that it does not reach the bans.
    if (const TMasqueSemaines e = occupees[std::size_t(p)] & kToutesSemaines)
      vp->InterdireMasque(std::uint32_t(p), e, kCauseAucune, true, 0, 0);
    occupees[std::size_t(p)] = 0;
  }
}

void TEvaluateurContraintes::TEtat::Espacement() {
  const std::uint8_t g = ressource->Genre;
  const std::int32_t m = g == 0 ? in->EspacementMinimumProfesseur : Genre234(g) ? in->EspacementMinimumClasse : 0;
  if (m < 1) return;
  for (const TCoursLie* c : relations) {
    const TMasqueSemaines x = SemainesLiees(*c);
    const std::int32_t P = c->Place, e = P % PPJ, cc = c->Duree;
    if (e > 0) {
      // Starts that end before the course with fewer than m places between. With P = 6, D = 2 and
      // m = 2 these are 3 and 4: start 2 ends at place 3 and leaves places 4 and 5 free.
      // Overlapping starts are left to the occupation constraint.
      const std::int32_t debut = P - std::min(m + D - 1, e), fin = P - D;
      if (debut <= fin) vp->InterdirePlages(std::uint32_t(std::max(debut, 0)), std::uint32_t(fin), x, kCauseEspacement, true, ressource->Ressource, ressource->Relation);
    }
    if (e + cc < PPJ) {
      // On the other side the gap does not depend on D: after a course at 6 of length 2, m = 2
      // bans 8 and 9, cut at the end of the day.
      const std::int32_t debut = P + cc, fin = std::min(P + cc + std::min(m, PPJ - e - cc) - 1, n - 1);
      if (debut <= fin) vp->InterdirePlages(std::uint32_t(debut), std::uint32_t(fin), x, kCauseEspacement, true, ressource->Ressource, ressource->Relation);
    }
  }
}

void TEvaluateurContraintes::TEtat::MatiereJour() {
  for (const TCoursLie* c : relations) {
    if (!FiltreLie(6, *c)) continue;
    const TMasqueSemaines x = SemainesLiees(*c);
    const std::int32_t k = c->Place / PPJ;
    // Besides the ban on the daily maximum, a course of the same subject adds a value to its own
    // day, eight times that of the days next to it: 2 places at a weight of 5 add 80 and 10.
    // Starts that would overlap it get nothing.
    const auto h = std::int16_t(c->Duree * opt->Ponderations[8]);
    const std::int32_t couvreDebut = c->Place - std::min(D - 1, c->Place % PPJ), couvreFin = c->Place + c->Duree - 1;
    for (std::int32_t s = k * PPJ; s < (k + 1) * PPJ && s < n; ++s)
      if (s < couvreDebut || s > couvreFin)
        vp->AjouterValeurMasque(std::uint32_t(s), x, h * 8, kCauseMatiereJour, true, ressource->Ressource, ressource->Relation);
    for (std::int32_t v : {k - 1, k + 1}) {
      if (v < 0 || v > in->Geometrie.NombreJours - 1) continue;
      for (std::int32_t s = v * PPJ; s < (v + 1) * PPJ && s < n; ++s)
        vp->AjouterValeurMasque(std::uint32_t(s), x, h, kCauseMatiereJour, true, ressource->Ressource, ressource->Relation);
    }
  }
  Compter(6, true, kCauseMatiereJour, InitialMaximum(in->MaxHeuresJourMatiere, D));
}

// A place is exhausted in a week when the courses that do not cover it add
// up to the initial counter: the total (of the day, or of the week) less
// what the covering courses add.
void TEvaluateurContraintes::TEtat::Compter(int i, bool parJour, std::uint8_t cause, std::int32_t initial) {
  // A counter holds 16 bits: every maximum up to the grid's size.
  const std::uint32_t seuil = std::uint16_t(initial);
  const std::int32_t jours = parJour ? std::min(in->Geometrie.NombreJours, 7) : 1;
  std::fill(totaux.begin(), totaux.begin() + std::ptrdiff_t(jours) * 53, 0);
  TMasqueSemaines semainesJour[7] = {};
  std::vector<std::int32_t> touchees;
  for (const TCoursLie* c : relations) {
    if (!FiltreLie(i, *c)) continue;
    const TMasqueSemaines x = SemainesLiees(*c);
    if (!x) continue;
    // Linked subjects are counted in courses, so that with an initial counter of 1 a single one
    // exhausts the day; the other entries count places.
    const std::uint32_t v = i == 8 ? 1u : std::uint16_t(c->Duree);
    const std::int32_t jour = parJour ? c->Place / PPJ : 0;
    if (jour >= jours) continue;
    semainesJour[jour] |= x;
    std::uint32_t* t = &totaux[std::size_t(jour) * 53];
    PourChaqueSemaine(x, [&](int w) { t[w] += v; });
    // The start places covering the course, within its day for a count by day.
    const std::int32_t debut = std::max(0, c->Place - std::min(D - 1, c->Place % PPJ));
    // By week, a start that runs over the end of the day into nothing of this course is not
    // covered; by day, the bound also keeps the cover within the day whose total it is taken from.
    const std::int32_t fin = std::min(c->Place + c->Duree, parJour ? (jour + 1) * PPJ : n);
    for (std::int32_t s = debut; s < fin && s < n; ++s) {
      if (!semainesCouvertes[std::size_t(s)]) touchees.push_back(s);
      semainesCouvertes[std::size_t(s)] |= x;
      std::uint32_t* cv = &couverts[std::size_t(s) * 53];
      PourChaqueSemaine(x, [&](int w) { cv[w] += v; });
    }
  }
  for (std::int32_t jour = 0; jour < jours; ++jour) {
    const TMasqueSemaines semaines = semainesJour[jour];
    if (!semaines) continue;
    const std::uint32_t* t = &totaux[std::size_t(jour) * 53];
    // Only the weeks whose total reaches the counter can be exhausted
    // anywhere: at a place no course covers, all of them are.
    TMasqueSemaines candidates = 0;
    PourChaqueSemaine(semaines, [&](int w) {
      if (t[w] >= seuil && t[w] > 0) candidates |= TMasqueSemaines(1) << w;
    });
    if (!candidates) continue;
    const std::int32_t debut = parJour ? jour * PPJ : 0, fin = parJour ? std::min(n, (jour + 1) * PPJ) : n;
    for (std::int32_t s = debut; s < fin; ++s) {
      const std::uint32_t* cv = &couverts[std::size_t(s) * 53];
      const TMasqueSemaines couvertes = semainesCouvertes[std::size_t(s)];
      TMasqueSemaines epuisees = candidates & ~couvertes;
      PourChaqueSemaine(candidates & couvertes, [&](int w) {
        // A course the evaluated one would overlap is not counted against it here. With a counter
        // of 5 and courses of 3 and 2 places, the total of 5 exhausts the uncovered starts, but a
        // start covering the shorter course leaves 3 and stays open.
        const std::uint32_t reste = t[w] - cv[w];
        if (reste >= seuil && reste > 0) epuisees |= TMasqueSemaines(1) << w;
      });
      if (!epuisees) continue;
      Enregistrer(std::uint32_t(s), epuisees, cause);
      // Cause 0: the merge of the counters records nothing more.
      vp->InterdireMasque(std::uint32_t(s), epuisees, kCauseAucune, true, 0, 0);
    }
  }
  // Clears the touched rows alone. The totals are cleared on entry instead, for the days in use.
  for (std::int32_t s : touchees) {
    std::fill_n(couverts.begin() + std::ptrdiff_t(s) * 53, 53, 0u);
    semainesCouvertes[std::size_t(s)] = 0;
  }
}

void TEvaluateurContraintes::TEtat::AppliquerContrainte(int i) {
  if (!Filtre(i)) return;
  switch (i) {
    case 1:
      if (Groupe())
        OccupationCompteurs(1);
      else
        Occupation(1);
      break;
    case 2: case 3: case 4: OccupationCompteurs(i); break;
    case 5: Espacement(); break;
    case 6: MatiereJour(); break;
    case 7: Compter(7, false, kCauseMatiereSemaine, InitialMaximum(in->MaxHeuresHebdoMatiere, D)); break;
    case 8: Compter(8, true, kCauseMatieresLiees, 1); break;
    case 9: Compter(9, true, kCauseRessourceJour, InitialMaximum(ressource->MaxHeuresJour, D)); break;
    case 10: Compter(10, false, kCauseRessourceSemaine, InitialMaximum(ressource->MaxHeuresHebdo, D)); break;
  }
}

// Fills valeurs from scratch and returns the number of resources in the entry, skipped ones
// included. A null diagnostics leaves the context's present collector in use. The entry and the
// options must stay unchanged during the call, since the state holds pointers to them.
std::uint32_t TEvaluateurContraintes::Evaluer(const TEntreeEvaluation& entree, const TOptionsEvaluation& options,
                                              TValPlaces& valeurs, TDiagnostics* diagnostics) {
  TEvaluationEnCours garde;
  TEtat& e = *etat_;
  TContextePlacement& contexte = ContextePlacement();
  const bool diagnosticsAvant = contexte.DiagnosticsActifs;
  TDiagnostics* const diagAvant = contexte.Diagnostics;
  contexte.DiagnosticsActifs = options.Diagnostics;
  if (diagnostics) contexte.Diagnostics = diagnostics;
  // The destructor puts the context's previous settings back on each way out, exceptions included.
  struct TRetablir {
    TContextePlacement& c;
    bool d;
    TDiagnostics* g;
    ~TRetablir() {
      c.DiagnosticsActifs = d;
      c.Diagnostics = g;
    }
  } retablir{contexte, diagnosticsAvant, diagAvant};

  e.Preparer(entree.Geometrie);
  e.in = &entree;
  e.opt = &options;
  e.vp = &valeurs;
  e.D = entree.Duree;
  e.PPJ = std::max(entree.Geometrie.PlacesParJour, 1);
  // The buffers are sized by the grid but indexed up to n, so valeurs must not hold more places
  // than PlacesGrille.
  e.n = std::int32_t(valeurs.NombrePlaces());
  e.W = options.Semaines & kToutesSemaines;
  if (options.Diagnostics && contexte.Diagnostics) {
    contexte.Diagnostics->Reinitialiser();
    contexte.Diagnostics->SemainesCours = DomaineDe(entree.Domaine);
    contexte.Diagnostics->SemainesPotentiel = DomaineDe(entree.Potentiel);
  }
  // Has to precede the first ban, as the constraints below only add to the table.
  valeurs.Initialiser(0);
  valeurs.SemainesReference = DomaineDe(entree.Potentiel);
  // The end of the day.
  for (std::int32_t d = 0; d < entree.Geometrie.NombreJours; ++d) {
    // The starts from which the course would pass the end of the day: 8 and 9 for 10 places and D
    // = 3, none for D = 1.
    const std::int32_t debut = std::max(0, e.PPJ - e.D + 1);
    if (debut <= e.PPJ - 1 && d * e.PPJ + e.PPJ - 1 < e.n)
      valeurs.InterdirePlages(std::uint32_t(d * e.PPJ + debut), std::uint32_t(d * e.PPJ + e.PPJ - 1), e.W, kCauseFinDeJour,
                              false, 0, 0);
  }
  e.Plages(entree.PlagesCours, false);
  if (!options.IgnorerJoursFeries) e.JoursFeries();
  const bool avecSites = e.sites.Preparer(entree, options, valeurs);
  std::uint32_t nombre = 0;
  for (const TRessourceEvaluee& r : entree.Ressources) {
    ++nombre;
    if (r.Genre == 1) continue;
    e.ressource = &r;
    e.genreFiltre = r.Genre;
    e.sallesFiltre = r.NombreSalles;
    e.sallesPropres = &r.SallesPropres;
    TMasqueSemaines s = r.SemainesRelation;
    // Under UtiliserSemaines the relation also holds in the weeks outside the course's potential,
    // so the resource constrains those too.
    if (options.UtiliserSemaines) s |= ~entree.Potentiel & kToutesSemaines;
    e.semainesRelation = e.W & s;
    e.evaluer = options.EvaluerRessources && (r.Genre == 0 || r.Genre == 2 || r.Genre == 3);
    // Before lister, because Collecter already marks courses in the evaluator.
    if (e.evaluer) e.evaluateur->Preparer(r.Genre);
    auto lister = [&](const std::vector<TCoursLie>& cours) {
      e.relations.clear();
      e.Collecter(cours);
      // One entry per relation, in increasing relation number.
      std::stable_sort(e.relations.begin(), e.relations.end(),
                       [](const TCoursLie* a, const TCoursLie* b) { return a->Relation < b->Relation; });
      // A relation reached twice, through a room and its group for instance, would be counted
      // twice by the counters. The sort is stable, so the entry reached first is the one kept.
      e.relations.erase(std::unique(e.relations.begin(), e.relations.end(),
                                    [](const TCoursLie* a, const TCoursLie* b) { return a->Relation == b->Relation; }),
                        e.relations.end());
    };
    // Courses before ranges, as the evaluator's distances require.
    lister(r.Cours);
    e.Plages(r.Plages, true);
    if (r.Genre == 3)
      for (const TCoursLie& c : r.CoursParties)
        if (c.Place >= 0 && c.Place < e.n && c.Duree == e.D && c.Cours != entree.Cours && (c.SemainesRelation & e.semainesRelation))
          valeurs.AjouterValeurMasque(std::uint32_t(c.Place), e.semainesRelation, 500, kCauseAucune, true, r.Ressource, r.Relation);
    if (e.FiltreDemiPension()) e.DemiPension();
    for (int i = 1; i <= 10; ++i) e.AppliquerContrainte(i);
    if (avecSites) e.sites.Appliquer(r, e.semainesRelation);
    if (r.Groupe) {
      // The room is evaluated a second time as a member of its group, against the courses of the
      // whole group. Bans still carry the room and its relation, and the next resource resets
      // these filters.
      e.genreFiltre = 5;
      e.sallesFiltre = r.Groupe->NombreSalles;
      e.sallesPropres = &r.Groupe->SallesPropres;
      const bool evaluer = e.evaluer;
      // The courses of the group's other rooms must not mark this resource's day.
      e.evaluer = false;
      lister(r.Groupe->Cours);
      e.evaluer = evaluer;
      for (int i = 1; i <= 4; ++i) e.AppliquerContrainte(i);
    }
    // Last, once the courses and ranges of the resource are all marked.
    if (e.evaluer) valeurs.EvaluerRessource(*e.evaluateur, DomaineDe(e.semainesRelation), e.D, options.Ponderations);
  }
  return nombre;
}
