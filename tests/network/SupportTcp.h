#pragma once
// What the TCP transport tests share: messages and frames built by hand,
// frames taken apart with zlib itself, and a peer on 127.0.0.1 that stands
// for the other side of a connection.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "network/transport/BlackListe.h"
#include "network/transport/CommunicationIp.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/net/SocketTcp.h"
#include "support/Boucle.h"

namespace tcp_test {

using OctetsV = std::vector<std::uint8_t>;

// A black-list that only counts the reports it is given.
struct BlackListeTest : TClassBlackListageClientServeur {
  int signalements = 0;
  void Signaler(const String&, const String&, bool, const String&) override { ++signalements; }
};

// A message a transport under test handed to its socket, with its addressee.
struct EnvoiCapture {
  TypeInfosEchange destinataire;
  OctetsV message;
};

// A message: byte 1, byte 0, int32 code, int32 number, byte kind, int32 n, data.
inline OctetsV MessageBrut(std::int32_t code, std::int32_t numero, std::uint8_t genre, const OctetsV& donnees) {
  OctetsV m(15, 0);
  m[0] = 1;
  std::memcpy(m.data() + 2, &code, 4);
  std::memcpy(m.data() + 6, &numero, 4);
  m[10] = genre;
  const std::int32_t n = std::int32_t(donnees.size());
  std::memcpy(m.data() + 11, &n, 4);
  m.insert(m.end(), donnees.begin(), donnees.end());
  return m;
}

// A mode-1 frame of the message, compressed by zlib directly.
inline OctetsV Trame(const OctetsV& message) {
  uLongf n = compressBound(uLong(message.size()));
  OctetsV c(n);
  compress2(c.data(), &n, message.data(), uLong(message.size()), 9);
  c.resize(n);
  OctetsV t = {1, 1, 0, 0, 0, 0};
  const std::int32_t l = std::int32_t(c.size());
  std::memcpy(t.data() + 2, &l, 4);
  t.insert(t.end(), c.begin(), c.end());
  return t;
}

// The messages of the whole mode-1 frames at the front of `flux`; what is
// left is a partial frame.
inline std::vector<OctetsV> Messages(const OctetsV& flux) {
  std::vector<OctetsV> messages;
  std::size_t pos = 0;
  while (flux.size() - pos >= 6) {
    std::int32_t l;
    std::memcpy(&l, flux.data() + pos + 2, 4);
    if (flux[pos] != 1 || flux[pos + 1] != 1 || l < 0 || flux.size() - pos - 6 < std::size_t(l)) break;
    OctetsV m(1 << 16);
    uLongf n = uLongf(m.size());
    int r = uncompress(m.data(), &n, flux.data() + pos + 6, uLong(l));
    if (r == Z_BUF_ERROR) {
      m.resize(15 + 0xA00000);
      n = uLongf(m.size());
      r = uncompress(m.data(), &n, flux.data() + pos + 6, uLong(l));
    }
    if (r != Z_OK) break;
    m.resize(n);
    messages.push_back(std::move(m));
    pos += 6 + std::size_t(l);
  }
  return messages;
}

inline std::int32_t CodeDe(const OctetsV& message) {
  std::int32_t c;
  std::memcpy(&c, message.data() + 2, 4);
  return c;
}
inline OctetsV DonneesDe(const OctetsV& message) { return OctetsV(message.begin() + 15, message.end()); }

inline sockaddr_in Bouclage(std::uint16_t port = 0) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Runs the loop until the condition holds, at most a few seconds of real time.
inline bool Pomper(TBoucleMessages& boucle, const std::function<bool()>& condition) {
  return test_boucle::Pomper(boucle, condition, std::chrono::seconds(5));
}
using test_boucle::Tourner;

// The other end of one connection, listening on an ephemeral loopback port.
// It reads everything it is sent unless told to stop reading.
class PairFactice {
 public:
  explicit PairFactice(TBoucleMessages& boucle) : ecoute_(boucle) {
    ecoute_.SurAcceptation = [this](std::unique_ptr<net::TSocketTcp> s) {
      connexion = std::move(s);
      // A tiny receive window would stall the writer on the kernel's
      // zero-window probes once reading starts; the default one is kept.
      if (!lire) connexion->DefinirLectureEcriture(false);
      connexion->SurLecture = [this](net::TSocketTcp& c) {
        std::uint8_t tampon[65536];
        for (std::int32_t n; (n = c.Recevoir(tampon, sizeof tampon)) > 0;) recu.insert(recu.end(), tampon, tampon + n);
        if (!surMessage) return;
        const auto messages = Messages(recu);
        for (; traites_ < messages.size(); ++traites_) surMessage(messages[traites_]);
      };
      connexion->SurDeconnexion = [this](net::TSocketTcp&) { ferme = true; };
    };
    ecoute_.Ecouter(Bouclage());
  }
  ~PairFactice() {
    connexion.reset();
    ecoute_.Fermer();
  }

  std::uint16_t Port() const { return ecoute_.Port(); }
  void Envoyer(const OctetsV& octets) {
    std::size_t fait = 0;
    while (fait < octets.size()) {
      const std::int32_t n = connexion->Envoyer(octets.data() + fait, std::int32_t(octets.size() - fait));
      if (n <= 0) break;
      fait += std::size_t(n);
    }
  }
  std::vector<OctetsV> MessagesRecus() const { return Messages(recu); }

  bool lire = true;  // set before the connection comes
  std::unique_ptr<net::TSocketTcp> connexion;
  OctetsV recu;
  bool ferme = false;
  // Called once for each whole message received, in order.
  std::function<void(const OctetsV& message)> surMessage;

 private:
  std::size_t traites_ = 0;
  net::TSocketServeurTcp ecoute_;
};

}  // namespace tcp_test
