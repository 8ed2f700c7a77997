/*
 * Talks to the service manager through what the environment names: NotifierGestionnaire sends its
 * lines unchanged to the socket, so free text goes through LigneStatut first, and
 * DossierIdentifiantsService reads the credentials folder.
 */
#include "platform/service/NotificationService.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace services {

bool NotifierGestionnaire(const std::string& lignes) {
  const char* chemin = std::getenv("NOTIFY_SOCKET");
  if (!chemin || !*chemin) return false;
  const std::size_t longueur = std::strlen(chemin);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  // The strict bound keeps room for the closing zero: on Linux sun_path has 108 bytes, so 107
  // characters pass and 108 are refused.
  if ((chemin[0] != '/' && chemin[0] != '@') || longueur >= sizeof adresse.sun_path) return false;
  std::memcpy(adresse.sun_path, chemin, longueur);
  // An abstract name starts with a zero byte and is as long as given.
  if (chemin[0] == '@') adresse.sun_path[0] = '\0';
  // A path counts its closing zero; in an abstract name that byte would become part of the name.
  // "/abc" adds 5 to the offset, "@abc" adds 4.
  const socklen_t taille =
      socklen_t(offsetof(sockaddr_un, sun_path) + longueur + (chemin[0] == '@' ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  ssize_t envoye;
  do {
    envoye = ::sendto(fd, lignes.data(), lignes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&adresse),
                      taille);
  } while (envoye < 0 && errno == EINTR);
  ::close(fd);
  return envoye == ssize_t(lignes.size());
}

std::string LigneStatut(const std::string& texte) {
  std::string ligne = texte;
  for (char& c : ligne)
    if (c == '\n' || c == '\r') c = ' ';
  return ligne;
}

std::string DossierIdentifiantsService() {
  const char* dossier = std::getenv("CREDENTIALS_DIRECTORY");
  return dossier && *dossier ? dossier : std::string();
}

}  // namespace services
