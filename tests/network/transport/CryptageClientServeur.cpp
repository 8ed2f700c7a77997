#include "network/transport/CryptageClientServeur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "support/Octets.h"

namespace {

std::vector<std::uint8_t> Texte(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

struct CasTaille {
  std::int32_t n;
  std::int32_t t;
};

class TailleBloc : public ::testing::TestWithParam<CasTaille> {};

TEST_P(TailleBloc, LeCorpsEstLeMultipleDe16InferieurPlus16) {
  TClassCryptageClientServeur c;
  c.Cle = "cle";
  const std::vector<std::uint8_t> clair(std::size_t(GetParam().n), 0x41);
  const auto bloc = c.Chiffrer(clair);
  ASSERT_EQ(std::int32_t(bloc.size()), GetParam().t);
  std::int32_t t, n;
  std::memcpy(&t, bloc.data() + 16, 4);
  std::memcpy(&n, bloc.data() + 20, 4);
  EXPECT_EQ(t, GetParam().t);
  EXPECT_EQ(n, GetParam().n);
  std::vector<std::uint8_t> retour;
  EXPECT_TRUE(c.Dechiffrer(bloc, retour));
  EXPECT_EQ(retour, clair);
}

INSTANTIATE_TEST_SUITE_P(Cas, TailleBloc,
                         ::testing::Values(CasTaille{0, 40}, CasTaille{1, 40}, CasTaille{15, 40}, CasTaille{16, 56},
                                           CasTaille{17, 56}, CasTaille{1000, 1032}),
                         [](const auto& info) { return "Octets" + std::to_string(info.param.n); });

// The key is MD5 of the key text, the first counter AES-ECB of zeros under
// it: the body's first 16 bytes and the header are fixed for a given input.
TEST(CryptageClientServeur, BlocConnuOctetParOctet) {
  TClassCryptageClientServeur c;
  c.Cle = "cle";
  const auto bloc = c.Chiffrer(Texte("0123456789abcdef"));
  ASSERT_EQ(bloc.size(), 56u);
  const auto attendu = Octets({
      "4032af8d61035123906e58e067140cc5",  // MD5 of the plain text
      "38000000",                          // T = 56
      "10000000",                          // n = 16
      "1e3c76c4b14d76d771f76fc8d3bc9461",  // first keystream block applied
  });
  EXPECT_EQ(std::vector<std::uint8_t>(bloc.begin(), bloc.begin() + 40), attendu);
}

TEST(CryptageClientServeur, MauvaiseCleOuBlocAltereRefuses) {
  TClassCryptageClientServeur c;
  c.Cle = "cle";
  const auto clair = Texte("un message de quelques octets");
  const auto bloc = c.Chiffrer(clair);
  std::vector<std::uint8_t> retour;

  TClassCryptageClientServeur autre;
  autre.Cle = "autre";
  EXPECT_FALSE(autre.Dechiffrer(bloc, retour));

  auto altere = bloc;
  altere[30] ^= 1;
  EXPECT_FALSE(c.Dechiffrer(altere, retour));

  // Lengths that do not fit the block are refused before any buffer is sized.
  auto longueur = bloc;
  const std::int32_t n = 0x7FFFFFFF;
  std::memcpy(longueur.data() + 20, &n, 4);
  EXPECT_FALSE(c.Dechiffrer(longueur, retour));
  auto total = bloc;
  const std::int32_t t = 1000;
  std::memcpy(total.data() + 16, &t, 4);
  EXPECT_FALSE(c.Dechiffrer(total, retour));
  EXPECT_FALSE(c.Dechiffrer(std::vector<std::uint8_t>(bloc.begin(), bloc.begin() + 20), retour));
}

// A body longer than the keystream a key keeps worked out: 1100 zero bytes,
// so the body is the keystream itself, compared on each side of byte 1024
// and up to the last plain byte (the tail bytes after it are random).
TEST(CryptageClientServeur, BlocPlusLongQueLeFlotGardeOctetParOctet) {
  TClassCryptageClientServeur c;
  c.Cle = "cle";
  const auto bloc = c.Chiffrer(std::vector<std::uint8_t>(1100, 0));
  ASSERT_EQ(bloc.size(), 1128u);
  EXPECT_EQ(std::vector<std::uint8_t>(bloc.begin(), bloc.begin() + 40), Octets({
                                                                            "1f8dc9e63e9bf7f1ed20b99b444945aa",
                                                                            "68040000",  // T = 1128
                                                                            "4c040000",  // n = 1100
                                                                            "2e0d44f7857840e049ce0eaab0d8f107",
                                                                        }));
  EXPECT_EQ(std::vector<std::uint8_t>(bloc.begin() + 24 + 1008, bloc.begin() + 24 + 1040),
            Octets({"f46fb76965d645eb73c7faa60518fddca2404b22ccf65be598c11dff75acebb5"}));
  EXPECT_EQ(std::vector<std::uint8_t>(bloc.begin() + 24 + 1084, bloc.begin() + 24 + 1100),
            Octets({"b74f67702caac72010827caca451644b"}));
  std::vector<std::uint8_t> retour;
  EXPECT_TRUE(c.Dechiffrer(bloc, retour));
  EXPECT_EQ(retour, std::vector<std::uint8_t>(1100, 0));
}

// Frames are enciphered and deciphered where they lie: the output may start
// before the input, on it, or a few bytes after it (a frame's header). Each
// way gives the block enciphered elsewhere (tail bytes aside), and
// deciphering it where it lies gives the plain bytes back.
TEST(CryptageClientServeur, ChiffrerEtDechiffrerSurPlace) {
  for (const std::int32_t longueur : {5, 16, 90, 1030}) {
    std::vector<std::uint8_t> clair(static_cast<std::size_t>(longueur));
    for (std::size_t i = 0; i < clair.size(); ++i) clair[i] = std::uint8_t(i * 13 + 1);
    TClassCryptageClientServeur c;
    c.Cle = "cle sur place";
    const auto ailleurs = c.Chiffrer(clair);
    const std::size_t t = ailleurs.size();
    for (const std::ptrdiff_t decalage : {-30, -1, 0, 5, 24, 40}) {
      SCOPED_TRACE(testing::Message() << longueur << " bytes, output at " << decalage);
      std::vector<std::uint8_t> tampon(t + 200, 0xEE);
      std::uint8_t* entree = tampon.data() + 60;
      std::memcpy(entree, clair.data(), clair.size());
      std::uint8_t* sortie = entree + decalage;
      c.Sens = 0;
      c.DefinirEntree(entree, longueur);
      ASSERT_EQ(c.TailleSortie(), std::int32_t(t));
      ASSERT_TRUE(c.Executer(sortie));
      EXPECT_TRUE(std::equal(sortie, sortie + 24 + longueur, ailleurs.begin()));

      const std::vector<std::uint8_t> bloc(sortie, sortie + t);
      std::uint8_t* dechiffre = sortie + decalage;
      c.Sens = 1;
      c.DefinirEntree(sortie, std::int32_t(t));
      ASSERT_EQ(c.TailleSortie(), longueur);
      ASSERT_TRUE(c.Executer(dechiffre));
      EXPECT_TRUE(std::equal(dechiffre, dechiffre + longueur, clair.begin()));
    }
  }
}

// The 16 bytes after a block's plain bytes are drawn afresh for every block,
// each from 0 to 254. The key stream is the same for every block of a key,
// so a block of 32 zero bytes gives the stream under the tail of a block of
// 16 zero bytes.
TEST(CryptageClientServeur, LaQueueDeChaqueBlocEstTireeDeZeroA254) {
  TClassCryptageClientServeur c;
  c.Cle = "cle de queue";
  const auto flot = c.Chiffrer(std::vector<std::uint8_t>(32, 0));
  std::set<int> vus;
  std::set<std::vector<std::uint8_t>> queues;
  for (int i = 0; i < 400; ++i) {
    const auto bloc = c.Chiffrer(std::vector<std::uint8_t>(16, 0));
    ASSERT_EQ(bloc.size(), 56u);
    std::vector<std::uint8_t> queue(16);
    for (std::size_t k = 0; k < 16; ++k) queue[k] = bloc[24 + 16 + k] ^ flot[24 + 16 + k];
    for (std::uint8_t o : queue) {
      ASSERT_LE(o, 254);
      vus.insert(o);
    }
    queues.insert(queue);
  }
  EXPECT_EQ(vus.size(), 255u) << "some tail values never drawn";
  EXPECT_EQ(queues.size(), 400u) << "a tail drawn twice";
}

TEST(CryptageClientServeur, PlacerOctetsAuxPositionsDesCinqBitsBas) {
  std::array<std::uint8_t, 16> octets, positions;
  for (std::uint8_t i = 0; i < 16; ++i) {
    octets[i] = std::uint8_t(0xA0 + i);
    positions[i] = std::uint8_t((i * 2) | 0xE0);  // high bits are noise
  }
  const auto place = PlacerOctets(octets, positions);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(place[i * 2], octets[i]);
}

TEST(DefiIdentification, SeizePositionsDistinctesEtBlocDe56Octets) {
  for (int essai = 0; essai < 200; ++essai) {
    const auto positions = TirerPositionsDefi();
    std::set<int> vues;
    for (auto p : positions) vues.insert(p & 0x1F);
    ASSERT_EQ(vues.size(), 16u);
  }
  const auto positions = TirerPositionsDefi();
  const auto bloc = ConstruireDemandeIdentification(positions, "ABCD", "login");
  ASSERT_EQ(bloc.size(), 56u);
  TClassCryptageClientServeur c;
  c.Cle = CleIdentification("ABC", "login");  // the code is cut to 3
  std::vector<std::uint8_t> clair;
  ASSERT_TRUE(c.Dechiffrer(bloc, clair));
  EXPECT_EQ(clair, std::vector<std::uint8_t>(positions.begin(), positions.end()));
  c.Cle = CleIdentification("ABC", "autre");
  EXPECT_FALSE(c.Dechiffrer(bloc, clair));
}

TEST(DefiIdentification, AuthentificationDe88OctetsPorteLeMelangeEtLAleatoire) {
  std::array<std::uint8_t, 32> melange;
  for (std::size_t i = 0; i < 32; ++i) melange[i] = std::uint8_t(i);
  std::array<std::uint8_t, 16> aleatoire{};
  const auto bloc = ConstruireDemandeAuthentification(melange, "C", "a", "b", "c", aleatoire);
  ASSERT_EQ(bloc.size(), 88u);
  TClassCryptageClientServeur c;
  c.Cle = CleAuthentification("C", "a", "b", "c");
  std::vector<std::uint8_t> clair;
  ASSERT_TRUE(c.Dechiffrer(bloc, clair));
  ASSERT_EQ(clair.size(), 48u);
  EXPECT_TRUE(std::equal(melange.begin(), melange.end(), clair.begin()));
  EXPECT_TRUE(std::equal(aleatoire.begin(), aleatoire.end(), clair.begin() + 32));
}

}  // namespace
