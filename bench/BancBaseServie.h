#pragma once
// The frame of a Google Benchmark program over a new planning base that is
// served as a server serves it.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "BasePlanningBench.h"

// A benchmark program over a new base served from a folder of its own: every
// change reaches the tables' files at once, and a new record gets its
// identifier there, which the commands' lists name. `preparer` fills the
// base, the benchmarks run, then `rapport` prints the figures. Answers the
// program's status.
inline int ExecuterBancBaseServie(int argc, char** argv, const std::string& nom, const std::function<void()>& preparer,
                                  const std::function<void()>& rapport) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  int code = 0;
  {
    TBaseBench banc(nom);
    if (!CreerNouvelleBase(banc.dossier + "/Bench.SMP")) {
      std::fprintf(stderr, "bench %s: no base\n", nom.c_str());
      code = 1;
    } else {
      banc.base->Controle().SetLireParametresAuVerrouillage(true);
      preparer();
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      rapport();
    }
  }
  TerminerBasePlanningBench(modules);
  return code;
}
