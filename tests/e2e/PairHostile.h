#pragma once
// A hostile peer of the server program: a blocking socket from a loopback
// address of its own, that writes frames built by our own transport (or any
// bytes) and reads the messages the server sends back. It speaks only the
// frames, never the session: what it sends is what a test wants the server to
// withstand.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "network/transport/BufferDynamique.h"
#include "network/transport/CommunicationIp.h"

namespace essai_hostile {

using OctetsV = std::vector<std::uint8_t>;

// Builds plain frames and reads the messages of frames received, keeping the
// codes and data of every message whose code it was told of.
class Trameur : public TCommunicationIp {
 public:
  explicit Trameur(std::initializer_list<std::int32_t> codes) {
    Actif = true;  // a reading stops on an inactive communication
    for (std::int32_t code : codes)
      EnregistrerMessage(
          code, "CODE_" + std::to_string(code),
          +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n, const std::uint8_t* o,
              std::int32_t c) {
            static_cast<Trameur*>(d)->recus.push_back({c, OctetsV(o, o + n)});
            return true;
          },
          this, 0, -1);
  }
  ~Trameur() override {
    if (buffer_) buffer_->Liberer();
  }
  String PortCommunication() override { return "0"; }

  OctetsV Trame(std::int32_t origine, std::int32_t code, std::span<const std::uint8_t> donnees = {}) {
    OctetsV trame;
    ConstruireTrame(ConstruireMessage({origine, 0}, code, donnees), trame);
    return trame;
  }
  // Reads what came; the messages of known codes join `recus`.
  void Lire(const std::uint8_t* octets, std::size_t n) {
    buffer_->Ajouter(octets, n);
    LireMessages(*buffer_, sockaddr_in{}, TypeReglageCryptage{});
  }
  std::size_t Nombre(std::int32_t code) const {
    std::size_t k = 0;
    for (const auto& r : recus) k += r.first == code ? 1 : 0;
    return k;
  }

  std::vector<std::pair<std::int32_t, OctetsV>> recus;

 private:
  TBufferDynamique* buffer_ = new TBufferDynamique;
};

class PairHostile {
 public:
  // Connects from `locale` (a 127.x.y.z address) to the server's port.
  PairHostile(const std::string& locale, std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, locale.c_str(), &a.sin_addr);
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &s.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~PairHostile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PairHostile(const PairHostile&) = delete;
  PairHostile& operator=(const PairHostile&) = delete;

  bool Connecte() const { return fd_ >= 0 && !ferme_; }

  // Writes every byte, reading what comes meanwhile so that the server never
  // waits on a full window; false once the server closed the connection.
  bool Envoyer(const OctetsV& octets, Trameur& lecteur) {
    std::size_t envoyes = 0;
    while (envoyes < octets.size()) {
      pollfd p{fd_, POLLIN | POLLOUT, 0};
      if (::poll(&p, 1, 1000) < 0) return false;
      if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
        if (!Recevoir(lecteur)) return false;
      }
      if (p.revents & POLLOUT) {
        const ssize_t n = ::send(fd_, octets.data() + envoyes, octets.size() - envoyes, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          ferme_ = true;
          return false;
        }
        if (n > 0) envoyes += std::size_t(n);
      }
    }
    return true;
  }

  // Reads for up to `ms` or until `fini` holds; false once the server closed.
  template <class Condition>
  bool LireJusqua(Trameur& lecteur, int ms, Condition fini) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!fini()) {
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (reste.count() <= 0) return !ferme_;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, int(reste.count())) > 0 && !Recevoir(lecteur)) return false;
    }
    return !ferme_;
  }

  // The number the server gave this connection (0 when none came in time).
  std::int32_t Numero(Trameur& lecteur, int ms = 10000) {
    LireJusqua(lecteur, ms, [&] { return lecteur.Nombre(CM_ENVOYER_IDENT_CONNEXION) > 0; });
    for (const auto& [code, d] : lecteur.recus)
      if (code == CM_ENVOYER_IDENT_CONNEXION && d.size() == 8)
        return std::int32_t(std::uint32_t(d[4]) | std::uint32_t(d[5]) << 8 | std::uint32_t(d[6]) << 16 |
                            std::uint32_t(d[7]) << 24);
    return 0;
  }

 private:
  bool Recevoir(Trameur& lecteur) {
    std::uint8_t tampon[65536];
    const ssize_t n = ::recv(fd_, tampon, sizeof tampon, MSG_DONTWAIT);
    if (n > 0) {
      lecteur.Lire(tampon, std::size_t(n));
      return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) ferme_ = true;
    return !ferme_;
  }

  int fd_ = -1;
  bool ferme_ = false;
};

}  // namespace essai_hostile
