/*
 * Decodes little-endian numbers, raw runs, counted texts and identifier lists from one run of
 * bytes, front to back. Prendre checks and advances for the numbers, runs and texts, while the
 * identifier list tests echec_ and moves position_ itself. Output arguments are set only after the
 * bytes were obtained, and the spans and texts handed out point into the source bytes.
 */
#include "planning/base/LecteurParametres.h"

#include <cstring>

#include "platform/rtl/PetitBoutiste.h"

const std::uint8_t* TLecteurParametres::Prendre(std::size_t n) {
  // Comparing n with what remains, rather than adding it to position_ first, cannot overflow
  // however large n is.
  if (echec_ || n > Restants()) {
    echec_ = true;
    return nullptr;
  }
  const std::uint8_t* debut = octets_.data() + position_;
  position_ += n;
  return debut;
}

bool TLecteurParametres::Octet(std::uint8_t& valeur) {
  const std::uint8_t* p = Prendre(1);
  if (!p) return false;
  valeur = *p;
  return true;
}

bool TLecteurParametres::Entier(std::int32_t& valeur) {
  const std::uint8_t* p = Prendre(4);
  if (!p) return false;
  valeur = LirePetitBoutiste<std::int32_t>(p);
  return true;
}

bool TLecteurParametres::Cardinal(std::uint32_t& valeur) {
  const std::uint8_t* p = Prendre(4);
  if (!p) return false;
  valeur = LirePetitBoutiste<std::uint32_t>(p);
  return true;
}

bool TLecteurParametres::Reel(double& valeur) {
  const std::uint8_t* p = Prendre(8);
  if (!p) return false;
  std::uint64_t bits = LirePetitBoutiste<std::uint64_t>(p);
  std::memcpy(&valeur, &bits, sizeof valeur);
  return true;
}

bool TLecteurParametres::Octets(std::size_t n, std::span<const std::uint8_t>& octets) {
  const std::uint8_t* p = Prendre(n);
  if (!p) return false;
  octets = std::span<const std::uint8_t>(p, n);
  return true;
}

bool TLecteurParametres::ChaineCourte(std::string_view& texte) {
  const std::size_t debut = position_;
  std::uint8_t longueur = 0;
  if (!Octet(longueur)) return false;
  const std::uint8_t* p = Prendre(longueur);
  if (!p) {
    // With bytes 05 41 42, five characters do not fit: the position goes back from 1 to 0, yet the
    // reader stays failed.
    position_ = debut;
    return false;
  }
  texte = std::string_view(reinterpret_cast<const char*>(p), longueur);
  return true;
}

bool TLecteurParametres::Identifiants(std::vector<TIdentifiant>& identifiants) {
  if (echec_) return false;
  const std::size_t lus = DeballerIdentifiants(octets_.subspan(position_), identifiants);
  if (lus == 0) {
    echec_ = true;
    return false;
  }
  position_ += lus;
  return true;
}
