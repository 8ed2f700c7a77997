/*
 * Runs a server session and its clients in one process, over loopback sockets, and checks what
 * each client receives and in which order. Server, clients and raw UDP peer share one message loop
 * and a manual clock, so nothing moves until a test pumps the loop, and time passes only when a
 * test advances it. For TCP, a test connects clients, sets the command the server runs, sends
 * requests, then synchronises and compares the clients' journals. Synchronising matters most where
 * a test expects nothing to arrive. The later fixtures add event subscription to that base, and
 * UDP presence is tested with a separate fixture.
 */
#include "network/sessions/SvServeur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/services/ObjetEvent.h"
#include "kernel/services/RamasseMiettes.h"
#include "network/transport/BlackListe.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/FluxCompression.h"
#include "network/objects/Interlocuteur.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/SupportTcp.h"
#include "network/transport/TraceProtocole.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketUdp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/Octets.h"

namespace {

using tcp_test::OctetsV;
using T = MorceauOctets;

// Differs from 0x00280100 by its top bit alone, and the admission cases turn on that: a
// consultation user may run 0x00280100 but is refused this one.
constexpr std::uint32_t kCode = 0x80280100;

// What a routine of the server raises for the clients.
class TNotificationServeur : public TNotificationReseau {
  VR_CLASSE_DECLARER(TNotificationServeur, TNotificationReseau)
  explicit TNotificationServeur(TInterlocuteur* interlocuteur = nullptr) : TNotificationReseau(interlocuteur) {}
  explicit TNotificationServeur(TVierge v) : TNotificationReseau(v) {}
  TResultat* Traiter() override { return nullptr; }
};

// An order that is not a notification: it cannot be posted.
class TOrdreServeur : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreServeur, TOrdreReseau)
  TOrdreServeur() = default;
  explicit TOrdreServeur(TVierge v) : TOrdreReseau(v) {}
  TResultat* Traiter() override { return nullptr; }
};

// Exists so that the subscription fixture has a class of its own to ask the type manager for; the
// interlocutors of those tests are built on the type it returns.
class TTypeInterlocuteurServeur : public TTypeInterlocuteur {
  VR_CLASSE(TTypeInterlocuteurServeur, TTypeInterlocuteur)
  TTypeInterlocuteurServeur() = default;
};

}  // namespace

VR_CLASSE_IMPL(TNotificationServeur)
VR_CLASSE_IMPL(TOrdreServeur)
VR_CLASSE_IMPL(TTypeInterlocuteurServeur)

namespace {

// A client of our own transport, ciphered and logged in like a desktop client
// once its session is set up, that writes down every message of the request
// road it receives, in order.
struct ClientEssai {
  // The handlers are captureless lambdas that get the client back through the data pointer, here
  // this. The object must therefore stay at one address once built, which is why the fixture keeps
  // its clients behind unique_ptr. They are all installed before the connection is activated, so
  // that no early frame is missed.
  ClientEssai(TBoucleMessages& boucle, std::uint16_t port) : tcp(nullptr, &boucle) {
    tcp.AdresseServeur = "127.0.0.1";
    tcp.PortServeur = IntToStr(port);
    tcp.RemplirHostClient = {[](void*, TypeEnvoiHostClient& h) { h.GenreProcess = GP_Client; }, nullptr};
    tcp.SurReceptionHostServeur = {[](void* d, std::int32_t, const TypeEnvoiHostServeur& h) {
                                     static_cast<ClientEssai*>(d)->hostServeurRecu = true;
                                     // The record is kept whole, byte for byte, so that a test can
                                     // later read single fields at their offsets.
                                     std::memcpy(&static_cast<ClientEssai*>(d)->hostServeur, &h, sizeof h);
                                     return true;
                                   },
                                   this};
    tcp.SurDebutRequete = {[](void* d, TCommunicationTcpClient*, std::int32_t) { Noter(d, "debut"); }, this};
    tcp.SurFinRequete = {[](void* d, TCommunicationTcpClient*, std::int32_t) { Noter(d, "fin"); }, this};
    tcp.OnReceptionReponseRequete = {[](void* d, std::int32_t, const std::uint8_t* o, std::int32_t n) {
                                       // The bytes kept begin with the result byte, before the
                                       // data of the answer: RepondreRequete(code, 1, 4D 00 00 00)
                                       // is stored as 01 4D 00 00 00.
                                       static_cast<ClientEssai*>(d)->reponses.emplace_back(o, o + n);
                                       Noter(d, "reponse");
                                     },
                                     this};
    tcp.ExecuterRequete = {[](void* d, TCommunicationTcp*, std::int32_t, std::uint32_t requete, std::uint32_t,
                              const std::uint8_t*, std::uint32_t) { Noter(d, "requete " + std::to_string(requete)); },
                           this};
    // One handler serves both the single change and the pack, told apart by the code. The leading
    // plus turns the lambda into a plain function pointer, so that the same one can be registered
    // twice.
    auto modification = +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n,
                             const std::uint8_t* o, std::int32_t code) {
      if (code == CM_ENVOYER_ORDRE_MODIF) {
        // The id of the changed record is a little-endian 32-bit number at offset 5, so a change
        // needs at least 5 + 4 = 9 bytes, the 9 given when this message is registered.
        Noter(d, "modif " + std::to_string(LirePetitBoutiste<std::int32_t>(o + 5)));
      } else {
        // The ids of a pack, walked as a client does.
        std::string t = "paquet";
        // Each entry of a pack is a 32-bit length followed by that many bytes, laid out like a
        // single change. The id is thus at 4 + 5 = 9 from the start of the entry. With a length of
        // 9 at position 0, the id fills bytes 9 to 12 and the next entry starts at 13.
        for (std::int32_t pos = 0; n - pos >= 4;) {
          const auto l = LirePetitBoutiste<std::int32_t>(o + pos);
          // A length under 9 leaves no room for the id, and one beyond the bytes that remain would
          // read past the buffer. Either one ends the walk, and the journal keeps the ids read so
          // far.
          if (l < 9 || l > n - pos - 4) break;
          t += " " + std::to_string(LirePetitBoutiste<std::int32_t>(o + pos + 9));
          pos += 4 + l;
        }
        Noter(d, t);
      }
      return true;
    };
    tcp.ExecuterOrdreReseau = {[](void* d, TCommunicationTcp*, const TypeInfosEchange&,
                                  const TypeNomOrdreReseau& nom, const std::uint8_t* o, std::uint32_t n) {
                                 // An order without data may come with a null pointer, which is
                                 // stored as an empty vector so that no range is built from it.
                                 static_cast<ClientEssai*>(d)->ordres.push_back(o ? OctetsV(o, o + n) : OctetsV());
                                 Noter(d, "ordre " + nom.Chaine());
                               },
                               this};
    tcp.EnregistrerMessage(CM_ENVOYER_ORDRE_MODIF, "CM_ENVOYER_ORDRE_MODIF", modification, this, 9, -1);
    tcp.EnregistrerMessage(CM_ENVOYER_ORDRES_MODIFS, "CM_ENVOYER_ORDRES_MODIFS", modification, this, 0, -1);
    // Shared by the answers to asking for and to leaving the exclusive mode. Both carry a single
    // byte, noted as it is: "exclusif 0" is a refusal and "exclusif 1" a grant.
    auto exclusif = +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t* o,
                        std::int32_t code) {
      Noter(d, std::string(code == CM_REPONDRE_DEM_MODE_EXCLUSIF ? "exclusif " : "libere ") + std::to_string(o[0]));
      return true;
    };
    tcp.EnregistrerMessage(CM_REPONDRE_DEM_MODE_EXCLUSIF, "CM_REPONDRE_DEM_MODE_EXCLUSIF", exclusif, this, 1, 1);
    tcp.EnregistrerMessage(CM_REPONDRE_LIB_MODE_EXCLUSIF, "CM_REPONDRE_LIB_MODE_EXCLUSIF", exclusif, this, 1, 1);
    tcp.EnregistrerMessage(
        CM_ENVOYER_MESSAGE, "CM_ENVOYER_MESSAGE",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t* o, std::int32_t) {
          TypeMessageStr m;
          // Copied into a local record instead of being read in place, since the received bytes
          // have no alignment to count on. The registration asks for exactly this size, so the
          // copy stays within the message.
          std::memcpy(&m, o, sizeof m);
          Noter(d, "message " + m.Texte.Chaine());
          return true;
        },
        this, sizeof(TypeMessageStr), sizeof(TypeMessageStr));
  }
  // Static and taking the raw data pointer, so that the captureless handlers can call it directly.
  static void Noter(void* d, const std::string& t) { static_cast<ClientEssai*>(d)->journal.push_back(t); }

  void Requete(std::uint32_t code, const OctetsV& parametres = {}) {
    tcp.EnvoyerRequete(tcp.DestinataireConnexion(0), code, 0, parametres);
  }

  TCommunicationTcpClient tcp;
  // Written in order of arrival, so comparing it whole checks the order as well as the content.
  // Synchroniser takes its own mark off the end, and tests never have to allow for it.
  std::vector<std::string> journal;
  std::vector<OctetsV> reponses;
  std::vector<OctetsV> ordres;
  bool hostServeurRecu = false;
  TypeEnvoiHostServeur hostServeur{};
};

// Base of the TCP tests. It owns the loop, the server and the clients, and routes the requests the
// server receives to the command of the running test.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    serveur = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    // Set before activation, because these tests want TCP alone; the last assertion of this method
    // checks that UDP did stay closed.
    serveur->UdpVoulu = false;
    serveur->Tcp()->AdresseLocale = "127.0.0.1";
    serveur->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) { connexions.push_back(n); };
    // The user code is noted at the moment the request runs, which lets a test see whose code was
    // in force. The command is read from the fixture for each request, so a test may set it after
    // the server has started.
    serveur->OnExecutionRequete = [this](TSvClientServeur*, std::int32_t n, std::uint32_t requete,
                                         std::uint32_t valeur, const std::uint8_t* p, std::uint32_t taille) {
      codesPendantRequete.push_back(ContexteRequete().CodeUtilisateurCourant.Chaine());
      TraiterRequeteRecue(n, requete, valeur, p, taille, commande);
    };
    // The commands of the tests call free functions such as RepondreRequete and
    // DiffuserModificationArticle, which take no server; the request context is where this one is
    // named.
    contexte->ServeurDonneesCourant = serveur.get();
    serveur->Activer();
    ASSERT_TRUE(serveur->TcpActif());
    ASSERT_FALSE(serveur->Udp()->Actif);
  }
  // The clients go first, then the server, and the loop stops being the current one only when
  // neither is left. All of them were given a pointer to that loop, a member of the fixture that
  // is still alive here.
  void TearDown() override {
    clients.clear();
    serveur.reset();
    DefinirBoucleCourante(nullptr);
  }

  // Pumps the loop until the condition holds and tells whether it did. Server and clients progress
  // only while the loop runs, so a condition on them has to be awaited here and not in a plain
  // wait.
  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }

  // A client connected, numbered, the host records exchanged (the last plain
  // frames), then logged in with that status and ciphered both ways.
  ClientEssai& Connecter(const char* code, std::uint8_t statut = AutoriseModif) {
    // The reference returned stays valid when later clients are added: the vector may move its
    // pointers, but not the clients they own.
    clients.push_back(std::make_unique<ClientEssai>(boucle, serveur->TcpServeur()->PortEcoute()));
    ClientEssai& c = *clients.back();
    // The new connection is recognised by the list having grown, so its number is the last one.
    // This holds because connections are opened one at a time.
    const std::size_t avant = connexions.size();
    // Expectations and not assertions, because a fatal assertion can only be used in a function
    // that returns void.
    EXPECT_TRUE(c.tcp.Activer());
    EXPECT_TRUE(Attendre([&] { return connexions.size() > avant; }));
    const std::int32_t n = connexions.back();
    serveur->TcpServeur()->EnvoyerIdentConnexion(n, 0, n);
    EXPECT_TRUE(Attendre([&] {
      // The order of the conditions matters: ChercherClient makes the record of this connection
      // the current one, and ClientCourant reads it only if the search succeeded. The two last
      // conditions show that the host records have crossed in both directions.
      return c.tcp.IdentConnexion == n && serveur->TcpServeur()->ChercherClient(n) &&
             ClientCourant(serveur->TableClients()).GenreProcess == GP_Client && c.hostServeurRecu;
    }));
    // The ciphering starts only now, with the same settings given to both ends. Set while a plain
    // frame was still on its way, it would make the receiver decipher bytes that were never
    // ciphered. The key contains the connection number, so each client has its own.
    TypeReglageCryptage chiffre;
    chiffre.Mode = 2;
    chiffre.DefinirCle("cle " + std::to_string(n));
    // Still the record found by the search that ended the wait above. The login is written
    // straight into it, without any login exchange, which lets a test choose any status, even one
    // that is not logged in.
    TypeClient& client = ClientCourant(serveur->TableClients());
    client.EtatLogin = statut;
    client.CodeUtilisateur = std::string_view(code);
    client.CryptageEnvoi = chiffre;
    client.CryptageReception = chiffre;
    serveur->TcpServeur()->ModifierClientCourant(false);
    c.tcp.ReglageEnvoi = chiffre;
    c.tcp.ReglageReception = chiffre;
    return c;
  }
  // Also the number the server knows the connection by, since Connecter waits until both agree.
  std::int32_t Numero(const ClientEssai& c) const { return c.tcp.IdentConnexion; }

  // Makes sure that everything each client sent has been handled by the
  // server (a round trip per client: a connection is read in order), then
  // that everything the server sent has arrived (a mark to every client).
  void Synchroniser() {
    for (auto& c : clients)
      ASSERT_TRUE(c->tcp.EnvoyerEtAttendre(c->tcp.DestinataireConnexion(0), CM_DEMANDER_INFOS_VERSION, 5000, 0,
                                           nullptr, CM_ENVOYER_INFOS_VERSION));
    // Sent to all connections and not only to logged-in ones: clients connected with NonAutorise
    // are waited for below like the others.
    serveur->EnvoyerMessage(TCommunicationTcpServeur::DestinataireToutesConnexions(), 0, 0, "marque");
    for (auto& c : clients) {
      // The mark has to be the last entry of the journal: whatever the server sent before it on
      // that connection has then been noted. It is removed at once, so the journal holds only what
      // the test caused.
      ASSERT_TRUE(Attendre([&] { return !c->journal.empty() && c->journal.back() == "message marque"; }));
      c->journal.pop_back();
    }
  }

  // Declared ahead of the loop, which is built on it, and the loop ahead of the server and the
  // clients. Members are destroyed in the reverse order, so the clock and the loop outlive those
  // that use them.
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  TContexteRequeteLocal contexte;
  std::unique_ptr<TSvServeur> serveur;
  std::vector<std::unique_ptr<ClientEssai>> clients;
  std::vector<std::int32_t> connexions;
  std::vector<String> codesPendantRequete;
  // What the server runs for a request it admits. A test sets it before sending its first request.
  TExecuterCommande commande;
};

using Journal = std::vector<std::string>;

TEST_F(Session, LeDemandeurRecoitLaReponseLAutreLaDiffusionEtTousDebutEtFin) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  contexte->CodeUtilisateurCourant = std::string_view("SPR");
  // The change is sent before the answer and both clients receive it, the requester included; the
  // answer goes to the requester alone. That makes four journal entries for the one and three for
  // the other.
  commande = [](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    DiffuserModificationArticle(0, 3, 77, Octets({"01 02"}));
    RepondreRequete(code, 1, Octets({"4D 00 00 00"}), false);
    return true;
  };
  a.Requete(kCode);
  ASSERT_TRUE(Attendre([&] { return a.journal.size() == 4 && b.journal.size() == 3; }));
  EXPECT_EQ(a.journal, (Journal{"debut", "modif 77", "reponse", "fin"}));
  EXPECT_EQ(b.journal, (Journal{"debut", "modif 77", "fin"}));
  EXPECT_EQ(a.reponses[0], Octets({"01 4D 00 00 00"}));
  // The requester's code is in force during its request, and the previous one after.
  EXPECT_EQ(codesPendantRequete, (std::vector<String>{"AAA"}));
  EXPECT_EQ(contexte->CodeUtilisateurCourant.Chaine(), "SPR");
}

// Requests written together come in one read and their answers leave in one
// send: each request still gets exactly one answer, in the order asked, each
// between its own beginning and end, and the other client sees every change
// in that order.
TEST_F(Session, DesRequetesEcritesEnsembleOntChacuneUneReponseDansLOrdre) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  // The value of the request serves both as the id of the changed record and as the answer byte,
  // so each entry can be traced back to the request that caused it: 12 gives "modif 12" and the
  // answer 01 0C.
  commande = [](std::uint32_t code, std::uint32_t valeur, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    DiffuserModificationArticle(0, 3, std::int32_t(valeur), Octets({"01"}));
    RepondreRequete(code, 1, OctetsV{std::uint8_t(valeur)}, false);
    return true;
  };
  for (std::uint32_t valeur : {11u, 12u, 13u, 14u}) a.tcp.EnvoyerRequete(a.tcp.DestinataireConnexion(0), kCode, valeur, {});
  // Four requests make 4 x 4 = 16 entries for the requester and 4 x 3 = 12 for the other client.
  // The synchronisation that follows lets a surplus message arrive too, and the exact comparison
  // would then fail.
  ASSERT_TRUE(Attendre([&] { return a.journal.size() >= 16 && b.journal.size() >= 12; }));
  Synchroniser();
  Journal attenduA, attenduB;
  for (int valeur : {11, 12, 13, 14}) {
    attenduA.insert(attenduA.end(), {"debut", "modif " + std::to_string(valeur), "reponse", "fin"});
    attenduB.insert(attenduB.end(), {"debut", "modif " + std::to_string(valeur), "fin"});
  }
  EXPECT_EQ(a.journal, attenduA);
  EXPECT_EQ(b.journal, attenduB);
  EXPECT_EQ(a.reponses, (std::vector<OctetsV>{{1, 11}, {1, 12}, {1, 13}, {1, 14}}));
}

TEST_F(Session, UneRequeteDiffuseeEstRejoueeParTousLesClientsDontLeDemandeur) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  // The command broadcasts the request itself and sends no answer. The requester still gets one,
  // the single byte 01, made from the true returned here.
  commande = [](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* p) {
    TCommandeEnCours enCours(code);
    DiffuserRequete(code, valeur, std::span<const std::uint8_t>(p, taille), false);
    return true;
  };
  a.Requete(kCode, Octets({"05"}));
  ASSERT_TRUE(Attendre([&] { return a.journal.size() == 4 && b.journal.size() == 3; }));
  // The handler prints the code in decimal, so 0x80280100 appears as "requete 2150105344".
  const std::string requete = "requete " + std::to_string(kCode);
  EXPECT_EQ(a.journal, (Journal{"debut", requete, "reponse", "fin"}));
  EXPECT_EQ(b.journal, (Journal{"debut", requete, "fin"}));
  EXPECT_EQ(a.reponses[0], Octets({"01"}));
}

// One way for a command to end, with the exact bytes of the only answer the requester must then
// receive, result byte first.
struct CasUneReponse {
  const char* nom;
  std::function<bool(std::uint32_t)> commande;
  OctetsV reponse;
};

class UneSeuleReponse : public Session, public ::testing::WithParamInterface<CasUneReponse> {};

TEST_P(UneSeuleReponse, LeDemandeurNeRecoitQuUneReponse) {
  ClientEssai& a = Connecter("AAA");
  const auto& cas = GetParam();
  commande = [&](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) { return cas.commande(code); };
  a.Requete(kCode);
  ASSERT_TRUE(Attendre([&] { return a.journal.size() == 3; }));
  // Three entries are enough to go on, but a second answer might still be on its way; the round
  // trip brings it in before the comparison.
  Synchroniser();
  EXPECT_EQ(a.journal, (Journal{"debut", "reponse", "fin"}));
  EXPECT_EQ(a.reponses[0], cas.reponse);
  // Each TCommandeEnCours must have withdrawn its code on leaving its scope, also when the scope
  // was left by the exception case. A code left behind would still count as a command in progress
  // for later requests.
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Session, UneSeuleReponse,
    ::testing::Values(CasUneReponse{"Exterieure",
                                    [](std::uint32_t code) {
                                      // Two answers to the same command: only one reaches the
                                      // client, and the true returned afterwards adds no third.
                                      TCommandeEnCours c(code);
                                      RepondreRequete(code, 1, Octets({"09 00 00 00"}), false);
                                      RepondreRequete(code, 1, Octets({"09 00 00 00"}), false);
                                      return true;
                                    },
                                    Octets({"01 09 00 00 00"})},
                      CasUneReponse{"Imbriquee",
                                    [](std::uint32_t code) {
                                      // The inner command is still open when the outer code is
                                      // answered, so that answer and its data are not sent. The
                                      // client gets only the bare 01 that comes from returning
                                      // true.
                                      TCommandeEnCours c(code);
                                      TCommandeEnCours imbriquee(code + 1);
                                      RepondreRequete(code, 1, Octets({"09 00 00 00"}), false);
                                      return true;
                                    },
                                    Octets({"01"})},
                      CasUneReponse{"Exception",
                                    [](std::uint32_t code) -> bool {
                                      // Nothing was answered before the throw, so the request ends
                                      // with the failure byte 00 alone, still between its
                                      // beginning and its end.
                                      TCommandeEnCours c(code);
                                      throw EConvertError("erreur");
                                    },
                                    Octets({"00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// Twenty-one is two full packs of ten and one change left over. The full packs hold ids 1 to 10
// and 11 to 20, and the leftover 21 has to leave before the end of the request or it would be lost
// to the clients.
TEST_F(Session, VingtEtUnChangementsParPaquetsPuisLeResteAvantLaReponse) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  contexte->ModeDiffusionGroupee = DiffusionParPaquets;
  commande = [](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    for (std::int32_t i = 1; i <= 21; ++i) MettreEnAttenteModificationArticle(1, 3, i, {});
    RepondreRequete(code, 1, {}, false);
    return true;
  };
  a.Requete(kCode);
  ASSERT_TRUE(Attendre([&] { return b.journal.size() == 5; }));
  EXPECT_EQ(b.journal, (Journal{"debut", "paquet 1 2 3 4 5 6 7 8 9 10", "paquet 11 12 13 14 15 16 17 18 19 20",
                                "paquet 21", "fin"}));
}

// Same queue in the mode that sends at the answer: 25 changes make packs of 10, 10 and 5. The
// requester must see them before its answer too, so that its data is up to date when it reads the
// result.
TEST_F(Session, VingtCinqChangementsPartentParDixDixCinqAvantLaReponse) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  contexte->ModeDiffusionGroupee = DiffusionALaReponse;
  commande = [](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    for (std::int32_t i = 1; i <= 25; ++i) MettreEnAttenteModificationArticle(1, 3, i, {});
    RepondreRequete(code, 1, {}, false);
    return true;
  };
  a.Requete(kCode);
  ASSERT_TRUE(Attendre([&] { return a.journal.size() == 6 && b.journal.size() == 5; }));
  const Journal paquets{"paquet 1 2 3 4 5 6 7 8 9 10", "paquet 11 12 13 14 15 16 17 18 19 20",
                        "paquet 21 22 23 24 25"};
  EXPECT_EQ(a.journal, (Journal{"debut", paquets[0], paquets[1], paquets[2], "reponse", "fin"}));
  EXPECT_EQ(b.journal, (Journal{"debut", paquets[0], paquets[1], paquets[2], "fin"}));
}

// --- admission

struct CasAdmission {
  const char* nom;
  std::uint8_t statut;
  std::uint32_t code;
  bool exclusif;
  int decision;  // -1 no event, 0 refuses, 1 allows
  bool admise;
};

class Admission : public Session, public ::testing::WithParamInterface<CasAdmission> {};

TEST_P(Admission, SeulUnConnecteQuiEnADroitExecute) {
  const CasAdmission& cas = GetParam();
  ClientEssai& a = Connecter("AAA", cas.statut);
  // Set on the server only after the client is connected, and without naming any holder, so the
  // client is not the one that has the exclusive use.
  serveur->Tcp()->ModeExclusif = cas.exclusif;
  if (cas.decision >= 0)
    serveur->SurTraitementRequeteAutorise = [&](std::int32_t, std::uint32_t) { return cas.decision == 1; };
  int executions = 0;
  // Counts its runs, because the answer alone would not show that a refused request left the
  // command untouched.
  commande = [&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    ++executions;
    return true;
  };
  a.Requete(cas.code);
  // A refusal is answered as well, with 00, so waiting for an answer works for the admitted and
  // the refused cases alike.
  ASSERT_TRUE(Attendre([&] { return !a.reponses.empty(); }));
  EXPECT_EQ(executions, cas.admise ? 1 : 0);
  EXPECT_EQ(a.reponses[0], cas.admise ? Octets({"01"}) : Octets({"00"}));
  // A refused request runs nothing, so nobody hears of it.
  EXPECT_EQ(a.journal.front(), cas.admise ? "debut" : "reponse");
}

// The event decides only among logged-in clients: its yes lifts the refusal due to the exclusive
// mode and its no stops a request that would have passed, but its yes does nothing for a client
// that is not logged in. DemandeModif, a status still waiting for its rights, is refused like
// NonAutorise.
INSTANTIATE_TEST_SUITE_P(
    Session, Admission,
    ::testing::Values(CasAdmission{"Modification", AutoriseModif, kCode, false, -1, true},
                      CasAdmission{"Restreinte", AutoriseModifRestreinte, kCode, false, -1, true},
                      CasAdmission{"ConsultationModifie", AutoriseConsult, kCode, false, -1, false},
                      CasAdmission{"ConsultationLit", AutoriseConsult, 0x00280100, false, -1, true},
                      CasAdmission{"NonConnecte", NonAutorise, kCode, false, -1, false},
                      CasAdmission{"DemandeModif", DemandeModif, kCode, false, -1, false},
                      CasAdmission{"Exclusif", AutoriseModif, kCode, true, -1, false},
                      CasAdmission{"ExclusifMaisPermis", AutoriseModif, kCode, true, 1, true},
                      CasAdmission{"RefuseParLEvenement", AutoriseModif, kCode, false, 0, false},
                      CasAdmission{"NonConnecteMalgreLEvenement", NonAutorise, kCode, false, 1, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- text messages

TEST_F(Session, UnMessageVaAuxAutresConnexionsDuCodeNommeEtSeulementDUnConnecte) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  ClientEssai& c = Connecter("BBB");
  ClientEssai& intrus = Connecter("XXX", NonAutorise);
  // All the messages name the code BBB, which two connections share; only the sender changes from
  // one call to the next.
  auto envoyer = [](ClientEssai& de, const char* texte) {
    TypeMessageStr m{};
    m.CodeUtilisateur = std::string_view("BBB");
    m.Texte = std::string_view(texte);
    de.tcp.EnvoyerMessageTexte(de.tcp.DestinataireConnexion(0), m);
  };
  envoyer(intrus, "intrus");
  envoyer(a, "bonjour");
  // The sender holds the named code itself. Its own connection is left out but the other one with
  // that code is not, so only c receives this message.
  envoyer(b, "a moi-meme");
  Synchroniser();
  EXPECT_EQ(a.journal, Journal{});
  EXPECT_EQ(b.journal, (Journal{"message bonjour"}));
  EXPECT_EQ(c.journal, (Journal{"message bonjour", "message a moi-meme"}));
  EXPECT_EQ(intrus.journal, Journal{});
}

TEST_F(Session, UnMessageDuServeurAUnCodeVaAToutesSesConnexionsEtAEllesSeules) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  ClientEssai& c = Connecter("BBB", AutoriseConsult);
  // No client is the sender here, so no connection with the code is left out, and the consultation
  // status of c does not matter.
  serveur->EnvoyerMessageUtilisateur("BBB", "salut");
  Synchroniser();
  EXPECT_EQ(a.journal, Journal{});
  EXPECT_EQ(b.journal, (Journal{"message salut"}));
  EXPECT_EQ(c.journal, (Journal{"message salut"}));
}

// --- the server's record

// A desktop client reaches the server by TCP alone: the server's record
// comes that way too (it used to be filled for UDP only: an empty name and
// version 0.0.0.0), with the port, the name and version its owner fills,
// no version name, and the served profile.
TEST_F(Session, LaFicheDuServeurArriveParTcpAvecSonNomEtSaVersion) {
  serveur->SetIdentProfil(10);
  // Installed before the client connects, because the record is sent as part of the connection and
  // Connecter waits for it. The version is given a name on purpose, to check below that it does
  // not reach the client.
  serveur->RemplirHost = [](TSvServeur*, TypeEnvoiHostServeur& h) {
    h.Nom = std::string_view("Essai");
    h.Version = TypeVersion::De("VARDELLO", 6, 0, 7, 2);
  };
  ClientEssai& a = Connecter("AAA");
  // Read out of the packed record by copy.
  TypeVersion version;
  std::memcpy(&version, reinterpret_cast<const std::uint8_t*>(&a.hostServeur) + offsetof(TypeEnvoiHostServeur, Version),
              sizeof version);
  std::uint16_t port = 0;
  std::memcpy(&port, reinterpret_cast<const std::uint8_t*>(&a.hostServeur) + offsetof(TypeEnvoiHostServeur, Port),
              sizeof port);
  std::int32_t session = 0;
  std::memcpy(&session, reinterpret_cast<const std::uint8_t*>(&a.hostServeur) + offsetof(TypeEnvoiHostServeur, Session),
              sizeof session);
  EXPECT_EQ(a.hostServeur.Nom.Chaine(), "Essai");
  EXPECT_EQ(port, serveur->TcpServeur()->PortEcoute());
  EXPECT_EQ(version.Partie1, 6u);
  EXPECT_EQ(version.Partie4, 2u);
  EXPECT_EQ(version.Nom.Longueur, 0) << "a client reads the version by its numbers";
  EXPECT_EQ(session, 10);
}

// --- exclusive mode

TEST_F(Session, LeModeExclusifVaAUnSeulConnecteEtSaSortieVerrouilleLesAutres) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  ClientEssai& intrus = Connecter("XXX", NonAutorise);
  // The request has a fixed size: the action in byte 0, then a short text with its length in byte
  // 1. The length given is 4, so only "post" is copied out of "poste", and that is what the server
  // must report as the requester's information.
  auto demander = [](ClientEssai& c) {
    OctetsV d(kTailleDemandeModeExclusif, 0);
    d[0] = AE_CopieDeBase;
    d[1] = 4;
    std::memcpy(d.data() + 2, "poste", 4);
    c.tcp.EnvoyerOrdre(c.tcp.DestinataireConnexion(0), CM_DEMANDER_MODE_EXCLUSIF, std::int32_t(d.size()), d.data());
  };
  demander(intrus);
  Synchroniser();
  EXPECT_EQ(intrus.journal, (Journal{"exclusif 0"}));
  EXPECT_FALSE(serveur->EnModeExclusif());
  // Without a rule of the application's, nobody takes it; with one, only
  // the users it grants.
  demander(a);
  Synchroniser();
  EXPECT_EQ(a.journal, (Journal{"exclusif 0"}));
  EXPECT_FALSE(serveur->EnModeExclusif());
  // Notes each client the rule is asked about, which shows later that the server consulted it even
  // when the answer was already bound to be no.
  std::vector<std::string> demandeurs;
  bool sansB = true;
  serveur->SurAutoriserModeExclusif = [&](const TypeClient& client) {
    demandeurs.emplace_back(client.CodeUtilisateur.Vue());
    return !(sansB && client.CodeUtilisateur.Vue() == "BBB");
  };
  demander(b);
  Synchroniser();
  EXPECT_EQ(b.journal, (Journal{"exclusif 0"}));
  EXPECT_FALSE(serveur->EnModeExclusif());
  sansB = false;
  // Earlier refusals are dropped, so the journals compared below hold only the answers of this
  // round.
  a.journal.clear();
  b.journal.clear();

  demander(a);
  Synchroniser();
  // The first client holds the mode by now. The rule is still asked, and grants, yet the answer is
  // 0: permission does not take the mode away from its holder. That is why BBB appears twice in
  // the list of those asked about.
  demander(b);
  Synchroniser();
  EXPECT_EQ(demandeurs, (std::vector<std::string>{"BBB", "AAA", "BBB"}));
  EXPECT_EQ(a.journal, (Journal{"exclusif 1"}));
  EXPECT_EQ(b.journal, (Journal{"exclusif 0"}));
  EXPECT_TRUE(serveur->EnModeExclusif());
  EXPECT_EQ(serveur->Tcp()->IdentDemandeur, Numero(a));
  EXPECT_EQ(serveur->Tcp()->InfosDemandeur.Chaine(), "post");

  // Leaving it is also for logged-in clients only.
  const std::uint8_t quitter[2] = {1, 0};
  intrus.tcp.EnvoyerOrdre(intrus.tcp.DestinataireConnexion(0), CM_QUITTER_MODE_EXCLUSIF, 2, quitter);
  // The attempt is sent while the mode is really held, so the next expectation shows that the
  // order was ignored, and not that there was nothing to leave.
  Synchroniser();
  EXPECT_TRUE(serveur->EnModeExclusif());
  a.tcp.EnvoyerOrdre(a.tcp.DestinataireConnexion(0), CM_QUITTER_MODE_EXCLUSIF, 2, quitter);
  Synchroniser();
  EXPECT_EQ(a.journal, (Journal{"exclusif 1", "libere 1"}));
  EXPECT_FALSE(serveur->EnModeExclusif());
  // The base changed: every other logged-in client must reload it.
  ASSERT_TRUE(serveur->TcpServeur()->ChercherClient(Numero(b)));
  EXPECT_TRUE(ClientCourant(serveur->TableClients()).VerrouModeExclusif);
  ASSERT_TRUE(serveur->TcpServeur()->ChercherClient(Numero(a)));
  // The client that held the mode made the change and already has the new base, and the client
  // that is not logged in has none to reload; neither is locked.
  EXPECT_FALSE(ClientCourant(serveur->TableClients()).VerrouModeExclusif);
  ASSERT_TRUE(serveur->TcpServeur()->ChercherClient(Numero(intrus)));
  EXPECT_FALSE(ClientCourant(serveur->TableClients()).VerrouModeExclusif);
  EXPECT_TRUE(serveur->VerrouModeExclusif());

  // Once it has taken the new base, the client is free again, and so is the server.
  const std::uint8_t recu = StreamBase;
  b.tcp.EnvoyerOrdre(b.tcp.DestinataireConnexion(0), CM_STREAM_BIEN_RECU, 1, &recu);
  Synchroniser();
  ASSERT_TRUE(serveur->TcpServeur()->ChercherClient(Numero(b)));
  EXPECT_FALSE(ClientCourant(serveur->TableClients()).VerrouModeExclusif);
  EXPECT_FALSE(serveur->VerrouModeExclusif());
}

TEST_F(Session, UnChangementDesUtilisateursVaAuxConnectesSaufLesProfilsQuiVontATous) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& intrus = Connecter("XXX", NonAutorise);
  // Connecter's clients do not handle this message, so the handler is added to both afterwards. It
  // stores the payload with the answers, where the bytes can be compared.
  for (auto* c : {&a, &intrus})
    c->tcp.EnregistrerMessage(
        CM_ENVOYER_ORDRE_MODIF_UTIL, "CM_ENVOYER_ORDRE_MODIF_UTIL",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n, const std::uint8_t* o, std::int32_t) {
          static_cast<ClientEssai*>(d)->reponses.emplace_back(o, o + n);
          ClientEssai::Noter(d, "utilisateurs");
          return true;
        },
        c, 9, -1);
  // The flag in third place decides who receives the change: false keeps it to logged-in clients,
  // true sends it to all. The payload is one byte, two little-endian 32-bit numbers, then the
  // data, so 0x0102 travels as 02 01 00 00.
  serveur->DiffuserModificationUtilisateurs(1, 3, false, Octets({"AB CD"}), 0x0102);
  serveur->DiffuserModificationUtilisateurs(2, 1, true, {}, 7);
  Synchroniser();
  EXPECT_EQ(a.journal, (Journal{"utilisateurs", "utilisateurs"}));
  EXPECT_EQ(intrus.journal, (Journal{"utilisateurs"}));
  ASSERT_EQ(a.reponses.size(), 2u);
  EXPECT_EQ(a.reponses[0], Octets({"01", "03 00 00 00", "02 01 00 00", "AB CD"}));
  EXPECT_EQ(a.reponses[1], Octets({"02", "01 00 00 00", "07 00 00 00"}));
}

// --- streams

enum class Exclusif { Aucun, Demandeur, Autre };

// Sending a stream to the client and taking one from it are judged apart, hence two expected
// verdicts. Unless a case says otherwise, the client under test holds the exclusive use, the most
// favourable situation for replacing a base.
struct CasStream {
  const char* nom;
  std::uint8_t statut;
  const char* code;
  bool administrateur;
  TypeGenreStream genre;
  bool envoiPermis;
  bool receptionPermise;
  Exclusif exclusif = Exclusif::Demandeur;
};

class StreamSession : public Session, public ::testing::WithParamInterface<CasStream> {};

TEST_P(StreamSession, UnStreamNeVoyageQuePourQuiEnADroitEtLaBaseNeSeRemplaceQueParUnAdministrateur) {
  const CasStream& cas = GetParam();
  ClientEssai& a = Connecter(cas.code, cas.statut);
  serveur->ExtensionsAnnexes = {"DIS", "pre"};
  serveur->SurVerifierAdministrateur = [&](std::int32_t) { return cas.administrateur; };
  if (cas.exclusif != Exclusif::Aucun) {
    TCommunicationTcpServeur& tcp = *serveur->TcpServeur();
    // Adding 1000 gives a number that is not this client's, so the exclusive use belongs to
    // somebody else without a second client having to connect.
    tcp.IdentDemandeur = Numero(a) + (cas.exclusif == Exclusif::Autre ? 1000 : 0);
    tcp.ModeExclusif = true;
  }
  EXPECT_EQ(serveur->StreamAutorise(Numero(a), cas.genre), cas.envoiPermis);

  // A stream announced by the client is taken only once this side asked for it.
  int progressions = 0;
  // Progress is reported once for an announce that is taken, and the announced size is 0 here, so
  // the count tells how many announces were accepted.
  serveur->SurProgressionStream = [&](TSvClientServeur*, TypeGenreStream, std::int32_t, std::int32_t) {
    ++progressions;
  };
  // The announce is eight bytes, with the kind of stream in byte 0 and the size in the last four.
  OctetsV pret(8, 0);
  pret[0] = cas.genre;
  a.tcp.EnvoyerOrdre(a.tcp.DestinataireConnexion(0), CM_STREAM_PRET, 8, pret.data());
  Synchroniser();
  EXPECT_EQ(progressions, 0);
  // Permits one announce of this kind. It is asked for in the refused cases too, so that there the
  // missing right, and not the missing request, is what stops the stream.
  serveur->TcpServeur()->DemanderStream(TCommunicationTcpServeur::DestinataireClient(Numero(a)), cas.genre);
  a.tcp.EnvoyerOrdre(a.tcp.DestinataireConnexion(0), CM_STREAM_PRET, 8, pret.data());
  Synchroniser();
  EXPECT_EQ(progressions, cas.receptionPermise ? 1 : 0);
  // One request, one stream: the same announce again is not taken.
  a.tcp.EnvoyerOrdre(a.tcp.DestinataireConnexion(0), CM_STREAM_PRET, 8, pret.data());
  Synchroniser();
  EXPECT_EQ(progressions, cas.receptionPermise ? 1 : 0);
}

// Any logged-in client may load the base, but replacing it takes an administrator who also holds
// the exclusive use. A side file depends on the user code, which must be among the declared
// extensions whatever its case ("PRE" matches "pre"), and being an administrator does not make up
// for a code that is not declared.
INSTANTIATE_TEST_SUITE_P(
    Session, StreamSession,
    ::testing::Values(CasStream{"BaseAdministrateur", AutoriseModif, "AAA", true, StreamBase, true, true},
                      CasStream{"BaseAdministrateurSansUsageExclusif", AutoriseModif, "AAA", true, StreamBase, true,
                                false, Exclusif::Aucun},
                      CasStream{"BaseAdministrateurPendantLUsageExclusifDUnAutre", AutoriseModif, "AAA", true,
                                StreamBase, true, false, Exclusif::Autre},
                      CasStream{"BaseSansAdministrateur", AutoriseModif, "AAA", false, StreamBase, true, false},
                      CasStream{"BaseConsultationLaCharge", AutoriseConsult, "AAA", false, StreamBase, true, false},
                      CasStream{"BaseNonConnecte", NonAutorise, "AAA", true, StreamBase, false, false},
                      CasStream{"AnnexeDeclaree", AutoriseModif, "DIS", false, StreamInfosUtilisateur, true, true},
                      CasStream{"AnnexeCasseIndifferente", AutoriseModifRestreinte, "PRE", false, StreamInfosUtilisateur, true, true},
                      // A consultation user fetches a side file but never replaces one.
                      CasStream{"AnnexeEnConsultation", AutoriseConsult, "DIS", false, StreamInfosUtilisateur, true, false},
                      CasStream{"AnnexeNonDeclaree", AutoriseModif, "SMP", true, StreamInfosUtilisateur, false, false},
                      CasStream{"AnnexeNonConnecte", NonAutorise, "DIS", true, StreamInfosUtilisateur, false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// A side file is bounded as it is announced and once inflated: a larger one
// is refused, and a small stream that inflates past the bound gives its
// reader no more than the bound.
TEST_F(Session, UneAnnexeAuDelaDeSaBorneEstRefuseeAnnonceeOuGonflee) {
  ClientEssai& a = Connecter("DIS", AutoriseModif);
  serveur->ExtensionsAnnexes = {"DIS"};
  serveur->TailleMaximumAnnexe = 100000;
  // The two handlers are registered with a null data pointer and capture nothing, so they can only
  // count in statics. These are reset by hand, as they would otherwise keep their values if the
  // test ran again in the same process.
  static int refus, suivants;
  refus = suivants = 0;
  a.tcp.EnregistrerMessage(
      CM_STREAM_REFUSE, "CM_STREAM_REFUSE",
      +[](void*, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
        ++refus;
        return true;
      },
      nullptr, 8, 8);
  a.tcp.EnregistrerMessage(
      CM_DEMANDER_STREAM_SUIVANT, "CM_DEMANDER_STREAM_SUIVANT",
      +[](void*, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
        ++suivants;
        return true;
      },
      nullptr, 12, 12);
  std::int64_t lus = 0;
  bool coupe = false;
  // Plays the reader of the side file: it reads until the stream ends or throws, and counts the
  // bytes it was really given. The exception is how the reader learns that the bound was passed.
  serveur->SurLireStream = [&](TSvClientServeur*, TStream* flux, TypeGenreStream, const TypeCodeUtilisateur&) {
    std::uint8_t morceau[4096];
    try {
      for (std::int32_t n; (n = flux->Read(morceau, sizeof morceau)) > 0;) lus += n;
    } catch (const Exception&) {
      coupe = true;
    }
    return true;
  };
  // The server asks for the stream before each announce, since an announce nobody asked for is not
  // taken and would be neither refused nor continued.
  const auto annoncer = [&](std::int32_t taille) {
    serveur->TcpServeur()->DemanderStream(TCommunicationTcpServeur::DestinataireClient(Numero(a)),
                                          StreamInfosUtilisateur);
    OctetsV pret(8, 0);
    pret[0] = StreamInfosUtilisateur;
    EcrirePetitBoutiste<std::int32_t>(pret.data() + 4, taille);
    a.tcp.EnvoyerOrdre(a.tcp.DestinataireConnexion(0), CM_STREAM_PRET, 8, pret.data());
    Synchroniser();
  };

  // One byte over the bound of 100000: refused on the announced size alone, without any piece
  // being requested.
  annoncer(100001);
  EXPECT_EQ(refus, 1);
  EXPECT_EQ(suivants, 0);

  // One mebibyte of zeros, 1048576 bytes, is more than ten times the bound once inflated but very
  // small when compressed. The announced size, the compressed one, therefore passes the first
  // check.
  TMemoryStream compresse;
  {
    TCompressionStream compression(compresse);
    const OctetsV zeros(1 << 20, 0);
    compression.Write(zeros.data(), std::int32_t(zeros.size()));
    // The compression is finished, and its object gone with the scope, before the size is read; an
    // earlier size could miss bytes not yet written.
    compression.Terminer();
  }
  // The whole stream has to fit in one piece, because the client below sends a single one.
  ASSERT_LT(compresse.Size(), kTailleMorceauStream);
  annoncer(std::int32_t(compresse.Size()));
  EXPECT_EQ(suivants, 1);
  a.tcp.EnvoyerStream(a.tcp.DestinataireConnexion(0), StreamInfosUtilisateur, std::int32_t(compresse.Size()), 0,
                      compresse);
  ASSERT_TRUE(Attendre([&] { return coupe || lus > 0; }));
  EXPECT_TRUE(coupe);
  EXPECT_LE(lus, 100000);
  // The count is still the one from the first announce: going past the bound while inflating cuts
  // the reader off but sends the client no refusal message.
  EXPECT_EQ(refus, 1);
}

// --- construction and activation

// A connection the session's event refuses gets no record: it is never
// numbered, and nothing of it reaches the session.
TEST_F(Session, UneConnexionRefuseeParLaSessionNAPasDeFiche) {
  int demandes = 0, changements = 0;
  serveur->SurDemandeCreationClientConnecte = [&](TSvServeur*, const sockaddr_in&) {
    ++demandes;
    return false;
  };
  serveur->SurChangementClientsConnectes = [&](std::uint32_t) { ++changements; };
  // Built by hand because Connecter waits for a connection number, which a refused connection
  // never gets.
  clients.push_back(std::make_unique<ClientEssai>(boucle, serveur->TcpServeur()->PortEcoute()));
  ASSERT_TRUE(clients.back()->tcp.Activer());
  ASSERT_TRUE(Attendre([&] { return demandes == 1; }));
  // Lets the loop handle whatever is still pending, so that the absences checked next are real and
  // not just early.
  tcp_test::Tourner(boucle);
  EXPECT_TRUE(connexions.empty());
  EXPECT_EQ(changements, 0);
  EXPECT_EQ(XiNombreArticles(serveur->TableClients()), 0u);
  EXPECT_EQ(clients.back()->tcp.IdentConnexion, 0);
  // The events capture local variables by reference, while the server lives on until TearDown.
  // They are removed so that closing the connections cannot call into variables that are gone.
  serveur->SurDemandeCreationClientConnecte = nullptr;
  serveur->SurChangementClientsConnectes = nullptr;
}

// The settings kept from the form are applied, then the session is told.
TEST_F(Session, LesParametresAppliquesSontAnnonces) {
  int entrees = 0;
  serveur->OnEntreeParametres = [&](TSvServeur* s) {
    ++entrees;
    EXPECT_EQ(s->Options, 0) << "told once the settings are in place";
  };
  // A value other than 0 to start from: finding 0 inside the event then proves that the kept
  // settings had already replaced it when the session was told.
  serveur->Options = 1u << ChargementBase;
  serveur->InitialiserPorts();
  EXPECT_EQ(entrees, 1);
  serveur->OnEntreeParametres = nullptr;
}

// --- the data server as a subscriber

class Abonnement : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    // The types are kept in a registry shared by the whole process, so it is emptied first and the
    // type of this test is created anew.
    TGestionnaireTypesInterlocuteur::Finaliser();
    type_ = TGestionnaireTypesInterlocuteur::TypeInterlocuteur(TTypeInterlocuteurServeur::Classe());
    donnees().EvenementSuivi = suivi_;
  }
  void TearDown() override {
    // The collection runs first, while the type and the server that the interlocutors point to
    // still exist. The types follow, with the interlocutors they own, and the server goes last.
    TSingletonRamasseMiettes::Executer();
    TGestionnaireTypesInterlocuteur::Finaliser();
    Session::TearDown();
  }
  // The cast holds because Session::SetUp builds a TSvServeurDonnees and keeps it under its base
  // type.
  TSvServeurDonnees& donnees() { return static_cast<TSvServeurDonnees&>(*serveur); }
  // An interlocutor whose connection is the data server, owned by its type.
  TInterlocuteurReseau* Interlocuteur(const TClass& comportement) {
    auto* i = new TInterlocuteurReseau(type_, serveur.get());
    i->Comportement = &comportement;
    return i;
  }

  // Drawn once for the whole process, as the ids are not tied to one test. The server follows the
  // first; the second stands for an event it did not subscribe to.
  static inline const TypeEventId suivi_ = TObjetAbonnant::NouvelEventId();
  static inline const TypeEventId autre_ = TObjetAbonnant::NouvelEventId();
  TTypeInterlocuteur* type_ = nullptr;
  // Still alive when TearDown frees the server, which must therefore take itself off this
  // publisher's list when it goes.
  TObjetAbonnant emetteur;
};

TEST_F(Abonnement, LaNotificationDeLEvenementSuiviVaATousLesClientsTantQueLeServeurEstAbonne) {
  ClientEssai& a = Connecter("AAA");
  ClientEssai& b = Connecter("BBB");
  donnees().SAbonner(&emetteur);
  auto* notification = new TNotificationServeur(Interlocuteur(TComportementAsynchrone::Classe()));
  // The server follows only the other id, so this one must send nothing: each client ends up with
  // a single order, not two.
  emetteur.Notifier(autre_, notification);
  emetteur.Notifier(suivi_, notification);
  Synchroniser();
  // Posted once, to every connection, in its request form (a command: no
  // answer awaited).
  const OctetsV forme = Octets({"14 00 00 00", T::Texte("TNotificationServeur"), "0E 00 00 00",
                                T::Texte("TFSModeRequete"), "00"});
  for (ClientEssai* c : {&a, &b}) {
    EXPECT_EQ(c->journal, (Journal{"ordre TNotificationServeur"}));
    EXPECT_EQ(c->ordres, std::vector<OctetsV>{forme});
    c->journal.clear();
  }

  donnees().SeDesabonner(&emetteur);
  emetteur.Notifier(suivi_, notification);
  Synchroniser();
  EXPECT_TRUE(a.journal.empty());
  EXPECT_TRUE(b.journal.empty());
}

// A case gives a function and not a finished object, because the interlocutors it needs exist only
// once the fixture is set up, long after the cases are listed.
struct CasObjetEvenement {
  const char* nom;
  std::function<TObject*(TInterlocuteurReseau* asynchrone, TInterlocuteurReseau* local)> objet;
};

class ObjetEvenement : public Abonnement, public ::testing::WithParamInterface<CasObjetEvenement> {};

TEST_P(ObjetEvenement, SeulUneNotificationDontLInterlocuteurEstAsynchronePartEtLaTourneeContinue) {
  ClientEssai& a = Connecter("AAA");
  donnees().SAbonner(&emetteur);
  TObject* objet = GetParam().objet(Interlocuteur(TComportementAsynchrone::Classe()),
                                   Interlocuteur(TComportementLocal::Classe()));
  emetteur.Notifier(suivi_, objet);
  // Whatever the object, the other subscribers still hear the event.
  EXPECT_TRUE(donnees().RecevoirEvenement(&emetteur, suivi_, objet));
  Synchroniser();
  EXPECT_TRUE(a.journal.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Abonnement, ObjetEvenement,
    ::testing::Values(
        // Its interlocutor runs it here: nothing goes out.
        CasObjetEvenement{"NotificationLocale",
                          [](TInterlocuteurReseau*, TInterlocuteurReseau* local) -> TObject* {
                            return new TNotificationServeur(local);
                          }},
        // An order that is not a notification cannot be posted (the error
        // the behaviour answers is freed here).
        CasObjetEvenement{"OrdreNonNotification",
                          [](TInterlocuteurReseau*, TInterlocuteurReseau*) -> TObject* { return new TOrdreServeur(); }},
        CasObjetEvenement{"AucunObjet", [](TInterlocuteurReseau*, TInterlocuteurReseau*) -> TObject* { return nullptr; }},
        CasObjetEvenement{"PasUnOrdre",
                          [](TInterlocuteurReseau*, TInterlocuteurReseau*) -> TObject* {
                            return new TErreur("pas un ordre");
                          }}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Abonnement, SansEvenementSuiviRienNEstSuiviEtChacunSurvitALAutre) {
  // No event chosen: SAbonner follows nothing.
  TSvServeurDonnees sansEvenement(nullptr, &boucle);
  sansEvenement.SAbonner(&emetteur);
  EXPECT_TRUE(emetteur.ListeDe(&sansEvenement).Ids.empty());

  // A data server freed first leaves its publisher, which then calls nobody.
  auto serveurLibere = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
  serveurLibere->EvenementSuivi = suivi_;
  serveurLibere->SAbonner(&emetteur);
  ASSERT_FALSE(emetteur.ListeDe(serveurLibere.get()).Ids.empty());
  // Only the address is kept, to look the subscriber up once it has been freed; the test does not
  // read through it.
  TObject* ancien = serveurLibere.get();
  serveurLibere.reset();
  EXPECT_TRUE(emetteur.ListeDe(ancien).Ids.empty());
  // Would call into the freed server if its subscription had survived it.
  emetteur.Notifier(suivi_, nullptr);

  // A publisher freed first is forgotten by the data server it had.
  auto emetteurLibere = std::make_unique<TObjetAbonnant>();
  donnees().SAbonner(emetteurLibere.get());
  EXPECT_EQ(donnees().Emetteurs().size(), 1u);
  emetteurLibere.reset();
  EXPECT_TRUE(donnees().Emetteurs().empty());
}

TEST(SessionServeur, LaListeNoireNaitAvecSesQuatreCategoriesEtSertAuxDeuxCommunications) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  TSvServeur serveur(nullptr, &boucle);
  // Points charged for a failure and given back for a success, for one category. Authentication is
  // the only one of the four that gives points back.
  struct Attendu {
    const String& nom;
    std::int32_t echec, succes;
  };
  for (const Attendu& a : {Attendu{CategorieConnexion(), 25, 0}, Attendu{CategorieIdentification(), 100, 0},
                           Attendu{CategorieAuthentification(), 330, 25}, Attendu{CategorieEchangeDonnees(), 500, 0}}) {
    const auto* categorie = serveur.BlackListe()->Categorie(a.nom);
    ASSERT_NE(categorie, nullptr) << a.nom;
    EXPECT_EQ(categorie->PointsEchec, a.echec);
    EXPECT_EQ(categorie->PointsSucces, a.succes);
  }
  // Both communications must point to the session's own list and not to copies, so that an address
  // blocked through one is blocked for the other as well.
  EXPECT_EQ(serveur.Tcp()->BlackListe, serveur.BlackListe());
  EXPECT_EQ(serveur.Udp()->BlackListe, serveur.BlackListe());
  EXPECT_EQ(serveur.GenreApplication(), GP_Serveur);
}

TEST(SessionServeur, LaFenetreDeTraceMontreeParLaSessionSeFermeAvecElle) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  {
    TSvServeur serveur(nullptr, &boucle);
    serveur.AfficherTraceProtocole();
    ASSERT_NE(FicheProtocole(), nullptr);
    EXPECT_TRUE(FicheProtocole()->Visible);
  }
  // The window is still there after the session that opened it, only hidden, so it can be read
  // here without a null check.
  EXPECT_FALSE(FicheProtocole()->Visible);
}

TEST(SessionServeur, LeNiveauDeSecuriteRegleLaListeNoireEtLeLimiteurDeLaSession) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  TSvServeur serveur(nullptr, &boucle);
  TClassParametreSecuriteClientServeur parametres(&horloge);
  // The level is chosen before the settings are attached, since attaching is what carries its
  // values over to the session's black-list and limiter. The points for a failed connection drop
  // from the initial 25 to 2.
  parametres.NiveauSecurite = 4;
  serveur.AttacherParametresSecurite(parametres);
  EXPECT_EQ(serveur.LimiteurPresence()->MaxParSeconde, 50);
  EXPECT_EQ(serveur.LimiteurPresence()->DureeSaturation, 30);
  EXPECT_EQ(serveur.BlackListe()->SeuilAdresse, 300);
  EXPECT_EQ(serveur.BlackListe()->Categorie(CategorieConnexion())->PointsEchec, 2);
}

// --- UDP presence

class PresenceSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VR_LOOPBACK_ONLY", "1", 1);
    DefinirBoucleCourante(&boucle);
    serveur = std::make_unique<TSvServeur>(nullptr, &boucle);
    // The same two letters that DemanderPresence writes in its request as the name of the
    // application.
    serveur->SetNomApplication("VR");
    serveur->Udp()->AdresseLocale = "127.0.0.1";
    serveur->Tcp()->AdresseLocale = "127.0.0.1";
    serveur->Activer();
    ASSERT_TRUE(serveur->Udp()->Actif);
    ASSERT_TRUE(serveur->TcpActif());
    ASSERT_TRUE(socket.Ouvrir(tcp_test::Bouclage()));
    socket.SurLecture = [this](net::TSocketUdp& s) {
      // Larger than the biggest payload a UDP datagram can carry, so no answer is cut short.
      std::uint8_t tampon[65536];
      sockaddr_in de{};
      const std::int32_t n = s.RecevoirDe(tampon, sizeof tampon, de);
      if (n <= 0) return;
      // A datagram may hold several messages; each one is counted by its own code.
      for (OctetsV& m : tcp_test::Messages(OctetsV(tampon, tampon + n))) codes.push_back(tcp_test::CodeDe(m));
    };
  }
  void TearDown() override {
    socket.Fermer();
    serveur.reset();
    DefinirBoucleCourante(nullptr);
  }
  // The request has a fixed size padded with zeros: the kind of process in byte 0, then the
  // application name as a length byte, 2, and its letters V and R.
  void DemanderPresence() {
    OctetsV d(kTailleDemandePresence, 0);
    d[0] = GP_Client;
    d[1] = 2;
    d[2] = 'V';
    d[3] = 'R';
    const OctetsV trame = tcp_test::Trame(tcp_test::MessageBrut(CM_DEMANDER_PRESENCE, 0, 2, d));
    ASSERT_EQ(socket.EnvoyerVers(trame.data(), std::int32_t(trame.size()),
                                 tcp_test::Bouclage(serveur->UdpServeur()->PortEcoute())),
              std::int32_t(trame.size()));
  }
  // Counts since the start of the test, as the list of codes is not cleared; the tests therefore
  // compare running totals.
  std::size_t Nombre(std::int32_t code) const { return std::size_t(std::count(codes.begin(), codes.end(), code)); }

  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  std::unique_ptr<TSvServeur> serveur;
  net::TSocketUdp socket{boucle};
  std::vector<std::int32_t> codes;
};

TEST_F(PresenceSession, LaSessionRepondALaPresenceEtOublieLePairApresVingtSecondesDeSilence) {
  DemanderPresence();
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  EXPECT_EQ(serveur->UdpServeur()->NombreClients(), 1u);
  // One unit short of the lifetime the peer must still be listed, and the single unit added below
  // must remove it. The two steps pin the limit exactly, which only a manual clock allows.
  horloge.Avancer(kDureeVieDistant - 1);
  tcp_test::Tourner(boucle);
  EXPECT_EQ(serveur->UdpServeur()->NombreClients(), 1u);
  horloge.Avancer(1);
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return serveur->UdpServeur()->NombreClients() == 0; }));
}

TEST_F(PresenceSession, LeLimiteurDuNiveauAttacheRendLaSessionSourde) {
  TClassParametreSecuriteClientServeur parametres(&horloge);
  parametres.NiveauSecurite = 4;
  serveur->AttacherParametresSecurite(parametres);
  // 127.0.0.1 is privileged, so that the black-list of this level never
  // refuses the loopback in this test.
  serveur->BlackListe()->AjouterPlage("127.0.0.1", "127.0.0.1", GA_Privilegiee);
  // Within one second of the clock, the first sets the second and the next 50
  // are counted; the one past them starts the saturation and is still answered.
  for (int i = 0; i < 52; ++i) {
    DemanderPresence();
    // Each answer is awaited before the next request leaves, so the requests are counted one by
    // one. The clock does not move during the loop, so all 52 (1 + 50 + 1) fall within the same
    // second.
    ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return Nombre(CM_SIGNALER_PRESENCE) == std::size_t(i + 1); }));
  }
  EXPECT_TRUE(serveur->LimiteurPresence()->Sature());
  // The fifty-third request meets a saturated limiter and gets no answer: the total stays at 52.
  DemanderPresence();
  tcp_test::Tourner(boucle);
  EXPECT_EQ(Nombre(CM_SIGNALER_PRESENCE), 52u);
  // Just over the 30 seconds that saturation lasts at this level, after which a single request is
  // answered again and brings the total to 53.
  horloge.Avancer(31000);
  DemanderPresence();
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return Nombre(CM_SIGNALER_PRESENCE) == 53u; }));
}

// A sender the UDP server does not know yet is first put to the session's
// event: refused, it is neither answered nor listed; let in, it is listed
// and the session is told that its present clients changed.
TEST_F(PresenceSession, UnPairNouveauEstSoumisALaSessionPuisCompteParmiLesPresents) {
  // Captured by reference, so the same event refuses the first request and lets in the second
  // without being replaced.
  bool admis = false;
  int demandes = 0, changements = 0;
  serveur->SurDemandeCreationClientPresent = [&](TSvServeur* s, const sockaddr_in& adresse) {
    EXPECT_EQ(s, serveur.get());
    EXPECT_EQ(adresse.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    ++demandes;
    return admis;
  };
  serveur->SurChangementClientsPresents = [&](TSvServeur*) { ++changements; };
  DemanderPresence();
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return demandes == 1; }));
  tcp_test::Tourner(boucle);
  EXPECT_EQ(Nombre(CM_SIGNALER_PRESENCE), 0u);
  EXPECT_EQ(serveur->UdpServeur()->NombreClients(), 0u);
  EXPECT_EQ(changements, 0);

  admis = true;
  DemanderPresence();
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  // The refusal was not remembered: the peer was still unknown, so its second request was put to
  // the session again.
  EXPECT_EQ(demandes, 2);
  EXPECT_EQ(serveur->UdpServeur()->NombreClients(), 1u);
  EXPECT_GE(changements, 1);
  // Removed for the same reason as any event that captures local variables: the server outlives
  // this function.
  serveur->SurDemandeCreationClientPresent = nullptr;
  serveur->SurChangementClientsPresents = nullptr;
}

// Another server found by the UDP server reaches the session's event; only
// while the session has one does the UDP server look for servers.
TEST_F(PresenceSession, LaDetectionDUnServeurVaALaSessionTantQuElleEnAUnEvenement) {
  EXPECT_FALSE(serveur->UdpServeur()->SurDetectionServeurPresent);
  std::vector<std::int32_t> detectes;
  serveur->SetSurDetectionServeurPresent(
      [&](TSvServeur*, const sockaddr_in&, const TypeClient& autre) { detectes.push_back(autre.IdentConnexion); });
  auto& evenement = serveur->UdpServeur()->SurDetectionServeurPresent;
  ASSERT_TRUE(evenement);
  TypeClient autre{};
  autre.IdentConnexion = 7;
  // The event is called by hand with its own data pointer, exactly as the UDP server holds it,
  // which spares the test a second server on the network.
  evenement.Routine(evenement.Donnee, tcp_test::Bouclage(1), autre);
  EXPECT_EQ(detectes, std::vector<std::int32_t>{7});
  // Clearing the session's event must also clear the one it placed on the UDP server, because that
  // one being set is what makes it look for other servers.
  serveur->SetSurDetectionServeurPresent(nullptr);
  EXPECT_FALSE(serveur->UdpServeur()->SurDetectionServeurPresent);
}

TEST_F(PresenceSession, UneBaseQuiSeFermeArreteLUdpSeulement) {
  // Done before the event is installed, so this first change is not counted. Setting the same
  // value again afterwards must then raise nothing.
  serveur->SetBaseChargee(true);
  int changements = 0;
  serveur->OnBaseChargeeChange = [&](TSvServeur*) { ++changements; };
  serveur->SetBaseChargee(true);
  EXPECT_EQ(changements, 0);
  // A real change this time, from loaded to closed: told once, it stops the presence service but
  // leaves the TCP side running.
  serveur->SetBaseChargee(false);
  EXPECT_EQ(changements, 1);
  EXPECT_FALSE(serveur->Udp()->Actif);
  EXPECT_TRUE(serveur->TcpActif());
}

}  // namespace
