// The record store under the loads it carries: insertion through transient
// copies with a unique index, searches by key, writes of a non-key column,
// and reads of a column: stored, derived from its cache, and derived again
// after a change along its path.
#include <benchmark/benchmark.h>

#include <memory>

#include "LancerBancs.h"
#include "database/Article.h"
#include "database/Base.h"
#include "database/ChampReference.h"
#include "database/Champs.h"
#include "database/InfosAcces.h"
#include "database/ModulesDatabase.h"
#include "database/Table.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/objects/Modules.h"

namespace {

// A row with a text key in column 0 and an integer in column 1. Its index is declared on column 0
// with ruiCleUnique, so two live rows must not share a key, and writing column 1 leaves the key
// unchanged.
class TEntree : public TArticle {
  VR_CLASSE(TEntree, TArticle)
  void DeclarerIndex(TTable* table) const override { table->AjouterIndex("ParCle", {0, 0, 0}, ruiCleUnique); }
};
VR_CLASSE_IMPL(TEntree)

void Declarer() {
  // Columns are declared on the class, not on a base, while each benchmark calls this again. The
  // flag keeps them from being declared twice. Declaration order fixes the numbers used below: Cle
  // is 0, Valeur is 1.
  static bool fait = false;
  if (fait) return;
  fait = true;
  DeclarerColonne(TEntree::Classe(), "Cle", "String", TTypeKind::tkLString);
  DeclarerColonne(TEntree::Classe(), "Valeur", "Integer", TTypeKind::tkInteger);
}

// One transient row is refilled and inserted n times, so both columns must be written on each
// turn, or a row would carry over the previous one's value.
void Remplir(TTable* t, std::int64_t n) {
  TArticle* a = TArticle::CreerTransitoire(TEntree::Classe(), nullptr, kMaxInt);
  for (std::int64_t i = 0; i < n; ++i) {
    // Scatters the keys without repeating any: with n = 1000, rows 0, 1, 2 get cle0, cle919,
    // cle838. This holds only while n shares no factor with the prime 7919; otherwise keys would
    // collide in the unique index.
    a->EcrireString(0, "cle" + IntToStr(i * 7919 % n));
    a->EcrireInteger(1, std::int32_t(i));
    t->Inserer(a);
  }
  a->RendreTransitoire();
}

void BM_InsertionIndexUnique(benchmark::State& state) {
  Declarer();
  for (auto _ : state) {
    // Each pass needs a new base, since the same keys come back. Creating and destroying it is
    // part of the measured time.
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
    // Remplir produced every number from 0 to n - 1, so each of these searches is for a key that
    // exists.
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
    // Article numbers run from 1 to 10000 here, whereas the column reads below index rows from 0
    // to 9999.
    TArticle* a = t->Article(i % 10000 + 1, true);
    a->EcrireInteger(1, i++);
    benchmark::DoNotOptimize(a->ModifierDepuis(nullptr));
    a->RendreTransitoire();
  }
}
BENCHMARK(BM_EcritureHorsCle);

// Reads of a stored column: the cost derived columns must not add to.
void BM_LectureStockee(benchmark::State& state) {
  Declarer();
  TBase base("b", false);
  TTable* t = base.CreerTable(TEntree::Classe());
  Remplir(t, 10000);
  auto* champ = static_cast<TChampInteger*>(t->Champ(1));
  std::int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(champ->Valeur(i));
    // Wraps by comparison rather than by a modulo, to keep a division out of a loop that times a
    // very short read.
    i = i == 9999 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LectureStockee);

// A resident's country code, derived through its town and the town's country.
class TPaysB : public TArticle {
  VR_CLASSE(TPaysB, TArticle)
};
class TVilleB : public TArticle {
  VR_CLASSE(TVilleB, TArticle)
};
class TResidentB : public TArticle {
  VR_CLASSE(TResidentB, TArticle)
  TListeChampsPublies* ChampsPublies() const override {
    // Item 1 is CodePays, the second column declared for this class. Its path reads column 0 at
    // each step: Ville of the resident, Pays of the town, Code of the country.
    TListeChampsPublies* l = TArticle::ChampsPublies();
    auto* chemin = new TInfosAcces;
    chemin->AjouterEtape(TResidentB::Classe(), 0);
    chemin->AjouterEtape(TVilleB::Classe(), 0);
    chemin->AjouterEtape(TPaysB::Classe(), 0);
    l->Items(1)->SetInfosAcces(chemin);
    return l;
  }
};
VR_CLASSE_IMPL(TPaysB)
VR_CLASSE_IMPL(TVilleB)
VR_CLASSE_IMPL(TResidentB)

struct BaseDerivee {
  static constexpr std::int32_t kResidents = 10000;
  TBase base{"d", false};
  TTable* pays = nullptr;
  TTable* villes = nullptr;
  TTable* residents = nullptr;
  TChampInteger* code = nullptr;

  // Tables are filled from the end of the path backwards, so that each reference names a row
  // already inserted. Resident 1234 refers to town 34, which refers to country 4, whose code is 4.
  BaseDerivee() {
    static bool fait = false;
    if (!fait) {
      fait = true;
      // The reference columns name their target classes by string, so the classes are registered
      // before any column is declared.
      for (const TClass* c : {&TPaysB::Classe(), &TVilleB::Classe(), &TResidentB::Classe()}) EnregistrerClasse(*c);
      DeclarerColonne(TPaysB::Classe(), "Code", "Integer", TTypeKind::tkInteger);
      DeclarerColonne(TVilleB::Classe(), "Pays", "TPaysB", TTypeKind::tkClass);
      DeclarerColonne(TResidentB::Classe(), "Ville", "TVilleB", TTypeKind::tkClass);
      DeclarerColonne(TResidentB::Classe(), "CodePays", "Integer", TTypeKind::tkInteger);
    }
    pays = base.CreerTable(TPaysB::Classe());
    villes = base.CreerTable(TVilleB::Classe());
    residents = base.CreerTable(TResidentB::Classe());
    for (std::int32_t p = 0; p < 10; ++p) {
      TArticle* a = TArticle::CreerTransitoire(TPaysB::Classe(), nullptr, kMaxInt);
      a->EcrireInteger(0, p);
      pays->Inserer(a);
      a->RendreTransitoire();
    }
    for (std::int32_t v = 0; v < 100; ++v) {
      TArticle* a = TArticle::CreerTransitoire(TVilleB::Classe(), nullptr, kMaxInt);
      // The reference is set on the transient row, through that row's own table and index, before
      // Inserer puts it into villes.
      static_cast<TChampReference*>(a->Table()->Champ(0))->DefinirReference(v % 10, pays, a->IndiceArticle());
      villes->Inserer(a);
      a->RendreTransitoire();
    }
    for (std::int32_t r = 0; r < kResidents; ++r) {
      TArticle* a = TArticle::CreerTransitoire(TResidentB::Classe(), nullptr, kMaxInt);
      static_cast<TChampReference*>(a->Table()->Champ(0))->DefinirReference(r % 100, villes, a->IndiceArticle());
      residents->Inserer(a);
      a->RendreTransitoire();
    }
    code = static_cast<TChampInteger*>(residents->Champ(1));
  }
};

void BM_LectureDeriveeEnCache(benchmark::State& state) {
  BaseDerivee d;
  // Reads every row once before timing, so that the loop meets derived values already in the
  // cache.
  for (std::int32_t r = 0; r < BaseDerivee::kResidents; ++r) d.code->Valeur(r);
  std::int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.code->Valeur(i));
    i = i == BaseDerivee::kResidents - 1 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LectureDeriveeEnCache);

// One read after each change along the path: the cache is emptied and the
// row's path walked again.
void BM_LectureDeriveeApresInvalidation(benchmark::State& state) {
  BaseDerivee d;
  for (std::int32_t r = 0; r < BaseDerivee::kResidents; ++r) d.code->Valeur(r);
  TInfosAccesPourChamp* etat = d.code->InfosAccesPourChamp();
  std::int32_t i = 0;
  for (auto _ : state) {
    // Stands in for a real change along the path. It is set before every read, because otherwise
    // only the first one would pay for the derivation.
    etat->Invalide = true;
    benchmark::DoNotOptimize(d.code->Valeur(i));
    i = i == BaseDerivee::kResidents - 1 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LectureDeriveeApresInvalidation);

}  // namespace

// The benchmarks use only the kernel and database layers, so only those two module lists are
// passed.
int main(int argc, char** argv) { return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase()}); }
