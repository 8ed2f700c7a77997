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
  std::int32_t appelsRecevoir = 0;
  std::int32_t comptesDemandes = 0;
  std::int32_t OctetsEnAttente() override {
    ++comptesDemandes;
    return std::int32_t(aRecevoir.size());
  }
  std::int32_t Recevoir(void* d, std::int32_t n) override {
    ++appelsRecevoir;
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

// Bytes read where they lie are contiguous whatever the appends they came
// in; a read of more than is there hands out nothing and consumes nothing.
TEST(BufferDynamique, LectureSurPlaceAchevalSurDeuxAjoutsEtRienAuDelaDuDisponible) {
  Buffer b;
  b->Ajouter("abc", 3);
  b->Ajouter("de", 2);
  EXPECT_EQ(b->LireSurPlace(6), nullptr);
  EXPECT_EQ(b->Disponible(), 5u);
  const std::uint8_t* ab = b->LireSurPlace(2);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(Octets(ab, ab + 2), (Octets{'a', 'b'}));
  const std::uint8_t* cde = b->LireSurPlace(3);
  ASSERT_NE(cde, nullptr);
  EXPECT_EQ(Octets(cde, cde + 3), (Octets{'c', 'd', 'e'}));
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

// One receive is one call to the socket, with no count asked first, and it
// takes no more than its maximum: a peer with more waiting is read again at
// the next pass.
TEST(BufferDynamique, RecevoirDeLitUneFoisSansDemanderLeCompteEtSArreteAuMaximum) {
  Buffer b;
  SocketLente s;
  EXPECT_EQ(b->RecevoirDe(s), 0);
  EXPECT_EQ(s.appelsRecevoir, 1);
  s.aRecevoir.assign(100000, 7);
  EXPECT_EQ(b->RecevoirDe(s, 4000), 4000);
  EXPECT_EQ(s.appelsRecevoir, 2);
  std::int32_t appels = 2;
  while (b->Disponible() < 100000u) {
    const std::int32_t lus = b->RecevoirDe(s, 40000);
    ASSERT_GT(lus, 0);
    ASSERT_LE(lus, 40000);
    ++appels;
  }
  EXPECT_EQ(s.appelsRecevoir, appels);
  EXPECT_EQ(s.comptesDemandes, 0);
  EXPECT_TRUE(s.aRecevoir.empty());
}

// A frame that arrives one byte per read costs one block, grown by doubling,
// not one block per read; once read, a large block is given back.
TEST(BufferDynamique, UnOctetParLectureNeCouteQuUnBlocRenduUneFoisLu) {
  Buffer b;
  SocketLente s;
  const std::size_t n = 3 * TBufferDynamique::kCapaciteGardee;
  std::size_t capacites = 0;
  std::size_t derniere = 0;
  for (std::size_t i = 0; i < n; ++i) {
    s.aRecevoir = {std::uint8_t(i)};
    ASSERT_EQ(b->RecevoirDe(s), 1);
    if (b->Capacite() != derniere) {
      ++capacites;
      derniere = b->Capacite();
    }
  }
  EXPECT_LE(capacites, 8u);
  EXPECT_LT(b->Capacite(), 2 * n + TBufferDynamique::kLectureMinimum);
  std::vector<std::uint8_t> lu(n);
  ASSERT_TRUE(b->Lire(lu.data(), n));
  EXPECT_EQ(lu[n - 1], std::uint8_t(n - 1));
  b->Valider();
  EXPECT_EQ(b->Capacite(), 0u);
}

// The counter shared by a server's buffers holds what they keep, through
// every way bytes come and go.
TEST(BufferDynamique, LeCompteurSuitCeQueGardentLesBuffers) {
  std::size_t compteur = 0;
  auto* a = new TBufferDynamique;
  auto* c = new TBufferDynamique;
  a->DefinirCompteur(&compteur);
  c->DefinirCompteur(&compteur);
  a->Ajouter("abcdef", 6);
  c->Ajouter("xyz", 3);
  EXPECT_EQ(compteur, 9u);
  std::uint8_t lu[4];
  a->Marquer();
  ASSERT_TRUE(a->Lire(lu, 4));
  a->Restaurer();
  EXPECT_EQ(compteur, 9u);
  ASSERT_TRUE(a->Lire(lu, 4));
  a->Valider();
  EXPECT_EQ(compteur, 5u);
  c->Vider();
  EXPECT_EQ(compteur, 2u);
  a->Liberer();
  EXPECT_EQ(compteur, 0u);
  c->Liberer();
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
