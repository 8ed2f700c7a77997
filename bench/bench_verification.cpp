// The verification of a whole sound base (3,000 courses over all weeks,
// each with two teachers, a class and two rooms: 15,000 course-resource
// relations; as many of them placed as the rooms allow, each at the first
// two places where none of its resources is taken yet, so that every
// resource of a placed course is asked whether other courses occupy it)
// in record mode (1) and repair mode (0), beside opening the same base
// from its files in the same run. At the end one line per mode:
//   verifying in mode <m>: <ratio>x an open (goal <= 3x)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "network/bases/NetControleBase.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/VerificationBase.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/Ressource.h"

namespace {

using Horloge = std::chrono::steady_clock;

std::string g_chemin;
std::vector<double> g_ouvertures;
std::map<int, std::vector<double>> g_verifications;

double Secondes(Horloge::time_point debut) { return std::chrono::duration<double>(Horloge::now() - debut).count(); }
double Mediane(std::vector<double> t) {
  if (t.empty()) return 0;
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

bool Rouvrir() {
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  ApplicationBase().FichierBase().Consultation = false;
  if (!LireLaBase(g_chemin)) return false;
  ObtenirNetBase(0)->Controle().SetLireParametresAuVerrouillage(true);
  return true;
}

// The resources through their commands (each related to itself, each class
// with its partition without a name), then the courses and their relations.
bool Remplir() {
  TModuleRessource& r = *ModuleRessource();
  std::vector<TNumeroArticle> profs, classes, salles;
  for (int i = 0; i < 150; ++i)
    profs.push_back(r.CreerRessourceCommande(GR_Professeur, "P" + std::to_string(i), "Prof " + std::to_string(i), "",
                                             TNumeroArticle(), false, 0));
  for (int i = 0; i < 60; ++i)
    classes.push_back(r.CreerRessourceCommande(GR_Classe, "C" + std::to_string(i), "Classe " + std::to_string(i), "",
                                               TNumeroArticle(), false, 0));
  for (int i = 0; i < 30; ++i)
    salles.push_back(r.CreerRessourceCommande(GR_Salle, "S" + std::to_string(i), "Salle " + std::to_string(i), "",
                                              TNumeroArticle(), false, 0));
  ModuleMatiere()->CreerMatiere("MA", "Maths");
  const TNumeroArticle matiere = ModuleMatiere()->NumeroCourant();
  const TypeDomaineHebdomadaire tout = TypeDomaineHebdomadaire::Tous();
  TModuleCours& cours = *ModuleCours();
  TModuleRelationCours& relations = *ModuleRelationCours();
  const TGrillePlaces& grille = ContextePlanning().Grille;
  std::vector<std::int32_t> places;
  for (std::int32_t p = 0; p + 1 < grille.PlacesGrille; p += 2)
    if (p % grille.PlacesParJour + 2 <= grille.PlacesParJour) places.push_back(p);
  std::map<std::uint32_t, std::set<std::int32_t>> prises;
  int posees = 0;
  for (int i = 0; i < 3000; ++i) {
    if (!CommandesCours()->CreerCours(matiere, 2, 52, 0, tout, tout)) return false;
    const TNumeroArticle c = cours.NumeroCourant();
    const TNumeroArticle ressources[] = {profs[std::size_t(i) % 150], profs[std::size_t(i + 1) % 150],
                                         classes[std::size_t(i) % 60], salles[std::size_t(i) % 30],
                                         salles[std::size_t(i + 7) % 30]};
    for (TNumeroArticle x : ressources)
      if (!relations.AjouterRessourceAuCours(c, x, tout)) return false;
    for (std::int32_t p : places) {
      if (std::any_of(std::begin(ressources), std::end(ressources),
                      [&](TNumeroArticle x) { return prises[x.Valeur].count(p) != 0; }))
        continue;
      for (TNumeroArticle x : ressources) prises[x.Valeur].insert(p);
      if (!cours.AllerACours(c)) return false;
      cours.Article().Etat = kEtatPose;
      cours.Article().Place = p;
      if (!cours.Reecrire()) return false;
      ++posees;
      break;
    }
  }
  std::printf("placed courses: %d\n", posees);
  return EnregistrerLaBase();
}

void Ouvrir(benchmark::State& state) {
  for (auto _ : state) {
    const auto debut = Horloge::now();
    if (!Rouvrir()) state.SkipWithError("the base could not be read");
    g_ouvertures.push_back(Secondes(debut));
  }
}
BENCHMARK(Ouvrir)->Unit(benchmark::kMillisecond)->Iterations(5);

void Verifier(benchmark::State& state) {
  const auto mode = std::uint8_t(state.range(0));
  std::vector<TNumeroArticle> liste;
  for (auto _ : state) {
    const auto debut = Horloge::now();
    if (VerificationBase().VerifierBase(mode, false, &liste)) {
      std::fprintf(stderr, "anomalies %llx on %d courses, %d resources, %d global\n",
                   static_cast<unsigned long long>(VerificationBase().AnomaliesBase),
                   VerificationBase().NombreAnomaliesCours, VerificationBase().NombreAnomaliesRessources,
                   VerificationBase().NombreAnomaliesGlobales);
      state.SkipWithError("the sound base has anomalies");
    }
    g_verifications[mode].push_back(Secondes(debut));
  }
}
BENCHMARK(Verifier)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  int code = 0;
  {
    TBaseBench banc("verification");
    g_chemin = banc.dossier + "/Bench.SMP";
    if (!CreerNouvelleBase(g_chemin)) {
      std::fprintf(stderr, "bench_verification: no base\n");
      code = 1;
    } else {
      banc.base->Controle().SetLireParametresAuVerrouillage(true);
      // Read once first: a course made before takes the grid of a new base
      // for its place, not the grid the base is read with.
      if (!EnregistrerLaBase() || !Rouvrir() || !Remplir() || !Rouvrir()) {
        std::fprintf(stderr, "bench_verification: the base could not be laid\n");
        code = 1;
      } else {
        std::printf("base: %u courses, %u course-resource relations\n", XiNombreArticles(ModuleCours()->Table()),
                    XiNombreArticles(ModuleRelationCours()->Table()));
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        const double ouverture = Mediane(g_ouvertures);
        for (const auto& [mode, temps] : g_verifications)
          if (ouverture > 0)
            std::printf("verifying in mode %d: %.2fx an open (goal <= 3x)\n", mode, Mediane(temps) / ouverture);
      }
    }
  }
  TerminerBasePlanningBench(modules);
  return code;
}
