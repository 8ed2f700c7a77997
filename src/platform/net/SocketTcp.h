#pragma once
// Non-blocking TCP sockets driven by the message loop. Every event (connected,
// readable, writable, closed, accepted, error) is a call made from the loop on
// its thread, never from inside the operation that caused it: a handler may
// close or free the socket it is told about.
//
// A connected socket ends with exactly one SurDeconnexion, whatever ended it
// (the peer's close, a reset, Fermer), unless it is destroyed first: the
// destructor closes without a word. A reset is a disconnection, not an error.
// Sockets and listeners must be destroyed before their loop.
//
// When VR_LOOPBACK_ONLY=1 is set, nothing connects or listens outside
// 127.0.0.0/8: such an operation fails as if the address were unreachable.
#include <netinet/in.h>
#include <sys/socket.h>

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

  // Starts a non-blocking connection (closing any current one first);
  // SurConnexion or SurErreur(Connexion) follows from the loop. False when it
  // cannot even start (guard, no socket), errno kept; then nothing follows.
  bool Connecter(const sockaddr_in& serveur);
  // Closes now; SurDeconnexion is fired later from the loop when the socket
  // was connected. A connection still being made is dropped silently. Safe to
  // call twice.
  void Fermer();

  int Handle() const { return fd_; }  // -1 when closed
  bool Connecte() const { return connecte_; }
  sockaddr_in AdresseDistante() const { return distante_; }
  sockaddr_in AdresseLocale() const;

  // Until set, a connecting socket reports only connection, closing and
  // errors; readable and writable events follow once it is true. Data the
  // peer sent meanwhile waits in the kernel and is reported then, unless the
  // peer has closed by that time: the close is reported and the data dropped.
  void DefinirLectureEcriture(bool actives);

  // ISocketOctets: non-blocking. Envoyer answers 0 when the kernel buffer is
  // full; SurEcriture follows once when room comes back after a send that
  // could not take everything, and at no other time. Recevoir answers 0 when
  // nothing waits (the peer's close comes as SurDeconnexion, once the reader
  // has taken what came before it).
  //
  // SurLecture is called when the socket is readable, without asking first
  // how much waits: the reader takes what it wants in one Recevoir, and the
  // loop calls it again at its next pass while more waits.
  std::int32_t OctetsEnAttente() override;
  std::int32_t Recevoir(void* destination, std::int32_t n) override;
  std::int32_t Envoyer(const void* source, std::int32_t n) override;

  TSurSocket SurConnexion, SurLecture, SurEcriture, SurDeconnexion;
  TSurErreurSocket SurErreur;
  void* Donnee = nullptr;  // the owner's tag (the transport keeps its record here)

 private:
  friend class TSocketServeurTcp;
  void Adopter(int fd, const sockaddr_in& distante);
  bool Inscrire();
  std::uint32_t Masque() const;
  void Surveiller();
  void Evenement(std::uint32_t evenements);
  void Message(const TMessage& message);
  void FermerDescripteur();
  void Perdre();

  // States: closed (fd_ < 0, neither flag), connecting (enConnexion_; fd_ is
  // -1 only while an immediate failure waits to be reported), connected
  // (connecte_, fd_ >= 0). tentative_ changes whenever a connection starts or
  // ends, so that a posted report or a callback's return can tell whether the
  // connection it was about is still the current one.
  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;  // carries what is reported later from the loop
  std::shared_ptr<bool> vivant_;  // false once destroyed, for the callers up the stack
  int fd_ = -1;
  bool connecte_ = false;
  bool enConnexion_ = false;
  bool lectureEcriture_ = true;
  bool ecritureAttendue_ = false;  // a send came up short: watch for room
  std::uint32_t masque_ = 0;       // what epoll watches now
  std::uint64_t tentative_ = 0;
  sockaddr_in distante_{};
  std::uint64_t octetsRecus_ = 0;  // by Recevoir, so that an event can tell whether its reader read
  bool finRecue_ = false;          // Recevoir met the end of the stream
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
  // Under the loopback guard, the any-address listens on 127.0.0.1 only.
  bool Ecouter(const sockaddr_in& locale, int attente = 128);
  void Fermer();
  bool Actif() const { return fd_ >= 0; }
  std::uint16_t Port() const;  // host order

  std::function<void(std::unique_ptr<TSocketTcp> connexion)> SurAcceptation;
  // Reported once per episode for a lack of descriptors (EMFILE, ENFILE),
  // which does not close the listener.
  std::function<void(TEvenementErreur evenement, int code)> SurErreur;

  // Out of descriptors, the listener is not watched for this long (on the
  // loop's clock): the waiting connections stay in the kernel's queue instead
  // of waking the loop again and again.
  static constexpr std::uint32_t kPauseDescripteursMs = 200;
  // Whether accepting is paused for a lack of descriptors.
  bool EnPause() const { return enPause_; }

 private:
  void Accepter();
  bool Surveiller();
  void Pauser();

  TBoucleMessages& boucle_;
  std::shared_ptr<bool> vivant_;  // false once destroyed, for Accepter's loop
  int fd_ = -1;
  HWND fenetre_ = 0;     // carries the timer of the pause
  bool enPause_ = false;
  bool signale_ = false;  // the lack of descriptors was reported; cleared by an acceptance
};

// Whether VR_LOOPBACK_ONLY=1 is set now.
bool GardeBoucleLocale();

// The call that takes a connection off a listener (accept4 by default). A
// test puts another in place to make it fail as the system does when
// descriptors run out, which a sanitized process cannot be put through.
using TAccepter = int (*)(int fd, sockaddr* adresse, socklen_t* longueur, int drapeaux);
void DefinirAccepter(TAccepter accepter);
// 127.0.0.0/8, ::1 or an IPv4-mapped 127.0.0.0/8. The address is read as the
// structure of its family (sockaddr_in or sockaddr_in6), which it must hold
// whole; any other family is not loopback.
bool EstBoucleLocale(const sockaddr* adresse);
// Whether the loopback guard lets this address be reached.
bool AdresseAtteignable(const sockaddr_in& adresse);
bool AdresseAtteignable(const sockaddr* adresse);

// Name and service resolution (blocking, IPv4 only).
std::optional<in_addr> ResoudreNomHote(const String& nom);
// Port in host order of a service ("tcp" or "udp"), none when unknown.
std::optional<std::uint16_t> ResoudreService(const String& nom, const char* protocole);
// A port text: digits within 0..65535, else a service name of the protocol.
std::optional<std::uint16_t> ResoudrePort(const String& texte, const char* protocole);
// The host name of an address, or its dotted text when none is known.
String NomHoteInverse(const in_addr& adresse);

}  // namespace net
