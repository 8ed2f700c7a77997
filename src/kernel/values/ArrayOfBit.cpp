/*
 * Keeps a resizable row of bits in 32-bit words, lowest bit first, with searches, counts, and
 * insertion or removal that shifts the bits above. Whole words are skipped or counted at once
 * where possible. SupprimerBit and InsererBit leave the size unchanged.
 */
#include "kernel/values/ArrayOfBit.h"

#include <bit>

VR_CLASSE_IMPL(TArrayOfBit)

void TArrayOfBit::SetTaille(std::int32_t taille) {
  if (taille < 0) taille = 0;
  std::size_t mots = (std::size_t(taille) + 31) / 32;
  if (mots != mots_.size()) mots_.resize(mots, 0);
  // Clears the bits cut off in the last word, which would reappear on growing again: shrinking
  // from 40 to 35 keeps its low 3 bits.
  if (taille < taille_ && taille % 32 != 0) mots_.back() &= (BitSet(1) << (taille % 32)) - 1;
  taille_ = taille;
}

void TArrayOfBit::DefinirBit(std::int32_t index, bool valeur) {
  BitSet masque = BitSet(1) << (index % 32);
  BitSet& mot = mots_[std::size_t(index) / 32];
  mot = valeur ? (mot | masque) : (mot & ~masque);
}

std::int32_t TArrayOfBit::PremierBitNul() const {
  for (std::size_t m = 0; m < mots_.size(); ++m) {
    if (mots_[m] == 0xFFFFFFFFu) continue;
    std::int32_t i = std::int32_t(m * 32) + std::countr_one(mots_[m]);
    return i < taille_ ? i : taille_;
  }
  return taille_;
}

std::int32_t TArrayOfBit::DernierBitMis() const {
  for (std::size_t m = mots_.size(); m-- > 0;)
    if (mots_[m] != 0) return std::int32_t(m * 32) + 31 - std::countl_zero(mots_[m]);
  return -1;
}

std::int32_t TArrayOfBit::NiemeBitMis(std::int32_t n) const {
  // n counts from 1. Too few set bits answer the size, not -1.
  if (n < 1) return -1;
  for (std::size_t m = 0; m < mots_.size(); ++m) {
    BitSet mot = mots_[m];
    std::int32_t compte = std::popcount(mot);
    if (compte < n) {
      n -= compte;
      continue;
    }
    for (int b = 0;; ++b) {
      // Ends without a bound on b, since this word holds at least n set bits.
      if ((mot >> b) & 1u && --n == 0) {
        std::int32_t i = std::int32_t(m * 32) + b;
        return i < taille_ ? i : taille_;
      }
    }
  }
  return taille_;
}

std::int32_t TArrayOfBit::NiemeBitNulApres(std::int32_t n, std::int32_t index) const {
  std::int32_t debut = index + 1;
  if (n < 1 || debut < 0 || debut >= taille_) return -1;
  for (std::int32_t i = debut; i < taille_;) {
    BitSet mot = mots_[std::size_t(i) / 32];
    // A full word can be skipped only from its first bit.
    if (i % 32 == 0 && mot == 0xFFFFFFFFu) {
      i += 32;
      continue;
    }
    if (!((mot >> (i % 32)) & 1u) && --n == 0) return i;
    ++i;
  }
  return -1;
}

void TArrayOfBit::SupprimerBit(std::int32_t index) {
  std::size_t m = std::size_t(index) / 32;
  if (m >= mots_.size()) return;
  int b = index % 32;
  BitSet bas = mots_[m] & ((BitSet(1) << b) - 1);
  // Removing bit 1 of 1101 joins 1 and 110 into 111. Bit 31 is apart because shifting by 32 is
  // undefined.
  BitSet haut = b == 31 ? 0 : (mots_[m] >> (b + 1)) << b;
  mots_[m] = bas | haut;
  for (std::size_t k = m + 1; k < mots_.size(); ++k) {
    mots_[k - 1] |= (mots_[k] & 1u) << 31;
    mots_[k] >>= 1;
  }
}

void TArrayOfBit::InsererBit(std::int32_t index) {
  std::size_t m = std::size_t(index) / 32;
  if (m >= mots_.size()) return;
  // Runs from the top down so that each carry comes from a word not yet shifted.
  for (std::size_t k = mots_.size() - 1; k > m; --k) mots_[k] = (mots_[k] << 1) | (mots_[k - 1] >> 31);
  int b = index % 32;
  BitSet bas = mots_[m] & ((BitSet(1) << b) - 1);
  BitSet haut = b == 31 ? 0 : (mots_[m] >> b) << (b + 1);
  mots_[m] = bas | haut;
}

std::int32_t TArrayOfBit::CompterBitsMis(std::int32_t premier, std::int32_t dernier) const {
  if (mots_.empty()) return 0;
  if (premier == kBorne) premier = 0;
  if (dernier == kBorne) dernier = taille_ - 1;
  if (premier < 0 || dernier < premier) return 0;
  std::size_t motDernier = std::size_t(dernier) / 32;
  if (motDernier >= mots_.size()) motDernier = mots_.size() - 1, dernier = std::int32_t(motDernier * 32 + 31);
  std::int32_t total = 0;
  for (std::size_t m = std::size_t(premier) / 32; m <= motDernier; ++m) {
    BitSet mot = mots_[m];
    // Both ends are included: for 5 to 9, this clears bits 0 to 4 and the next mask those above 9.
    if (m == std::size_t(premier) / 32) mot &= ~BitSet(0) << (premier % 32);
    if (m == motDernier) mot &= ~BitSet(0) >> (31 - dernier % 32);
    total += std::popcount(mot);
  }
  return total;
}
