#pragma once
// The reader of a command's parameter bytes. Every read is bounded by the
// bytes that remain: a read that does not fit fails, reads nothing, and
// leaves the reader failed, so that every later read fails too. A command
// reads all its parameters first and changes nothing unless the reader
// ends sound, so that a short or malformed request answers False and
// changes nothing.
//
// Invariants:
//   1. Position() <= the size of the bytes.
//   2. Once failed, the reader stays failed and its position no longer moves.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/values/ShortString.h"
#include "network/bases/Identifiants.h"

class TLecteurParametres {
 public:
  explicit TLecteurParametres(std::span<const std::uint8_t> octets) : octets_(octets) {}
  // The parameter bytes of a command, as the dispatcher hands them: none
  // when the pointer is null.
  TLecteurParametres(std::uint32_t taille, const std::uint8_t* parametre)
      : octets_(parametre ? std::span<const std::uint8_t>(parametre, taille) : std::span<const std::uint8_t>()) {}

  bool Octet(std::uint8_t& valeur);
  bool Entier(std::int32_t& valeur);
  bool Cardinal(std::uint32_t& valeur);
  bool Reel(double& valeur);
  // n raw bytes, as they stand (a record in its file form).
  bool Octets(std::size_t n, std::span<const std::uint8_t>& octets);
  // A length byte, then that many characters, all of which must be present;
  // a text longer than the field is cut to its capacity.
  template <std::size_t N>
  bool ChaineCourte(TShortString<N>& chaine) {
    std::string_view texte;
    if (!ChaineCourte(texte)) return false;
    chaine.Affecter(texte);
    return true;
  }
  // The same, the text as it stands, for a field whose capacity is known
  // only at run time.
  bool ChaineCourte(std::string_view& texte);
  // A count, then that many identifiers; a negative count or one that does
  // not fit the bytes that remain fails.
  bool Identifiants(std::vector<TIdentifiant>& identifiants);

  bool Echec() const { return echec_; }
  std::size_t Position() const { return position_; }
  std::size_t Restants() const { return octets_.size() - position_; }

 private:
  // The next n bytes, or none (and the reader failed) when fewer remain.
  const std::uint8_t* Prendre(std::size_t n);

  std::span<const std::uint8_t> octets_;
  std::size_t position_ = 0;
  bool echec_ = false;
};
