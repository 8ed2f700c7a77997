#pragma once
// The one search of every sorted structure. A structure names positions by
// integers (0-based ranks, 1-based places, indexes of slot numbers), so the
// search runs over positions and the caller says, for a position, whether the
// element there comes before the one sought. The caller's predicate carries
// both its comparison and its tie rule:
//   first equal / insertion before the equals: element < sought;
//   after the equals (insertion keeping arrival order): !(sought < element),
//   the last equal being the position just before that.
// The predicate must be true on a prefix of the range and false after it,
// which any sorted range gives; the search then probes O(log n) positions.
#include <algorithm>
#include <cstdint>
#include <ranges>

// The first position of [debut, fin) whose element does not come before the
// sought one; fin when all of them do.
template <class Avant>
std::int32_t BorneInferieure(std::int32_t debut, std::int32_t fin, Avant&& avant) {
  if (fin <= debut) return debut;
  const auto positions = std::views::iota(debut, fin);
  const auto it = std::ranges::partition_point(positions, [&](std::int32_t p) { return bool(avant(p)); });
  return debut + std::int32_t(it - positions.begin());
}

// Tie rules for a three-way comparison of the sought element against the
// element at a position (negative: sought first).
enum class Egaux : std::uint8_t {
  Premier,  // the first equal element, or where the sought one would go
  Apres,    // just after the last equal element
};

template <class Comparer>
std::int32_t BorneInferieure(std::int32_t debut, std::int32_t fin, Comparer&& comparer, Egaux regle) {
  if (regle == Egaux::Premier) return BorneInferieure(debut, fin, [&](std::int32_t p) { return comparer(p) > 0; });
  return BorneInferieure(debut, fin, [&](std::int32_t p) { return comparer(p) >= 0; });
}
