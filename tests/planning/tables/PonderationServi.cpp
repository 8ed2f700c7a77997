// The weightings table of a served base, driven by a desktop client over
// loopback through the server's request road and the dispatcher: a
// creation and a deletion reach the table file, answer the requester and
// arrive at the other client; the reference weighting stays and nothing
// about it goes out.
#include <gtest/gtest.h>

#include "SectionEssai.h"
#include "network/ServeurEnBoucle.h"
#include "planning/tables/Ponderation.h"

using namespace essai_section;
using essai_servi::Client;
using essai_servi::ServeurEnBoucle;

namespace {

class PonderationServie : public BaseSection, protected ServeurEnBoucle {
 protected:
  PonderationServie() : BaseSection(".PON") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemarrerServeur([this](std::int32_t n, std::uint32_t requete, std::uint32_t valeur,
                                                    const std::uint8_t* p, std::uint32_t taille) {
      execution.ServeurDonneesExecuterRequete(n, requete, valeur, p, taille);
    }));
    // A base whose weightings are 36000 (identifier 4) and 18000 (identifier 8).
    ponderation = &InstallerModulePonderation(*planning);
    Ouvrir(*ponderation, Fichier(4, {Octets({"A0 8C 00 00"}), Octets({"50 46 00 00"})}));
  }
  void TearDown() override { ArreterServeur(); }

  TModulePonderation* ponderation = nullptr;
};

TEST_F(PonderationServie, UneCreationEtUneSuppressionArriventAuSecondClient) {
  Client& a = Connecter("AAA");
  Client& b = Connecter("BBB");
  const OctetsV vide(4, 0xFF);
  std::vector<OctetsV> diffusees;
  auto recu = [&](std::initializer_list<OctetsV> diffusions) {
    diffusees.insert(diffusees.end(), diffusions);
    EXPECT_TRUE(Attendre([&] { return b.modifications.size() >= diffusees.size(); }));
    EXPECT_EQ(b.modifications, diffusees);
  };

  EXPECT_EQ(RequeteClient(a, CM_CREER_PONDERATION, 0, Octets({"30 75 00 00"})), Octets({"01 0C 00 00 00"}));
  recu({Diffusion(0, 12, Octets({"30 75 00 00"}))});
  EXPECT_EQ(Disque(), Fichier(4, {Octets({"A0 8C 00 00"}), Octets({"50 46 00 00"}), Octets({"30 75 00 00"})}));

  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_PONDERATION, 8), Octets({"01"}));
  recu({Diffusion(2, 8, vide)});
  EXPECT_EQ(Disque(), Fichier(4, {Octets({"A0 8C 00 00"}), vide, Octets({"30 75 00 00"})}));

  // The reference weighting is found but stays: nothing goes out, and the
  // next change is the next thing the other client hears.
  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_PONDERATION, 4), Octets({"01"}));
  EXPECT_EQ(RequeteClient(a, CM_MODIFIER_VALEUR_PONDERATION, 12, Octets({"C8 AF 00 00"})), Octets({"01"}));
  recu({Diffusion(1, 12, Octets({"C8 AF 00 00"}))});
  EXPECT_EQ(Disque(), Fichier(4, {Octets({"A0 8C 00 00"}), vide, Octets({"C8 AF 00 00"})}));

  EXPECT_TRUE(Attendre([&] { return a.modifications.size() >= diffusees.size(); }));
  EXPECT_EQ(a.modifications, diffusees);
  EXPECT_TRUE(b.paquets.empty());
}

}  // namespace
