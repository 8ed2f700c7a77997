#pragma once
// A growable bit array in 32-bit words (the occupancy map of the arrays), and
// the class methods that see an array of BitSet words as one long set.
#include <cstdint>
#include <vector>

#include "kernel/objects/Objet.h"

// Elements 0 to 31 of a set held in one word: bit n is element n.
using BitSet = std::uint32_t;

class TMethodesBitSet {
 public:
  // Element n lives in word n div 32, bit n mod 32; the caller sizes the array.
  static void Inclure(std::uint16_t n, BitSet* ensemble) { ensemble[n / 32] |= BitSet(1) << (n % 32); }
  static bool Contient(std::uint16_t n, const BitSet* ensemble) { return (ensemble[n / 32] >> (n % 32)) & 1u; }
};

class TArrayOfBit : public TObject {
  VR_CLASSE(TArrayOfBit, TObject)
  // As a first or last index of CompterBitsMis: the start or the end of the array.
  static constexpr std::int32_t kBorne = INT32_MIN;

  explicit TArrayOfBit(std::int32_t taille = 0) { SetTaille(taille); }

  std::int32_t GetTaille() const { return taille_; }
  // Bits above the new size are cleared, so that a later growth shows no
  // stale members.
  void SetTaille(std::int32_t taille);
  std::int32_t NombreMots() const { return std::int32_t(mots_.size()); }
  const std::vector<BitSet>& Mots() const { return mots_; }

  bool Bit(std::int32_t index) const { return (mots_[std::size_t(index) / 32] >> (index % 32)) & 1u; }
  void DefinirBit(std::int32_t index, bool valeur);

  std::int32_t PremierBitNul() const;
  std::int32_t DernierBitMis() const;
  std::int32_t NiemeBitMis(std::int32_t n) const;
  std::int32_t NiemeBitNulApres(std::int32_t n, std::int32_t index) const;
  void SupprimerBit(std::int32_t index);
  void InsererBit(std::int32_t index);
  std::int32_t CompterBitsMis(std::int32_t premier, std::int32_t dernier) const;

 private:
  std::vector<BitSet> mots_;
  std::int32_t taille_ = 0;
};
