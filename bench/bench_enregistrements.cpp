// The record store under the loads it carries: insertion through transient
// copies with a unique index, searches by key, and writes of a non-key column.
#include <benchmark/benchmark.h>

#include <memory>

#include "database/Article.h"
#include "database/Base.h"
#include "database/ModulesDatabase.h"
#include "database/Table.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/objects/Modules.h"

namespace {

class TEntree : public TArticle {
  VR_CLASSE(TEntree, TArticle)
  void DeclarerIndex(TTable* table) const override { table->AjouterIndex("ParCle", {0, 0, 0}, ruiCleUnique); }
};
VR_CLASSE_IMPL(TEntree)

void Declarer() {
  static bool fait = false;
  if (fait) return;
  fait = true;
  DeclarerColonne(TEntree::Classe(), "Cle", "String", TTypeKind::tkLString);
  DeclarerColonne(TEntree::Classe(), "Valeur", "Integer", TTypeKind::tkInteger);
}

void Remplir(TTable* t, std::int64_t n) {
  TArticle* a = TArticle::CreerTransitoire(TEntree::Classe(), nullptr, kMaxInt);
  for (std::int64_t i = 0; i < n; ++i) {
    a->EcrireString(0, "cle" + IntToStr(i * 7919 % n));
    a->EcrireInteger(1, std::int32_t(i));
    t->Inserer(a);
  }
  a->RendreTransitoire();
}

void BM_InsertionIndexUnique(benchmark::State& state) {
  Declarer();
  for (auto _ : state) {
    TBase base("b", false);
    Remplir(base.CreerTable(TEntree::Classe()), state.range(0));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertionIndexUnique)->Arg(1000)->Arg(10000);

void BM_RechercheParCle(benchmark::State& state) {
  Declarer();
  TBase base("b", false);
  TTable* t = base.CreerTable(TEntree::Classe());
  Remplir(t, state.range(0));
  TArticle* a = TArticle::CreerTransitoire(TEntree::Classe(), nullptr, kMaxInt);
  std::int64_t i = 0;
  for (auto _ : state) {
    a->EcrireString(0, "cle" + IntToStr(i++ % state.range(0)));
    std::uint8_t r = 0;
    benchmark::DoNotOptimize(t->ChercherParIndex(a, 1, r));
  }
  a->RendreTransitoire();
}
BENCHMARK(BM_RechercheParCle)->Arg(10000);

void BM_EcritureHorsCle(benchmark::State& state) {
  Declarer();
  TBase base("b", false);
  TTable* t = base.CreerTable(TEntree::Classe());
  Remplir(t, 10000);
  std::int32_t i = 0;
  for (auto _ : state) {
    TArticle* a = t->Article(i % 10000 + 1, true);
    a->EcrireInteger(1, i++);
    benchmark::DoNotOptimize(a->ModifierDepuis(nullptr));
    a->RendreTransitoire();
  }
}
BENCHMARK(BM_EcritureHorsCle);

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  modules.Finaliser();
  return 0;
}
