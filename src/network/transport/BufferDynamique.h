#pragma once
// The bytes a connection has received and not yet read, or has yet to send:
// a chain of chunks, one per socket read, read across chunk boundaries without
// copying them together.
//
// Invariants:
//  1. The bytes available are those of chunks_[lecture_..] less `offset_` bytes
//     of chunks_[lecture_]; 0 <= offset_ <= chunks_[lecture_].size().
//  2. No chunk is empty.
//  3. A read that cannot be completed consumes nothing.
//  4. Chunks before the read position are released only by Valider or Vider,
//     so Restaurer can go back to a mark among them.
//  5. total_ is the size of all chunks; a position's `avant` counts the bytes
//     before it, so Disponible() = total_ - lecture_.avant, without a walk.
// States: no mark, or a mark (chunk, offset) at or before the read position.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "kernel/objects/Objet.h"

class ISocketOctets;

class TBufferDynamique : public TObject {
  VR_CLASSE(TBufferDynamique, TObject)
  TBufferDynamique() = default;

  // A socket event may hold the buffer while a handler removes the connection
  // that owns it: the buffer goes with its last reference.
  void Referencer() { ++References; }
  void Liberer();
  std::int32_t References = 1;

  void Ajouter(const void* octets, std::size_t n);
  // False when the socket has nothing waiting; a failed read appends nothing.
  bool RecevoirDe(ISocketOctets& socket);
  // Sends in pieces of at most 1024 bytes until the socket takes less than a
  // piece; what it did not take stays for the next write event.
  void EnvoyerVers(ISocketOctets& socket);
  // Sends what waits in pieces of at most `maximum` bytes gathered in `bloc`,
  // one system call for many small frames, until the socket takes less than
  // a piece; what it did not take stays. False when the socket failed.
  bool EnvoyerEnBlocsVers(ISocketOctets& socket, std::vector<std::uint8_t>& bloc, std::size_t maximum);

  std::size_t Disponible() const;
  bool Lire(void* destination, std::size_t n);
  // The next n bytes, read where they lie, when one chunk holds them all; else
  // null and nothing read. They stay valid until Valider or Vider.
  const std::uint8_t* LireSurPlace(std::size_t n);
  void Marquer();
  void Restaurer();
  // Releases what has been read and clears the mark.
  void Valider();
  void Vider();
  bool EstVide() const { return Disponible() == 0; }

 private:
  ~TBufferDynamique() override = default;

  struct Position {
    std::size_t chunk = 0;
    std::size_t offset = 0;
    std::size_t avant = 0;  // bytes of chunks_ before this position
  };
  std::deque<std::vector<std::uint8_t>> chunks_;
  Position lecture_;
  std::optional<Position> marque_;
  // Bytes held by chunks_: a connection that stops reading piles up many
  // chunks, and each write asks how much is pending.
  std::size_t total_ = 0;
};
