#pragma once
// What a byte buffer needs of a connected socket: how many bytes wait, and a
// non-blocking receive and send. The TCP sockets implement it; tests give
// sockets that take a chosen number of bytes.
#include <cstdint>

class ISocketOctets {
 public:
  virtual ~ISocketOctets() = default;
  // Bytes ready to be received now; 0 or less when none.
  virtual std::int32_t OctetsEnAttente() = 0;
  // Bytes received, or -1 on an error.
  virtual std::int32_t Recevoir(void* destination, std::int32_t n) = 0;
  // Bytes the socket took (possibly fewer than n), or -1 on an error.
  virtual std::int32_t Envoyer(const void* source, std::int32_t n) = 0;
};
