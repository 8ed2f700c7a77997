#pragma once
// The order of one index of the table engine: record numbers kept in the
// order the caller decides, with inserting, removing and reaching a rank in
// time logarithmic in the count.
//
// The numbers sit in sorted blocks of bounded size, one after the other; a
// tree of the blocks' counts (a Fenwick tree) turns a rank into a block and a
// block into its first rank. The order never compares anything itself: the
// caller finds a rank with PremierRang and its own rule, then inserts or
// removes at that rank.
//
// An order may keep a summary of each block: bytes copied from the record of
// the block's last number (its key), side by side in one array. Finding the
// block then reads that small array alone, instead of one record per step
// scattered over the whole table; only the search inside the block reads
// records. The order learns a number's record from the source its caller
// hands to every change.
//
// Inside a block, the numbers fall in groups of Pas places; a block with
// summaries also keeps the summary of each full group's last number, beside
// its numbers. The search inside the block then reads those, and records only
// within one group. A change in a block shifts the groups after it, whose
// last numbers are then unknown without reading records: such groups are
// marked stale, and the next search that reaches one reads its record once
// and makes it current again (when its caller hands a source).
//
// A summary of at most kLargeurParNumero bytes is kept for every number
// instead, moved with the numbers: it costs at most twice the number itself,
// and the search inside the block reads those alone, no record at all.
//
// Invariants (Verifier checks 1 to 5 and 8, and 7 and 9 given a source):
//  1. Every block holds from 1 to TailleBloc numbers; no order has an empty block.
//  2. Two neighbouring blocks together hold more than TailleBloc / 2 numbers,
//     so that there are at most 4 * Nombre / TailleBloc + 1 blocks.
//  3. Derniers[b] is the last number of block b.
//  4. The counts tree sums the blocks' counts; Total is their sum.
//  5. The hint, when set, names an existing block, its first rank, its place
//     and its count.
//  6. After Preparer, the next insertion allocates nothing: a spare block is
//     at hand and the vectors of blocks have room for one more.
//  7. With summaries, Resumes holds Largeur bytes per block, those of block b
//     being bytes [DebutResume, DebutResume + Largeur) of the record of
//     Derniers[b], as the source gave it when the number became last.
//  8. A group is current only when full: bit g of a block's Courants is set
//     only if (g + 1) * Pas <= its count.
//  9. The summary of a current group g holds the Largeur bytes from
//     DebutResume of the record of the number at place (g + 1) * Pas - 1.
//     With a summary per number, no group is marked and the block keeps no
//     group summaries: summary p of a block is that of its number at place p.
//
// States: the hint is set by a search, a reading or a change that leaves its
// block in place, and cleared by a change that moves blocks. A group turns
// stale on a change at or before its places, and current again when it fills
// at its end or when a search reads its last record. A reading moves the hint
// and a search may renew groups, so readers of one order do not run at the
// same time (as for the engine's own cursor and cache).
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "kernel/objects/Recherche.h"

class TIndexOrdonne {
 public:
  static constexpr std::uint32_t kTailleBlocParDefaut = 512;
  static constexpr std::uint32_t kLargeurParNumero = 8;

  // The record of a number, for the summaries; a reference to the caller's
  // function, valid for the call it is handed to.
  class TSource {
   public:
    // No default member initialisers: the order's own declarations take a
    // blank source as a default argument before the order is complete.
    TSource() noexcept : Fonction(nullptr), Appel(nullptr) {}
    template <class F>
      requires(!std::is_same_v<std::remove_cvref_t<F>, TSource>)
    TSource(const F& f)  // implicit, so that a lambda is handed as it stands
        : Fonction(&f), Appel([](const void* fonction, std::uint32_t numero) -> const std::uint8_t* {
            return (*static_cast<const F*>(fonction))(numero);
          }) {}
    const std::uint8_t* operator()(std::uint32_t numero) const { return Appel(Fonction, numero); }
    explicit operator bool() const { return Appel != nullptr; }

   private:
    const void* Fonction;
    const std::uint8_t* (*Appel)(const void*, std::uint32_t);
  };

  explicit TIndexOrdonne(std::uint32_t tailleBloc = kTailleBlocParDefaut);
  TIndexOrdonne(const TIndexOrdonne& autre);
  TIndexOrdonne& operator=(const TIndexOrdonne& autre);
  TIndexOrdonne(TIndexOrdonne&&) noexcept = default;
  TIndexOrdonne& operator=(TIndexOrdonne&&) noexcept = default;
  ~TIndexOrdonne() = default;

  std::uint32_t Nombre() const { return Total; }
  std::uint32_t TailleBloc() const { return Taille; }
  std::size_t NombreBlocs() const { return Blocs.size(); }

  // The number at a rank counted from 0; rang < Nombre(). Inline while the
  // rank stays in the hint's block: a walk pays one comparison a step.
  const std::uint32_t& operator[](std::uint32_t rang) const {
    const std::uint32_t place = rang - Repere.Debut;
    if (place < Repere.Nombre) return Repere.Numeros[place];
    return Lire(rang);
  }
  // The place of the number at a rank, and how many numbers from there on
  // follow it in one piece of memory (at least 1).
  const std::uint32_t* Suite(std::uint32_t rang, std::uint32_t& nombre) const {
    const std::uint32_t* numero = &(*this)[rang];
    nombre = Repere.Nombre - (rang - Repere.Debut);
    return numero;
  }
  // Whether `numero` is at a rank of the hint's block with another number
  // after it in that block, which it then gives; the hint stays.
  bool SuivantIci(std::uint32_t rang, std::uint32_t numero, std::uint32_t& suivant) const {
    const std::uint32_t place = rang - Repere.Debut;
    if (std::uint64_t(place) + 1 >= Repere.Nombre || Repere.Numeros[place] != numero) return false;
    suivant = Repere.Numeros[place + 1];
    return true;
  }

  // The rank of the first number for which `avant` answers false, the order
  // being partitioned by it (every number it accepts comes before every number
  // it refuses); Nombre() when it accepts them all.
  template <class Avant>
  std::uint32_t PremierRang(Avant&& avant) const;
  // The same, the blocks being found on their summaries: avantResume answers
  // for a block's last number, given its summary and the number; it must
  // answer as avant would on that number's record. Without summaries, avant
  // alone is asked. Inside the block, `annoncer` is told the numbers the next
  // step may ask about, so that their records can be fetched meanwhile.
  // avantResume is handed the number where it lies, so that a caller that
  // needs it only on equal summaries reads it then, and the search touches
  // the summaries alone. A stale group met on the way is asked of `avant`, or
  // renewed from the source when one is given.
  template <class AvantResume, class Avant, class Annoncer>
  std::uint32_t PremierRang(AvantResume&& avantResume, Avant&& avant, Annoncer&& annoncer,
                            const TSource& source = {}) const;

  // Keeps summaries of `largeur` bytes from `debut` of each block's last record
  // (none when largeur is 0), taken at once for the numbers already in the
  // order; may throw std::bad_alloc.
  void DefinirResume(std::uint32_t debut, std::uint32_t largeur, const TSource& source);
  std::uint32_t DebutResume() const { return DebutResume_; }
  std::uint32_t LargeurResume() const { return Largeur; }
  // The bytes the order holds, its spare block included; for the benchmarks.
  std::size_t Octets() const;

  // Room for the next insertion; may throw std::bad_alloc, and then changes
  // nothing that the order holds.
  void Preparer();
  // Puts a number at a rank (rang <= Nombre()); allocates nothing after
  // Preparer. With summaries, the source must give every number's record, the
  // new number's included.
  void Inserer(std::uint32_t rang, std::uint32_t numero, const TSource& source = {});
  // Takes out the number at a rank (rang < Nombre()); never allocates.
  void Retirer(std::uint32_t rang, const TSource& source = {}) noexcept;
  void Vider() noexcept;
  // Holds exactly these numbers, in this order, in full blocks; may throw
  // std::bad_alloc, and then holds none. With summaries, the source must
  // give every number's record.
  void Remplir(const std::uint32_t* numeros, std::uint32_t nombre, const TSource& source = {});

  // Whether invariants 1 to 5 hold, and 7 when a source is given; for the tests.
  bool Verifier(const TSource& source = {}) const;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::uint32_t*;
    using reference = const std::uint32_t&;

    const_iterator() = default;
    const_iterator(const TIndexOrdonne* ordre, std::uint32_t rang) : Ordre(ordre), Rang(rang) {}
    reference operator*() const { return (*Ordre)[Rang]; }
    reference operator[](difference_type n) const { return (*Ordre)[std::uint32_t(difference_type(Rang) + n)]; }
    const_iterator& operator++() {
      ++Rang;
      return *this;
    }
    const_iterator operator++(int) { return {Ordre, Rang++}; }
    const_iterator& operator--() {
      --Rang;
      return *this;
    }
    const_iterator operator--(int) { return {Ordre, Rang--}; }
    const_iterator& operator+=(difference_type n) {
      Rang = std::uint32_t(difference_type(Rang) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return difference_type(a.Rang) - difference_type(b.Rang);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.Rang == b.Rang; }
    friend std::strong_ordering operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.Rang <=> b.Rang;
    }

   private:
    const TIndexOrdonne* Ordre = nullptr;
    std::uint32_t Rang = 0;
  };

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Total}; }

 private:
  struct TBloc {
    // TailleBloc places, then with summaries those of its groups, or of its
    // numbers.
    std::unique_ptr<std::uint32_t[]> Numeros;
    std::uint32_t Nombre = 0;
    mutable std::uint64_t Courants = 0;  // bit g: group g's summary is current
  };
  // The hint's block, its first rank, and a copy of its place and count, so
  // that a reading in it touches the hint alone.
  struct TRepere {
    std::size_t Bloc = kAucun;
    std::uint32_t Debut = 0;
    std::uint32_t Nombre = 0;
    const std::uint32_t* Numeros = nullptr;
  };
  static constexpr std::size_t kAucun = ~std::size_t(0);

  std::unique_ptr<std::uint32_t[]> NouveauBloc() const;
  std::uint8_t* Groupes(const TBloc& bloc) const {
    return reinterpret_cast<std::uint8_t*>(bloc.Numeros.get() + Taille);
  }
  // With a summary per number, those of the numbers, where the groups' would be.
  std::uint8_t* Cles(const TBloc& bloc) const { return Groupes(bloc); }
  // The bytes of a block's group summaries that may hold something.
  std::size_t OctetsGroupes(const TBloc& bloc) const { return std::size_t(bloc.Nombre / Pas_) * Largeur; }
  // Group `groupe` and every group after it turn stale.
  static void Perimer(const TBloc& bloc, std::uint32_t groupe) {
    bloc.Courants &= groupe >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << groupe) - 1;
  }
  void Renouveler(const TBloc& bloc, std::uint32_t groupe, const std::uint8_t* article) const {
    std::memcpy(Groupes(bloc) + std::size_t(groupe) * Largeur, article + DebutResume_, Largeur);
    bloc.Courants |= std::uint64_t(1) << groupe;
  }
  const std::uint32_t& Lire(std::uint32_t rang) const;
  // The first rank of block b.
  std::uint32_t Debut(std::size_t b) const;
  // The block holding a rank (rang < Total), with the block's first rank.
  TRepere Situer(std::uint32_t rang) const;
  TRepere Marquer(std::size_t b, std::uint32_t debut) const {
    return Repere = {b, debut, Blocs[b].Nombre, Blocs[b].Numeros.get()};
  }
  void Compter(std::size_t b, std::int32_t delta);
  void Recompter();
  void Couper(std::size_t b, const TSource& source);
  void Fusionner(std::size_t b) noexcept;
  void Enlever(std::size_t b) noexcept;
  // Block b's last number is now `numero`.
  void Dernier(std::size_t b, std::uint32_t numero, const TSource& source) noexcept;
  // A new block at b, its last number `numero`.
  void NouveauDernier(std::size_t b, std::uint32_t numero, const TSource& source) noexcept;

  std::uint32_t Taille;
  std::uint32_t Pas_;                  // a power of two
  std::uint32_t NombreGroupes;         // Taille / Pas_, at most 64
  std::uint32_t MotsGroupes = 0;       // words after the numbers of a block
  std::uint32_t Total = 0;
  std::vector<TBloc> Blocs;
  std::vector<std::uint32_t> Derniers;
  std::uint32_t DebutResume_ = 0;
  std::uint32_t Largeur = 0;
  bool ParNumero = false;  // a summary per number rather than per group
  std::vector<std::uint8_t> Resumes;
  std::vector<std::uint32_t> Arbre;  // Fenwick tree of the counts, from 1
  std::unique_ptr<std::uint32_t[]> Reserve;
  mutable TRepere Repere;
};

template <class Avant>
std::uint32_t TIndexOrdonne::PremierRang(Avant&& avant) const {
  // The first block that ends on a refused number holds the answer; the
  // numbers before its last are searched.
  const auto n = std::int32_t(Derniers.size());
  const auto b = std::size_t(BorneInferieure(0, n, [&](std::int32_t p) { return avant(Derniers[std::size_t(p)]); }));
  if (b == Derniers.size()) return Total;
  const TBloc& B = Blocs[b];
  const std::uint32_t* numeros = B.Numeros.get();
  const auto place = std::uint32_t(
      BorneInferieure(0, std::int32_t(B.Nombre) - 1, [&](std::int32_t p) { return avant(numeros[p]); }));
  std::uint32_t premier = Repere.Bloc == b ? Repere.Debut : Debut(b);
  Marquer(b, premier);
  return premier + place;
}

template <class AvantResume, class Avant, class Annoncer>
std::uint32_t TIndexOrdonne::PremierRang(AvantResume&& avantResume, Avant&& avant, Annoncer&& annoncer,
                                         const TSource& source) const {
  if (Largeur == 0) return PremierRang(avant);
  const auto n = std::int32_t(Derniers.size());
  const std::uint8_t* resumes = Resumes.data();
  const auto b = std::size_t(BorneInferieure(0, n, [&](std::int32_t p) {
    return avantResume(resumes + std::size_t(p) * Largeur, Derniers[std::size_t(p)]);
  }));
  if (b == Derniers.size()) return Total;
  const TBloc& B = Blocs[b];
  const std::uint32_t* numeros = B.Numeros.get();
  // The block's last number is refused: the places before it are searched,
  // on their own summaries when the block keeps them; else the groups ending
  // before it, then the places of the first group that ends on a refused one.
  const auto fin = std::int32_t(B.Nombre) - 1;
  std::uint32_t premier = Repere.Bloc == b ? Repere.Debut : Debut(b);
  // A block met at random lies outside the caches: the summaries the next
  // probe may read are fetched while this one compares, so that the misses of
  // one search overlap rather than follow each other.
  if (ParNumero) {
    const std::uint8_t* cles = Cles(B);
    const auto place = std::uint32_t(BorneInferieure(
        0, fin, [&](std::int32_t p) { return avantResume(cles + std::size_t(p) * Largeur, numeros[p]); },
        [&](std::int32_t p) {
          __builtin_prefetch(cles + std::size_t(p) * Largeur);
          // The number found is read next, from a line of its own.
          __builtin_prefetch(numeros + p);
        }));
    Marquer(b, premier);
    return premier + place;
  }
  const std::uint8_t* groupes = Groupes(B);
  const auto g = BorneInferieure(
      0, fin / std::int32_t(Pas_),
      [&](std::int32_t p) {
        const std::uint32_t& dernier = numeros[std::uint32_t(p + 1) * Pas_ - 1];
        if (!(B.Courants >> p & 1)) {
          if (!source) return bool(avant(dernier));
          Renouveler(B, std::uint32_t(p), source(dernier));
        }
        return bool(avantResume(groupes + std::size_t(p) * Largeur, dernier));
      },
      [&](std::int32_t p) { __builtin_prefetch(groupes + std::size_t(p) * Largeur); });
  const std::int32_t debut = g * std::int32_t(Pas_);
  const auto place = std::uint32_t(BorneInferieure(
      debut, std::min(fin, debut + std::int32_t(Pas_) - 1), [&](std::int32_t p) { return avant(numeros[p]); },
      [&](std::int32_t p) { annoncer(numeros[p]); }));
  Marquer(b, premier);
  return premier + place;
}
