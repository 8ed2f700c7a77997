#pragma once
// The main of a benchmark program whose benchmarks need only their modules
// started: the module sets start in the given order, the benchmarks asked
// on the command line run, then `rapport` prints what compares their
// figures while the library still holds them, and the modules stop.
#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <span>

#include "kernel/objects/Modules.h"

inline int LancerBancs(int argc, char** argv, std::initializer_list<std::span<const TModule>> ensembles,
                       const std::function<void()>& rapport = {}) {
  TExecuteurModules modules;
  for (auto ensemble : ensembles) modules.Initialiser(ensemble);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (rapport) rapport();
  benchmark::Shutdown();
  modules.Finaliser();
  return 0;
}
