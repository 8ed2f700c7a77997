// The occupation and the unavailabilities of a resource over a generated
// base in memory:
//   - the year grid of a room group of 20 rooms, each room in 50 placed
//     courses (1,000 courses of two places each, all weeks), beside
//     zero-filling the same 53 grids in the same run; goal within 10x;
//     the same grid right after one of its courses moved, when what was
//     kept of it is brought up to date; and a grid never asked before
//     (another week set each time), worked out from the relations;
//   - adding then removing an unavailable range on a resource that holds
//     1,000 records: p50 and p99 of each change.
// At the end, one line per figure:
//   <what>: <ratio>x <peer> (goal <= <n>x)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LancerBancs.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/OccupationRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"

namespace {

constexpr int kSalles = 20, kCoursParSalle = 50, kEnregistrements = 1000;

std::map<std::string, double> g_temps;
struct Chrono {
  Chrono(benchmark::State& s, std::string nom) : state(s), cle(std::move(nom)) {}
  ~Chrono() {
    if (state.iterations() > 0)
      g_temps[cle] =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count() / double(state.iterations());
  }
  benchmark::State& state;
  std::string cle;
  std::chrono::steady_clock::time_point debut = std::chrono::steady_clock::now();
};

// The tables in memory alone (no base file).
struct Base {
  Base() {
    planning->Grille.Definir(5, 10, 2);
    ressources = &InstallerModuleRessource(*planning);
    cours = &InstallerModuleCours(*planning);
    relations = &InstallerModuleRelationCours(*planning);
    entre = &InstallerModuleRelationRessource(*planning);
    disponibilites = &InstallerModuleDisponibiliteRessource(*planning);
    for (TModuleTable* t : std::initializer_list<TModuleTable*>{ressources, cours, relations, entre, disponibilites})
      t->CreerTable();
    groupe = ressources->CreerRessource(GR_Salle, "G", "G");
    ressources->AllerARessource(groupe);
    ressources->Article().NombreSalles = kSalles;
    ressources->EnregistrerEffectifCourant(0);
    prof = ressources->CreerRessource(GR_Professeur, "P", "P");
    std::vector<TNumeroArticle> salles;
    for (int i = 0; i < kSalles; ++i) {
      const std::string code = "S" + std::to_string(i);
      salles.push_back(ressources->CreerRessource(GR_Salle, code, code));
      entre->CreerRelationRessource(groupe, salles.back());
    }
    const TypeDomaineHebdomadaire semaines = TypeDomaineHebdomadaire::Tous();
    for (int i = 0; i < kSalles * kCoursParSalle; ++i) {
      cours->InitialiserCours();
      TArticleCours& c = cours->Article();
      c.Parente = kCoursSimple;
      c.Etat = kEtatPose;
      c.Domaine = c.Potentiel = semaines;
      c.Place = (i * 7) % (planning->Grille.PlacesGrille - 1);
      c.Duree = 2;
      XiInserer(cours->Table());
      relations->AjouterRessourceAuCours(cours->NumeroCourant(), salles[std::size_t(i % kSalles)], semaines);
    }
    // Disjoint ranges that never touch, in two alternating week sets.
    for (int i = 0; i < kEnregistrements; ++i)
      disponibilites->AjouterIndisponibilite(prof, 3 * i, 3 * i + 1,
                                             i % 2 ? TypeDomaineHebdomadaire::De({1, 2}) : TypeDomaineHebdomadaire::De({3}),
                                             GI_Indisponible);
  }
  TContextePlanningLocal planning;
  TModuleRessource* ressources = nullptr;
  TModuleCours* cours = nullptr;
  TModuleRelationCours* relations = nullptr;
  TModuleRelationRessource* entre = nullptr;
  TModuleDisponibiliteRessource* disponibilites = nullptr;
  TNumeroArticle groupe, prof;
};

std::unique_ptr<Base> g_base;
Base& LaBase() {
  if (!g_base) g_base = std::make_unique<Base>();
  return *g_base;
}

void BM_GrilleAnnuelleGroupe(benchmark::State& state) {
  Base& b = LaBase();
  b.ressources->AllerARessource(b.groupe);
  Chrono chrono(state, "groupe");
  for (auto _ : state) {
    CalculerOccupationRessource(*b.planning, true, TypeDomaineHebdomadaire::Tous());
    benchmark::DoNotOptimize(b.planning->GrilleOccupation->Grilles[0].data());
  }
}
BENCHMARK(BM_GrilleAnnuelleGroupe)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each round one course of the group's rooms moves one place (the change
// outside the time), then the grid is asked.
void BM_GrilleAnnuelleGroupeApresChangement(benchmark::State& state) {
  Base& b = LaBase();
  b.ressources->AllerARessource(b.groupe);
  const std::uint32_t premier = XiNumeroCourant(b.cours->Table()) - kSalles * kCoursParSalle + 1;
  double total = 0;
  std::uint32_t k = 0;
  for (auto _ : state) {
    const TNumeroArticle n(premier + k++ % (kSalles * kCoursParSalle));
    b.cours->AllerACours(n);
    TArticleCours& c = b.cours->Article();
    c.Place = c.Place == 0 ? 1 : c.Place - 1;
    b.cours->Reecrire();
    b.ressources->AllerARessource(b.groupe);
    const auto t0 = std::chrono::steady_clock::now();
    CalculerOccupationRessource(*b.planning, true, TypeDomaineHebdomadaire::Tous());
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(b.planning->GrilleOccupation->Grilles[0].data());
    state.SetIterationTime(t);
    total += t;
  }
  if (state.iterations() > 0) g_temps["apres changement"] = total / double(state.iterations());
}
BENCHMARK(BM_GrilleAnnuelleGroupeApresChangement)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_GrilleAnnuelleGroupeJamaisDemandee(benchmark::State& state) {
  Base& b = LaBase();
  b.ressources->AllerARessource(b.groupe);
  // 52 week sets in turn, more than the grids kept.
  int k = 0;
  Chrono chrono(state, "jamais demandee");
  for (auto _ : state) {
    TypeDomaineHebdomadaire s = TypeDomaineHebdomadaire::Tous();
    s.Exclure(1 + k++ % 52);
    CalculerOccupationRessource(*b.planning, true, s);
    benchmark::DoNotOptimize(b.planning->GrilleOccupation->Grilles[0].data());
  }
}
BENCHMARK(BM_GrilleAnnuelleGroupeJamaisDemandee)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemplirDeZeros(benchmark::State& state) {
  Base& b = LaBase();
  auto annee = CreerGrilleAnnee(TypeDomaineHebdomadaire::Tous(), b.planning->Grille);
  Chrono chrono(state, "zeros");
  for (auto _ : state) {
    ViderGrilleAnnee(*annee);
    benchmark::DoNotOptimize(annee->Grilles[52].data());
  }
}
BENCHMARK(BM_RemplirDeZeros)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::vector<double> g_ajouts, g_retraits;

// A range of three places over a record and its neighbours, in week 4,
// added then removed, at places taken at random.
void BM_AjoutRetraitSur1000(benchmark::State& state) {
  Base& b = LaBase();
  std::mt19937 alea(42);
  const TypeDomaineHebdomadaire s4 = TypeDomaineHebdomadaire::De({4});
  for (auto _ : state) {
    const std::int32_t f = std::int32_t(alea() % (3 * kEnregistrements));
    const auto t0 = std::chrono::steady_clock::now();
    b.disponibilites->AjouterIndisponibilite(b.prof, f, f + 2, s4, GI_Indisponible);
    const auto t1 = std::chrono::steady_clock::now();
    b.disponibilites->RetirerIndisponibilite(b.prof, f, f + 2, s4, GI_Indisponible);
    const auto t2 = std::chrono::steady_clock::now();
    g_ajouts.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    g_retraits.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
}
BENCHMARK(BM_AjoutRetraitSur1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

double Centile(std::vector<double> v, double c) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(c * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}, [] {
    if (g_temps.count("groupe") && g_temps.count("zeros") && g_temps["zeros"] > 0)
      std::printf("year grid of a 20-room group: %.2fx zero-filling its 53 grids (goal <= 10x)\n",
                  g_temps["groupe"] / g_temps["zeros"]);
    if (g_temps.count("apres changement") && g_temps.count("zeros") && g_temps["zeros"] > 0)
      std::printf("the same grid after one of its courses moved: %.2fx zero-filling (%.1f us)\n",
                  g_temps["apres changement"] / g_temps["zeros"], g_temps["apres changement"] * 1e6);
    if (g_temps.count("jamais demandee") && g_temps.count("zeros") && g_temps["zeros"] > 0)
      std::printf("a grid of the group never asked before: %.2fx zero-filling (%.1f us)\n",
                  g_temps["jamais demandee"] / g_temps["zeros"], g_temps["jamais demandee"] * 1e6);
    if (!g_ajouts.empty())
      std::printf("unavailability change on 1000 records: add p50 %.1f us, p99 %.1f us; remove p50 %.1f us, p99 %.1f us\n",
                  Centile(g_ajouts, 0.5), Centile(g_ajouts, 0.99), Centile(g_retraits, 0.5),
                  Centile(g_retraits, 0.99));
    g_base.reset();
  });
}
