/*
 * Exercises a resizable bit array stored in 32-bit words, then the static helpers that work on a
 * bare array of such words. Each test sets bits at chosen positions and reads them back through
 * counts, searches or single-bit reads. Positions start at 0, and many of them sit around 31, 32
 * and 63, where an operation has to carry from one word to the next.
 */
#include "kernel/values/ArrayOfBit.h"

#include <gtest/gtest.h>

namespace {

TArrayOfBit* AvecBits(TArrayOfBit& a, std::initializer_list<std::int32_t> bits) {
  for (auto b : bits) a.DefinirBit(b, true);
  return &a;
}

}  // namespace

TEST(ArrayOfBit, CompteDesBitsDansUnePlage) {
  TArrayOfBit a(64);
  for (int i = 0; i < 32; ++i) a.DefinirBit(i, true);
  // Both ends of the range are included: 0 to 5 covers six bits, and 30 to 40 finds only 30 and
  // 31. Passing kBorne twice counts the whole array.
  EXPECT_EQ(a.CompterBitsMis(0, 5), 6);
  EXPECT_EQ(a.CompterBitsMis(30, 40), 2);
  EXPECT_EQ(a.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 32);
  a.DefinirBit(63, true);
  EXPECT_EQ(a.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 33);
  EXPECT_EQ(a.CompterBitsMis(32, 62), 0);
  TArrayOfBit vide;
  EXPECT_EQ(vide.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 0);
}

TEST(ArrayOfBit, RecherchesDeBits) {
  TArrayOfBit a(70);
  // Ranks start at 1. A rank beyond the set bits gives the size, 70, while rank 0 gives -1.
  EXPECT_EQ(a.NiemeBitMis(1), 70);
  EXPECT_EQ(a.NiemeBitMis(0), -1);
  EXPECT_EQ(a.DernierBitMis(), -1);
  EXPECT_EQ(a.PremierBitNul(), 0);
  AvecBits(a, {3, 40, 65});
  EXPECT_EQ(a.NiemeBitMis(1), 3);
  EXPECT_EQ(a.NiemeBitMis(2), 40);
  EXPECT_EQ(a.NiemeBitMis(3), 65);
  EXPECT_EQ(a.NiemeBitMis(4), 70);
  EXPECT_EQ(a.DernierBitMis(), 65);
  for (int i = 0; i < 35; ++i) a.DefinirBit(i, true);
  EXPECT_EQ(a.PremierBitNul(), 35);
  // The search starts strictly after the given position, so from 68 the first clear bit is 69.
  // Failure gives -1 here, whereas PremierBitNul on a full array gives the size.
  EXPECT_EQ(a.NiemeBitNulApres(1, 10), 35);
  EXPECT_EQ(a.NiemeBitNulApres(2, 10), 36);
  EXPECT_EQ(a.NiemeBitNulApres(1, 68), 69);
  EXPECT_EQ(a.NiemeBitNulApres(2, 68), -1);
  EXPECT_EQ(a.NiemeBitNulApres(1, 69), -1);
  EXPECT_EQ(a.NiemeBitNulApres(0, 10), -1);
  TArrayOfBit plein(5);
  for (int i = 0; i < 5; ++i) plein.DefinirBit(i, true);
  EXPECT_EQ(plein.PremierBitNul(), 5);
}

TEST(ArrayOfBit, ReductionEffaceLesBitsAuDelaDeLaTaille) {
  TArrayOfBit a(32);
  AvecBits(a, {2, 20, 31});
  a.SetTaille(10);
  EXPECT_EQ(a.DernierBitMis(), 2);
  // Growing again must not bring back bits 20 and 31, so the shrink has to clear them inside the
  // word that is kept.
  a.SetTaille(32);
  EXPECT_FALSE(a.Bit(20));
  EXPECT_FALSE(a.Bit(31));
  EXPECT_EQ(a.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 1);
  a.SetTaille(100);
  EXPECT_EQ(a.NombreMots(), 4);
  EXPECT_EQ(a.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 1);
}

TEST(ArrayOfBit, SuppressionEtInsertionDecalentLesBitsSuivants) {
  TArrayOfBit a(64);
  AvecBits(a, {1, 5, 31, 32, 63});
  // Bits 31, 32 and 63 move down to 30, 31 and 62, and a clear bit enters at 63.
  a.SupprimerBit(5);
  EXPECT_TRUE(a.Bit(1));
  EXPECT_FALSE(a.Bit(5));
  EXPECT_TRUE(a.Bit(30));
  EXPECT_TRUE(a.Bit(31));
  EXPECT_TRUE(a.Bit(62));
  EXPECT_FALSE(a.Bit(63));
  EXPECT_EQ(a.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 4);
  a.InsererBit(5);
  EXPECT_FALSE(a.Bit(5));
  EXPECT_TRUE(a.Bit(31));
  EXPECT_TRUE(a.Bit(32));
  EXPECT_TRUE(a.Bit(63));
  EXPECT_EQ(a.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 4);
  a.InsererBit(0);  // the top bit of the last word is lost
  EXPECT_TRUE(a.Bit(2));
  EXPECT_EQ(a.CompterBitsMis(TArrayOfBit::kBorne, TArrayOfBit::kBorne), 3);
  a.SupprimerBit(31);
  EXPECT_TRUE(a.Bit(31));  // the old bit 32 moved down
}

TEST(MethodesBitSet, ElementsDansUnTableauDeMots) {
  BitSet mots[3] = {};
  TMethodesBitSet::Inclure(0, mots);
  // Element 33 is bit 1 of word 1, hence the value 2; 95 is the top bit of word 2.
  TMethodesBitSet::Inclure(33, mots);
  TMethodesBitSet::Inclure(95, mots);
  EXPECT_EQ(mots[0], 1u);
  EXPECT_EQ(mots[1], 2u);
  EXPECT_EQ(mots[2], 0x80000000u);
  EXPECT_TRUE(TMethodesBitSet::Contient(33, mots));
  EXPECT_FALSE(TMethodesBitSet::Contient(34, mots));
}
