// The table engine at the sizes of real planning bases: records of 200 bytes
// with three indexes (a signed key, a unique number, a short string and a byte).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "database/TableXi.h"
#include "kernel/values/ShortString.h"

namespace {

struct Article {
  std::int32_t Cle;
  std::uint32_t Unique;
  TShortString<15> Nom;
  std::uint8_t Octet;
  std::uint8_t Reste[200 - 4 - 4 - 16 - 1];
};
static_assert(sizeof(Article) == 200);

TypeTableXi Creer() {
  TypeTableXi t = nullptr;
  XiCreerTable(t, -1, sizeof(Article), 3);
  XiDefinirIndex(t, 1, 1, false);
  XiDefinirSegment(t, 1, 1, t + offsetof(Article, Cle), 4, &ComparerEntiers);
  XiDefinirIndex(t, 2, 1, true);
  XiDefinirSegment(t, 2, 1, t + offsetof(Article, Unique), 4, &ComparerCardinaux);
  XiDefinirIndex(t, 3, 2, false);
  XiDefinirSegment(t, 3, 1, t + offsetof(Article, Nom), 0, &ComparerChainesCourtes);
  XiDefinirSegment(t, 3, 2, t + offsetof(Article, Octet), 1, &ComparerOctets);
  return t;
}

void Remplir(TypeTableXi t, std::int32_t cle, std::uint32_t unique) {
  Article a{};
  a.Cle = cle;
  a.Unique = unique;
  char nom[16];
  std::snprintf(nom, sizeof nom, "Nom%09u", unique);
  a.Nom = nom;
  a.Octet = std::uint8_t(unique);
  std::memcpy(t, &a, sizeof a);
}

// Record i holds the key 2i, so that odd keys are misses.
TypeTableXi Construire(std::int64_t n) {
  TypeTableXi t = Creer();
  for (std::int64_t i = 1; i <= n; ++i) {
    Remplir(t, std::int32_t(2 * i), std::uint32_t(i));
    XiInserer(t);
  }
  return t;
}

// One table per size, built once for every benchmark that only reads or
// leaves it as it found it.
TypeTableXi Table(std::int64_t n) {
  static std::map<std::int64_t, TypeTableXi> tables;
  auto& t = tables[n];
  if (!t) t = Construire(n);
  return t;
}

long PagesResidentes() {
  long taille = 0, residentes = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &taille, &residentes) != 2) residentes = 0;
    std::fclose(f);
  }
  return residentes;
}

void BM_Construction(benchmark::State& state) {
  for (auto _ : state) {
    long avant = PagesResidentes();
    TypeTableXi t = Construire(state.range(0));
    long apres = PagesResidentes();
    state.counters["octets_par_article"] = double(apres - avant) * 4096.0 / double(state.range(0));
    state.counters["Mo_residents"] = double(apres - avant) * 4096.0 / 1048576.0;
    state.PauseTiming();
    XiDetruireTable(t);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RechercheTrouvee(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  std::mt19937 alea(1);
  std::uniform_int_distribution<std::int32_t> tirage(1, std::int32_t(state.range(0)));
  for (auto _ : state) {
    std::int32_t cle = 2 * tirage(alea);
    std::memcpy(t + offsetof(Article, Cle), &cle, 4);
    benchmark::DoNotOptimize(XiRechercher(t, 1));
  }
  if (StatutXi != 1) state.SkipWithError("not found");
  state.SetItemsProcessed(state.iterations());
}

void BM_RechercheManquee(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  std::mt19937 alea(2);
  std::uniform_int_distribution<std::int32_t> tirage(1, std::int32_t(state.range(0)) - 1);
  for (auto _ : state) {
    std::int32_t cle = 2 * tirage(alea) + 1;
    std::memcpy(t + offsetof(Article, Cle), &cle, 4);
    benchmark::DoNotOptimize(XiRechercher(t, 1));
  }
  if (StatutXi != 2) state.SkipWithError("unexpected hit");
  state.SetItemsProcessed(state.iterations());
}

void BM_RechercheChaine(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  std::mt19937 alea(3);
  std::uniform_int_distribution<std::uint32_t> tirage(1, std::uint32_t(state.range(0)));
  for (auto _ : state) {
    Remplir(t, 0, tirage(alea));
    benchmark::DoNotOptimize(XiRechercher(t, 3));
  }
  if (StatutXi != 1) state.SkipWithError("not found");
  state.SetItemsProcessed(state.iterations());
}

void BM_Parcours(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  for (auto _ : state) {
    std::int64_t somme = 0;
    for (bool ok = XiAccederAuPremier(t, 1); ok; ok = XiAccederAuSuivant(t, 1)) {
      std::int32_t cle;
      std::memcpy(&cle, t, 4);
      somme += cle;
    }
    benchmark::DoNotOptimize(somme);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ParcoursIterateur(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  Article cle{};
  for (auto _ : state) {
    TypeParcoursXi p;
    XiInitialiserParcours(p, t, 1, &cle);
    std::int64_t n = 0;
    while (XiParcoursSuivant(p)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Inserts records with random keys into a table of the size; every 1000
// insertions the records added are deleted again, off the clock.
void BM_InsertionAleatoire(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  std::mt19937 alea(4);
  std::uniform_int_distribution<std::int32_t> tirage(1, 2 * std::int32_t(state.range(0)));
  std::uint32_t unique = 0x80000000u;
  std::vector<std::uint32_t> ajoutes;
  auto nettoyer = [&] {
    for (auto n = ajoutes.rbegin(); n != ajoutes.rend(); ++n) {
      XiAccederArticle(t, *n);
      XiSupprimer(t);
    }
    ajoutes.clear();
  };
  for (auto _ : state) {
    Remplir(t, tirage(alea), unique++);
    XiInserer(t);
    ajoutes.push_back(XiNumeroCourant(t));
    if (ajoutes.size() == 1000) {
      state.PauseTiming();
      nettoyer();
      state.ResumeTiming();
    }
  }
  nettoyer();
  state.SetItemsProcessed(state.iterations());
}

// Deletes random records; every 1000 deletions they are put back, off the clock.
void BM_SuppressionAleatoire(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  std::mt19937 alea(5);
  std::uniform_int_distribution<std::uint32_t> tirage(1, std::uint32_t(state.range(0)));
  std::vector<Article> retires;
  auto remettre = [&] {
    for (const Article& a : retires) {
      std::memcpy(t, &a, sizeof a);
      XiInserer(t);
    }
    retires.clear();
  };
  for (auto _ : state) {
    std::uint32_t n;
    do n = tirage(alea);
    while (!XiAccederArticle(t, n));
    Article a;
    std::memcpy(&a, t, sizeof a);
    retires.push_back(a);
    XiSupprimer(t);
    if (retires.size() == 1000) {
      state.PauseTiming();
      remettre();
      state.ResumeTiming();
    }
  }
  remettre();
  state.SetItemsProcessed(state.iterations());
}

// Changes the signed key of a random record to a random value; the other two
// indexes keep their keys.
void BM_ChangementDeCle(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  std::mt19937 alea(6);
  std::uniform_int_distribution<std::uint32_t> numero(1, std::uint32_t(state.range(0)));
  std::uniform_int_distribution<std::int32_t> cle(1, 2 * std::int32_t(state.range(0)));
  for (auto _ : state) {
    XiAccederArticle(t, numero(alea));
    std::int32_t c = cle(alea);
    std::memcpy(t + offsetof(Article, Cle), &c, 4);
    XiModifier(t);
  }
  state.SetItemsProcessed(state.iterations());
}

// The common update: a field outside every key is rewritten in place.
void BM_ModificationHorsCle(benchmark::State& state) {
  TypeTableXi t = Table(state.range(0));
  std::mt19937 alea(7);
  std::uniform_int_distribution<std::uint32_t> numero(1, std::uint32_t(state.range(0)));
  for (auto _ : state) {
    XiAccederArticle(t, numero(alea));
    t[offsetof(Article, Reste)] += 1;
    XiModifier(t);
  }
  state.SetItemsProcessed(state.iterations());
}

void Tailles(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Arg(1000000); }

}  // namespace

BENCHMARK(BM_Construction)->Apply(Tailles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RechercheTrouvee)->Apply(Tailles);
BENCHMARK(BM_RechercheManquee)->Apply(Tailles);
BENCHMARK(BM_RechercheChaine)->Apply(Tailles);
BENCHMARK(BM_Parcours)->Apply(Tailles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParcoursIterateur)->Apply(Tailles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertionAleatoire)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuppressionAleatoire)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangementDeCle)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModificationHorsCle)->Apply(Tailles);

BENCHMARK_MAIN();
