/*
 * Works out, one week and one start place at a time, which weeks are forbidden, what the others
 * are worth and which place wins. A ValPlaces holds an entry per start place; bans and additions
 * update it and can log their cause in an attached Diagnostics. The day evaluator must be prepared
 * before occupied ranges are marked, and EvaluerRessource then adds its values to the entries.
 * ChercherPlaces reads what has accumulated there, and turns to ChoisirSemainesPlace when a place
 * offers more weeks than needed. A forbidden week takes no further value.
 */
#include "ReferencePlacement.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/values/Arithmetique.h"

namespace reference {

namespace {
using M = TMethodesMathematique;
}

// Week w is bit w of the mask, so mask 6 gives weeks 1 and 2; bit 0 and the bits above 52 are
// dropped.
Semaines SemainesDe(std::uint64_t masque) {
  Semaines s{};
  for (int w = 1; w <= 52; ++w) s[std::size_t(w)] = (masque >> w) & 1;
  return s;
}

std::uint64_t MasqueDe(const Semaines& s) {
  std::uint64_t m = 0;
  for (int w = 1; w <= 52; ++w)
    if (s[std::size_t(w)]) m |= std::uint64_t(1) << w;
  return m;
}

int Compter(const Semaines& s) {
  int n = 0;
  for (int w = 1; w <= 52; ++w) n += s[std::size_t(w)] ? 1 : 0;
  return n;
}

// --- diagnostics

Diagnostics::Diagnostics(int places)
    : Cours(std::size_t(places)), Ressources(std::size_t(places)), Complete(std::size_t(places)) {}

// Resets the records in place, so the lists keep their length and place indexes stay valid.
void Diagnostics::Reinitialiser() {
  for (auto* liste : {&Cours, &Ressources, &Complete})
    for (Enregistrement& e : *liste) e = Enregistrement{};
}

// Writes the weeks to the course or the resource list, and to the full list as well. An empty set
// or cause 0 records nothing; any other cause must be below 24, the size of Causes.
void Diagnostics::Ajouter(int place, const Semaines& semaines, int cause, bool parRessource) {
  if (Compter(semaines) == 0) return;
  auto ajouter = [&](Enregistrement& e) {
    if (cause == 0) return;
    for (int w = 1; w <= 52; ++w) {
      if (!semaines[std::size_t(w)]) continue;
      if (cause == 15) e.Feries[std::size_t(w)] = true;
      // A cause outside this test and other than 15, such as 7 or 9, shows up in Causes alone.
      if ((cause >= 1 && cause <= 6) || cause == 8 || cause == 14 || (cause >= 18 && cause <= 23))
        e.Autres[std::size_t(w)] = true;
      e.Causes[std::size_t(cause)][std::size_t(w)] = true;
    }
  };
  ajouter(parRessource ? Ressources[std::size_t(place)] : Cours[std::size_t(place)]);
  ajouter(Complete[std::size_t(place)]);
}

// --- place values

ValPlaces::ValPlaces(int places, int mode) : Mode(mode), N(places), Entrees(std::size_t(places)) {}

// Zero clears the whole entry, chosen weeks and search result included. Another value lifts the
// bans and fills the one array that Mode uses, leaving the remaining fields as they were.
void ValPlaces::Initialiser(int valeur) {
  for (Entree& e : Entrees) {
    if (valeur == 0) {
      e = Entree{};
      continue;
    }
    e.Interdites = Semaines{};
    for (int w = 1; w <= 52; ++w) {
      if (Mode == 1)
        e.Compteurs[std::size_t(w)] = valeur;
      else
        e.Valeurs[std::size_t(w)] = std::int16_t(valeur);
    }
  }
}

void ValPlaces::DupliquerPremierePlace() {
  for (int p = 1; p < N; ++p) Entrees[std::size_t(p)] = Entrees[0];
}

// Bans count only in the weeks of Reference, which starts empty: until it is set the answer is
// empty too.
Semaines ValPlaces::SemainesInterdites(int place) const {
  Semaines s{};
  for (int w = 1; w <= 52; ++w)
    s[std::size_t(w)] = Reference[std::size_t(w)] && Entrees[std::size_t(place)].Interdites[std::size_t(w)];
  return s;
}

void ValPlaces::InterdireSemaines(int place, const Semaines& semaines, int cause, bool parRessource) {
  for (int w = 1; w <= 52; ++w)
    if (semaines[std::size_t(w)]) Entrees[std::size_t(place)].Interdites[std::size_t(w)] = true;
  // The full set is logged, including weeks that were already forbidden, so one week can carry
  // several causes.
  if (DiagnosticsActifs && Diag) Diag->Ajouter(place, semaines, cause, parRessource);
}

void ValPlaces::AjouterValeur(int place, const Semaines& semaines, std::int32_t v, int cause, bool parRessource) {
  Entree& e = Entrees[std::size_t(place)];
  Semaines w{};
  // Weeks already forbidden are left out, so they neither change value nor get logged again.
  for (int i = 1; i <= 52; ++i) w[std::size_t(i)] = semaines[std::size_t(i)] && !e.Interdites[std::size_t(i)];
  if (Compter(w) == 0) return;
  if (Mode == 1) {
    // Counters wrap at 16 bits: 65535 plus 2 gives 1. No week is forbidden in this mode.
    for (int i = 1; i <= 52; ++i)
      if (w[std::size_t(i)]) e.Compteurs[std::size_t(i)] = (e.Compteurs[std::size_t(i)] + (v & 0xFFFF)) & 0xFFFF;
    return;
  }
  // A week for which AjouterCourt answers true becomes forbidden, and those weeks alone are logged
  // under the cause.
  Semaines infinies{};
  for (int i = 1; i <= 52; ++i)
    if (w[std::size_t(i)] && M::AjouterCourt(e.Valeurs[std::size_t(i)], std::int16_t(v)))
      infinies[std::size_t(i)] = true;
  if (Compter(infinies) > 0) {
    for (int i = 1; i <= 52; ++i)
      if (infinies[std::size_t(i)]) e.Interdites[std::size_t(i)] = true;
    if (DiagnosticsActifs && Diag) Diag->Ajouter(place, infinies, cause, parRessource);
  }
}

// Answers the weeks that ran out in this call and forbids them. Nothing goes to the diagnostics
// here, so a caller that wants a cause recorded must use the returned set.
Semaines ValPlaces::RetrancherValeur(int place, const Semaines& semaines, std::int32_t v) {
  Entree& e = Entrees[std::size_t(place)];
  Semaines epuisees{};
  for (int i = 1; i <= 52; ++i) {
    if (!semaines[std::size_t(i)] || e.Interdites[std::size_t(i)]) continue;
    if (Mode == 1) {
      const int retrait = v & 0xFFFF;
      // The test is strict: 5 less 3 leaves 2, but 3 less 3 leaves 0 and exhausts the week.
      if (retrait < e.Compteurs[std::size_t(i)]) {
        e.Compteurs[std::size_t(i)] -= retrait;
      } else {
        e.Compteurs[std::size_t(i)] = 0;
        epuisees[std::size_t(i)] = true;
      }
    } else if (M::AjouterCourt(e.Valeurs[std::size_t(i)], std::int16_t(-v))) {
      epuisees[std::size_t(i)] = true;
    }
  }
  for (int i = 1; i <= 52; ++i)
    if (epuisees[std::size_t(i)]) e.Interdites[std::size_t(i)] = true;
  return epuisees;
}

// Merges the bans alone, not the values or counters; the other object must have at least N
// entries.
void ValPlaces::Cumuler(const ValPlaces& autre) {
  for (int p = 0; p < N; ++p)
    for (int w = 1; w <= 52; ++w)
      if (autre.Entrees[std::size_t(p)].Interdites[std::size_t(w)]) Entrees[std::size_t(p)].Interdites[std::size_t(w)] = true;
}

// --- the resource evaluator

EvalRess::EvalRess(const TGeometriePlacement& g) : G(g), Lignes(std::size_t(g.PlacesGrille)) {
  // Coupures holds the borders of the day's segments, strictly increasing. With PlaceDemiJournee 4
  // and 8 places a day it becomes 0, 4, 8; a cut that is zero, repeated or out of order is skipped
  // below.
  Coupures.push_back(0);
  std::vector<int> proposes;
  if (g.ActivationDemiPension) {
    proposes = {g.DebutDemiPension, g.FinDemiPension};
  } else {
    proposes = {g.PlaceDemiJournee};
  }
  proposes.push_back(g.PlacesParJour);
  for (int c : proposes)
    if (c > Coupures.back()) Coupures.push_back(c);
}

// Rebuilds an empty grid, so it must come before the Marquer calls, whose marks it erases. B and A
// count the free places before and after a place within its segment: in segment 4 to 7, place 5
// gets B = 1 and A = 2.
void EvalRess::Preparer(int genre) {
  Genre = genre;
  const int ppj = G.PlacesParJour;
  for (int i = 0; i < ppj && i < G.PlacesGrille; ++i) Lignes[std::size_t(i)] = Ligne{};
  for (std::size_t k = 0; k + 1 < Coupures.size(); ++k) {
    const int c = Coupures[k], c2 = Coupures[k + 1];
    for (int i = c; i < c2; ++i) {
      if (i >= ppj || i >= G.PlacesGrille) continue;
      const int j = i - c, n = c2 - c;
      for (int w = 1; w <= 52; ++w) {
        Lignes[std::size_t(i)].B[std::size_t(w)] = j;
        Lignes[std::size_t(i)].A[std::size_t(w)] = n - 1 - j;
      }
    }
  }
  for (int jour = 1; jour * ppj < G.PlacesGrille; ++jour)
    for (int i = 0; i < ppj && jour * ppj + i < G.PlacesGrille; ++i)
      Lignes[std::size_t(jour * ppj + i)] = Lignes[std::size_t(i)];
}

// Marks places b to e, both included, for the weeks s. O means a course at or before the place on
// its day, X one at or after it, and E the free places between it and the nearest course.
// Occupation that is not a course shortens B, A and E but leaves O and X alone.
void EvalRess::Marquer(const Semaines& s, int b, int e, bool cours) {
  const int ppj = G.PlacesParJour;
  if (b < 0 || b >= G.PlacesGrille || e < b) return;
  if (e >= G.PlacesGrille) e = G.PlacesGrille - 1;
  const int d0 = (b / ppj) * ppj;
  const int d1 = std::min((e / ppj) * ppj + ppj - 1, G.PlacesGrille - 1);
  // l1 and l2 are the marked places on the first and the last day. With 8 places a day, 6 to 9
  // gives 2 and 2. They serve to shorten E when the range is not a course.
  int l1 = e - b + 1;
  int l2 = e - b + 1;
  if (!cours && e > d0 + ppj - 1) l1 = d0 + ppj - 1 - b + 1;
  if (!cours && b < (e / ppj) * ppj) l2 = e - (e / ppj) * ppj + 1;
  auto vide = [](const Semaines& x) { return Compter(x) == 0; };
  // Step 2: backward.
  Semaines sa = s, se = s, sx = s;
  if (!cours) sx = Semaines{};
  for (int p = b - 1; p >= d0; --p) {
    if (vide(sa) && vide(se) && vide(sx)) break;
    Ligne& l = Lignes[std::size_t(p)];
    for (int w = 1; w <= 52; ++w) {
      const auto i = std::size_t(w);
      if (sa[i]) {
        // A zero A means the run of free places stops here, at an occupied place or a segment end,
        // so places further back are out of reach for that week.
        if (l.A[i] != 0)
          l.A[i] = b - p - 1;
        else
          sa[i] = false;
      }
      // An O here means an earlier course already lies on this side. E stops being updated, since
      // ValeurPlace does not read it when O and X are both set.
      if (se[i] && l.O[i]) se[i] = false;
      if (se[i]) l.E[i] = cours ? b - p - 1 : std::max(0, l.E[i] - l1);
      if (cours) {
        if (sx[i] && l.X[i]) sx[i] = false;
        if (sx[i]) l.X[i] = true;
      }
    }
  }
  // Step 3: the middle.
  for (int p = b; p <= e; ++p)
    for (int w = 1; w <= 52; ++w) {
      const auto i = std::size_t(w);
      if (!s[i]) continue;
      Lignes[std::size_t(p)].B[i] = 0;
      Lignes[std::size_t(p)].A[i] = 0;
      if (cours) {
        Lignes[std::size_t(p)].O[i] = true;
        Lignes[std::size_t(p)].X[i] = true;
      }
    }
  // Step 4: forward.
  Semaines sb = s, so = cours ? s : Semaines{};
  // The forward walk mirrors the backward one, with B for A and the roles of O and X exchanged.
  se = s;
  for (int p = e + 1; p <= d1; ++p) {
    if (vide(sb) && vide(se) && vide(so)) break;
    Ligne& l = Lignes[std::size_t(p)];
    for (int w = 1; w <= 52; ++w) {
      const auto i = std::size_t(w);
      if (sb[i]) {
        if (l.B[i] != 0)
          l.B[i] = p - e - 1;
        else
          sb[i] = false;
      }
      if (se[i] && l.X[i]) se[i] = false;
      if (se[i]) l.E[i] = cours ? p - e - 1 : std::max(0, l.E[i] - l2);
      if (cours) {
        if (so[i] && l.O[i]) so[i] = false;
        if (so[i]) l.O[i] = true;
      }
    }
  }
  // Distances are bytes.
  for (int p = d0; p <= d1; ++p)
    for (int w = 1; w <= 52; ++w) {
      auto& l = Lignes[std::size_t(p)];
      l.E[std::size_t(w)] &= 0xFF;
      l.B[std::size_t(w)] &= 0xFF;
      l.A[std::size_t(w)] &= 0xFF;
    }
}

// Value of a course of d places starting at p in week w. The last place, p + d - 1, must lie in
// the grid because its row may be read.
std::int16_t EvalRess::ValeurPlace(int p, int w, int d, const PonderationsPlacement& pd) const {
  const auto i = std::size_t(w);
  const Ligne& l = Lignes[std::size_t(p)];
  const int k = Genre == 0 ? 2 : 3;
  const std::int32_t f = ((p % G.PlacesParJour) % 2 == 1 && d % 2 == 0) ? pd[5] : 0;
  // The product is taken in 64 bits and cut to its low 32; the division by 100 comes after that
  // cut and rounds toward zero.
  auto p32 = [](std::int64_t a, std::int64_t b) { return std::int32_t(std::uint32_t(std::uint64_t(a * b))); };
  std::int32_t v;
  // With courses on both sides the free runs do not matter: the value is the weight times the
  // duration, negated, plus f.
  if (l.O[i] && l.X[i]) {
    v = f - p32(d, pd[std::size_t(k)]);
  } else {
    const int e = l.E[i], b = l.B[i], a = l.A[i];
    // g is the free run left after the course, h the run before placement. In an empty segment 4
    // to 7, start 5 with d = 2 gives b = 1, g = 1, h = 4.
    int g = a - d + 1, m = 0;
    // A negative g means the course runs past its run, so the end is measured at its last place.
    // With a cut at 4, start 3 and d = 2 give g = 3 and m = 4, the whole run entered.
    if (g < 0) {
      const Ligne& fin = Lignes[std::size_t(p + d - 1)];
      g = fin.A[i];
      m = fin.B[i] + fin.A[i] + 1;
    }
    const int h = b + a + 1;
    if (l.O[i])
      v = f + p32(g * g - h * h - m * m, pd[1]) / 100 + p32(pd[std::size_t(k)], e);
    else if (l.X[i])
      v = f + p32(b * b - h * h - m * m, pd[1]) / 100 + p32(e - d + 1, pd[std::size_t(k)]);
    else
      v = f + p32(b * b + g * g - h * h - m * m - 100, pd[1]) / 100;
  }
  // Results out of range are pulled to 32766 or -32766, while 32767 and -32767 themselves pass
  // unchanged.
  if (v > 32767) return 32766;
  if (v < -32767) return -32766;
  return std::int16_t(v);
}

void EvaluerRessource(ValPlaces& vp, const EvalRess& ev, const Semaines& s, int duree,
                      const PonderationsPlacement& pd) {
  // A duration longer than the grid has no start place, so nothing is valued.
  if (duree <= 0 || duree > vp.N) return;
  for (int p = 0; p <= vp.N - duree; ++p) {
    ValPlaces::Entree& e = vp.Entrees[std::size_t(p)];
    if (Compter(e.Interdites) == 52) continue;
    for (int j = 1; j <= 52; ++j) {
      const auto i = std::size_t(j);
      if (!s[i] || e.Interdites[i]) continue;
      // A week for which AjouterCourt answers true becomes forbidden without a diagnostics entry.
      if (M::AjouterCourt(e.Valeurs[i], ev.ValeurPlace(p, j, duree, pd))) e.Interdites[i] = true;
    }
  }
}

// --- the place search

ResultatChoix ChoisirSemainesPlace(const std::array<std::int16_t, 53>& valeurs, const Semaines& a,
                                   const Semaines& pref, int n) {
  // Picks n weeks of a, best values first. pref must be a subset of a: if it exceeds n, the choice
  // is made inside it, otherwise it is taken whole and the rest of a fills up. Fewer than n come
  // back when the candidates run out.
  ResultatChoix r;
  Semaines& c = r.Choisies;
  int prises = 0;
  Semaines candidates = a;
  if (Compter(pref) > 0) {
    const int np = Compter(pref);
    if (np > n) {
      r.Preferees = n;
      candidates = pref;
    } else {
      r.Preferees = np;
      prises = np;
      c = pref;
      for (int w = 1; w <= 52; ++w)
        if (pref[std::size_t(w)]) M::Ajouter(r.Valeur, valeurs[std::size_t(w)]);
    }
  }
  Semaines groupe{};
  while (true) {
    bool reste = false;
    std::int16_t b = -32767;
    bool trouve = false;
    for (int w = 1; w <= 52; ++w) {
      const auto i = std::size_t(w);
      if (!candidates[i] || c[i]) continue;
      reste = true;
      if (!trouve || valeurs[i] > b) {
        b = valeurs[i];
        trouve = true;
      }
    }
    // Emptied before the exit, so that when no candidate is left the tie-break below has nothing
    // to take.
    groupe = Semaines{};
    if (!reste) break;
    std::int32_t g = 0;
    for (int w = 1; w <= 52; ++w) {
      const auto i = std::size_t(w);
      if (candidates[i] && !c[i] && valeurs[i] == b) {
        groupe[i] = true;
        M::Ajouter(g, valeurs[i]);
      }
    }
    // A group of equal values is taken whole or not at all. The first that does not fit stays in
    // groupe for the tie-break.
    if (prises + Compter(groupe) > n) break;
    for (int w = 1; w <= 52; ++w)
      if (groupe[std::size_t(w)]) c[std::size_t(w)] = true;
    M::Ajouter(r.Valeur, g);
    prises += Compter(groupe);
  }
  // Ties go to weeks beside chosen ones. With week 6 chosen, one more needed and 2, 3 and 7 tied,
  // week 7 wins. A week just taken counts as a neighbour for the weeks after it.
  if (prises < n) {
    auto prendre = [&](int w) {
      groupe[std::size_t(w)] = false;
      c[std::size_t(w)] = true;
      M::Ajouter(r.Valeur, valeurs[std::size_t(w)]);
      ++prises;
    };
    auto dans = [&](int w) { return w >= 1 && w <= 52 && c[std::size_t(w)]; };
    if (Compter(c) > 0)
      for (int w = 1; w <= 52 && prises < n; ++w) {
        if (!groupe[std::size_t(w)]) continue;
        // In this pass the year's edges count as chosen neighbours, so week 1 needs only week 2,
        // and week 52 only week 51.
        const bool avant = w == 1 ? true : dans(w - 1);
        const bool apres = w == 52 ? true : dans(w + 1);
        if (avant && apres) prendre(w);
      }
    if (Compter(c) > 0)
      for (int w = 1; w <= 52 && prises < n; ++w)
        if (groupe[std::size_t(w)] && (dans(w - 1) || dans(w + 1))) prendre(w);
    for (int w = 1; w <= 52 && prises < n; ++w)
      if (groupe[std::size_t(w)]) prendre(w);
  }
  return r;
}

ResultatRecherche ChercherPlaces(ValPlaces& vp, const Semaines& w, int n,
                                 const std::vector<std::uint32_t>& courantes, int duree, const Semaines& pref,
                                 const TGeometriePlacement& g) {
  // Ranks places by weeks offered, up to n, then by value, then by nearness. Among places with
  // more than n weeks the number of preferred weeks comes before the value.
  ResultatRecherche r;
  int kMeilleur = 0, q = 0, q2 = 0;
  std::int32_t meilleure = -2147483647, seconde = -2147483647;
  std::uint32_t distance = 2147483647u;
  // PlacesGrille, one past the last place, stands for no place found.
  r.MeilleurePlace = g.PlacesGrille;
  for (int p = 0; p < vp.N; ++p) {
    ValPlaces::Entree& e = vp.Entrees[std::size_t(p)];
    Semaines a{};
    for (int i = 1; i <= 52; ++i) a[std::size_t(i)] = w[std::size_t(i)] && !e.Interdites[std::size_t(i)];
    const int k = Compter(a);
    // A place skipped here keeps the Convient, Choisies and Valeur it had before the call.
    if (k == 0 && n > 0) continue;
    e.Convient = k >= n;
    if (e.Convient) {
      ++r.Convenables;
      ++r.ParJour[std::size_t(p / g.PlacesParJour)];
    }
    const int s = p % g.PlacesParJour;
    // Around the half day the nearer end of the course counts: with the half day at 4, start 1 and
    // duration 2 give min(3, 1) = 1.
    std::uint32_t d;
    if (g.RegroupementAutourDP)
      d = std::uint32_t(std::min(std::abs(g.PlaceDemiJournee - s), std::abs(g.PlaceDemiJournee - (s + duree))));
    else
      d = std::uint32_t(s);
    // A current place wins a tie and sets the distance to 0, so after it only another current
    // place can win a tie.
    const bool courante = std::find(courantes.begin(), courantes.end(), std::uint32_t(p)) != courantes.end();
    std::int32_t v = 0;
    if (k <= n) {
      // This place can no longer win, so its value is summed only when diagnostics are on.
      if (!vp.DiagnosticsActifs && k < kMeilleur) {
        e.Valeur = 0;
        continue;
      }
      if (k == n) e.Choisies = a;
      for (int i = 1; i <= 52; ++i)
        if (a[std::size_t(i)]) M::Ajouter(v, e.Valeurs[std::size_t(i)]);
      bool mieux = false;
      if (k > kMeilleur) mieux = true;
      else if (k == kMeilleur && v > meilleure) mieux = true;
      else if (k == kMeilleur && v == meilleure && (courante || d < distance)) mieux = true;
      if (mieux) {
        // When the best gains weeks in this branch, the runner-up starts afresh, as the old best
        // covered fewer weeks.
        seconde = k > kMeilleur ? -2147483647 : meilleure;
        meilleure = v;
        kMeilleur = k;
        r.MeilleurePlace = p;
        r.MeilleuresSemaines = a;
        distance = courante ? 0 : d;
      } else if (k == kMeilleur && v > seconde) {
        seconde = v;
      }
    } else {
      Semaines ap{};
      for (int i = 1; i <= 52; ++i) ap[std::size_t(i)] = a[std::size_t(i)] && pref[std::size_t(i)];
      const ResultatChoix choix = ChoisirSemainesPlace(e.Valeurs, a, ap, n);
      e.Choisies = choix.Choisies;
      v = choix.Valeur;
      bool mieux = false;
      if (kMeilleur < n) mieux = true;
      else if (choix.Preferees > q) mieux = true;
      else if (choix.Preferees == q && v > meilleure) mieux = true;
      else if (choix.Preferees == q && v == meilleure && (courante || d < distance)) mieux = true;
      if (mieux) {
        r.MeilleurePlace = p;
        r.MeilleuresSemaines = e.Choisies;
        distance = courante ? 0 : d;
        seconde = meilleure;
        meilleure = v;
        // q2 is the preferred count that goes with seconde, so the two must move together.
        q2 = q;
        q = choix.Preferees;
      } else if (q2 < choix.Preferees || (q2 == choix.Preferees && seconde < v)) {
        seconde = v;
        q2 = choix.Preferees;
      }
      kMeilleur = n;
    }
    e.Valeur = v;
  }
  // No place offers all n weeks: both values return to the floor, but the best partial place and
  // its weeks stay in the result.
  if (kMeilleur < n) {
    meilleure = -2147483647;
    seconde = -2147483647;
  }
  r.MeilleureValeur = meilleure;
  r.SecondeValeur = seconde;
  return r;
}

}  // namespace reference
