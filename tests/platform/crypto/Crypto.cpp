#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>

#include "platform/crypto/Crypto.h"
#include "support/Octets.h"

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

// Examples of RFC 1321: empty, within one block, and over two blocks with a
// padding block of its own.
struct CasMd5 {
  const char* texte;
  crypto::TDigestMd5 attendu;
};
class Md5DuStandard : public ::testing::TestWithParam<CasMd5> {};
TEST_P(Md5DuStandard, DigestConnu) { EXPECT_EQ(crypto::Md5(GetParam().texte), GetParam().attendu); }
INSTANTIATE_TEST_SUITE_P(
    Crypto, Md5DuStandard,
    ::testing::Values(CasMd5{"", {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8,
                                  0x42, 0x7e}},
                      CasMd5{"abc", {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28,
                                     0xe1, 0x7f, 0x72}},
                      CasMd5{"1234567890123456789012345678901234567890123456789012345678901234567890"
                             "1234567890",
                             {0x57, 0xed, 0xf4, 0xa2, 0x2b, 0xe3, 0xc9, 0x55, 0xac, 0x49, 0xda, 0x2e, 0x21, 0x07,
                              0xb6, 0x7a}}));

// Every length from 0 to 300 bytes, against OpenSSL's digest: the padding
// falls in the last block or needs one of its own (55, 56, 63, 64, 119, 120
// bytes left over), with one, two and more blocks of data before it.
TEST(Crypto, Md5CommeCeluiDOpenSslAChaqueLongueur) {
  std::vector<std::uint8_t> octets(300);
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = std::uint8_t(i * 131 + 17);
  for (std::size_t n = 0; n <= octets.size(); ++n) {
    crypto::TDigestMd5 attendu{};
    unsigned int longueur = 0;
    ASSERT_EQ(EVP_Digest(octets.data(), n, attendu.data(), &longueur, EVP_md5(), nullptr), 1);
    ASSERT_EQ(longueur, 16u);
    EXPECT_EQ(crypto::Md5(std::span<const std::uint8_t>(octets.data(), n)), attendu) << n << " bytes";
  }
}

namespace {
std::array<std::uint8_t, 16> Bloc(const std::vector<std::uint8_t>& octets) {
  std::array<std::uint8_t, 16> a{};
  std::copy(octets.begin(), octets.end(), a.begin());
  return a;
}
std::vector<std::uint8_t> Ctr(const crypto::TCleAes128& cle, const std::array<std::uint8_t, 16>& compteur,
                              const std::vector<std::uint8_t>& donnees) {
  std::vector<std::uint8_t> sortie(donnees.size());
  crypto::TAesCtr ctr;
  ctr.DefinirCle(cle);
  ctr.Appliquer(compteur, donnees, sortie.data());
  // A second call under the same schedule starts again from the counter.
  std::vector<std::uint8_t> encore(donnees.size());
  ctr.Appliquer(compteur, donnees, encore.data());
  EXPECT_EQ(encore, sortie);
  return sortie;
}
}  // namespace

// The counter-mode example of NIST SP 800-38A (F.5.1), first two blocks.
TEST(Crypto, Aes128CtrDuStandard) {
  const auto cle = Bloc(Octets({"2b7e151628aed2a6abf7158809cf4f3c"}));
  const auto compteur = Bloc(Octets({"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"}));
  const auto clair = Octets({"6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"});
  const auto chiffre = Octets({"874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"});
  EXPECT_EQ(Ctr(cle, compteur, clair), chiffre);
  EXPECT_EQ(Ctr(cle, compteur, chiffre), clair);
  // A partial last block uses the leading bytes of its keystream block.
  std::vector<std::uint8_t> court(clair.begin(), clair.begin() + 20);
  EXPECT_EQ(Ctr(cle, compteur, court), std::vector<std::uint8_t>(chiffre.begin(), chiffre.begin() + 20));
}

// The counter carries over all 128 bits: after ff..ff comes 00..00.
TEST(Crypto, Aes128CtrLeCompteurRetenueSur128Bits) {
  const auto cle = Bloc(Octets({"9d77563602ea6825c4429e38810240d7"}));
  const auto compteur = Bloc(Octets({"ffffffffffffffffffffffffffffffff"}));
  const std::string texte = "0123456789abcdef0123456789abcdef";
  const std::vector<std::uint8_t> clair(texte.begin(), texte.end());
  EXPECT_EQ(Ctr(cle, compteur, clair),
            Octets({"52064f36c2c828077deba3dec05e90cad477369af0ee84ce0b21d352cd0c934f"}));
}

// A fixed first counter: the kept head of the keystream and the counters
// beyond it give what plain counter mode gives, at every length around the
// head's end, in place as well; the counter starts 32 blocks short of its
// 128-bit wrap, so the carry falls inside the head and the first counter
// beyond it has carried over all 128 bits.
TEST(Crypto, Aes128CtrFixeCommeLeModeCompteurAutourDeLaTeteGardee) {
  const auto cle = Bloc(Octets({"9d77563602ea6825c4429e38810240d7"}));
  const auto compteur = Bloc(Octets({"ffffffffffffffffffffffffffffffe0"}));
  crypto::TAesCtrFixe fixe(cle, compteur);
  crypto::TAesCtr ctr;
  ctr.DefinirCle(cle);
  constexpr std::size_t kTete = crypto::TAesCtrFixe::kTete;
  for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(17),
                              kTete - 1, kTete, kTete + 1, kTete + 15, kTete + 16, 3 * kTete + 5}) {
    std::vector<std::uint8_t> clair(n);
    for (std::size_t i = 0; i < n; ++i) clair[i] = std::uint8_t(i * 7 + 3);
    std::vector<std::uint8_t> attendu(n);
    ctr.Appliquer(compteur, clair, attendu.data());
    std::vector<std::uint8_t> sortie(n);
    fixe.Appliquer(clair, sortie.data());
    EXPECT_EQ(sortie, attendu) << n << " bytes";
    fixe.Appliquer(sortie, sortie.data());
    EXPECT_EQ(sortie, clair) << n << " bytes, in place";
  }
}

// The counter-mode example of NIST SP 800-38A (F.5.1) from its first counter.
TEST(Crypto, Aes128CtrFixeDuStandard) {
  crypto::TAesCtrFixe fixe(Bloc(Octets({"2b7e151628aed2a6abf7158809cf4f3c"})),
                           Bloc(Octets({"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"})));
  const auto clair = Octets({"6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"});
  std::vector<std::uint8_t> sortie(clair.size());
  fixe.Appliquer(clair, sortie.data());
  EXPECT_EQ(sortie, Octets({"874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"}));
}
