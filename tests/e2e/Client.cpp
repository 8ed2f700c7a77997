// The test client as a process: its command line, its exit status and its
// stop on a signal, which the three-process tests and the demo rely on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Processus.h"

namespace {

using test_processus::TProcessus;

// A loopback port that listens and never accepts: the kernel completes the
// connection, and nothing ever answers on it.
class PortMuet {
 public:
  PortMuet() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~PortMuet() { ::close(fd_); }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A loopback port where nobody listens: bound, then released.
std::uint16_t PortFerme() {
  PortMuet libre;
  return libre.Port();
}

struct CasSortie {
  const char* nom;
  std::vector<std::string> arguments;  // "PORT" stands for the closed port
  int statut;
  const char* ligne;  // on stdout, or on stderr for a bad command line
};

class SortieDuClient : public ::testing::TestWithParam<CasSortie> {};

TEST_P(SortieDuClient, StatutDeSortieSelonLIssue) {
  const std::string port = std::to_string(PortFerme());
  std::vector<std::string> arguments;
  for (const auto& a : GetParam().arguments) arguments.push_back(a == "PORT" ? "127.0.0.1:" + port : a);
  TProcessus client("vr-client", VR_PROGRAMME_CLIENT, arguments);
  ASSERT_TRUE(client.Demarre());
  ASSERT_EQ(client.AttendreFin(), GetParam().statut) << client.Journal();
  EXPECT_NE(client.Journal().find(GetParam().ligne), std::string::npos) << client.Journal();
}

INSTANTIATE_TEST_SUITE_P(
    Client, SortieDuClient,
    ::testing::Values(CasSortie{"EtapeInconnue", {"--serveur", "PORT", "voler"}, 2, "etape inconnue : voler"},
                      CasSortie{"ServeurManquant", {"login"}, 2, "--serveur manque"},
                      CasSortie{"MalfaconInconnue", {"--serveur", "PORT", "--mal", "bruit"}, 2, "--mal attend"},
                      CasSortie{"ConnexionRefusee", {"--serveur", "PORT", "login"}, 1, "\nscript echoue\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasSignal {
  const char* nom;
  int signal;
};

class ArretDuClient : public ::testing::TestWithParam<CasSignal> {};

TEST_P(ArretDuClient, SignalPendantUneAttenteTermineProprementAvecZero) {
  PortMuet muet;
  TProcessus client("vr-client", VR_PROGRAMME_CLIENT,
                    {"--serveur", "127.0.0.1:" + std::to_string(muet.Port()), "--mal", "silence", "--delai", "60000"});
  ASSERT_TRUE(client.AttendreLigne("connecte")) << client.Journal();
  client.Signaler(GetParam().signal);
  EXPECT_EQ(client.AttendreFin(), 0) << client.Journal();
  EXPECT_TRUE(client.AVu("script interrompu")) << client.Journal();
}

INSTANTIATE_TEST_SUITE_P(Client, ArretDuClient,
                         ::testing::Values(CasSignal{"Sigterm", SIGTERM}, CasSignal{"Sigint", SIGINT}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
