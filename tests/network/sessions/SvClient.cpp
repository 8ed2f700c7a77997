/*
 * Runs a session client over loopback sockets against a test controller, everything sharing one
 * message loop that the tests pump until a condition holds. The base fixture covers connection,
 * login, ciphering of the link, the local users base, and finding a server by UDP. A second
 * fixture places a data server between the client and the controller: its controller connection
 * and the server are each other's partner, and the login requests are relayed through them. In
 * both, a session must have its number before it identifies itself, and login results land in one
 * shared list. Tests that expect nothing to happen turn the loop for a while before they check.
 */
#include "network/sessions/SvClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "network/transport/BlackListe.h"
#include "network/ControleurEssai.h"
#include "network/SupportTcp.h"
#include "network/sessions/SvClientControleur.h"
#include "network/sessions/SvServeur.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "network/transport/CommunicationUdp.h"
#include "network/users/FormesUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketTcp.h"
#include "platform/net/SocketUdp.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using tcp_test::Compte;
using tcp_test::ControleurEssai;
using tcp_test::OctetsV;

// One call of SurReponseLogin. The defaulted equality lets a test compare the whole list, and so
// the number and order of the answers as well as their content.
struct ReponseLogin {
  std::int32_t ident, identEtendu;
  std::uint8_t statut, resultat;
  bool operator==(const ReponseLogin&) const = default;
};

class SessionClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loop is made current before anything that uses it is built, and TearDown withdraws it
    // only once the client and the controller are gone.
    DefinirBoucleCourante(&boucle);
    controleur = std::make_unique<ControleurEssai>(boucle);
    ASSERT_TRUE(controleur->tcp.Activer());
    // The port is read from the controller, which must therefore be listening already.
    client = CreerClient<TSvClient>(controleur->tcp.PortEcoute());
    client->DefinirBaseLocale(&base, nullptr);
  }
  void TearDown() override {
    client.reset();
    controleur.reset();
    DefinirBoucleCourante(nullptr);
  }

  // Serves both the plain client and the controller connection, so the two get the same profile
  // and the same login callback.
  template <class C>
  std::unique_ptr<C> CreerClient(std::uint16_t port) {
    auto c = std::make_unique<C>(nullptr, &boucle);
    c->SetAdresseIpServeur("127.0.0.1");
    c->SetPortTcpServeur(IntToStr(port));
    c->SetIdentProfil(10);
    // Every session built here reports into the same list. A test that logs in two of them must
    // clear it in between, as ConnecterControle does.
    c->SurReponseLogin = [this](std::int32_t ident, std::int32_t etendu, std::uint8_t statut, std::uint8_t resultat) {
      reponses.push_back({ident, etendu, statut, resultat});
    };
    return c;
  }

  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }

  // Connected and numbered by the controller.
  void Connecter(TSvClient& c) {
    c.Activer(kGenreTcp);
    // The number stays 0 until the controller gives one. A fatal check only leaves this helper, so
    // the calling test goes on after a failure.
    ASSERT_TRUE(Attendre([&] { return c.IdentConnexion() != 0; }));
  }

  // The password goes before the login here, while the accounts written in the tests hold code,
  // login, password, second password.
  void Identifier(TSvClient& c, const Compte& compte) {
    c.Identifier(0, compte.code, compte.motDePasse, compte.login, compte.motDePasse2);
  }

  // The order of these members matters: the loop is built on the clock, and members are built from
  // top to bottom and destroyed in reverse.
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  TBaseUtilisateurs base;
  std::unique_ptr<ControleurEssai> controleur;
  std::unique_ptr<TSvClient> client;
  std::vector<ReponseLogin> reponses;
};

TEST_F(SessionClient, LoginAboutiChiffreLesDeuxSensAvantLaDemandeDeLoginEtRecoitLaBaseDesUtilisateurs) {
  Connecter(*client);
  const std::int32_t n = client->IdentConnexion();
  Identifier(*client, controleur->comptes[0]);
  // Waits for both events, because the request for the users base follows the login and may not
  // have arrived when the login callback runs.
  ASSERT_TRUE(Attendre([&] { return !reponses.empty() && controleur->demandesInfos == 1; }));
  EXPECT_EQ(reponses, (std::vector<ReponseLogin>{{n, 77, AutoriseModif, LoginOk}}));

  // Both sides use the controller's key both ways; the login request reached
  // the controller, which reads only ciphered frames once it sent the key.
  const String cle(controleur->cleSession.begin(), controleur->cleSession.end());
  const TCommunicationTcpClient& tcp = *client->TcpClient();
  // Mode 2 is the setting once the session key is installed; a link left in clear stays at 1, as
  // the refused logins below check.
  EXPECT_EQ(tcp.ReglageEnvoi.Mode, 2);
  EXPECT_EQ(tcp.ReglageReception.Mode, 2);
  EXPECT_EQ(tcp.ReglageEnvoi.TexteCle(), cle);
  EXPECT_EQ(tcp.ReglageReception.TexteCle(), cle);
  ASSERT_EQ(controleur->logins.size(), 1u);
  EXPECT_EQ(controleur->logins[0], (std::pair<std::int32_t, std::uint8_t>{10, DemandeModif}));

  // The users base came whole, with the coded passwords.
  ASSERT_TRUE(Attendre([&] { return base.ChercherAffectation(100); }));
  std::int32_t resultat = -1;
  // Checks the password against the local copy, so the base must have brought the passwords and
  // not only the names.
  EXPECT_TRUE(base.VerifierMotDePasse("ADM", "adm", resultat));
  EXPECT_EQ(resultat, VMP_Succes);
  ASSERT_TRUE(base.ChercherUtilisateurParCode("ADM"));
  EXPECT_TRUE(base.UtilisateurAdminDuProfil(10));
}

// The controller's status and result are what it is told to give to a login request; they play no
// part when the identification already fails. The last field tells whether the link was ciphered
// before the refusal.
struct CasRefus {
  const char* nom;
  Compte compte;
  std::uint8_t statutControleur, resultatControleur;
  ReponseLogin attendue;  // ident filled by the test
  bool chiffre;
};

class RefusLogin : public SessionClient, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(RefusLogin, LaConnexionResteOuverteEtLaReponseDitPourquoi) {
  const CasRefus& cas = GetParam();
  controleur->statutLogin = cas.statutControleur;
  controleur->resultatLogin = cas.resultatControleur;
  Connecter(*client);
  Identifier(*client, cas.compte);
  ASSERT_TRUE(Attendre([&] { return !reponses.empty(); }));
  // Copied because the parameter is constant, and the connection number is known only once
  // connected.
  ReponseLogin attendue = cas.attendue;
  attendue.ident = client->IdentConnexion();
  EXPECT_EQ(reponses.back(), attendue);
  EXPECT_TRUE(client->TcpActif());
  EXPECT_EQ(client->TcpClient()->ReglageEnvoi.Mode, cas.chiffre ? 2 : 1);
  // A refused login does not ask for the users base.
  tcp_test::Tourner(boucle);
  // The loop was turned first so that an unwanted request would have had time to arrive; a zero
  // read at once would prove little.
  EXPECT_EQ(controleur->demandesInfos, 0);
}

// An unknown login fails at identification, before any key: extended number 0, link in clear. A
// refused group fails later, at the login request, when the key is already installed: extended
// number 77, link ciphered.
INSTANTIATE_TEST_SUITE_P(
    SessionClient, RefusLogin,
    ::testing::Values(CasRefus{"LoginInconnu", {"ADM", "personne", "adm", ""}, 0, 0, {0, 0, NonAutorise, LoginInconnu},
                               false},
                      CasRefus{"GroupeRefuse",
                               {"ADM", "ADMlogin", "adm", ""},
                               NonAutorise,
                               GroupeRefuse,
                               {0, 77, NonAutorise, GroupeRefuse},
                               true}),
    [](const auto& info) { return std::string(info.param.nom); });

// The controller ciphers its challenge with the password it knows: with
// another one the challenge cannot be read, and the session says at once
// that the password is refused (it would otherwise wait for nothing).
TEST_F(SessionClient, MauvaisMotDePasseRefuseAussitotSansChiffrerNiDemanderDeLogin) {
  Connecter(*client);
  const std::int32_t n = client->IdentConnexion();
  Identifier(*client, {"ADM", "ADMlogin", "faux", ""});
  ASSERT_TRUE(Attendre([&] { return !reponses.empty(); }));
  EXPECT_EQ(reponses, (std::vector<ReponseLogin>{{n, 0, NonAutorise, MotDePasseIncorrect}}));
  tcp_test::Tourner(boucle, 100);
  EXPECT_EQ(reponses.size(), 1u);
  // A single identification shows that the client did not try again by itself after the refusal.
  EXPECT_EQ(controleur->identifications, 1);
  EXPECT_TRUE(controleur->logins.empty());
  EXPECT_EQ(client->TcpClient()->ReglageEnvoi.Mode, 1);
  EXPECT_EQ(client->TcpClient()->ReglageReception.Mode, 1);
  EXPECT_TRUE(client->TcpActif());
}

// An accepted authentication whose session key these credentials cannot
// read leaves nothing to cipher the link with: refused, the link plain.
TEST_F(SessionClient, CleDeSessionIlisibleRefuseeSansChiffrerNiDemanderDeLogin) {
  Connecter(*client);
  const std::int32_t n = client->IdentConnexion();
  // A zeroed header up to the place of the key, then the announced length of 48, then 48 bytes
  // appended. The length matches what follows, so the answer is refused for its unreadable key and
  // not for its size.
  OctetsV reponse(kAuthentificationCle, 0);
  EcrirePetitBoutiste<std::int32_t>(reponse.data() + kAuthentificationLongueurCle, 48);
  for (std::uint8_t i = 0; i < 48; ++i) reponse.push_back(std::uint8_t(0x5a ^ i));
  // Sent without any call to Identifier before it, so the client has been given no credentials to
  // read the key with.
  controleur->Envoyer(n, CM_REPONDRE_AUTHENTIFICATION, reponse);
  ASSERT_TRUE(Attendre([&] { return !reponses.empty(); }));
  EXPECT_EQ(reponses, (std::vector<ReponseLogin>{{n, 0, NonAutorise, MotDePasseIncorrect}}));
  tcp_test::Tourner(boucle, 100);
  EXPECT_TRUE(controleur->logins.empty());
  EXPECT_EQ(client->TcpClient()->ReglageEnvoi.Mode, 1);
  EXPECT_EQ(client->TcpClient()->ReglageReception.Mode, 1);
}

TEST_F(SessionClient, PerteDuServeurArreteLaSessionEtLeSignale) {
  int desactivations = 0;
  client->SurDesactivationTcp = [&](TSvClientServeur*) { ++desactivations; };
  Connecter(*client);
  Identifier(*client, controleur->comptes[0]);
  ASSERT_TRUE(Attendre([&] { return !reponses.empty(); }));
  // Destroying the controller closes its end of the link, and the client must notice this without
  // any message. TearDown then resets an empty pointer, which does nothing.
  controleur.reset();
  ASSERT_TRUE(Attendre([&] { return !client->TcpActif(); }));
  EXPECT_EQ(desactivations, 1);
}

TEST_F(SessionClient, ReponseDIdentificationDe40OctetsOuMoinsIgnoree) {
  Connecter(*client);
  const std::int32_t n = client->IdentConnexion();
  // 40 bytes is the longest length still ignored and 41 the shortest one read. Both carry the same
  // status, so treating the short one would give a second answer.
  OctetsV courte(40, 0);
  courte[kIdentificationStatut] = LoginInconnu;
  controleur->Envoyer(n, CM_REPONDRE_IDENTIFICATION, courte);
  OctetsV longue(41, 0);
  longue[kIdentificationStatut] = LoginInconnu;
  controleur->Envoyer(n, CM_REPONDRE_IDENTIFICATION, longue);
  // TCP keeps the order of the two messages, so once the long one is answered the short one has
  // already been handled.
  ASSERT_TRUE(Attendre([&] { return !reponses.empty(); }));
  tcp_test::Tourner(boucle);
  EXPECT_EQ(reponses.size(), 1u);
}

TEST_F(SessionClient, PaquetDeModificationsArreteALEntreePlusLongueQueLeReste) {
  std::vector<OctetsV> ordres;
  // Copies the bytes, because the pointer is only given for the duration of the call.
  client->TraiterOrdreModif = [&](TSvClient*, const std::uint8_t* o, std::int32_t n) { ordres.emplace_back(o, o + n); };
  Connecter(*client);
  // [3] "abc", [0], [2] "de", then an entry of 9 bytes where 2 are left.
  const OctetsV paquet = {3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 2, 0, 0, 0, 'd', 'e', 9, 0, 0, 0, 'x', 'y'};
  controleur->Envoyer(client->IdentConnexion(), CM_ENVOYER_ORDRES_MODIFS, paquet);
  // Sent after the truncated pack, to show that only the end of that pack was dropped and that the
  // session still takes orders.
  controleur->Envoyer(client->IdentConnexion(), CM_ENVOYER_ORDRE_MODIF, {'z'});
  // Three entries from the pack and the single order; the empty entry counts as an order too.
  ASSERT_TRUE(Attendre([&] { return ordres.size() == 4; }));
  EXPECT_EQ(ordres, (std::vector<OctetsV>{{'a', 'b', 'c'}, {}, {'d', 'e'}, {'z'}}));
}

TEST_F(SessionClient, ReconnexionDemandeeParLeServeurRefaitLIdentification) {
  Connecter(*client);
  Identifier(*client, controleur->comptes[0]);
  ASSERT_TRUE(Attendre([&] { return reponses.size() == 1; }));
  // The test does not call Identifier again: the second identification has to come from what the
  // client kept of the first.
  controleur->Envoyer(client->IdentConnexion(), CM_RECONNEXION, {});
  ASSERT_TRUE(Attendre([&] { return reponses.size() == 2; }));
  EXPECT_EQ(controleur->identifications, 2);
  EXPECT_EQ(reponses[1].resultat, LoginOk);
}

TEST_F(SessionClient, MessageTexteSansPartenaireRemisALaSession) {
  std::vector<String> textes;
  client->SurReceptionMessage = [&](const TypeMessageStr& m) {
    textes.push_back(m.Texte.Chaine());
    return true;
  };
  Connecter(*client);
  const TypeMessageStr m = ConstruireMessageStr(0, 0, "bonjour");
  // The record travels as its bytes in memory, from its address to the one just past it, so its
  // layout is also the message format.
  controleur->Envoyer(client->IdentConnexion(), CM_ENVOYER_MESSAGE,
                      OctetsV(reinterpret_cast<const std::uint8_t*>(&m), reinterpret_cast<const std::uint8_t*>(&m + 1)));
  ASSERT_TRUE(Attendre([&] { return !textes.empty(); }));
  EXPECT_EQ(textes[0], "bonjour");
}

TEST_F(SessionClient, OrdreDeModificationDesUtilisateursAppliqueALaBaseLocaleAvantSonEvenement) {
  TClientBaseUtilisateurs clientBase(base);
  // Replaces the null second argument given in SetUp, so that the orders received have an object
  // to apply them to the base.
  client->DefinirBaseLocale(&base, &clientBase);
  std::vector<bool> presentAvantEvenement;
  // Looks at the base from inside the event: a recorded false means that user 3 was already
  // deleted when the event ran.
  client->TraiterOrdreModifUtilisateur = [&](TSvClient*, const std::uint8_t*, std::int32_t) {
    presentAvantEvenement.push_back(base.ChercherUtilisateur(3));
  };
  Connecter(*client);
  Identifier(*client, controleur->comptes[0]);
  // User 3 must be in the base first, otherwise its absence later would prove nothing about the
  // order.
  ASSERT_TRUE(Attendre([&] { return base.ChercherUtilisateur(3) && base.ChercherAffectation(100); }));
  // Deletion (2) in the users table (2) of user 3.
  controleur->Envoyer(client->IdentConnexion(), CM_ENVOYER_ORDRE_MODIF_UTIL, {2, 2, 0, 0, 0, 3, 0, 0, 0});
  ASSERT_TRUE(Attendre([&] { return !presentAvantEvenement.empty(); }));
  EXPECT_EQ(presentAvantEvenement, std::vector<bool>{false});
  // A neighbouring user must survive, to show that the deletion took only the user it named.
  EXPECT_TRUE(base.ChercherUtilisateur(2));
}

struct CasDecouverte {
  const char* nom;
  bool automatique;
};

class Decouverte : public SessionClient, public ::testing::WithParamInterface<CasDecouverte> {};

TEST_P(Decouverte, ServeurTrouveParUdpConnecteSeulementEnModeAutomatique) {
  TCommunicationUdpServeur udp(nullptr, &boucle);
  udp.AdresseLocale = "127.0.0.1";
  // Port 0 lets the system choose a free one; the real number is read from PortEcoute once the
  // server is active.
  udp.PortLocal = "0";
  udp.NomApplication = "VR";
  // A function and its context pointer: the controller comes back as d, and the record announces
  // the controller's TCP port. The UDP server thus leads the client to the TCP controller of the
  // fixture.
  udp.RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& h) {
                              h.Port = static_cast<ControleurEssai*>(d)->tcp.PortEcoute();
                            },
                            controleur.get()};
  ASSERT_TRUE(udp.Activer());
  std::vector<std::uint16_t> signales;
  client->SurReceptionHostServeur = [&](TSvClient*, std::int32_t, const TypeEnvoiHostServeur& h) {
    signales.push_back(std::uint16_t(h.Port));
    return true;
  };
  client->ConnexionTcpAutomatique = GetParam().automatique;
  client->SetNomApplication("VR");
  // Erases the address and port set by CreerClient, so that the client can only reach the
  // controller with what the UDP answer brings.
  client->SetAdresseIpServeur("0.0.0.0");
  client->SetPortTcpServeur("0");
  client->Udp()->AdresseLocale = "127.0.0.1";
  client->SetPortUdpServeur(IntToStr(udp.PortEcoute()));
  client->Activer(kGenreUdp);
  // In automatic mode the client takes the address found, connects, stops its UDP search and
  // raises no event. Otherwise it only reports the server: no TCP link is opened and the search
  // stays active.
  if (GetParam().automatique) {
    ASSERT_TRUE(Attendre([&] { return client->IdentConnexion() != 0; }));
    EXPECT_EQ(client->AdresseIpServeur(), "127.0.0.1");
    EXPECT_FALSE(client->Udp()->Actif);
    EXPECT_TRUE(signales.empty());
  } else {
    ASSERT_TRUE(Attendre([&] { return !signales.empty(); }));
    EXPECT_EQ(signales[0], controleur->tcp.PortEcoute());
    EXPECT_FALSE(client->TcpActif());
    EXPECT_TRUE(client->Udp()->Actif);
  }
}

INSTANTIATE_TEST_SUITE_P(SessionClient, Decouverte,
                         ::testing::Values(CasDecouverte{"Automatique", true}, CasDecouverte{"Signalee", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Takes the port in host order and stores it in network order. The text must be a numeric IPv4
// address, as inet_pton resolves no names.
sockaddr_in Adresse(const char* texte, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, texte, &a.sin_addr);
  return a;
}

// A server's host record carries no address: the TCP link goes to the
// source address of the UDP answer, whatever names the record holds. Here
// the answers come from 127.0.0.2 with a record whose names say 127.0.0.3,
// where a decoy listens on the same TCP port: only 127.0.0.2 is reached.
TEST_F(SessionClient, ReponseUdpForgeeMeneSeulementASaSource) {
  ControleurEssai vrai(boucle);
  // Set before activation, since the listening address must be known when the socket is bound.
  vrai.tcp.AdresseLocale = "127.0.0.2";
  ASSERT_TRUE(vrai.tcp.Activer());
  const std::uint16_t portTcp = vrai.tcp.PortEcoute();
  int leurres = 0;
  net::TSocketServeurTcp leurre(boucle);
  // Only counts; the accepted socket is dropped at once, which closes it.
  leurre.SurAcceptation = [&](std::unique_ptr<net::TSocketTcp>) { ++leurres; };
  ASSERT_TRUE(leurre.Ecouter(Adresse("127.0.0.3", portTcp)));

  // The answering end at 127.0.0.2; what is sent to it arrives, under the
  // loopback guard, at 127.0.0.1 on the same port: both ends are the fake.
  net::TSocketUdp reponse(boucle), ecoute(boucle);
  ASSERT_TRUE(reponse.Ouvrir(Adresse("127.0.0.2", 0)));
  // Binds the port number the system just gave to the other socket. The addresses differ, so both
  // can hold the same port.
  ASSERT_TRUE(ecoute.Ouvrir(Adresse("127.0.0.1", reponse.Port())));
  auto envoyer = [&](std::int32_t code, const OctetsV& donnees, const sockaddr_in& a) {
    const OctetsV trame = tcp_test::Trame(tcp_test::MessageBrut(code, 0, 2, donnees));
    reponse.EnvoyerVers(trame.data(), std::int32_t(trame.size()), a);
  };
  std::vector<std::int32_t> recus;
  ecoute.SurLecture = [&](net::TSocketUdp& s) {
    // Larger than any UDP datagram can be, so a read never cuts one short.
    std::uint8_t tampon[65536];
    sockaddr_in de{};
    const std::int32_t n = s.RecevoirDe(tampon, sizeof tampon, de);
    if (n <= 0) return;
    for (const OctetsV& m : tcp_test::Messages(OctetsV(tampon, tampon + n))) {
      const std::int32_t code = tcp_test::CodeDe(m);
      recus.push_back(code);
      // The exchange has two steps: the client first asks who is present, then asks for the host
      // record. Both must be answered before it has a port to connect to.
      if (code == CM_DEMANDER_PRESENCE) {
        envoyer(CM_SIGNALER_PRESENCE, {}, de);
      } else if (code == CM_DEMANDER_HOST) {
        TypeEnvoiHostServeur h{};
        h.Nom = "127.0.0.3";
        h.NomHote = "127.0.0.3";
        h.Port = portTcp;
        h.Version = TypeVersion::De("", 6, 0, 7);
        OctetsV d(sizeof h);
        // Copied as raw bytes, so the fields must be filled in before this line.
        std::memcpy(d.data(), &h, sizeof h);
        envoyer(CM_ENVOYER_HOST, d, de);
      }
    }
  };

  client->ConnexionTcpAutomatique = true;
  client->SetNomApplication("VR");
  client->SetAdresseIpServeur("0.0.0.0");
  client->SetPortTcpServeur("0");
  client->Udp()->AdresseLocale = "127.0.0.1";
  client->SetPortUdpServeur(IntToStr(reponse.Port()));
  client->Activer(kGenreUdp);
  // On failure the list of codes heard shows at which step the search stopped.
  ASSERT_TRUE(Attendre([&] { return client->IdentConnexion() != 0; }))
      << "codes heard: " << ::testing::PrintToString(recus);
  EXPECT_EQ(client->AdresseIpServeur(), "127.0.0.2");
  EXPECT_EQ(client->PortTcpServeur(), IntToStr(portTcp));
  // Gives a late connection to the decoy time to show up before the count is read.
  tcp_test::Tourner(boucle, 50);
  EXPECT_EQ(leurres, 0) << "the names in the record were followed";
}

// --- the controller connection and its partner, the data server

// A desktop client connects to the data server, which relays its road to the
// controller through its controller connection. The data server's own relay
// of these three requests is stood up here by the test.
class ConnexionControleur : public SessionClient {
 protected:
  // Builds the chain from the controller outwards: its connection first, then the data server,
  // then the client's new target. The connection has a users base of its own, so that what it
  // receives does not mix with what the client receives.
  void SetUp() override {
    SessionClient::SetUp();
    controle = CreerClient<TSvClientControleur>(controleur->tcp.PortEcoute());
    controle->DefinirBaseLocale(&baseControle, nullptr);
    // The test that the version cases below rely on: a major number of 6 is kept and anything else
    // is refused.
    controle->OnVerifierVersionServeur = [](const TypeVersion& v) { return v.Partie1 == 6; };
    serveur = std::make_unique<TSvServeur>(nullptr, &boucle);
    serveur->UdpVoulu = false;
    serveur->Tcp()->AdresseLocale = "127.0.0.1";
    // Each side holds a plain pointer to the other, and both links are needed: clients are asked
    // for in one direction, and their answers come back in the other.
    serveur->Partenaire = controle.get();
    controle->Partenaire = serveur.get();
    // For every client that arrives, the controller is asked for a number of its own;
    // IdentControleur reads it from the server's record.
    serveur->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) {
      controle->DemanderIdentConnexion(n);
    };
    TCommunicationTcpServeur& tcp = *serveur->TcpServeur();
    // The unary plus turns the lambda into a plain function pointer. It cannot capture anything,
    // so the fixture is passed as the context argument and comes back as d.
    auto relais = +[](void* d, const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                      const std::uint8_t* donnees, std::int32_t code) {
      auto* f = static_cast<ConnexionControleur*>(d);
      // The sender's number is the one the data server gave it. The controller knows this client
      // under another one, so it is translated before the relay.
      const std::int32_t ident = f->IdentControleur(origine.Numero);
      if (code == CM_DEMANDER_IDENTIFICATION)
        f->controle->Tcp()->RelayerIdentification(ident, {donnees, std::size_t(taille)});
      else if (code == CM_DEMANDER_AUTHENTIFICATION)
        f->controle->Tcp()->RelayerAuthentification(ident, {donnees, std::size_t(taille)});
      else
        f->controle->DemanderLogin(ident, donnees[4]);
      return true;
    };
    tcp.EnregistrerMessage(CM_DEMANDER_IDENTIFICATION, "CM_DEMANDER_IDENTIFICATION", relais, this, 0, 500);
    tcp.EnregistrerMessage(CM_DEMANDER_AUTHENTIFICATION, "CM_DEMANDER_AUTHENTIFICATION", relais, this, 0, 800);
    tcp.EnregistrerMessage(CM_DEMANDER_LOGIN, "CM_DEMANDER_LOGIN", relais, this, 8, 8);
    serveur->Activer();
    ASSERT_TRUE(serveur->TcpActif());
    // Overrides the controller's port chosen by the base SetUp; this works because the client has
    // not been activated yet.
    client->SetPortTcpServeur(IntToStr(serveur->TcpServeur()->PortEcoute()));
  }
  void TearDown() override {
    // Goes from the outside inwards: the client, the server it talks to, the controller
    // connection, and last the controller and the loop in the base TearDown.
    client.reset();
    serveur.reset();
    controle.reset();
    SessionClient::TearDown();
  }

  // The search makes the found client the current one, and only then may ClientCourant be read.
  // Gives 0 for an unknown connection.
  std::int32_t IdentControleur(std::int32_t n) {
    return serveur->TcpServeur()->ChercherClient(n) ? ClientCourant(serveur->TableClients()).IdentEtendu : 0;
  }
  // Returns a copy of the record as it is now; later changes do not show in it, so call it once
  // the expected state is reached.
  TypeClient ClientServeur(std::int32_t n) {
    EXPECT_TRUE(serveur->TcpServeur()->ChercherClient(n));
    return ClientCourant(serveur->TableClients());
  }

  // The controller connection logged in (its link ciphered) or only numbered.
  void ConnecterControle(bool loguer) {
    Connecter(*controle);
    if (!loguer) return;
    Identifier(*controle, controleur->comptes[0]);
    // Also waits for the users base of the controller connection, which the later checks on
    // administrators need.
    ASSERT_TRUE(Attendre([&] { return !reponses.empty() && baseControle.ChercherAffectation(100); }));
    // Drops the connection's own login result, so that the next answer in the list is the
    // client's.
    reponses.clear();
  }

  TBaseUtilisateurs baseControle;
  std::unique_ptr<TSvClientControleur> controle;
  std::unique_ptr<TSvServeur> serveur;
};

TEST_F(ConnexionControleur, ClientDuServeurNumeroteApresSonIdentAuControleurPuisLogueParLeControleur) {
  ConnecterControle(true);
  Connecter(*client);
  const std::int32_t n = client->IdentConnexion();
  const std::int32_t ident = IdentControleur(n);
  EXPECT_NE(ident, 0);
  // The same pair of numbers must be found in both directions: from the server's record to the
  // controller's number, and back through the controller connection.
  EXPECT_EQ(controle->IdentPartenaire(ident), n);

  Identifier(*client, controleur->comptes[0]);
  ASSERT_TRUE(Attendre([&] { return !reponses.empty(); }));
  EXPECT_EQ(reponses[0], (ReponseLogin{n, 77, AutoriseModif, LoginOk}));
  // The server asks the controller for the profile it serves, and keeps
  // the status and the client's key.
  EXPECT_EQ(controleur->logins.back().first, 10);
  // Read only after the client has its answer, when the server has already stored the status and
  // the key.
  const TypeClient enregistre = ClientServeur(n);
  EXPECT_EQ(enregistre.EtatLogin, AutoriseModif);
  EXPECT_EQ(enregistre.CodeUtilisateur.Chaine(), "ADM");
  const String cle(controleur->cleSession.begin(), controleur->cleSession.end());
  EXPECT_EQ(enregistre.CryptageEnvoi.Mode, 2);
  EXPECT_EQ(enregistre.CryptageReception.TexteCle(), cle);
  // The client and the server's record of it must hold the same key, or neither could read the
  // other.
  EXPECT_EQ(client->TcpClient()->ReglageReception.TexteCle(), cle);
}

TEST_F(ConnexionControleur, BaseDemandeeParLeClientLogueRecueEntiereEnPlusieursMorceaux) {
  ConnecterControle(true);
  Connecter(*client);
  Identifier(*client, controleur->comptes[0]);
  ASSERT_TRUE(Attendre([&] { return !reponses.empty(); }));
  // Three full pieces and 17 bytes more, so the transfer needs a fourth, partial piece.
  OctetsV contenu(3 * kTailleMorceauStream + 17);
  for (std::size_t i = 0; i < contenu.size(); ++i) contenu[i] = std::uint8_t(i * 7);
  serveur->SurVerifierAdministrateur = [](std::int32_t) { return true; };
  serveur->SurPreparerStream = [&](TSvClientServeur*, TStream* s, TypeGenreStream, const TypeCodeUtilisateur&) {
    s->Write(contenu.data(), std::int32_t(contenu.size()));
    return true;
  };
  // Optional, so that a stream received empty differs from one not received yet.
  std::optional<OctetsV> recu;
  client->SurLireStream = [&](TSvClientServeur*, TStream* s, TypeGenreStream genre, const TypeCodeUtilisateur&) {
    EXPECT_EQ(genre, StreamBase);
    // An inflating stream: its size is known only once read.
    OctetsV o;
    std::uint8_t morceau[1000];
    for (std::int32_t n; (n = s->Read(morceau, sizeof morceau)) > 0;) o.insert(o.end(), morceau, morceau + n);
    recu = o;
    return true;
  };
  client->Tcp()->DemanderStream(client->Tcp()->DestinataireConnexion(0), StreamBase);
  ASSERT_TRUE(Attendre([&] { return recu.has_value(); }));
  EXPECT_EQ(*recu, contenu);
}

TEST_F(ConnexionControleur, CleDeSessionRecueEnClairNEstPasInstallee) {
  ConnecterControle(false);
  // Taken as logged in by the controller, so that it may carry clients, but
  // its link left in clear: the client's key then comes in clear.
  ASSERT_TRUE(controleur->tcp.ChercherClient(controle->IdentConnexion()));
  // The record changed is the current one, selected by the search just above;
  // ModifierClientCourant then has to follow for the change to count.
  ClientCourant(controleur->tcp.TableClients()).EtatLogin = AutoriseModif;
  controleur->tcp.ModifierClientCourant(false);
  Connecter(*client);
  const std::int32_t n = client->IdentConnexion();
  Identifier(*client, controleur->comptes[0]);
  // Shows that the controller did issue a key, so the missing login below comes from the refusal
  // to install it and not from an earlier stop.
  ASSERT_TRUE(Attendre([&] { return !controleur->cleSession.empty(); }));
  tcp_test::Tourner(boucle, 100);
  EXPECT_TRUE(reponses.empty());
  // The server's record and the client must both stay in clear: a key installed on one side only
  // would cut the link between them.
  EXPECT_EQ(ClientServeur(n).CryptageReception.Mode, 1);
  EXPECT_EQ(client->TcpClient()->ReglageReception.Mode, 1);
}

struct CasOrdreUtilisateur {
  const char* nom;
  const char* code;
  std::uint8_t etat;
  bool transmis;
};

// Each case writes a user code and a login state straight into the server's record, instead of
// going through a real login, so that states which no login would give can be tried.
class OrdreUtilisateurRelaye : public ConnexionControleur,
                               public ::testing::WithParamInterface<CasOrdreUtilisateur> {};

TEST_P(OrdreUtilisateurRelaye, SeulementPourUnAdministrateurLogueDuProfilServi) {
  const CasOrdreUtilisateur& cas = GetParam();
  ConnecterControle(true);
  Connecter(*client);
  const std::int32_t n = client->IdentConnexion();
  const std::int32_t ident = IdentControleur(n);
  ASSERT_TRUE(serveur->TcpServeur()->ChercherClient(n));
  // A reference, not the copy that ClientServeur gives, because the record itself has to be
  // changed.
  TypeClient& enregistre = ClientCourant(serveur->TableClients());
  enregistre.CodeUtilisateur = std::string_view(cas.code);
  enregistre.EtatLogin = cas.etat;
  serveur->TcpServeur()->ModifierClientCourant(false);

  // The result alone tells a refusal: an order that may not pass returns false and is not sent.
  EXPECT_EQ(controle->EnvoyerSuppressionUtilisateur(ident, 3, false), cas.transmis);
  // Its own changes always go.
  EXPECT_TRUE(controle->EnvoyerSuppressionUtilisateur(0, 4, false));
  // The order for user 4 leaves last on the same connection, so when it has arrived a relayed
  // order for user 3 would have arrived before it. This makes the count below conclusive.
  ASSERT_TRUE(Attendre([&] { return !controleur->suppressions.empty() && controleur->suppressions.back().second == 4; }));
  EXPECT_EQ(controleur->suppressions.size(), cas.transmis ? 2u : 1u);
  if (cas.transmis) {
    // The controller must receive the order under the client's own number, not under that of the
    // connection that carried it.
    EXPECT_EQ(controleur->suppressions[0], (std::pair<std::int32_t, std::int32_t>{ident, 3}));
  }
}

// ADM while logged in is the only pair that passes. Each of the others changes one thing: the same
// user not logged in, or a logged-in user who is not an administrator.
INSTANTIATE_TEST_SUITE_P(ConnexionControleur, OrdreUtilisateurRelaye,
                         ::testing::Values(CasOrdreUtilisateur{"AdministrateurLogue", "ADM", AutoriseModif, true},
                                           CasOrdreUtilisateur{"AdministrateurNonLogue", "ADM", NonAutorise, false},
                                           CasOrdreUtilisateur{"NonAdministrateur", "MOD", AutoriseModif, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ConnexionControleur, DeconnexionDecideeParLeControleur) {
  ConnecterControle(true);
  Connecter(*client);
  std::vector<TypeModeDeconnexionApplicatif> causes;
  client->DeconnexionApplicatif = [&](TSvClientServeur*, std::int32_t, TypeModeDeconnexionApplicatif cause,
                                      TDateTime) { causes.push_back(cause); };
  // For a client of the data server: that client, with the same cause.
  const std::int32_t ident = IdentControleur(client->IdentConnexion());
  // Addressed to the controller's number for the client, so the controller connection must hand it
  // on to the data server instead of stopping itself.
  controleur->tcp.EnvoyerDeconnexion(controleur->tcp.DestinataireClient(ident), MDA_DeconnexionParAdministrateur, 0);
  ASSERT_TRUE(Attendre([&] { return !causes.empty(); }));
  EXPECT_EQ(causes[0], MDA_DeconnexionParAdministrateur);
  // Checked before the second order: the first must have closed the client only.
  EXPECT_TRUE(controle->TcpActif());
  // For its own number: its own connection stops.
  controleur->tcp.EnvoyerDeconnexion(controleur->tcp.DestinataireClient(controle->IdentConnexion()),
                                     MDA_ArretFonctionServeur, 0);
  ASSERT_TRUE(Attendre([&] { return !controle->TcpActif(); }));
}

struct CasVersion {
  const char* nom;
  std::uint32_t partie1;
  // True when the connection must stay open after it has received the host record.
  bool garde;
};

class VersionControleur : public ConnexionControleur, public ::testing::WithParamInterface<CasVersion> {};

TEST_P(VersionControleur, ControleurDUneAutreVersionAbandonne) {
  // Only numbered, not logged in: the version is judged on the host record alone, without any
  // login.
  ConnecterControle(false);
  TypeEnvoiHostServeur host{};
  host.Version = TypeVersion::De("", GetParam().partie1, 0, 7);
  controleur->Envoyer(controle->IdentConnexion(), CM_ENVOYER_HOST,
                      OctetsV(reinterpret_cast<const std::uint8_t*>(&host),
                              reinterpret_cast<const std::uint8_t*>(&host + 1)));
  // Staying connected is not an event that can be waited for, so the loop is turned for a while
  // before the check; the closing is waited for directly.
  if (GetParam().garde) {
    tcp_test::Tourner(boucle, 100);
    EXPECT_TRUE(controle->TcpActif());
  } else {
    EXPECT_TRUE(Attendre([&] { return !controle->TcpActif(); }));
  }
}

// SetUp accepts only a first part equal to 6: version 6.0.7 stays and 5.0.7 is dropped, the other
// parts being the same.
INSTANTIATE_TEST_SUITE_P(ConnexionControleur, VersionControleur,
                         ::testing::Values(CasVersion{"Meme", 6, true}, CasVersion{"Autre", 5, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
