// Frames per second, built and read back through a receive buffer, beside bare
// zlib (one compress2 and one uncompress) on the same bytes in the same run.
// The goal: framing, with or without the cipher, stays within 1.2x of bare
// zlib at every size. The last lines give each ratio.
//
// On a shared machine one measure drifts with the load: the variants are run
// in rounds, each round measuring every variant of every size once, one after
// the other, so that a change of load falls on all of them alike. Each ratio
// is one of the medians of CPU time over the rounds, and the largest spread
// of a variant (its coefficient of variation) says how far they may be
// trusted. 9 rounds, 3 for the sizes of a megabyte and more, whose one
// iteration takes seconds; --benchmark_repetitions=N sets N rounds for all.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/CommunicationIp.h"
#include "network/ModulesNetwork.h"

namespace {

class Communication : public TCommunicationIp {
 public:
  Communication() { Actif = true; }
  String PortCommunication() override { return "0"; }
};

// Data of a planning base's kind: records with names, numbers and runs of zeros.
std::vector<std::uint8_t> Donnees(std::size_t n) {
  std::mt19937 alea(7);
  std::vector<std::uint8_t> d;
  d.reserve(n);
  static const char* const kNoms[] = {"MATHEMATIQUES", "FRANCAIS", "ANGLAIS", "HISTOIRE", "PHYSIQUE", "EPS"};
  while (d.size() < n) {
    const char* nom = kNoms[alea() % 6];
    for (const char* p = nom; *p && d.size() < n; ++p) d.push_back(std::uint8_t(*p));
    for (int i = 0; i < 12 && d.size() < n; ++i) d.push_back(std::uint8_t(alea() % 4 == 0 ? alea() : 0));
  }
  return d;
}

const std::int64_t kTailles[] = {100, 4096, 1 << 20, 10'000'000};

void Trames(benchmark::State& state, bool chiffre) {
  Communication c;
  const auto donnees = Donnees(std::size_t(state.range(0)));
  TypeReglageCryptage reglage;
  if (chiffre) {
    reglage.Mode = 2;
    reglage.DefinirCle("cle de session");
  }
  auto* buffer = new TBufferDynamique;
  const sockaddr_in pair{};
  auto uneTrame = [&] {
    const auto message = TCommunicationIp::ConstruireMessage({1, 2}, 0x500, donnees);
    std::vector<std::uint8_t> trame;
    if (!c.ConstruireTrame(message, trame) || !c.ChiffrerTrame(trame, reglage)) state.SkipWithError("trame");
    buffer->Ajouter(trame.data(), trame.size());
    TMessageRecu recu;
    if (c.LireTrame(*buffer, pair, reglage, recu) != TLectureTrame::Message) state.SkipWithError("lecture");
    benchmark::DoNotOptimize(recu.Donnees.data());
  };
  // Once before measuring: what is set up on first use is no part of a frame.
  uneTrame();
  for (auto _ : state) uneTrame();
  buffer->Liberer();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void ZlibSeul(benchmark::State& state) {
  const auto donnees = Donnees(std::size_t(state.range(0)));
  std::vector<std::uint8_t> compresse(compressBound(uLong(donnees.size())));
  std::vector<std::uint8_t> retour(donnees.size());
  auto unAllerRetour = [&] {
    uLongf n = uLongf(compresse.size());
    compress2(compresse.data(), &n, donnees.data(), uLong(donnees.size()), 9);
    uLongf m = uLongf(retour.size());
    uncompress(retour.data(), &m, compresse.data(), n);
    benchmark::DoNotOptimize(retour.data());
  };
  unAllerRetour();
  for (auto _ : state) unAllerRetour();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Keeps the CPU time per iteration of each run, by name, for the summary and
// the ratio lines; the runs themselves are not shown one by one.
class Rapport : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        mesures[r.run_name.str()].push_back(r.GetAdjustedCPUTime());
    }
  }
  double Mediane(const std::string& nom) const {
    const auto it = mesures.find(nom);
    if (it == mesures.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  }
  // The standard deviation over the mean, 0 for fewer than two rounds.
  double Ecart(const std::string& nom) const {
    const auto it = mesures.find(nom);
    if (it == mesures.end() || it->second.size() < 2) return 0;
    const auto& v = it->second;
    double somme = 0, carres = 0;
    for (double x : v) somme += x;
    const double moyenne = somme / double(v.size());
    for (double x : v) carres += (x - moyenne) * (x - moyenne);
    return moyenne > 0 ? std::sqrt(carres / double(v.size() - 1)) / moyenne : 0;
  }
  std::map<std::string, std::vector<double>> mesures;
};

// The rounds asked for with --benchmark_repetitions=N, taken out of the
// arguments: each registered run is then measured once. 0 when not asked.
int RetirerTours(int& argc, char** argv) {
  static const std::string kNom = "--benchmark_repetitions=";
  int tours = 0;
  int garde = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind(kNom, 0) == 0) tours = std::max(1, std::atoi(a.c_str() + kNom.size()));
    else argv[garde++] = argv[i];
  }
  argc = garde;
  return tours;
}

std::string Taille(std::int64_t n) {
  if (n >= 10'000'000) return "10 MB";
  if (n >= (1 << 20)) return "1 MiB";
  if (n >= 4096) return "4 KiB";
  return std::to_string(n) + " B";
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator keeps the memory it is given back instead of returning it
  // to the system at once, as it comes to do in a process that has run for a
  // while: else bare zlib's four 64 KiB blocks per call may, or may not, cost
  // a system call and page faults each, by the history of the heap.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  const int demandes = RetirerTours(argc, argv);
  const int tours = demandes ? demandes : 9;
  for (int tour = 0; tour < tours; ++tour)
    for (auto t : kTailles) {
      if (!demandes && t >= (1 << 20) && tour >= 3) continue;
      benchmark::RegisterBenchmark("Trames", Trames, false)->Arg(t);
      benchmark::RegisterBenchmark("ZlibSeul", ZlibSeul)->Arg(t);
      benchmark::RegisterBenchmark("TramesChiffrees", Trames, true)->Arg(t);
    }
  benchmark::Initialize(&argc, argv);
  Rapport rapport;
  benchmark::RunSpecifiedBenchmarks(&rapport);
  double pire = 0;
  std::string lePire;
  std::printf("%-28s %14s %8s %7s\n", "Benchmark", "median CPU", "spread", "rounds");
  for (const auto& [nom, v] : rapport.mesures) {
    const double ecart = rapport.Ecart(nom);
    std::printf("%-28s %11.0f ns %7.1f%% %7zu\n", nom.c_str(), rapport.Mediane(nom), 100 * ecart, v.size());
    if (ecart > pire) {
      pire = ecart;
      lePire = nom;
    }
  }
  if (!lePire.empty()) std::printf("largest spread: %.1f%% (%s)\n", 100 * pire, lePire.c_str());
  std::printf("\n");
  for (auto t : kTailles) {
    const std::string suffixe = "/" + std::to_string(t);
    const double zlib = rapport.Mediane("ZlibSeul" + suffixe);
    if (zlib <= 0) continue;
    for (const char* nom : {"Trames", "TramesChiffrees"}) {
      const double temps = rapport.Mediane(nom + suffixe);
      if (temps <= 0) continue;
      std::printf("%s at %s: %.2fx bare zlib (goal <= 1.2x)\n",
                  std::string(nom) == "Trames" ? "frames" : "ciphered frames", Taille(t).c_str(), temps / zlib);
    }
  }
  benchmark::Shutdown();
  return 0;
}
