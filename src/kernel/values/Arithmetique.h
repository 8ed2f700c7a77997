#pragma once
// Integer arithmetic that saturates instead of wrapping. 2147483647 stands for
// plus infinity and -2147483647 for minus infinity throughout the system
// (32767 and -32767 in 16 bits); -2147483648 is never produced.
#include <cstddef>
#include <cstdint>

class TMethodesMathematique {
 public:
  static constexpr std::int32_t kPlusInfini = 2147483647;
  static constexpr std::int32_t kMoinsInfini = -2147483647;
  static constexpr std::int16_t kPlusInfiniCourt = 32767;
  static constexpr std::int16_t kMoinsInfiniCourt = -32767;

  // Answers True when x ends at minus infinity, or when a sum reaching it was
  // held at the lowest finite value.
  static bool Ajouter(std::int32_t& x, std::int32_t a);
  static bool AjouterCourt(std::int16_t& x, std::int16_t a);
  static std::int32_t Multiplier(std::int32_t a, std::int32_t b);
  static std::int32_t NombreDeBits(const void* tampon, std::size_t n);
};
