/*
 * Works out, for one course, which starting places are banned in which weeks and what value the
 * others get, by plain loops over places and weeks. EvaluerContraintes first applies what concerns
 * the course alone, then takes each resource in turn: Collecter gathers its related courses, and
 * the ranges, half-board, numbered constraints and sites are applied to them. The routines share
 * an Evaluation, whose current resource, weeks and filter fields must be set before they run.
 * Counting constraints work on a private ValPlaces that is merged into the shared one afterwards.
 */
#include "ReferenceEvaluation.h"

#include "ReferenceSites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace reference {
namespace {

Semaines Et(const Semaines& a, const Semaines& b) {
  Semaines r{};
  for (int w = 1; w <= 52; ++w) r[std::size_t(w)] = a[std::size_t(w)] && b[std::size_t(w)];
  return r;
}
Semaines Ou(const Semaines& a, const Semaines& b) {
  Semaines r{};
  for (int w = 1; w <= 52; ++w) r[std::size_t(w)] = a[std::size_t(w)] || b[std::size_t(w)];
  return r;
}
// Complements weeks 1 to 52 only; index 0 stays false, as in the other set operations.
Semaines Non(const Semaines& a) {
  Semaines r{};
  for (int w = 1; w <= 52; ++w) r[std::size_t(w)] = !a[std::size_t(w)];
  return r;
}
bool Vide(const Semaines& a) { return Compter(a) == 0; }
// Courses in other states take up nothing and are dropped by Collecter.
bool EtatPlace(int e) { return e == 1 || e == 2 || e == 5; }

// The evaluation context: what the routines of the table read.
struct Evaluation {
  Evaluation(const TEntreeEvaluation& i, const TOptionsEvaluation& o, ValPlaces& v, Diagnostics& d)
      : in(i), opt(o), vp(v), diag(d), D(i.Duree), PPJ(i.Geometrie.PlacesParJour), n(i.Geometrie.PlacesGrille) {}
  const TEntreeEvaluation& in;
  const TOptionsEvaluation& opt;
  ValPlaces& vp;
  Diagnostics& diag;
  // Duration of the evaluated course, places in a day, places in the grid.
  int D, PPJ, n;
  Semaines W;
  // Stays on the room during the group pass, so the maxima and genre read through it are still the
  // room's.
  const TRessourceEvaluee* ressource = nullptr;
  // The resource the filters look at (a room's group during the group pass).
  std::uint8_t genreFiltre = 0;
  int sallesFiltre = 1;
  const std::vector<TMasqueSemaines>* sallesPropres = nullptr;
  // Weeks of the current resource's relation, already cut down to the evaluated weeks.
  Semaines semainesRelation{};
  // Relation number -> the course reached through it, in increasing relation number.
  std::map<std::int32_t, TCoursLie> relationsCoursPlaces;
  EvalRess* evaluateur = nullptr;
  bool evaluer = false;

  void Enregistrer(int place, const Semaines& s, int cause, bool parRessource) {
    if (opt.Diagnostics) diag.Ajouter(place, s, cause, parRessource);
  }
  // Earliest start in the same day from which the evaluated course covers p. With 10 places a day
  // and D = 3, p = 25 gives 23, while p = 21 gives 20 because the day begins there.
  int PremiereCouvrant(int p) const { return p - std::min(D - 1, p % PPJ); }
  bool Groupe() const { return genreFiltre == 5 && sallesFiltre > 1; }
};

int InitialMaximum(int m, int d) { return d < m ? m - d + 1 : 1; }

// Keeps the placed courses that share a week with the relation, leaving out fathers and the
// evaluated course itself. Their domain is not tested here: a course with no week in common
// through it stays in the map, and the constraints then work on an empty set.
void Collecter(Evaluation& ev, const std::vector<TCoursLie>& cours) {
  std::int32_t derniere = 0;
  for (const TCoursLie& c : cours) {
    if (c.Parente == 0) continue;
    const Semaines x = Et(ev.semainesRelation, SemainesDe(c.SemainesRelation));
    if (c.Cours == ev.in.Cours || Vide(x)) continue;
    if (!EtatPlace(c.Etat)) continue;
    // When a father is evaluated, its children count only in state 1 or 5, and with imposed weeks
    // only if the options also retain that state.
    if (c.FilsDuCoursEvalue && ev.in.Parente == 0) {
      if (c.Etat != 1 && c.Etat != 5) continue;
      if (!(((ev.opt.EtatsFilsRetenus >> c.Etat) & 1) || !ev.opt.UtiliserSemaines)) continue;
    }
    // emplace keeps the first course seen for a relation number, so a relation reached twice is
    // counted once by the constraints.
    ev.relationsCoursPlaces.emplace(c.Relation, c);
    const Semaines xd = Et(x, SemainesDe(c.Domaine));
    // The evaluator has no such map, hence the comparison with the relation handled just before.
    if (ev.evaluer && c.Relation != derniere && !Vide(xd)) {
      ev.evaluateur->Marquer(xd, c.Place, c.Place + c.Duree - 1, true);
    }
    derniere = c.Relation;
  }
}

// Course ranges and resource ranges.
void Plages(Evaluation& ev, const std::vector<TPlageEvaluation>& plages, bool ressource) {
  for (const TPlageEvaluation& r : plages) {
    const Semaines y = SemainesDe(r.Semaines);
    const Semaines s = Et(y, ressource ? ev.semainesRelation : ev.W);
    if (ressource && Vide(s)) continue;
    const int a = r.Premiere, b = r.Derniere;
    // Starts before the range count too if the course would run into it, but not from the previous
    // day. With D = 2 and 10 places a day, a range from 23 is met from 22, one from 20 only from
    // 20.
    for (int st = a - std::min(ev.D - 1, a % ev.PPJ); st <= b; ++st) {
      if (st < 0 || st >= ev.n) continue;
      if (r.Genre != 0) {
        ev.vp.InterdireSemaines(st, s, ressource ? 8 : 7, ressource);
      } else {
        // Number of the course's places inside the range, which scales the weight. For range 23 to
        // 25 and D = 2, start 22 gives 1, start 23 gives 2 and start 25 gives 1.
        const int nb = std::max(1, std::min(st + ev.D - 1, b) - std::max(a, st) + 1);
        const std::int16_t v = std::int16_t(ev.opt.Ponderations[ressource ? 6 : 7] * nb);
        ev.vp.AjouterValeur(st, s, v, ressource ? 10 : 9, ressource);
        ev.Enregistrer(st, s, ressource ? 10 : 9, ressource);
      }
    }
    // Marked once with the range's own bounds, not with the starts widened by the duration.
    if (ressource && r.Genre != 0 && ev.evaluer) ev.evaluateur->Marquer(s, r.Premiere, r.Derniere, false);
  }
}

void JoursFeries(Evaluation& ev) {
  const double f = std::trunc(ev.in.PremiereDate);
  for (const TJourFerieEvaluation& j : ev.in.JoursFeries) {
    for (double jour = std::trunc(j.Premiere); jour <= std::trunc(j.Derniere); jour += 1) {
      // Days before the first date, and past week 52, are outside the year.
      if (jour < f) continue;
      const long long ecart = static_cast<long long>(jour - f);
      // Weeks count from 1 and days from 0: a holiday 9 days after the first date falls in week 2,
      // day 2.
      const int semaine = int(ecart / 7 + 1), jourSemaine = int(ecart % 7);
      if (semaine > 52) continue;
      if (!ev.W[std::size_t(semaine)] || jourSemaine >= ev.in.Geometrie.NombreJours) continue;
      Semaines s{};
      s[std::size_t(semaine)] = true;
      // Banning the starts of that day is enough, because the end-of-day ban keeps a course from
      // running into it from the day before.
      for (int p = jourSemaine * ev.PPJ; p < (jourSemaine + 1) * ev.PPJ; ++p) ev.vp.InterdireSemaines(p, s, 15, false);
    }
  }
}

// The half-board gap: a free run of the service's length left in the
// break, with the evaluated course in place, else a ban.
bool FiltreDemiPension(const Evaluation& ev) {
  const TGeometriePlacement& g = ev.in.Geometrie;
  const int L = ev.in.DureeServiceDemiPension;
  // If neither length test holds, the gap is not checked and nothing is banned. With 10 places, a
  // break from 4 to 6, L = 2 and D = 5, 7 exceeds both 6 and 10 - 4, so the filter refuses.
  return g.ActivationDemiPension && g.DebutDemiPension < g.FinDemiPension &&
         ((ev.in.GenresRessourcesDemiPension >> ev.ressource->Genre) & 1) &&
         (L + ev.D <= g.FinDemiPension || L + ev.D <= ev.PPJ - g.DebutDemiPension);
}

// A place of [o, t) that two courses share: jumping the stretch would pass
// it over, so the count falls back to the exact one.
bool DeuxCoursDans(const std::vector<std::array<int, 53>>& carte, int debutJour, int o, int t, int w) {
  for (int u = o; u < t; ++u)
    if (carte[std::size_t(debutJour + u)][std::size_t(w)] == 255) return true;
  return false;
}

// First maps the break, then tries each start that touches it, per week and day. A service length
// of 0 bans nothing, as no run can be shorter.
void DemiPension(Evaluation& ev) {
  const int H1 = ev.in.Geometrie.DebutDemiPension, H2 = ev.in.Geometrie.FinDemiPension;
  const int L = ev.in.DureeServiceDemiPension;
  std::vector<std::array<int, 53>> carte(std::size_t(ev.n));
  for (auto& c : carte) c.fill(0);
  for (const auto& [relation, c] : ev.relationsCoursPlaces) {
    const int P0 = c.Place - c.Place % ev.PPJ, e = c.Place % ev.PPJ;
    if (!(e < H2 && e + c.Duree > H1)) continue;
    const int u1 = std::max(e, H1), u2 = std::min(e + c.Duree, H2);
    const Semaines x = Et(Et(SemainesDe(c.Domaine), ev.semainesRelation), SemainesDe(c.SemainesRelation));
    for (int w = 1; w <= 52; ++w) {
      if (!x[std::size_t(w)]) continue;
      for (int u = u1; u < u2; ++u) {
        int& octet = carte[std::size_t(P0 + u)][std::size_t(w)];
        // 0 is a free place, 255 one shared by several courses, and another value the length of
        // the course's stretch within the break, which lets the walk below jump it whole.
        octet = octet == 0 ? u2 - u1 : 255;
      }
    }
  }
  for (int w = 1; w <= 52; ++w) {
    if (!ev.semainesRelation[std::size_t(w)]) continue;
    for (int d = 0; d < ev.in.Geometrie.NombreJours; ++d) {
      bool exact = false;
      // First start whose course reaches the break: with H1 = 4 and D = 3 it is 2, covering 2 to
      // 4. Earlier starts leave the break as it is.
      for (int s = std::max(0, H1 + 1 - ev.D); s <= H2 - 1; ++s) {
        int run = 0;
        bool trouve = false;
        if (!exact) {
          int o = H1;
          while (run < L && o < H2) {
            const int v = carte[std::size_t(d * ev.PPJ + o)][std::size_t(w)];
            if (v == 0) {
              run = (s <= o && o < s + ev.D) ? 0 : run + 1;
              ++o;
            } else if (v < 255 && !DeuxCoursDans(carte, d * ev.PPJ, o, o + v, w)) {
              const int t = o + v;
              // A course that the evaluated one would overlap is treated as gone, so its places
              // before s extend the run. For a stretch 4 to 6, s = 6 and L = 2, places 4 and 5
              // suffice.
              if (o < s && s < t) {
                run += s - o;
                if (run >= L) {
                  trouve = true;
                  break;
                }
              }
              // What is left of an overlapped stretch after the evaluated course starts a new run:
              // stretch 4 to 6, s = 4, D = 1 gives 7 - 4 - 1 = 2. A stretch that is not overlapped
              // resets the run to 0.
              run = (o < s + ev.D && s + ev.D < t) ? t - s - ev.D : 0;
              o = t;
            } else {
              // Stays set for the remaining starts of this day and week, which then skip the
              // jumping walk.
              exact = true;
              break;
            }
          }
        }
        if (exact) {
          std::vector<bool> ligne(std::size_t(ev.PPJ), false);
          for (const auto& [relation, c] : ev.relationsCoursPlaces) {
            const Semaines x = Et(Et(SemainesDe(c.Domaine), ev.semainesRelation), SemainesDe(c.SemainesRelation));
            if (!x[std::size_t(w)] || c.Place / ev.PPJ != d) continue;
            const int e = c.Place % ev.PPJ;
            if (!(e < H2 && e + c.Duree > H1)) continue;
            // Same rule as in the walk: courses overlapped by the evaluated one do not occupy the
            // break.
            if (e < s + ev.D && s < e + c.Duree) continue;
            for (int u = e; u < e + c.Duree && u < ev.PPJ; ++u) ligne[std::size_t(u)] = true;
          }
          run = 0;
          for (int o = H1; o < H2 && run < L; ++o)
            run = (ligne[std::size_t(o)] || (s <= o && o < s + ev.D)) ? 0 : run + 1;
        }
        if (!trouve && run < L) {
          Semaines une{};
          une[std::size_t(w)] = true;
          ev.vp.InterdireSemaines(d * ev.PPJ + s, une, 14, true);
        }
      }
    }
  }
}

// --- the related-course constraints

using Travail = void (*)(Evaluation&, ValPlaces&, const TCoursLie&, const Semaines&, int cause);

// Takes one unit off cible at each place the course occupies, then bans in the shared values the
// starts covering that place, for the weeks the subtraction returns. Entry cause 1 is the ordinary
// pass, which picks its cause from the course; others are the diagnostic passes for groups and
// keep the cause given.
void Occupation(Evaluation& ev, ValPlaces& cible, const TCoursLie& c, const Semaines& x, int causeEntree) {
  int cause;
  const bool diagnostic = causeEntree != 1;
  if (diagnostic) {
    cause = causeEntree;
  } else if (!ev.opt.Diagnostics) {
    cause = 0;
  } else if (ev.Groupe()) {
    cause = 1;
  } else if (c.Etat == 1) {
    cause = 2;
  } else if (c.Etat == 5) {
    cause = 3;
  } else if (c.Protege) {
    cause = 4;
  } else {
    cause = 1;
  }
  int q = 0;
  for (int p = c.Place; p <= c.Place + c.Duree - 1 && p < ev.n; ++p) {
    const Semaines e = cible.RetrancherValeur(p, x, 1);
    if (Vide(e)) continue;
    // A diagnostic pass does not go back over starts already handled. With D = 3 and a course on
    // 14 and 15, place 14 gives starts 12 to 14, then place 15 gives only 15, where the ordinary
    // pass takes 13 to 15.
    const int debut = diagnostic ? std::max(ev.PremiereCouvrant(p), q) : ev.PremiereCouvrant(p);
    for (int s = debut; s <= p; ++s) {
      ev.vp.InterdireSemaines(s, e, cause, true);
      if (!diagnostic && ev.opt.Diagnostics && ev.Groupe()) ev.Enregistrer(s, e, 5, true);
    }
    q = p + 1;
  }
}

// Bans starts in the same day that leave fewer than m free places beside the course. With m = 2, D
// = 2, 10 places a day and a course on 5 and 6, starts 2 and 3 are banned before it, 7 and 8
// after. Overlapping starts are left to Occupation.
void Espacement(Evaluation& ev, ValPlaces&, const TCoursLie& c, const Semaines& x, int) {
  const int g = ev.ressource->Genre;
  const int m = g == 0 ? ev.in.EspacementMinimumProfesseur
                       : (g >= 2 && g <= 4 ? ev.in.EspacementMinimumClasse : 0);
  if (m < 1) return;
  const int P = c.Place, e = P % ev.PPJ, cc = c.Duree;
  if (e > 0)
    for (int s = P - std::min(m + ev.D - 1, e); s <= P - ev.D; ++s)
      if (s >= 0) ev.vp.InterdireSemaines(s, x, 6, true);
  if (e + cc < ev.PPJ)
    for (int s = P + cc; s <= P + cc + std::min(m, ev.PPJ - e - cc) - 1; ++s)
      if (s < ev.n) ev.vp.InterdireSemaines(s, x, 6, true);
}

// True for starts at which the two courses would overlap: a course on 5 and 6 with D = 2 gives 4
// to 6. The counting constraints skip them, since occupation already deals with those.
bool CouvreLeCours(const Evaluation& ev, int s, const TCoursLie& c) {
  return !(s < c.Place - std::min(ev.D - 1, c.Place % ev.PPJ) || s >= c.Place + c.Duree);
}

// Only counts and records; the effect on the shared values comes when AppliquerContrainte merges
// the private counter.
void Retirer(Evaluation& ev, ValPlaces& cible, int s, const Semaines& x, int v, int cause) {
  const Semaines e = cible.RetrancherValeur(s, x, v);
  ev.Enregistrer(s, e, cause, true);
}

// Besides counting towards the daily subject maximum, spreads a value: a duration of 2 and a
// weight of -5 give -80 on the same day and -10 on the days either side, without wrapping round
// the week.
void MatiereJour(Evaluation& ev, ValPlaces& cible, const TCoursLie& c, const Semaines& x, int) {
  const int k = c.Place / ev.PPJ;
  const std::int16_t h = std::int16_t(c.Duree * ev.opt.Ponderations[8]);
  for (int s = k * ev.PPJ; s < (k + 1) * ev.PPJ; ++s) {
    if (CouvreLeCours(ev, s, c)) continue;
    ev.vp.AjouterValeur(s, x, h * 8, 12, true);
    Retirer(ev, cible, s, x, c.Duree, 12);
  }
  for (int voisin : {k - 1, k + 1}) {
    if (voisin < 0 || voisin > ev.in.Geometrie.NombreJours - 1) continue;
    for (int s = voisin * ev.PPJ; s < (voisin + 1) * ev.PPJ; ++s) ev.vp.AjouterValeur(s, x, h, 12, true);
  }
}

// The subtraction covers the whole grid because a weekly maximum counts the course whatever the
// day.
void ParSemaine(Evaluation& ev, ValPlaces& cible, const TCoursLie& c, const Semaines& x, int cause) {
  for (int s = 0; s < ev.n; ++s)
    if (!CouvreLeCours(ev, s, c)) Retirer(ev, cible, s, x, c.Duree, cause);
}

void ParJour(Evaluation& ev, ValPlaces& cible, const TCoursLie& c, const Semaines& x, int cause) {
  const int k = c.Place / ev.PPJ;
  // Related subjects start from a counter of 1, so a single such course uses up the day; a daily
  // maximum is reduced by the duration instead.
  const int v = cause == 11 ? 1 : c.Duree;
  for (int s = k * ev.PPJ; s < (k + 1) * ev.PPJ; ++s)
    if (!CouvreLeCours(ev, s, c)) Retirer(ev, cible, s, x, v, cause);
}

struct Entree {
  bool privee;
  int cause;
  Travail travail;
};

bool Genre234(int g) { return g >= 2 && g <= 4; }

// Decides from the resource and options whether constraint i applies at all; FiltreLie then
// chooses among the related courses.
bool Filtre(const Evaluation& ev, int i) {
  const int g = ev.genreFiltre;
  switch (i) {
    case 1: return true;
    case 2: case 3: case 4: return ev.opt.Diagnostics && ev.Groupe();
    case 5: {
      const int m = g == 0 ? ev.in.EspacementMinimumProfesseur : (Genre234(g) ? ev.in.EspacementMinimumClasse : 0);
      return m != 0;
    }
    case 6: return ev.in.MaxHeuresJourMatiere > 0 && Genre234(g);
    case 7: return ev.in.MaxHeuresHebdoMatiere > 0 && Genre234(g);
    case 8: return Genre234(g);
    case 9: return ev.ressource->MaxHeuresJour != 0 && (g == 0 || Genre234(g));
    case 10: return ev.ressource->MaxHeuresHebdo != 0 && (g == 0 || Genre234(g));
  }
  return false;
}

bool FiltreLie(const Evaluation& ev, int i, const TCoursLie& c) {
  switch (i) {
    case 2: return c.Etat == 1;
    case 3: return c.Protege;
    case 4: return c.Etat == 5;
    case 6: case 7: return c.Matiere == ev.in.Matiere;
    case 8: return c.MatiereLiee;
  }
  return true;
}

int ValeurInitiale(const Evaluation& ev, int i) {
  switch (i) {
    // A group starts one above its number of rooms, and SallesPropres then takes off one per entry
    // in that entry's weeks: 3 rooms give 4, then 3 where one entry applies.
    case 1: case 2: case 3: case 4: return ev.Groupe() ? ev.sallesFiltre + 1 : 1;
    // The maximum less the duration, plus 1, reaches 0 exactly when the total would pass the
    // maximum. For 6 and a duration of 2 it starts at 5: 4 already used leaves 1 and fits, 5
    // leaves 0. A course longer than the maximum starts at 1.
    case 6: return InitialMaximum(ev.in.MaxHeuresJourMatiere, ev.D);
    case 7: return InitialMaximum(ev.in.MaxHeuresHebdoMatiere, ev.D);
    case 8: return 1;
    case 9: return InitialMaximum(ev.ressource->MaxHeuresJour, ev.D);
    case 10: return InitialMaximum(ev.ressource->MaxHeuresHebdo, ev.D);
  }
  return 0;
}

// Deducts at place 0 and copies that place to the others, so it has to run before the related
// courses are subtracted.
void SallesPropres(Evaluation& ev, ValPlaces& cible) {
  if (!ev.Groupe()) return;
  Semaines epuisees{};
  for (TMasqueSemaines s : *ev.sallesPropres)
    epuisees = Ou(epuisees, cible.RetrancherValeur(0, Et(SemainesDe(s), ev.semainesRelation), 1));
  cible.DupliquerPremierePlace();
  if (ev.opt.Diagnostics && !Vide(epuisees))
    for (int p = 0; p < ev.n; ++p) ev.Enregistrer(p, epuisees, 5, true);
}

// Indexed by constraint number, with slot 0 unused. Filtre, FiltreLie and ValeurInitiale switch on
// the same numbers and must be kept in step. Slots 3 and 4 carry causes 4 and 3, matching the
// protected and state 5 cases of Occupation.
const Entree kEntrees[11] = {
    {false, 0, nullptr},          {true, 1, Occupation}, {true, 2, Occupation}, {true, 4, Occupation},
    {true, 3, Occupation},        {false, 6, Espacement}, {true, 12, MatiereJour}, {true, 13, ParSemaine},
    {true, 11, ParJour},          {true, 16, ParJour},    {true, 17, ParSemaine}};

void AppliquerContrainte(Evaluation& ev, int i) {
  if (!Filtre(ev, i)) return;
  const Entree& e = kEntrees[i];
  auto parcourir = [&](ValPlaces& cible) {
    for (const auto& [relation, c] : ev.relationsCoursPlaces) {
      if (!FiltreLie(ev, i, c)) continue;
      const Semaines x = Et(Et(SemainesDe(c.Domaine), ev.semainesRelation), SemainesDe(c.SemainesRelation));
      e.travail(ev, cible, c, x, e.cause);
    }
  };
  if (!e.privee) {
    parcourir(ev.vp);
    return;
  }
  // Each counting constraint starts from its own maximum here, so the deductions of one never eat
  // into another's.
  ValPlaces p(ev.n, 1);
  // The private counter reports nothing itself; the routines record through the context.
  p.Diag = nullptr;
  p.Initialiser(ValeurInitiale(ev, i));
  if (i <= 4) SallesPropres(ev, p);
  parcourir(p);
  ev.vp.Cumuler(p);
}

}  // namespace

// Returns the number of resources walked, including those of genre 1, which are counted and then
// skipped. Resets vp and, when diagnostics are on, diag, so nothing carries over from an earlier
// call.
int EvaluerContraintes(const TEntreeEvaluation& in, const TOptionsEvaluation& opt, ValPlaces& vp,
                       Diagnostics& diag) {
  Evaluation ev(in, opt, vp, diag);
  ev.W = SemainesDe(opt.Semaines);
  vp.Diag = &diag;
  vp.DiagnosticsActifs = opt.Diagnostics;
  if (opt.Diagnostics) diag.Reinitialiser();
  vp.Initialiser(0);
  vp.Reference = SemainesDe(in.Potentiel);
  // End of day.
  for (int d = 0; d < in.Geometrie.NombreJours; ++d)
    for (int s = std::max(0, ev.PPJ - ev.D + 1); s <= ev.PPJ - 1; ++s) vp.InterdireSemaines(d * ev.PPJ + s, ev.W, 18, false);
  Plages(ev, in.PlagesCours, false);
  if (!opt.IgnorerJoursFeries) JoursFeries(ev);
  SitesReference sites;
  const bool avecSites = sites.Preparer(in, opt, vp);
  int nombre = 0;
  EvalRess evaluateur(in.Geometrie);
  ev.evaluateur = &evaluateur;
  for (const TRessourceEvaluee& r : in.Ressources) {
    ++nombre;
    if (r.Genre == 1) continue;
    ev.ressource = &r;
    ev.genreFiltre = r.Genre;
    ev.sallesFiltre = r.NombreSalles;
    ev.sallesPropres = &r.SallesPropres;
    Semaines s = SemainesDe(r.SemainesRelation);
    // With imposed weeks, those outside the potential ones are added to the relation, so the
    // resource constrains the course there too.
    if (opt.UtiliserSemaines) s = Ou(s, Non(SemainesDe(in.Potentiel)));
    ev.semainesRelation = Et(ev.W, s);
    ev.evaluer = opt.EvaluerRessources && (r.Genre == 0 || r.Genre == 2 || r.Genre == 3);
    // Must precede Collecter and the resource's ranges, which mark the evaluator.
    if (ev.evaluer) evaluateur.Preparer(r.Genre);
    ev.relationsCoursPlaces.clear();
    Collecter(ev, r.Cours);
    // The resource's own constraints.
    Plages(ev, r.Plages, true);
    // Starting level with a course of the parts that has the same duration and shares a week earns
    // 500, in all the weeks of the relation.
    if (r.Genre == 3)
      for (const TCoursLie& c : r.CoursParties)
        if (c.Place < ev.n && c.Duree == ev.D && c.Cours != in.Cours &&
            !Vide(Et(SemainesDe(c.SemainesRelation), ev.semainesRelation)))
          vp.AjouterValeur(c.Place, ev.semainesRelation, 500, 0, true);
    if (FiltreDemiPension(ev)) DemiPension(ev);
    for (int i = 1; i <= 10; ++i) AppliquerContrainte(ev, i);
    if (avecSites) sites.Appliquer(r, ev.semainesRelation);
    // Second pass with the group's rooms and courses but still the room's weeks. Only occupation,
    // constraints 1 to 4, is applied, and marking is suspended so that the group's courses do not
    // count as the room's own.
    if (r.Groupe) {
      ev.genreFiltre = 5;
      ev.sallesFiltre = r.Groupe->NombreSalles;
      ev.sallesPropres = &r.Groupe->SallesPropres;
      ev.relationsCoursPlaces.clear();
      const bool evaluer = ev.evaluer;
      ev.evaluer = false;
      Collecter(ev, r.Groupe->Cours);
      ev.evaluer = evaluer;
      for (int i = 1; i <= 4; ++i) AppliquerContrainte(ev, i);
    }
    // Comes last for the resource, once its courses and banned ranges are marked and its
    // constraints are in vp.
    if (ev.evaluer) EvaluerRessource(vp, evaluateur, ev.semainesRelation, ev.D, opt.Ponderations);
  }
  return nombre;
}

}  // namespace reference
