// The countries table of a served base, driven by a desktop client over
// loopback through the server's request road and the dispatcher: after each
// command the table file holds the slots the clients know, the requester
// gets its answer, and every client gets the change, in order, once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "OutilsPays.h"
#include "SupportTcp.h"
#include "network/CommunicationTcpClient.h"
#include "network/SvServeur.h"
#include "planning/tables/Lieu.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "planning/tables/TypologieCours.h"

using namespace essai_pays;

namespace {

// A desktop client, logged in, that keeps every change and every answer it receives.
struct Client {
  Client(TBoucleMessages& boucle, std::uint16_t port) : tcp(nullptr, &boucle) {
    tcp.AdresseServeur = "127.0.0.1";
    tcp.PortServeur = IntToStr(port);
    tcp.RemplirHostClient = {[](void*, TypeEnvoiHostClient& h) { h.GenreProcess = GP_Client; }, nullptr};
    tcp.SurReceptionHostServeur = {[](void* d, std::int32_t, const TypeEnvoiHostServeur&) {
                                     static_cast<Client*>(d)->hostServeurRecu = true;
                                     return true;
                                   },
                                   this};
    tcp.OnReceptionReponseRequete = {[](void* d, std::int32_t, const std::uint8_t* o, std::int32_t n) {
                                       static_cast<Client*>(d)->reponses.emplace_back(o, o + n);
                                     },
                                     this};
    auto recevoir = +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n, const std::uint8_t* o,
                        std::int32_t code) {
      auto* client = static_cast<Client*>(d);
      (code == CM_ENVOYER_ORDRE_MODIF ? client->modifications : client->paquets).emplace_back(o, o + n);
      return true;
    };
    tcp.EnregistrerMessage(CM_ENVOYER_ORDRE_MODIF, "CM_ENVOYER_ORDRE_MODIF", recevoir, this, 9, -1);
    tcp.EnregistrerMessage(CM_ENVOYER_ORDRES_MODIFS, "CM_ENVOYER_ORDRES_MODIFS", recevoir, this, 0, -1);
  }

  TCommunicationTcpClient tcp;
  std::vector<OctetsV> modifications, paquets, reponses;
  bool hostServeurRecu = false;
};

class PaysServi : public BasePays {
 protected:
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    serveur = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    serveur->UdpVoulu = false;
    serveur->Tcp()->AdresseLocale = "127.0.0.1";
    serveur->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) { connexions.push_back(n); };
    serveur->OnExecutionRequete = [this](TSvClientServeur*, std::int32_t n, std::uint32_t requete, std::uint32_t valeur,
                                         const std::uint8_t* p, std::uint32_t taille) {
      execution.ServeurDonneesExecuterRequete(n, requete, valeur, p, taille);
    };
    ContexteRequete().ServeurDonneesCourant = serveur.get();
    serveur->Activer();
    ASSERT_TRUE(serveur->TcpActif());
    OuvrirPays();
  }
  void TearDown() override {
    clients.clear();
    serveur.reset();
    DefinirBoucleCourante(nullptr);
  }

  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }

  Client& Connecter(const char* code) {
    clients.push_back(std::make_unique<Client>(boucle, serveur->TcpServeur()->PortEcoute()));
    Client& c = *clients.back();
    const std::size_t avant = connexions.size();
    EXPECT_TRUE(c.tcp.Activer());
    EXPECT_TRUE(Attendre([&] { return connexions.size() > avant; }));
    const std::int32_t n = connexions.back();
    serveur->TcpServeur()->EnvoyerIdentConnexion(n, 0, n);
    EXPECT_TRUE(Attendre(
        [&] { return c.tcp.IdentConnexion == n && serveur->TcpServeur()->ChercherClient(n) && c.hostServeurRecu; }));
    TypeReglageCryptage chiffre;
    chiffre.Mode = 2;
    chiffre.DefinirCle("cle " + std::to_string(n));
    TypeClient& client = ClientCourant(serveur->TableClients());
    client.EtatLogin = AutoriseModif;
    client.CodeUtilisateur = std::string_view(code);
    client.CryptageEnvoi = chiffre;
    client.CryptageReception = chiffre;
    serveur->TcpServeur()->ModifierClientCourant(false);
    c.tcp.ReglageEnvoi = chiffre;
    c.tcp.ReglageReception = chiffre;
    return c;
  }

  // Sends the request and waits for its answer; the answer.
  OctetsV Requete(Client& c, std::uint32_t code, std::uint32_t valeur, const OctetsV& parametres = {}) {
    const std::size_t avant = c.reponses.size();
    c.tcp.EnvoyerRequete(c.tcp.DestinataireConnexion(0), code, valeur, parametres);
    EXPECT_TRUE(Attendre([&] { return c.reponses.size() > avant; }));
    return c.reponses.size() > avant ? c.reponses.back() : OctetsV{};
  }

  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  std::unique_ptr<TSvServeurDonnees> serveur;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<std::int32_t> connexions;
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

  EXPECT_EQ(Requete(a, CM_CREER_LIEU, 0, Chaine("Rennes")), Octets({"01 24 00 00 00"}));
  recu({Concat(Octets({"00 01 00 00 00 24 00 00 00"}), rennes("00 00 00 00"))});
  EXPECT_EQ(Requete(a, CM_CREER_PAYS, 0, france), Octets({"01 42 00 00 00"}));
  recu({Diffusion(0, 66, france)});
  EXPECT_EQ(Requete(a, CM_MODIFIER_PAYS_LIEU, 36, Octets({"42 00 00 00"})), Octets({"01"}));
  recu({Concat(Octets({"01 01 00 00 00 24 00 00 00"}), rennes("42 00 00 00"))});
  EXPECT_EQ(outils::LireDisque(cheminLieux), Concat(OctetsV(36, 0xFF), rennes("42 00 00 00")));

  EXPECT_EQ(Requete(a, CM_SUPPRIMER_PAYS, 66), Octets({"01"}));
  recu({Concat(Octets({"01 01 00 00 00 24 00 00 00"}), rennes("00 00 00 00")), Diffusion(2, 66, Vide())});

  EXPECT_EQ(Requete(a, CM_SUPPRIMER_LIEU, 36), Octets({"01"}));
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

  EXPECT_EQ(Requete(a, CM_CREER_PAYS, 0, france), Octets({"01 42 00 00 00"}));
  recu({Diffusion(0, 66, france)});
  EXPECT_EQ(Disque(), Fichier({france}));

  EXPECT_EQ(Requete(a, CM_CREER_PAYS, 0, italie), Octets({"01 84 00 00 00"}));
  recu({Diffusion(0, 132, italie)});
  EXPECT_EQ(Disque(), Fichier({france, italie}));

  // Refused whatever the case: no slot, no broadcast (the next change
  // would arrive after it).
  EXPECT_EQ(Requete(a, CM_CREER_PAYS, 0, Forme("XXX", "FRANCE", "Autre")), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Disque(), Fichier({france, italie}));

  EXPECT_EQ(Requete(a, CM_MODIFIER_PAYS, 66, gaule), Octets({"01"}));
  recu({Diffusion(1, 66, gaule)});
  EXPECT_EQ(Disque(), Fichier({gaule, italie}));

  EXPECT_EQ(Requete(a, CM_MODIFIER_NOM_PAYS, 132, Chaine("Rome")), Octets({"01"}));
  recu({Diffusion(1, 132, rome)});
  EXPECT_EQ(Disque(), Fichier({gaule, rome}));

  // A short request: the length byte promises more than was sent.
  EXPECT_EQ(Requete(a, CM_MODIFIER_NOM_PAYS, 132, Octets({"0A 41"})), Octets({"00"}));

  EXPECT_EQ(Requete(a, CM_SUPPRIMER_PAYS, 66), Octets({"01"}));
  recu({Diffusion(2, 66, Vide())});
  EXPECT_EQ(Disque(), Fichier({Vide(), rome}));

  // The freed slot goes to the next country.
  EXPECT_EQ(Requete(a, CM_CREER_PAYS, 0, espagne), Octets({"01 42 00 00 00"}));
  recu({Diffusion(0, 66, espagne)});
  EXPECT_EQ(Disque(), Fichier({espagne, rome}));

  EXPECT_EQ(Requete(a, CM_SUPPRIMER_TOUS_PAYS, 0), Octets({"01"}));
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
    base.ActiverEtat(5);
    ASSERT_EQ(typologies->Section()->Fichier->Lire(nullptr, true), nullptr);
    base.DesactiverEtat(5);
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

  EXPECT_EQ(Requete(a, CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT, 0), Octets({"01"}));
  attendre(5);

  // A record in memory layout: identifier, colour, name, 2 bytes, duration,
  // structure, 3 bytes; the name and the structure count.
  const OctetsV creation = Octets({"00 00 00 00 11 22 33 44 05 41 6D 70 68 69 00 00 00 00 00 00 00 00 00 00",
                                   "63 00 00 00 01 00 00 00"});
  EXPECT_EQ(Requete(a, CM_CREER_TYPOLOGIE_COURS, 0, creation), Octets({"01 A8 00 00 00"}));
  // The file form: name, 2 zero bytes, the colour of button faces, the
  // duration of "Aucun" (no places per hour here), the structure.
  const OctetsV amphi =
      Octets({"05 41 6D 70 68 69 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF 00 00 00 00 01 00 00 00"});
  attendre(6);
  EXPECT_EQ(b.modifications.back(), Concat(Octets({"00 01 00 00 00 A8 00 00 00"}), amphi));
  EXPECT_EQ(outils::LireDisque(cheminTypologies).size(), 28u * 7);

  EXPECT_EQ(Requete(a, CM_SUPPRIMER_TYPOLOGIE_COURS, 168), Octets({"01"}));
  attendre(7);
  EXPECT_EQ(b.modifications.back(), Concat(Octets({"02 01 00 00 00 A8 00 00 00"}), OctetsV(28, 0xFF)));
  const OctetsV fichier = outils::LireDisque(cheminTypologies);
  EXPECT_EQ(OctetsV(fichier.begin() + 168, fichier.end()), OctetsV(28, 0xFF));

  // A default stays: found, so True, but nothing is broadcast.
  EXPECT_EQ(Requete(a, CM_SUPPRIMER_TYPOLOGIE_COURS, 28), Octets({"01"}));
  EXPECT_EQ(Requete(a, CM_CREER_TYPOLOGIE_COURS, 0, creation), Octets({"01 A8 00 00 00"}));
  attendre(8);
  EXPECT_EQ(b.modifications.size(), 8u);
  EXPECT_TRUE(b.paquets.empty());
}

}  // namespace
