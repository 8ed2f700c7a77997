// Cost of the temporary objects: registration with the collector on creation,
// taking back on an early free, and one pass of the collector.
#include <benchmark/benchmark.h>

#include "LancerBancs.h"
#include "kernel/objects/Modules.h"
#include "kernel/services/RamasseMiettes.h"

namespace {

// Three benchmarks drive one minimal temporary object: created and deleted at once, created off
// the clock before a timed collector pass, and created and passed over with both timed. Setting
// the last two side by side shows the share of creation.
class TObjetBanc : public TObjetTemporaire {
 public:
  TObjetBanc() : TObjetTemporaire(true) {}
};

void CreerEtLibererUnMillion(benchmark::State& etat) {
  for (auto _ : etat) {
    for (int i = 0; i < 1000000; ++i) delete new TObjetBanc();
  }
  // Must follow the inner loop's bound: 3 iterations count as 3,000,000 items, which makes the
  // rate one per object.
  etat.SetItemsProcessed(etat.iterations() * 1000000);
}
BENCHMARK(CreerEtLibererUnMillion)->Unit(benchmark::kMillisecond);

void PasseSurCentMille(benchmark::State& etat) {
  for (auto _ : etat) {
    etat.PauseTiming();
    // No pointer is kept, so nothing here can delete these objects; they are left to the pass
    // below.
    for (int i = 0; i < 100000; ++i) new TObjetBanc();
    etat.ResumeTiming();
    TSingletonRamasseMiettes::Executer();
  }
  etat.SetItemsProcessed(etat.iterations() * 100000);
}
BENCHMARK(PasseSurCentMille)->Unit(benchmark::kMillisecond);

void CreerCentMillePuisPasse(benchmark::State& etat) {
  for (auto _ : etat) {
    for (int i = 0; i < 100000; ++i) new TObjetBanc();
    TSingletonRamasseMiettes::Executer();
  }
  etat.SetItemsProcessed(etat.iterations() * 100000);
}
BENCHMARK(CreerCentMillePuisPasse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return LancerBancs(argc, argv, {ModulesKernel()}); }
