// The course commands of a served base driven by two desktop clients over
// loopback, through the server's request road and the program's wiring: a
// creation answers its requester with the new course's Numero and reaches
// the other client; a father's duplication sends it the father and its
// children; a deletion sends it each course gone; the second client hears
// each change once, in order.
#include <gtest/gtest.h>

#include "OutilsCommandesCours.h"
#include "network/ServeurEnBoucle.h"
#include "planning/entities/LiaisonsCours.h"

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

// A subject deleted by one client takes its courses with it, the other client
// hearing each one in the order of the courses' records (a freed record taken
// again by a later course comes first), and the courses of the subject beside
// it stay.
TEST_F(CommandesCoursServies, UneMatiereSupprimeeEnvoieSesCoursDansLOrdreDeLeursArticles) {
  // The program's own course deletion behind the subjects, not the
  // fixture's recording one.
  TModuleMatiere& matieres = *ModuleMatiere();
  struct TRemise {
    TModuleMatiere& m;
    IReferencesMatieres* avant = m.References;
    ~TRemise() { m.References = avant; }
  } remise{matieres};
  matieres.References = &LiaisonsCours();
  Client& a = Connecter("AAA");
  Client& b = Connecter("BBB");
  auto matiere = [&](std::string_view code, std::string_view libelle) {
    return IdentifiantCree(RequeteClient(a, CM_CREER_MATIERE, 0, Cat({Fixe(code, 16), Fixe(libelle, 30), OctetsV{0}})));
  };
  const std::int32_t histoire = matiere("HI", "Histoire"), geographie = matiere("GE", "Geographie");
  const Semaines s = Semaines::De({1, 2, 3});
  auto creer = [&](std::int32_t m) {
    return IdentifiantCree(
        RequeteClient(a, CM_CREER_COURS, 0, Cat({Entier(m), Entier(2), Entier(3), Semaine(s), Semaine(s), OctetsV{0}})));
  };
  const std::int32_t h1 = creer(histoire), g1 = creer(geographie), h2 = creer(histoire), g2 = creer(geographie),
                     h3 = creer(histoire);
  ASSERT_EQ(RequeteClient(a, CM_SUPPRIMER_COURS, std::uint32_t(g1), Cat({OctetsV{1, 0}, Semaine(Semaines::Tous())})),
            OctetsV{1});
  const std::int32_t h4 = creer(histoire);
  ASSERT_EQ(h4, g1) << "the new course takes the freed place";
  ASSERT_TRUE(Attendre([&] { return Cours(b).size() >= 7; }));

  const std::size_t avant = Cours(b).size();
  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_MATIERE, std::uint32_t(histoire)), OctetsV{1});
  EXPECT_TRUE(Attendre([&] { return Cours(b).size() >= avant + 4; }));
  const auto vu = Cours(b);
  EXPECT_EQ(std::vector(vu.begin() + std::ptrdiff_t(avant), vu.end()),
            (std::vector<std::pair<std::uint8_t, std::int32_t>>{{2, h1}, {2, h4}, {2, h2}, {2, h3}}));
  EXPECT_TRUE(Existe(g2));
}

}  // namespace
