// The evaluation of a course and its place search over every course of a
// generated base of 3,000 courses (60 classes of 50 courses, 150 teachers,
// 560 rooms in groups of 20, 7 days of 100 places, ranges, maxima,
// half-board, rooms on three sites with travel times, pauses, forbidden
// travels and change maxima), the engine beside the naive reference in the same run, with
// and without diagnostics. Each run prints p50 and p99 per course; the
// engine's answers on every course timed are kept and compared with the
// reference's once the timed courses are done.
// Goal: under 200 microseconds per course evaluation, identical answers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "kernel/values/TableauIndices.h"
#include "planning/placement/Diagnostics.h"
#include "planning/placement/EvaluationContraintes.h"
#include "planning/placement/ValPlaces.h"
#include "reference/GenerateurBase.h"
#include "reference/ReferenceEvaluation.h"

namespace {

reference::TailleBase Taille() {
  reference::TailleBase t;
  t.Sites = 3;
  return t;
}

struct Donnees {
  reference::ModeleBase base;
  std::vector<TEntreeEvaluation> entrees;
  Donnees() : base(reference::GenererBase(44, Taille())) {
    for (std::size_t c = 0; c < base.LesCours.size(); ++c) entrees.push_back(reference::EntreeDuCours(base, c));
  }
};
Donnees& LesDonnees() {
  static Donnees d;
  return d;
}

TOptionsEvaluation Options(const TEntreeEvaluation& e, bool diagnostics) {
  TOptionsEvaluation o;
  o.Semaines = e.Potentiel;
  o.Diagnostics = diagnostics;
  o.EvaluerRessources = true;
  return o;
}
int Necessaires(const TEntreeEvaluation& e) { return NombreSemainesMasque(e.Potentiel); }

std::map<std::string, double>& Moyennes() {
  static std::map<std::string, double> m;
  return m;
}
int g_ecarts = 0;

void Rapporter(benchmark::State& state, const std::string& nom, std::vector<double>& t) {
  if (t.empty()) return;
  std::sort(t.begin(), t.end());
  const double p50 = t[t.size() / 2], p99 = t[std::min(t.size() - 1, t.size() * 99 / 100)];
  double somme = 0;
  for (double x : t) somme += x;
  state.counters["p50_us"] = p50 * 1e6;
  state.counters["p99_us"] = p99 * 1e6;
  Moyennes()[nom] = somme / double(t.size());
}

// What the engine answered for a course, kept for the comparison.
struct Reponse {
  TValPlaces::TResultatRecherche r;
  std::vector<TMasqueSemaines> interdites;
};

void BM_Moteur(benchmark::State& state) {
  Donnees& d = LesDonnees();
  const bool diag = state.range(0) != 0;
  const TGeometriePlacement& g = d.base.Geometrie;
  TContextePlacementLocal local;
  TValPlaces vp(std::uint32_t(g.PlacesGrille), 2);
  TDiagnostics diagnostics(g.PlacesGrille);
  local->ValPlaces = &vp;
  local->Diagnostics = &diagnostics;
  TEvaluateurContraintes moteur;
  std::vector<double> t;
  // The answers are kept and compared with the reference's after the timed
  // courses: a reference's evaluation between two of the engine's would
  // leave it caches the program never leaves it.
  std::vector<std::pair<std::size_t, Reponse>> reponses;
  std::size_t c = 0;
  for (auto _ : state) {
    const TEntreeEvaluation& e = d.entrees[c];
    const TOptionsEvaluation o = Options(e, diag);
    TypeTableInd courantes{};
    InitialiserTableInd(courantes);
    InsererTableInd(std::uint32_t(d.base.LesCours[c].Place), courantes);
    Reponse reponse;
    const auto debut = std::chrono::steady_clock::now();
    moteur.Evaluer(e, o, vp, diag ? &diagnostics : nullptr);
    vp.ChercherPlaces(DomaineDe(e.Potentiel), Necessaires(e), courantes, e.Duree, TypeDomaineHebdomadaire::Vide(), g,
                      reponse.r);
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
    LibererTableInd(courantes);
    state.PauseTiming();
    for (std::uint32_t p = 0; p < std::uint32_t(g.PlacesGrille); ++p) reponse.interdites.push_back(vp.MasqueInterdites(p));
    reponses.emplace_back(c, std::move(reponse));
    c = (c + 1) % d.entrees.size();
    state.ResumeTiming();
  }
  // The same answers as the reference's, course by course.
  reference::ValPlaces rvp(g.PlacesGrille, 2);
  reference::Diagnostics rdiag(g.PlacesGrille);
  for (const auto& [k, reponse] : reponses) {
    const TEntreeEvaluation& e = d.entrees[k];
    reference::EvaluerContraintes(e, Options(e, diag), rvp, rdiag);
    const auto rr = reference::ChercherPlaces(rvp, reference::SemainesDe(e.Potentiel), Necessaires(e),
                                              {std::uint32_t(d.base.LesCours[k].Place)}, e.Duree, {}, g);
    const TValPlaces::TResultatRecherche& r = reponse.r;
    bool egal = r.MeilleurePlace == std::uint32_t(rr.MeilleurePlace) && r.MeilleureValeur == rr.MeilleureValeur &&
                r.SecondeValeur == rr.SecondeValeur && r.NombrePlacesConvenables == rr.Convenables &&
                MasqueDe(r.MeilleuresSemaines) == reference::MasqueDe(rr.MeilleuresSemaines);
    for (std::uint32_t p = 0; egal && p < std::uint32_t(g.PlacesGrille); ++p)
      egal = reponse.interdites[p] == reference::MasqueDe(rvp.Entrees[p].Interdites);
    if (!egal) ++g_ecarts;
  }
  Rapporter(state, diag ? "moteur/1" : "moteur/0", t);
}

void BM_Reference(benchmark::State& state) {
  Donnees& d = LesDonnees();
  const bool diag = state.range(0) != 0;
  const TGeometriePlacement& g = d.base.Geometrie;
  reference::ValPlaces rvp(g.PlacesGrille, 2);
  reference::Diagnostics rdiag(g.PlacesGrille);
  std::vector<double> t;
  std::size_t c = 0;
  for (auto _ : state) {
    const TEntreeEvaluation& e = d.entrees[c];
    const auto debut = std::chrono::steady_clock::now();
    reference::EvaluerContraintes(e, Options(e, diag), rvp, rdiag);
    benchmark::DoNotOptimize(reference::ChercherPlaces(rvp, reference::SemainesDe(e.Potentiel), Necessaires(e),
                                                       {std::uint32_t(d.base.LesCours[c].Place)}, e.Duree, {}, g));
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
    c = (c + 1) % d.entrees.size();
  }
  Rapporter(state, diag ? "reference/1" : "reference/0", t);
}

BENCHMARK(BM_Moteur)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* diag : {"0", "1"}) {
    auto& m = Moyennes();
    const std::string a = std::string("moteur/") + diag, b = std::string("reference/") + diag;
    if (m.count(a) && m.count(b) && m[a] > 0) {
      std::printf("evaluation of a course, diagnostics %s: %.1f us mean (goal <= 200 us)\n", diag, m[a] * 1e6);
      std::printf("evaluation of a course, diagnostics %s: %.3fx reference (beside, no goal)\n", diag, m[a] / m[b]);
    }
  }
  std::printf("courses whose answers differ from the reference's: %d (goal 0)\n", g_ecarts);
  return g_ecarts == 0 ? 0 : 1;
}
