// The table engine at the sizes of real planning bases: records of 200 bytes
// with three indexes (a signed key, a unique number, a short string and a byte).
//
// Beside each figure, the same work done by a peer on the same keys in the
// same run: the records in a vector with one std::map per index, and a sorted
// std::vector of record numbers for walks. At the end, one line per comparison
// says how far the engine stands from its peer and from its goal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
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
  XiDefinirSegment(t, 3, 1, t + offsetof(Article, Nom), sizeof(TShortString<15>), &ComparerChainesCourtes);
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
// leaves it with the same keys. Since the runs are shuffled, the walks keep
// tables of their own, as records deleted and put back take other numbers,
// which would scatter in memory the records a walk reads in key order; so do
// the key changes, which leave keys the searches would miss.
enum Usage { kPartagee, kParcours, kChangementDeCle };
TypeTableXi Table(std::int64_t n, Usage usage = kPartagee) {
  static std::map<std::pair<std::int64_t, Usage>, TypeTableXi> tables;
  auto& t = tables[{n, usage}];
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

// Bytes each key index holds per record, its spare room included.
void CompterIndex(benchmark::State& state, TypeTableXi t, std::int64_t n) {
  const TypeEnteteXi* e = XiEntete(t);
  for (std::size_t i = 1; i < e->Index.size(); ++i) {
    const double octets = double(e->Index[i].Ordre.Octets());
    state.counters["index" + std::to_string(i) + "_octets_par_article"] = octets / double(n);
  }
}

void BM_Construction(benchmark::State& state) {
  for (auto _ : state) {
    long avant = PagesResidentes();
    TypeTableXi t = Construire(state.range(0));
    long apres = PagesResidentes();
    state.counters["octets_par_article"] = double(apres - avant) * 4096.0 / double(state.range(0));
    state.counters["Mo_residents"] = double(apres - avant) * 4096.0 / 1048576.0;
    CompterIndex(state, t, state.range(0));
    state.PauseTiming();
    XiDetruireTable(t);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The indexes of a table filled with random keys, whose blocks are cut in
// halves, as against one loaded in key order.
void BM_MemoireIndex(benchmark::State& state) {
  for (auto _ : state) {
    TypeTableXi t = Creer();
    std::mt19937 alea(8);
    std::uniform_int_distribution<std::uint32_t> tirage(1, 0x7FFFFFFF);
    for (std::int64_t i = 1; i <= state.range(0); ++i) {
      const std::uint32_t k = tirage(alea);
      Remplir(t, std::int32_t(k), k);
      XiInserer(t);
    }
    CompterIndex(state, t, XiNombreArticles(t));
    XiDetruireTable(t);
  }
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
  TypeTableXi t = Table(state.range(0), kParcours);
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
  TypeTableXi t = Table(state.range(0), kParcours);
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

// ---------------------------------------------------------------------------
// The peer

struct CleEntiere {
  std::int32_t Cle;
  std::uint32_t Numero;
  friend auto operator<=>(const CleEntiere&, const CleEntiere&) = default;
};

struct CleNom {
  TShortString<15> Nom;
  std::uint8_t Octet;
  std::uint32_t Numero;
};

// The engine's own comparison routines, equal keys by number.
struct OrdreNom {
  bool operator()(const CleNom& a, const CleNom& b) const {
    if (int c = ComparerChainesCourtes(&a.Nom, &b.Nom, 0)) return c < 0;
    if (int c = ComparerOctets(&a.Octet, &b.Octet, 1)) return c < 0;
    return a.Numero < b.Numero;
  }
};

struct Pair {
  std::vector<Article> Articles;  // record n at n - 1
  std::vector<std::uint32_t> Libres;
  std::map<CleEntiere, std::uint32_t> ParCle;
  std::map<std::uint32_t, std::uint32_t> ParUnique;
  std::map<CleNom, std::uint32_t, OrdreNom> ParNom;

  static CleNom Nom(const Article& a, std::uint32_t numero) { return {a.Nom, a.Octet, numero}; }

  // As XiInserer: refused on a duplicate of the unique key.
  std::uint32_t Inserer(const Article& a) {
    std::uint32_t numero = Libres.empty() ? std::uint32_t(Articles.size()) + 1 : Libres.back();
    if (!ParUnique.try_emplace(a.Unique, numero).second) return 0;
    if (Libres.empty()) {
      Articles.push_back(a);
    } else {
      Libres.pop_back();
      Articles[numero - 1] = a;
    }
    ParCle.emplace(CleEntiere{a.Cle, numero}, numero);
    ParNom.emplace(Nom(a, numero), numero);
    return numero;
  }
  void Supprimer(std::uint32_t numero) {
    Article& a = Articles[numero - 1];
    ParCle.erase(CleEntiere{a.Cle, numero});
    ParUnique.erase(a.Unique);
    ParNom.erase(Nom(a, numero));
    a.Unique = 0;
    Libres.push_back(numero);
  }
  bool Existe(std::uint32_t numero) const { return Articles[numero - 1].Unique != 0; }
  Article Lire(std::uint32_t numero) const { return Articles[numero - 1]; }
  void ChangerCle(std::uint32_t numero, std::int32_t cle) {
    Article& a = Articles[numero - 1];
    auto noeud = ParCle.extract(CleEntiere{a.Cle, numero});
    noeud.key().Cle = cle;
    ParCle.insert(std::move(noeud));
    a.Cle = cle;
  }
};

Article Fait(std::int32_t cle, std::uint32_t unique) {
  std::uint8_t tampon[sizeof(Article)];
  Remplir(tampon, cle, unique);
  Article a;
  std::memcpy(&a, tampon, sizeof a);
  return a;
}

Pair& PairDeTaille(std::int64_t n, Usage usage = kPartagee) {
  static std::map<std::pair<std::int64_t, Usage>, Pair> pairs;
  auto [it, nouveau] = pairs.try_emplace({n, usage});
  if (nouveau) {
    for (std::int64_t i = 1; i <= n; ++i) it->second.Inserer(Fait(std::int32_t(2 * i), std::uint32_t(i)));
  }
  return it->second;
}

void BM_Map_Construction(benchmark::State& state) {
  for (auto _ : state) {
    Pair p;
    for (std::int64_t i = 1; i <= state.range(0); ++i) p.Inserer(Fait(std::int32_t(2 * i), std::uint32_t(i)));
    benchmark::DoNotOptimize(p.Articles.data());
    state.PauseTiming();
    p = Pair{};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Map_RechercheTrouvee(benchmark::State& state) {
  Pair& p = PairDeTaille(state.range(0));
  std::mt19937 alea(1);
  std::uniform_int_distribution<std::int32_t> tirage(1, std::int32_t(state.range(0)));
  Article tampon;
  for (auto _ : state) {
    auto it = p.ParCle.lower_bound(CleEntiere{2 * tirage(alea), 0});
    std::memcpy(&tampon, &p.Articles[it->second - 1], sizeof tampon);
    benchmark::DoNotOptimize(tampon);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Map_RechercheChaine(benchmark::State& state) {
  Pair& p = PairDeTaille(state.range(0));
  std::mt19937 alea(3);
  std::uniform_int_distribution<std::uint32_t> tirage(1, std::uint32_t(state.range(0)));
  Article tampon;
  for (auto _ : state) {
    auto it = p.ParNom.lower_bound(Pair::Nom(Fait(0, tirage(alea)), 0));
    std::memcpy(&tampon, &p.Articles[it->second - 1], sizeof tampon);
    benchmark::DoNotOptimize(tampon);
  }
  state.SetItemsProcessed(state.iterations());
}

// Each record copied out and its key read from the copy, as the engine's
// walk does with its buffer (and as the searches' peer does).
void BM_Vecteur_Parcours(benchmark::State& state) {
  Pair& p = PairDeTaille(state.range(0), kParcours);
  std::vector<std::uint32_t> ordre;
  ordre.reserve(p.ParCle.size());
  for (auto& [cle, numero] : p.ParCle) ordre.push_back(numero);
  Article tampon;
  for (auto _ : state) {
    std::int64_t somme = 0;
    for (std::uint32_t numero : ordre) {
      std::memcpy(&tampon, &p.Articles[numero - 1], sizeof tampon);
      benchmark::DoNotOptimize(tampon);
      somme += tampon.Cle;
    }
    benchmark::DoNotOptimize(somme);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The numbers alone, as the engine's iterator gives them.
void BM_Vecteur_ParcoursNumeros(benchmark::State& state) {
  Pair& p = PairDeTaille(state.range(0), kParcours);
  std::vector<std::uint32_t> ordre;
  ordre.reserve(p.ParCle.size());
  for (auto& [cle, numero] : p.ParCle) ordre.push_back(numero);
  for (auto _ : state) {
    std::int64_t n = 0;
    for (std::uint32_t numero : ordre) n += numero != 0;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The machine's own cost of reading memory at random, each read waiting for
// the one before (as a search waits for its block, then for its record), over
// as many bytes as the records of a table of that size. It gives the floor
// under the growth of the operations bound by such reads.
void BM_LecturesDependantes(benchmark::State& state) {
  const std::size_t lignes = std::size_t(state.range(0)) * sizeof(Article) / 64;
  std::vector<std::uint32_t> ordre(lignes);
  for (std::size_t i = 0; i < lignes; ++i) ordre[i] = std::uint32_t(i);
  std::shuffle(ordre.begin(), ordre.end(), std::mt19937(7));
  // One 64-byte line per slot, each naming the next line of one cycle.
  std::vector<std::array<std::uint32_t, 16>> memoire(lignes);
  for (std::size_t i = 0; i < lignes; ++i) memoire[ordre[i]][0] = ordre[(i + 1) % lignes];
  std::uint32_t ligne = ordre[0];
  for (auto _ : state) {
    ligne = memoire[ligne][0];
    benchmark::DoNotOptimize(ligne);
  }
  state.SetItemsProcessed(state.iterations());
}

// The engine behind the same four operations as its peer, so that each
// changing benchmark is written once for both.
struct Moteur {
  TypeTableXi t;
  std::uint32_t Inserer(const Article& a) {
    std::memcpy(t, &a, sizeof a);
    XiInserer(t);
    return XiNumeroCourant(t);
  }
  bool Existe(std::uint32_t numero) { return XiAccederArticle(t, numero); }
  Article Lire(std::uint32_t numero) {
    XiAccederArticle(t, numero);
    Article a;
    std::memcpy(&a, t, sizeof a);
    return a;
  }
  void Supprimer(std::uint32_t numero) {
    XiAccederArticle(t, numero);
    XiSupprimer(t);
  }
  void ChangerCle(std::uint32_t numero, std::int32_t cle) {
    XiAccederArticle(t, numero);
    std::memcpy(t + offsetof(Article, Cle), &cle, 4);
    XiModifier(t);
  }
};

Moteur MoteurDeTaille(std::int64_t n) { return Moteur{Table(n)}; }

// Inserts records with random keys into a structure of the size; every 1000
// insertions the records added are deleted again, off the clock.
template <class S>
void InsertionAleatoire(benchmark::State& state, S&& s) {
  std::mt19937 alea(4);
  std::uniform_int_distribution<std::int32_t> tirage(1, 2 * std::int32_t(state.range(0)));
  std::uint32_t unique = 0x80000000u;
  std::vector<std::uint32_t> ajoutes;
  auto nettoyer = [&] {
    for (auto n = ajoutes.rbegin(); n != ajoutes.rend(); ++n) s.Supprimer(*n);
    ajoutes.clear();
  };
  for (auto _ : state) {
    ajoutes.push_back(s.Inserer(Fait(tirage(alea), unique++)));
    if (ajoutes.size() == 1000) {
      state.PauseTiming();
      nettoyer();
      state.ResumeTiming();
    }
  }
  nettoyer();
  state.SetItemsProcessed(state.iterations());
}

// Deletes random records; every `lot` deletions they are put back, off the
// clock. A large lot leaves that many free numbers behind, as the cascades of
// a planning base do.
template <class S>
void SuppressionAleatoire(benchmark::State& state, S&& s, std::size_t lot = 1000) {
  std::mt19937 alea(5);
  std::uniform_int_distribution<std::uint32_t> tirage(1, std::uint32_t(state.range(0)));
  std::vector<Article> retires;
  auto remettre = [&] {
    for (const Article& a : retires) s.Inserer(a);
    retires.clear();
  };
  for (auto _ : state) {
    std::uint32_t n;
    do n = tirage(alea);
    while (!s.Existe(n));
    retires.push_back(s.Lire(n));
    s.Supprimer(n);
    if (retires.size() == lot) {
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
template <class S>
void ChangementDeCle(benchmark::State& state, S&& s) {
  std::mt19937 alea(6);
  std::uniform_int_distribution<std::uint32_t> numero(1, std::uint32_t(state.range(0)));
  std::uniform_int_distribution<std::int32_t> cle(1, 2 * std::int32_t(state.range(0)));
  for (auto _ : state) {
    const std::uint32_t n = numero(alea);
    s.ChangerCle(n, cle(alea));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_InsertionAleatoire(benchmark::State& state) { InsertionAleatoire(state, MoteurDeTaille(state.range(0))); }
void BM_SuppressionAleatoire(benchmark::State& state) { SuppressionAleatoire(state, MoteurDeTaille(state.range(0))); }
void BM_ChangementDeCle(benchmark::State& state) {
  ChangementDeCle(state, Moteur{Table(state.range(0), kChangementDeCle)});
}
void BM_SuppressionEnCascade(benchmark::State& state) {
  SuppressionAleatoire(state, MoteurDeTaille(state.range(0)), std::size_t(state.range(0)) / 10);
}
void BM_Map_InsertionAleatoire(benchmark::State& state) { InsertionAleatoire(state, PairDeTaille(state.range(0))); }
void BM_Map_SuppressionAleatoire(benchmark::State& state) {
  SuppressionAleatoire(state, PairDeTaille(state.range(0)));
}
void BM_Map_ChangementDeCle(benchmark::State& state) {
  ChangementDeCle(state, PairDeTaille(state.range(0), kChangementDeCle));
}

// On a machine shared with other work, the median of a few runs still swings
// by half from one invocation to the next, the peers' as much as the
// engine's; the least of the runs, the one the machine disturbed least, holds
// still. Repeated runs give it beside the median, and the comparisons take it.
void Minimum(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void Tailles(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(Minimum); }

// ---------------------------------------------------------------------------
// The comparisons

// Keeps the CPU time of each run (the least when runs are repeated), then
// prints the comparison lines.
class Releve : public benchmark::ConsoleReporter {
 public:
  Releve() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // The counters (room taken, alike in every run) come from the runs
      // themselves: an aggregate's would be the least of each on its own.
      if (r.run_type == Run::RT_Iteration)
        for (const auto& [nom, compteur] : r.counters) Compteurs[r.run_name.str()][nom] = compteur.value;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "min") continue;
      if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
      Temps[r.run_name.str()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
  }

  void Comparer() const {
    struct Operation {
      const char* quoi;
      const char* nous;
      const char* pair;
      const char* nomPair;
      // At 1M, at most this many times the peer; 0 for no goal. Searches and
      // walks must be no slower than before the indexes were kept in blocks:
      // their goal is the ratio the engine had then, measured in the same way.
      double butPair;
      bool parArticle;  // one iteration does every record
    } operations[] = {
        {"engine insert", "BM_InsertionAleatoire", "BM_Map_InsertionAleatoire", "std::map", 3, false},
        {"engine delete", "BM_SuppressionAleatoire", "BM_Map_SuppressionAleatoire", "std::map", 3, false},
        {"engine key change", "BM_ChangementDeCle", "BM_Map_ChangementDeCle", "std::map", 3, false},
        {"engine search", "BM_RechercheTrouvee", "BM_Map_RechercheTrouvee", "std::map", 0.7, false},
        {"engine search on a string", "BM_RechercheChaine", "BM_Map_RechercheChaine", "std::map", 0.8, false},
        {"engine walk", "BM_Parcours", "BM_Vecteur_Parcours", "sorted std::vector", 1.8, true},
        {"engine iterator walk", "BM_ParcoursIterateur", "BM_Vecteur_ParcoursNumeros", "sorted std::vector", 7, true},
        {"engine search missed", "BM_RechercheManquee", nullptr, nullptr, 0, false},
        {"engine load", "BM_Construction", "BM_Map_Construction", "std::map", 0, true},
    };
    std::printf("\n");
    for (const Operation& o : operations) {
      if (!o.pair || o.butPair <= 0) continue;
      Ligne(std::string(o.quoi) + " at 1M", Cherche(o.nous, 1000000, false), Cherche(o.pair, 1000000, false), o.nomPair,
            o.butPair);
    }
    // Growth is measured a record at a time, so that a walk of ten times the
    // records weighs the same as a single search.
    for (const Operation& o : operations) {
      Ligne(std::string(o.quoi) + " from 100k to 1M", Cherche(o.nous, 1000000, o.parArticle),
            Cherche(o.nous, 100000, o.parArticle), "itself at 100k", 2);
    }
    // The peers grow too, and so does the machine's own cost of a read at
    // random over the records' bytes: no goal, so that a reader sees how much
    // of each growth above lies below the engine.
    for (const Operation& o : operations) {
      if (!o.pair) continue;
      Reference(std::string(o.nomPair) + " for \"" + o.quoi + "\" from 100k to 1M",
                Cherche(o.pair, 1000000, o.parArticle), Cherche(o.pair, 100000, o.parArticle));
    }
    Reference("dependent random reads over the records' bytes from 100k to 1M",
              Cherche("BM_LecturesDependantes", 1000000, false), Cherche("BM_LecturesDependantes", 100000, false));
    // The room each index takes, against the 4 bytes of its numbers alone:
    // loaded in key order, its blocks are full; filled at random, they are
    // cut in halves and hold about three quarters.
    const char* index[] = {"signed key", "unique number", "short string and byte"};
    for (std::size_t i = 0; i < std::size(index); ++i) {
      const std::string compteur = "index" + std::to_string(i + 1) + "_octets_par_article";
      const double enOrdre = Compteur("BM_Construction/1000000", compteur);
      const double auHasard = Compteur("BM_MemoireIndex/100000", compteur);
      if (enOrdre <= 0 && auHasard <= 0) continue;
      std::printf("engine index memory, %s: %.1f bytes per record loaded in order at 1M, %.1f filled at random "
                  "(numbers alone: 4)\n",
                  index[i], enOrdre, auHasard);
    }
    std::fflush(stdout);
  }

 private:
  double Compteur(const std::string& nom, const std::string& compteur) const {
    for (const auto& [nomRun, compteurs] : Compteurs) {
      if (nomRun != nom && nomRun.rfind(nom + "/", 0) != 0) continue;
      if (auto c = compteurs.find(compteur); c != compteurs.end()) return c->second;
    }
    return 0;
  }

  double Cherche(const char* nom, std::int64_t taille, bool parArticle) const {
    const std::string cle = std::string(nom) + "/" + std::to_string(taille);
    for (const auto& [nomRun, temps] : Temps) {
      // A benchmark run a fixed number of times carries it in its name.
      if (nomRun == cle || nomRun.rfind(cle + "/", 0) == 0) return parArticle ? temps / double(taille) : temps;
    }
    return 0;
  }

  static void Ligne(const std::string& quoi, double nous, double pair, const char* nomPair, double but) {
    if (nous <= 0 || pair <= 0) return;
    const double rapport = nous / pair;
    std::printf("%s: %.*fx %s (goal <= %gx)\n", quoi.c_str(), rapport < 1 ? 2 : 1, rapport, nomPair, but);
  }

  static void Reference(const std::string& quoi, double grand, double petit) {
    if (grand <= 0 || petit <= 0) return;
    std::printf("%s: %.1fx itself at 100k (reference, no goal)\n", quoi.c_str(), grand / petit);
  }

  std::map<std::string, double> Temps;
  std::map<std::string, std::map<std::string, double>> Compteurs;  // by run, then by name
};

}  // namespace

BENCHMARK(BM_Construction)->Apply(Tailles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MemoireIndex)->Arg(100000)->Apply(Minimum)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RechercheTrouvee)->Apply(Tailles);
BENCHMARK(BM_RechercheManquee)->Apply(Tailles);
BENCHMARK(BM_RechercheChaine)->Apply(Tailles);
BENCHMARK(BM_Parcours)->Apply(Tailles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParcoursIterateur)->Apply(Tailles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertionAleatoire)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuppressionAleatoire)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangementDeCle)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuppressionEnCascade)->Arg(1000000)->Apply(Minimum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModificationHorsCle)->Apply(Tailles);

BENCHMARK(BM_LecturesDependantes)->Arg(100000)->Arg(1000000)->Apply(Minimum);

BENCHMARK(BM_Map_Construction)->Apply(Tailles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Map_RechercheTrouvee)->Apply(Tailles);
BENCHMARK(BM_Map_RechercheChaine)->Apply(Tailles);
BENCHMARK(BM_Vecteur_Parcours)->Apply(Tailles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vecteur_ParcoursNumeros)->Apply(Tailles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map_InsertionAleatoire)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Map_SuppressionAleatoire)->Apply(Tailles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Map_ChangementDeCle)->Apply(Tailles)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // The runs of the engine and of its peers are shuffled together, so that a
  // shared machine's load weighs on both alike; a flag given says otherwise.
  std::vector<char*> arguments(argv, argv + argc);
  char melange[] = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(arguments.begin(), arguments.end(), [](const char* a) {
        return std::strncmp(a, "--benchmark_enable_random_interleaving", 38) == 0;
      }))
    arguments.insert(arguments.begin() + 1, melange);
  argc = int(arguments.size());
  arguments.push_back(nullptr);
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);
  releve.Comparer();
  benchmark::Shutdown();
  return 0;
}
