// The weightings table of a served base, driven by a desktop client over
// loopback through the server's request road and the dispatcher: a
// creation and a deletion reach the table file, answer the requester and
// arrive at the other client; the reference weighting stays and nothing
// about it goes out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "SectionEssai.h"
#include "SupportTcp.h"
#include "network/CommunicationTcpClient.h"
#include "network/SvServeur.h"
#include "planning/tables/Ponderation.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"

using namespace essai_section;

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

class PonderationServie : public BaseSection {
 protected:
  PonderationServie() : BaseSection(".PON") {}
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    donnees = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    donnees->UdpVoulu = false;
    donnees->Tcp()->AdresseLocale = "127.0.0.1";
    donnees->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) {
      connexions.push_back(n);
    };
    donnees->OnExecutionRequete = [this](TSvClientServeur*, std::int32_t n, std::uint32_t requete,
                                         std::uint32_t valeur, const std::uint8_t* p, std::uint32_t taille) {
      execution.ServeurDonneesExecuterRequete(n, requete, valeur, p, taille);
    };
    ContexteRequete().ServeurDonneesCourant = donnees.get();
    donnees->Activer();
    ASSERT_TRUE(donnees->TcpActif());
    // A base whose weightings are 36000 (identifier 4) and 18000 (identifier 8).
    ponderation = &InstallerModulePonderation(*planning);
    Ouvrir(*ponderation, Fichier(4, {Octets({"A0 8C 00 00"}), Octets({"50 46 00 00"})}));
  }
  void TearDown() override {
    clients.clear();
    donnees.reset();
    DefinirBoucleCourante(nullptr);
  }

  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }

  Client& Connecter(const char* code) {
    clients.push_back(std::make_unique<Client>(boucle, donnees->TcpServeur()->PortEcoute()));
    Client& c = *clients.back();
    const std::size_t avant = connexions.size();
    EXPECT_TRUE(c.tcp.Activer());
    EXPECT_TRUE(Attendre([&] { return connexions.size() > avant; }));
    const std::int32_t n = connexions.back();
    donnees->TcpServeur()->EnvoyerIdentConnexion(n, 0, n);
    EXPECT_TRUE(Attendre(
        [&] { return c.tcp.IdentConnexion == n && donnees->TcpServeur()->ChercherClient(n) && c.hostServeurRecu; }));
    TypeReglageCryptage chiffre;
    chiffre.Mode = 2;
    chiffre.DefinirCle("cle " + std::to_string(n));
    TypeClient& client = ClientCourant(donnees->TableClients());
    client.EtatLogin = AutoriseModif;
    client.CodeUtilisateur = std::string_view(code);
    client.CryptageEnvoi = chiffre;
    client.CryptageReception = chiffre;
    donnees->TcpServeur()->ModifierClientCourant(false);
    c.tcp.ReglageEnvoi = chiffre;
    c.tcp.ReglageReception = chiffre;
    return c;
  }

  OctetsV RequeteClient(Client& c, std::uint32_t code, std::uint32_t valeur, const OctetsV& parametres = {}) {
    const std::size_t avant = c.reponses.size();
    c.tcp.EnvoyerRequete(c.tcp.DestinataireConnexion(0), code, valeur, parametres);
    EXPECT_TRUE(Attendre([&] { return c.reponses.size() > avant; }));
    return c.reponses.size() > avant ? c.reponses.back() : OctetsV{};
  }

  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  std::unique_ptr<TSvServeurDonnees> donnees;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<std::int32_t> connexions;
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
