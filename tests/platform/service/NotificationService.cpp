/*
 * Exercises service notifications against a real local socket, then with none usable, and checks
 * how status text is flattened. NOTIFY_SOCKET is shared by the whole process, so both tests leave
 * it unset when they end.
 */
#include "platform/service/NotificationService.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "support/DossierTemporaire.h"
#include "support/SocketNotification.h"

using namespace services;

namespace {

// The socket, named in NOTIFY_SOCKET while it lives.
class TSocketNommee : public TSocketNotification {
 public:
  explicit TSocketNommee(const std::string& nom) : TSocketNotification(nom) {
    EXPECT_TRUE(Lie());
    ::setenv("NOTIFY_SOCKET", nom.c_str(), 1);
  }
  ~TSocketNommee() { ::unsetenv("NOTIFY_SOCKET"); }
};

}  // namespace

TEST(NotificationService, DatagrammeEntierVersLeCheminOuLeNomAbstrait) {
  TDossierTemporaire dossier;
  // The "@" form has no file behind it, so the process id keeps parallel runs from colliding.
  const std::string noms[] = {dossier.Chemin() + "/notify", "@vr-essai-notify-" + std::to_string(::getpid())};
  for (const std::string& nom : noms) {
    SCOPED_TRACE(nom);
    TSocketNommee socket(nom);
    EXPECT_TRUE(NotifierGestionnaire("READY=1\nSTATUS=Changement d'etat\n"));
    // One element expected: the newlines inside the message must not split it into several
    // datagrams.
    EXPECT_EQ(socket.Recevoir(), std::vector<std::string>{"READY=1\nSTATUS=Changement d'etat\n"});
  }
}

TEST(NotificationService, SansSocketRienNEstEnvoyeEtUnStatutNAjouteAucuneLigne) {
  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifierGestionnaire("READY=1\n"));
  ::setenv("NOTIFY_SOCKET", "relatif", 1);
  EXPECT_FALSE(NotifierGestionnaire("READY=1\n")) << "only a path or an abstract name";
  ::unsetenv("NOTIFY_SOCKET");
  // CR and LF each become one space, hence two before "b"; a kept newline would make STOPPING=1 an
  // assignment of its own.
  EXPECT_EQ(LigneStatut("a\nSTOPPING=1\r\nb"), "a STOPPING=1  b");
}
