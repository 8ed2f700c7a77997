#pragma once
// Best-of-runs timing for the benchmarks that hold a piece of work against
// its peer. Each run is prepared untimed; the best run is kept, the one a
// shared machine disturbed least. A pair is timed in turns on equal states,
// each round alternating which goes first, so that the table's growth and
// the machine's moods fall on both alike; each keeps its best round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

namespace meilleur_des_tours {

using TTravail = std::function<void()>;

inline double Chronometrer(const TTravail& travail) {
  const auto debut = std::chrono::steady_clock::now();
  travail();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

inline void Garder(double& meilleur, double t) { meilleur = meilleur == 0 ? t : std::min(meilleur, t); }

// The best run of one piece of work, in seconds (0 without a run).
inline double MesurerMeilleur(benchmark::State& state, const TTravail& preparer, const TTravail& travail) {
  double meilleur = 0;
  for (auto _ : state) {
    state.PauseTiming();
    preparer();
    state.ResumeTiming();
    Garder(meilleur, Chronometrer(travail));
  }
  return meilleur;
}

// The best rounds of `a` and `b`, in seconds, each prepared before and
// tidied after (both untimed).
inline std::pair<double, double> MesurerPaire(benchmark::State& state, const TTravail& preparer, const TTravail& a,
                                              const TTravail& b, const TTravail& apres = [] {}) {
  double meilleurs[2] = {0, 0};
  int tour = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const int quel = (tour + k) % 2;
      state.PauseTiming();
      preparer();
      state.ResumeTiming();
      Garder(meilleurs[quel], Chronometrer(quel == 0 ? a : b));
      state.PauseTiming();
      apres();
      state.ResumeTiming();
    }
    ++tour;
  }
  return {meilleurs[0], meilleurs[1]};
}

}  // namespace meilleur_des_tours
