// Frames per second, built and read back through a receive buffer, beside bare
// zlib (one compress2 and one uncompress) on the same bytes in the same run.
// The goal: framing, with or without the cipher, stays within 1.2x of bare
// zlib at every size. The last lines give each ratio.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/BufferDynamique.h"
#include "network/CommunicationIp.h"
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
  for (auto _ : state) {
    const auto message = TCommunicationIp::ConstruireMessage({1, 2}, 0x500, donnees);
    std::vector<std::uint8_t> trame;
    if (!c.ConstruireTrame(message, trame) || !c.ChiffrerTrame(trame, reglage)) state.SkipWithError("trame");
    buffer->Ajouter(trame.data(), trame.size());
    TMessageRecu recu;
    if (c.LireTrame(*buffer, pair, reglage, recu) != TLectureTrame::Message) state.SkipWithError("lecture");
    benchmark::DoNotOptimize(recu.Donnees.data());
  }
  buffer->Liberer();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void ZlibSeul(benchmark::State& state) {
  const auto donnees = Donnees(std::size_t(state.range(0)));
  std::vector<std::uint8_t> compresse(compressBound(uLong(donnees.size())));
  std::vector<std::uint8_t> retour(donnees.size());
  for (auto _ : state) {
    uLongf n = uLongf(compresse.size());
    compress2(compresse.data(), &n, donnees.data(), uLong(donnees.size()), 9);
    uLongf m = uLongf(retour.size());
    uncompress(retour.data(), &m, compresse.data(), n);
    benchmark::DoNotOptimize(retour.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Keeps each run's time per iteration for the ratio lines.
class Rapport : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) temps[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> temps;
};

std::string Taille(std::int64_t n) {
  if (n >= 10'000'000) return "10 MB";
  if (n >= (1 << 20)) return "1 MiB";
  if (n >= 4096) return "4 KiB";
  return std::to_string(n) + " B";
}

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  for (auto t : kTailles) {
    benchmark::RegisterBenchmark("Trames", Trames, false)->Arg(t);
    benchmark::RegisterBenchmark("TramesChiffrees", Trames, true)->Arg(t);
    benchmark::RegisterBenchmark("ZlibSeul", ZlibSeul)->Arg(t);
  }
  benchmark::Initialize(&argc, argv);
  Rapport rapport;
  benchmark::RunSpecifiedBenchmarks(&rapport);
  for (auto t : kTailles) {
    const std::string suffixe = "/" + std::to_string(t);
    const double zlib = rapport.temps["ZlibSeul" + suffixe];
    if (zlib <= 0) continue;
    for (const char* nom : {"Trames", "TramesChiffrees"}) {
      const auto it = rapport.temps.find(nom + suffixe);
      if (it == rapport.temps.end()) continue;
      std::printf("%s at %s: %.2fx bare zlib (goal <= 1.2x)\n",
                  std::string(nom) == "Trames" ? "frames" : "ciphered frames", Taille(t).c_str(),
                  it->second / zlib);
    }
  }
  benchmark::Shutdown();
  return 0;
}
