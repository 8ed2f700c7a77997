// The text collation sits under every key search on a short string of the
// table engine and under every sorted array of strings: sorting the names of
// a large school must stay a matter of milliseconds in either sort mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/Collation.h"

namespace {

// Names as a school holds them: capitals, accents, some hyphens and
// apostrophes, many sharing their first letters.
std::vector<String> Noms(std::size_t n) {
  const char* racines[] = {"DUPONT", "Durand", "L\xC9VEQUE", "le Gall", "Martin-Dupr\xE9", "d'Estienne",
                           "\xC9lodie", "Fran\xE7ois", "Dupont-Aignan", "Lef\xE8vre"};
  std::mt19937 alea(42);
  std::vector<String> noms;
  for (std::size_t i = 0; i < n; ++i) {
    char suffixe[16];
    std::snprintf(suffixe, sizeof suffixe, " %u", unsigned(alea() % 100000));
    noms.push_back(String(racines[alea() % 10]) + suffixe);
  }
  return noms;
}

void Trier(benchmark::State& state, TTriTexte tri) {
  const std::vector<String> noms = Noms(std::size_t(state.range(0)));
  for (auto _ : state) {
    std::vector<String> copie = noms;
    std::sort(copie.begin(), copie.end(), [tri](const String& a, const String& b) {
      return ComparerTexteLocale(a, b, tri, TCasse::Ignoree) < 0;
    });
    benchmark::DoNotOptimize(copie.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TriMots(benchmark::State& state) { Trier(state, TTriTexte::Mots); }
BENCHMARK(BM_TriMots)->Arg(10000);

void BM_TriChaines(benchmark::State& state) { Trier(state, TTriTexte::Chaines); }
BENCHMARK(BM_TriChaines)->Arg(10000);

void BM_TriMotsUtf16(benchmark::State& state) {
  std::vector<WideString> noms;
  for (const String& n : Noms(std::size_t(state.range(0)))) noms.push_back(Cp1252VersUtf16(n));
  for (auto _ : state) {
    std::vector<WideString> copie = noms;
    std::sort(copie.begin(), copie.end(),
              [](const WideString& a, const WideString& b) { return ComparerTexteLocaleSansCasse(a, b) < 0; });
    benchmark::DoNotOptimize(copie.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TriMotsUtf16)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
