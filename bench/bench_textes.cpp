// A dictionary of thousands of texts read in UTF-8 must cost no conversion
// until a text is asked for in a code page; the SGML pass over a text with
// many characters its page lacks must stay linear in the text for a few
// distinct characters.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "kernel/texts/ChaineUnicode.h"
#include "kernel/texts/FragmentSgml.h"

namespace {

const String kTexteUtf8 = "Le professeur est d\xC3\xA9j\xC3\xA0 plac\xC3\xA9 sur ce cr\xC3\xA9neau \xE2\x82\xAC";

// Each pass sets every text to the other of two UTF-8 texts, so that every
// call changes the text; the objects are made once, outside the measure.
void LireDictionnaire(benchmark::State& state, bool demanderPageDeCode) {
  const auto n = std::size_t(state.range(0));
  std::vector<std::unique_ptr<TChaineUnicode>> textes;
  for (std::size_t i = 0; i < n; ++i) textes.push_back(std::make_unique<TChaineUnicode>());
  const String autres[2] = {kTexteUtf8, kTexteUtf8 + " (2)"};
  std::size_t passe = 0;
  for (auto _ : state) {
    const String& texte = autres[passe++ % 2];
    for (auto& t : textes) {
      t->SetUtf8(texte);
      if (demanderPageDeCode) benchmark::DoNotOptimize(t->GetChaine(1252));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LectureUtf8SansConversion(benchmark::State& state) { LireDictionnaire(state, false); }
BENCHMARK(BM_LectureUtf8SansConversion)->Arg(10000);

void BM_LectureUtf8PuisPageDeCode(benchmark::State& state) { LireDictionnaire(state, true); }
BENCHMARK(BM_LectureUtf8PuisPageDeCode)->Arg(10000);

void BM_FragmentVersAscii(benchmark::State& state) {
  String texte;
  while (texte.size() < std::size_t(state.range(0))) texte += kTexteUtf8;
  for (auto _ : state) {
    TFragmentSgml f(TEntitesHtml::ParDefaut());
    f.SetUtf8(texte);
    benchmark::DoNotOptimize(f.GetChaine(20127));
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(texte.size()));
}
BENCHMARK(BM_FragmentVersAscii)->Arg(1 << 10)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
