#pragma once
// Non-blocking TCP sockets driven by the message loop. Every event (connected,
// readable, writable, closed, accepted, error) is a call made from the loop on
// its thread, never from inside the operation that caused it: a handler may
// close or free the socket it is told about.
//
// When VR_LOOPBACK_ONLY=1 is set, nothing connects or listens outside
// 127.0.0.0/8: such an operation fails as if the address were unreachable.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/loop/BoucleMessages.h"
#include "platform/net/SocketOctets.h"
#include "platform/rtl/Chaine.h"

namespace net {

// What went wrong, as the transport reports it to the user.
enum class TEvenementErreur : std::uint8_t {
  Generale,
  Envoi,
  Lecture,
  Connexion,
  Deconnexion,
  Acceptation,
};

class TSocketTcp;
using TSurSocket = std::function<void(TSocketTcp& socket)>;
// errno of the failure.
using TSurErreurSocket = std::function<void(TSocketTcp& socket, TEvenementErreur evenement, int code)>;

// One TCP connection: an outgoing one (Connecter) or one a listener accepted.
class TSocketTcp : public ISocketOctets {
 public:
  explicit TSocketTcp(TBoucleMessages& boucle);
  ~TSocketTcp() override;  // closes without firing SurDeconnexion
  TSocketTcp(const TSocketTcp&) = delete;
  TSocketTcp& operator=(const TSocketTcp&) = delete;

  // Starts a non-blocking connection; SurConnexion or SurErreur(Connexion)
  // follows from the loop. False when it cannot even start (guard, no socket).
  bool Connecter(const sockaddr_in& serveur);
  // Closes now; SurDeconnexion is fired later from the loop when the socket
  // was connected. Safe to call twice.
  void Fermer();

  int Handle() const { return fd_; }  // -1 when closed
  bool Connecte() const { return connecte_; }
  sockaddr_in AdresseDistante() const { return distante_; }
  sockaddr_in AdresseLocale() const;

  // Until set, a connecting socket reports only connection, closing and
  // errors; readable and writable events follow once it is true.
  void DefinirLectureEcriture(bool actives);

  // ISocketOctets: non-blocking; Envoyer answers 0 when the kernel buffer is
  // full (SurEcriture follows when room comes back).
  std::int32_t OctetsEnAttente() override;
  std::int32_t Recevoir(void* destination, std::int32_t n) override;
  std::int32_t Envoyer(const void* source, std::int32_t n) override;

  TSurSocket SurConnexion, SurLecture, SurEcriture, SurDeconnexion;
  TSurErreurSocket SurErreur;
  void* Donnee = nullptr;  // the owner's tag (the transport keeps its record here)

 private:
  friend class TSocketServeurTcp;
  void Adopter(int fd, const sockaddr_in& distante);
  void Surveiller();
  void Evenement(std::uint32_t evenements);

  TBoucleMessages& boucle_;
  int fd_ = -1;
  bool connecte_ = false;
  bool enConnexion_ = false;
  bool lectureEcriture_ = true;
  sockaddr_in distante_{};
};

// A listening socket. Each accepted connection is handed to SurAcceptation,
// which takes it over (with lecture/écriture already active).
class TSocketServeurTcp {
 public:
  explicit TSocketServeurTcp(TBoucleMessages& boucle);
  ~TSocketServeurTcp();
  TSocketServeurTcp(const TSocketServeurTcp&) = delete;
  TSocketServeurTcp& operator=(const TSocketServeurTcp&) = delete;

  // Port 0 takes an ephemeral port (see Port()). False on failure, errno kept.
  bool Ecouter(const sockaddr_in& locale, int attente = 128);
  void Fermer();
  bool Actif() const { return fd_ >= 0; }
  std::uint16_t Port() const;  // host order

  std::function<void(std::unique_ptr<TSocketTcp> connexion)> SurAcceptation;
  std::function<void(TEvenementErreur evenement, int code)> SurErreur;

 private:
  void Accepter();

  TBoucleMessages& boucle_;
  int fd_ = -1;
};

// Whether the loopback guard lets this address be reached.
bool AdresseAtteignable(const sockaddr_in& adresse);
bool GardeBoucleLocale();

// Name and service resolution (blocking, IPv4 only).
std::optional<in_addr> ResoudreNomHote(const String& nom);
// Port in host order of a service ("tcp" or "udp"), none when unknown.
std::optional<std::uint16_t> ResoudreService(const String& nom, const char* protocole);
// The host name of an address, or its dotted text when none is known.
String NomHoteInverse(const in_addr& adresse);

}  // namespace net
