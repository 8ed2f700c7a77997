#pragma once
// Week sets as 64-bit masks inside the placement engine: bit w stands for
// week w (1 to 52), exactly the 7-byte image of the records read as a
// little-endian integer, so the conversion at the engine's edges is a copy.
#include <bit>
#include <cstdint>
#include <cstring>

#include "kernel/values/DomaineHebdomadaire.h"

using TMasqueSemaines = std::uint64_t;
static_assert(std::endian::native == std::endian::little, "the 7-byte week image is read as a little-endian integer");

// Weeks 1 to 52.
inline constexpr TMasqueSemaines kToutesSemaines = ((TMasqueSemaines(1) << 53) - 1) & ~TMasqueSemaines(1);

inline TMasqueSemaines MasqueDe(const TypeDomaineHebdomadaire& d) {
  TMasqueSemaines m = 0;
  std::memcpy(&m, d.Octets, sizeof d.Octets);
  return m & kToutesSemaines;
}

inline TypeDomaineHebdomadaire DomaineDe(TMasqueSemaines m) {
  TypeDomaineHebdomadaire d{};
  m &= kToutesSemaines;
  for (std::size_t k = 0; k < sizeof d.Octets; ++k) d.Octets[k] = std::uint8_t(m >> (8 * k));
  return d;
}

inline int NombreSemainesMasque(TMasqueSemaines m) { return std::popcount(m); }

// The calls f(w) for every week of the mask, in increasing order.
template <class F>
inline void PourChaqueSemaine(TMasqueSemaines m, F&& f) {
  while (m) {
    const int w = std::countr_zero(m);
    m &= m - 1;
    f(w);
  }
}

// The first n weeks of the mask.
inline TMasqueSemaines PremieresSemainesMasque(TMasqueSemaines m, int n) {
  TMasqueSemaines r = 0;
  while (m && n-- > 0) {
    const TMasqueSemaines bas = m & (~m + 1);
    r |= bas;
    m &= m - 1;
  }
  return r;
}
