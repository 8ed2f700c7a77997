// The countries table of a served base, driven by a desktop client over
// loopback through the server's request road and the dispatcher: after each
// command the table file holds the slots the clients know, the requester
// gets its answer, and every client gets the change, in order, once.
#include <gtest/gtest.h>

#include "OutilsPays.h"
#include "network/ServeurEnBoucle.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/TypologieCours.h"

using namespace essai_pays;
using essai_servi::Client;
using essai_servi::ServeurEnBoucle;

namespace {

class PaysServi : public BasePays, protected ServeurEnBoucle {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemarrerServeur([this](std::int32_t n, std::uint32_t requete, std::uint32_t valeur,
                                                    const std::uint8_t* p, std::uint32_t taille) {
      execution.ServeurDonneesExecuterRequete(n, requete, valeur, p, taille);
    }));
    OuvrirPays();
  }
  void TearDown() override { ArreterServeur(); }

  TExecutionRequete execution{planning->Commandes};
};

// A place of the served base, table 1 beside the countries: created, given
// a country, left with none when that country goes, then deleted; the
// other client sees each change, the place's country by its identifier.
TEST_F(PaysServi, UnLieuEtLaSuppressionDeSonPaysArriventAuxAutresClients) {
  TModuleLieu& lieux = InstallerModuleLieu(*planning);
  lieux.CreerTable();
  lieux.EnregistrerSection(base);
  const std::string cheminLieux = dossier.Chemin() + "/Base.LIE";
  outils::EcrireDisque(cheminLieux, OctetsV(36, 0xFF));
  ASSERT_EQ(lieux.Section()->Fichier->Lire(nullptr, true), nullptr);
  Client& a = Connecter("AAA");
  Client& b = Connecter("BBB");
  // Rennes (length byte + 30) at 0, a zero byte, the country's identifier at 32.
  auto rennes = [](const char* pays) {
    return Octets({"06 52 65 6E 6E 65 73", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                   "00", pays});
  };
  const OctetsV france = Forme("FRA", "France", "Francaise");
  std::vector<OctetsV> diffusees;
  auto recu = [&](std::initializer_list<OctetsV> diffusions) {
    diffusees.insert(diffusees.end(), diffusions);
    EXPECT_TRUE(Attendre([&] { return b.modifications.size() >= diffusees.size(); }));
    EXPECT_EQ(b.modifications, diffusees);
  };

  EXPECT_EQ(RequeteClient(a, CM_CREER_LIEU, 0, Chaine("Rennes")), Octets({"01 24 00 00 00"}));
  recu({Concat(Octets({"00 01 00 00 00 24 00 00 00"}), rennes("00 00 00 00"))});
  EXPECT_EQ(RequeteClient(a, CM_CREER_PAYS, 0, france), Octets({"01 42 00 00 00"}));
  recu({Diffusion(0, 66, france)});
  EXPECT_EQ(RequeteClient(a, CM_MODIFIER_PAYS_LIEU, 36, Octets({"42 00 00 00"})), Octets({"01"}));
  recu({Concat(Octets({"01 01 00 00 00 24 00 00 00"}), rennes("42 00 00 00"))});
  EXPECT_EQ(outils::LireDisque(cheminLieux), Concat(OctetsV(36, 0xFF), rennes("42 00 00 00")));

  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_PAYS, 66), Octets({"01"}));
  recu({Concat(Octets({"01 01 00 00 00 24 00 00 00"}), rennes("00 00 00 00")), Diffusion(2, 66, Vide())});

  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_LIEU, 36), Octets({"01"}));
  recu({Concat(Octets({"02 01 00 00 00 24 00 00 00"}), OctetsV(36, 0xFF))});
  EXPECT_EQ(outils::LireDisque(cheminLieux), OctetsV(72, 0xFF));
  EXPECT_TRUE(b.paquets.empty());
}

TEST_F(PaysServi, ChaqueCommandeEcritLeFichierRepondEtArriveAuxAutresClients) {
  Client& a = Connecter("AAA");
  Client& b = Connecter("BBB");
  const OctetsV france = Forme("FRA", "France", "Francaise");
  const OctetsV italie = Forme("ITA", "Italie", "Italienne");
  const OctetsV gaule = Forme("GAU", "Gaule", "Gauloise");
  const OctetsV rome = Forme("ITA", "Rome", "Italienne");
  const OctetsV espagne = Forme("ESP", "Espagne", "Espagnole");
  std::vector<OctetsV> diffusees;
  auto recu = [&](std::initializer_list<OctetsV> diffusions) {
    diffusees.insert(diffusees.end(), diffusions);
    EXPECT_TRUE(Attendre([&] { return b.modifications.size() >= diffusees.size(); }));
    EXPECT_EQ(b.modifications, diffusees);
  };

  EXPECT_EQ(RequeteClient(a, CM_CREER_PAYS, 0, france), Octets({"01 42 00 00 00"}));
  recu({Diffusion(0, 66, france)});
  EXPECT_EQ(Disque(), Fichier({france}));

  EXPECT_EQ(RequeteClient(a, CM_CREER_PAYS, 0, italie), Octets({"01 84 00 00 00"}));
  recu({Diffusion(0, 132, italie)});
  EXPECT_EQ(Disque(), Fichier({france, italie}));

  // Refused whatever the case: no slot, no broadcast (the next change
  // would arrive after it).
  EXPECT_EQ(RequeteClient(a, CM_CREER_PAYS, 0, Forme("XXX", "FRANCE", "Autre")), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Disque(), Fichier({france, italie}));

  EXPECT_EQ(RequeteClient(a, CM_MODIFIER_PAYS, 66, gaule), Octets({"01"}));
  recu({Diffusion(1, 66, gaule)});
  EXPECT_EQ(Disque(), Fichier({gaule, italie}));

  EXPECT_EQ(RequeteClient(a, CM_MODIFIER_NOM_PAYS, 132, Chaine("Rome")), Octets({"01"}));
  recu({Diffusion(1, 132, rome)});
  EXPECT_EQ(Disque(), Fichier({gaule, rome}));

  // A short request: the length byte promises more than was sent.
  EXPECT_EQ(RequeteClient(a, CM_MODIFIER_NOM_PAYS, 132, Octets({"0A 41"})), Octets({"00"}));

  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_PAYS, 66), Octets({"01"}));
  recu({Diffusion(2, 66, Vide())});
  EXPECT_EQ(Disque(), Fichier({Vide(), rome}));

  // The freed slot goes to the next country.
  EXPECT_EQ(RequeteClient(a, CM_CREER_PAYS, 0, espagne), Octets({"01 42 00 00 00"}));
  recu({Diffusion(0, 66, espagne)});
  EXPECT_EQ(Disque(), Fichier({espagne, rome}));

  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_TOUS_PAYS, 0), Octets({"01"}));
  recu({Diffusion(2, 66, Vide()), Diffusion(2, 132, Vide())});
  EXPECT_EQ(Disque(), Fichier({Vide(), Vide()}));

  // The requester hears every change too, and nothing came in packs.
  EXPECT_TRUE(Attendre([&] { return a.modifications.size() >= diffusees.size(); }));
  EXPECT_EQ(a.modifications, diffusees);
  EXPECT_TRUE(b.paquets.empty());
}

// The course typologies served beside the countries: their section is the
// base's second table, in the layout of the current bases.
class TypologiesServies : public PaysServi {
 protected:
  void SetUp() override {
    PaysServi::SetUp();
    GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 6, 0, 7);
    typologies = &InstallerModuleTypologieCours(*planning);
    typologies->CreerTable();
    typologies->EnregistrerSection(base);
    cheminTypologies = dossier.Chemin() + "/Base.TYP";
    outils::EcrireDisque(cheminTypologies, OctetsV(28, 0xFF));
    // Read as in a merge: the defaults come from their command below.
    base.ActiverEtat(EB_Fusion);
    ASSERT_EQ(typologies->Section()->Fichier->Lire(nullptr, true), nullptr);
    base.DesactiverEtat(EB_Fusion);
  }

  TModuleTypologieCours* typologies = nullptr;
  std::string cheminTypologies;
};

TEST_F(TypologiesServies, UneCreationEtUneSuppressionArriventAuxAutresClients) {
  Client& a = Connecter("AAA");
  Client& b = Connecter("BBB");
  auto attendre = [&](std::size_t n) {
    EXPECT_TRUE(Attendre([&] { return b.modifications.size() >= n && a.modifications.size() >= n; }));
    EXPECT_EQ(a.modifications, b.modifications);
  };

  EXPECT_EQ(RequeteClient(a, CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT, 0), Octets({"01"}));
  attendre(5);

  // A record in memory layout: identifier, colour, name, 2 bytes, duration,
  // structure, 3 bytes; the name and the structure count.
  const OctetsV creation = Octets({"00 00 00 00 11 22 33 44 05 41 6D 70 68 69 00 00 00 00 00 00 00 00 00 00",
                                   "63 00 00 00 01 00 00 00"});
  EXPECT_EQ(RequeteClient(a, CM_CREER_TYPOLOGIE_COURS, 0, creation), Octets({"01 A8 00 00 00"}));
  // The file form: name, 2 zero bytes, the colour of button faces, the
  // duration of "Aucun" (no places per hour here), the structure.
  const OctetsV amphi =
      Octets({"05 41 6D 70 68 69 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF 00 00 00 00 01 00 00 00"});
  attendre(6);
  EXPECT_EQ(b.modifications.back(), Concat(Octets({"00 01 00 00 00 A8 00 00 00"}), amphi));
  EXPECT_EQ(outils::LireDisque(cheminTypologies).size(), 28u * 7);

  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_TYPOLOGIE_COURS, 168), Octets({"01"}));
  attendre(7);
  EXPECT_EQ(b.modifications.back(), Concat(Octets({"02 01 00 00 00 A8 00 00 00"}), OctetsV(28, 0xFF)));
  const OctetsV fichier = outils::LireDisque(cheminTypologies);
  EXPECT_EQ(OctetsV(fichier.begin() + 168, fichier.end()), OctetsV(28, 0xFF));

  // A default stays: found, so True, but nothing is broadcast.
  EXPECT_EQ(RequeteClient(a, CM_SUPPRIMER_TYPOLOGIE_COURS, 28), Octets({"01"}));
  EXPECT_EQ(RequeteClient(a, CM_CREER_TYPOLOGIE_COURS, 0, creation), Octets({"01 A8 00 00 00"}));
  attendre(8);
  EXPECT_EQ(b.modifications.size(), 8u);
  EXPECT_TRUE(b.paquets.empty());
}

}  // namespace
