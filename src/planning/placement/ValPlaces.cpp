/*
 * Keeps, for each start place, a mask of forbidden weeks beside an array of 52 entries: counters
 * in mode 1, signed values in mode 2. The constraint methods forbid weeks, add values or count
 * down, and a week whose entry runs out joins the forbidden mask. In mode 2, EvaluerRessource adds
 * the evaluator's values, then ChercherPlaces ranks the places, calling ChoisirSemainesPlace where
 * more weeks are free than needed. Since value operations skip forbidden weeks, Initialiser must
 * come before a new course is evaluated. The planning context is shared: it receives the
 * diagnostics and the number of fitting places per day.
 */
#include "planning/placement/ValPlaces.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "kernel/values/Arithmetique.h"
#include "planning/placement/Diagnostics.h"
#include "planning/placement/EvalRess.h"

namespace {
using M = TMethodesMathematique;
constexpr std::int32_t kMoinsInfini = TMethodesMathematique::kMoinsInfini;

// The saturating short addition, with the common case inline: two values
// that cannot reach either bound add plainly.
inline bool AjouterCourt(std::int16_t& x, std::int16_t a) {
  // Two operands within -16383..16383 sum to at most 32766 in size, so the plain addition cannot
  // wrap. Callers take a true result as the order to forbid the week.
  if (x > -16384 && x < 16384 && a > -16384 && a < 16384) {
    x = std::int16_t(x + a);
    return false;
  }
  return M::AjouterCourt(x, a);
}
}  // namespace

// The entry of week s at place p is at p * 52 + s - 1. Only the arrays of the chosen mode are
// allocated, so the readers of the other mode have nothing to index.
TValPlaces::TValPlaces(std::uint32_t places, std::uint32_t mode) : mode_(mode), n_(places), interdites_(places, 0) {
  assert(mode == 1 || mode == 2);
  if (mode_ == 1) {
    compteurs_.assign(std::size_t(n_) * 52, 0);
  } else {
    choisies_.assign(n_, 0);
    valeurPlace_.assign(n_, 0);
    valeurs_.assign(std::size_t(n_) * 52, 0);
    convient_.assign(n_, 0);
  }
}

std::uint32_t TValPlaces::Verifiee(std::uint32_t place) const {
  assert(place < n_ && "a place beyond the grid");
  return place;
}

// Reports to the shared context and leaves the forbidden masks alone; the callers update those
// themselves.
void TValPlaces::Enregistrer(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause, bool parRessource,
                             std::int32_t ressource, std::int32_t relation) const {
  const TContextePlacement& contexte = ContextePlacement();
  if (contexte.DiagnosticsActifs && contexte.Diagnostics)
    contexte.Diagnostics->AjouterDiagnosticMasque(place, semaines, cause, parRessource, ressource, relation);
}

void TValPlaces::Initialiser(std::uint16_t valeur) {
  std::fill(interdites_.begin(), interdites_.end(), 0);
  if (mode_ == 1) {
    std::fill(compteurs_.begin(), compteurs_.end(), valeur);
    return;
  }
  // The value is reread as signed here: 65535 would be stored as -1, so mode 2 needs a value of at
  // most 32767.
  std::fill(valeurs_.begin(), valeurs_.end(), std::int16_t(valeur));
  if (valeur == 0) {
    std::fill(choisies_.begin(), choisies_.end(), 0);
    std::fill(valeurPlace_.begin(), valeurPlace_.end(), 0);
    std::fill(convient_.begin(), convient_.end(), 0);
  }
}

// Lets a caller fill place 0 alone and spread it over the grid. The copies overwrite what the
// other places held, and no diagnostic is recorded for them.
void TValPlaces::DupliquerPremierePlace() {
  for (std::uint32_t p = 1; p < n_; ++p) {
    interdites_[p] = interdites_[0];
    if (mode_ == 1) {
      std::copy_n(compteurs_.begin(), 52, compteurs_.begin() + std::ptrdiff_t(p) * 52);
    } else {
      choisies_[p] = choisies_[0];
      valeurPlace_[p] = valeurPlace_[0];
      convient_[p] = convient_[0];
      std::copy_n(valeurs_.begin(), 52, valeurs_.begin() + std::ptrdiff_t(p) * 52);
    }
  }
}

void TValPlaces::InterdireMasque(std::uint32_t place, TMasqueSemaines semaines, std::uint8_t cause,
                                 bool parRessource, std::int32_t ressource, std::int32_t relation) {
  // Bits outside the 52 weeks are dropped, because EvaluerRessource recognises a fully forbidden
  // place by equality with kToutesSemaines. The diagnostic is recorded even for weeks that were
  // already forbidden.
  semaines &= kToutesSemaines;
  interdites_[Verifiee(place)] |= semaines;
  Enregistrer(place, semaines, cause, parRessource, ressource, relation);
}

void TValPlaces::InterdirePlages(std::uint32_t premiere, std::uint32_t derniere, TMasqueSemaines semaines,
                                 std::uint8_t cause, bool parRessource, std::int32_t ressource,
                                 std::int32_t relation) {
  semaines &= kToutesSemaines;
  if (!semaines) return;
  for (std::uint32_t p = premiere; p <= derniere; ++p)
    InterdireMasque(p, semaines, cause, parRessource, ressource, relation);
}

// Mode 1 adds modulo 65536, so -1 turns a counter of 5 into 4, and it never forbids a week. Mode 2
// narrows the value to 16 bits before the saturating addition, then forbids and records the weeks
// for which that addition reports a bound.
void TValPlaces::AjouterValeurMasque(std::uint32_t place, TMasqueSemaines semaines, std::int32_t valeur,
                                     std::uint8_t cause, bool parRessource, std::int32_t ressource,
                                     std::int32_t relation) {
  const std::uint32_t p = Verifiee(place);
  const TMasqueSemaines w = semaines & kToutesSemaines & ~interdites_[p];
  if (!w) return;
  if (mode_ == 1) {
    std::uint16_t* c = &compteurs_[std::size_t(p) * 52];
    PourChaqueSemaine(w, [&](int s) { c[s - 1] = std::uint16_t(c[s - 1] + std::uint16_t(valeur)); });
    return;
  }
  std::int16_t* v = &valeurs_[std::size_t(p) * 52];
  TMasqueSemaines infinies = 0;
  const auto a = std::int16_t(valeur);
  PourChaqueSemaine(w, [&](int s) {
    if (AjouterCourt(v[s - 1], a)) infinies |= TMasqueSemaines(1) << s;
  });
  if (infinies) {
    interdites_[p] |= infinies;
    Enregistrer(p, infinies, cause, parRessource, ressource, relation);
  }
}

// In mode 1 a week is exhausted when the withdrawal reaches or passes its counter: 3 less 2 leaves
// 1, and a further 2 sets it to 0 and forbids the week. Nothing is recorded for diagnostics here;
// the returned mask tells the caller which weeks have just gone.
TMasqueSemaines TValPlaces::RetrancherValeurMasque(std::uint32_t place, TMasqueSemaines semaines,
                                                   std::int32_t valeur) {
  const std::uint32_t p = Verifiee(place);
  const TMasqueSemaines w = semaines & kToutesSemaines & ~interdites_[p];
  TMasqueSemaines epuisees = 0;
  if (!w) return 0;
  if (mode_ == 1) {
    std::uint16_t* c = &compteurs_[std::size_t(p) * 52];
    const auto retrait = std::uint16_t(valeur);
    PourChaqueSemaine(w, [&](int s) {
      if (retrait < c[s - 1]) {
        c[s - 1] = std::uint16_t(c[s - 1] - retrait);
      } else {
        c[s - 1] = 0;
        epuisees |= TMasqueSemaines(1) << s;
      }
    });
  } else {
    std::int16_t* v = &valeurs_[std::size_t(p) * 52];
    const auto a = std::int16_t(-valeur);
    PourChaqueSemaine(w, [&](int s) {
      if (AjouterCourt(v[s - 1], a)) epuisees |= TMasqueSemaines(1) << s;
    });
  }
  interdites_[p] |= epuisees;
  return epuisees;
}

// Joins the forbidden masks only; counters, values and search results stay as they were. The other
// instance may have more places, and the extra ones are ignored.
void TValPlaces::Cumuler(const TValPlaces& autre) {
  assert(autre.n_ >= n_);
  for (std::uint32_t p = 0; p < n_; ++p) interdites_[p] |= autre.interdites_[p];
}

void TValPlaces::EvaluerRessource(TEvalRess& evaluateur, const TypeDomaineHebdomadaire& semaines,
                                  std::int32_t duree, const PonderationsPlacement& ponderations) {
  assert(mode_ == 2);
  // A course without length has no start place: nothing is read past the grid.
  if (duree <= 0 || duree > std::int32_t(n_)) return;
  const TMasqueSemaines s = MasqueDe(semaines);
  const std::vector<TMasqueSemaines>& classes = evaluateur.ClassesSemaines();
  // The course must end within the grid: with 10 places and a length of 3, places 0 to 7 are
  // evaluated. Later places are neither valued nor forbidden here.
  for (std::uint32_t p = 0; p + std::uint32_t(duree) <= n_; ++p) {
    if (interdites_[p] == kToutesSemaines) continue;
    const TMasqueSemaines w = s & ~interdites_[p];
    std::int16_t* v = &valeurs_[std::size_t(p) * 52];
    TMasqueSemaines infinies = 0;
    auto ajouter = [&](TMasqueSemaines semainesClasse, std::int16_t valeur) {
      PourChaqueSemaine(semainesClasse, [&](int j) {
        if (AjouterCourt(v[j - 1], valeur)) infinies |= TMasqueSemaines(1) << j;
      });
    };
    // With classes, the value of the lowest free week of a class serves its other free weeks too.
    // Classes must not overlap, or a shared week would be added twice, and a week outside every
    // class receives nothing.
    if (classes.empty()) {
      PourChaqueSemaine(w, [&](int j) {
        ajouter(TMasqueSemaines(1) << j, evaluateur.ValeurPlace(std::int32_t(p), j, duree, ponderations));
      });
    } else {
      // One value per class of alike weeks.
      for (TMasqueSemaines classe : classes)
        if (const TMasqueSemaines c = classe & w)
          ajouter(c, evaluateur.ValeurPlace(std::int32_t(p), std::countr_zero(c), duree, ponderations));
    }
    interdites_[p] |= infinies;
  }
}

// Expects more available weeks than needed, and preferred weeks taken from the available ones.
// With 3 needed and weeks 1 to 5 worth 5, 9, 5, 9, 5, the group {2, 4} is taken first. The group
// {1, 3, 5} would overshoot; week 1 fills a hole, the start of the year counting as a chosen
// neighbour, which gives {1, 2, 4} worth 23.
void ChoisirSemainesPlace(const std::int16_t* valeurs, TMasqueSemaines disponibles, TMasqueSemaines preferees,
                          std::int32_t necessaires, TMasqueSemaines& choisies, std::int32_t& valeur,
                          std::int32_t& nombrePreferees) {
  auto somme = [&](TMasqueSemaines m) {
    std::int32_t t = 0;
    PourChaqueSemaine(m, [&](int w) { M::Ajouter(t, valeurs[w - 1]); });
    return t;
  };
  choisies = 0;
  valeur = 0;
  std::int32_t prises = 0;
  TMasqueSemaines candidates = disponibles;
  nombrePreferees = 0;
  if (preferees) {
    const std::int32_t np = NombreSemainesMasque(preferees);
    // When the preferred weeks do not exceed the need they are all taken, whatever their values,
    // and the loop below completes them from the available weeks.
    if (np > necessaires) {
      nombrePreferees = necessaires;
      candidates = preferees;
    } else {
      nombrePreferees = np;
      prises = np;
      choisies = preferees;
      valeur = somme(preferees);
    }
  }
  TMasqueSemaines groupe = 0;
  for (;;) {
    const TMasqueSemaines reste = candidates & ~choisies;
    if (!reste) break;
    std::int16_t meilleure = TMethodesMathematique::kMoinsInfiniCourt;
    groupe = 0;
    PourChaqueSemaine(reste, [&](int w) {
      const std::int16_t v = valeurs[w - 1];
      if (!groupe || v > meilleure) {
        meilleure = v;
        groupe = TMasqueSemaines(1) << w;
      } else if (v == meilleure) {
        groupe |= TMasqueSemaines(1) << w;
      }
    });
    // Leaving here keeps the group that is too large in groupe for the passes below to split. A
    // group that was taken whole is cleared, so that it cannot be taken twice.
    if (prises + NombreSemainesMasque(groupe) > necessaires) break;
    choisies |= groupe;
    M::Ajouter(valeur, somme(groupe));
    prises += NombreSemainesMasque(groupe);
    groupe = 0;
  }
  if (prises >= necessaires) return;
  auto prendre = [&](int w) {
    const TMasqueSemaines b = TMasqueSemaines(1) << w;
    groupe &= ~b;
    choisies |= b;
    M::Ajouter(valeur, valeurs[w - 1]);
    ++prises;
  };
  auto voisin = [&](int w, int d) { return (choisies >> (w + d)) & 1; };
  if (choisies) {
    for (int w = 1; w <= 52 && prises < necessaires; ++w) {
      if (!((groupe >> w) & 1)) continue;
      const bool gauche = w == 1 || voisin(w, -1);
      const bool droite = w == 52 || voisin(w, 1);
      if (gauche && droite) prendre(w);
    }
  }
  // Each week taken counts as a neighbour for those after it. With week 10 chosen, 3 more needed
  // and the group {8, 9, 11, 12, 13}, the sweep takes 9, 11 and 12; week 8 was passed before 9 was
  // chosen.
  if (choisies) {
    for (int w = 1; w <= 52 && prises < necessaires; ++w) {
      if (!((groupe >> w) & 1)) continue;
      if ((w > 1 && voisin(w, -1)) || (w < 52 && voisin(w, 1))) prendre(w);
    }
  }
  for (int w = 1; w <= 52 && prises < necessaires; ++w)
    if ((groupe >> w) & 1) prendre(w);
}

// Ranks places by the number of usable weeks, capped at the number needed. Among places offering
// more than needed, preferred weeks count before value; equal values are settled by the current
// place, then by the distance.
void TValPlaces::ChercherPlaces(const TypeDomaineHebdomadaire& semaines, std::int32_t semainesNecessaires,
                                const TypeTableInd& placesCourantes, std::int32_t duree,
                                const TypeDomaineHebdomadaire& semainesPreferees, const TGeometriePlacement& geometrie,
                                TResultatRecherche& resultat) {
  assert(mode_ == 2);
  TContextePlacement& contexte = ContextePlacement();
  const TMasqueSemaines w = MasqueDe(semaines);
  const TMasqueSemaines preferees = MasqueDe(semainesPreferees);
  const std::int32_t n = semainesNecessaires;
  const std::int32_t ppj = std::max(geometrie.PlacesParJour, 1);
  // k0 is the week count of the best place so far; q0 and q2 are the preferred weeks of the best
  // and second, set only by places offering more weeks than needed.
  std::int32_t k0 = 0, q0 = 0, q2 = 0;
  std::int32_t meilleure = kMoinsInfini, seconde = kMoinsInfini;
  std::uint32_t distanceMeilleure = 2147483647u;
  // The number of places in the grid stands for no place found, and stays when every place is
  // skipped.
  std::uint32_t meilleurePlace = std::uint32_t(geometrie.PlacesGrille);
  TMasqueSemaines meilleuresSemaines = 0;
  std::int32_t convenables = 0;
  contexte.NombrePlacesParJour.fill(0);
  std::int32_t position = 0;
  for (std::uint32_t p = 0; p < n_; ++p) {
    const TMasqueSemaines a = w & ~interdites_[p];
    const std::int32_t k = NombreSemainesMasque(a);
    // A skipped place keeps its earlier search results, which are zero only if Initialiser(0)
    // cleared them.
    if (k == 0 && n > 0) continue;
    const bool convient = k >= n;
    convient_[p] = convient ? 1 : 0;
    if (convient) {
      ++convenables;
      const std::size_t jour = std::size_t(std::int32_t(p) / ppj);
      if (jour < contexte.NombrePlacesParJour.size()) ++contexte.NombrePlacesParJour[jour];
    }
    const std::int32_t s = std::int32_t(p) % ppj;
    std::uint32_t d;
    // The nearer end of the course counts: with the half-day at 5, a course of length 2 starting
    // at 3 ends on it and has distance 0. Otherwise an earlier start in the day is preferred.
    if (geometrie.RegroupementAutourDP)
      d = std::uint32_t(std::min(std::abs(geometrie.PlaceDemiJournee - s), std::abs(geometrie.PlaceDemiJournee - (s + duree))));
    else
      d = std::uint32_t(s);
    const bool courante = ChercherTableInd(p, placesCourantes, position);
    const std::int16_t* valeurs = &valeurs_[std::size_t(p) * 52];
    std::int32_t v = 0;
    if (k <= n) {
      // Fewer weeks than the best can no longer win, so the sum is spared unless diagnostics are
      // active.
      if (!contexte.DiagnosticsActifs && k < k0) {
        valeurPlace_[p] = 0;
        continue;
      }
      if (k == n) choisies_[p] = a;
      // At most 52 values of 16 bits: the 32-bit sum never reaches a bound.
      PourChaqueSemaine(a, [&](int s2) { v += valeurs[s2 - 1]; });
      const bool mieux = k > k0 || (k == k0 && (v > meilleure || (v == meilleure && (courante || d < distanceMeilleure))));
      if (mieux) {
        // A best place with fewer weeks is not comparable by value, so it does not become the
        // second.
        seconde = k > k0 ? kMoinsInfini : meilleure;
        meilleure = v;
        k0 = k;
        meilleurePlace = p;
        meilleuresSemaines = a;
        distanceMeilleure = courante ? 0 : d;
      } else if (k == k0 && v > seconde) {
        seconde = v;
      }
    } else {
      std::int32_t q = 0;
      ChoisirSemainesPlace(valeurs, a, a & preferees, n, choisies_[p], v, q);
      // Three preferred weeks worth 10 beat two worth 50. The current place wins a tie and then
      // holds distance 0, so only another current place can displace it at equal rank.
      const bool mieux = k0 < n || q > q0 ||
                         (q == q0 && (v > meilleure || (v == meilleure && (courante || d < distanceMeilleure))));
      if (mieux) {
        meilleurePlace = p;
        meilleuresSemaines = choisies_[p];
        distanceMeilleure = courante ? 0 : d;
        seconde = meilleure;
        meilleure = v;
        q2 = q0;
        q0 = q;
      } else if (q2 < q || (q2 == q && seconde < v)) {
        seconde = v;
        q2 = q;
      }
      k0 = n;
    }
    valeurPlace_[p] = v;
  }
  // No place offers enough weeks: both values become minus infinity, while the place and weeks
  // reported remain those of the best partial fit.
  if (k0 < n) {
    meilleure = kMoinsInfini;
    seconde = kMoinsInfini;
  }
  resultat.MeilleurePlace = meilleurePlace;
  resultat.MeilleuresSemaines = DomaineDe(meilleuresSemaines);
  resultat.MeilleureValeur = meilleure;
  resultat.SecondeValeur = seconde;
  resultat.NombrePlacesConvenables = convenables;
}
