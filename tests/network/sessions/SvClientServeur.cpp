/*
 * Exercises client and server sessions over loopback sockets inside one process, from activation
 * and text messages to stream transfers, network orders, relays and user base changes. The fixture
 * owns one message loop and one manual clock, and every session made in a test runs on that loop,
 * so bytes move between sessions only while a test pumps it. The test session classes count what
 * arrives, can hold orders back, and call hooks at the point of reception, which lets a test move
 * the clock or drop a connection while a synchronous call is waiting. Some tests swap the server
 * for a raw TCP peer, to check exact bytes and to send malformed messages. Process-wide state,
 * such as the authorised orders, the order counters, the current loop and clock, is set before
 * each session is made and put back after the sessions are gone.
 */
#include "network/sessions/SvClientServeur.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "database/translation/Dictionnaire.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/parameters/Verification.h"
#include "kernel/services/RamasseMiettes.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/transport/FluxCompression.h"
#include "network/SupportTcp.h"
#include "network/transport/TableClients.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/Boucle.h"
#include "support/Octets.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;
using T = MorceauOctets;

// --- orders run through the sessions -------------------------------------------

// Number 0 answers its text back changed; 1 refuses with an error; 2 runs
// the test's hook first.
class TOrdreSession : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreSession, TOrdreReseau)
  TOrdreSession() = default;
  explicit TOrdreSession(TVierge v) : TOrdreReseau(v) {}

  // Changes the sense of parameter 1 alone and leaves parameter 0 as the base made it. The
  // static_cast has no run-time check: it holds only while the base really builds a
  // TListeParametresPubliesReseau.
  TListeParametresPublies* CreerParametres() const override {
    auto* liste = static_cast<TListeParametresPubliesReseau*>(TOrdreReseau::CreerParametres());
    liste->ParametrePublie(1)->DefinirSens(3, nullptr);
    return liste;
  }
  // The count goes up before anything can fail, so a refused order is counted too. Number 1 leaves
  // before the text is touched, which is why its sender finds its own "x" unchanged. Number 2 runs
  // the hook and then answers like number 0, so "x" comes back as "vu x". The null returned still
  // gives the sender a result that is not null and not an error.
  TResultat* Traiter() override {
    ++Traites;
    if (GetParametreEntier(0) == 1) throw EResultat(new TErreur("refus"));
    if (GetParametreEntier(0) == 2 && PendantTraitement) PendantTraitement();
    SetParametreChaine(1, "vu " + GetParametreChaine(1));
    return nullptr;
  }
  // Static because the object that runs is rebuilt by the receiving session from the bytes: the
  // test holds only the sent object and could not read a member of the other one. SetUp sets it
  // back to 0, since it outlives each test.
  static inline std::int32_t Traites = 0;
  // Runs inside Traiter, hence while the sender of a synchronous order is still waiting. It
  // usually captures locals of a test, so TearDown clears it before the next test starts.
  static inline std::function<void()> PendantTraitement;
};

// An order of another class, answered without change.
class TOrdreAutreSession : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreAutreSession, TOrdreReseau)
  TOrdreAutreSession() = default;
  explicit TOrdreAutreSession(TVierge v) : TOrdreReseau(v) {}
  TResultat* Traiter() override { return nullptr; }
};

// A command, unlike an order, gets no answer: a synchronous send returns null at once. The counter
// is therefore the test's only sign that it ran, and it adds up the runs of every session in the
// process.
class TCommandeSession : public TCommandeReseau {
  VR_CLASSE_DECLARER(TCommandeSession, TCommandeReseau)
  TCommandeSession() = default;
  explicit TCommandeSession(TVierge v) : TCommandeReseau(v) {}
  TResultat* Traiter() override {
    ++Traitees;
    return nullptr;
  }
  static inline std::int32_t Traitees = 0;
};

}  // namespace

// The anonymous namespace is closed before these macros and opened again after them, so that they
// expand at global scope. The class names are still found there without qualification.
VR_CLASSE_IMPL(TOrdreSession)
VR_CLASSE_IMPL(TCommandeSession)
VR_CLASSE_IMPL(TOrdreAutreSession)

namespace {

// Fills only these four members; the others keep what the default construction of TInfoPropriete
// gives them.
TInfoPropriete Propriete(const char* nom, const char* type, TTypeKind genre, std::int32_t index) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = type;
  p.Genre = genre;
  p.Index = index;
  return p;
}

// Called by SetUp before every test, but the classes belong to the process: the initialiser of the
// local static runs once, so a later call neither declares a property twice nor registers a class
// again.
void DeclarerClasses() {
  static const bool faites = [] {
    // The indexes 0 and 1 are the ones the tests and Traiter pass to GetParametreEntier and
    // GetParametreChaine. Changing one here means changing those calls as well. The properties are
    // declared before the class is registered.
    TOrdreSession::Classe().DeclarerPropriete(Propriete("Nombre", "Integer", TTypeKind::tkInteger, 0));
    TOrdreSession::Classe().DeclarerPropriete(Propriete("Texte", "string", TTypeKind::tkLString, 1));
    EnregistrerClasse(TOrdreSession::Classe());
    EnregistrerClasse(TCommandeSession::Classe());
    EnregistrerClasse(TOrdreAutreSession::Classe());
    return true;
  }();
  (void)faites;
}

// --- the sessions under test ---------------------------------------------------

// Admits every request of a known connection, ciphered or not: the tests
// run in clear.
class TServeurTcpEssai : public TCommunicationTcpServeur {
 public:
  using TCommunicationTcpServeur::TCommunicationTcpServeur;
  // The connection number alone decides; the request code is left unnamed because it plays no
  // part. An unknown number is refused.
  bool RequeteAutorisee(std::int32_t connexion, std::uint32_t) override { return ChercherClient(connexion); }
};

// What both kinds of test session do with orders: relay them in relay mode,
// else run them here and hand answers to the waiting order.
class TSessionEssai : public TSvClientServeur {
 public:
  // The order of the steps matters. The count and the hook come first, so a hook can advance the
  // clock or cut the connection before the order is kept, relayed or run. An order kept back is
  // not relayed either. RelayerOrdre returning false means that this session must run the order
  // itself.
  void SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nom, const std::uint8_t* donnees,
                      std::uint32_t taille) override {
    ++ordresRecus;
    if (surOrdre) surOrdre();
    // A null pointer gives an empty span whatever size came with it, so the code below never forms
    // a range on null.
    const std::span<const std::uint8_t> octets(donnees, donnees ? taille : 0);
    if (ignorerOrdres) {
      // The bytes are copied into a vector of our own, because the order is run long after this
      // call has returned, when the pointer received can no longer be counted on.
      retenus.push_back({origine, OctetsV(octets.begin(), octets.end()), nom.Chaine()});
      return;
    }
    if (!RelayerOrdre(origine, nom, octets)) ExecuterOrdreRecu(origine, octets, nom.Chaine());
  }
  // Counts the answer before deciding where it goes, so reponsesRecues also includes late answers
  // and those merely relayed. Only an answer that is not relayed is offered to the order waiting
  // in this session.
  void SurReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nom, const std::uint8_t* donnees,
                       std::uint32_t taille) override {
    ++reponsesRecues;
    const std::span<const std::uint8_t> octets(donnees, donnees ? taille : 0);
    if (!RelayerReponseOrdre(origine, nom, octets)) RecevoirReponseOrdre(nom.Chaine(), octets);
  }
  bool StreamAutorise(std::int32_t, TypeGenreStream) override { return streamAutorise; }
  // Gives the same number for whatever connection is asked, which is enough with a single client
  // behind a relay. The default 0 stands for a connection the partner does not know.
  std::int32_t IdentPartenaire(std::int32_t) override { return identPartenaire; }

  bool streamAutorise = true;
  // Orders are kept unanswered, to be run later by the test.
  bool ignorerOrdres = false;
  struct OrdreRetenu {
    TypeInfosEchange origine;
    OctetsV octets;
    String nom;
  };
  std::vector<OrdreRetenu> retenus;
  std::function<void()> surOrdre;
  std::int32_t identPartenaire = 0;
  int ordresRecus = 0;
  int reponsesRecues = 0;
};

class TSessionServeurEssai : public TSessionEssai {
 public:
  // InitialiserPorts comes last because it writes to both communications, which must be installed
  // by then. It sets the ports to "0", so the system picks a free port when listening starts and
  // several servers can live in one process. The loopback address keeps the traffic on the
  // machine.
  explicit TSessionServeurEssai(TBoucleMessages& boucle) {
    SetGenreApplication(GP_Serveur);
    auto udp = std::make_unique<TCommunicationUdpServeur>(nullptr, &boucle);
    udp->AdresseLocale = "127.0.0.1";
    DefinirCommunicationUdp(std::move(udp));
    auto tcp = std::make_unique<TServeurTcpEssai>(nullptr, &boucle);
    tcp->AdresseLocale = "127.0.0.1";
    // A function and its context pointer. The lambda uses no context, hence the nullptr, and it
    // accepts whatever order name comes; what may then run is still limited by the lists of
    // TOrdresAutorises.
    tcp->SurOrdreReseauAutorise = {[](void*, std::int32_t, const String&) { return true; }, nullptr};
    DefinirCommunicationTcp(std::move(tcp));
    InitialiserPorts();
  }
  // Unchecked cast, right only because the constructor installed a TServeurTcpEssai. A test that
  // puts another kind of communication in its place must not call this.
  TCommunicationTcpServeur& Serveur() { return static_cast<TCommunicationTcpServeur&>(*Tcp()); }

  // A client learns its number as the server session tells it.
  void SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) override {
    // NouveauClient waits for this number to become non-zero on the client, so without this
    // message no test client would ever be considered ready. It is sent before the base class
    // handles the connection.
    Serveur().EnvoyerIdentConnexion(identConnexion, 0, identConnexion);
    TSvClientServeur::SurConnexion(identConnexion, identConnexionServeur);
  }

  // Each acknowledgement: the transfers left and whether verification runs again.
  bool TraiterStreamBienRecu(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                             const std::uint8_t* donnees, std::int32_t code) override {
    // The base runs first, so the pair recorded below shows the state once this acknowledgement
    // has been taken into account. With two transfers open, the first one records (1, false) and
    // the second (0, true).
    const bool r = TSvClientServeur::TraiterStreamBienRecu(adresse, origine, taille, donnees, code);
    accuses.push_back({TransfertsEnCours(), TSingletonVerifiables::Service()->GetActif()});
    return r;
  }
  std::vector<std::pair<std::int32_t, bool>> accuses;
};

class TSessionClientEssai : public TSessionEssai {
 public:
  // The port is that of a server already listening, so the server has to be active before its
  // client is built. No kind is set here: the session's initial one is used, and NouveauClient
  // expects the server to record it as GP_Client.
  TSessionClientEssai(TBoucleMessages& boucle, std::uint16_t port) {
    auto udp = std::make_unique<TCommunicationUdpClient>(nullptr, &boucle);
    udp->AdresseLocale = "127.0.0.1";
    DefinirCommunicationUdp(std::move(udp));
    DefinirCommunicationTcp(std::make_unique<TCommunicationTcpClient>(nullptr, &boucle));
    // The server keeps only clients of a known kind.
    Tcp()->RemplirHostClient = {[](void* d, TypeEnvoiHostClient& host) {
                                  // The untyped pointer is the `this` given as second member of
                                  // the pair below. The kind is read when the host description is
                                  // filled in, not when the session is built.
                                  host.GenreProcess = static_cast<TSessionClientEssai*>(d)->GenreApplication();
                                },
                                this};
    // Must come before the server port is set below: it puts all four ports to "0" and would wipe
    // out the port to connect to.
    InitialiserPorts();
    Tcp()->AdresseServeur = "127.0.0.1";
    SetPortTcpServeur(std::to_string(port));
  }
  TCommunicationTcpClient& Client() { return static_cast<TCommunicationTcpClient&>(*Tcp()); }
  // Whoever the peer is, it counts as a server, so the orders this session accepts are those
  // listed for GP_Serveur. SetUp lists only TCommandeSession there: a client runs commands sent to
  // it, but no TOrdreSession.
  TypeGenreProcess GenreDistant(std::int32_t) override { return GP_Serveur; }
  // The value each hook received; the first one turns it over.
  void AvantOrdreSynchrone(bool& afficher) override {
    // Records the value before turning it over, so the next hook shows whether both see the same
    // variable. A call made with false records false, then true; one made with true records true,
    // then false.
    crochets.push_back(afficher);
    afficher = !afficher;
  }
  void ApresOrdreSynchrone(bool& afficher) override { crochets.push_back(afficher); }
  std::vector<bool> crochets;
};

// Everything a stream transfer shows on the receiving side.
struct Reception {
  std::vector<std::pair<std::int32_t, std::int32_t>> progressions;  // (size, position)
  std::vector<OctetsV> lus;
  int refus = 0;

  // The lambdas keep the address of this object, so it must stay in place and alive for as long as
  // the session can raise these events. One Reception may be connected to several sessions, whose
  // events then add up.
  void Brancher(TSvClientServeur& session) {
    session.SurProgressionStream = [this](TSvClientServeur*, TypeGenreStream, std::int32_t taille,
                                          std::int32_t position) { progressions.push_back({taille, position}); };
    session.SurLireStream = [this](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
      OctetsV contenu;
      std::uint8_t tampon[65536];
      // Reads until Read returns 0 or less. An empty stream still adds an empty vector to lus, so
      // the size of lus counts the streams that arrived, with or without content.
      for (std::int32_t n; (n = stream->Read(tampon, sizeof tampon)) > 0;) contenu.insert(contenu.end(), tampon, tampon + n);
      lus.push_back(std::move(contenu));
      return true;
    };
    session.SurStreamRefuse = [this](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
      // A refusal has no content to offer, so the event must come with a null stream; a handler
      // shared with SurLireStream could not read it blindly.
      EXPECT_EQ(stream, nullptr);
      ++refus;
      return true;
    };
  }
};

// A xorshift generator: the same seed gives the same bytes on each run, which lets a test rebuild
// the expected content instead of keeping it. With seed 1, x becomes 0x2001, then 0x42021, and the
// first byte is 0x21. The seed must not be 0, since x would stay 0 and so would every byte. The
// data hardly compresses, so its size decides how many pieces a transfer needs.
OctetsV Pseudoaleatoire(std::size_t n, std::uint32_t graine) {
  OctetsV v(n);
  std::uint32_t x = graine;
  for (auto& o : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    o = std::uint8_t(x);
  }
  return v;
}

class Sessions : public ::testing::Test {
 protected:
  // The lists and counters belong to the process and may carry traces of the preceding test, so
  // they are reset before being filled. The loop and the clock are made current before any session
  // exists.
  void SetUp() override {
    DeclarerClasses();
    // Emptied before the lists are filled, so that each test starts from these four entries alone,
    // even after one that removed an order.
    TOrdresAutorises::Finaliser();
    TOrdresAutorises::Autoriser(GP_Client, TOrdreSession::Classe());
    TOrdresAutorises::Autoriser(GP_Client, TCommandeSession::Classe());
    TOrdresAutorises::Autoriser(GP_Client, TOrdreAutreSession::Classe());
    TOrdresAutorises::Autoriser(GP_Serveur, TCommandeSession::Classe());
    TOrdreSession::Traites = TCommandeSession::Traitees = 0;
    TOrdreSession::PendantTraitement = nullptr;
    DefinirBoucleCourante(&boucle);
    DefinirHorloge(&horloge);
  }
  void TearDown() override {
    // Sessions go first, while their loop and clock are still the current ones. Only afterwards
    // are the temporary objects collected and the process-wide pointers cleared; boucle and
    // horloge are members of the fixture, and the pointers would dangle once it is destroyed.
    Liberer();
    TSingletonRamasseMiettes::Executer();
    TOrdresAutorises::Finaliser();
    TOrdreSession::PendantTraitement = nullptr;
    // The hook may hold references to locals of the test that has just ended, so it cannot be left
    // for the next message shown.
    HookAfficherMessage = nullptr;
    DefinirHorloge(nullptr);
    DefinirBoucleCourante(nullptr);
  }

  // Client and server share this thread and this loop, so plain waiting would never let anything
  // arrive: the condition is tested while the loop is being run.
  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }
  // The last made first: a session may name an earlier one as its partner.
  void Liberer() {
    // Each slot is reset by hand because clear() alone promises no order of destruction. After the
    // clear the vector is empty, so a test may call this itself and TearDown calls it again
    // without harm.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) it->reset();
    sessions.clear();
  }

  TSessionServeurEssai& NouveauServeur() {
    auto* s = new TSessionServeurEssai(boucle);
    // Handed to the vector before activation, so the session is freed even if the activation
    // fails. Only TCP is started; UDP stays inactive.
    sessions.emplace_back(s);
    s->Activer(kGenreTcp);
    EXPECT_TRUE(s->TcpActif());
    return *s;
  }
  // A client connected to the server, its number known on both sides and
  // its kind recorded by the server.
  TSessionClientEssai& NouveauClient(TSessionServeurEssai& serveur) {
    auto* c = new TSessionClientEssai(boucle, serveur.Serveur().PortEcoute());
    sessions.emplace_back(c);
    c->Activer(kGenreTcp);
    EXPECT_TRUE(Attendre([&] {
      // Three steps must be over: the number has reached the client, the server's table holds that
      // number, and the client's kind is recorded. ChercherClient has to come before
      // ClientCourant, which reads the entry the search has just made current. Sending an order
      // earlier could find a client without a kind, whose orders match no list.
      const std::int32_t n = c->Client().IdentConnexion;
      return n != 0 && serveur.Serveur().ChercherClient(n) &&
             ClientCourant(serveur.Serveur().TableClients()).GenreProcess == GP_Client;
    }));
    return *c;
  }
  // A client connected to a peer written without our transport.
  TSessionClientEssai& ClientDe(tcp_test::PairFactice& pair) {
    // The raw peer sends no connection number, so the wait used by NouveauClient would not end
    // here. The connection event on our side and the peer's own connexion flag are awaited
    // instead.
    auto* c = new TSessionClientEssai(boucle, pair.Port());
    sessions.emplace_back(c);
    bool connecte = false;
    c->SurConnexionServeur = [&connecte](TSvClientServeur*, std::int32_t, std::int32_t) { connecte = true; };
    c->Activer(kGenreTcp);
    EXPECT_TRUE(Attendre([&] { return connecte && pair.connexion; }));
    // The lambda refers to the local variable connecte, which disappears on return; a later
    // connection event would write through a dead reference.
    c->SurConnexionServeur = nullptr;
    return *c;
  }

  // The order of these three members counts. The loop is built on the clock, so the clock comes
  // first; the sessions use both, and being last they are destroyed first. Time passes only when a
  // test calls Avancer, so delays of thirty seconds cost nothing.
  THorlogeManuelle horloge{45000.5};
  TBoucleMessages boucle{horloge};
  std::vector<std::unique_ptr<TSvClientServeur>> sessions;
};

// --- text messages --------------------------------------------------------------

TEST(MessageStr, GenreDateTexteEtValeurAuxPlacesDuMessage) {
  THorlogeManuelle horloge{45000.5};
  DefinirHorloge(&horloge);
  const TypeMessageStr message = ConstruireMessageStr(1, 15, "Arret dans 15 min");
  DefinirHorloge(nullptr);
  // The date lies at offset 24 as a little-endian double: 0x40E5F91000000000 is 45000.5, the
  // clock's value. The byte 0x11 at offset 32 is the length of the text, 17 characters, which
  // start at offset 33.
  OctetsV attendu = Octets({"01 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00",
                            "00 00 00 00 10 f9 e5 40", "11", T::Texte("Arret dans 15 min")});
  // Pads the text field with zeros up to its full 256 bytes, one for the length and 255 for
  // characters: 32 + 256 = 288, where the value 15 (0x0f) begins. The whole message is then 296
  // bytes.
  attendu.resize(288, 0);
  const OctetsV fin = Octets({"0f 00 00 00 00 00 00 00"});
  attendu.insert(attendu.end(), fin.begin(), fin.end());
  OctetsV octets(sizeof message);
  // Compares the raw memory rather than the members, so a changed offset, a changed size or an
  // unset padding byte makes the test fail.
  std::memcpy(octets.data(), &message, sizeof message);
  EXPECT_EQ(octets, attendu);
}

TEST(MessageStr, TexteCoupeADeuxCentCinquanteCinqCaracteres) {
  const TypeMessageStr message = ConstruireMessageStr(0, 0, String(300, 'x'));
  OctetsV octets(sizeof message);
  std::memcpy(octets.data(), &message, sizeof message);
  // The 300 characters are cut to 255, the most a one-byte length can express. The last one kept
  // sits at 32 + 255 = 287, and the zero checked at 288 is the first byte of the value, which the
  // text must not have overrun.
  EXPECT_EQ(octets[32], 255);
  EXPECT_EQ(octets[32 + 255], 'x');
  EXPECT_EQ(octets[288], 0);
}

struct CasMessage {
  const char* nom;
  int evenement;  // -1 unset, else its answer
  bool affiche;
};

class MessageTexte : public Sessions, public ::testing::WithParamInterface<CasMessage> {};

// With no event, or one that returns false, the message must be shown once; an event returning
// true keeps it from being shown. The case "NonPris" checks both at once: the event sees the text
// and the display follows.
TEST_P(MessageTexte, UnMessageNonPrisParLaSessionEstAffiche) {
  const CasMessage& cas = GetParam();
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  std::vector<String> vus;
  if (cas.evenement >= 0)
    client.SurReceptionMessage = [&, rend = cas.evenement == 1](const TypeMessageStr& m) {
      vus.push_back(m.Texte.Chaine());
      return rend;
    };
  std::vector<std::pair<String, String>> affiches;
  HookAfficherMessage = [&](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t, TObject*,
                            bool) {
    affiches.push_back({texte, titre});
    return 1;
  };
  serveur.EnvoyerMessage(TCommunicationTcpServeur::DestinataireClient(client.Client().IdentConnexion), 0, 0, "bonjour");
  ASSERT_TRUE(Attendre([&] { return !vus.empty() || !affiches.empty(); }));
  // The wait above stops at the first sign, either event or display. Running the loop a little
  // longer leaves time for an unwanted second one, which the exact counts below would reveal.
  tcp_test::Tourner(boucle, 20);
  EXPECT_EQ(vus.size(), cas.evenement >= 0 ? 1u : 0u);
  ASSERT_EQ(affiches.size(), cas.affiche ? 1u : 0u);
  if (cas.affiche) {
    EXPECT_EQ(affiches[0].first, "bonjour");
    EXPECT_EQ(affiches[0].second, Traduire("VclCommIpMessageDuServeur", 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, MessageTexte,
                         ::testing::Values(CasMessage{"SansEvenement", -1, true}, CasMessage{"Pris", 1, false},
                                           CasMessage{"NonPris", 0, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- activation -----------------------------------------------------------------

struct CasActivation {
  const char* nom;
  // A set of bits, as the cases show: 1 asks for UDP, 2 for TCP and 3 for both.
  std::uint8_t genres;
  bool udpRefuse;
  bool tcpRefuse;
  bool udpActif;
  bool tcpActif;
};

class Activation : public Sessions, public ::testing::WithParamInterface<CasActivation> {};

// When both are asked for, it is both or neither: a UDP refusal stops before TCP, and a TCP
// refusal takes down the UDP already started. When TCP alone is asked for, the UDP event has no
// say, so its refusal changes nothing.
TEST_P(Activation, UnEchecDeTcpRetireUdpEtUnEchecDUdpArreteTout) {
  const CasActivation& cas = GetParam();
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  if (cas.udpRefuse) s->SurRequeteActivationUdp = [](TSvClientServeur*) { return false; };
  if (cas.tcpRefuse) s->SurRequeteActivationTcp = [](TSvClientServeur*) { return false; };
  s->Activer(cas.genres);
  EXPECT_EQ(s->Udp()->Actif, cas.udpActif);
  EXPECT_EQ(s->TcpActif(), cas.tcpActif);
  // Actif is true as soon as one of the two communications is active, so it does not tell that
  // both are.
  EXPECT_EQ(s->Actif(), cas.udpActif || cas.tcpActif);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Activation,
                         ::testing::Values(CasActivation{"LesDeux", 3, false, false, true, true},
                                           CasActivation{"UdpRefuse", 3, true, false, false, false},
                                           CasActivation{"TcpRefuse", 3, false, true, false, false},
                                           CasActivation{"TcpSeulRefuseLaisseUdpInactif", 2, false, true, false, false},
                                           CasActivation{"UdpSeul", 1, false, false, true, false},
                                           CasActivation{"TcpSeulMalgreUdpRefuse", 2, true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A communication that is already active must not be taken for a failure to activate: that would
// stop the call before TCP, as a UDP refusal does.
TEST_F(Sessions, ActiverUdpDejaActifActiveQuandMemeTcp) {
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  s->Activer(kGenreUdp);
  ASSERT_TRUE(s->Udp()->Actif);
  s->Activer(kGenresUdpTcp);
  EXPECT_TRUE(s->TcpActif());
}

struct CasDesactivation {
  const char* nom;
  std::uint8_t genres;
  bool udpRefuse;
  bool udpActif;
  bool tcpActif;
};

class Desactivation : public Sessions, public ::testing::WithParamInterface<CasDesactivation> {};

// Here 0 means both, like 3. If UDP refuses to stop, TCP is kept as well, so the session stays
// whole; but this link exists only when both are asked for. With 2, TCP stops while UDP would
// still refuse, and with 1, UDP stops alone.
TEST_P(Desactivation, TcpNeTombeAvecUdpQueSiUdpEstTombe) {
  const CasDesactivation& cas = GetParam();
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  s->Activer(kGenresUdpTcp);
  ASSERT_TRUE(s->Udp()->Actif && s->TcpActif());
  if (cas.udpRefuse) s->SurRequeteDesactivationUdp = [](TSvClientServeur*) { return false; };
  // The last argument is false, so the session is not forced and a refusal by the event is
  // honoured.
  s->Desactiver(MDA_Aucun, cas.genres, false);
  EXPECT_EQ(s->Udp()->Actif, cas.udpActif);
  EXPECT_EQ(s->TcpActif(), cas.tcpActif);
  // The refusal is withdrawn before TearDown destroys a session that may still be active.
  s->SurRequeteDesactivationUdp = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Sessions, Desactivation,
                         ::testing::Values(CasDesactivation{"ZeroVeutDireLesDeux", 0, false, false, false},
                                           CasDesactivation{"LesDeux", 3, false, false, false},
                                           CasDesactivation{"UdpRefuseGardeTcp", 3, true, true, true},
                                           CasDesactivation{"ZeroEtUdpRefuseGardeTcp", 0, true, true, true},
                                           CasDesactivation{"TcpSeulMalgreUdpRefuse", 2, true, true, false},
                                           CasDesactivation{"UdpSeul", 1, false, false, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Sessions, UneRequeteDeDesactivationForceeEstIgnoree) {
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  s->Activer(kGenresUdpTcp);
  s->SurRequeteDesactivationUdp = [](TSvClientServeur*) { return false; };
  s->SurRequeteDesactivationTcp = [](TSvClientServeur*) { return false; };
  // True as last argument forces the stop: both events answer no, and both communications must
  // stop all the same. The 0 again means both.
  s->Desactiver(MDA_Aucun, 0, true);
  EXPECT_FALSE(s->Actif());
  s->SurRequeteDesactivationUdp = nullptr;
  s->SurRequeteDesactivationTcp = nullptr;
}

// The two communications take turns, so an event wired to the wrong one shows up as a wrong word
// or a wrong place in the journal.
TEST_F(Sessions, ChaqueCommunicationAnnonceSonActivationEtSaDesactivationASesPropresEvenements) {
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  std::vector<std::string> journal;
  s->SurActivationUdp = [&](TSvClientServeur*) { journal.push_back("udp actif"); };
  s->SurDesactivationUdp = [&](TSvClientServeur*) { journal.push_back("udp inactif"); };
  s->SurActivationTcp = [&](TSvClientServeur*) { journal.push_back("tcp actif"); };
  s->SurDesactivationTcp = [&](TSvClientServeur*) { journal.push_back("tcp inactif"); };
  s->Activer(kGenreUdp);
  s->Activer(kGenreTcp);
  s->Desactiver(MDA_Aucun, kGenreTcp, false);
  s->Desactiver(MDA_Aucun, kGenreUdp, false);
  EXPECT_EQ(journal, (std::vector<std::string>{"udp actif", "tcp actif", "tcp inactif", "udp inactif"}));
  // These lambdas refer to the local journal, which is gone by the time TearDown destroys the
  // session.
  s->SurActivationUdp = s->SurDesactivationUdp = s->SurActivationTcp = s->SurDesactivationTcp = nullptr;
}

TEST_F(Sessions, GenreEtNomDeLApplicationSuiventDansLesDeuxCommunications) {
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  s->SetGenreApplication(GP_Relais);
  s->SetNomApplication("NomTropLongPourDix");
  EXPECT_EQ(s->Udp()->GenreApplication, GP_Relais);
  EXPECT_EQ(s->Tcp()->GenreApplication, GP_Relais);
  // The name holds ten characters: "NomTropLongPourDix" is cut to "NomTropLon" without an error,
  // in both communications alike.
  EXPECT_EQ(s->Udp()->NomApplication.Chaine(), "NomTropLon");
  EXPECT_EQ(s->Tcp()->NomApplication.Chaine(), "NomTropLon");
}

// --- stream transfers ------------------------------------------------------------

struct CasStream {
  const char* nom;
  std::size_t taille;
  // A lower bound, since the pieces cut the deflated data, whose size is not known beforehand.
  // 20000 bytes fill at least 4 pieces of 4096, and 10 MB fill at least 2560. Empty content still
  // takes one piece, because zlib gives a few bytes even for nothing.
  std::int32_t piecesAuMoins;
};

class TransfertStream : public Sessions, public ::testing::WithParamInterface<CasStream> {};

TEST_P(TransfertStream, LeContenuArriveEntierEtLeTransfertEstSolde) {
  const CasStream& cas = GetParam();
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  const OctetsV contenu = Pseudoaleatoire(cas.taille, 7);
  // Starts with a kind other than the one requested, so the check further down proves that the
  // event was really called with StreamBase.
  TypeGenreStream genreDemande = StreamInfosUtilisateur;
  serveur.SurPreparerStream = [&](TSvClientServeur*, TStream* stream, TypeGenreStream genre,
                                  const TypeCodeUtilisateur&) {
    genreDemande = genre;
    // The write is skipped when there is no content; the stream is then left as it was given and
    // the transfer must still go through.
    if (!contenu.empty()) stream->WriteBuffer(contenu.data(), std::int64_t(contenu.size()));
    return true;
  };
  Reception reception;
  reception.Brancher(client);
  client.Tcp()->DemanderStream(client.Tcp()->DestinataireConnexion(0), StreamBase);
  // The content being read is not enough: the client's acknowledgement still has to reach the
  // server, whose count returns to 0 only then. The long limit is there for the ten-megabyte case.
  ASSERT_TRUE(test_boucle::Pomper(boucle, [&] { return !reception.lus.empty() && serveur.TransfertsEnCours() == 0; },
                                  std::chrono::seconds(120)));
  EXPECT_EQ(genreDemande, StreamBase);
  ASSERT_EQ(reception.lus.size(), 1u);
  EXPECT_TRUE(reception.lus[0] == contenu);
  // One progression at the announcement, then one per piece, the last at the end.
  ASSERT_GE(std::int32_t(reception.progressions.size()), 1 + cas.piecesAuMoins);
  // The size announced is that of the deflated data, not of the content, so it is taken from the
  // first progression rather than from cas.taille.
  const std::int32_t taille = reception.progressions.front().first;
  EXPECT_EQ(reception.progressions.front().second, 0);
  EXPECT_EQ(reception.progressions.back(), std::make_pair(taille, taille));
  // Rounds the division up. With pieces of 4096 bytes, a size of 4096 gives 1 piece and 4097 gives
  // 2. The first progression is left out of the count, as it belongs to the announcement and not
  // to a piece.
  EXPECT_EQ(std::int32_t(reception.progressions.size()) - 1, (taille + kTailleMorceauStream - 1) / kTailleMorceauStream);
  TEtatStream etat;
  // Either answer will do: no emission state for this client, or a state whose stream has been let
  // go. What must not remain is a stream still held after the acknowledgement.
  EXPECT_FALSE(serveur.Tcp()->LireStreamEmission(client.Client().IdentConnexion, etat) && etat.Stream);
  EXPECT_FALSE(client.Tcp()->LireStreamReception(0, etat));
}

INSTANTIATE_TEST_SUITE_P(Sessions, TransfertStream,
                         ::testing::Values(CasStream{"ContenuVide", 0, 1}, CasStream{"UnMorceau", 100, 1},
                                           CasStream{"PlusieursMorceaux", 20000, 4},
                                           CasStream{"DixMegaOctets", 10u << 20, 2560}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Clients asking the same version of a stream share one preparation (one
// deflate), each receiving it whole; a new version, or none, prepares again.
TEST_F(Sessions, UneMemeVersionDuStreamNEstPrepareeQuUneFois) {
  auto& serveur = NouveauServeur();
  auto& a = NouveauClient(serveur);
  auto& b = NouveauClient(serveur);
  int preparations = 0;
  std::uint8_t graine = 1;
  serveur.SurPreparerStream = [&](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
    ++preparations;
    const OctetsV contenu = Pseudoaleatoire(9000, graine);
    stream->WriteBuffer(contenu.data(), std::int64_t(contenu.size()));
    return true;
  };
  // Captured by reference below, so assigning "v2" later is enough to make the server see a new
  // version at its next request.
  String version = "v1";
  serveur.SurVersionStream = [&](TSvClientServeur*, TypeGenreStream genre, const TypeCodeUtilisateur&) {
    return genre == StreamBase ? version : String();
  };
  Reception ra, rb;
  ra.Brancher(a);
  rb.Brancher(b);
  // Waits until one more stream has been read and no transfer is left open, so the requests follow
  // one another. The second client thus gets a preparation kept after the first transfer ended,
  // not one shared while it was running.
  auto demander = [&](auto& client, Reception& r, TypeGenreStream genre) {
    const std::size_t avant = r.lus.size();
    client.Tcp()->DemanderStream(client.Tcp()->DestinataireConnexion(0), genre);
    return Attendre([&] { return r.lus.size() == avant + 1 && serveur.TransfertsEnCours() == 0; });
  };
  ASSERT_TRUE(demander(a, ra, StreamBase));
  ASSERT_TRUE(demander(b, rb, StreamBase));
  // Two requests, one preparation. The count then goes to 2 with the new version, and to 4 after
  // two requests for a kind without a version, each prepared anew.
  EXPECT_EQ(preparations, 1);
  EXPECT_TRUE(ra.lus[0] == Pseudoaleatoire(9000, 1));
  EXPECT_TRUE(rb.lus[0] == ra.lus[0]);
  // The base changed: its new version is prepared, the old one never sent again.
  version = "v2";
  graine = 2;
  ASSERT_TRUE(demander(a, ra, StreamBase));
  EXPECT_EQ(preparations, 2);
  EXPECT_TRUE(ra.lus[1] == Pseudoaleatoire(9000, 2));
  // Another kind, without a version: prepared at each request.
  ASSERT_TRUE(demander(a, ra, StreamInfosUtilisateur));
  ASSERT_TRUE(demander(b, rb, StreamInfosUtilisateur));
  EXPECT_EQ(preparations, 4);
}

// A whole base takes a long while to deflate: the loop serves on meanwhile
// (nothing is announced yet when it does), and a client asking the same
// version then waits for that preparation rather than making a second one.
TEST_F(Sessions, LaBoucleServantPendantUnePreparationLaMemeVersionNEstPrepareeQuUneFois) {
  auto& serveur = NouveauServeur();
  auto& a = NouveauClient(serveur);
  auto& b = NouveauClient(serveur);
  // Large, so that the deflate lasts long enough for the loop to run in the middle of it, and
  // hardly compressible, so the transfer itself takes many pieces.
  const OctetsV contenu = Pseudoaleatoire(8u << 20, 5);
  int preparations = 0;
  // The value -1 means that the loop has not yet delivered the window's message, which keeps that
  // case apart from a real count of 0.
  int transfertsQuandLaBoucleTourne = -1;
  const HWND fenetre = boucle.CreerFenetre([&](TMessage&) { transfertsQuandLaBoucleTourne = serveur.TransfertsEnCours(); });
  serveur.SurPreparerStream = [&](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
    // Only the first preparation sets the scene: it queues a message for the window and a request
    // from the second client. Neither can be handled until the loop runs again, which should
    // happen during the deflate that follows this event.
    if (++preparations == 1) {
      boucle.PosterMessage(fenetre, WM_USER);
      b.Tcp()->DemanderStream(b.Tcp()->DestinataireConnexion(0), StreamBase);
    }
    stream->WriteBuffer(contenu.data(), std::int64_t(contenu.size()));
    return true;
  };
  serveur.SurVersionStream = [](TSvClientServeur*, TypeGenreStream, const TypeCodeUtilisateur&) { return String("v"); };
  Reception ra, rb;
  ra.Brancher(a);
  rb.Brancher(b);
  a.Tcp()->DemanderStream(a.Tcp()->DestinataireConnexion(0), StreamBase);
  ASSERT_TRUE(test_boucle::Pomper(
      boucle, [&] { return ra.lus.size() == 1 && rb.lus.size() == 1 && serveur.TransfertsEnCours() == 0; },
      std::chrono::seconds(120)));
  // A value of 1 or more would mean that the message was delivered only after the announcement, so
  // that the deflate held up the loop. A value of -1 would mean that it was never delivered.
  EXPECT_EQ(transfertsQuandLaBoucleTourne, 0) << "the loop ran only once the stream was announced";
  EXPECT_EQ(preparations, 1);
  EXPECT_TRUE(ra.lus[0] == contenu);
  EXPECT_TRUE(rb.lus[0] == contenu);
  // The window's handler refers to locals of this test, so it must not outlive them in the
  // fixture's loop.
  boucle.DetruireFenetre(fenetre);
}

TEST_F(Sessions, DeuxTransfertsGardentLaVerificationArreteeJusquAuDernier) {
  TServiceVerifiables* verification = TSingletonVerifiables::Service();
  // The verification service is shared by the whole process, so its state is saved here and put
  // back at the end; it is switched on in between, otherwise stopping it would not show.
  const bool avant = verification->GetActif();
  verification->SetActif(true);
  auto& serveur = NouveauServeur();
  auto& a = NouveauClient(serveur);
  auto& b = NouveauClient(serveur);
  serveur.SurPreparerStream = [](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
    const OctetsV contenu = Pseudoaleatoire(9000, 3);
    stream->WriteBuffer(contenu.data(), std::int64_t(contenu.size()));
    return true;
  };
  Reception ra, rb;
  ra.Brancher(a);
  rb.Brancher(b);
  // Both announcements go out before either transfer moves on.
  a.Tcp()->DemanderStream(a.Tcp()->DestinataireConnexion(0), StreamBase);
  b.Tcp()->DemanderStream(b.Tcp()->DestinataireConnexion(0), StreamBase);
  // Waits on the acknowledgements recorded by the server, not on its transfer count, because the
  // test needs the state after each of the two.
  ASSERT_TRUE(Attendre([&] { return ra.lus.size() == 1 && rb.lus.size() == 1 && serveur.accuses.size() == 2; }));
  // One transfer is still open after the first acknowledgement, so verification has to stay
  // stopped. A plain on/off switch without a count would start it again here, in the middle of the
  // other transfer.
  EXPECT_EQ(serveur.accuses[0], std::make_pair(1, false));
  EXPECT_EQ(serveur.accuses[1], std::make_pair(0, true));
  EXPECT_TRUE(verification->GetActif());
  verification->SetActif(avant);
}

TEST_F(Sessions, UnClientPartiEnCoursDeTransfertNeLaissePasLaVerificationArretee) {
  TServiceVerifiables* verification = TSingletonVerifiables::Service();
  const bool avant = verification->GetActif();
  verification->SetActif(true);
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  // This client never asks the pieces: the transfer stays announced.
  client.ModeRelais = kModeRelaisControleur;
  // In controller mode the client ignores the announcement, so neither a request for pieces nor an
  // acknowledgement follows. The transfer can then end only through the loss of the connection.
  client.Tcp()->DemanderStream(client.Tcp()->DestinataireConnexion(0), StreamBase);
  ASSERT_TRUE(Attendre([&] { return serveur.TransfertsEnCours() == 1; }));
  EXPECT_FALSE(verification->GetActif());
  client.Desactiver(MDA_Aucun, kGenreTcp, false);
  // Nobody is left to acknowledge, so the server itself must settle the transfers of a client that
  // leaves. If it did not, the count would stay at 1 and verification would remain stopped for the
  // whole process.
  ASSERT_TRUE(Attendre([&] { return serveur.TransfertsEnCours() == 0; }));
  EXPECT_TRUE(verification->GetActif());
  verification->SetActif(avant);
}

TEST_F(Sessions, UnTransfertRefuseEnvoieLeRefusEtNeCompteRien) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  serveur.streamAutorise = false;
  bool prepare = false;
  serveur.SurPreparerStream = [&](TSvClientServeur*, TStream*, TypeGenreStream, const TypeCodeUtilisateur&) {
    prepare = true;
    return true;
  };
  Reception reception;
  reception.Brancher(client);
  client.Tcp()->DemanderStream(client.Tcp()->DestinataireConnexion(0), StreamInfosUtilisateur);
  ASSERT_TRUE(Attendre([&] { return reception.refus == 1; }));
  // Permission is asked before the content is prepared, so a refused client costs neither a
  // preparation nor an entry in the count.
  EXPECT_FALSE(prepare);
  EXPECT_EQ(serveur.TransfertsEnCours(), 0);
}

TEST_F(Sessions, UnePreparationQuiEchoueNAnnonceRien) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  serveur.SurPreparerStream = [](TSvClientServeur*, TStream*, TypeGenreStream, const TypeCodeUtilisateur&) {
    return false;
  };
  Reception reception;
  reception.Brancher(client);
  client.Tcp()->DemanderStream(client.Tcp()->DestinataireConnexion(0), StreamBase);
  // An absence cannot be waited for, so the loop runs for a while and the checks then verify that
  // nothing was announced and nothing counted.
  tcp_test::Tourner(boucle, 100);
  EXPECT_TRUE(reception.progressions.empty());
  EXPECT_EQ(serveur.TransfertsEnCours(), 0);
}

// The stream messages as a peer of our own writing sees them.
class StreamBrut : public Sessions {
 protected:
  void SetUp() override {
    Sessions::SetUp();
    pair = std::make_unique<tcp_test::PairFactice>(boucle);
    client = &ClientDe(*pair);
    reception.Brancher(*client);
  }
  void TearDown() override {
    // The session is freed before the raw peer it is connected to; the peer uses the fixture's
    // loop, which is still there because it is a member of the base.
    Sessions::TearDown();
    pair.reset();
  }
  void Envoyer(std::int32_t code, const OctetsV& donnees) {
    pair->Envoyer(tcp_test::Trame(tcp_test::MessageBrut(code, 0, 2, donnees)));
  }
  // The data of the messages of that code received so far.
  std::vector<OctetsV> Recus(std::int32_t code) {
    // Rebuilt on each call from everything received since the connection, so the sizes that tests
    // compare are totals and not what is new. Element 0 is the oldest message of that code.
    std::vector<OctetsV> r;
    for (const OctetsV& m : pair->MessagesRecus())
      if (tcp_test::CodeDe(m) == code) r.push_back(tcp_test::DonneesDe(m));
    return r;
  }
  // Waits until a mark sent now comes back through the client: what the
  // client sent before it has arrived.
  void Synchroniser() {
    // The code is one that no other message of these tests uses. TCP keeps the order of what one
    // side sends, which is what gives the mark its meaning. Use it once per test: the mark stays
    // in the list, so a second call would find the first one and return at once.
    const std::int32_t kMarque = 0x7FFF02;
    client->Tcp()->EnvoyerOrdre(client->Tcp()->DestinataireConnexion(0), kMarque);
    ASSERT_TRUE(Attendre([&] { return !Recus(kMarque).empty(); }));
  }
  // Builds a piece as it travels: the kind in the first byte, the count as a little-endian integer
  // at offset 4, the data from offset 8, then zeros up to 4108 bytes whatever the data. The count
  // is given apart from the data, so that a test can announce one that does not match.
  static OctetsV Morceau(std::uint8_t genre, std::int32_t nombre, const OctetsV& donnees) {
    OctetsV m = {genre, 0, 0, 0, 0, 0, 0, 0};
    EcrirePetitBoutiste<std::int32_t>(m.data() + 4, nombre);
    m.insert(m.end(), donnees.begin(), donnees.end());
    m.resize(4108, 0);
    return m;
  }

  std::unique_ptr<tcp_test::PairFactice> pair;
  TSessionClientEssai* client = nullptr;
  Reception reception;
};

TEST_F(StreamBrut, LAnnonceEtLeMorceauEnvoyesOntLaFormeAttendue) {
  client->SurPreparerStream = [](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
    stream->WriteBuffer("0123456789", 10);
    return true;
  };
  // The roles are turned round in these tests: the raw peer asks, and the client session prepares
  // and sends the stream, since the transfer code is the same in both kinds of session.
  Envoyer(CM_DEMANDER_STREAM, Octets({"01"}));
  ASSERT_TRUE(Attendre([&] { return Recus(CM_STREAM_PRET).size() == 1; }));
  const OctetsV pret = Recus(CM_STREAM_PRET)[0];
  ASSERT_EQ(pret.size(), 8u);
  EXPECT_EQ(OctetsV(pret.begin(), pret.begin() + 4), Octets({"01 00 00 00"}));
  // The kind fills the first four bytes of the announcement, and the deflated size follows at
  // offset 4. The size is kept here to check the count and the padding of the piece.
  const auto taille = LirePetitBoutiste<std::int32_t>(pret.data() + 4);
  EXPECT_EQ(client->TransfertsEnCours(), 1);

  // The last four bytes, 00 10 00 00, are 4096 in little-endian: the size of a full piece.
  Envoyer(CM_DEMANDER_STREAM_SUIVANT, Octets({"01 00 00 00", "00 00 00 00", "00 10 00 00"}));
  ASSERT_TRUE(Attendre([&] { return Recus(CM_ENVOYER_STREAM).size() == 1; }));
  const OctetsV piece = Recus(CM_ENVOYER_STREAM)[0];
  ASSERT_EQ(piece.size(), 4108u);
  // The resize leaves four zero bytes, over which the size is written. The ten characters fit in
  // one piece, so the count in its header has to equal the whole announced size.
  OctetsV entete = Octets({"01 00 00 00"});
  entete.resize(8);
  EcrirePetitBoutiste<std::int32_t>(entete.data() + 4, taille);
  EXPECT_EQ(OctetsV(piece.begin(), piece.begin() + 8), entete);
  // What follows the useful bytes must be zero, so that no leftover memory goes out in a message
  // of fixed length.
  EXPECT_TRUE(std::all_of(piece.begin() + 8 + taille, piece.end(), [](std::uint8_t o) { return o == 0; }));
  // zlib itself reads the data back.
  char clair[64] = {};
  // Goes in as the room available, 64 bytes, and comes out as the number of bytes restored, 10
  // here.
  uLongf n = sizeof clair;
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(clair), &n, piece.data() + 8, uLong(taille)), Z_OK);
  EXPECT_EQ(std::string(clair, n), "0123456789");

  Envoyer(CM_STREAM_BIEN_RECU, Octets({"01"}));
  ASSERT_TRUE(Attendre([&] { return client->TransfertsEnCours() == 0; }));
  TEtatStream etat;
  EXPECT_FALSE(client->Tcp()->LireStreamEmission(0, etat));
}

// The stream on the wire is zlib's one-call deflate of what the event
// wrote, at the default level, however the event cut its writes.
TEST_F(StreamBrut, LeStreamEnvoyeEstLeDeflateDUnSeulAppelDeCeQuiAEteEcrit) {
  std::string contenu;
  // Text that repeats enough to deflate into a single piece but is not constant: i = 0 gives
  // "ligne 0;", i = 1 gives "ligne 919;" and i = 2 gives "ligne 838;".
  for (int i = 0; contenu.size() < 30000; ++i) contenu += "ligne " + std::to_string(i * 7919 % 1000) + ";";
  client->SurPreparerStream = [&](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
    // Writes seven bytes at a time, and fewer for the last write. If each write were flushed or
    // compressed apart, the result would differ from a single call.
    for (std::size_t i = 0; i < contenu.size(); i += 7)
      stream->WriteBuffer(contenu.data() + i, std::int64_t(std::min<std::size_t>(7, contenu.size() - i)));
    return true;
  };
  // compressBound gives the largest size the result can have. The variable n then goes in as that
  // room and comes out as the real length, to which the vector is cut.
  OctetsV attendu(compressBound(uLong(contenu.size())));
  uLongf n = uLongf(attendu.size());
  ASSERT_EQ(compress2(attendu.data(), &n, reinterpret_cast<const Bytef*>(contenu.data()), uLong(contenu.size()),
                      Z_DEFAULT_COMPRESSION),
            Z_OK);
  attendu.resize(n);
  // The test asks for one piece only, so it can compare the whole stream only if all of it fits in
  // the first 4096 bytes.
  ASSERT_LE(attendu.size(), 4096u) << "one piece";
  Envoyer(CM_DEMANDER_STREAM, Octets({"01"}));
  ASSERT_TRUE(Attendre([&] { return Recus(CM_STREAM_PRET).size() == 1; }));
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(Recus(CM_STREAM_PRET)[0].data() + 4), std::int32_t(attendu.size()));
  Envoyer(CM_DEMANDER_STREAM_SUIVANT, Octets({"01 00 00 00", "00 00 00 00", "00 10 00 00"}));
  ASSERT_TRUE(Attendre([&] { return Recus(CM_ENVOYER_STREAM).size() == 1; }));
  const OctetsV piece = Recus(CM_ENVOYER_STREAM)[0];
  EXPECT_TRUE(OctetsV(piece.begin() + 8, piece.begin() + 8 + std::ptrdiff_t(attendu.size())) == attendu);
  Envoyer(CM_STREAM_BIEN_RECU, Octets({"01"}));
  ASSERT_TRUE(Attendre([&] { return client->TransfertsEnCours() == 0; }));
}

// The second request is announced again but replaces the first in the count. If each one added 1,
// the single acknowledgement below would leave the count at 1 and verification stopped.
TEST_F(StreamBrut, UneSecondeDemandeDuMemeDistantNeCompteQuUnTransfert) {
  client->SurPreparerStream = [](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
    stream->WriteBuffer("abc", 3);
    return true;
  };
  Envoyer(CM_DEMANDER_STREAM, Octets({"00"}));
  Envoyer(CM_DEMANDER_STREAM, Octets({"00"}));
  ASSERT_TRUE(Attendre([&] { return Recus(CM_STREAM_PRET).size() == 2; }));
  EXPECT_EQ(client->TransfertsEnCours(), 1);
  Envoyer(CM_STREAM_BIEN_RECU, Octets({"00"}));
  ASSERT_TRUE(Attendre([&] { return client->TransfertsEnCours() == 0; }));
}

// Even with a size of 0 the receiver asks once, and the piece with a count of 0 is what closes the
// transfer. It must then acknowledge without asking again, or the exchange would never end.
TEST_F(StreamBrut, UnStreamAnnonceDeTailleNulleDemandeUneFoisPuisLitUnFluxVide) {
  Envoyer(CM_STREAM_PRET, Octets({"01 00 00 00", "00 00 00 00"}));
  ASSERT_TRUE(Attendre([&] { return Recus(CM_DEMANDER_STREAM_SUIVANT).size() == 1; }));
  EXPECT_EQ(Recus(CM_DEMANDER_STREAM_SUIVANT)[0], Octets({"01 00 00 00", "00 00 00 00", "00 10 00 00"}));
  Envoyer(CM_ENVOYER_STREAM, Morceau(1, 0, {}));
  ASSERT_TRUE(Attendre([&] { return reception.lus.size() == 1; }));
  EXPECT_TRUE(reception.lus[0].empty());
  Synchroniser();
  // The acknowledgement carries nothing but the kind of stream, in one byte.
  EXPECT_EQ(Recus(CM_STREAM_BIEN_RECU), std::vector<OctetsV>{Octets({"01"})});
  EXPECT_EQ(Recus(CM_DEMANDER_STREAM_SUIVANT).size(), 1u);
}

TEST_F(StreamBrut, UnMorceauAuCompteHorsDuMorceauEstIgnore) {
  uLongf n = compressBound(10);
  OctetsV compresse(n);
  ASSERT_EQ(compress(compresse.data(), &n, reinterpret_cast<const Bytef*>("abcdefghij"), 10), Z_OK);
  compresse.resize(n);
  OctetsV pret = Octets({"00 00 00 00", "00 00 00 00"});
  // The announcement gives the true deflated size, so that only the count in the bad piece is
  // wrong.
  EcrirePetitBoutiste<std::int32_t>(pret.data() + 4, std::int32_t(n));
  Envoyer(CM_STREAM_PRET, pret);
  ASSERT_TRUE(Attendre([&] { return Recus(CM_DEMANDER_STREAM_SUIVANT).size() == 1; }));
  // A count past the 4096 bytes of the piece would read beyond the message.
  Envoyer(CM_ENVOYER_STREAM, Morceau(0, 5000, compresse));
  Synchroniser();
  EXPECT_TRUE(Recus(CM_STREAM_BIEN_RECU).empty());
  // Still the one request made at the announcement: the bad piece is neither acknowledged nor
  // followed by a request for more, and the reception stays open at the same position.
  EXPECT_EQ(Recus(CM_DEMANDER_STREAM_SUIVANT).size(), 1u);
  // The transfer goes on with the good piece.
  Envoyer(CM_ENVOYER_STREAM, Morceau(0, std::int32_t(n), compresse));
  ASSERT_TRUE(Attendre([&] { return reception.lus.size() == 1; }));
  EXPECT_EQ(reception.lus[0], Octets({T::Texte("abcdefghij")}));
}

TEST_F(StreamBrut, UnAccuseSansTransfertNeCompteRien) {
  // An acknowledgement is counted only against an open transfer. Otherwise the count would fall to
  // -1 and the next real transfer would bring it to 0 while still running.
  Envoyer(CM_STREAM_BIEN_RECU, Octets({"00"}));
  Synchroniser();
  EXPECT_EQ(client->TransfertsEnCours(), 0);
}

TEST_F(StreamBrut, UnRefusArriveSansStream) {
  Envoyer(CM_STREAM_REFUSE, Octets({"00 00 00 00", "00 00 00 00"}));
  ASSERT_TRUE(Attendre([&] { return reception.refus == 1; }));
}

// --- network orders ---------------------------------------------------------------

TEST_F(Sessions, UnOrdreSynchroneRevientAvecSaReponseDansLOrdreEnvoye) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  auto* ordre = new TOrdreSession();
  ordre->SetParametreChaine(1, "abc");
  // The order goes through the interface here, and the second one below straight through the
  // session's own method; the hooks recorded at the end show that both ways end in the same code.
  // The cast to TObjetInterfacable chooses the base from which the interface is looked up.
  IInterlocuteurReseau* interlocuteur = Supports<IInterlocuteurReseau>(static_cast<TObjetInterfacable*>(&client));
  ASSERT_NE(interlocuteur, nullptr);
  TResultat* resultat = interlocuteur->EnvoyerOrdre(ordre, false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_FALSE(resultat->EstErreur());
  // The result returned is the very object the order holds, not a copy. The answer is likewise
  // written into the order that was sent, as the changed text shows.
  EXPECT_EQ(resultat, ordre->Resultat);
  EXPECT_EQ(ordre->GetParametreChaine(1), "vu abc");
  EXPECT_EQ(TOrdreSession::Traites, 1);
  EXPECT_FALSE(client.OrdreEnAttente());
  // The hooks share one Boolean, starting from the value given.
  TResultat* second = client.EnvoyerOrdreReseauSynchrone(new TOrdreSession(), true);
  ASSERT_NE(second, nullptr);
  // The first two values come from the call made with false, the last two from the call made with
  // true.
  EXPECT_EQ(client.crochets, (std::vector<bool>{false, true, true, false}));
}

TEST_F(Sessions, UnOrdreAttenduSurvitAuRamasseMiettesDeLaBoucle) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  // As in the program: the loop frees temporary objects whenever it is idle.
  boucle.DefinirTraitementInactif([] { TSingletonRamasseMiettes::Executer(); });
  auto* ordre = new TOrdreSession();
  ordre->SetParametreChaine(1, "abc");
  // The wait runs the loop, which collects temporary objects as soon as it is idle. The order has
  // to be kept out of the collector's reach meanwhile, or the answer would be written into a freed
  // object.
  TResultat* resultat = client.EnvoyerOrdreReseauSynchrone(ordre, false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_FALSE(resultat->EstErreur());
  EXPECT_EQ(ordre->GetParametreChaine(1), "vu abc");
  // The protection lasts only as long as the wait: the order must be temporary again afterwards,
  // otherwise nothing would ever collect it.
  EXPECT_TRUE(ordre->EstTemporaire());
  boucle.DefinirTraitementInactif(nullptr);
}

TEST_F(Sessions, UneExceptionDuPairRevientCommeErreurNommantSaClasse) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  auto* ordre = new TOrdreSession();
  // Number 1 makes Traiter throw on the server. The exception must not escape into the server's
  // loop; it travels back as an answer, counted like the others, with the class name before its
  // text.
  ordre->SetParametreEntier(0, 1);
  ordre->SetParametreChaine(1, "x");
  TResultat* resultat = client.EnvoyerOrdreReseauSynchrone(ordre, false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_TRUE(resultat->EstErreur());
  EXPECT_EQ(resultat->GetLibelle(), "EResultat : refus");
  EXPECT_EQ(ordre->GetParametreChaine(1), "x");
  EXPECT_EQ(client.reponsesRecues, 1);
}

// The first order is answered only once its sender gave up; the answer then
// arrives while the next order waits.
struct CasReponseTardive {
  const char* nom;
  std::int32_t nombre;  // 0 answered, 1 raises on the peer
};

class ReponseTardive : public Sessions, public ::testing::WithParamInterface<CasReponseTardive> {};

TEST_P(ReponseTardive, NEstJamaisPriseParLOrdreSuivant) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  client.DelaiAttenteOrdre = 30000;
  serveur.ignorerOrdres = true;
  // The hook runs on the server while the client is still inside its wait. One millisecond past
  // the 30000 allowed is enough to end that wait, without any real time passing.
  serveur.surOrdre = [&] { horloge.Avancer(30001); };
  auto* premier = new TOrdreSession();
  premier->SetParametreEntier(0, GetParam().nombre);
  premier->SetParametreChaine(1, "premier");
  TResultat* r1 = client.EnvoyerOrdreReseauSynchrone(premier, false);
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->GetLibelle(), kTexteSansReponse);
  // The client remembers that an answer is still owed on this connection. Without that memory, the
  // answer to "premier" would be handed to the next order of the same class.
  EXPECT_EQ(client.ReponsesEnRetard(), 1u);
  ASSERT_EQ(serveur.retenus.size(), 1u);

  serveur.ignorerOrdres = false;
  bool repondu = false;
  // When the second order arrives, the one kept back is run first, so its answer leaves ahead and
  // reaches the client while the second is waiting. The flag makes sure it is answered only once.
  serveur.surOrdre = [&] {
    if (repondu) return;
    repondu = true;
    const auto& r = serveur.retenus[0];
    serveur.ExecuterOrdreRecu(r.origine, r.octets, r.nom);
  };
  auto* second = new TOrdreSession();
  second->SetParametreChaine(1, "second");
  TResultat* r2 = client.EnvoyerOrdreReseauSynchrone(second, false);
  ASSERT_NE(r2, nullptr);
  // In the "Exception" case the late answer is an error. It must be dropped like any other, and
  // not end the wait of the second order with a failure that is not its own.
  EXPECT_FALSE(r2->EstErreur()) << r2->GetLibelle();
  EXPECT_EQ(second->GetParametreChaine(1), "vu second");
  // Both answers arrived, the late one and the right one, and the debt is settled by the first of
  // them.
  EXPECT_EQ(client.reponsesRecues, 2);
  EXPECT_EQ(client.ReponsesEnRetard(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReponseTardive,
                         ::testing::Values(CasReponseTardive{"Reponse", 0}, CasReponseTardive{"Exception", 1}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Sessions, UneReponseDUneAutreClasseQueLaReponseDueVaAlOrdreQuiAttend) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  client.DelaiAttenteOrdre = 30000;
  // The peer never answers the first order.
  serveur.ignorerOrdres = true;
  serveur.surOrdre = [&] { horloge.Avancer(30001); };
  EXPECT_EQ(client.EnvoyerOrdreReseauSynchrone(new TOrdreSession(), false)->GetLibelle(), kTexteSansReponse);
  ASSERT_EQ(client.ReponsesEnRetard(), 1u);
  serveur.ignorerOrdres = false;
  serveur.surOrdre = nullptr;
  // The answer of another class cannot be the late one: the order that waits takes it.
  auto* autre = new TOrdreAutreSession();
  TResultat* r = client.EnvoyerOrdreReseauSynchrone(autre, false);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->EstErreur()) << r->GetLibelle();
  // The answer that came through also clears the debt of the first order, so no later
  // TOrdreSession has its answer taken for the missing one.
  EXPECT_EQ(client.ReponsesEnRetard(), 0u);
}

TEST_F(Sessions, UnOrdreSansReponseFinitASaBorne) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  client.DelaiAttenteOrdre = 30000;
  // The peer drops the order; the time passes while it does.
  serveur.ignorerOrdres = true;
  serveur.surOrdre = [&] { horloge.Avancer(30001); };
  TResultat* resultat = client.EnvoyerOrdreReseauSynchrone(new TOrdreSession(), false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_EQ(resultat->GetLibelle(), kTexteSansReponse);
  EXPECT_EQ(serveur.ordresRecus, 1);
  // The place of the waiting order is free again after a timeout; otherwise every later
  // synchronous order would be told that another one is waiting.
  EXPECT_FALSE(client.OrdreEnAttente());
}

TEST_F(Sessions, LaDesactivationDeTcpFinitLAttente) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  serveur.ignorerOrdres = true;
  // Cuts the connection from within the wait, by force. The call has to notice this by itself: the
  // clock does not move in this test, so the delay can never run out.
  serveur.surOrdre = [&] { client.Desactiver(MDA_Aucun, kGenreTcp, true); };
  TResultat* resultat = client.EnvoyerOrdreReseauSynchrone(new TOrdreSession(), false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_EQ(resultat->GetLibelle(), kTexteSansReponse);
  EXPECT_FALSE(client.TcpActif());
  // No connection is left to answer late.
  EXPECT_EQ(client.ReponsesEnRetard(), 0u);
}

TEST_F(Sessions, UnSecondOrdreSynchronePendantLAttenteEstOccupeEtNEnvoieRien) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  String texteSecond;
  bool secondRendu = false;
  // Runs on the server while the client waits for the first order, which is exactly when a second
  // synchronous call comes in. That call must return at once with an error text, since the session
  // can wait for only one answer at a time.
  TOrdreSession::PendantTraitement = [&] {
    TResultat* r = client.EnvoyerOrdreReseauSynchrone(new TOrdreSession(), false);
    secondRendu = r != nullptr;
    if (r) texteSecond = r->GetLibelle();
  };
  auto* ordre = new TOrdreSession();
  ordre->SetParametreEntier(0, 2);
  ordre->SetParametreChaine(1, "x");
  TResultat* resultat = client.EnvoyerOrdreReseauSynchrone(ordre, false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_FALSE(resultat->EstErreur());
  EXPECT_EQ(ordre->GetParametreChaine(1), "vu x");
  ASSERT_TRUE(secondRendu);
  EXPECT_NE(texteSecond.find("attend"), String::npos);
  tcp_test::Tourner(boucle, 20);
  // The refusal happens before anything is sent: the server has seen the first order alone, even
  // after the loop has run on.
  EXPECT_EQ(serveur.ordresRecus, 1);
  EXPECT_EQ(TOrdreSession::Traites, 1);
}

TEST_F(Sessions, UneCommandeSynchroneRendAussitotEtNAttendRien) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  // Null is the normal return for a command and not a failure: there is no answer, hence no result
  // to give.
  EXPECT_EQ(client.EnvoyerOrdreReseauSynchrone(new TCommandeSession(), false), nullptr);
  ASSERT_TRUE(Attendre([&] { return TCommandeSession::Traitees == 1; }));
  tcp_test::Tourner(boucle, 20);
  EXPECT_EQ(client.reponsesRecues, 0);
}

TEST_F(Sessions, UneCommandePosteeParLeServeurVaATousSesClients) {
  auto& serveur = NouveauServeur();
  auto& a = NouveauClient(serveur);
  auto& b = NouveauClient(serveur);
  // The connection number 0 addresses all the clients of the server; any other number addresses
  // that one alone, as the second part checks.
  serveur.PosterOrdreReseau(new TCommandeSession(), 0);
  ASSERT_TRUE(Attendre([&] { return TCommandeSession::Traitees == 2; }));
  EXPECT_EQ(a.ordresRecus, 1);
  EXPECT_EQ(b.ordresRecus, 1);
  // To one connection only.
  serveur.PosterOrdreReseau(new TCommandeSession(), b.Client().IdentConnexion);
  ASSERT_TRUE(Attendre([&] { return TCommandeSession::Traitees == 3; }));
  tcp_test::Tourner(boucle, 20);
  EXPECT_EQ(a.ordresRecus, 1);
  EXPECT_EQ(b.ordresRecus, 2);
}

TEST_F(Sessions, UnOrdreHorsDeLaListeDuGenreNEstNiConstruitNiRepondu) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  // Removes the order from the list for clients, the kind the server recorded for this peer. SetUp
  // puts it back for the next test.
  TOrdresAutorises::Retirer(GP_Client, TOrdreSession::Classe());
  client.DelaiAttenteOrdre = 1000;
  // The test session calls this hook before it tries to run the order, so the time passes even
  // though the order is then turned away. The sender gets no answer and is released by its own
  // limit.
  serveur.surOrdre = [&] { horloge.Avancer(1001); };
  TResultat* resultat = client.EnvoyerOrdreReseauSynchrone(new TOrdreSession(), false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_EQ(resultat->GetLibelle(), kTexteSansReponse);
  EXPECT_EQ(TOrdreSession::Traites, 0);
}

// --- requests and relays ------------------------------------------------------------

struct Requete {
  std::int32_t connexion;
  std::uint32_t code, valeur;
  OctetsV parametre;
};

TEST_F(Sessions, UneRequeteEstExecuteeEtSaReponseRevientAuDemandeur) {
  auto& serveur = NouveauServeur();
  auto& client = NouveauClient(serveur);
  std::vector<Requete> requetes;
  serveur.OnExecutionRequete = [&](TSvClientServeur* s, std::int32_t n, std::uint32_t code, std::uint32_t valeur,
                                   const std::uint8_t* p, std::uint32_t taille) {
    // The parameter is copied, because the pointer received is only lent for the time of the call.
    requetes.push_back({n, code, valeur, OctetsV(p, p + taille)});
    const OctetsV reponse = {1, 9, 8};
    s->Tcp()->EnvoyerReponseRequete(s->Tcp()->DestinataireConnexion(n), reponse);
  };
  std::vector<OctetsV> reponses;
  client.TraiterReponseRequete = [&](std::int32_t, const std::uint8_t* p, std::int32_t taille) {
    reponses.emplace_back(p, p + taille);
  };
  client.Tcp()->EnvoyerRequete(client.Tcp()->DestinataireConnexion(0), 0x1234, 5, OctetsV{7, 7});
  ASSERT_TRUE(Attendre([&] { return reponses.size() == 1; }));
  ASSERT_EQ(requetes.size(), 1u);
  EXPECT_EQ(requetes[0].connexion, client.Client().IdentConnexion);
  EXPECT_EQ(requetes[0].code, 0x1234u);
  EXPECT_EQ(requetes[0].valeur, 5u);
  EXPECT_EQ(requetes[0].parametre, (OctetsV{7, 7}));
  EXPECT_EQ(reponses[0], (OctetsV{1, 9, 8}));
  // Nobody waited: nothing was kept.
  EXPECT_TRUE(client.OctetsReponse().empty());
}

// A client A talks to a relay R1 (server kind), whose partner R2 (client
// kind) is connected to the data server D: what A sends reaches D and D's
// answers come back to A.
class Relais : public Sessions {
 protected:
  void SetUp() override {
    Sessions::SetUp();
    // Two separate chains are built: r2 is a client of d, and a is a client of r1. Only the
    // partner links set below join them, since r1 and r2 have no connection with each other.
    d = &NouveauServeur();
    r1 = &NouveauServeur();
    r2 = &NouveauClient(*d);
    a = &NouveauClient(*r1);
    // Both halves need the relay mode: r1 passes on what goes up from a, and r2 what comes down
    // from d. The partners must name each other for the same reason.
    r1->ModeRelais = r2->ModeRelais = kModeRelaisRelais;
    r1->Partenaire = r2;
    r2->Partenaire = r1;
    // An answer reaches r2 on its connection to d, whose number means nothing to r1. This gives r2
    // the number by which r1 knows a, so that the answer finds its way back.
    r2->identPartenaire = a->Client().IdentConnexion;
    // Neither half of the relay should run a request itself, so both share one counter that has to
    // stay at 0.
    r1->OnExecutionRequete = r2->OnExecutionRequete = [this](TSvClientServeur*, std::int32_t, std::uint32_t,
                                                             std::uint32_t, const std::uint8_t*,
                                                             std::uint32_t) { ++executeesAuRelais; };
  }
  TSessionServeurEssai* d = nullptr;
  TSessionServeurEssai* r1 = nullptr;
  TSessionClientEssai* r2 = nullptr;
  TSessionClientEssai* a = nullptr;
  int executeesAuRelais = 0;
};

TEST_F(Relais, UneRequeteTraverseLeRelaisEtSaReponseRevient) {
  std::vector<Requete> requetes;
  d->OnExecutionRequete = [&](TSvClientServeur* s, std::int32_t n, std::uint32_t code, std::uint32_t valeur,
                              const std::uint8_t* p, std::uint32_t taille) {
    requetes.push_back({n, code, valeur, OctetsV(p, p + taille)});
    s->Tcp()->EnvoyerReponseRequete(s->Tcp()->DestinataireConnexion(n), OctetsV{1, 42});
  };
  std::vector<OctetsV> reponses;
  a->TraiterReponseRequete = [&](std::int32_t, const std::uint8_t* p, std::int32_t taille) {
    reponses.emplace_back(p, p + taille);
  };
  a->Tcp()->EnvoyerRequete(a->Tcp()->DestinataireConnexion(0), 0x4321, 3, OctetsV{5});
  ASSERT_TRUE(Attendre([&] { return reponses.size() == 1; }));
  ASSERT_EQ(requetes.size(), 1u);
  // The data server knows the relay and not the client behind it: the number it sees is that of
  // r2's connection.
  EXPECT_EQ(requetes[0].connexion, r2->Client().IdentConnexion);
  EXPECT_EQ(requetes[0].code, 0x4321u);
  EXPECT_EQ(requetes[0].parametre, OctetsV{5});
  EXPECT_EQ(reponses[0], (OctetsV{1, 42}));
  EXPECT_EQ(executeesAuRelais, 0);
}

TEST_F(Relais, UnStreamEtUnMessageTraversentLeRelais) {
  const OctetsV contenu = Pseudoaleatoire(30000, 11);
  d->SurPreparerStream = [&](TSvClientServeur*, TStream* stream, TypeGenreStream, const TypeCodeUtilisateur&) {
    stream->WriteBuffer(contenu.data(), std::int64_t(contenu.size()));
    return true;
  };
  bool preparesAuRelais = false;
  r1->SurPreparerStream = r2->SurPreparerStream = [&](TSvClientServeur*, TStream*, TypeGenreStream,
                                                      const TypeCodeUtilisateur&) {
    preparesAuRelais = true;
    return true;
  };
  Reception reception, auRelais;
  reception.Brancher(*a);
  // One Reception serves both halves of the relay, so its empty list of progressions clears them
  // together: the pieces pass through without being handled as a reception.
  auRelais.Brancher(*r1);
  auRelais.Brancher(*r2);
  a->Tcp()->DemanderStream(a->Tcp()->DestinataireConnexion(0), StreamBase);
  ASSERT_TRUE(Attendre([&] { return reception.lus.size() == 1 && d->TransfertsEnCours() == 0; }));
  EXPECT_TRUE(reception.lus[0] == contenu);
  EXPECT_FALSE(preparesAuRelais);
  EXPECT_TRUE(auRelais.progressions.empty());
  // The relay keeps no account of a transfer it only passes on; the data server alone counts it.
  EXPECT_EQ(r1->TransfertsEnCours(), 0);

  std::vector<String> textes;
  a->SurReceptionMessage = [&](const TypeMessageStr& m) {
    textes.push_back(m.Texte.Chaine());
    return true;
  };
  bool vuAuRelais = false;
  // The assignment is also the value returned, so a relay that wrongly handled the message would
  // record it and claim it.
  r1->SurReceptionMessage = r2->SurReceptionMessage = [&](const TypeMessageStr&) { return vuAuRelais = true; };
  // Sent to r2, the only client d knows. It is the relay that turns it into a message for a.
  d->EnvoyerMessage(TCommunicationTcpServeur::DestinataireClient(r2->Client().IdentConnexion), 0, 0, "relaye");
  ASSERT_TRUE(Attendre([&] { return textes.size() == 1; }));
  EXPECT_EQ(textes[0], "relaye");
  EXPECT_FALSE(vuAuRelais);
}

TEST_F(Relais, UnOrdreSynchroneTraverseLeRelais) {
  auto* ordre = new TOrdreSession();
  ordre->SetParametreChaine(1, "loin");
  TResultat* resultat = a->EnvoyerOrdreReseauSynchrone(ordre, false);
  ASSERT_NE(resultat, nullptr);
  EXPECT_FALSE(resultat->EstErreur());
  EXPECT_EQ(ordre->GetParametreChaine(1), "vu loin");
  EXPECT_EQ(d->ordresRecus, 1);
}

TEST_F(Relais, EnModeControleurLesMessagesDeStreamNeSontNiExecutesNiRelayes) {
  r1->ModeRelais = kModeRelaisControleur;
  bool prepare = false;
  r1->SurPreparerStream = d->SurPreparerStream = [&](TSvClientServeur*, TStream*, TypeGenreStream,
                                                     const TypeCodeUtilisateur&) {
    prepare = true;
    return true;
  };
  // Refusing streams would normally send a refusal back. None is expected, which shows that in
  // controller mode the request is dropped before permission is even considered.
  r1->streamAutorise = false;
  Reception reception;
  reception.Brancher(*a);
  a->Tcp()->DemanderStream(a->Tcp()->DestinataireConnexion(0), StreamBase);
  tcp_test::Tourner(boucle, 100);
  EXPECT_FALSE(prepare);
  EXPECT_EQ(reception.refus, 0);
  EXPECT_TRUE(reception.progressions.empty());
}

// --- peers lost ------------------------------------------------------------------------

struct CasPerte {
  const char* nom;
  std::uint8_t mode;
  std::int32_t numero;
  std::int32_t identPartenaire;  // the partner's number for the peer
  bool signale;
};

class PerteDistant : public Sessions, public ::testing::WithParamInterface<CasPerte> {};

// The partner is connected to a raw peer, so what it sends can be read byte by byte. The loss is
// signalled in local and relay modes, but not in controller mode, nor when either number is 0.
TEST_P(PerteDistant, LePartenaireTaitLaConnexionPerdue) {
  const CasPerte& cas = GetParam();
  tcp_test::PairFactice pair(boucle);
  auto& partenaire = ClientDe(pair);
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  s->ModeRelais = cas.mode;
  s->Partenaire = &partenaire;
  // Called directly, without any real loss: the session has not even been activated, so all that
  // the peer receives comes from the partner.
  s->SurPerteDistant(cas.numero, cas.identPartenaire);
  constexpr std::int32_t kMarque = 0x7FFF03;
  // Sent after the call and over the same connection, so once the mark has arrived, any
  // disconnection message sent before it has arrived too. That is what makes the expected count of
  // 0 meaningful.
  partenaire.Tcp()->EnvoyerOrdre(partenaire.Tcp()->DestinataireConnexion(0), kMarque);
  std::vector<OctetsV> deconnexions;
  ASSERT_TRUE(Attendre([&] {
    // The condition runs many times over the whole list of messages received, so the result starts
    // afresh each time; without this the same message would be added at every pass.
    deconnexions.clear();
    bool marque = false;
    for (const OctetsV& m : pair.MessagesRecus()) {
      if (tcp_test::CodeDe(m) == kMarque) marque = true;
      if (tcp_test::CodeDe(m) == CM_DECONNEXION) deconnexions.push_back(m);
    }
    return marque;
  }));
  ASSERT_EQ(deconnexions.size(), cas.signale ? 1u : 0u);
  if (cas.signale) {
    // The four bytes at offset 6 of the raw message hold the number of the connection concerned.
    // The cases use 5 for this session and 9 for the partner, so that a mix-up shows.
    EXPECT_EQ(LirePetitBoutiste<std::int32_t>(deconnexions[0].data() + 6), cas.identPartenaire)
        << "by the partner's number, not this session's";
    EXPECT_EQ(tcp_test::DonneesDe(deconnexions[0]), Octets({"01 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"}));
  }
  // The raw peer is local to this test and dies at its closing brace, before TearDown would free
  // the session connected to it. The sessions are therefore freed here.
  Liberer();
}

INSTANTIATE_TEST_SUITE_P(Sessions, PerteDistant,
                         ::testing::Values(CasPerte{"Local", kModeRelaisLocal, 5, 9, true},
                                           CasPerte{"Relais", kModeRelaisRelais, 5, 9, true},
                                           CasPerte{"Controleur", kModeRelaisControleur, 5, 9, false},
                                           CasPerte{"NumeroNul", kModeRelaisLocal, 0, 9, false},
                                           CasPerte{"InconnuDuPartenaire", kModeRelaisRelais, 5, 0, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- the users base sent to a peer ----------------------------------------------------

// A users base of two records per table, each record's bytes naming it.
struct BaseUtilisateursEssai : IParcoursBaseUtilisateurs {
  void ParcourirProfilsServeurs(const TRoutineArticle& routine) override {
    // The parentheses matter: they make a record of that size filled with i, where braces would
    // make a vector of two bytes. Each table uses its own range, 1 and 2, then 0x11, 0x21 and 0x31
    // onwards, so that the first byte tells both the table and the rank.
    for (std::uint8_t i = 1; i <= 2; ++i) routine(OctetsV(kTailleProfilServeur, i));
  }
  void ParcourirGroupesUtilisateurs(const TRoutineArticle& routine) override {
    for (std::uint8_t i = 1; i <= 2; ++i) routine(OctetsV(33, std::uint8_t(0x10 + i)));
  }
  void ParcourirUtilisateurs(bool masquer, const String& code, const TRoutineArticle& routine) override {
    // The two arguments are kept so that a test can check that they come through the session
    // unchanged.
    masquerRecu = masquer;
    codeRecu = code;
    for (std::uint8_t i = 1; i <= 2; ++i) routine(OctetsV(40, std::uint8_t(0x20 + i)));
  }
  void ParcourirAffectations(const TRoutineArticle& routine) override {
    for (std::uint8_t i = 1; i <= 2; ++i) routine(OctetsV(kTailleAffectation, std::uint8_t(0x30 + i)));
  }
  bool masquerRecu = false;
  String codeRecu;
};

class BaseUtilisateursEnvoyee : public StreamBrut {
 protected:
  // The codes and first data bytes that reached the peer, up to a mark.
  std::vector<std::pair<std::int32_t, std::uint8_t>> Suite() {
    // The mark leaves after the messages under test and on the same connection, so everything they
    // sent is in the list once this returns.
    Synchroniser();
    std::vector<std::pair<std::int32_t, std::uint8_t>> suite;
    for (const OctetsV& m : pair->MessagesRecus()) {
      const std::int32_t code = tcp_test::CodeDe(m);
      // Must be the same code as the mark in Synchroniser. The sequence stops there, so the mark
      // itself does not appear in it.
      if (code == 0x7FFF02) break;
      const OctetsV d = tcp_test::DonneesDe(m);
      // A message without data is given the byte 0, as the end messages are expected to show. No
      // record of the test base starts with 0, so the two cannot be confused.
      suite.push_back({code, d.empty() ? std::uint8_t(0) : d[0]});
    }
    return suite;
  }
  BaseUtilisateursEssai base;
};

TEST_F(BaseUtilisateursEnvoyee, ProfilsDansLOrdreDeLaTablePuisLaFin) {
  client->BaseUtilisateurs = &base;
  client->EnvoyerProfilsServeurs(client->Tcp()->DestinataireConnexion(0));
  // The records come in the order the base gives them, and the end message last: it tells the peer
  // that the list is complete, so nothing of the list may follow it.
  const std::vector<std::pair<std::int32_t, std::uint8_t>> attendu = {
      {CM_ENVOYER_PROFIL_SRV, 1}, {CM_ENVOYER_PROFIL_SRV, 2}, {CM_FIN_ENVOI_PROFILS_SRV, 0}};
  EXPECT_EQ(Suite(), attendu);
}

TEST_F(BaseUtilisateursEnvoyee, GroupesUtilisateursAffectationsPuisLaFin) {
  client->BaseUtilisateurs = &base;
  client->EnvoyerInfosUtilisateurs(client->Tcp()->DestinataireConnexion(0), true, "ABC");
  // The groups and the users are sent before the assignments that refer to them, and a single end
  // message closes the three tables.
  const std::vector<std::pair<std::int32_t, std::uint8_t>> attendu = {
      {CM_ENVOYER_PROFIL_UTIL, 0x11},      {CM_ENVOYER_PROFIL_UTIL, 0x12},      {CM_ENVOYER_UTILISATEUR, 0x21},
      {CM_ENVOYER_UTILISATEUR, 0x22},      {CM_ENVOYER_AFFECTATION_UTIL, 0x31}, {CM_ENVOYER_AFFECTATION_UTIL, 0x32},
      {CM_FIN_ENVOI_INFOS_UTILISATEURS, 0}};
  EXPECT_EQ(Suite(), attendu);
  EXPECT_TRUE(base.masquerRecu);
  EXPECT_EQ(base.codeRecu, "ABC");
}

TEST_F(BaseUtilisateursEnvoyee, SansBaseSeulesLesFinsPartent) {
  // No base is set on the session. The end messages still have to leave, otherwise a peer waiting
  // for them would never learn that there is nothing to receive.
  client->EnvoyerProfilsServeurs(client->Tcp()->DestinataireConnexion(0));
  client->EnvoyerInfosUtilisateurs(client->Tcp()->DestinataireConnexion(0), false, "");
  const std::vector<std::pair<std::int32_t, std::uint8_t>> attendu = {{CM_FIN_ENVOI_PROFILS_SRV, 0},
                                                                      {CM_FIN_ENVOI_INFOS_UTILISATEURS, 0}};
  EXPECT_EQ(Suite(), attendu);
}

// --- settings ------------------------------------------------------------------------------

class TSessionCrochets : public TSessionServeurEssai {
 public:
  using TSessionServeurEssai::TSessionServeurEssai;
  // Keeps the value found in the session at the moment of the call and not an argument, so it
  // shows 12 only if the number was stored before the hook was called.
  void IdentProfilChange() override { profilsVus.push_back(IdentProfil); }
  std::vector<std::int32_t> profilsVus;
};

TEST_F(Sessions, SetIdentProfilGardeLIdentPuisAppelleLeCrochet) {
  auto* s = new TSessionCrochets(boucle);
  sessions.emplace_back(s);
  s->SetIdentProfil(12);
  EXPECT_EQ(s->IdentProfil, 12);
  EXPECT_EQ(s->profilsVus, std::vector<std::int32_t>{12});
}

TEST_F(Sessions, InitialiserPortsMetLesQuatrePortsAZero) {
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  // Gives the four ports the same non-zero text first, so that a port InitialiserPorts left out
  // would still show "49300".
  s->Udp()->PortLocal = s->Udp()->PortServeur = s->Tcp()->PortLocal = s->Tcp()->PortServeur = "49300";
  s->InitialiserPorts();
  EXPECT_EQ(s->Udp()->PortLocal, "0");
  EXPECT_EQ(s->Udp()->PortServeur, "0");
  EXPECT_EQ(s->Tcp()->PortLocal, "0");
  EXPECT_EQ(s->Tcp()->PortServeur, "0");
}

TEST_F(Sessions, LoadedGardeLesPortsLusQuandInitialiserPortsLesRemet) {
  class TSessionPorts : public TSessionServeurEssai {
   public:
    using TSessionServeurEssai::TSessionServeurEssai;
    using TSvClientServeur::PortTcpCharge;
    using TSvClientServeur::PortUdpCharge;
  };
  auto* s = new TSessionPorts(boucle);
  sessions.emplace_back(s);
  s->SetPortUdpServeur("49200");
  s->SetPortTcpServeur("49300");
  // Loaded has to come between the two: it sets aside the ports read so far, and InitialiserPorts
  // then puts the live ones back to "0". Called the other way round, only the zeros would be kept.
  s->Loaded();
  s->InitialiserPorts();
  EXPECT_EQ(s->PortUdpCharge(), "49200");
  EXPECT_EQ(s->PortTcpCharge(), "49300");
}

TEST_F(Sessions, UneSessionDetruiteEstOublieeDeCellesQuiLaNommentPartenaire) {
  auto* a = new TSessionServeurEssai(boucle);
  auto* b = new TSessionServeurEssai(boucle);
  auto* c = new TSessionServeurEssai(boucle);
  // Only a and c are handed to the fixture. The test deletes b itself, and the fixture would
  // otherwise free it a second time.
  sessions.emplace_back(a);
  sessions.emplace_back(c);
  a->Partenaire = b;
  b->Partenaire = a;
  // Nothing in b points back to c. Clearing only the partner that b names would correct a and
  // leave c with a dangling pointer, so the destroyed session has to be searched for in all the
  // others.
  c->Partenaire = b;
  delete b;
  EXPECT_EQ(a->Partenaire, nullptr);
  EXPECT_EQ(c->Partenaire, nullptr);
  // A message to relay finds no partner rather than a freed one.
  a->ModeRelais = kModeRelaisRelais;
  // In relay mode a loss is passed on to the partner. With none left the call must simply return,
  // which it can do only because the pointer is null.
  a->SurPerteDistant(5, 9);
}

// --- changes of the users base -------------------------------------------------------

constexpr std::int32_t kNumeroChange = 77;

struct CasChangementBase {
  const char* nom;
  std::size_t evenement;  // position in the session's four events
  std::function<bool(TBaseUtilisateurs&)> inserer;
  std::function<bool(TBaseUtilisateurs&)> supprimer;
  // What the record needs in the other tables, made before the session and
  // taken away after it; none when it needs nothing.
  std::function<void(TBaseUtilisateurs&, bool)> entourer;
};

// A user group and a user that an assignment may name.
void EntourerAffectation(TBaseUtilisateurs& b, bool avant) {
  if (avant) {
    TypeGroupeUtilisateurs g;
    InitialiserGroupeUtilisateurs(g);
    g.Numero = kNumeroChange + 1;
    g.Nom = "Groupe";
    ASSERT_TRUE(b.InsererGroupeUtilisateurs(g));
    TypeUtilisateur u;
    InitialiserUtilisateur(u);
    u.Numero = kNumeroChange + 2;
    u.Code = "ZZZ";
    u.Login = "zzz";
    u.AdministrateurPotentiel = 1;
    ASSERT_TRUE(b.InsererUtilisateur(u, String()));
  } else {
    // The search makes the record current and the deletion removes the current one, so the order
    // of the two operands counts: if the search fails, && keeps some other record from being
    // deleted.
    EXPECT_TRUE(b.TrouverGroupeUtilisateurs(kNumeroChange + 1) && b.SupprimerGroupeUtilisateursCourant());
    EXPECT_TRUE(b.ChercherUtilisateur(kNumeroChange + 2) && b.SupprimerUtilisateurCourant());
  }
}

class ChangementBaseUtilisateurs : public Sessions, public ::testing::WithParamInterface<CasChangementBase> {};

// Each case creates and deletes record 77 in one table and expects exactly two calls, both to the
// event of that table. As all four events are connected, a change announced to a wrong one is seen
// as well.
TEST_P(ChangementBaseUtilisateurs, ChaqueTableAnnonceASonEvenementJusquALaDestruction) {
  const CasChangementBase& cas = GetParam();
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  ASSERT_NE(base, nullptr);
  // Done before the session exists, so the creation of the group and the user is not recorded
  // among the changes expected from the case itself.
  if (cas.entourer) cas.entourer(*base, true);
  // Not handed to the fixture, because the test deletes it halfway to see what becomes of its
  // subscription to the base.
  auto* s = new TSessionServeurEssai(boucle);
  std::vector<std::tuple<std::size_t, TypeGenreModif, std::uint32_t>> vus;
  // The place in this array is the number that each case gives in evenement: 0 for profiles, 1 for
  // users, 2 for groups and 3 for assignments. Moving an entry means renumbering the cases.
  TSvClientServeur::TOnModificationBaseUtilisateurs TSvClientServeur::*evenements[] = {
      &TSvClientServeur::SurChangementProfilsServeurs, &TSvClientServeur::SurChangementUtilisateurs,
      &TSvClientServeur::SurChangementGroupesUtilisateurs, &TSvClientServeur::SurChangementAffectationsUtilisateurs};
  for (std::size_t i = 0; i < 4; ++i)
    s->*evenements[i] = [&vus, i](TypeGenreModif genre, std::uint32_t ident) { vus.push_back({i, genre, ident}); };
  ASSERT_TRUE(cas.inserer(*base));
  ASSERT_TRUE(cas.supprimer(*base));
  const std::vector<std::tuple<std::size_t, TypeGenreModif, std::uint32_t>> attendu = {
      {cas.evenement, GM_Creation, kNumeroChange}, {cas.evenement, GM_Suppression, kNumeroChange}};
  EXPECT_EQ(vus, attendu);
  // Gone with the session: a later change reaches nothing freed.
  delete s;
  // The base lives on after the session. The same changes are made again, and the unchanged list
  // shows that the session withdrew its events when it was destroyed.
  ASSERT_TRUE(cas.inserer(*base));
  ASSERT_TRUE(cas.supprimer(*base));
  EXPECT_EQ(vus, attendu);
  // After the assignment has been deleted for the last time, so that no assignment still names the
  // group or the user being removed.
  if (cas.entourer) cas.entourer(*base, false);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ChangementBaseUtilisateurs,
    ::testing::Values(
        CasChangementBase{"Profils", 0,
                          [](TBaseUtilisateurs& b) {
                            TypeProfilServeur p;
                            // The record is initialised before its number is set, since it is a
                            // plain local whose other fields would otherwise be left to chance.
                            InitialiserProfilServeur(p);
                            p.Numero = kNumeroChange;
                            return b.InsererProfilServeur(p);
                          },
                          [](TBaseUtilisateurs& b) {
                            return b.ChercherProfilServeur(kNumeroChange) && b.SupprimerProfilServeurCourant();
                          },
                          nullptr},
        CasChangementBase{"Utilisateurs", 1,
                          [](TBaseUtilisateurs& b) {
                            TypeUtilisateur u;
                            InitialiserUtilisateur(u);
                            u.Numero = kNumeroChange;
                            u.Code = "ZZZ";
                            u.Login = "zzz";
                            return b.InsererUtilisateur(u, String());
                          },
                          [](TBaseUtilisateurs& b) {
                            return b.ChercherUtilisateur(kNumeroChange) && b.SupprimerUtilisateurCourant();
                          },
                          nullptr},
        CasChangementBase{"Groupes", 2,
                          [](TBaseUtilisateurs& b) {
                            TypeGroupeUtilisateurs g;
                            InitialiserGroupeUtilisateurs(g);
                            g.Numero = kNumeroChange;
                            g.Nom = "Groupe";
                            return b.InsererGroupeUtilisateurs(g);
                          },
                          [](TBaseUtilisateurs& b) {
                            return b.TrouverGroupeUtilisateurs(kNumeroChange) &&
                                   b.SupprimerGroupeUtilisateursCourant();
                          },
                          nullptr},
        CasChangementBase{"Affectations", 3,
                          [](TBaseUtilisateurs& b) {
                            TypeAffectationUtilisateur a;
                            InitialiserAffectation(a);
                            a.Numero = kNumeroChange;
                            a.ProfilServeur = 1;
                            // These are the numbers 78 and 79 made by EntourerAffectation, which
                            // is why this case alone gives a function to prepare the base.
                            a.GroupeUtilisateurs = kNumeroChange + 1;
                            a.Utilisateur = kNumeroChange + 2;
                            return b.InsererAffectation(a);
                          },
                          [](TBaseUtilisateurs& b) {
                            return b.ChercherAffectation(kNumeroChange) && b.SupprimerAffectationCourante();
                          },
                          &EntourerAffectation}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- published properties -----------------------------------------------------------

TEST(ProprietesSession, LesFormesTrouventChaqueProprieteDansLOrdreAvecSonType) {
  struct Attendue {
    const char* nom;
    const char* type;
  };
  // The order is part of what is checked: each entry is compared with the property at the same
  // place, so a new property has to be added here at the place where the class declares it.
  const Attendue attendues[] = {
      {"PortUdpServeur", "string"},
      {"PortTcpServeur", "string"},
      {"GenreApplication", "TypeGenreProcess"},
      {"NomApplication", "TypeNomApplication"},
      {"KeepSocketTcpAlive", "Boolean"},
      {"SurRequeteActivationUdp", "TSurRequeteActivation"},
      {"SurRequeteDesactivationUdp", "TSurRequeteActivation"},
      {"SurActivationUdp", "TSurActivation"},
      {"SurDesactivationUdp", "TSurActivation"},
      {"SurRequeteActivationTcp", "TSurRequeteActivation"},
      {"SurRequeteDesactivationTcp", "TSurRequeteActivation"},
      {"SurActivationTcp", "TSurActivation"},
      {"SurDesactivationTcp", "TSurActivation"},
      {"SurRequeteConnexionServeur", "TSurRequeteConnexion"},
      {"SurRequeteDeconnexionServeur", "TSurRequeteConnexion"},
      {"SurConnexionServeur", "TSurConnexionDeconnexion"},
      {"SurDeconnexionServeur", "TSurConnexionDeconnexion"},
      {"SurCommunicationPrete", "TSurCommunicationPreteCS"},
      {"SurPreparerStream", "TOnStreamEvent"},
      {"SurLireStream", "TOnStreamEvent"},
      {"SurProgressionStream", "TOnProgressEvent"},
      {"SurStreamRefuse", "TOnStreamEvent"},
      {"SurReceptionStream", "TOnStreamEvent"},
      {"SurChangementUtilisateurs", "TOnModificationBaseUtilisateurs"},
      {"SurChangementGroupesUtilisateurs", "TOnModificationBaseUtilisateurs"},
      {"SurChangementProfilsServeurs", "TOnModificationBaseUtilisateurs"},
      {"SurChangementAffectationsUtilisateurs", "TOnModificationBaseUtilisateurs"},
      {"SurChangementModeExclusif", "TOnChangementModeExclusif"},
      {"SurChangementVerrouModeExclusif", "TOnChangementVerrouModeExclusif"},
      {"SurChangementTraitementLongEnCours", "TOnChangementTraitementLongEnCours"},
      {"DeconnexionApplicatif", "TSurDeconnexionApplicatif"},
      {"ExecuterRequete", "TOnExecutionRequete"},
      {"TraiterReponseRequete", "TOnReceptionReponseRequete"},
      {"SurErreurSocketTcp", "TSurErreurSocket"},
      {"SurReceptionMessage", "TSurReceptionMessage"},
  };
  const auto proprietes = TSvClientServeur::Classe().Proprietes();
  // Stops the test if the counts differ. The loop below uses one index for both lists, and would
  // read past the end of this table if the class had more properties.
  ASSERT_EQ(proprietes.size(), std::size(attendues));
  for (std::size_t i = 0; i < proprietes.size(); ++i) {
    EXPECT_EQ(proprietes[i]->Nom, attendues[i].nom) << i;
    EXPECT_EQ(proprietes[i]->NomType, attendues[i].type) << i;
  }
}

// Returns a reference to the class's own description, not a copy. An unknown name throws with that
// name in the message, so a misspelt property fails the test at once instead of leading to a null
// pointer.
const TInfoPropriete& ProprieteSession(const char* nom) {
  for (const TInfoPropriete* p : TSvClientServeur::Classe().Proprietes())
    if (p->Nom == nom) return *p;
  throw std::out_of_range(nom);
}

TEST_F(Sessions, UneProprieteEcriteArriveOuLaSessionLaGarde) {
  auto* s = new TSessionServeurEssai(boucle);
  sessions.emplace_back(s);
  const String port = "49300";
  // The value is handed over by its address, so the variable has to be of the type the property
  // expects; that is why each write uses a variable declared with its type rather than a literal.
  ProprieteSession("PortTcpServeur").Ecrire(s, &port);
  EXPECT_EQ(s->Tcp()->PortServeur, "49300");
  const TypeGenreProcess genre = GP_Relais;
  ProprieteSession("GenreApplication").Ecrire(s, &genre);
  // One write must reach both communications, as a direct call of SetGenreApplication does: the
  // property goes through the setter and does not fill a single field.
  EXPECT_EQ(s->Udp()->GenreApplication, GP_Relais);
  EXPECT_EQ(s->Tcp()->GenreApplication, GP_Relais);
  const bool vivant = true;
  ProprieteSession("KeepSocketTcpAlive").Ecrire(s, &vivant);
  EXPECT_TRUE(s->Tcp()->KeepSocketTcpAlive);
  int appels = 0;
  // Declared with the event's exact type: the bare lambda has a type of its own, and its address
  // would not be that of a TOnExecutionRequete.
  const TSvClientServeur::TOnExecutionRequete requete = [&](TSvClientServeur*, std::int32_t, std::uint32_t,
                                                           std::uint32_t, const std::uint8_t*,
                                                           std::uint32_t) { ++appels; };
  ProprieteSession("ExecuterRequete").Ecrire(s, &requete);
  // The property and the method bear the same name. The call checks that the handler written
  // through the property is the one the method runs, even with a null parameter of size 0.
  s->ExecuterRequete(1, 2, 3, nullptr, 0);
  EXPECT_EQ(appels, 1);
  String lu;
  // The declared type is TypeNomApplication, yet the value is written and read as a String. The
  // five characters are below the limit of ten, so they come back whole.
  ProprieteSession("NomApplication").Ecrire(s, &port);
  ProprieteSession("NomApplication").Lire(s, &lu);
  EXPECT_EQ(lu, "49300");
}

}  // namespace
