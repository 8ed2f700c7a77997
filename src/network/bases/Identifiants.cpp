/*
 * Packs record identifiers into a counted buffer and unpacks them, checking the count against the
 * bytes present before any room is reserved.
 */
#include "network/bases/Identifiants.h"

#include "platform/rtl/PetitBoutiste.h"

std::vector<std::uint8_t> EmballerIdentifiants(std::span<const TIdentifiant> identifiants) {
  std::vector<std::uint8_t> tampon(4 + 4 * identifiants.size());
  EcrirePetitBoutiste<std::int32_t>(tampon.data(), std::int32_t(identifiants.size()));
  std::uint8_t* d = tampon.data() + 4;
  for (TIdentifiant identifiant : identifiants) {
    EcrirePetitBoutiste<std::int32_t>(d, identifiant.Valeur);
    d += 4;
  }
  return tampon;
}

std::size_t DeballerIdentifiants(std::span<const std::uint8_t> octets, std::vector<TIdentifiant>& identifiants) {
  identifiants.clear();
  if (octets.size() < 4) return 0;
  const auto n = LirePetitBoutiste<std::int32_t>(octets.data());
  // Dividing the room rather than multiplying the count cannot overflow: 12 bytes hold (12 - 4) /
  // 4 = 2 identifiers, so a count of 3 is refused.
  if (n < 0 || std::size_t(n) > (octets.size() - 4) / 4) return 0;
  identifiants.reserve(std::size_t(n));
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    identifiants.emplace_back(LirePetitBoutiste<std::int32_t>(octets.data() + 4 + 4 * i));
  return 4 + 4 * std::size_t(n);
}
