// The students of a generated base: 1,500 students in 60 classes of 200
// parts, 6,000 memberships (each student in one class and three parts).
// Measured: opening the base; adding one student to a part (p99 over the
// runs), with the file writes one such change makes; deleting every student
// (p99 over the runs, the base read again before each), with its writes.
// At the end, one line per measure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/objects/Modules.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/ModulesNetwork.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"

namespace {

constexpr int kEleves = 1500;
constexpr int kClasses = 60;
constexpr int kParties = 200;

TNetBase* g_base = nullptr;
std::string g_dossier;
std::string Chemin() { return g_dossier + "/Eleves.SMP"; }

// The server's own administrator runs every change.
struct SessionAdministrateur : ISessionDroits {
  TIdentiteDroits IdentiteCourante() override { return {"ADM", true}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

// Every change written to its table file is also sent to the clients: the
// count of what is sent is the count of the slots written.
struct ServeurCompteur : IServeurRequetes {
  long modifications = 0;
  bool ServeurActif() override { return true; }
  bool ClientsConnectes() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override {}
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override { ++modifications; }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override { ++modifications; }
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};
ServeurCompteur g_serveur;

struct Mesures {
  std::vector<double> durees;  // seconds
  long ecritures = 0;
  double P(double q) {
    if (durees.empty()) return 0;
    std::sort(durees.begin(), durees.end());
    return durees[std::min(durees.size() - 1, std::size_t(q * double(durees.size())))];
  }
  double EcrituresParFois() const { return durees.empty() ? 0 : double(ecritures) / double(durees.size()); }
};
Mesures g_ouverture, g_ajout, g_suppression;

template <class F>
double Chrono(F&& travail) {
  const auto debut = std::chrono::steady_clock::now();
  travail();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// The generated base's files, put back before a run that changes them:
// a served base writes each change to its files at once.
std::string g_copie;
void Sauvegarder() {
  std::filesystem::create_directories(g_copie);
  for (const String& f : ListerFichiersBase(Chemin()))
    std::filesystem::copy_file(f, g_copie + "/" + std::filesystem::path(f).filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
}
void Restaurer() {
  for (const auto& f : std::filesystem::directory_iterator(g_copie))
    std::filesystem::copy_file(f.path(), g_dossier + "/" + f.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
}

// The base read again and served: each change then writes its slots and
// goes to the clients.
bool Relire() {
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  Restaurer();
  if (!LireLaBase(Chemin())) return false;
  g_base->Controle().SetLireParametresAuVerrouillage(true);
  return true;
}

void BM_OuvertureBase(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
    state.ResumeTiming();
    g_ouverture.durees.push_back(Chrono([&] {
      if (!LireLaBase(Chemin())) state.SkipWithError("base not read");
    }));
  }
}
BENCHMARK(BM_OuvertureBase)->Unit(benchmark::kMillisecond)->UseRealTime();

// One student into a part it is not in; taken out again outside the timing.
void BM_AjoutElevePartie(benchmark::State& state) {
  if (!Relire()) return state.SkipWithError("base not read");
  TModuleRelationRessourceEleve* relations = ModuleRelationRessourceEleve();
  TModuleRessource* ressources = ModuleRessource();
  std::vector<TNumeroArticle> parties;
  ressources->ParcourirRessourcesDuGenre(GR_PartieNommee, [&] {
    if (!ressources->EstParDefaut()) parties.push_back(ressources->NumeroCourant());
    return false;
  });
  std::uint32_t i = 0;
  for (auto _ : state) {
    const TNumeroArticle eleve(1 + i % kEleves);
    // A part of another class's range than the student's own three.
    const TNumeroArticle partie = parties[(i * 7 + 101) % parties.size()];
    ++i;
    if (relations->AllerARelation(GR_PartieNommee, partie, eleve)) continue;
    const long avant = g_serveur.modifications;
    g_ajout.durees.push_back(Chrono([&] {
      if (!relations->AjouterElevesARessource(std::span(&eleve, 1), partie)) state.SkipWithError("not added");
    }));
    g_ajout.ecritures += g_serveur.modifications - avant;
    state.PauseTiming();
    if (relations->AllerARelation(GR_PartieNommee, partie, eleve)) relations->SupprimerRelationRessourceEleveCourante(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AjoutElevePartie)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SuppressionTousLesEleves(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!Relire()) return state.SkipWithError("base not read");
    const long avant = g_serveur.modifications;
    state.ResumeTiming();
    g_suppression.durees.push_back(Chrono([&] {
      if (!ModuleEleve()->SupprimerTousLesEleves(0)) state.SkipWithError("not deleted");
    }));
    g_suppression.ecritures += g_serveur.modifications - avant;
  }
}
BENCHMARK(BM_SuppressionTousLesEleves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The base of the run: made new, filled, saved once.
bool Generer() {
  TModuleEleve* eleves = ModuleEleve();
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationRessourceEleve* relations = ModuleRelationRessourceEleve();
  if (!eleves || !ressources || !relations) return false;
  std::vector<TNumeroArticle> classes, parties, numerosEleves;
  for (int c = 0; c < kClasses; ++c)
    classes.push_back(ressources->CreerRessource(GR_Classe, "C" + std::to_string(c), "Classe " + std::to_string(c), ""));
  for (int p = 0; p < kParties; ++p)
    parties.push_back(ressources->CreerRessource(GR_PartieNommee, "P" + std::to_string(p), "Partie " + std::to_string(p), ""));
  for (int e = 0; e < kEleves; ++e) {
    if (!eleves->CreerEleve("Nom " + std::to_string(e), "Prenom", 38000.0 + e)) return false;
    numerosEleves.push_back(eleves->NumeroCourant());
  }
  for (int e = 0; e < kEleves; ++e) {
    const TNumeroArticle eleve = numerosEleves[std::size_t(e)];
    if (!relations->CreerRelationRessourceEleve(classes[std::size_t(e % kClasses)], eleve)) return false;
    for (int k = 0; k < 3; ++k)
      if (!relations->CreerRelationRessourceEleve(parties[std::size_t((e * 3 + k) % kParties)], eleve)) return false;
  }
  if (!EnregistrerLaBase()) return false;
  Sauvegarder();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  SessionAdministrateur session;
  DefinirSessionDroits(&session);
  ContexteRequete().ServeurDonneesCourant = &g_serveur;
  int code = 0;
  {
    TBaseBench banc("eleves");
    g_base = banc.base.get();
    g_dossier = banc.dossier;
    g_copie = g_dossier + "/copie";
    bool cree = false;
    if (!OuvrirOuCreerBase(Chemin(), cree) || !Generer()) {
      std::fprintf(stderr, "bench_eleves: the base could not be generated\n");
      code = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      std::printf("base open (%d students, %d memberships): p50 %.1f ms\n", kEleves, kEleves * 4,
                  g_ouverture.P(0.5) * 1e3);
      std::printf("student added to a part: p99 %.0f us, %.1f file writes per change\n", g_ajout.P(0.99) * 1e6,
                  g_ajout.EcrituresParFois());
      std::printf("all students deleted: p99 %.0f ms, %.0f file writes per change\n", g_suppression.P(0.99) * 1e3,
                  g_suppression.EcrituresParFois());
    }
    g_base = nullptr;
  }
  ContexteRequete().ServeurDonneesCourant = nullptr;
  DefinirSessionDroits(nullptr);
  TerminerBasePlanningBench(modules);
  return code;
}
