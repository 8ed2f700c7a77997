// Opening and saving a generated planning base of some 400,000 records
// (countries, places and admission modes: about 25 MB of table files),
// beside the same files read and written raw in the same run: every file
// read whole into memory, and every file written whole and synced. At the
// end, one line per comparison, and the syncs one save makes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "database/TableXi.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/objects/Modules.h"
#include "kernel/system/Dialogues.h"
#include "network/ModulesNetwork.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "planning/tables/Pays.h"
#include "platform/files/AccesFichiers.h"

namespace {

constexpr int kPays = 200000;
constexpr int kLieux = 100000;
constexpr int kModalites = 100000;

TNetBase* g_base = nullptr;

// Counts the syncs of the files and folders a save makes.
class AccesCompte : public fichiers::TAccesFichiersPosix {
 public:
  bool Synchroniser(int fd) override {
    ++syncs;
    return TAccesFichiersPosix::Synchroniser(fd);
  }
  bool SynchroniserDossier(const String& dossier) override {
    ++syncs;
    return TAccesFichiersPosix::SynchroniserDossier(dossier);
  }
  long syncs = 0;
};

struct Mesure {
  double secondes = 0;
  long fois = 0;
  double Moyenne() const { return fois ? secondes / double(fois) : 0; }
};
Mesure g_ouverture, g_lecture, g_enregistrement, g_ecriture;
double g_syncsParEnregistrement = 0;

std::string g_dossier;
std::string Chemin() { return g_dossier + "/Generee.SMP"; }

template <class F>
void Chronometrer(benchmark::State& state, Mesure& mesure, F&& travail) {
  for (auto _ : state) {
    const auto debut = std::chrono::steady_clock::now();
    travail();
    mesure.secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    ++mesure.fois;
  }
}

std::int64_t OctetsBase() {
  std::int64_t total = 0;
  for (const String& f : ListerFichiersBase(Chemin())) total += std::int64_t(std::filesystem::file_size(f));
  return total;
}

void BM_OuvertureBase(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
    state.ResumeTiming();
    const auto debut = std::chrono::steady_clock::now();
    if (!LireLaBase(Chemin())) state.SkipWithError("base not read");
    g_ouverture.secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    ++g_ouverture.fois;
  }
  state.SetBytesProcessed(state.iterations() * OctetsBase());
}
BENCHMARK(BM_OuvertureBase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LectureBrute(benchmark::State& state) {
  const std::vector<String> fichiers = ListerFichiersBase(Chemin());
  std::vector<char> tampon;
  Chronometrer(state, g_lecture, [&] {
    for (const String& f : fichiers) {
      std::ifstream entree(f, std::ios::binary);
      tampon.assign(std::istreambuf_iterator<char>(entree), {});
      benchmark::DoNotOptimize(tampon.data());
    }
  });
  state.SetBytesProcessed(state.iterations() * OctetsBase());
}
BENCHMARK(BM_LectureBrute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnregistrementBase(benchmark::State& state) {
  AccesCompte acces;
  fichiers::DefinirAccesFichiers(&acces);
  Chronometrer(state, g_enregistrement, [&] {
    // Each save has changes to write, as a real one would.
    ApplicationBase().DebuterSessionDeTravail();
    if (!EnregistrerLaBase()) state.SkipWithError("base not saved");
  });
  fichiers::DefinirAccesFichiers(nullptr);
  if (state.iterations() > 0) g_syncsParEnregistrement = double(acces.syncs) / double(state.iterations());
  state.counters["fsyncs_par_enregistrement"] = g_syncsParEnregistrement;
}
BENCHMARK(BM_EnregistrementBase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EcritureBrute(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> fichiers;
  for (const String& f : ListerFichiersBase(Chemin())) {
    std::ifstream entree(f, std::ios::binary);
    fichiers.emplace_back(g_dossier + "/brut" + std::filesystem::path(f).extension().string(),
                          std::string(std::istreambuf_iterator<char>(entree), {}));
  }
  Chronometrer(state, g_ecriture, [&] {
    for (const auto& [nom, octets] : fichiers) {
      const int fd = ::open(nom.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, octets.data(), octets.size()) != ssize_t(octets.size()) || ::fsync(fd) != 0)
        state.SkipWithError("raw write failed");
      if (fd >= 0) ::close(fd);
    }
  });
}
BENCHMARK(BM_EcritureBrute)->Unit(benchmark::kMillisecond)->UseRealTime();

// The base of the run: made new, filled, saved once.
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
  return EnregistrerLaBase();
}

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  char modele[] = "/tmp/vr-bench-vie-XXXXXX";
  g_dossier = ::mkdtemp(modele);
  int code = 0;
  {
    auto base = std::make_unique<TSupNetBase>();
    g_base = base.get();
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    bool cree = false;
    if (!OuvrirOuCreerBase(Chemin(), cree) || !Generer()) {
      std::fprintf(stderr, "bench_vie_base: the base could not be generated\n");
      code = 1;
    } else {
      std::printf("generated base: %.1f MB in %zu files\n", double(OctetsBase()) / 1e6,
                  ListerFichiersBase(Chemin()).size());
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      if (g_ouverture.fois && g_lecture.fois)
        std::printf("base open: %.2fx raw read (goal <= 3x)\n", g_ouverture.Moyenne() / g_lecture.Moyenne());
      if (g_enregistrement.fois && g_ecriture.fois)
        std::printf("base save: %.2fx raw write and sync, %.0f fsyncs per save\n",
                    g_enregistrement.Moyenne() / g_ecriture.Moyenne(), g_syncsParEnregistrement);
    }
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
    GlobalesBase().FournisseurNetBase = nullptr;
    g_base = nullptr;
  }
  HookPatienterPendant = nullptr;
  HookAfficherMessage = nullptr;
  std::error_code e;
  std::filesystem::remove_all(g_dossier, e);
  modules.Finaliser();
  return code;
}
