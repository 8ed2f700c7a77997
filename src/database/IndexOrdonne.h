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
// Invariants (Verifier checks the first five):
//  1. Every block holds from 1 to TailleBloc numbers; no order has an empty block.
//  2. Two neighbouring blocks together hold more than TailleBloc / 2 numbers,
//     so that there are at most 4 * Nombre / TailleBloc + 1 blocks.
//  3. Derniers[b] is the last number of block b.
//  4. The counts tree sums the blocks' counts; Total is their sum.
//  5. The hint, when set, names an existing block, its first rank, its place
//     and its count.
//  6. After Preparer, the next insertion allocates nothing: a spare block is
//     at hand and the vectors of blocks have room for one more.
//
// States: the hint is set by a search, a reading or a change that leaves its
// block in place, and cleared by a change that moves blocks. A reading moves
// the hint, so readers of one order do not run at the same time (as for the
// engine's own cursor and cache).
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class TIndexOrdonne {
 public:
  static constexpr std::uint32_t kTailleBlocParDefaut = 512;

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

  // The rank of the first number for which `avant` answers false, the order
  // being partitioned by it (every number it accepts comes before every number
  // it refuses); Nombre() when it accepts them all.
  template <class Avant>
  std::uint32_t PremierRang(Avant&& avant) const;

  // Room for the next insertion; may throw std::bad_alloc, and then changes
  // nothing that the order holds.
  void Preparer();
  // Puts a number at a rank (rang <= Nombre()); allocates nothing after Preparer.
  void Inserer(std::uint32_t rang, std::uint32_t numero);
  // Takes out the number at a rank (rang < Nombre()); never allocates.
  void Retirer(std::uint32_t rang) noexcept;
  void Vider() noexcept;

  // Whether invariants 1 to 5 hold; for the tests.
  bool Verifier() const;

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
    std::unique_ptr<std::uint32_t[]> Numeros;  // TailleBloc places
    std::uint32_t Nombre = 0;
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

  std::unique_ptr<std::uint32_t[]> NouveauBloc();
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
  void Couper(std::size_t b);
  void Fusionner(std::size_t b) noexcept;
  void Enlever(std::size_t b) noexcept;

  std::uint32_t Taille;
  std::uint32_t Total = 0;
  std::vector<TBloc> Blocs;
  std::vector<std::uint32_t> Derniers;
  std::vector<std::uint32_t> Arbre;  // Fenwick tree of the counts, from 1
  std::unique_ptr<std::uint32_t[]> Reserve;
  mutable TRepere Repere;
};

template <class Avant>
std::uint32_t TIndexOrdonne::PremierRang(Avant&& avant) const {
  // The first block that ends on a refused number holds the answer; the
  // numbers before its last are searched.
  auto bloc = std::partition_point(Derniers.begin(), Derniers.end(),
                                   [&](const std::uint32_t& numero) { return avant(numero); });
  if (bloc == Derniers.end()) return Total;
  auto b = std::size_t(bloc - Derniers.begin());
  const TBloc& B = Blocs[b];
  const std::uint32_t* debut = B.Numeros.get();
  const std::uint32_t* place =
      std::partition_point(debut, debut + B.Nombre - 1, [&](const std::uint32_t& numero) { return avant(numero); });
  std::uint32_t premier = Repere.Bloc == b ? Repere.Debut : Debut(b);
  Marquer(b, premier);
  return premier + std::uint32_t(place - debut);
}
