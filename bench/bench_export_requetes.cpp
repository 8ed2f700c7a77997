// Requests of 100 clients while the served base is exported to dBase files:
// each client keeps one request in flight against a server holding a
// generated planning base (200,000 countries and 100,000 places, which the
// export writes to ZYT_PAYS and ZYT_LIEU, some 20 MB of files). The figure
// is the 99th percentile of their answer times while the program's own
// export timer (TPlanificationBase, the export the services' module
// installs) runs the export, beside the same clients' p99 with the server
// idle, in the same run.
//
// The server runs in a child process with its own loop, as the server
// program does; the bench's request arms the export for a moment 1.5 s
// ahead (a fixed hour), and the bench waits for the last file to appear.
//
// At the end, one line:
//   requests during an export, p99: <r>x idle p99 (goal <= 3x)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "RequetesPendantTravail.h"
#include "SessionBench.h"
#include "app/PlanificationBase.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "services/ModulesServices.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Pays.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"

namespace {

constexpr int kClients = 100;
constexpr int kPays = 200000;
constexpr int kLieux = 100000;
constexpr std::uint32_t kCodeExporter = 0x5A5B;
constexpr std::chrono::seconds kRepos{3};
constexpr std::chrono::seconds kBorne{600};


// The server: every request answered at once; the bench's own request arms
// the export timer for a moment just ahead. The export's worker reports to
// this loop, the current one.
class TSessionExport : public TSessionBanc {
 public:
  explicit TSessionExport(TBoucleMessages& boucle)
      : TSessionBanc(boucle), planification_(boucle, ContextePlanning().Parametres) {
    DefinirBoucleCourante(&boucle);
    planification_.Travaux.EcrireParametres = [] {};
    OnExecutionRequete = [this](TSvClientServeur* s, std::int32_t n, std::uint32_t code, std::uint32_t,
                                const std::uint8_t*, std::uint32_t) {
      Repondre(s, n);
      if (code != kCodeExporter) return;
      TypeParametresExportAutoQuellar& e = ContextePlanning().Parametres.ExportAuto;
      const TDateTime bientot = Now() + 1.5 / 86400.0;
      e.Repertoire.Affecter("export");
      e.Actif = true;
      e.Moment = 2;
      e.Heure = bientot - std::floor(bientot);
      e.ConserverRegroupements = 0;
      planification_.PlanifierExportAuto();
    };
  }

 private:
  TPlanificationBase planification_;
};

TResultatsTravail g_resultats;

void BM_RequetesPendantExport(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dernier = g_banc.dossier + "/export/ZYT_ELEVE.DBF";
    TMesureTravail m;
    m.port = g_banc.port;
    m.clients = kClients;
    m.repos = kRepos;
    m.borne = kBorne;
    m.code = kCodeExporter;
    m.fini = [&] { return std::filesystem::exists(dernier); };
    m.echec = "the export did not appear";
    if (!MesurerRequetesPendantTravail(state, m, g_resultats)) return;
  }
}
BENCHMARK(BM_RequetesPendantExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

bool Generer() {
  TModulePays* pays = ModulePays();
  TModuleLieu* lieux = ModuleLieu();
  if (!pays || !lieux) return false;
  for (int i = 0; i < kPays; ++i)
    if (!pays->CreerPays("Pays " + std::to_string(i), "Nationalite " + std::to_string(i), "P")) return false;
  for (int i = 0; i < kLieux; ++i)
    if (!lieux->CreerLieu("Lieu " + std::to_string(i))) return false;
  if (!EnregistrerLaBase()) return false;
  std::filesystem::create_directories(g_banc.dossier + "/export");
  g_resultats.octetsBase = TailleFichiersBase(g_banc.dossier + "/Bench.SMP");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TBancServeur b;
  b.nom = "export";
  b.racine = true;
  b.modules = [](TExecuteurModules& modules) { modules.Initialiser(ModulesServices()); };
  b.generer = &Generer;
  b.lancer = [](pid_t& serveur) { return LancerServeurBanc<TSessionExport>(serveur); };
  b.rapport = [] {
    std::printf("base: %.1f MB of files; the export took %.2f s under load; longest answer %.0f ms\n",
                double(g_resultats.octetsBase) / 1e6, g_resultats.travailSecondes, g_resultats.maxTravail / 1000);
    if (g_resultats.p99Repos > 0 && g_resultats.p99Travail > 0)
      std::printf("requests during an export, p99: %.2fx idle p99 (goal <= 3x; %.0f us against %.0f us)\n",
                  g_resultats.p99Travail / g_resultats.p99Repos, g_resultats.p99Travail, g_resultats.p99Repos);
  };
  return ExecuterBancServeur(argc, argv, b);
}
