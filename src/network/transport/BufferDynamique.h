#pragma once
// The bytes a connection has received and not yet read, or has yet to send:
// one contiguous block per connection, reused from read to read and grown
// only as far as the largest frame it has had to hold. A socket read lands
// in the block's free room in one call; a frame is read where it lies.
//
// Invariants:
//  1. 0 <= debut_ <= lecture_ <= fin_ <= capacite_; the bytes available are
//     [lecture_, fin_), and [debut_, lecture_) are read bytes kept for a
//     return to the mark.
//  2. A mark, when set, lies in [debut_, lecture_].
//  3. A read that cannot be completed consumes nothing.
//  4. Bytes before the read position are released only by Valider or Vider,
//     so Restaurer can go back to the mark among them.
//  5. An emptied block larger than kCapaciteGardee is given back, so that a
//     connection that once held a large frame does not keep its memory.
//  6. When a counter is given, it holds the sum over its buffers of
//     fin_ - debut_ (the bytes each one keeps).
// States: no mark, or a mark at or before the read position.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "kernel/objects/Objet.h"

class ISocketOctets;

class TBufferDynamique : public TObject {
  VR_CLASSE(TBufferDynamique, TObject)
  // What one receive asks of the socket at most: a peer with more waiting is
  // read again at the next pass of the loop, after the other connections.
  static constexpr std::size_t kLectureMaximum = 256 * 1024;
  // The free room a receive offers at least.
  static constexpr std::size_t kLectureMinimum = 16 * 1024;
  // The block an emptied buffer may keep for the next reads.
  static constexpr std::size_t kCapaciteGardee = 64 * 1024;

  TBufferDynamique() = default;

  // A socket event may hold the buffer while a handler removes the connection
  // that owns it: the buffer goes with its last reference.
  void Referencer() { ++References; }
  void Liberer();
  std::int32_t References = 1;
  // Set while the transport holds the buffer (one reference) in its list of
  // sends for the end of the loop's pass: a buffer is listed once.
  bool EnvoiRassemble = false;

  // The bytes kept by every buffer given the same counter (not owned; it
  // must outlive the buffer or be taken back with nullptr).
  void DefinirCompteur(std::size_t* compteur);

  void Ajouter(const void* octets, std::size_t n);
  // One receive from the socket into the free room, of at most `maximum`
  // bytes; the room offered is at least kLectureMinimum (or the maximum) and
  // grows with what the buffer holds. Answers what the socket gave: the
  // count, 0 when nothing waited, -1 on an error.
  std::int32_t RecevoirDe(ISocketOctets& socket, std::size_t maximum = kLectureMaximum);
  // Sends in pieces of at most 1024 bytes until the socket takes less than a
  // piece; what it did not take stays for the next write event.
  void EnvoyerVers(ISocketOctets& socket);
  // Sends what waits in pieces of at most `maximum` bytes, each from where it
  // lies (one system call for many small frames), until the socket takes less
  // than a piece; what it did not take stays. False when the socket failed.
  bool EnvoyerEnBlocsVers(ISocketOctets& socket, std::size_t maximum);

  std::size_t Disponible() const { return fin_ - lecture_; }
  // The bytes kept: the available ones and those read since the last Valider.
  std::size_t Conserve() const { return fin_ - debut_; }
  std::size_t Capacite() const { return capacite_; }
  bool Lire(void* destination, std::size_t n);
  // The next n bytes, read where they lie; null (nothing read) when fewer are
  // available. They stay valid until the next Ajouter, RecevoirDe, Valider or
  // Vider.
  const std::uint8_t* LireSurPlace(std::size_t n);
  void Marquer();
  void Restaurer();
  // Releases what has been read and clears the mark.
  void Valider();
  void Vider();
  bool EstVide() const { return Disponible() == 0; }

  // The loop's time (ms) of the last bytes appended; set by the transport,
  // which closes a connection whose partial frame stops growing.
  std::int64_t DerniereCroissance = 0;

 private:
  ~TBufferDynamique() override;

  // Room for n more bytes at the end: the kept bytes move to the front
  // first, and the block grows (at least doubling) only when that is not
  // enough.
  void Reserver(std::size_t n);
  void Compter(std::ptrdiff_t delta);
  void Rendre();

  std::unique_ptr<std::uint8_t[]> octets_;
  std::size_t capacite_ = 0;
  std::size_t debut_ = 0;
  std::size_t lecture_ = 0;
  std::size_t fin_ = 0;
  std::optional<std::size_t> marque_;
  std::size_t* compteur_ = nullptr;
};
