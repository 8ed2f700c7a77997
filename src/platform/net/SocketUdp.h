#pragma once
// Non-blocking UDP sockets driven by the message loop. A datagram waiting is
// reported by SurLecture, and a failed send by SurErreur, always from the loop
// on its thread, never from inside the operation that caused it: a handler may
// close or free the socket it is told about.
//
// Under the loopback guard (VR_LOOPBACK_ONLY=1), every datagram goes to
// 127.0.0.1 on the port asked, whatever the address asked, a broadcast
// included; nothing binds outside 127.0.0.0/8 (the any-address binds
// 127.0.0.1), and broadcast stays disabled on the socket. Without the guard,
// broadcast is enabled when the socket opens.
//
// States: closed (fd_ < 0), open (bound, watched by the loop). generation_
// changes at every opening and closing, so that a report posted for one
// opening is dropped once the socket was closed or opened again.
// The socket must be destroyed before its loop.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/loop/BoucleMessages.h"
#include "platform/net/SocketTcp.h"

namespace net {

class TSocketUdp;
using TSurSocketUdp = std::function<void(TSocketUdp& socket)>;
// errno of the failure.
using TSurErreurSocketUdp = std::function<void(TSocketUdp& socket, TEvenementErreur evenement, int code)>;

class TSocketUdp {
 public:
  explicit TSocketUdp(TBoucleMessages& boucle);
  ~TSocketUdp();  // closes; what was still to be reported is dropped
  TSocketUdp(const TSocketUdp&) = delete;
  TSocketUdp& operator=(const TSocketUdp&) = delete;

  // Binds the address (port 0: an ephemeral port, see Port()), closing any
  // current socket first. False on failure, errno kept (EADDRNOTAVAIL for an
  // address the guard forbids).
  bool Ouvrir(const sockaddr_in& locale);
  // Closes now; safe to call twice.
  void Fermer();

  bool Actif() const { return fd_ >= 0; }
  int Handle() const { return fd_; }  // -1 when closed
  std::uint16_t Port() const;         // host order, 0 when closed
  sockaddr_in AdresseLocale() const;
  // Whether the socket may send to a broadcast address.
  bool DiffusionActivee() const;
  // Where a datagram asked for `destination` goes: 127.0.0.1 under the guard.
  static sockaddr_in DestinationEffective(const sockaddr_in& destination);

  // Sends one datagram to DestinationEffective(destination). Answers the bytes
  // sent, or -1 with errno. A datagram the kernel has no room for is dropped
  // without a report (EAGAIN); any other failure is also reported by
  // SurErreur(Envoi) from the loop.
  std::int32_t EnvoyerVers(const void* source, std::int32_t n, const sockaddr_in& destination);
  // Takes the next datagram: its bytes, cut to n, and its sender. Answers the
  // bytes taken (0 for an empty datagram), or -1 when none waits (errno
  // EAGAIN) or on a failure.
  std::int32_t RecevoirDe(void* destination, std::int32_t n, sockaddr_in& expediteur);

  // SurLecture comes again from the loop as long as a datagram waits.
  TSurSocketUdp SurLecture;
  TSurErreurSocketUdp SurErreur;
  void* Donnee = nullptr;  // the owner's tag

 private:
  void Evenement(std::uint32_t evenements);
  void Message(const TMessage& message);

  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;  // carries the send failures reported later from the loop
  std::shared_ptr<bool> vivant_;  // false once destroyed, for the callers up the stack
  int fd_ = -1;
  std::uint64_t generation_ = 0;
};

// Whether the IPv4 address is one of this computer's: any 127.0.0.0/8 address,
// or the address of one of its interfaces.
bool AdresseDeCetOrdinateur(const in_addr& adresse);

}  // namespace net
