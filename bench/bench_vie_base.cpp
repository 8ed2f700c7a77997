// Opening and saving a generated planning base of countries, places and
// admission modes: some 400,000 records (about 23 MB of table files) at
// scale 1, ten times that at scale 10.
//
// The open is timed as the server does it, in a fresh process (this program
// started again with --ouvrir), against reading the same files with read()
// into one buffer in that process just before; the memory the open leaves
// resident is set against the base's size on disk. The save is timed against
// the same files written whole and synced. At the end, one line per
// comparison, from the best of the runs (a shared machine disturbs some).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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
#include "network/bases/NetTableXi.h"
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

// At scale 1.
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
Mesure g_enregistrement, g_ecriture;
double g_syncsParEnregistrement = 0;

std::string g_dossier, g_programme;
std::string Chemin(int echelle) { return g_dossier + "/Generee" + std::to_string(echelle) + ".SMP"; }

template <class F>
void Chronometrer(benchmark::State& state, Mesure& mesure, F&& travail) {
  for (auto _ : state) {
    const auto debut = std::chrono::steady_clock::now();
    travail();
    mesure.secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    ++mesure.fois;
  }
}

std::int64_t OctetsBase(int echelle) {
  std::int64_t total = 0;
  for (const String& f : ListerFichiersBase(Chemin(echelle))) total += std::int64_t(std::filesystem::file_size(f));
  return total;
}

// The base of that scale: made new, filled, saved and closed, in this process.
bool Generer(const std::string& chemin, int echelle) {
  bool cree = false;
  if (!OuvrirOuCreerBase(chemin, cree) || !cree) return false;
  TModulePays* pays = ModulePays();
  TModuleLieu* lieux = ModuleLieu();
  TModuleModaliteAdmission* modalites = ModuleModaliteAdmission();
  if (!pays || !lieux || !modalites) return false;
  for (int i = 0; i < kPays * echelle; ++i)
    if (!pays->CreerPays("Pays " + std::to_string(i), "Nationalite " + std::to_string(i), "P")) return false;
  for (int i = 0; i < kLieux * echelle; ++i)
    if (!lieux->CreerLieu("Lieu " + std::to_string(i))) return false;
  for (int i = 0; i < kModalites * echelle; ++i)
    if (!modalites->CreerModaliteAdmission("Modalite " + std::to_string(i))) return false;
  const bool enregistre = EnregistrerLaBase();
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  return enregistre;
}

// The base of that scale, generated once per run by a child process.
bool Base(int echelle) {
  static std::map<int, bool> faites;
  auto it = faites.find(echelle);
  if (it != faites.end()) return it->second;
  const std::string commande =
      "\"" + g_programme + "\" --generer \"" + Chemin(echelle) + "\" " + std::to_string(echelle);
  const bool fait = std::system(commande.c_str()) == 0;
  if (fait)
    std::printf("generated base at scale %d: %.1f MB in %zu files\n", echelle, double(OctetsBase(echelle)) / 1e6,
                ListerFichiersBase(Chemin(echelle)).size());
  else
    std::fprintf(stderr, "bench_vie_base: the base at scale %d could not be generated\n", echelle);
  return faites[echelle] = fait;
}

// --- opening, in a fresh process as the server does it

// What one opening in a child process measured.
struct Ouverture {
  double lecture = 0;    // seconds to read every file with read() into one buffer
  double ouverture = 0;  // seconds to open the base
  double residente = 0;  // bytes resident after the open, beyond those before it
  double crete = 0;      // bytes of the peak, beyond those resident before it
  double pages = 0;      // bytes of the tables' record pages
  double ordres = 0;     // bytes of the orders of their indexes
};
std::map<int, std::vector<Ouverture>> g_ouvertures;  // by the base's scale

// The process's resident and peak bytes (VmRSS, VmHWM).
std::pair<double, double> Memoire() {
  std::ifstream f("/proc/self/status");
  std::string ligne;
  double rss = 0, hwm = 0;
  while (std::getline(f, ligne)) {
    if (ligne.rfind("VmRSS:", 0) == 0) rss = std::strtod(ligne.c_str() + 6, nullptr) * 1024;
    if (ligne.rfind("VmHWM:", 0) == 0) hwm = std::strtod(ligne.c_str() + 6, nullptr) * 1024;
  }
  return {rss, hwm};
}

// The child: the files read with read() first, in one buffer the size of the
// largest, then freed; then the base opened as the server opens it. One line
// on standard output: the four figures.
int OuvrirDansCeProcessus(const std::string& chemin) {
  const std::vector<String> fichiers = ListerFichiersBase(chemin);
  std::uintmax_t plusGrand = 0;
  for (const String& f : fichiers) plusGrand = std::max(plusGrand, std::filesystem::file_size(f));
  Ouverture o;
  {
    std::unique_ptr<char[]> tampon(new char[plusGrand + 1]);
    const auto debut = std::chrono::steady_clock::now();
    for (const String& f : fichiers) {
      const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return 1;
      std::size_t lus = 0;
      for (ssize_t n; (n = ::read(fd, tampon.get() + lus, plusGrand + 1 - lus)) > 0;) lus += std::size_t(n);
      ::close(fd);
      benchmark::DoNotOptimize(tampon.get());
    }
    o.lecture = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  }
  ::malloc_trim(0);
  const auto [avant, creteAvant] = Memoire();
  (void)creteAvant;
  const auto debut = std::chrono::steady_clock::now();
  bool cree = false;
  if (!OuvrirOuCreerBase(chemin, cree) || cree) return 1;
  o.ouverture = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  const auto [apres, crete] = Memoire();
  // Where it goes: the records' pages and the orders of the indexes.
  for (std::int32_t f = 0; f < g_base->NombreFichiers(); ++f)
    for (std::int32_t d = 0; d < g_base->Fichier(f)->NombreDonnees(); ++d)
      if (auto* xi = dynamic_cast<TNetXi*>(g_base->Fichier(f)->Donnee(d)))
        if (TypeEnteteXi* e = XiEntete(xi->Table())) {
          o.pages += double(e->NombrePages) * e->TaillePage;
          for (const auto& i : e->Index) o.ordres += double(i.Ordre.Octets());
        }
  o.residente = apres - avant;
  o.crete = crete - avant;
  std::printf("ouverture %.9f %.9f %.0f %.0f %.0f %.0f\n", o.lecture, o.ouverture, o.residente, o.crete, o.pages,
              o.ordres);
  std::fflush(stdout);
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  return 0;
}

// This program again, opening the base of that scale.
bool OuvrirDansUnProcessusNeuf(int echelle, Ouverture& o) {
  const std::string commande = "\"" + g_programme + "\" --ouvrir \"" + Chemin(echelle) + "\"";
  FILE* tube = ::popen(commande.c_str(), "r");
  if (!tube) return false;
  char ligne[256] = {};
  const bool lu = std::fgets(ligne, sizeof ligne, tube) != nullptr;
  const int statut = ::pclose(tube);
  return lu && statut == 0 &&
         std::sscanf(ligne, "ouverture %lf %lf %lf %lf %lf %lf", &o.lecture, &o.ouverture, &o.residente, &o.crete,
                     &o.pages, &o.ordres) == 6;
}

void BM_OuvertureProcessusNeuf(benchmark::State& state) {
  const int echelle = int(state.range(0));
  if (!Base(echelle)) return state.SkipWithError("base not generated");
  for (auto _ : state) {
    Ouverture o;
    if (!OuvrirDansUnProcessusNeuf(echelle, o)) {
      state.SkipWithError("base not opened");
      break;
    }
    state.SetIterationTime(o.ouverture);
    g_ouvertures[echelle].push_back(o);
    state.counters["lecture_brute_ms"] = o.lecture * 1e3;
    state.counters["memoire_sur_disque"] = o.residente / double(OctetsBase(echelle));
  }
  state.SetBytesProcessed(state.iterations() * OctetsBase(echelle));
}
BENCHMARK(BM_OuvertureProcessusNeuf)->Arg(1)->Arg(10)->Iterations(1)->Repetitions(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The base of scale 1 open in this process, for the saves.
bool BaseOuverte() {
  if (ApplicationBase().FichierBase().Charge) return true;
  return Base(1) && LireLaBase(Chemin(1));
}

void BM_EnregistrementBase(benchmark::State& state) {
  if (!BaseOuverte()) return state.SkipWithError("base not open");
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
  if (!Base(1)) return state.SkipWithError("base not generated");
  std::vector<std::pair<std::string, std::string>> fichiers;
  for (const String& f : ListerFichiersBase(Chemin(1))) {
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

// The best run of a scale: the fastest open, and the least memory.
std::optional<Ouverture> Meilleure(int echelle) {
  const auto it = g_ouvertures.find(echelle);
  if (it == g_ouvertures.end() || it->second.empty()) return std::nullopt;
  Ouverture m = it->second.front();
  for (const Ouverture& o : it->second) {
    m.lecture = std::min(m.lecture, o.lecture);
    m.ouverture = std::min(m.ouverture, o.ouverture);
    m.residente = std::min(m.residente, o.residente);
    m.crete = std::min(m.crete, o.crete);
  }
  return m;
}

void Comparer() {
  const auto un = Meilleure(1), dix = Meilleure(10);
  for (auto [echelle, o] : {std::pair{1, un}, std::pair{10, dix}}) {
    if (!o) continue;
    const double disque = double(OctetsBase(echelle));
    std::printf("base open at %.0f MB: %.2fx raw read (goal <= 10x), %.1f ms against %.1f ms\n", disque / 1e6,
                o->ouverture / o->lecture, o->ouverture * 1e3, o->lecture * 1e3);
    std::printf("base open at %.0f MB, memory: %.2fx its size on disk (goal <= 1.5x), peak %.2fx; records %.2fx, "
                "orders %.2fx\n",
                disque / 1e6, o->residente / disque, o->crete / disque, o->pages / disque, o->ordres / disque);
  }
  if (un && dix)
    std::printf("base open from %.0f to %.0f MB: %.2fx the time (goal <= 11x), raw read %.2fx\n",
                double(OctetsBase(1)) / 1e6, double(OctetsBase(10)) / 1e6, dix->ouverture / un->ouverture,
                dix->lecture / un->lecture);
  if (g_enregistrement.fois && g_ecriture.fois)
    std::printf("base save: %.2fx raw write and sync, %.0f fsyncs per save\n",
                g_enregistrement.Moyenne() / g_ecriture.Moyenne(), g_syncsParEnregistrement);
}

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  int code = 0;
  auto base = std::make_unique<TSupNetBase>();
  g_base = base.get();
  GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
  if (argc == 3 && std::string(argv[1]) == "--ouvrir") {
    code = OuvrirDansCeProcessus(argv[2]);
  } else if (argc == 4 && std::string(argv[1]) == "--generer") {
    code = Generer(argv[2], std::atoi(argv[3])) ? 0 : 1;
  } else {
    char modele[] = "/tmp/vr-bench-vie-XXXXXX";
    g_dossier = ::mkdtemp(modele);
    g_programme = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Comparer();
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
    std::error_code e;
    std::filesystem::remove_all(g_dossier, e);
  }
  GlobalesBase().FournisseurNetBase = nullptr;
  g_base = nullptr;
  base.reset();
  TerminerBasePlanningBench(modules);
  return code;
}
