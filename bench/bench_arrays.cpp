// The array template against std::vector as the floor: sorted insertion,
// sorting (random, sorted, reversed and all-equal input, for the array and
// for the plain integer table), and reading by rank with and without a hole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/arrays/Arrays.h"
#include "kernel/values/TableauIndices.h"

namespace {

// Xorshift generator with a fixed seed, so each benchmark asking for n values gets the same
// sequence and the array and vector runs stay comparable. The state must start non-zero, as zero
// would only ever yield zero. Starting from 1, the three steps give 8193, 8193, then 270369.
std::vector<std::int32_t> Aleatoires(std::int64_t n) {
  std::vector<std::int32_t> v;
  std::uint32_t x = 2463534242u;
  for (std::int64_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The cast keeps all 32 bits, so about half the values come out negative.
    v.push_back(std::int32_t(x));
  }
  return v;
}

void AjouterTrie(benchmark::State& etat) {
  const auto valeurs = Aleatoires(etat.range(0));
  for (auto _ : etat) {
    TArrayOfInteger t(16, false, false, false);
    // Set while the table is still empty, so the insertions below are what pays for the ordering.
    t.SetToujoursTrie(true);
    for (std::int32_t v : valeurs) t.Ajouter(v);
    benchmark::DoNotOptimize(t.NombreElements());
  }
  etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(AjouterTrie)->Arg(1000)->Arg(10000);

void AjouterTrieVector(benchmark::State& etat) {
  const auto valeurs = Aleatoires(etat.range(0));
  for (auto _ : etat) {
    std::vector<std::int32_t> t;
    // lower_bound puts a duplicate before its equals, and the insertion shifts the whole tail, so
    // a run costs quadratic moves.
    for (std::int32_t v : valeurs) t.insert(std::lower_bound(t.begin(), t.end(), v), v);
    benchmark::DoNotOptimize(t.size());
  }
  etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(AjouterTrieVector)->Arg(1000)->Arg(10000);

// The input of a sort: 0 random, 1 sorted, 2 reversed, 3 all equal.
// Non-negative, so that signed and unsigned orders agree.
std::vector<std::int32_t> EntreeDeTri(std::int64_t n, std::int64_t forme) {
  auto v = Aleatoires(n);
  // Clears the sign bit rather than taking the absolute value: -1 becomes 2147483647, and the
  // lowest integer becomes 0 without overflow.
  for (std::int32_t& x : v) x &= 0x7FFFFFFF;
  if (forme == 1) std::sort(v.begin(), v.end());
  if (forme == 2) std::sort(v.begin(), v.end(), [](std::int32_t a, std::int32_t b) { return a > b; });
  if (forme == 3) std::fill(v.begin(), v.end(), 7);
  return v;
}

void FormesDeTri(benchmark::internal::Benchmark* b) {
  for (std::int64_t forme = 0; forme < 4; ++forme) {
    b->Args({1000, forme});
    b->Args({100000, forme});
  }
}

void Trier(benchmark::State& etat) {
  const auto valeurs = EntreeDeTri(etat.range(0), etat.range(1));
  TArrayOfInteger t(16, false, false, false);
  for (auto _ : etat) {
    etat.PauseTiming();
    // The previous pass left the table sorted. Without this untimed refill, every pass after the
    // first would time sorted input whatever the shape.
    t.Vider();
    for (std::int32_t v : valeurs) t.Ajouter(v);
    etat.ResumeTiming();
    t.Trier();
  }
  etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(Trier)->Apply(FormesDeTri);

void TrierVector(benchmark::State& etat) {
  const auto valeurs = EntreeDeTri(etat.range(0), etat.range(1));
  std::vector<std::int32_t> t;
  for (auto _ : etat) {
    etat.PauseTiming();
    // Same size each time, so the copy reuses the storage of the first pass.
    t = valeurs;
    etat.ResumeTiming();
    std::sort(t.begin(), t.end());
  }
  etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(TrierVector)->Apply(FormesDeTri);

void TrierTableInd(benchmark::State& etat) {
  const auto valeurs = EntreeDeTri(etat.range(0), etat.range(1));
  TypeTableInd t;
  InitialiserTableInd(t);
  // Appending once sets the element count; each pass then only overwrites the slots in place.
  for (std::int32_t v : valeurs) AjouterTableInd(std::uint32_t(v), t);
  for (auto _ : etat) {
    etat.PauseTiming();
    for (std::size_t i = 0; i < valeurs.size(); ++i) t.Valeurs[i] = std::uint32_t(valeurs[i]);
    etat.ResumeTiming();
    // The benchmark of the same name hides the table's sort here; the argument's type is what
    // leads the lookup to it.
    TrierTableInd(t);
  }
  LibererTableInd(t);
  etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(TrierTableInd)->Apply(FormesDeTri);

// Reading every element by rank; the second argument leaves one hole at the
// start, so that ranks are no longer slot indexes.
void ElementParRang(benchmark::State& etat) {
  const auto valeurs = Aleatoires(etat.range(0));
  TArrayOfInteger t(16, false, false, false);
  for (std::int32_t v : valeurs) t.Ajouter(v);
  if (etat.range(1)) t.Supprimer(0, true);
  // Read after the removal, so the loop bound and the item rate both follow the remaining
  // elements.
  const std::int32_t n = t.NombreElements();
  for (auto _ : etat) {
    // 64 bits, because 10000 values near 2^31 can sum to about 2 * 10^13.
    std::int64_t somme = 0;
    for (std::int32_t r = 0; r < n; ++r) somme += t.GetElement(r);
    benchmark::DoNotOptimize(somme);
  }
  etat.SetItemsProcessed(etat.iterations() * n);
}
BENCHMARK(ElementParRang)->Args({10000, 0})->Args({10000, 1});

void ElementParRangVector(benchmark::State& etat) {
  const auto t = Aleatoires(etat.range(0));
  for (auto _ : etat) {
    std::int64_t somme = 0;
    for (std::size_t r = 0; r < t.size(); ++r) somme += t[r];
    benchmark::DoNotOptimize(somme);
  }
  etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(ElementParRangVector)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
