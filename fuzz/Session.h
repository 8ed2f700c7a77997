#pragma once
// The layout of the inputs of the session target (fuzz/Session.cpp), shared
// with the seeds' writer. An input is the life of one connection to a server
// session: the first byte sets the connection's state before its first frame,
// the rest is a run of messages, each
//   int32 code, uint16 n (both little-endian), then n bytes of data,
// which the target sends as frames under the setting the connection has when
// the message is reached (a handler may switch it to ciphered frames or back).
// A message cut short by the end of the input is sent with the bytes left.
#include <cstdint>
#include <span>

#include "Commun.h"

namespace session_fuzz {

// Bits of the first byte.
// 0-1: the login state: 0 not logged in, 1 the consultation user "CON",
// 2 the modification user "MOD", 3 the administrator "ADM".
inline constexpr std::uint8_t kEtatLogin = 0x03;
// The peer announced itself as a server rather than a desktop client.
inline constexpr std::uint8_t kServeur = 0x04;
// The link is ciphered both ways, as after a good authentication.
inline constexpr std::uint8_t kChiffre = 0x08;
// Every frame waits in the buffer until the end, read in one go; otherwise
// each frame is read as it comes.
inline constexpr std::uint8_t kUneLecture = 0x10;

inline void AjouterMessage(fuzz::Octets& entree, std::int32_t code, std::span<const std::uint8_t> donnees) {
  const auto c = std::uint32_t(code);
  entree.insert(entree.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24),
                               std::uint8_t(donnees.size()), std::uint8_t(donnees.size() >> 8)});
  entree.insert(entree.end(), donnees.begin(), donnees.end());
}

}  // namespace session_fuzz
