// The course commands of a served base driven by two desktop clients over
// loopback, through the server's request road and the program's wiring: a
// creation answers its requester with the new course's Numero and reaches
// the other client; a father's duplication sends it the father and its
// children; a deletion sends it each course gone; the second client hears
// each change once, in order.
#include <gtest/gtest.h>

#include "OutilsCommandesCours.h"
#include "network/ServeurEnBoucle.h"

using namespace essai_commandes_cours;
using essai_servi::Client;
using essai_servi::ServeurEnBoucle;

namespace {

class CommandesCoursServies : public BaseCours, protected ServeurEnBoucle {
 protected:
  void SetUp() override {
    Preparer();
    ASSERT_NO_FATAL_FAILURE(DemarrerServeur([this](std::int32_t n, std::uint32_t requete, std::uint32_t valeur,
                                                    const std::uint8_t* p, std::uint32_t taille) {
      execution.ServeurDonneesExecuterRequete(n, requete, valeur, p, taille);
    }));
  }
  void TearDown() override { ArreterServeur(); }

  // The changes of the course table the client got: (kind, identifier).
  std::vector<std::pair<std::uint8_t, std::int32_t>> Cours(const Client& c) const {
    std::vector<std::pair<std::uint8_t, std::int32_t>> v;
    for (const OctetsV& m : c.modifications)
      if (m.size() >= 9 && LirePetitBoutiste<std::int32_t>(m.data() + 1) == Table(kGenreTableCours))
        v.push_back({m[0], LirePetitBoutiste<std::int32_t>(m.data() + 5)});
    return v;
  }
};

TEST_F(CommandesCoursServies, CreationDuplicationEtSuppressionArriventAuSecondClient) {
  Client& a = Connecter("AAA");
  Client& b = Connecter("BBB");
  const Semaines s = Semaines::De({1, 2, 3});
  const OctetsV creation = RequeteClient(
      a, CM_CREER_COURS, 0,
      Cat({Entier(matiere), Entier(2), Entier(3), Semaine(s), Semaine(s), OctetsV{0}}));
  ASSERT_EQ(creation.size(), 5u);
  ASSERT_EQ(creation[0], 1);
  const std::int32_t cree = LirePetitBoutiste<std::int32_t>(creation.data() + 1);
  EXPECT_TRUE(Attendre([&] { return !Cours(b).empty(); }));
  EXPECT_EQ(Cours(b), (std::vector<std::pair<std::uint8_t, std::int32_t>>{{0, cree}}));
  TArticleCours c{};
  ASSERT_TRUE(Lire(cree, c));
  EXPECT_EQ(c.UtilisateurModification.Vue(), "AAA") << "stamped with the requester";

  const OctetsV duplication = RequeteClient(a, CM_DUPLIQUER_COURS, PERE, Semaine(Semaines::Tous()));
  ASSERT_EQ(duplication.size(), 5u);
  const std::int32_t pere = LirePetitBoutiste<std::int32_t>(duplication.data() + 1);
  EXPECT_TRUE(Attendre([&] { return Cours(b).size() >= 4; }));
  std::vector<std::pair<std::uint8_t, std::int32_t>> vu = Cours(b);
  ASSERT_GE(vu.size(), 4u);
  EXPECT_EQ(vu[1], (std::pair<std::uint8_t, std::int32_t>{0, pere}));
  EXPECT_EQ(vu[2].first, 0);
  EXPECT_EQ(vu[3].first, 0);

  const std::size_t avant = vu.size();
  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_COURS, std::uint32_t(cree), Cat({OctetsV{1, 0}, Semaine(Semaines::Tous())})),
            OctetsV{1});
  EXPECT_TRUE(Attendre([&] { return Cours(b).size() > avant; }));
  vu = Cours(b);
  EXPECT_EQ(vu.back(), (std::pair<std::uint8_t, std::int32_t>{2, cree}));
  EXPECT_FALSE(Existe(cree));
}

}  // namespace
