/*
 * Checks the saturating integer helpers and the bit count of a byte buffer. The additions change
 * their first argument in place and also return a flag, so both are checked, while the product
 * only returns its value. 2147483647 and -2147483647 act as infinities that absorb an ordinary
 * operand.
 */
#include "kernel/values/Arithmetique.h"

#include <gtest/gtest.h>

namespace {

struct CasAjout {
  std::int32_t x, a, attendu;
  // True when the sum ends at the bottom of the range, -2147483647 or -2147483646; an ordinary
  // negative sum such as -7 gives false.
  bool reponse;
};

class AjoutSature : public ::testing::TestWithParam<CasAjout> {};

}  // namespace

TEST_P(AjoutSature, NeDebordeJamais) {
  CasAjout c = GetParam();
  std::int32_t x = c.x;
  EXPECT_EQ(TMethodesMathematique::Ajouter(x, c.a), c.reponse);
  EXPECT_EQ(x, c.attendu);
}

// When both operands are infinite, x wins. A finite sum that is too low stops at -2147483646, one
// above the negative infinity, whereas one that is too high becomes 2147483647. -2147483648 is no
// infinity: added to -5 it gives -2147483646.
INSTANTIATE_TEST_SUITE_P(
    Arithmetique, AjoutSature,
    ::testing::Values(CasAjout{2147483647 - 500, 1000, 2147483647, false},
                      CasAjout{2147483647, 5, 2147483647, false},
                      CasAjout{2147483647, -2147483647, 2147483647, false},
                      CasAjout{-2147483647 + 500, -1000, -2147483646, true},
                      CasAjout{-2147483647, 5, -2147483647, true},
                      CasAjout{5, -2147483647, -2147483647, true},
                      CasAjout{5, 2147483647, 2147483647, false},
                      CasAjout{-5, -2147483647 - 1, -2147483646, true},
                      CasAjout{-10, 3, -7, false},
                      CasAjout{10, -30, -20, false}));

TEST(Arithmetique, AjoutCourtPrendDAbordLInfiniAjoute) {
  // Opposite infinities resolve the other way round from the 32-bit addition: here the added one
  // replaces x.
  std::int16_t x = 32767;
  EXPECT_TRUE(TMethodesMathematique::AjouterCourt(x, -32767));
  EXPECT_EQ(x, -32767);
  x = 32000;
  EXPECT_FALSE(TMethodesMathematique::AjouterCourt(x, 1000));
  EXPECT_EQ(x, 32767);
  x = -32000;
  EXPECT_TRUE(TMethodesMathematique::AjouterCourt(x, -1000));
  EXPECT_EQ(x, -32766);
}

TEST(Arithmetique, ProduitSature) {
  // 2 x 1073741823 is 2147483646, which would fit but is expected as 2147483647; 2147483644 is
  // kept exactly.
  struct {
    std::int32_t a, b, attendu;
  } cas[] = {{2, 1073741823, 2147483647}, {2, 1073741822, 2147483644}, {-3, 5, -15},
             {0, 2147483647, 0},          {-2, -1073741823, 2147483647}, {-2, 1073741823, -2147483647},
             {2147483647, 1, 2147483647}, {-2147483647 - 1, 3, -2147483647}};
  for (auto& c : cas) EXPECT_EQ(TMethodesMathematique::Multiplier(c.a, c.b), c.attendu) << c.a << " x " << c.b;
}

TEST(Arithmetique, NombreDeBitsDUnTampon) {
  const std::uint8_t octets[] = {0xFF, 0x01, 0x80, 0x00};
  EXPECT_EQ(TMethodesMathematique::NombreDeBits(octets, 4), 10);
  EXPECT_EQ(TMethodesMathematique::NombreDeBits(octets, 0), 0);
}
