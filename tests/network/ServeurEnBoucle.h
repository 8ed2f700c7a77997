#pragma once
// A data server on loopback, with desktop clients logged in through it:
// requests take the server's road to the handler a test gives, and each
// client keeps what comes back, so a test sees the answer, the changes
// broadcast, and their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/SupportTcp.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/SvServeur.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"

namespace essai_servi {

using OctetsV = std::vector<std::uint8_t>;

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

// Beside a fixture's base: the fixture starts the server in its SetUp (under
// ASSERT_NO_FATAL_FAILURE) and stops it in its TearDown, clients first.
class ServeurEnBoucle {
 protected:
  using Executer = std::function<void(std::int32_t connexion, std::uint32_t requete, std::uint32_t valeur,
                                     const std::uint8_t* parametres, std::uint32_t taille)>;

  // The server becomes the current request context's data server; the
  // requests it receives go to `executer`.
  void DemarrerServeur(Executer executer) {
    DefinirBoucleCourante(&boucle);
    donnees = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    donnees->UdpVoulu = false;
    donnees->Tcp()->AdresseLocale = "127.0.0.1";
    donnees->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) {
      connexions.push_back(n);
    };
    donnees->OnExecutionRequete = [executer = std::move(executer)](TSvClientServeur*, std::int32_t n,
                                                                   std::uint32_t requete, std::uint32_t valeur,
                                                                   const std::uint8_t* p, std::uint32_t taille) {
      executer(n, requete, valeur, p, taille);
    };
    ContexteRequete().ServeurDonneesCourant = donnees.get();
    donnees->Activer();
    ASSERT_TRUE(donnees->TcpActif());
  }
  void ArreterServeur() {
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

  // Sends the request and waits for its answer; the answer.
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
};

}  // namespace essai_servi
