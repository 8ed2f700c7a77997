#pragma once
// What the course commands share of week sets: a set less another, the
// count of its weeks, and a set read from a request's block (the weeks beyond
// 1 to 52 mean nothing).
#include <cstdint>
#include <cstring>
#include <span>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"

namespace semaines_commandes {

using Semaines = TypeDomaineHebdomadaire;

inline Semaines Moins(const Semaines& a, const Semaines& b) { return a.Moins(b); }
inline std::int32_t Compte(const Semaines& s) { return TMethodesDomaine::NombreSemaines(s); }

inline bool LireSemaines(TLecteurParametres& lecteur, Semaines& semaines) {
  std::span<const std::uint8_t> octets;
  if (!lecteur.Octets(7, octets)) return false;
  std::memcpy(semaines.Octets, octets.data(), 7);
  semaines = InterSemaines(semaines, Semaines::Tous());
  return true;
}

}  // namespace semaines_commandes
