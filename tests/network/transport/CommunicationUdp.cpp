/*
 * Tests UDP discovery between a server and a client over the loopback: presence requests and
 * answers, host records, forgotten peers, rate limiting and activation errors. Real transports run
 * on one message loop with a manual clock, so a test advances time itself and then pumps the loop
 * until the expected traffic has arrived. Where exact bytes matter, a hand-written peer stands in
 * for one side and keeps what it received. Transport callbacks write into counters and vectors of
 * the fixture, which the tests read after pumping. Servers take a port on activation, so a server
 * must be activated before anything is aimed at its port.
 */
#include "network/transport/CommunicationUdp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/system/Dialogues.h"
#include "network/transport/IPAddress.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "network/SupportTcp.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketUdp.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using tcp_test::OctetsV;

// A peer written without our transport: it frames what it sends with zlib
// itself and inflates every datagram it receives on its own.
class PairUdp {
 public:
  explicit PairUdp(TBoucleMessages& boucle) : socket_(boucle) {
    EXPECT_TRUE(socket_.Ouvrir(tcp_test::Bouclage()));
    // The callback captures this, so the peer must stay where it was built while the socket can
    // still call it. Nothing is received until a test runs the loop.
    socket_.SurLecture = [this](net::TSocketUdp& s) {
      // Larger than any UDP payload, so a datagram is never cut by the buffer itself.
      std::uint8_t tampon[65536];
      sockaddr_in de{};
      const std::int32_t n = s.RecevoirDe(tampon, sizeof tampon, de);
      if (n < 0) return;
      datagrammes.emplace_back(tampon, tampon + n);
      // The raw datagram and its decoded messages are stored in the same call, so a test that
      // waits for one list to grow can read the other at once.
      for (OctetsV& m : tcp_test::Messages(datagrammes.back())) messages.push_back(std::move(m));
    };
  }

  std::uint16_t Port() const { return socket_.Port(); }
  void EnvoyerOctets(const OctetsV& octets, std::uint16_t port) {
    ASSERT_EQ(socket_.EnvoyerVers(octets.data(), std::int32_t(octets.size()), tcp_test::Bouclage(port)),
              std::int32_t(octets.size()));
  }
  // The default origin, number 0 and kind 2, suits tests that do not care who the message claims
  // to come from.
  void Envoyer(std::int32_t code, const OctetsV& donnees, std::uint16_t port, TypeInfosEchange origine = {0, 2}) {
    EnvoyerOctets(tcp_test::Trame(tcp_test::MessageBrut(code, origine.Numero, origine.Genre, donnees)), port);
  }
  // Builds a request of fixed size: process kind, name length, then the name, with the rest left
  // at zero. The name must fit in kTailleDemandePresence minus the two leading bytes.
  void DemanderPresence(const std::string& nom, std::uint16_t port) {
    OctetsV d(kTailleDemandePresence, 0);
    d[0] = GP_Client;
    d[1] = std::uint8_t(nom.size());
    std::memcpy(d.data() + 2, nom.data(), nom.size());
    Envoyer(CM_DEMANDER_PRESENCE, d, port);
  }
  // Counts over everything received since construction. The list is never emptied, so tests
  // compare with running totals rather than with what the last step brought.
  std::size_t Nombre(std::int32_t code) const {
    std::size_t n = 0;
    for (const OctetsV& m : messages) n += tcp_test::CodeDe(m) == code;
    return n;
  }

  std::vector<OctetsV> datagrammes;
  std::vector<OctetsV> messages;

 private:
  net::TSocketUdp socket_;
};

// A free UDP port of the loopback, for what must name its port in advance.
std::uint16_t PortLibre(TBoucleMessages& boucle) {
  // The socket is destroyed on return, so the caller gets a number that was free a moment ago, not
  // a reservation.
  net::TSocketUdp s(boucle);
  EXPECT_TRUE(s.Ouvrir(tcp_test::Bouclage()));
  return s.Port();
}

// Holds the clock, the loop, both transports and the results of their callbacks. The builders
// below only configure a transport; each test activates it, which leaves room to change settings
// first.
class Udp : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VR_LOOPBACK_ONLY", "1", 1);
    DefinirBoucleCourante(&boucle);
  }
  void TearDown() override {
    // The transports go first, while the loop they point to is still the current one. The counters
    // and vectors are declared after them and would otherwise be destroyed before them, leaving a
    // callback raised during destruction with nowhere to write.
    client.reset();
    serveur.reset();
    DefinirBoucleCourante(nullptr);
  }

  // A fresh server on an ephemeral port of 127.0.0.1: no black-list, so that
  // nothing a test sends can shut 127.0.0.1 out of another.
  TCommunicationUdpServeur& NouveauServeur() {
    serveur = std::make_unique<TCommunicationUdpServeur>(nullptr, &boucle);
    serveur->AdresseLocale = "127.0.0.1";
    // Port 0 lets the system choose, so the real number is known only through PortEcoute once the
    // server is active.
    serveur->PortLocal = "0";
    serveur->NomApplication = "VR";
    // Each handler is a captureless function plus a data pointer. The pointer is given as Udp*,
    // also when the object is a derived parameterised fixture, so the cast back from void* names
    // the same type.
    serveur->SurChangementClientsPresents = {[](void* d, TCommunicationUdp*) { ++static_cast<Udp*>(d)->changementsClients; },
                                             this};
    // Keeps the number of each lost peer, in order, so a test can check both who was lost and that
    // it was reported once.
    serveur->SurPerteDistant = {[](void* d, std::int32_t n, std::int32_t) {
                                  static_cast<Udp*>(d)->pertesServeur.push_back(n);
                                },
                                this};
    // These values travel to the client in the host record and are checked again in the first
    // test, so change both together.
    serveur->RemplirHostServeur = {[](void*, TypeEnvoiHostServeur& h) {
                                     h.Nom = "Serveur VR";
                                     h.Port = 1234;
                                     h.Version = TypeVersion::De("VrServeur", 6, 0, 7, 2);
                                   },
                                   nullptr};
    serveur->SurReceptionHostClient = {[](void* d, std::int32_t, const TypeEnvoiHostClient&) {
                                         ++static_cast<Udp*>(d)->hostsClients;
                                       },
                                       this};
    return *serveur;
  }

  TCommunicationUdpClient& NouveauClient(std::uint16_t portServeur) {
    client = std::make_unique<TCommunicationUdpClient>(nullptr, &boucle);
    client->AdresseLocale = "127.0.0.1";
    client->PortLocal = "0";
    // The client sends its requests to this port, whereas its own local port is left to the
    // system.
    client->PortServeur = std::to_string(portServeur);
    client->NomApplication = "VR";
    client->SurChangementServeursPresents = {[](void* d, TCommunicationUdp*) { ++static_cast<Udp*>(d)->changementsServeurs; },
                                             this};
    client->SurPerteDistant = {[](void* d, std::int32_t n, std::int32_t) {
                                 static_cast<Udp*>(d)->pertesClient.push_back(n);
                               },
                               this};
    client->RemplirHostClient = {[](void*, TypeEnvoiHostClient& h) {
                                   h.GenreProcess = GP_Client;
                                   h.Nom = "poste";
                                 },
                                 nullptr};
    // Stores a copy of each record, so tests can compare what the callback was given with what the
    // client keeps in its own table.
    client->SurReceptionHostServeur = {[](void* d, std::int32_t, const TypeEnvoiHostServeur& h) {
                                         static_cast<Udp*>(d)->hostsServeurs.push_back(h);
                                         return true;
                                       },
                                       this};
    return *client;
  }

  // Server and client found each other and exchanged their host records.
  void Decouverte() {
    // The server starts first because the client needs the port it obtained. An ASSERT in this
    // helper ends only the helper, and the calling test still goes on.
    ASSERT_TRUE(NouveauServeur().Activer());
    ASSERT_TRUE(NouveauClient(serveur->PortEcoute()).Activer());
    // Waits for both directions, since the server's record reaching the client says nothing about
    // the client's record having reached the server.
    ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return hostsServeurs.size() == 1 && hostsClients == 1; }));
  }

  // Declared before the loop, which is built on it and so must be destroyed first.
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  std::unique_ptr<TCommunicationUdpServeur> serveur;
  std::unique_ptr<TCommunicationUdpClient> client;
  int changementsClients = 0, changementsServeurs = 0, hostsClients = 0;
  std::vector<TypeEnvoiHostServeur> hostsServeurs;
  std::vector<std::int32_t> pertesServeur, pertesClient;
};

TEST_F(Udp, EchangeDePresenceEntreUnClientEtUnServeurReelsAvecLeursHosts) {
  Decouverte();
  ASSERT_EQ(client->NombreServeurs(), 1u);
  // Selects the entry that ServeurCourant then returns. Peers are numbered from 1, and the
  // assertion stops the test before an entry that was not found is read.
  ASSERT_TRUE(client->ChercherServeurNumero(1));
  const TypeServeurPresent s = client->ServeurCourant();
  // Socket addresses hold the port in network byte order, hence ntohs before comparing with
  // PortEcoute.
  EXPECT_EQ(ntohs(s.Adresse.sin_port), serveur->PortEcoute());
  EXPECT_EQ(s.HostRecu, 1);
  EXPECT_EQ(s.Nom.Chaine(), "Serveur VR");
  // The record keeps at most 30 characters of the computer name, so a longer local name must be
  // cut before comparing.
  EXPECT_EQ(s.NomOrdinateur.Chaine(), NomHoteLocal().substr(0, 30));
  EXPECT_EQ(s.Port, 1234);
  EXPECT_EQ(s.Version.Nom.Chaine(), "VrServeur");
  EXPECT_EQ(int(hostsServeurs[0].Port), 1234);
  EXPECT_GE(changementsServeurs, 2);  // found, then its host record

  ASSERT_EQ(serveur->NombreClients(), 1u);
  ASSERT_TRUE(serveur->ChercherClientNumero(1));
  const TypeClient c = ClientCourant(serveur->TableClientsPresents);
  EXPECT_EQ(ntohs(c.Adresse.sin_port), client->PortEcoute());
  EXPECT_EQ(c.GenreProcess, GP_Client);
  EXPECT_EQ(c.NomHote.Chaine(), "poste");
  EXPECT_EQ(c.ConnexionTcp, 0);
  EXPECT_EQ(c.EtatLogin, kEtatLoginInitial);
  EXPECT_EQ(c.IdentConnexionPorteuse, 1);
  EXPECT_EQ(c.IndicateurConnexion, 1);
  EXPECT_EQ(c.CryptageEnvoi.Mode, 1);
  EXPECT_GE(changementsClients, 2);
  EXPECT_TRUE(pertesServeur.empty());
  EXPECT_TRUE(pertesClient.empty());
}

// How one side stops hearing from the other.
struct CasDepart {
  const char* nom;
  bool serveurPart;  // else the client leaves
  // MDA_Aucun is the silent departure, which the other side can notice only by its timer; with the
  // other causes it is told.
  TypeModeDeconnexionApplicatif cause;
};

// GoogleTest finds this function by overload and prints the case name in failures instead of the
// raw bytes of the struct.
void PrintTo(const CasDepart& c, std::ostream* os) { *os << c.nom; }

class DepartUdp : public Udp, public ::testing::WithParamInterface<CasDepart> {};

TEST_P(DepartUdp, PairOublieAuBoutDe20000msDeSilenceOuDesSaDeconnexion) {
  const CasDepart& cas = GetParam();
  Decouverte();
  // From here on, partant is the side that leaves, while pertes and restants belong to the side
  // that stays and must forget it.
  TCommunicationUdp& partant = cas.serveurPart ? static_cast<TCommunicationUdp&>(*serveur) : *client;
  const std::vector<std::int32_t>& pertes = cas.serveurPart ? pertesClient : pertesServeur;
  auto restants = [&] { return cas.serveurPart ? client->NombreServeurs() : serveur->NombreClients(); };
  ASSERT_TRUE(partant.Desactiver(cas.cause, true));
  if (cas.cause != MDA_Aucun) {
    // Told: forgotten at once, without waiting for the timer.
    ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return restants() == 0; }));
  } else {
    // Checks the exact limit: one millisecond short of kDureeVieDistant the peer is still listed
    // and no loss is reported, and the next millisecond removes it.
    horloge.Avancer(kDureeVieDistant - 1);
    tcp_test::Tourner(boucle);
    EXPECT_EQ(restants(), 1u);
    EXPECT_TRUE(pertes.empty());
    horloge.Avancer(1);
    ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return restants() == 0; }));
  }
  // Holds for both ways of leaving: one loss, for peer number 1. A second report of the same
  // departure would fail here.
  EXPECT_EQ(pertes, std::vector<std::int32_t>{1});
}

// Crosses who leaves with whether it says so. The last argument builds the test names, which must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cas, DepartUdp,
                         ::testing::Values(CasDepart{"ServeurMuet", true, MDA_Aucun},
                                           CasDepart{"ClientMuet", false, MDA_Aucun},
                                           CasDepart{"ServeurSeDeconnecte", true, MDA_ArretFonctionServeur},
                                           CasDepart{"ClientSeDeconnecte", false, MDA_Silencieux}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Udp, PairQuiParleEncoreGardeSaPlaceAuDelaDe20000ms) {
  Decouverte();
  // The client's requests every 5 s keep the server answering, so each side
  // keeps hearing from the other.
  for (int i = 0; i < 6; ++i) {
    // Six steps of 5 s make 30 s, well past the lifetime of a silent peer. The loop runs after
    // each step so that the answers refresh both sides; a single jump of 30 s would not show that.
    horloge.Avancer(kIntervalleDecouverte);
    tcp_test::Tourner(boucle);
  }
  EXPECT_EQ(client->NombreServeurs(), 1u);
  EXPECT_EQ(serveur->NombreClients(), 1u);
  EXPECT_TRUE(pertesClient.empty());
  EXPECT_TRUE(pertesServeur.empty());
}

struct CasNom {
  const char* nom;
  bool repond;
};

void PrintTo(const CasNom& c, std::ostream* os) { *os << '"' << c.nom << '"'; }

class NomUdp : public Udp, public ::testing::WithParamInterface<CasNom> {};

TEST_P(NomUdp, SeuleLaDemandeAuNomDuServeurEstReponduMaisToutExpediteurEstEnregistre) {
  NouveauServeur().Activer();
  PairUdp pair(boucle);
  pair.DemanderPresence(GetParam().nom, serveur->PortEcoute());
  // Recorded and asked for its host record in any case.
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.Nombre(CM_DEMANDER_HOST) == 1; }));
  EXPECT_EQ(serveur->NombreClients(), 1u);
  if (GetParam().repond) {
    ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  }
  // Runs the loop once more before counting, so that an unwanted answer, or a second one, has the
  // chance to arrive and be seen.
  tcp_test::Tourner(boucle);
  EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), GetParam().repond ? 1u : 0u);
}

// The refused names are near misses: other case, one letter more, one letter less, empty. They
// show that the match is exact and case-sensitive.
INSTANTIATE_TEST_SUITE_P(Cas, NomUdp,
                         ::testing::Values(CasNom{"VR", true}, CasNom{"vr", false}, CasNom{"VRX", false},
                                           CasNom{"V", false}, CasNom{"", false}, CasNom{"AUTRE", false}),
                         [](const auto& info) {
                           return std::string(*info.param.nom ? info.param.nom : "Vide") +
                                  (info.param.repond ? "Repondu" : "Ignore");
                         });

// CM_DEMANDER_PRESENCE as it leaves the client, and CM_SIGNALER_PRESENCE as
// it leaves the server, checked byte for byte in the frames received.
struct CasDemande {
  const char* nom;
  TypeGenreProcess genre;
  const char* application;
  const char* diffusion;  // the broadcast setting; under the guard it still reaches 127.0.0.1
  OctetsV attendu;        // the message, header included
};

void PrintTo(const CasDemande& c, std::ostream* os) { *os << c.nom; }

class OctetsDemandeUdp : public Udp, public ::testing::WithParamInterface<CasDemande> {};

TEST_P(OctetsDemandeUdp, DemandeDePresenceOctetPourOctet) {
  const CasDemande& cas = GetParam();
  PairUdp pair(boucle);  // stands where the servers listen
  TCommunicationUdpClient& c = NouveauClient(pair.Port());
  // Checks the default before the case may replace it; an empty diffusion in the table keeps this
  // default.
  EXPECT_EQ(c.AdresseDiffusion, "255.255.255.255");
  // Kind and name are set before activation because the first request leaves as soon as the client
  // becomes active.
  c.GenreApplication = cas.genre;
  c.NomApplication = cas.application;
  if (*cas.diffusion) c.AdresseDiffusion = cas.diffusion;
  ASSERT_TRUE(c.Activer());
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.datagrammes.size() == 1; }));
  const OctetsV& d = pair.datagrammes[0];
  // One frame, in clear, filling the datagram.
  ASSERT_GE(d.size(), 6u);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 1);
  // The frame starts with six bytes, the last four being a little-endian length of what follows. A
  // datagram of 40 bytes would therefore have to announce 34.
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(d.data() + 2), std::int32_t(d.size() - 6));
  ASSERT_EQ(pair.messages.size(), 1u);
  EXPECT_EQ(pair.messages[0], cas.attendu);
  // And again at every tick of the discovery timer.
  horloge.Avancer(kIntervalleDecouverte);
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.messages.size() == 2; }));
  EXPECT_EQ(pair.messages[1], cas.attendu);
}

// After the header the payload is 12 bytes: kind, name length and ten bytes of name. "VR" has
// length 2 and eight zeros after it, while the twelve letters of the second case are cut to
// "ABCDEFGHIJ" with length 0x0A.
INSTANTIATE_TEST_SUITE_P(
    Cas, OctetsDemandeUdp,
    ::testing::Values(CasDemande{"ClientVR", GP_Client, "VR", "",
                                 {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0C, 0x00,
                                  0x00, 0x00, 0x03, 0x02, 'V', 'R', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
                      CasDemande{"RelaisNomPleinDiffusionDirigee", GP_Relais, "ABCDEFGHIJKL", "10.1.2.255",  // cut to 10
                                 {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0C, 0x00,
                                  0x00, 0x00, 0x05, 0x0A, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Udp, ReponseDePresenceOctetPourOctet) {
  NouveauServeur().Activer();
  PairUdp pair(boucle);
  pair.DemanderPresence("VR", serveur->PortEcoute());
  // The answer is the later of the two messages, so waiting for it means the host request is
  // already in the list.
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  // First the host request to the new peer (number 1, kind 2), then the answer.
  ASSERT_EQ(pair.messages.size(), 2u);
  EXPECT_EQ(pair.messages[0], (OctetsV{0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                                       0x00, 0x00}));
  EXPECT_EQ(pair.messages[1], (OctetsV{0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                                       0x00, 0x00}));
}

// The older server host record (360 bytes) has its port one byte further and
// no version; the client hands on a whole one all the same.
struct CasHost {
  const char* nom;
  std::size_t taille;
  std::size_t decalagePort;
  bool version;
};

void PrintTo(const CasHost& c, std::ostream* os) { *os << c.nom; }

class HostUdp : public Udp, public ::testing::WithParamInterface<CasHost> {};

TEST_P(HostUdp, HostDuServeurLuAuxDecalagesDeSaForme) {
  const CasHost& cas = GetParam();
  PairUdp pair(boucle);  // a server that answers by hand
  ASSERT_TRUE(NouveauClient(pair.Port()).Activer());
  // A presence signal with no data is enough for the client to list its sender as a server.
  pair.Envoyer(CM_SIGNALER_PRESENCE, {}, client->PortEcoute());
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return client->NombreServeurs() == 1; }));

  OctetsV host(cas.taille, 0);
  const char nom[] = "Salle des profs";
  // Texts are a length byte followed by the characters, without a terminator, hence sizeof minus
  // one. The server name starts at 0 and the computer name at 51.
  host[0] = sizeof nom - 1;
  std::memcpy(host.data() + 1, nom, sizeof nom - 1);
  const char ordinateur[] = "MACHINE-01";
  host[51] = sizeof ordinateur - 1;
  std::memcpy(host.data() + 52, ordinateur, sizeof ordinateur - 1);
  // The port is little-endian: 0x39 + 0x30 * 256 = 57 + 12288 = 12345.
  host[cas.decalagePort] = 0x39;  // 12345
  host[cas.decalagePort + 1] = 0x30;
  if (cas.version) {
    host[85] = 3;
    std::memcpy(host.data() + 86, "Vr6", 3);
    // The version name takes a length byte and 255 characters from offset 85, so the first number
    // comes at 85 + 256 = 341. Setting its low byte is enough for a value of 6.
    host[85 + 256] = 6;  // first part
  }
  pair.Envoyer(CM_ENVOYER_HOST, host, client->PortEcoute());
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return hostsServeurs.size() == 1; }));
  ASSERT_TRUE(client->ChercherServeurNumero(1));
  const TypeServeurPresent s = client->ServeurCourant();
  EXPECT_EQ(s.Nom.Chaine(), "Salle des profs");
  EXPECT_EQ(s.NomOrdinateur.Chaine(), "MACHINE-01");
  EXPECT_EQ(s.Port, 12345);
  EXPECT_EQ(s.HostRecu, 1);
  // A record without a version must give an empty name and a zero part, not bytes read from
  // elsewhere in the record.
  EXPECT_EQ(s.Version.Nom.Chaine(), cas.version ? "Vr6" : "");
  EXPECT_EQ(s.Version.Partie1, cas.version ? 6u : 0u);
  EXPECT_EQ(int(hostsServeurs[0].Port), 12345);
  EXPECT_EQ(hostsServeurs[0].Nom.Chaine(), "Salle des profs");
}

INSTANTIATE_TEST_SUITE_P(Cas, HostUdp,
                         ::testing::Values(CasHost{"Forme361", 361, 83, true}, CasHost{"Forme360", 360, 84, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The security level sets how many requests a second the server takes and
// how long it then stays deaf.
struct CasNiveau {
  std::int32_t niveau;
  std::int32_t maxParSeconde;
  std::int32_t dureeSaturation;  // seconds
};

void PrintTo(const CasNiveau& c, std::ostream* os) { *os << "niveau " << c.niveau; }

class NiveauUdp : public Udp, public ::testing::WithParamInterface<CasNiveau> {};

TEST_P(NiveauUdp, LimiteurDuServeurSelonLeNiveauDeSecurite) {
  const CasNiveau& cas = GetParam();
  NouveauServeur().Activer();
  TClassParametreSecuriteClientServeur parametres(&horloge);
  parametres.NiveauSecurite = cas.niveau;
  // The level is set before attaching the limiter. parametres is local, so it is gone before
  // TearDown destroys the server that owns that limiter.
  parametres.Attacher(nullptr, serveur->Limiteur.get());
  PairUdp pair(boucle);
  auto demander = [&](std::size_t n) {
    for (std::size_t envoyes = 0; envoyes < n;) {
      // Sends at most 50 requests, then waits for their answers, because UDP silently drops what
      // overflows a socket buffer and the count would then be wrong. Level 4 needs 52 requests,
      // sent as 50 and 2. On a timeout it returns early and the count checked by the caller fails.
      const std::size_t lot = std::min<std::size_t>(50, n - envoyes);
      const std::size_t avant = pair.Nombre(CM_SIGNALER_PRESENCE);
      for (std::size_t i = 0; i < lot; ++i) pair.DemanderPresence("VR", serveur->PortEcoute());
      envoyes += lot;
      if (!tcp_test::Pomper(boucle, [&] { return pair.Nombre(CM_SIGNALER_PRESENCE) == avant + lot; })) return;
    }
  };
  // Within one second of the clock: the first sets the second, the next
  // MaxParSeconde are counted, and the one past them starts the saturation
  // but is still answered.
  const std::size_t acceptees = std::size_t(cas.maxParSeconde) + 2;
  demander(acceptees);
  ASSERT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), acceptees);
  EXPECT_TRUE(serveur->Limiteur->Sature());
  // One request too many: it must get no answer, so the loop is run and the total must stay the
  // same.
  pair.DemanderPresence("VR", serveur->PortEcoute());
  tcp_test::Tourner(boucle);
  EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), acceptees);
  // Deaf while at most DureeSaturation whole seconds have passed.
  horloge.Avancer(std::int64_t(cas.dureeSaturation) * 1000 + 999);
  pair.DemanderPresence("VR", serveur->PortEcoute());
  tcp_test::Tourner(boucle);
  EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), acceptees);
  // At level 2 the server is still deaf after 5 * 1000 + 999 = 5999 ms and answers again at 6000.
  // At level 1, with a duration of 0, the same rule gives 999 and 1000.
  horloge.Avancer(1);
  pair.DemanderPresence("VR", serveur->PortEcoute());
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.Nombre(CM_SIGNALER_PRESENCE) == acceptees + 1; }));
  // The requests ignored during the deaf period must not have counted as further saturations.
  EXPECT_EQ(serveur->Limiteur->Saturations().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cas, NiveauUdp,
                         ::testing::Values(CasNiveau{1, 1000, 0}, CasNiveau{2, 200, 5}, CasNiveau{3, 100, 20},
                                           CasNiveau{4, 50, 30}),
                         [](const auto& info) { return "Niveau" + std::to_string(info.param.niveau); });

TEST_F(Udp, ServeurDetecteLesAutresServeursSansSeDetecterLuiMeme) {
  TCommunicationUdpServeur& s = NouveauServeur();
  // The port must be known before activation, because the server broadcasts to the port it listens
  // on itself.
  s.PortLocal = std::to_string(PortLibre(boucle));
  std::vector<std::uint16_t> detectes;
  s.SurDetectionServeurPresent = {[](void* d, const sockaddr_in& a, const TypeClient&) {
                                    static_cast<std::vector<std::uint16_t>*>(d)->push_back(ntohs(a.sin_port));
                                  },
                                  &detectes};
  // Its own broadcast comes back to it, on its own port.
  ASSERT_TRUE(s.Activer());
  EXPECT_EQ(s.PortServeur, s.PortLocal);
  tcp_test::Tourner(boucle);
  // Its own request must neither make it a client of itself nor raise a change.
  EXPECT_EQ(s.NombreClients(), 0u);
  EXPECT_EQ(changementsClients, 0);

  PairUdp autre(boucle);  // another server, answering that broadcast
  autre.Envoyer(CM_SIGNALER_PRESENCE, {}, s.PortEcoute());
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return detectes.size() == 1; }));
  EXPECT_EQ(detectes[0], autre.Port());
}

TEST_F(Udp, DatagrammeCoupeNeGatePasLeSuivantDuMemePair) {
  tcp_test::BlackListeTest blackListe;
  // The fixture normally attaches no black-list; this one counts reports, to show that a cut
  // datagram is not held against its sender.
  NouveauServeur().BlackListe = &blackListe;
  serveur->Activer();
  PairUdp pair(boucle);
  OctetsV trame = tcp_test::Trame(tcp_test::MessageBrut(CM_DEMANDER_PRESENCE, 0, 5, OctetsV(12, 0)));
  // Half a frame announces more bytes than it brings. If the server kept the remainder for the
  // next datagram, the complete request below would be read as its continuation and get no answer.
  trame.resize(trame.size() / 2);
  pair.EnvoyerOctets(trame, serveur->PortEcoute());
  // Even the cut datagram gets its sender recorded and asked for its host record.
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.Nombre(CM_DEMANDER_HOST) == 1; }));
  pair.DemanderPresence("VR", serveur->PortEcoute());
  ASSERT_TRUE(tcp_test::Pomper(boucle, [&] { return pair.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  EXPECT_EQ(blackListe.signalements, 0);
}

struct CasErreur {
  const char* nom;
  bool portOccupe;  // else a port name no service has
  const char* debut;
};

void PrintTo(const CasErreur& c, std::ostream* os) { *os << c.nom; }

class ErreurUdp : public Udp, public ::testing::WithParamInterface<CasErreur> {};

TEST_P(ErreurUdp, ActivationImpossibleMontreSonTexteEtEchoue) {
  const CasErreur& cas = GetParam();
  std::vector<String> textes;
  // Takes the place of the message box and answers OK, so the test does not wait for a user. It
  // refers to the local textes and must be removed before the test ends.
  HookAfficherMessage = [&](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    textes.push_back(texte);
    return mrOk;
  };
  // Stays open for the whole test, so its port is really in use when the server tries to bind it.
  net::TSocketUdp occupant(boucle);
  ASSERT_TRUE(occupant.Ouvrir(tcp_test::Bouclage()));
  TCommunicationUdpServeur& s = NouveauServeur();
  s.PortLocal = cas.portOccupe ? std::to_string(occupant.Port()) : "service-que-nul-ne-connait";
  // EXPECT rather than ASSERT, so that a failure still reaches the line that removes the hook.
  EXPECT_FALSE(s.Activer());
  HookAfficherMessage = nullptr;
  EXPECT_FALSE(s.Actif);
  EXPECT_EQ(s.PortEcoute(), 0);
  ASSERT_EQ(textes.size(), 1u);
  // rfind from position 0 can match only at the start, so this checks that the text begins with
  // debut.
  EXPECT_EQ(textes[0].rfind(cas.debut, 0), 0u) << textes[0];
  EXPECT_NE(textes[0].find(s.PortLocal), String::npos);
}

// The accented letter is the single byte 0xE9, as in Latin-1; in UTF-8 it would take two bytes and
// the comparison would fail. The escape stops at the s, which is not a hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Cas, ErreurUdp,
    ::testing::Values(CasErreur{"PortOccupe", true, "Impossible d'activer le port udp '"},
                      CasErreur{"PortInconnu", false, "R\xE9solution du port udp '"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
