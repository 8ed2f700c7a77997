/*
 * Adds and multiplies integers, holding results at the infinities instead of overflowing, and
 * counts the bits set in a buffer. The methods are static and keep no state; the additions change
 * x in place.
 */
#include "kernel/values/Arithmetique.h"

#include <bit>

bool TMethodesMathematique::Ajouter(std::int32_t& x, std::int32_t a) {
  // An infinite x wins over a, whereas AjouterCourt lets an infinite a win.
  if (x == kPlusInfini || x == kMoinsInfini) return x == kMoinsInfini;
  if (a == kPlusInfini || a == kMoinsInfini) {
    x = a;
    return x == kMoinsInfini;
  }
  if (x >= 0) {
    x = (a >= 0 && x > kPlusInfini - a) ? kPlusInfini : x + a;
    return false;
  }
  // With x = -2147483640 and a = -10, 7 <= 10 holds, so x stops at -2147483646.
  if (a < 0 && std::int64_t(x) + kPlusInfini <= -std::int64_t(a)) {
    x = kMoinsInfini + 1;
    return true;
  }
  x += a;
  return false;
}

bool TMethodesMathematique::AjouterCourt(std::int16_t& x, std::int16_t a) {
  if (a == kPlusInfiniCourt || a == kMoinsInfiniCourt) {
    x = a;
    return x == kMoinsInfiniCourt;
  }
  if (x == kPlusInfiniCourt || x == kMoinsInfiniCourt) return x == kMoinsInfiniCourt;
  if (x >= 0) {
    x = (a >= 0 && x > kPlusInfiniCourt - a) ? kPlusInfiniCourt : std::int16_t(x + a);
    return false;
  }
  if (a < 0 && x + kPlusInfiniCourt <= -a) {
    x = kMoinsInfiniCourt + 1;
    return true;
  }
  x = std::int16_t(x + a);
  return false;
}

std::int32_t TMethodesMathematique::Multiplier(std::int32_t a, std::int32_t b) {
  if (a == 0) return 0;
  std::int64_t absA = a < 0 ? -std::int64_t(a) : a;
  std::int64_t absB = b < 0 ? -std::int64_t(b) : b;
  std::int64_t m = kPlusInfini / absA;
  // An infinite a makes m 1, so only b = 0 escapes saturation and gives 0.
  if (absB < m) return std::int32_t(std::int64_t(a) * b);
  return ((a >= 0) == (b >= 0)) ? kPlusInfini : kMoinsInfini;
}

std::int32_t TMethodesMathematique::NombreDeBits(const void* tampon, std::size_t n) {
  const auto* octets = static_cast<const std::uint8_t*>(tampon);
  std::int32_t total = 0;
  for (std::size_t i = 0; i < n; ++i) total += std::popcount(octets[i]);
  return total;
}
