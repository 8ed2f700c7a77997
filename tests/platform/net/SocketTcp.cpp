/*
 * Checks client and listening TCP sockets over loopback, with a message loop that the tests turn
 * themselves. The fixture opens a listener and keeps the peers it accepts; a Journal attached to a
 * socket counts its events, and Pomper turns the loop until a condition holds. Events come only
 * from the loop, so a test acts, checks that nothing was reported yet, then pumps. Later tests
 * cover the guard that restricts traffic to loopback, driven by the VR_LOOPBACK_ONLY environment
 * variable, and finally the lookup of hosts and services.
 */
#include "platform/net/SocketTcp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/Boucle.h"

namespace {

using namespace std::chrono_literals;
using net::TEvenementErreur;
using net::TSocketServeurTcp;
using net::TSocketTcp;

using test_boucle::Adresse;
using test_boucle::Texte;

// Everything the socket reported, in the order it came.
struct Journal {
  int connexions = 0, lectures = 0, ecritures = 0, deconnexions = 0, erreurs = 0;
  // The last error reported; this and code mean something only once erreurs is above 0.
  TEvenementErreur evenement = TEvenementErreur::Generale;
  int code = 0;
  std::string recu;

  // Reads everything on each readable event.
  void Suivre(TSocketTcp& s) {
    // Replaces all five callbacks, so a test that wants its own must assign it after this call.
    // They capture this journal by address: no event may be delivered once it is gone.
    s.SurConnexion = [this](TSocketTcp&) { ++connexions; };
    s.SurLecture = [this](TSocketTcp& s) {
      ++lectures;
      char tampon[65536];
      // Zero and negative results both end the drain.
      for (std::int32_t n; (n = s.Recevoir(tampon, sizeof tampon)) > 0;) recu.append(tampon, std::size_t(n));
    };
    s.SurEcriture = [this](TSocketTcp&) { ++ecritures; };
    s.SurDeconnexion = [this](TSocketTcp&) { ++deconnexions; };
    s.SurErreur = [this](TSocketTcp&, TEvenementErreur e, int c) {
      ++erreurs;
      evenement = e;
      code = c;
    };
  }
};

class SocketTcp : public ::testing::Test {
 protected:
  // The guard is on before any socket opens, so a test that aims at an outside address by mistake
  // is refused.
  void SetUp() override {
    ::setenv("VR_LOOPBACK_ONLY", "1", 1);
    serveur = std::make_unique<TSocketServeurTcp>(boucle);
    // The fixture owns each accepted peer; dropping the pointer here would close the connection at
    // once.
    serveur->SurAcceptation = [this](std::unique_ptr<TSocketTcp> c) { acceptees.push_back(std::move(c)); };
    // Port 0 lets the system pick a free port, which Port() then gives, so parallel runs do not
    // collide.
    ASSERT_TRUE(serveur->Ecouter(Adresse("127.0.0.1", 0)));
    ASSERT_NE(serveur->Port(), 0);
  }

  bool Pomper(const std::function<bool()>& condition) { return test_boucle::Pomper(boucle, condition); }
  // A few rounds of the loop with nothing expected to happen: answers how
  // many messages and notifications they handled.
  int Tourner() { return test_boucle::Tourner(boucle, 20); }

  // A client connected to the listener, with its accepted peer.
  TSocketTcp& Relier(TSocketTcp& client, Journal& journal) {
    // Needs a fresh journal, because the wait below expects exactly one connection.
    journal.Suivre(client);
    const std::size_t avant = acceptees.size();
    EXPECT_TRUE(client.Connecter(Adresse("127.0.0.1", serveur->Port())));
    // The client's connection and the acceptance are two separate events, in no fixed order, so
    // both are awaited.
    EXPECT_TRUE(Pomper([&] { return journal.connexions == 1 && acceptees.size() == avant + 1; }));
    // Stays valid when the vector grows, because the vector holds pointers; it ends when the entry
    // is removed or reset.
    return *acceptees.back();
  }

  // Declared before the listener and the peers so that it is destroyed after them: they were built
  // on this loop.
  TBoucleMessages boucle;
  std::unique_ptr<TSocketServeurTcp> serveur;
  std::vector<std::unique_ptr<TSocketTcp>> acceptees;
};

TEST_F(SocketTcp, EchangeDansLesDeuxSensEtEvenementsJamaisSynchrones) {
  TSocketTcp client(boucle);
  Journal c, s;
  c.Suivre(client);
  ASSERT_TRUE(client.Connecter(Adresse("127.0.0.1", serveur->Port())));
  EXPECT_EQ(c.connexions, 0);  // even a connection made at once is reported from the loop
  ASSERT_TRUE(Pomper([&] { return c.connexions == 1 && acceptees.size() == 1; }));
  TSocketTcp& pair = *acceptees[0];
  // The peer exists only once accepted, so its events can be followed only from here.
  s.Suivre(pair);
  EXPECT_TRUE(client.Connecte());
  EXPECT_TRUE(pair.Connecte());
  EXPECT_EQ(Texte(pair.AdresseDistante()), "127.0.0.1");
  // Both ports are in network order, so they compare without conversion.
  EXPECT_EQ(pair.AdresseDistante().sin_port, client.AdresseLocale().sin_port);
  EXPECT_EQ(ntohs(client.AdresseDistante().sin_port), serveur->Port());

  EXPECT_EQ(client.Envoyer("bonjour", 7), 7);
  EXPECT_EQ(pair.Envoyer("salut", 5), 5);
  // The data may already be in the kernel, but reading is announced only when the loop turns.
  EXPECT_EQ(c.lectures + s.lectures, 0);
  ASSERT_TRUE(Pomper([&] { return s.recu.size() == 7 && c.recu.size() == 5; }));
  EXPECT_EQ(s.recu, "bonjour");
  EXPECT_EQ(c.recu, "salut");
  // Nothing came up short: no writable event, and the loop rests.
  EXPECT_EQ(Tourner(), 0);
  EXPECT_EQ(c.ecritures + s.ecritures, 0);
  EXPECT_EQ(c.deconnexions + s.deconnexions + c.erreurs + s.erreurs, 0);
}

TEST_F(SocketTcp, GrosEnvoiArriveEntierEtDansLOrdreApresTamponPlein) {
  TSocketTcp client(boucle);
  Journal c, s;
  TSocketTcp& pair = Relier(client, c);
  s.Suivre(pair);

  std::string donnees(8u << 20, '\0');
  // i * 7 alone repeats every 256 bytes, which would hide a lost or swapped block of that size.
  // The i / 251 term shifts it: byte 0 is 0, while byte 256 is 1792 + 1, whose low byte is 1.
  for (std::size_t i = 0; i < donnees.size(); ++i) donnees[i] = char((i * 7 + i / 251) & 0xFF);
  std::size_t envoye = 0;
  int courts = 0;
  // Sends slices of at most 1 MB until everything has gone or a send comes up short. A short send
  // means the kernel buffer is full, so it returns and leaves the rest to the next writable event.
  auto pousser = [&] {
    while (envoye < donnees.size()) {
      const std::int32_t demande = std::int32_t(std::min<std::size_t>(donnees.size() - envoye, 1u << 20));
      const std::int32_t n = client.Envoyer(donnees.data() + envoye, demande);
      ASSERT_GE(n, 0);
      envoye += std::size_t(n);
      if (n < demande) {
        ++courts;
        return;
      }
    }
  };
  // Replaces the journal's callback, so it has to count the event itself before sending on.
  client.SurEcriture = [&](TSocketTcp&) {
    ++c.ecritures;
    pousser();
  };
  // The first push starts the chain; after it, only writable events continue. Each short send is
  // followed by one event, and the last push finishes without a short one, which is why the two
  // counts end up equal.
  pousser();
  ASSERT_EQ(courts, 1) << "the kernel buffer took 8 MB at once: the test shows nothing";
  ASSERT_TRUE(Pomper([&] { return s.recu.size() == donnees.size(); }));
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 8 MB.
  EXPECT_TRUE(s.recu == donnees);
  // Each writable event followed a short send, and room no longer wanted is not watched.
  EXPECT_EQ(c.ecritures, courts);
  const int ecritures = c.ecritures;
  EXPECT_EQ(Tourner(), 0);
  EXPECT_EQ(c.ecritures, ecritures);
}

TEST_F(SocketTcp, LectureCoupeeNeSignaleRienPuisRendCeQuiAttendait) {
  TSocketTcp client(boucle);
  Journal c;
  // Switched off before connecting: Relier still expects the connection event, which must not
  // depend on reading.
  client.DefinirLectureEcriture(false);
  TSocketTcp& pair = Relier(client, c);
  ASSERT_EQ(pair.Envoyer("tot", 3), 3);
  // Unread data must not keep the loop busy.
  EXPECT_EQ(Tourner(), 0);
  EXPECT_EQ(c.lectures, 0);
  // No new data arrives after this, so the event must come from the three bytes already waiting.
  client.DefinirLectureEcriture(true);
  ASSERT_TRUE(Pomper([&] { return c.recu == "tot"; }));
}

// How the far end goes away.
struct CasFermeture {
  const char* nom;
  bool parFermer;      // Fermer() rather than the destructor
  bool avecDonnees;    // it spoke last, just before closing
  bool lectureActive;  // the watching end reads
};

void PrintTo(const CasFermeture& c, std::ostream* os) { *os << c.nom; }

class SocketTcpFermeture : public SocketTcp, public ::testing::WithParamInterface<CasFermeture> {};

// Closes the far end in one of two ways and checks that the watching end is told exactly once. The
// closing end is told only if it used Fermer; a destroyed socket reports nothing.
TEST_P(SocketTcpFermeture, DeconnexionSignaleeUneSeuleFoisDesDeuxCotes) {
  const CasFermeture& cas = GetParam();
  TSocketTcp client(boucle);
  Journal c, s;
  client.DefinirLectureEcriture(cas.lectureActive);
  Relier(client, c);
  // Ownership moves here so that reset() below really destroys the socket; pop_back then removes
  // the empty pointer left behind.
  std::unique_ptr<TSocketTcp> pair = std::move(acceptees.back());
  acceptees.pop_back();
  s.Suivre(*pair);
  if (cas.avecDonnees) {
    ASSERT_EQ(pair->Envoyer("adieu", 5), 5);
  }
  if (cas.parFermer) {
    pair->Fermer();
    // The second call must add nothing: s.deconnexions is expected to be 1 at the end.
    pair->Fermer();
    EXPECT_EQ(s.deconnexions, 0);  // reported later, from the loop
    // The state changes at once, although the event waits for the loop.
    EXPECT_FALSE(pair->Connecte());
    EXPECT_EQ(pair->Handle(), -1);
  } else {
    pair.reset();
  }
  ASSERT_TRUE(Pomper([&] { return c.deconnexions == 1; }));
  // Extra turns, so that a second notification would be counted.
  Tourner();
  EXPECT_EQ(c.deconnexions, 1);
  EXPECT_EQ(s.deconnexions, cas.parFermer ? 1 : 0);
  EXPECT_EQ(c.erreurs + s.erreurs, 0);
  // With reading off, the disconnection is still reported while the five bytes stay unread, so the
  // journal has received nothing.
  EXPECT_EQ(c.recu, cas.avecDonnees && cas.lectureActive ? "adieu" : "");
  EXPECT_FALSE(client.Connecte());
  EXPECT_EQ(client.Handle(), -1);
  // The socket let go of its handle when the peer left, so sending fails instead of reaching
  // another descriptor.
  EXPECT_EQ(client.Envoyer("x", 1), -1);
}

INSTANTIATE_TEST_SUITE_P(Cas, SocketTcpFermeture,
                         ::testing::Values(CasFermeture{"Fermer", true, false, true},
                                           CasFermeture{"Destructeur", false, false, true},
                                           CasFermeture{"DonneesPuisFermer", true, true, true},
                                           CasFermeture{"DonneesLectureCoupee", true, true, false},
                                           CasFermeture{"SansDonneesLectureCoupee", false, false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The peer spoke then left; the reader takes this much on each event.
class SocketTcpLecteurPartiel : public SocketTcp, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(SocketTcpLecteurPartiel, DeconnexionApresLesDonneesSansAttendreUnLecteurQuiNePrendRien) {
  // 1000 takes the data in at least 60 events; 0 asks for nothing each time. It must not exceed
  // the size of tampon below.
  const std::int32_t parEvenement = GetParam();
  TSocketTcp client(boucle);
  Journal c;
  Relier(client, c);
  std::string recu;
  // Set after Relier, which installs the journal's own reading callback.
  client.SurLecture = [&](TSocketTcp& s) {
    char tampon[1000];
    const std::int32_t n = s.Recevoir(tampon, parEvenement);
    if (n > 0) recu.append(tampon, std::size_t(n));
  };
  const std::string donnees(60000, 'x');
  // The reader has not run yet, so the whole 60000 bytes must fit in the kernel buffers for this
  // to hold.
  ASSERT_EQ(acceptees[0]->Envoyer(donnees.data(), std::int32_t(donnees.size())), std::int32_t(donnees.size()));
  // Closes right behind the data, so the reader finds both the bytes and the end of the stream
  // waiting.
  acceptees[0].reset();
  ASSERT_TRUE(Pomper([&] { return c.deconnexions == 1; }));
  // A reader that takes part of the data gets all of it before the disconnection; one that takes
  // nothing must not delay that event forever.
  EXPECT_EQ(recu.size(), parEvenement > 0 ? donnees.size() : 0u);
  Tourner();
  EXPECT_EQ(c.deconnexions, 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, SocketTcpLecteurPartiel, ::testing::Values(1000, 0),
                         [](const auto& info) { return info.param > 0 ? "ParMorceaux" : "RienPris"; });

// A handler that closes or frees the socket it is told about, while more
// is ready for that socket in the same round (data, then the peer's close).
enum class Geste { FermerEnLecture, LibererEnLecture, LibererEnDeconnexion, LibererEnConnexion };

void PrintTo(Geste g, std::ostream* os) { *os << int(g); }

class SocketTcpGeste : public SocketTcp, public ::testing::WithParamInterface<Geste> {};

TEST_P(SocketTcpGeste, HandlerQuiFermeOuLibereSonSocketSansUsageApresLiberation) {
  const Geste geste = GetParam();
  auto client = std::make_unique<TSocketTcp>(boucle);
  Journal c;
  c.Suivre(*client);
  int lectures = 0, deconnexions = 0;
  // Replaces the journal's callback. It empties the socket first, so that only the peer's close is
  // left to handle after the gesture.
  client->SurLecture = [&](TSocketTcp& s) {
    ++lectures;
    char tampon[16];
    while (s.Recevoir(tampon, sizeof tampon) > 0) {
    }
    if (geste == Geste::FermerEnLecture) s.Fermer();
    // Kept last, since s no longer exists after it.
    if (geste == Geste::LibererEnLecture) client.reset();
  };
  client->SurDeconnexion = [&](TSocketTcp&) {
    ++deconnexions;
    if (geste == Geste::LibererEnDeconnexion) client.reset();
  };
  // Assigned only for this case; the others keep the journal's connection callback.
  if (geste == Geste::LibererEnConnexion) client->SurConnexion = [&](TSocketTcp&) { client.reset(); };
  ASSERT_TRUE(client->Connecter(Adresse("127.0.0.1", serveur->Port())));
  ASSERT_TRUE(Pomper([&] { return acceptees.size() == 1; }));
  if (geste == Geste::LibererEnConnexion) {
    ASSERT_TRUE(Pomper([&] { return !client; }));
    // The client is gone, and the steps below dereference it.
    return;
  }
  // The acceptance can be seen before the client hears of its own connection, so this is awaited
  // separately.
  ASSERT_TRUE(Pomper([&] { return client->Connecte(); }));
  ASSERT_EQ(acceptees[0]->Envoyer("abc", 3), 3);
  acceptees[0].reset();
  // A socket freed while reading can never report its disconnection, so that case waits for the
  // read alone.
  ASSERT_TRUE(Pomper([&] { return lectures == 1 && (geste == Geste::LibererEnLecture || deconnexions == 1); }));
  Tourner();
  EXPECT_EQ(lectures, 1);
  // Closing from the read handler and the peer's close together still give one event, not two.
  EXPECT_EQ(deconnexions, geste == Geste::LibererEnLecture ? 0 : 1);
  EXPECT_EQ(c.erreurs, 0);
}

INSTANTIATE_TEST_SUITE_P(Cas, SocketTcpGeste,
                         ::testing::Values(Geste::FermerEnLecture, Geste::LibererEnLecture,
                                           Geste::LibererEnDeconnexion, Geste::LibererEnConnexion),
                         [](const auto& info) {
                           switch (info.param) {
                             case Geste::FermerEnLecture: return "FermerEnLecture";
                             case Geste::LibererEnLecture: return "LibererEnLecture";
                             case Geste::LibererEnDeconnexion: return "LibererEnDeconnexion";
                             case Geste::LibererEnConnexion: return "LibererEnConnexion";
                           }
                           return "";
                         });

TEST_F(SocketTcp, ServeurLibereDansSurAcceptationNeTouchePlusAuxConnexionsSuivantes) {
  TSocketTcp a(boucle), b(boucle);
  int acceptations = 0;
  // The accepted socket is not kept: it is destroyed when the handler's argument goes away.
  serveur->SurAcceptation = [&](std::unique_ptr<TSocketTcp>) {
    ++acceptations;
    // Destroys the listener from inside its own callback, with b still waiting in the backlog.
    serveur.reset();
  };
  // Both wait in the backlog before the loop looks at the listener.
  ASSERT_TRUE(a.Connecter(Adresse("127.0.0.1", serveur->Port())));
  ASSERT_TRUE(b.Connecter(Adresse("127.0.0.1", serveur->Port())));
  ASSERT_TRUE(Pomper([&] { return !serveur; }));
  Tourner();
  // A second acceptance would mean that the loop went on using the freed listener.
  EXPECT_EQ(acceptations, 1);
}

// Out of descriptors, the listener stops being watched for a while instead
// of waking the loop again and again for the same failure, tells it once,
// and takes the waiting connection once descriptors are back.
bool g_sansDescripteur = false;
// Counts accept calls, failed ones included, to tell a pause from a busy loop.
int g_tentatives = 0;
// Takes the place of accept4 through a plain function pointer, which cannot capture anything;
// hence the two globals.
int AccepterSansDescripteur(int fd, sockaddr* adresse, socklen_t* longueur, int drapeaux) {
  ++g_tentatives;
  if (g_sansDescripteur) {
    // EMFILE is what accept4 gives when the process has reached its limit of open descriptors.
    errno = EMFILE;
    return -1;
  }
  return ::accept4(fd, adresse, longueur, drapeaux);
}

TEST_F(SocketTcp, SansDescripteurLEcouteSeMetEnPauseSansTournerEtAccepteEnsuite) {
  g_sansDescripteur = true;
  g_tentatives = 0;
  net::DefinirAccepter(&AccepterSansDescripteur);
  // Puts the real accept back from a destructor, so it also happens when an ASSERT leaves the test
  // early.
  struct Retablir {
    ~Retablir() {
      net::DefinirAccepter(nullptr);
      g_sansDescripteur = false;
    }
  } retablir;
  int erreurs = 0;
  int code = 0;
  serveur->SurErreur = [&](TEvenementErreur, int c) {
    ++erreurs;
    code = c;
  };
  TSocketTcp client(boucle);
  Journal journal;
  journal.Suivre(client);
  // Succeeds although nothing can be accepted: the kernel holds the connection in the backlog.
  ASSERT_TRUE(client.Connecter(Adresse("127.0.0.1", serveur->Port())));

  ASSERT_TRUE(Pomper([&] { return serveur->EnPause(); }));
  // A pause is a few tries, not one per turn of the loop.
  test_boucle::Tourner(boucle, 1000);
  // The quotient is the number of whole pauses that fit in 1000 ms; the 2 leaves room for tries at
  // either end.
  EXPECT_LE(g_tentatives, 1000 / int(TSocketServeurTcp::kPauseDescripteursMs) + 2);
  EXPECT_EQ(erreurs, 1);
  EXPECT_EQ(code, EMFILE);
  EXPECT_TRUE(acceptees.empty());

  // Nobody connects again: the pause must end by itself and find the client still in the backlog.
  g_sansDescripteur = false;
  ASSERT_TRUE(Pomper([&] { return acceptees.size() == 1; }));
  EXPECT_FALSE(serveur->EnPause());
  ASSERT_TRUE(Pomper([&] { return journal.connexions == 1; }));
}

// Where the connection goes, and whether the caller gives up at once.
enum class Cible { PortFerme, FamilleInvalide, Serveur };
struct CasEchec {
  const char* nom;
  Cible cible;
  bool abandon;  // Fermer right after Connecter
  int code;      // errno of the failure reported when not given up
};

void PrintTo(const CasEchec& c, std::ostream* os) { *os << c.nom; }

class SocketTcpEchec : public SocketTcp, public ::testing::WithParamInterface<CasEchec> {};

// A failed connection is reported once, from the loop, with its errno; a caller that closes first
// hears nothing at all, whether the attempt would have failed or succeeded.
TEST_P(SocketTcpEchec, EchecDeConnexionSignaleDepuisLaBoucleSaufAbandon) {
  const CasEchec& cas = GetParam();
  sockaddr_in adresse = Adresse("127.0.0.1", serveur->Port());
  if (cas.cible == Cible::PortFerme) {
    // Opened only to obtain a port number, then closed at the end of this block, so that nobody
    // listens there.
    TSocketServeurTcp ferme(boucle);
    ASSERT_TRUE(ferme.Ecouter(Adresse("127.0.0.1", 0)));
    adresse.sin_port = htons(ferme.Port());
  }
  if (cas.cible == Cible::FamilleInvalide) adresse.sin_family = AF_INET6;  // connect fails at once
  TSocketTcp client(boucle);
  Journal c;
  c.Suivre(client);
  // True even when connect fails at once: the failure goes to SurErreur, so callers have one path
  // for it. Only the loopback guard, tested below, makes the call itself answer false.
  ASSERT_TRUE(client.Connecter(adresse));
  EXPECT_EQ(c.erreurs, 0);
  if (cas.abandon) client.Fermer();
  if (cas.cible == Cible::Serveur) {
    // The listener still sees the abandoned connection. Waiting for it gives a stray connection
    // event time to show up.
    ASSERT_TRUE(Pomper([&] { return acceptees.size() == 1; }));
  }
  if (!cas.abandon) {
    ASSERT_TRUE(Pomper([&] { return c.erreurs == 1; }));
  }
  Tourner();
  EXPECT_EQ(c.erreurs, cas.abandon ? 0 : 1);
  if (!cas.abandon) {
    EXPECT_EQ(c.evenement, TEvenementErreur::Connexion);
    EXPECT_EQ(c.code, cas.code);
  }
  EXPECT_EQ(c.connexions + c.deconnexions, 0);
  EXPECT_FALSE(client.Connecte());
  EXPECT_EQ(client.Handle(), -1);
}

INSTANTIATE_TEST_SUITE_P(Cas, SocketTcpEchec,
                         ::testing::Values(CasEchec{"PortFerme", Cible::PortFerme, false, ECONNREFUSED},
                                           CasEchec{"PortFermeAbandonne", Cible::PortFerme, true, 0},
                                           CasEchec{"FamilleInvalide", Cible::FamilleInvalide, false, EAFNOSUPPORT},
                                           CasEchec{"FamilleInvalideAbandonnee", Cible::FamilleInvalide, true, 0},
                                           CasEchec{"ServeurAbandonne", Cible::Serveur, true, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- loopback guard

struct CasGarde {
  const char* ip;
  bool permise;
};

void PrintTo(const CasGarde& c, std::ostream* os) { *os << c.ip; }

class GardeBoucleLocale : public SocketTcp, public ::testing::WithParamInterface<CasGarde> {};

// A forbidden address is refused by the call itself, with no handle and no later event, and the
// guard applies to listening as well as to connecting.
TEST_P(GardeBoucleLocale, AdresseHorsBoucleRefuseeSansRienTenter) {
  const CasGarde& cas = GetParam();
  EXPECT_EQ(net::AdresseAtteignable(Adresse(cas.ip, 80)), cas.permise);
  TSocketTcp client(boucle);
  Journal c;
  c.Suivre(client);
  // Cleared so that the value checked below can only come from this attempt.
  errno = 0;
  const bool lance = client.Connecter(Adresse(cas.ip, serveur->Port()));
  EXPECT_EQ(lance, cas.permise);
  if (!cas.permise) {
    EXPECT_EQ(errno, ENETUNREACH);
    EXPECT_EQ(client.Handle(), -1);
    Tourner();
    EXPECT_EQ(c.connexions + c.erreurs + c.deconnexions, 0);
  }
  TSocketServeurTcp ecoute(boucle);
  EXPECT_EQ(ecoute.Ecouter(Adresse(cas.ip, 0)), cas.permise);
  // A permitted attempt may still be under way; only its launch matters here.
  client.Fermer();
}

INSTANTIATE_TEST_SUITE_P(Cas, GardeBoucleLocale,
                         ::testing::Values(CasGarde{"10.1.2.3", false}, CasGarde{"192.0.2.1", false},
                                           CasGarde{"128.0.0.1", false}, CasGarde{"127.0.0.2", true},
                                           CasGarde{"127.255.255.254", true}),
                         [](const auto& info) {
                           std::string nom = std::string("Ip") + info.param.ip;
                           for (char& ch : nom)
                             if (ch == '.') ch = '_';
                           return nom;
                         });

TEST_F(SocketTcp, EcouteSurToutesAdressesRestreinteA127_0_0_1SousLaGarde) {
  TSocketServeurTcp partout(boucle);
  ASSERT_TRUE(partout.Ecouter(Adresse("0.0.0.0", 0)));
  TSocketTcp ici(boucle), ailleurs(boucle);
  Journal i, a;
  i.Suivre(ici);
  a.Suivre(ailleurs);
  ASSERT_TRUE(ici.Connecter(Adresse("127.0.0.1", partout.Port())));
  // Listening on every address would accept this one too.
  ASSERT_TRUE(ailleurs.Connecter(Adresse("127.0.0.2", partout.Port())));
  ASSERT_TRUE(Pomper([&] { return i.connexions == 1 && a.erreurs == 1; }));
  EXPECT_EQ(a.evenement, TEvenementErreur::Connexion);
}

struct CasSockaddr {
  const char* nom;
  int famille;
  const char* ip;
  bool boucle;
};

void PrintTo(const CasSockaddr& c, std::ostream* os) { *os << c.nom; }

class EstBoucleLocale : public ::testing::TestWithParam<CasSockaddr> {};

TEST_P(EstBoucleLocale, AdresseDeToutesFamillesLueSelonSaFamille) {
  const CasSockaddr& cas = GetParam();
  // Large enough and suitably aligned for either family; the function gets only a generic pointer
  // to it and must read the family first.
  sockaddr_storage stockage{};
  if (cas.famille == AF_INET6) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    ASSERT_EQ(::inet_pton(AF_INET6, cas.ip, &a.sin6_addr), 1);
    std::memcpy(&stockage, &a, sizeof a);
  } else {
    sockaddr_in a = Adresse(cas.ip, 80);
    a.sin_family = sa_family_t(cas.famille);
    std::memcpy(&stockage, &a, sizeof a);
  }
  EXPECT_EQ(net::EstBoucleLocale(reinterpret_cast<const sockaddr*>(&stockage)), cas.boucle);
}

INSTANTIATE_TEST_SUITE_P(Cas, EstBoucleLocale,
                         ::testing::Values(CasSockaddr{"V4Boucle", AF_INET, "127.9.8.7", true},
                                           CasSockaddr{"V4Exterieure", AF_INET, "10.1.2.3", false},
                                           CasSockaddr{"V6Boucle", AF_INET6, "::1", true},
                                           CasSockaddr{"V6MappeeBoucle", AF_INET6, "::ffff:127.0.0.2", true},
                                           CasSockaddr{"V6MappeeExterieure", AF_INET6, "::ffff:10.1.2.3", false},
                                           CasSockaddr{"V6Exterieure", AF_INET6, "2001:db8::1", false},
                                           CasSockaddr{"AutreFamille", AF_UNIX, "127.0.0.1", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(GardeBoucleLocaleInactive, SansLaVariableToutesAdressesPermises) {
  const char* avant = std::getenv("VR_LOOPBACK_ONLY");
  // Copied, because setenv may invalidate the text that getenv returned.
  const std::string sauvee = avant ? avant : "";
  ::setenv("VR_LOOPBACK_ONLY", "0", 1);
  // The value 0 turns the guard off just as an unset variable should; what counts is not mere
  // presence.
  EXPECT_FALSE(net::GardeBoucleLocale());
  EXPECT_TRUE(net::AdresseAtteignable(Adresse("10.1.2.3", 80)));
  ::setenv("VR_LOOPBACK_ONLY", "1", 1);
  // The answer has changed within one process, so the variable must not be read once and
  // remembered.
  EXPECT_TRUE(net::GardeBoucleLocale());
  EXPECT_FALSE(net::AdresseAtteignable(Adresse("10.1.2.3", 80)));
  // Tests in the same process share the environment, so the previous state returns, including the
  // variable being absent.
  if (avant)
    ::setenv("VR_LOOPBACK_ONLY", sauvee.c_str(), 1);
  else
    ::unsetenv("VR_LOOPBACK_ONLY");
}

// --- resolution (local names and services only: nothing here may ask a DNS server)

TEST(Resolution, NomLocalEtAdresseNumerique) {
  auto localhost = net::ResoudreNomHote("localhost");
  ASSERT_TRUE(localhost);
  // s_addr is in network order; once converted, 0x7F000001 reads byte by byte as 127.0.0.1.
  EXPECT_EQ(ntohl(localhost->s_addr), 0x7F000001u);
  auto numerique = net::ResoudreNomHote("127.1.2.3");
  ASSERT_TRUE(numerique);
  EXPECT_EQ(ntohl(numerique->s_addr), 0x7F010203u);
  EXPECT_FALSE(net::ResoudreNomHote(""));
  // Whatever name the host gives 127.0.0.1 (or its dotted text) leads back to it.
  in_addr boucle{htonl(0x7F000001u)};
  const String nom = net::NomHoteInverse(boucle);
  ASSERT_FALSE(nom.empty());
  auto retour = net::ResoudreNomHote(nom);
  ASSERT_TRUE(retour);
  EXPECT_EQ(ntohl(retour->s_addr), 0x7F000001u);
}

struct CasService {
  const char* nom;
  const char* protocole;
  // Empty when the service is unknown, which is distinct from any port number.
  std::optional<std::uint16_t> port;
};

void PrintTo(const CasService& c, std::ostream* os) { *os << c.nom << "/" << c.protocole; }

class ResolutionService : public ::testing::TestWithParam<CasService> {};

TEST_P(ResolutionService, PortEnOrdreHoteOuAucun) {
  const CasService& cas = GetParam();
  // The port is expected in host order: 80 left in network order would read as 20480 on a
  // little-endian machine.
  EXPECT_EQ(net::ResoudreService(cas.nom, cas.protocole), cas.port);
}

INSTANTIATE_TEST_SUITE_P(Cas, ResolutionService,
                         ::testing::Values(CasService{"http", "tcp", 80}, CasService{"https", "tcp", 443},
                                           CasService{"domain", "udp", 53},
                                           CasService{"service-inconnu", "tcp", std::nullopt},
                                           CasService{"", "tcp", std::nullopt}),
                         [](const auto& info) {
                           std::string nom = std::string(info.param.nom) + "_" + info.param.protocole;
                           // Test names allow only letters, digits and underscores:
                           // service-inconnu with tcp becomes service_inconnu_tcp. The cast
                           // matters because isalnum is undefined for negative values.
                           for (char& ch : nom)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return nom;
                         });

}  // namespace
