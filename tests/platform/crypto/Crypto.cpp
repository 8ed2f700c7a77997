#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"

// The example vector of the AES standard (FIPS-197, appendix C.1).
TEST(Crypto, Aes128BlocDuStandard) {
  const crypto::TCleAes128 cle = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                  0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
  const std::vector<std::uint8_t> clair = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  const std::vector<std::uint8_t> chiffre = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                             0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
  EXPECT_EQ(crypto::Aes128Ecb(cle, clair, true), chiffre);
  EXPECT_EQ(crypto::Aes128Ecb(cle, chiffre, false), clair);
  // Two equal blocks give two equal blocks: no chaining, no padding block.
  std::vector<std::uint8_t> deux = clair;
  deux.insert(deux.end(), clair.begin(), clair.end());
  std::vector<std::uint8_t> attendu = chiffre;
  attendu.insert(attendu.end(), chiffre.begin(), chiffre.end());
  EXPECT_EQ(crypto::Aes128Ecb(cle, deux, true), attendu);
  EXPECT_THROW(crypto::Aes128Ecb(cle, std::vector<std::uint8_t>(15), true), std::invalid_argument);
}

TEST(Crypto, Md5DuStandard) {
  const crypto::TDigestMd5 attendu = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                      0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(crypto::Md5("abc"), attendu);
}
