/*
 * Sends and receives IPv4 datagrams on a non-blocking socket watched by the message loop. Ouvrir
 * binds and registers the descriptor, Evenement turns readiness into SurLecture or SurErreur, and
 * a failed send is posted to the socket's own window so that Message reports it later. A
 * generation number, raised when a socket opens or closes, tells a report about an earlier
 * descriptor from one about the current one.
 */
#include "platform/net/SocketUdp.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/net/Interne.h"

namespace net {

namespace {

using interne::Appeler;
using interne::FermerSansErrno;

constexpr UINT WM_SOCKET_ECHEC_ENVOI = WM_USER + 1;  // wParam errno, lParam generation

}  // namespace

TSocketUdp::TSocketUdp(TBoucleMessages& boucle) : boucle_(boucle), vivant_(std::make_shared<bool>(true)) {
  // The lambda holds its own share of the flag, so it can still test it once the socket is gone.
  fenetre_ = boucle_.CreerFenetre([this, vivant = vivant_](TMessage& m) {
    if (*vivant) Message(m);
  });
}

TSocketUdp::~TSocketUdp() {
  *vivant_ = false;
  Fermer();
  boucle_.DetruireFenetre(fenetre_);
}

bool TSocketUdp::Ouvrir(const sockaddr_in& locale) {
  Fermer();
  sockaddr_in adresse = locale;
  adresse.sin_family = AF_INET;
  const bool garde = GardeBoucleLocale();
  if (garde) {
    if (adresse.sin_addr.s_addr == htonl(INADDR_ANY)) {
      adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else if (!AdresseAtteignable(adresse)) {
      errno = EADDRNOTAVAIL;
      return false;
    }
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int diffusion = garde ? 0 : 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &diffusion, sizeof diffusion) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
      !boucle_.AjouterDescripteur(fd, EPOLLIN, [this, vivant = vivant_](int, std::uint32_t evenements) {
        if (*vivant) Evenement(evenements);
      })) {
    // fd_ is set only after all three steps succeed, so a failure leaves the object closed.
    FermerSansErrno(fd);
    return false;
  }
  fd_ = fd;
  ++generation_;
  return true;
}

void TSocketUdp::Fermer() {
  if (fd_ < 0) return;
  // Unregistered while the number still names this socket: after close the kernel may give it to
  // another descriptor.
  boucle_.RetirerDescripteur(fd_);
  ::close(fd_);
  fd_ = -1;
  ++generation_;
}

std::uint16_t TSocketUdp::Port() const { return fd_ < 0 ? 0 : ntohs(AdresseLocale().sin_port); }

sockaddr_in TSocketUdp::AdresseLocale() const {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (fd_ >= 0) ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
  return a;
}

bool TSocketUdp::DiffusionActivee() const {
  int valeur = 0;
  socklen_t l = sizeof valeur;
  return fd_ >= 0 && ::getsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &valeur, &l) == 0 && valeur != 0;
}

sockaddr_in TSocketUdp::DestinationEffective(const sockaddr_in& destination) {
  sockaddr_in effective = destination;
  if (GardeBoucleLocale()) {
    effective.sin_family = AF_INET;
    effective.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  return effective;
}

std::int32_t TSocketUdp::EnvoyerVers(const void* source, std::int32_t n, const sockaddr_in& destination) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  const sockaddr_in effective = DestinationEffective(destination);
  ssize_t envoyes;
  do {
    // A negative n is sent as 0, which still makes a datagram, an empty one.
    envoyes = ::sendto(fd_, source, std::size_t(n < 0 ? 0 : n), MSG_DONTWAIT | MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&effective), sizeof effective);
  } while (envoyes < 0 && errno == EINTR);
  if (envoyes >= 0) return std::int32_t(envoyes);
  const int erreur = errno;
  // A full buffer is told by the return value alone; other failures are also posted with their
  // generation.
  if (erreur != EAGAIN && erreur != EWOULDBLOCK)
    boucle_.PosterMessage(fenetre_, WM_SOCKET_ECHEC_ENVOI, WPARAM(erreur), LPARAM(generation_));
  errno = erreur;
  return -1;
}

std::int32_t TSocketUdp::RecevoirDe(void* destination, std::int32_t n, sockaddr_in& expediteur) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  sockaddr_in de{};
  socklen_t l = sizeof de;
  ssize_t recus;
  do {
    recus = ::recvfrom(fd_, destination, std::size_t(n < 0 ? 0 : n), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&de),
                       &l);
  } while (recus < 0 && errno == EINTR);
  // expediteur is written only on success, and 0 means an empty datagram, not an end.
  if (recus < 0) return -1;
  expediteur = de;
  return std::int32_t(recus);
}

void TSocketUdp::Message(const TMessage& m) {
  if (m.Msg != WM_SOCKET_ECHEC_ENVOI) return;
  // Dropped when the socket was closed or opened again since.
  if (fd_ < 0 || std::uint64_t(m.LParam) != generation_) return;
  Appeler(SurErreur, *this, TEvenementErreur::Envoi, int(m.WParam));
}

void TSocketUdp::Evenement(std::uint32_t evenements) {
  const std::shared_ptr<bool> vivant = vivant_;
  const std::uint64_t generation = generation_;
  if (evenements & EPOLLERR) {
    int erreur = 0;
    socklen_t l = sizeof erreur;
    // Reading SO_ERROR also clears it, so the same error is not found again at the next event.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &erreur, &l) != 0) erreur = errno;
    if (erreur != 0) {
      Appeler(SurErreur, *this, TEvenementErreur::Lecture, erreur);
      // The flag comes first: if the handler freed the socket, generation_ can no longer be read.
      if (!*vivant || generation_ != generation) return;
    }
  }
  if (!(evenements & EPOLLIN)) return;
  if (SurLecture) {
    Appeler(SurLecture, *this);
    return;
  }
  // Nobody reads: a waiting datagram would bring the loop back at once, forever.
  char octet;
  sockaddr_in expediteur;
  // One byte is enough, since recvfrom discards the rest of a longer datagram; empty ones answer 0
  // and keep the loop going.
  while (RecevoirDe(&octet, 1, expediteur) >= 0) {
  }
}

bool AdresseDeCetOrdinateur(const in_addr& adresse) {
  if ((ntohl(adresse.s_addr) >> 24) == 127) return true;
  ifaddrs* liste = nullptr;
  if (::getifaddrs(&liste) != 0) return false;
  bool trouvee = false;
  for (ifaddrs* i = liste; i && !trouvee; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    sockaddr_in a;
    std::memcpy(&a, i->ifa_addr, sizeof a);
    trouvee = a.sin_addr.s_addr == adresse.s_addr;
  }
  ::freeifaddrs(liste);
  return trouvee;
}

}  // namespace net
