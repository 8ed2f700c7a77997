// Placing a course and compacting a family on a served base, through the
// program's wiring:
//   - PoserCoursCourant placing a course (forced) at a place that 0, 5 or 20
//     placed courses of its teacher hold, which it unplaces, beside one
//     evaluation of the same course on the same state, timed in turns, each
//     the best of its rounds; goal: within 3 evaluations plus 1 per blocker;
//   - the compaction of a father whose 2, 10 or 50 children are alike (all
//     merge, then the last dissolves into the father): p50 and p99.
// At the end one line per figure:
//   placing over <k> blockers: <ratio>x an evaluation (goal <= <3+k>x)
//   compacting <n> children: p50 <us> us, p99 <us> us
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "BancBaseServie.h"
#include "MesureRatios.h"
#include "network/bases/NetControleBase.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/CompactageCours.h"
#include "planning/entities/Matiere.h"
#include "planning/placement/Placement.h"
#include "planning/placement/PoserCours.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;
using Horloge = std::chrono::steady_clock;

TNumeroArticle g_matiere, g_professeur;
std::map<int, double> g_evaluation, g_poser;
std::map<int, std::vector<double>> g_compactage;

double Secondes(Horloge::time_point debut) { return std::chrono::duration<double>(Horloge::now() - debut).count(); }

// A new independent course of one place with the teacher over its weeks,
// placed at `place` (no place: left to place); its record number.
TNumeroArticle NouveauCours(const Semaines& semaines, std::int32_t place) {
  TModuleCours& cours = *ModuleCours();
  if (!CommandesCours()->CreerCours(g_matiere, 1, TMethodesDomaine::NombreSemaines(semaines), 0, semaines, semaines))
    return TNumeroArticle();
  const TNumeroArticle n = cours.NumeroCourant();
  ModuleRelationCours()->AjouterRessourceAuCours(n, g_professeur, semaines);
  if (place >= 0) {
    cours.AllerACours(n);
    cours.Article().Etat = kEtatPose;
    cours.Article().Place = place;
    cours.Reecrire();
  }
  return n;
}

void ToutSupprimer() {
  ContextePlanning().Commandes.ExecuterCommandeModification(CM_SUPPRIMER_TOUS_COURS, 0, 0, nullptr);
}

void BM_PoserSurGenants(benchmark::State& state) {
  const int genants = int(state.range(0));
  TNumeroArticle c;
  auto preparer = [&] {
    ToutSupprimer();
    c = NouveauCours(Semaines::Tous(), -1);
    for (int i = 0; i < genants; ++i) NouveauCours(Semaines::De({i + 1}), 0);
    // As the placing command does, the course is evaluated before it is placed.
    ModuleCours()->AllerACours(c);
    CalculerValeursPlacesCoursCourant(false, true, true, false, 0, false, PonderationsParDefaut, Semaines::Tous());
    ModuleCours()->AllerACours(c);
  };
  const auto [evaluation, poser] = mesure_ratios::MesurerPaire(
      state, preparer,
      [] { CalculerValeursPlacesCoursCourant(false, true, true, false, 0, false, PonderationsParDefaut, Semaines::Tous()); },
      [] { PoserCoursCourant(0, kEtatPose, 1, 0, Semaines::Tous(), TOptionsPoser{}, Semaines::Tous(), nullptr, true); });
  if (state.iterations() > 0) {
    g_evaluation[genants] = evaluation;
    g_poser[genants] = poser;
  }
}

void BM_CompacterFamille(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<double>& temps = g_compactage[n];
  for (auto _ : state) {
    state.PauseTiming();
    ToutSupprimer();
    TModuleCours& cours = *ModuleCours();
    Semaines tout{};
    for (int i = 0; i < n; ++i) tout = UnionSemaines(tout, Semaines::De({i + 1}));
    const TNumeroArticle pere = NouveauCours(tout, 0);
    cours.AllerACours(pere);
    cours.Article().Parente = kCoursPere;
    cours.Reecrire();
    for (int i = 0; i < n; ++i) {
      const TNumeroArticle f = NouveauCours(Semaines::De({i + 1}), 0);
      cours.AllerACours(f);
      cours.Article().Parente = kCoursFils;
      cours.Reecrire();
      ModuleRelationParenteCours()->CreerRelationParenteCours(pere, f);
    }
    cours.AllerACours(pere);
    state.ResumeTiming();
    const auto debut = Horloge::now();
    CompactageCours().Compacter(false, 0);
    temps.push_back(Secondes(debut));
  }
}

BENCHMARK(BM_PoserSurGenants)->Arg(0)->Arg(5)->Arg(20)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompacterFamille)->Arg(2)->Arg(10)->Arg(50)->Iterations(30)->Unit(benchmark::kMicrosecond);

double Centile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  return ExecuterBancBaseServie(
      argc, argv, "placement-cours",
      [] {
        ModuleMatiere()->CreerMatiere("MA", "Maths");
        g_matiere = ModuleMatiere()->NumeroCourant();
        g_professeur = ModuleRessource()->CreerRessource(GR_Professeur, "P", "Prof", "");
      },
      [] {
        for (const auto& [k, poser] : g_poser)
          if (g_evaluation[k] > 0)
            std::printf("placing over %d blockers: %.2fx an evaluation (goal <= %dx)\n", k, poser / g_evaluation[k], 3 + k);
        for (const auto& [n, temps] : g_compactage)
          std::printf("compacting %d children: p50 %.0f us, p99 %.0f us\n", n, 1e6 * Centile(temps, 0.5),
                      1e6 * Centile(temps, 0.99));
      });
}
