// The walks between courses and their resources over a generated base:
// 3,000 courses of five relations each (a teacher, a class, a room and a
// room group standing for 20 rooms, which gives each course two of them:
// 15,000 relations), walked from every course to its resources and from
// every resource to its courses, beside iterating sorted vectors of the same
// pairs in the same run. Goals: a course's resources within 5x of the
// vector; a resource's courses in a time per visited relation (each relation
// and its course made current records and checked against the action's
// changes: work the vector has no part of), its ratio printed beside. Each
// side keeps the best of its repetitions, the one a shared machine
// disturbed least. At the end, one line per figure:
//   <what>: <ratio>x <peer> (goal <= <n>x)   or   <what>: <n> ns a relation (goal <= <m> ns)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LancerBancs.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/Ressource.h"

namespace {

constexpr int kCours = 3000, kProfesseurs = 300, kClasses = 150, kSalles = 200, kGroupes = 50;

std::map<std::string, double> g_temps;
struct Chrono {
  Chrono(benchmark::State& s, std::string nom) : state(s), cle(std::move(nom)) {}
  ~Chrono() {
    if (state.iterations() == 0) return;
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count() / double(state.iterations());
    auto [place, nouveau] = g_temps.emplace(cle, t);
    if (!nouveau) place->second = std::min(place->second, t);
  }
  benchmark::State& state;
  std::string cle;
  std::chrono::steady_clock::time_point debut = std::chrono::steady_clock::now();
};

// The tables in memory alone (no base file): what the walks read.
struct Base {
  Base() {
    ressources = &InstallerModuleRessource(*planning);
    cours = &InstallerModuleCours(*planning);
    relations = &InstallerModuleRelationCours(*planning);
    ressources->CreerTable();
    cours->CreerTable();
    relations->CreerTable();
    auto creer = [&](std::uint8_t genre, int n, const char* prefixe) {
      std::vector<TNumeroArticle> liste;
      for (int i = 0; i < n; ++i) {
        const std::string code = prefixe + std::to_string(i);
        liste.push_back(ressources->CreerRessource(genre, code, code));
      }
      return liste;
    };
    const auto profs = creer(GR_Professeur, kProfesseurs, "P"), classes = creer(GR_Classe, kClasses, "C"),
               salles = creer(GR_Salle, kSalles, "S"), groupes = creer(GR_Salle, kGroupes, "G");
    for (TNumeroArticle g : groupes) {
      ressources->AllerARessource(g);
      ressources->Article().NombreSalles = 20;
      ressources->EnregistrerEffectifCourant(0);
    }
    const TypeDomaineHebdomadaire semaines = TypeDomaineHebdomadaire::Tous();
    for (int i = 0; i < kCours; ++i) {
      cours->InitialiserCours();
      TArticleCours& c = cours->Article();
      c.Parente = kCoursSimple;
      c.Domaine = c.Potentiel = semaines;
      XiInserer(cours->Table());
      const TNumeroArticle n = cours->NumeroCourant();
      const TNumeroArticle r[] = {profs[std::size_t(i % kProfesseurs)], classes[std::size_t(i % kClasses)],
                                  salles[std::size_t(i % kSalles)], groupes[std::size_t(i % kGroupes)],
                                  groupes[std::size_t(i % kGroupes)]};
      for (TNumeroArticle ressource : r) {
        relations->AjouterRessourceAuCours(n, ressource, semaines);
        parCours.push_back({n.Valeur, ressource.Valeur});
        parRessource.push_back({ressource.Valeur, n.Valeur});
      }
      lesCours.push_back(n);
    }
    std::sort(parCours.begin(), parCours.end());
    std::sort(parRessource.begin(), parRessource.end());
    for (auto [r, c] : parRessource)
      if (lesRessources.empty() || lesRessources.back().Valeur != r) lesRessources.push_back(TNumeroArticle(r));
  }
  TContextePlanningLocal planning;
  TModuleRessource* ressources = nullptr;
  TModuleCours* cours = nullptr;
  TModuleRelationCours* relations = nullptr;
  std::vector<TNumeroArticle> lesCours, lesRessources;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> parCours, parRessource;
};

// Made once, freed before the modules end.
std::unique_ptr<Base> g_base;
Base& LaBase() {
  if (!g_base) g_base = std::make_unique<Base>();
  return *g_base;
}

// Each key record made current, then its walk run, each relation counted;
// every pair must be met.
template <class Aller, class Parcourir>
void Parcours(benchmark::State& state, const char* nom, const std::vector<TNumeroArticle>& cles, std::size_t paires,
              Aller aller, Parcourir parcourir) {
  const TypeDomaineHebdomadaire tous = TypeDomaineHebdomadaire::Tous();
  Chrono c(state, nom);
  for (auto _ : state) {
    std::int64_t n = 0;
    const std::function<bool()> compter = [&n] { return ++n, false; };
    for (TNumeroArticle cle : cles) {
      aller(cle);
      parcourir(compter, tous);
    }
    if (n != std::int64_t(paires)) return state.SkipWithError("relations missed");
    benchmark::DoNotOptimize(n);
  }
}

// Every course made current, each of its resources visited (a room group
// once per relation).
void BM_RessourcesDesCours(benchmark::State& state) {
  Base& b = LaBase();
  Parcours(
      state, "cours", b.lesCours, b.parCours.size(), [&](TNumeroArticle n) { b.cours->AllerACours(n); },
      [&](const std::function<bool()>& compter, const TypeDomaineHebdomadaire& tous) {
        b.relations->ParcourirRessourcesCours(compter, tous, true, true);
      });
}
BENCHMARK(BM_RessourcesDesCours)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Every resource made current, each of its courses visited (copy by copy).
void BM_CoursDesRessources(benchmark::State& state) {
  Base& b = LaBase();
  Parcours(
      state, "ressources", b.lesRessources, b.parRessource.size(),
      [&](TNumeroArticle n) { b.ressources->AllerARessource(n); },
      [&](const std::function<bool()>& compter, const TypeDomaineHebdomadaire& tous) {
        b.relations->ParcourirCoursRessource(compter, true, true, false, tous);
      });
}
BENCHMARK(BM_CoursDesRessources)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The peer: the same pairs in a sorted vector, each key's run found by a
// lower-bound search and walked.
void Vecteur(benchmark::State& state, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& paires,
             const std::vector<TNumeroArticle>& cles, const char* nom) {
  Chrono c(state, nom);
  for (auto _ : state) {
    std::int64_t n = 0;
    for (TNumeroArticle cle : cles) {
      auto i = std::lower_bound(paires.begin(), paires.end(), std::pair<std::uint32_t, std::uint32_t>{cle.Valeur, 0});
      for (; i != paires.end() && i->first == cle.Valeur; ++i) benchmark::DoNotOptimize(n += i->second != 0);
    }
    benchmark::DoNotOptimize(n);
  }
}
void BM_VecteurParCours(benchmark::State& state) { Vecteur(state, LaBase().parCours, LaBase().lesCours, "vecteur cours"); }
BENCHMARK(BM_VecteurParCours)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
void BM_VecteurParRessource(benchmark::State& state) {
  Vecteur(state, LaBase().parRessource, LaBase().lesRessources, "vecteur ressources");
}
BENCHMARK(BM_VecteurParRessource)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// A goal of 0: printed beside, no goal.
void Ratio(const char* quoi, const std::string& a, const char* pair, const std::string& b, double but) {
  if (!g_temps.count(a) || !g_temps.count(b) || g_temps[b] <= 0) return;
  if (but > 0)
    std::printf("%s: %.2fx %s (goal <= %gx)\n", quoi, g_temps[a] / g_temps[b], pair, but);
  else
    std::printf("%s: %.2fx %s (beside, no goal)\n", quoi, g_temps[a] / g_temps[b], pair);
}

// The time of a walk shared over the relations it visited, against a goal in
// nanoseconds on this machine.
void ParRelation(const char* quoi, const std::string& a, std::size_t relations, double butNs) {
  if (!g_temps.count(a) || relations == 0) return;
  std::printf("%s: %.0f ns a relation (goal <= %g ns)\n", quoi, g_temps[a] / double(relations) * 1e9, butNs);
}

}  // namespace

int main(int argc, char** argv) {
  return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}, [] {
    Ratio("walking the resources of 3000 courses", "cours", "sorted vector", "vecteur cours", 5);
    ParRelation("walking the courses of every resource", "ressources", g_base ? g_base->parRessource.size() : 0, 20);
    Ratio("walking the courses of every resource", "ressources", "sorted vector", "vecteur ressources", 0);
    // Freed while the modules still run.
    g_base.reset();
  });
}
