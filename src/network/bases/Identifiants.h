#pragma once
// The ways a record of a planning table is named, kept apart by type so that
// no conversion between them can be skipped:
//   - its identifier, the byte offset of its slot in the table file: what
//     files and messages carry, and what the clients know;
//   - its record number, the engine's number of the record in memory:
//     1-based, reused after a deletion, known to this process alone;
//   - its second key (serial), the second 32-bit word of the record in
//     memory, which a table that numbers its records sets at creation.
// And the identifier buffer that lists identifiers in requests and answers:
// a signed 32-bit count n, then n identifiers of 32 bits (little-endian).
#include <compare>
#include <cstdint>
#include <span>
#include <vector>

struct TIdentifiant {
  constexpr TIdentifiant() = default;
  constexpr explicit TIdentifiant(std::int32_t valeur) : Valeur(valeur) {}
  // 0 for a record that has never been written to its file.
  std::int32_t Valeur = 0;
  constexpr bool Attribue() const { return Valeur != 0; }
  friend constexpr bool operator==(TIdentifiant a, TIdentifiant b) = default;
  // Compared as unsigned numbers.
  friend constexpr std::strong_ordering operator<=>(TIdentifiant a, TIdentifiant b) {
    return std::uint32_t(a.Valeur) <=> std::uint32_t(b.Valeur);
  }
};

struct TNumeroArticle {
  constexpr TNumeroArticle() = default;
  constexpr explicit TNumeroArticle(std::uint32_t valeur) : Valeur(valeur) {}
  // 0 for no record.
  std::uint32_t Valeur = 0;
  friend constexpr bool operator==(TNumeroArticle a, TNumeroArticle b) = default;
  friend constexpr auto operator<=>(TNumeroArticle a, TNumeroArticle b) = default;
};

struct TCleArticle {
  constexpr TCleArticle() = default;
  constexpr explicit TCleArticle(std::uint32_t valeur) : Valeur(valeur) {}
  std::uint32_t Valeur = 0;
  friend constexpr bool operator==(TCleArticle a, TCleArticle b) = default;
  friend constexpr auto operator<=>(TCleArticle a, TCleArticle b) = default;
};

// The buffer of the identifiers, in the order given.
std::vector<std::uint8_t> EmballerIdentifiants(std::span<const TIdentifiant> identifiants);
// The identifiers of the buffer at the start of `octets`; answers the bytes
// it takes (4 + 4n). A buffer whose count is negative or names more
// identifiers than `octets` holds is refused whole: nothing read, 0 answered.
std::size_t DeballerIdentifiants(std::span<const std::uint8_t> octets, std::vector<TIdentifiant>& identifiants);
