#include "platform/service/NotificationService.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "support/DossierTemporaire.h"

using namespace services;

namespace {

// A manager's notification socket: a datagram socket bound to `nom` (a path,
// or "@..." for an abstract name), named in NOTIFY_SOCKET while it lives.
class TSocketNotification {
 public:
  explicit TSocketNotification(const std::string& nom) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, nom.data(), nom.size());
    socklen_t taille = socklen_t(offsetof(sockaddr_un, sun_path) + nom.size() + 1);
    if (nom[0] == '@') {
      a.sun_path[0] = '\0';
      --taille;
    }
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), taille), 0);
    ::setenv("NOTIFY_SOCKET", nom.c_str(), 1);
  }
  ~TSocketNotification() {
    ::unsetenv("NOTIFY_SOCKET");
    ::close(fd_);
  }
  std::string Recevoir() {
    char tampon[4096];
    const ssize_t n = ::recv(fd_, tampon, sizeof tampon, MSG_DONTWAIT);
    return n < 0 ? std::string("<rien>") : std::string(tampon, std::size_t(n));
  }

 private:
  int fd_ = -1;
};

}  // namespace

TEST(NotificationService, DatagrammeEntierVersLeCheminOuLeNomAbstrait) {
  TDossierTemporaire dossier;
  const std::string noms[] = {dossier.Chemin() + "/notify", "@vr-essai-notify-" + std::to_string(::getpid())};
  for (const std::string& nom : noms) {
    SCOPED_TRACE(nom);
    TSocketNotification socket(nom);
    EXPECT_TRUE(NotifierGestionnaire("READY=1\nSTATUS=Changement d'état\n"));
    EXPECT_EQ(socket.Recevoir(), "READY=1\nSTATUS=Changement d'état\n");
  }
}

TEST(NotificationService, SansSocketRienNEstEnvoyeEtUnStatutNAjouteAucuneLigne) {
  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifierGestionnaire("READY=1\n"));
  ::setenv("NOTIFY_SOCKET", "relatif", 1);
  EXPECT_FALSE(NotifierGestionnaire("READY=1\n")) << "only a path or an abstract name";
  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(LigneStatut("a\nSTOPPING=1\r\nb"), "a STOPPING=1  b");
}
