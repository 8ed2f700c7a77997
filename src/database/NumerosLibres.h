#pragma once
// The free record numbers of a table engine: the numbers below the highest in
// use that no record holds. A new record takes the lowest of them, a deleted
// record gives its number back, and deleting the highest record drops the
// free numbers just below it. Each of these, and the question whether a
// number is free, costs time logarithmic in the numbers' range (a few word
// reads), whatever the count of free numbers: no list is moved.
//
// One bit per number, set when the number is free, in words of 64 (level 0);
// above them, levels of words whose bit k says whether word k of the level
// below has any bit set, up to a level of one word.
//
// Invariants (Verifier checks them):
//  1. Level 0 covers the numbers 0 to Portee() - 1; a number beyond is not free.
//  2. Bit k of word m at level i + 1 is set exactly when word 64 * m + k of
//     level i is not zero; the top level holds one word.
//  3. Compte is the count of bits set at level 0.
#include <cstdint>
#include <vector>

class TNumerosLibres {
 public:
  std::uint32_t Nombre() const { return Compte; }
  // How many numbers the levels cover.
  std::uint64_t Portee() const { return std::uint64_t(Niveaux.empty() ? 0 : Niveaux[0].size()) * 64; }
  bool Contient(std::uint32_t numero) const {
    const std::size_t mot = numero / 64;
    return !Niveaux.empty() && mot < Niveaux[0].size() && (Niveaux[0][mot] >> (numero % 64) & 1) != 0;
  }
  // The lowest and the highest free number; Nombre() > 0.
  std::uint32_t Premier() const;
  std::uint32_t Dernier() const;

  // Room for `numero`, so that adding it allocates nothing; may throw
  // std::bad_alloc, and then changes nothing.
  void Reserver(std::uint32_t numero);
  // Marks a number free; numero < Portee().
  void Ajouter(std::uint32_t numero) noexcept;
  // Marks a number in use; numero < Portee().
  void Retirer(std::uint32_t numero) noexcept;

  // The free numbers in increasing order.
  std::vector<std::uint32_t> Lister() const;
  bool Verifier() const;

 private:
  std::vector<std::vector<std::uint64_t>> Niveaux;
  std::uint32_t Compte = 0;
};
