#include "platform/net/SocketUdp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/Boucle.h"

namespace {

using namespace std::chrono_literals;
using net::TEvenementErreur;
using net::TSocketUdp;

using test_boucle::Adresse;
using test_boucle::Texte;

struct Datagramme {
  std::string octets;
  sockaddr_in expediteur{};
};

// Everything a socket reported, in the order it came; reads every datagram.
struct Journal {
  // Counts handler calls, not datagrams: one call may drain several, so tests wait on the size of
  // recus instead.
  int lectures = 0, erreurs = 0;
  // Both this and code keep the latest error only.
  TEvenementErreur evenement = TEvenementErreur::Generale;
  int code = 0;
  std::vector<Datagramme> recus;

  // The handlers capture this, so the journal must stay at the same address for as long as the
  // socket can call them.
  void Suivre(TSocketUdp& s) {
    s.SurLecture = [this](TSocketUdp& s) {
      ++lectures;
      char tampon[2048];
      Datagramme d;
      // Zero is a valid length, that of an empty datagram, so only a negative result ends the
      // loop.
      for (std::int32_t n; (n = s.RecevoirDe(tampon, sizeof tampon, d.expediteur)) >= 0;) {
        d.octets.assign(tampon, std::size_t(n));
        recus.push_back(d);
      }
    };
    s.SurErreur = [this](TSocketUdp&, TEvenementErreur e, int c) {
      ++erreurs;
      evenement = e;
      code = c;
    };
  }
};

// Restores the guard variable as it was when the test began.
class VariableGarde {
 public:
  VariableGarde() {
    const char* v = std::getenv("VR_LOOPBACK_ONLY");
    // Copied because a later setenv may invalidate the pointer from getenv. A null pointer leaves
    // sauvee_ empty, which lets the destructor tell an unset variable from one set to empty text.
    if (v) sauvee_ = std::make_unique<std::string>(v);
  }
  ~VariableGarde() {
    if (sauvee_)
      ::setenv("VR_LOOPBACK_ONLY", sauvee_->c_str(), 1);
    else
      ::unsetenv("VR_LOOPBACK_ONLY");
  }

 private:
  std::unique_ptr<std::string> sauvee_;
};

class SocketUdp : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VR_LOOPBACK_ONLY", "1", 1);
    // The guard must already be set here, since opening a socket depends on it. Port 0 lets the
    // system pick a free port, so concurrent runs do not collide.
    ASSERT_TRUE(recepteur.Ouvrir(Adresse("127.0.0.1", 0)));
    ASSERT_TRUE(emetteur.Ouvrir(Adresse("127.0.0.1", 0)));
    r.Suivre(recepteur);
    e.Suivre(emetteur);
  }

  bool Pomper(const std::function<bool()>& condition) { return test_boucle::Pomper(boucle, condition); }
  // A few rounds of the loop with nothing expected to happen.
  void Tourner() { test_boucle::Tourner(boucle, 20); }
  // A failed ASSERT here leaves this helper only; the calling test is marked failed but carries
  // on.
  void Envoyer(TSocketUdp& s, const std::string& octets, const sockaddr_in& vers) {
    ASSERT_EQ(s.EnvoyerVers(octets.data(), std::int32_t(octets.size()), vers), std::int32_t(octets.size()));
  }

  // Members are destroyed in reverse order: the sockets go before the loop they were built on, and
  // the environment is restored last.
  VariableGarde garde;
  TBoucleMessages boucle;
  TSocketUdp recepteur{boucle}, emetteur{boucle};
  Journal r, e;
};

TEST_F(SocketUdp, DatagrammeRecuAvecSonExpediteurDepuisLaBoucleSeulement) {
  Envoyer(emetteur, "bonjour", Adresse("127.0.0.1", recepteur.Port()));
  Envoyer(emetteur, "", Adresse("127.0.0.1", recepteur.Port()));
  // Both datagrams are sent, yet nothing is reported until the loop turns.
  EXPECT_EQ(r.lectures, 0);
  ASSERT_TRUE(Pomper([&] { return r.recus.size() == 2; }));
  EXPECT_EQ(r.recus[0].octets, "bonjour");
  EXPECT_EQ(Texte(r.recus[0].expediteur), "127.0.0.1");
  EXPECT_EQ(ntohs(r.recus[0].expediteur.sin_port), emetteur.Port());
  // An empty datagram is a datagram, not the absence of one.
  EXPECT_EQ(r.recus[1].octets, "");
  EXPECT_EQ(ntohs(r.recus[1].expediteur.sin_port), emetteur.Port());
  sockaddr_in de{};
  char octet;
  errno = 0;
  // The journal has drained the queue, so a further read returns at once with -1 instead of
  // blocking. Clearing errno first rules out a stale EAGAIN.
  EXPECT_EQ(recepteur.RecevoirDe(&octet, 1, de), -1);
  EXPECT_EQ(errno, EAGAIN);
}

TEST_F(SocketUdp, DatagrammePlusLongQueLaPlaceCoupeSansDebordement) {
  Envoyer(emetteur, "0123456789", Adresse("127.0.0.1", recepteur.Port()));
  // Replaces the journal's handler with one that offers 4 bytes of an 8-byte buffer. The '#'
  // filling exposes a write past the limit: "0123" must be followed by four untouched marks. If
  // the cut-off "456789" came back as a second read, the expectations here would run again and
  // fail.
  recepteur.SurLecture = [&](TSocketUdp& s) {
    char tampon[8];
    std::memset(tampon, '#', sizeof tampon);
    sockaddr_in de{};
    EXPECT_EQ(s.RecevoirDe(tampon, 4, de), 4);
    EXPECT_EQ(std::string(tampon, sizeof tampon), "0123####");
    r.lectures = 1;
  };
  ASSERT_TRUE(Pomper([&] { return r.lectures == 1; }));
  Tourner();  // the rest of the datagram is gone with it: nothing more to read
}

struct CasGarde {
  const char* ip;
};

// GoogleTest finds this overload by argument type and prints the address in failure messages
// instead of raw bytes.
void PrintTo(const CasGarde& c, std::ostream* os) { *os << c.ip; }

class GardeUdp : public SocketUdp, public ::testing::WithParamInterface<CasGarde> {};

TEST_P(GardeUdp, EnvoiRedirigeVers127_0_0_1SurLeMemePort) {
  const sockaddr_in demandee = Adresse(GetParam().ip, recepteur.Port());
  const sockaddr_in effective = TSocketUdp::DestinationEffective(demandee);
  EXPECT_EQ(Texte(effective), "127.0.0.1");
  EXPECT_EQ(effective.sin_port, demandee.sin_port);
  Envoyer(emetteur, "x", demandee);
  ASSERT_TRUE(Pomper([&] { return r.recus.size() == 1; }));
  EXPECT_EQ(r.recus[0].octets, "x");
  EXPECT_EQ(e.erreurs, 0);
}

INSTANTIATE_TEST_SUITE_P(Cas, GardeUdp,
                         ::testing::Values(CasGarde{"10.1.2.3"}, CasGarde{"255.255.255.255"},
                                           CasGarde{"192.168.1.255"}, CasGarde{"127.0.0.9"}),
                         [](const auto& info) {
                           std::string nom = std::string("Ip") + info.param.ip;
                           for (char& ch : nom)
                             if (ch == '.') ch = '_';
                           return nom;
                         });

struct CasLiaison {
  const char* ip;
  bool liee;
  // Address the socket must report once bound; not read when liee is false, because the test
  // returns first.
  const char* effective;
};

void PrintTo(const CasLiaison& c, std::ostream* os) { *os << c.ip; }

class LiaisonGardeUdp : public SocketUdp, public ::testing::WithParamInterface<CasLiaison> {};

TEST_P(LiaisonGardeUdp, RienNeSeLieHorsDe127SousLaGarde) {
  const CasLiaison& cas = GetParam();
  TSocketUdp s(boucle);
  errno = 0;
  ASSERT_EQ(s.Ouvrir(Adresse(cas.ip, 0)), cas.liee);
  if (!cas.liee) {
    EXPECT_EQ(errno, EADDRNOTAVAIL);
    EXPECT_EQ(s.Handle(), -1);
    return;
  }
  EXPECT_EQ(Texte(s.AdresseLocale()), cas.effective);
  // Port 0 was requested, so a non-zero value shows that Port() reports the one the system
  // assigned.
  EXPECT_NE(s.Port(), 0);
  // Broadcast stays off under the guard, so that no datagram can ever leave.
  EXPECT_FALSE(s.DiffusionActivee());
}

INSTANTIATE_TEST_SUITE_P(Cas, LiaisonGardeUdp,
                         ::testing::Values(CasLiaison{"0.0.0.0", true, "127.0.0.1"},
                                           CasLiaison{"127.0.0.1", true, "127.0.0.1"},
                                           CasLiaison{"10.1.2.3", false, ""},
                                           CasLiaison{"255.255.255.255", false, ""}),
                         [](const auto& info) {
                           std::string nom = std::string("Ip") + info.param.ip;
                           for (char& ch : nom)
                             if (ch == '.') ch = '_';
                           return nom;
                         });

TEST_F(SocketUdp, DiffusionActiveeSeulementHorsDeLaGarde) {
  ::setenv("VR_LOOPBACK_ONLY", "0", 1);
  TSocketUdp libre(boucle);
  ASSERT_TRUE(libre.Ouvrir(Adresse("127.0.0.1", 0)));
  EXPECT_TRUE(libre.DiffusionActivee());
  // The variable is consulted again after the change, so with the guard off the address comes back
  // as given. This test sends nothing to it.
  EXPECT_EQ(Texte(TSocketUdp::DestinationEffective(Adresse("10.1.2.3", 9))), "10.1.2.3");
  ::setenv("VR_LOOPBACK_ONLY", "1", 1);
  // Opened again under the guard: off again.
  ASSERT_TRUE(libre.Ouvrir(Adresse("127.0.0.1", 0)));
  EXPECT_FALSE(libre.DiffusionActivee());
}

TEST_F(SocketUdp, EchecDEnvoiSignaleDepuisLaBoucleEtOublieApresFermeture) {
  // An IPv4 datagram carries at most 65535 - 20 - 8 = 65507 bytes after the IP and UDP headers.
  const std::string trop(70000, 'x');  // beyond what one datagram can carry
  errno = 0;
  // The failure shows twice: at once through -1 and errno, then through SurErreur when the loop
  // runs, which is why erreurs is still 0 just after the call.
  EXPECT_EQ(emetteur.EnvoyerVers(trop.data(), std::int32_t(trop.size()), Adresse("127.0.0.1", recepteur.Port())), -1);
  EXPECT_EQ(errno, EMSGSIZE);
  EXPECT_EQ(e.erreurs, 0);
  ASSERT_TRUE(Pomper([&] { return e.erreurs == 1; }));
  EXPECT_EQ(e.evenement, TEvenementErreur::Envoi);
  EXPECT_EQ(e.code, EMSGSIZE);

  // Closed or opened again before the report ran: the report is about a
  // socket that no longer exists.
  EXPECT_EQ(emetteur.EnvoyerVers(trop.data(), std::int32_t(trop.size()), Adresse("127.0.0.1", recepteur.Port())), -1);
  ASSERT_TRUE(emetteur.Ouvrir(Adresse("127.0.0.1", 0)));
  Tourner();
  // Still the 1 from the first failure; a stale report would have made it 2.
  EXPECT_EQ(e.erreurs, 1);
}

enum class Geste { Fermer, Liberer, Rouvrir };

class GesteUdp : public SocketUdp, public ::testing::WithParamInterface<Geste> {};

TEST_P(GesteUdp, HandlerQuiFermeOuLibereSonSocketSansUsageApresLiberation) {
  auto s = std::make_unique<TSocketUdp>(boucle);
  ASSERT_TRUE(s->Ouvrir(Adresse("127.0.0.1", 0)));
  const std::uint16_t port = s->Port();
  int appels = 0;
  s->SurLecture = [&](TSocketUdp& socket) {
    // Counted before the switch, because in the Liberer case the lambda and its captures no longer
    // exist after the reset, and nothing may touch them.
    ++appels;
    switch (GetParam()) {
      case Geste::Fermer: socket.Fermer(); break;
      case Geste::Liberer: s.reset(); break;  // frees the handler being run, too
      case Geste::Rouvrir: socket.Ouvrir(Adresse("127.0.0.1", 0)); break;
    }
  };
  Envoyer(emetteur, "a", Adresse("127.0.0.1", port));
  Envoyer(emetteur, "b", Adresse("127.0.0.1", port));
  // The first call reads nothing, so both datagrams are still queued when the handler acts. Had
  // the old queue survived, a second call would follow.
  ASSERT_TRUE(Pomper([&] { return appels == 1; }));
  Tourner();
  // The datagrams left unread went with the socket that held them.
  EXPECT_EQ(appels, 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, GesteUdp, ::testing::Values(Geste::Fermer, Geste::Liberer, Geste::Rouvrir),
                         [](const auto& info) {
                           switch (info.param) {
                             case Geste::Fermer: return std::string("Fermer");
                             case Geste::Liberer: return std::string("Liberer");
                             default: return std::string("Rouvrir");
                           }
                         });

TEST_F(SocketUdp, SansLecteurLesDatagrammesSontJetesSansFaireTournerLaBoucle) {
  recepteur.SurLecture = nullptr;
  // For UDP, FIONREAD gives the size of the next datagram, or 0 when none waits. An empty datagram
  // would also give 0, so the test sends a non-empty one.
  auto enAttente = [&] {
    int n = 0;
    return ::ioctl(recepteur.Handle(), FIONREAD, &n) == 0 ? n : -1;
  };
  Envoyer(emetteur, "perdu", Adresse("127.0.0.1", recepteur.Port()));
  // Waits without turning the loop, so the datagram is known to be queued before the loop gets a
  // chance to discard it. The deadline keeps a lost datagram from hanging the test.
  const auto fin = std::chrono::steady_clock::now() + 20s;
  while (enAttente() <= 0 && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(1ms);
  ASSERT_GT(enAttente(), 0);
  // A datagram left waiting would bring the loop back on every round.
  ASSERT_TRUE(Pomper([&] { return boucle.TraiterMessages() == 0 && enAttente() == 0; }));
  r.Suivre(recepteur);
  Envoyer(emetteur, "lu", Adresse("127.0.0.1", recepteur.Port()));
  ASSERT_TRUE(Pomper([&] { return r.recus.size() == 1; }));
  // Getting "lu" first shows that "perdu" was dropped, not held back for the new handler.
  EXPECT_EQ(r.recus[0].octets, "lu");
}

TEST(AdresseDeCetOrdinateur, BoucleLocaleOuiAdresseDeDocumentationNon) {
  in_addr a{};
  ::inet_pton(AF_INET, "127.0.0.1", &a);
  EXPECT_TRUE(net::AdresseDeCetOrdinateur(a));
  ::inet_pton(AF_INET, "127.3.2.1", &a);
  EXPECT_TRUE(net::AdresseDeCetOrdinateur(a));
  ::inet_pton(AF_INET, "192.0.2.77", &a);  // reserved for documentation: never an interface's
  EXPECT_FALSE(net::AdresseDeCetOrdinateur(a));
}

}  // namespace
