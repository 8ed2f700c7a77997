#pragma once
// The unavailability records of courses and resources as their files hold
// them, for the tests that lay those files out by hand.
#include <cstring>

#include "OutilsCours.h"
#include "planning/tables/Disponibilite.h"

namespace essai_cours {

// A record's 24 bytes: the element's identifier, the kind, three unused
// bytes, the first and the last place, the weeks, one unused byte.
inline OctetsV FormeIndisponibilite(std::int32_t element, std::uint8_t genre, std::int32_t premiere,
                                    std::int32_t derniere, const Semaines& semaines) {
  OctetsV f(kTailleFormeDisponibilite, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), element);
  f[4] = genre;
  EcrirePetitBoutiste<std::int32_t>(f.data() + 8, premiere);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 12, derniere);
  std::memcpy(f.data() + 16, semaines.Octets, 7);
  return f;
}

}  // namespace essai_cours
