#pragma once
// Driving the message loop from a test that waits on real sockets: the bounds
// turn a lost event into a failure instead of a hang, never into a timing check.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/loop/BoucleMessages.h"

namespace test_boucle {

inline sockaddr_in Adresse(const char* ip, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

inline std::string Texte(const sockaddr_in& a) {
  char t[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, t, sizeof t);
  return t;
}

// Runs the loop until the condition holds.
inline bool Pomper(TBoucleMessages& boucle, const std::function<bool()>& condition,
                   std::chrono::seconds borne = std::chrono::seconds(20)) {
  const auto fin = std::chrono::steady_clock::now() + borne;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(5);
  }
  return true;
}

// Runs the loop for a moment of real time, so that bytes in flight on the
// loopback arrive: for checks that something did not happen. Answers how many
// messages and notifications it handled.
inline int Tourner(TBoucleMessages& boucle, int ms = 50) {
  int n = 0;
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < fin) {
    const int traites = boucle.TraiterMessages();
    n += traites;
    if (traites == 0) boucle.AttendreEvenement(5);
  }
  return n;
}

}  // namespace test_boucle
