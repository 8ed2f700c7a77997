// The sites of a served base, driven by a desktop client over loopback
// through the server's request road and the dispatcher: a site's creation
// and deletion reach both table files, answer the requester and arrive at
// the other client with the travel records they bring and take, in order;
// the default site stays and nothing about it goes out.
#include <gtest/gtest.h>

#include "SectionEssai.h"
#include "network/ServeurEnBoucle.h"
#include "planning/tables/Sites.h"
#include "support/Octets.h"

using namespace essai_section;
using essai_servi::Client;
using essai_servi::ServeurEnBoucle;

namespace {

constexpr std::size_t LS = 40, LT = 16;

// The default site's 40-byte form: serial 1, "Site principal", the mark, the
// button-face colour.
const OctetsV kPrincipal = Octets({"01 00 00 00", "0E", MorceauOctets::Texte("Site principal"),
                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "01", "0F 00 00 FF"});
// "Nord", serial 2, colour 0x0000FF, unmarked.
const OctetsV kNord = Octets({"02 00 00 00", "04", MorceauOctets::Texte("Nord"),
                              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "00",
                              "FF 00 00 00"});
// Travel serial 1 from Nord to the default site, serial 2 back, both 0 minutes.
const OctetsV kNordPrincipal = Octets({"01 00 00 00 02 00 00 00 01 00 00 00 00 00 00 00"});
const OctetsV kPrincipalNord = Octets({"02 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00"});

// A change of the travel table, the base's second section.
OctetsV DiffusionTrajet(std::uint8_t genre, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV d = Diffusion(genre, identifiant, octets);
  d[1] = 1;
  return d;
}

class SitesServis : public BaseSection, protected ServeurEnBoucle {
 protected:
  SitesServis() : BaseSection(".SIT") {
    liberer = [this] { RetirerModulesSites(*planning); };
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemarrerServeur([this](std::int32_t n, std::uint32_t requete, std::uint32_t valeur,
                                                    const std::uint8_t* p, std::uint32_t taille) {
      execution.ServeurDonneesExecuterRequete(n, requete, valeur, p, taille);
    }));
    // A base with the default site alone and no travel record.
    sites = &InstallerModulesSites(*planning);
    sites->ModuleSites().NomSiteDefaut = [] { return String("Site principal"); };
    sites->CreerTables();
    sites->EnregistrerSections(base);
    outils::EcrireDisque(chemin, Fichier(LS, {kPrincipal}));
    outils::EcrireDisque(CheminTrajets(), OctetsV(LT, 0xFF));
    ASSERT_EQ(sites->ModuleSites().Section()->Fichier->Lire(nullptr, true), nullptr);
    ASSERT_EQ(sites->ModuleTrajets().Section()->Fichier->Lire(nullptr, true), nullptr);
  }
  void TearDown() override { ArreterServeur(); }

  std::string CheminTrajets() const { return dossier.Chemin() + "/Base.TSI"; }

  TSites* sites = nullptr;
};

TEST_F(SitesServis, UneCreationEtUneSuppressionArriventAuSecondClientAvecLeursTrajets) {
  Client& a = Connecter("AAA");
  Client& b = Connecter("BBB");
  std::vector<OctetsV> diffusees;
  auto recu = [&](std::initializer_list<OctetsV> diffusions) {
    diffusees.insert(diffusees.end(), diffusions);
    EXPECT_TRUE(Attendre([&] { return b.modifications.size() >= diffusees.size(); }));
    EXPECT_EQ(b.modifications, diffusees);
  };

  // Name in 31 bytes, a reserved byte, the colour.
  const OctetsV nord = Octets({"04", MorceauOctets::Texte("Nord"),
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "00",
                               "FF 00 00 00"});
  EXPECT_EQ(RequeteClient(a, CM_CREER_SITE, 0, nord), Octets({"01 50 00 00 00"}));
  recu({Diffusion(0, 80, kNord), DiffusionTrajet(0, 16, kNordPrincipal), DiffusionTrajet(0, 32, kPrincipalNord)});
  EXPECT_EQ(Disque(), Fichier(LS, {kPrincipal, kNord}));
  EXPECT_EQ(outils::LireDisque(CheminTrajets()), Fichier(LT, {kNordPrincipal, kPrincipalNord}));

  // The default site is found but stays: nothing goes out.
  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_SITE, 40), Octets({"00"}));

  // Its travel records go first, from the site then to it, then the site.
  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_SITE, 80), Octets({"01"}));
  recu({DiffusionTrajet(2, 16, OctetsV(LT, 0xFF)), DiffusionTrajet(2, 32, OctetsV(LT, 0xFF)),
        Diffusion(2, 80, OctetsV(LS, 0xFF))});
  EXPECT_EQ(Disque(), Fichier(LS, {kPrincipal, OctetsV(LS, 0xFF)}));
  EXPECT_EQ(outils::LireDisque(CheminTrajets()), OctetsV(3 * LT, 0xFF));

  EXPECT_TRUE(Attendre([&] { return a.modifications.size() >= diffusees.size(); }));
  EXPECT_EQ(a.modifications, diffusees);
  EXPECT_TRUE(b.paquets.empty());
}

}  // namespace
