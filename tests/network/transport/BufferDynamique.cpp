#include "network/transport/BufferDynamique.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/net/SocketOctets.h"

namespace {

using Octets = std::vector<std::uint8_t>;

// A buffer freed through its reference count.
struct Buffer {
  TBufferDynamique* b = new TBufferDynamique;
  ~Buffer() { b->Liberer(); }
  TBufferDynamique* operator->() { return b; }
};

// A socket that takes at most `accepte` bytes per call and keeps what it took.
struct SocketLente : ISocketOctets {
  std::int32_t accepte = 1 << 30;
  Octets recu;
  Octets aRecevoir;
  std::int32_t OctetsEnAttente() override { return std::int32_t(aRecevoir.size()); }
  std::int32_t Recevoir(void* d, std::int32_t n) override {
    const auto k = std::min<std::size_t>(std::size_t(n), aRecevoir.size());
    std::copy(aRecevoir.begin(), aRecevoir.begin() + std::ptrdiff_t(k), static_cast<std::uint8_t*>(d));
    aRecevoir.erase(aRecevoir.begin(), aRecevoir.begin() + std::ptrdiff_t(k));
    return std::int32_t(k);
  }
  std::int32_t Envoyer(const void* s, std::int32_t n) override {
    const std::int32_t k = std::min(n, accepte);
    const auto* p = static_cast<const std::uint8_t*>(s);
    recu.insert(recu.end(), p, p + k);
    accepte -= k;
    return k;
  }
};

TEST(BufferDynamique, LectureAchevalSurPlusieursMorceaux) {
  Buffer b;
  b->Ajouter("\x01\x02", 2);
  b->Ajouter("\x03", 1);
  b->Ajouter("\x04\x05\x06\x07\x08", 5);
  b->Ajouter("", 0);
  std::uint8_t lu[6];
  ASSERT_TRUE(b->Lire(lu, 6));
  EXPECT_EQ(Octets(lu, lu + 6), (Octets{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(b->Disponible(), 2u);
}

// Bytes read where they lie must all be in one chunk: a read across two
// would hand out the end of one chunk and whatever memory follows it.
TEST(BufferDynamique, LectureSurPlaceDansUnSeulMorceau) {
  Buffer b;
  b->Ajouter("abc", 3);
  b->Ajouter("de", 2);
  EXPECT_EQ(b->LireSurPlace(4), nullptr);
  EXPECT_EQ(b->Disponible(), 5u);
  const std::uint8_t* ab = b->LireSurPlace(2);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(Octets(ab, ab + 2), (Octets{'a', 'b'}));
  EXPECT_EQ(b->LireSurPlace(2), nullptr);  // c, then d in the next chunk
  const std::uint8_t* c = b->LireSurPlace(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*c, 'c');
  const std::uint8_t* de = b->LireSurPlace(2);
  ASSERT_NE(de, nullptr);
  EXPECT_EQ(Octets(de, de + 2), (Octets{'d', 'e'}));
  EXPECT_EQ(b->Disponible(), 0u);
  EXPECT_EQ(b->LireSurPlace(1), nullptr);
}

TEST(BufferDynamique, LectureTropLongueNeConsommeRienEtRestaurerRevientALaMarque) {
  Buffer b;
  b->Ajouter("abc", 3);
  b->Ajouter("de", 2);
  std::uint8_t lu[8];
  b->Marquer();
  ASSERT_TRUE(b->Lire(lu, 2));
  EXPECT_FALSE(b->Lire(lu, 4));
  EXPECT_EQ(b->Disponible(), 3u);
  b->Restaurer();
  EXPECT_EQ(b->Disponible(), 5u);
  ASSERT_TRUE(b->Lire(lu, 5));
  EXPECT_EQ(std::string(lu, lu + 5), "abcde");
  b->Valider();
  EXPECT_TRUE(b->EstVide());
  b->Ajouter("f", 1);
  ASSERT_TRUE(b->Lire(lu, 1));
  EXPECT_EQ(lu[0], 'f');
}

TEST(BufferDynamique, EnvoyerVersGardeCeQueLaSocketNaPasPris) {
  Buffer b;
  Octets donnees(3000);
  for (std::size_t i = 0; i < donnees.size(); ++i) donnees[i] = std::uint8_t(i * 7);
  b->Ajouter(donnees.data(), donnees.size());
  SocketLente s;
  s.accepte = 1024 + 700;
  b->EnvoyerVers(s);
  EXPECT_EQ(s.recu, Octets(donnees.begin(), donnees.begin() + 1724));
  EXPECT_EQ(b->Disponible(), 3000u - 1724u);
  s.accepte = 1 << 20;
  b->EnvoyerVers(s);
  EXPECT_EQ(s.recu, donnees);
  EXPECT_TRUE(b->EstVide());
}

TEST(BufferDynamique, RecevoirDeFaitUnMorceauParLecture) {
  Buffer b;
  SocketLente s;
  EXPECT_FALSE(b->RecevoirDe(s));
  s.aRecevoir = {9, 8, 7};
  EXPECT_TRUE(b->RecevoirDe(s));
  EXPECT_EQ(b->Disponible(), 3u);
}

TEST(BufferDynamique, UneReferenceDePlusGardeLeBufferEnVie) {
  auto* b = new TBufferDynamique;
  b->Referencer();
  b->Liberer();
  b->Ajouter("x", 1);  // still alive: the address sanitizer would catch a use after free
  EXPECT_EQ(b->Disponible(), 1u);
  b->Liberer();
}

}  // namespace
