#pragma once
// The serial of a record: the second 32-bit word that some planning tables
// carry, a number of their own that neither names a slot of the file nor a
// record in memory. A type of its own, so that it is never taken for an
// identifier (TIdentifiant) or a record number (TNumeroArticle).
#include <compare>
#include <cstdint>

struct TNumeroSerie {
  constexpr TNumeroSerie() = default;
  constexpr explicit TNumeroSerie(std::int32_t valeur) : Valeur(valeur) {}
  // 0 for a record that has none yet.
  std::int32_t Valeur = 0;
  friend constexpr bool operator==(TNumeroSerie a, TNumeroSerie b) = default;
  friend constexpr auto operator<=>(TNumeroSerie a, TNumeroSerie b) = default;
};
