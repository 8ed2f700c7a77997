#include "platform/net/SocketTcp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/net/Interne.h"

namespace net {

namespace {

using interne::Appeler;
using interne::FermerSansErrno;

// Reports that Connecter, Fermer and a failed start owe the caller; they go
// through the socket's own window so that they reach it from the loop.
constexpr UINT WM_SOCKET_DECONNECTE = WM_USER + 1;
constexpr UINT WM_SOCKET_ECHEC_CONNEXION = WM_USER + 2;  // wParam errno, lParam tentative

}  // namespace

// --- accepting

namespace {
TAccepter g_accepter = &::accept4;
}  // namespace

void DefinirAccepter(TAccepter accepter) { g_accepter = accepter ? accepter : &::accept4; }

// --- loopback guard

bool GardeBoucleLocale() {
  const char* v = std::getenv("VR_LOOPBACK_ONLY");
  return v && std::strcmp(v, "1") == 0;
}

bool EstBoucleLocale(const sockaddr* adresse) {
  if (adresse->sa_family == AF_INET) {
    sockaddr_in a;
    std::memcpy(&a, adresse, sizeof a);
    return (ntohl(a.sin_addr.s_addr) >> 24) == 127;
  }
  if (adresse->sa_family == AF_INET6) {
    sockaddr_in6 a;
    std::memcpy(&a, adresse, sizeof a);
    if (IN6_IS_ADDR_LOOPBACK(&a.sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&a.sin6_addr) && a.sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

bool AdresseAtteignable(const sockaddr_in& adresse) {
  return !GardeBoucleLocale() || (ntohl(adresse.sin_addr.s_addr) >> 24) == 127;
}

bool AdresseAtteignable(const sockaddr* adresse) { return !GardeBoucleLocale() || EstBoucleLocale(adresse); }

// --- one connection

TSocketTcp::TSocketTcp(TBoucleMessages& boucle) : boucle_(boucle), vivant_(std::make_shared<bool>(true)) {
  fenetre_ = boucle_.CreerFenetre([this, vivant = vivant_](TMessage& m) {
    if (*vivant) Message(m);
  });
}

TSocketTcp::~TSocketTcp() {
  *vivant_ = false;
  FermerDescripteur();
  boucle_.DetruireFenetre(fenetre_);  // drops what was still to be reported
}

void TSocketTcp::FermerDescripteur() {
  if (fd_ >= 0) {
    boucle_.RetirerDescripteur(fd_);
    ::close(fd_);
    fd_ = -1;
  }
  connecte_ = false;
  enConnexion_ = false;
  ecritureAttendue_ = false;
  masque_ = 0;
  ++tentative_;
}

namespace {

// The protocol is one of small asks and answers, and a message leaves in
// pieces of 1 KiB: with Nagle's delay each answer would wait for the peer's
// delayed acknowledgement (some 40 ms per exchange on Linux).
void EnvoyerSansDelai(int fd) {
  const int oui = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
}

}  // namespace

bool TSocketTcp::Connecter(const sockaddr_in& serveur) {
  Fermer();
  if (!AdresseAtteignable(serveur)) {
    errno = ENETUNREACH;
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  EnvoyerSansDelai(fd);
  // An interrupted non-blocking connect goes on in the background, as with EINPROGRESS.
  const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&serveur), sizeof serveur);
  const int erreur = r == 0 ? 0 : errno;
  fd_ = fd;
  distante_ = serveur;
  enConnexion_ = true;
  ++tentative_;
  if (erreur != 0 && erreur != EINPROGRESS && erreur != EINTR) {
    // Failed at once: the failure is still reported from the loop.
    ::close(fd_);
    fd_ = -1;
    boucle_.PosterMessage(fenetre_, WM_SOCKET_ECHEC_CONNEXION, WPARAM(erreur), LPARAM(tentative_));
    return true;
  }
  // Connected at once or not, completion is seen as writability.
  if (!Inscrire()) {
    const int e = errno;
    FermerDescripteur();
    errno = e;
    return false;
  }
  return true;
}

void TSocketTcp::Adopter(int fd, const sockaddr_in& distante) {
  Fermer();
  EnvoyerSansDelai(fd);
  fd_ = fd;
  distante_ = distante;
  connecte_ = true;
  lectureEcriture_ = true;
  ++tentative_;
  if (!Inscrire()) FermerDescripteur();
}

bool TSocketTcp::Inscrire() {
  masque_ = Masque();
  return boucle_.AjouterDescripteur(fd_, masque_, [this, vivant = vivant_](int, std::uint32_t evenements) {
    if (*vivant) Evenement(evenements);
  });
}

void TSocketTcp::Fermer() {
  const bool etaitConnecte = connecte_;
  if (fd_ < 0 && !enConnexion_) return;
  FermerDescripteur();
  if (etaitConnecte) boucle_.PosterMessage(fenetre_, WM_SOCKET_DECONNECTE);
}

std::uint32_t TSocketTcp::Masque() const {
  if (enConnexion_) return EPOLLOUT;
  // The peer's close is watched even while reads are off, without watching
  // the data itself, which would be reported again and again unread.
  std::uint32_t masque = EPOLLRDHUP;
  if (lectureEcriture_) masque |= EPOLLIN | (ecritureAttendue_ ? EPOLLOUT : 0u);
  return masque;
}

void TSocketTcp::Surveiller() {
  if (fd_ < 0) return;
  const std::uint32_t masque = Masque();
  if (masque == masque_) return;
  masque_ = masque;
  boucle_.ModifierDescripteur(fd_, masque);
}

void TSocketTcp::DefinirLectureEcriture(bool actives) {
  lectureEcriture_ = actives;
  Surveiller();
}

void TSocketTcp::Message(const TMessage& m) {
  if (m.Msg == WM_SOCKET_DECONNECTE) {
    Appeler(SurDeconnexion, *this);
  } else if (m.Msg == WM_SOCKET_ECHEC_CONNEXION) {
    // Dropped when Fermer or another Connecter came in between.
    if (!enConnexion_ || fd_ >= 0 || std::uint64_t(m.LParam) != tentative_) return;
    FermerDescripteur();
    Appeler(SurErreur, *this, TEvenementErreur::Connexion, int(m.WParam));
  }
}

void TSocketTcp::Perdre() {
  FermerDescripteur();
  Appeler(SurDeconnexion, *this);
}

void TSocketTcp::Evenement(std::uint32_t evenements) {
  // A callback may free this socket, close it or start another connection:
  // after each one, go on only if the same connection is still here.
  const std::shared_ptr<bool> vivant = vivant_;
  const std::uint64_t tentative = tentative_;
  auto inchange = [&] { return *vivant && tentative_ == tentative; };

  if (enConnexion_) {
    if (!(evenements & (EPOLLOUT | EPOLLERR | EPOLLHUP))) return;
    int erreur = 0;
    socklen_t l = sizeof erreur;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &erreur, &l) != 0) erreur = errno;
    if (erreur == 0 && (evenements & EPOLLHUP)) erreur = ECONNREFUSED;
    if (erreur != 0) {
      FermerDescripteur();
      Appeler(SurErreur, *this, TEvenementErreur::Connexion, erreur);
      return;
    }
    enConnexion_ = false;
    connecte_ = true;
    Surveiller();
    Appeler(SurConnexion, *this);
    return;  // what else is ready is reported on the next round, under the new mask
  }
  if (!connecte_) return;
  if (evenements & EPOLLERR) {  // a reset: what was unread is gone
    Perdre();
    return;
  }
  // Room is owed to the caller only while it may hear of it: with reads and
  // writes off, the wait carries over until they come back.
  if (lectureEcriture_ && (evenements & EPOLLOUT) && ecritureAttendue_) {
    ecritureAttendue_ = false;
    Surveiller();
    Appeler(SurEcriture, *this);
    if (!inchange()) return;
  }
  bool fin = evenements & (EPOLLRDHUP | EPOLLHUP);
  if (lectureEcriture_ && (evenements & (EPOLLIN | EPOLLRDHUP | EPOLLHUP))) {
    if (!fin) {
      // The reader is called at once: it reads what it wants in one call,
      // without a count asked of the kernel before each read.
      const std::uint64_t avant = octetsRecus_;
      finRecue_ = false;
      if (SurLecture) {
        Appeler(SurLecture, *this);
        if (!inchange()) return;
      }
      if (finRecue_) {
        fin = true;
      } else if (octetsRecus_ == avant) {
        // Readable and nothing taken: either the reader holds back (it is
        // brought back at the next pass), or this is the end of the stream,
        // in case the peer's close came without its own flag.
        char octet;
        ssize_t n;
        do {
          n = ::recv(fd_, &octet, 1, MSG_PEEK | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        fin = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
      }
    } else {
      const std::int32_t attente = OctetsEnAttente();
      if (attente > 0 && SurLecture) {
        Appeler(SurLecture, *this);
        if (!inchange()) return;
        // The peer is gone but spoke first: while the reader makes progress the
        // loop brings it back for the rest; a reader that takes nothing would
        // keep the end from ever being seen, so the rest is dropped.
        const std::int32_t reste = OctetsEnAttente();
        if (reste > 0 && reste < attente) return;
      }
    }
  }
  if (fin) Perdre();
}

sockaddr_in TSocketTcp::AdresseLocale() const {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (fd_ >= 0) ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
  return a;
}

std::int32_t TSocketTcp::OctetsEnAttente() {
  if (fd_ < 0 || !connecte_) return -1;
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0) return -1;
  return n;
}

std::int32_t TSocketTcp::Recevoir(void* destination, std::int32_t n) {
  if (fd_ < 0 || !connecte_) {
    errno = ENOTCONN;
    return -1;
  }
  if (n <= 0) return 0;
  ssize_t lus;
  do {
    lus = ::recv(fd_, destination, std::size_t(n), MSG_DONTWAIT);
  } while (lus < 0 && errno == EINTR);
  if (lus < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  if (lus == 0) finRecue_ = true;
  octetsRecus_ += std::uint64_t(lus);
  return std::int32_t(lus);
}

std::int32_t TSocketTcp::Envoyer(const void* source, std::int32_t n) {
  if (fd_ < 0 || !connecte_) {
    errno = ENOTCONN;
    return -1;
  }
  if (n <= 0) return 0;
  ssize_t pris;
  do {
    pris = ::send(fd_, source, std::size_t(n), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (pris < 0 && errno == EINTR);
  if (pris < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;  // the loop reports the loss
  if (pris < n) {
    ecritureAttendue_ = true;
    Surveiller();
  }
  return pris < 0 ? 0 : std::int32_t(pris);
}

// --- listening

TSocketServeurTcp::TSocketServeurTcp(TBoucleMessages& boucle)
    : boucle_(boucle), vivant_(std::make_shared<bool>(true)) {
  fenetre_ = boucle_.CreerFenetre([this, vivant = vivant_](TMessage& m) {
    if (!*vivant || m.Msg != WM_TIMER) return;
    boucle_.KillTimer(fenetre_, m.WParam);
    if (!enPause_ || fd_ < 0) return;
    enPause_ = false;
    if (!Surveiller()) return;
    Accepter();
  });
}

TSocketServeurTcp::~TSocketServeurTcp() {
  *vivant_ = false;
  Fermer();
  boucle_.DetruireFenetre(fenetre_);
}

bool TSocketServeurTcp::Surveiller() {
  return boucle_.AjouterDescripteur(fd_, EPOLLIN, [this, vivant = vivant_](int, std::uint32_t) {
    if (*vivant) Accepter();
  });
}

void TSocketServeurTcp::Pauser() {
  enPause_ = true;
  boucle_.RetirerDescripteur(fd_);
  boucle_.SetTimer(fenetre_, 1, kPauseDescripteursMs);
}

bool TSocketServeurTcp::Ecouter(const sockaddr_in& locale, int attente) {
  Fermer();
  sockaddr_in adresse = locale;
  if (GardeBoucleLocale()) {
    if (adresse.sin_addr.s_addr == htonl(INADDR_ANY)) {
      adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else if (!AdresseAtteignable(adresse)) {
      errno = EADDRNOTAVAIL;
      return false;
    }
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int oui = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(fd, attente) != 0) {
    FermerSansErrno(fd);
    return false;
  }
  fd_ = fd;
  if (!Surveiller()) {
    fd_ = -1;
    FermerSansErrno(fd);
    return false;
  }
  return true;
}

void TSocketServeurTcp::Fermer() {
  if (enPause_) boucle_.KillTimer(fenetre_, 1);
  enPause_ = false;
  signale_ = false;
  if (fd_ < 0) return;
  boucle_.RetirerDescripteur(fd_);
  ::close(fd_);
  fd_ = -1;
}

std::uint16_t TSocketServeurTcp::Port() const {
  if (fd_ < 0) return 0;
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l) != 0) return 0;
  return ntohs(a.sin_port);
}

void TSocketServeurTcp::Accepter() {
  // SurAcceptation may close or free the listener.
  const std::shared_ptr<bool> vivant = vivant_;
  const int fd = fd_;
  while (*vivant && fd_ >= 0 && fd_ == fd) {
    sockaddr_in distante{};
    socklen_t l = sizeof distante;
    const int connexion = g_accepter(fd_, reinterpret_cast<sockaddr*>(&distante), &l, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connexion < 0) {
      // A peer that gave up before being accepted is no failure of ours.
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      const int erreur = errno;
      if (erreur == EMFILE || erreur == ENFILE || erreur == ENOBUFS || erreur == ENOMEM) {
        // The connection stays queued; watching the listener meanwhile would
        // wake the loop at once for the same failure.
        Pauser();
        if (signale_) return;
        signale_ = true;
      }
      Appeler(SurErreur, TEvenementErreur::Acceptation, erreur);
      return;
    }
    signale_ = false;
    auto socket = std::make_unique<TSocketTcp>(boucle_);
    socket->Adopter(connexion, distante);
    Appeler(SurAcceptation, std::move(socket));
  }
}

// --- resolution

std::optional<in_addr> ResoudreNomHote(const String& nom) {
  if (nom.empty()) return std::nullopt;
  addrinfo indices{};
  indices.ai_family = AF_INET;
  indices.ai_socktype = SOCK_STREAM;
  addrinfo* resultat = nullptr;
  if (::getaddrinfo(Cp1252VersUtf8(nom).c_str(), nullptr, &indices, &resultat) != 0 || !resultat)
    return std::nullopt;
  std::optional<in_addr> adresse;
  for (addrinfo* r = resultat; r && !adresse; r = r->ai_next) {
    if (r->ai_family != AF_INET || r->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in a;
    std::memcpy(&a, r->ai_addr, sizeof a);
    adresse = a.sin_addr;
  }
  ::freeaddrinfo(resultat);
  return adresse;
}

std::optional<std::uint16_t> ResoudreService(const String& nom, const char* protocole) {
  if (nom.empty()) return std::nullopt;
  servent service{};
  servent* trouve = nullptr;
  char tampon[1024];
  if (::getservbyname_r(Cp1252VersUtf8(nom).c_str(), protocole, &service, tampon, sizeof tampon, &trouve) != 0 ||
      !trouve)
    return std::nullopt;
  return ntohs(std::uint16_t(trouve->s_port));
}

std::optional<std::uint16_t> ResoudrePort(const String& texte, const char* protocole) {
  if (!texte.empty() && texte.size() <= 5 &&
      std::all_of(texte.begin(), texte.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const unsigned long port = std::stoul(texte);
    if (port <= 65535) return std::uint16_t(port);
    return std::nullopt;
  }
  return ResoudreService(texte, protocole);
}

String NomHoteInverse(const in_addr& adresse) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr = adresse;
  char nom[NI_MAXHOST];
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, nom, sizeof nom, nullptr, 0, NI_NAMEREQD) == 0)
    return Utf8VersCp1252(nom);
  char texte[INET_ADDRSTRLEN];
  if (!::inet_ntop(AF_INET, &adresse, texte, sizeof texte)) return String();
  return String(texte);
}

}  // namespace net
