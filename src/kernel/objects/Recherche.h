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
#include <concepts>
#include <cstdint>

// The first position of [debut, fin) whose element does not come before the
// sought one; fin when all of them do. Before each probe, `annoncer` is told
// the positions the next probe may take, so that a caller whose elements lie
// far apart in memory can fetch both while this one compares.
template <class Avant, class Annoncer>
  requires std::invocable<Annoncer&, std::int32_t>
std::int32_t BorneInferieure(std::int32_t debut, std::int32_t fin, Avant&& avant, Annoncer&& annoncer) {
  // std::partition_point's halving, over positions rather than iterators
  // (the ranges form over an iota view does not build with every compiler
  // the project supports).
  std::int32_t premier = debut;
  std::int32_t n = fin > debut ? fin - debut : 0;
  while (n > 0) {
    const std::int32_t moitie = n / 2;
    const std::int32_t milieu = premier + moitie;
    if (moitie > 0) annoncer(premier + moitie / 2);
    if (n - moitie - 1 > 0) annoncer(milieu + 1 + (n - moitie - 1) / 2);
    if (avant(milieu)) {
      premier = milieu + 1;
      n -= moitie + 1;
    } else {
      n = moitie;
    }
  }
  return premier;
}

template <class Avant>
std::int32_t BorneInferieure(std::int32_t debut, std::int32_t fin, Avant&& avant) {
  return BorneInferieure(debut, fin, avant, [](std::int32_t) {});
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
