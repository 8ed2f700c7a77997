#pragma once
// The timings every table file benchmark takes of its generated base (a
// FichierTableBench), in the current form (argument 1) and the oldest one
// (0): the table read and written whole beside a raw read, a raw write and
// a raw write synced and renamed as our saves write, each under the key its
// ratio lines name.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "FichierTableBench.h"
#include "MesureRatios.h"

namespace bancs_fichier_table {

template <class Base>
void BM_LectureTable(benchmark::State& state) {
  Base b(state.range(0) != 0);
  mesure_ratios::Chrono c(state, "lecture table");
  for (auto _ : state)
    if (!b.Lire()) return state.SkipWithError("file not read whole");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.fichier.size()));
}

template <class Base>
void BM_LectureBrute(benchmark::State& state) {
  Base b(state.range(0) != 0);
  mesure_ratios::Chrono c(state, "lecture brute");
  for (auto _ : state) {
    std::ifstream f(b.Chemin(), std::ios::binary);
    std::vector<char> octets(b.fichier.size());
    f.read(octets.data(), std::streamsize(octets.size()));
    benchmark::DoNotOptimize(octets.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.fichier.size()));
}

// The whole table written to its file, every record through the form of
// its base's version.
template <class Base>
void BM_EcritureTable(benchmark::State& state) {
  Base b(state.range(0) != 0);
  if (!b.Lire()) return state.SkipWithError("file not read whole");
  mesure_ratios::Chrono c(state, "ecriture table");
  for (auto _ : state) {
    std::unique_ptr<TErreur> erreur(b.module->Section()->Fichier->Ecrire(nullptr));
    if (erreur) return state.SkipWithError("file not written");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.fichier.size()));
}

template <class Base>
void BM_EcritureBrute(benchmark::State& state) {
  Base b(state.range(0) != 0);
  mesure_ratios::Chrono c(state, "ecriture brute");
  for (auto _ : state) b.EcrireDisque();
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.fichier.size()));
}

// The same bytes written as our saves write a file: synced and renamed.
template <class Base>
void BM_EcritureBruteDurable(benchmark::State& state) {
  Base b(state.range(0) != 0);
  mesure_ratios::Chrono c(state, "ecriture brute durable");
  for (auto _ : state)
    if (!mesure_ratios::EcrireDurable(b.Chemin(), b.fichier)) return state.SkipWithError("file not written");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.fichier.size()));
}

// Registers the five for that base, under the names each program had.
template <class Base>
bool Enregistrer() {
  for (auto [nom, banc] : {std::pair{"BM_LectureTable", &BM_LectureTable<Base>},
                           std::pair{"BM_LectureBrute", &BM_LectureBrute<Base>},
                           std::pair{"BM_EcritureTable", &BM_EcritureTable<Base>},
                           std::pair{"BM_EcritureBrute", &BM_EcritureBrute<Base>},
                           std::pair{"BM_EcritureBruteDurable", &BM_EcritureBruteDurable<Base>}})
    benchmark::RegisterBenchmark(nom, banc)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
  return true;
}

}  // namespace bancs_fichier_table
