// Backups and archives of a served base under load: 100 clients each keep
// one request in flight against a server holding a generated planning base
// of about 100 MB of table files (countries, places and admission modes).
// The figure is the 99th percentile of their answer times while the server's
// timers back the base up and archive it, beside the same clients' p99 with
// the server idle, in the same run.
//
// The server runs in a child process with its own loop, as the server
// program does, and its backup and archive timers are the program's own
// (TPlanificationBase), armed by a request of the bench for moments 1.5 s
// ahead; the bench waits for the archive copy and the backup copy to appear.
// The copies are images of the base written off the loop: the longest
// answer during them is the time the loop takes to build an image.
//
// At the end, one line:
//   requests during a backup and an archive, p99: <r>x idle p99 (goal <= 3x)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "RequetesPendantTravail.h"
#include "SessionBench.h"
#include "app/PlanificationBase.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/Sauvegardes.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Pays.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"

namespace {

constexpr int kClients = 100;
constexpr int kPays = 900000;
constexpr int kLieux = 450000;
constexpr int kModalites = 450000;
constexpr std::uint32_t kCodeSauvegarder = 0x5A5A;
constexpr std::chrono::seconds kRepos{3};
constexpr std::chrono::seconds kBorne{600};


// The server: every request answered at once; the bench's own request arms
// the backup and archive timers for moments just ahead. The copies' workers
// report to this loop, the current one.
class TSessionSauvegardes : public TSessionBanc {
 public:
  explicit TSessionSauvegardes(TBoucleMessages& boucle)
      : TSessionBanc(boucle), planification_(boucle, ContextePlanning().Parametres) {
    DefinirBoucleCourante(&boucle);
    OnExecutionRequete = [this](TSvClientServeur* s, std::int32_t n, std::uint32_t code, std::uint32_t,
                                const std::uint8_t*, std::uint32_t) {
      Repondre(s, n);
      if (code != kCodeSauvegarder) return;
      TParametresBase& p = ContextePlanning().Parametres;
      const TDateTime bientot = Now() + 1.5 / 86400.0;
      p.Sauvegarde.Active = true;
      p.Sauvegarde.Frequence = 4;
      p.Sauvegarde.ProchaineSauvegarde = bientot;
      p.Archivage.Active = true;
      p.Archivage.NombreArchives = 3;
      p.Archivage.Heure = 0.25;
      p.Archivage.ProchainArchivage = bientot;
      planification_.PlanifierSauvegarde();
      planification_.PlanifierArchivage();
    };
  }

 private:
  TPlanificationBase planification_;
};

TResultatsTravail g_resultats;

void BM_RequetesPendantSauvegardeEtArchivage(benchmark::State& state) {
  for (auto _ : state) {
    const std::string sauvegarde = g_banc.dossier + "/Sauvegardes/Bench_SAUV.SMP";
    const std::string archives = g_banc.dossier + "/Archives";
    auto archive = [&] {
      std::error_code ec;
      for (const auto& d : std::filesystem::directory_iterator(archives, ec))
        if (std::filesystem::exists(d.path() / "Bench_ARCH.SMP")) return true;
      return false;
    };
    TMesureTravail m;
    m.port = g_banc.port;
    m.clients = kClients;
    m.repos = kRepos;
    m.borne = kBorne;
    m.code = kCodeSauvegarder;
    m.fini = [&] { return std::filesystem::exists(sauvegarde) && archive(); };
    m.echec = "the backup or the archive did not appear";
    if (!MesurerRequetesPendantTravail(state, m, g_resultats)) return;
  }
}
BENCHMARK(BM_RequetesPendantSauvegardeEtArchivage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

bool Generer() {
  TModulePays* pays = ModulePays();
  TModuleLieu* lieux = ModuleLieu();
  TModuleModaliteAdmission* modalites = ModuleModaliteAdmission();
  if (!pays || !lieux || !modalites) return false;
  for (int i = 0; i < kPays; ++i)
    if (!pays->CreerPays("Pays " + std::to_string(i), "Nationalite " + std::to_string(i), "P")) return false;
  for (int i = 0; i < kLieux; ++i)
    if (!lieux->CreerLieu("Lieu " + std::to_string(i))) return false;
  for (int i = 0; i < kModalites; ++i)
    if (!modalites->CreerModaliteAdmission("Modalite " + std::to_string(i))) return false;
  if (!EnregistrerLaBase()) return false;
  TParametresBase& p = ContextePlanning().Parametres;
  p.Sauvegarde.Repertoire.Affecter("Sauvegardes");
  p.Archivage.Repertoire.Affecter("Archives");
  p.Sauvegarde.Active = p.Archivage.Active = false;
  g_resultats.octetsBase = TailleFichiersBase(g_banc.dossier + "/Bench.SMP");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TBancServeur b;
  b.nom = "sauvegardes";
  b.racine = true;
  b.generer = &Generer;
  b.lancer = [](pid_t& serveur) { return LancerServeurBanc<TSessionSauvegardes>(serveur); };
  b.rapport = [] {
    std::printf("base: %.1f MB of files; backup and archive took %.2f s under load; longest answer %.0f ms\n",
                double(g_resultats.octetsBase) / 1e6, g_resultats.travailSecondes, g_resultats.maxTravail / 1000);
    if (g_resultats.p99Repos > 0 && g_resultats.p99Travail > 0)
      std::printf("requests during a backup and an archive, p99: %.2fx idle p99 (goal <= 3x; %.0f us against %.0f us)\n",
                  g_resultats.p99Travail / g_resultats.p99Repos, g_resultats.p99Travail, g_resultats.p99Repos);
  };
  return ExecuterBancServeur(argc, argv, b);
}
