/*
 * Searches and updates a bit set of free numbers topped by summary levels. Premier and Dernier go
 * down from the top word to level 0, while Ajouter and Retirer climb from level 0 and stop once
 * the level above needs no change. Neither of those two checks the range, so Reserver must have
 * covered the number before.
 */
#include "database/NumerosLibres.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// The level above `dessous`: one bit per word of it.
std::vector<std::uint64_t> Resumer(const std::vector<std::uint64_t>& dessous) {
  // The division rounds up: 64 words below need 1 word here, 65 need 2.
  std::vector<std::uint64_t> dessus((dessous.size() + 63) / 64);
  for (std::size_t m = 0; m < dessous.size(); ++m) {
    if (dessous[m] != 0) dessus[m / 64] |= std::uint64_t(1) << (m % 64);
  }
  return dessus;
}

}  // namespace

std::uint32_t TNumerosLibres::Premier() const {
  // With 4166 alone free and three levels, the top word has bit 1, so mot is 1; word 1 of the
  // middle level has bit 1, so mot is 65; word 65 of level 0 has bit 6, and 65 * 64 + 6 is 4166.
  std::size_t mot = 0;
  for (std::size_t i = Niveaux.size() - 1; i > 0; --i)
    mot = mot * 64 + std::size_t(std::countr_zero(Niveaux[i][mot]));
  return std::uint32_t(mot * 64 + std::size_t(std::countr_zero(Niveaux[0][mot])));
}

std::uint32_t TNumerosLibres::Dernier() const {
  std::size_t mot = 0;
  for (std::size_t i = Niveaux.size() - 1; i > 0; --i)
    mot = mot * 64 + std::size_t(63 - std::countl_zero(Niveaux[i][mot]));
  return std::uint32_t(mot * 64 + std::size_t(63 - std::countl_zero(Niveaux[0][mot])));
}

void TNumerosLibres::Reserver(std::uint32_t numero) {
  const std::size_t voulu = std::size_t(numero) / 64 + 1;
  const std::size_t actuel = Niveaux.empty() ? 0 : Niveaux[0].size();
  if (voulu <= actuel) return;
  // Doubling keeps the cost of growing constant per number on average; the
  // upper levels are built again from level 0.
  std::vector<std::vector<std::uint64_t>> niveaux;
  niveaux.push_back(actuel == 0 ? std::vector<std::uint64_t>() : Niveaux[0]);
  // With 2 words held, number 130 needs 3 and gets 4, while number 1000 needs 16 and gets 16.
  niveaux[0].resize(std::max(voulu, 2 * actuel));
  while (niveaux.back().size() > 1) niveaux.push_back(Resumer(niveaux.back()));
  // The new levels are built aside and moved in last, so a failed allocation leaves the old ones
  // whole.
  Niveaux = std::move(niveaux);
}

void TNumerosLibres::Ajouter(std::uint32_t numero) noexcept {
  std::size_t place = numero;
  for (auto& niveau : Niveaux) {
    std::uint64_t& mot = niveau[place / 64];
    const bool etaitVide = mot == 0;
    const std::uint64_t bit = std::uint64_t(1) << (place % 64);
    if (&niveau == &Niveaux[0]) {
      if ((mot & bit) != 0) return;
      Compte += 1;
    }
    mot |= bit;
    // A word that already had a bit set is already marked above.
    if (!etaitVide) return;
    // The index of the word becomes the index of its bit in the level above.
    place /= 64;
  }
}

void TNumerosLibres::Retirer(std::uint32_t numero) noexcept {
  std::size_t place = numero;
  for (auto& niveau : Niveaux) {
    std::uint64_t& mot = niveau[place / 64];
    const std::uint64_t bit = std::uint64_t(1) << (place % 64);
    if (&niveau == &Niveaux[0]) {
      if ((mot & bit) == 0) return;
      Compte -= 1;
    }
    mot &= ~bit;
    // A word that keeps a bit set stays marked above.
    if (mot != 0) return;
    place /= 64;
  }
}

std::vector<std::uint32_t> TNumerosLibres::Lister() const {
  std::vector<std::uint32_t> numeros;
  numeros.reserve(Compte);
  if (Niveaux.empty()) return numeros;
  for (std::size_t m = 0; m < Niveaux[0].size(); ++m) {
    // Clearing the lowest set bit each time visits set bits only: 1010 in binary gives bit 1, then
    // bit 3.
    for (std::uint64_t mot = Niveaux[0][m]; mot != 0; mot &= mot - 1)
      numeros.push_back(std::uint32_t(m * 64 + std::size_t(std::countr_zero(mot))));
  }
  return numeros;
}

bool TNumerosLibres::Verifier() const {
  if (Niveaux.empty()) return Compte == 0;
  if (Niveaux.back().size() != 1) return false;
  std::uint64_t compte = 0;
  for (std::uint64_t mot : Niveaux[0]) compte += std::uint64_t(std::popcount(mot));
  if (compte != Compte) return false;
  for (std::size_t i = 0; i + 1 < Niveaux.size(); ++i) {
    if (Resumer(Niveaux[i]) != Niveaux[i + 1]) return false;
  }
  return true;
}
