#pragma once
// Whole-buffer zlib compression and inflation of frame payloads, keeping one
// deflate and one inflate stream for the life of a communication and resetting
// them per frame: a fresh stream per small frame costs far more than the frame.
// The bytes are those of a one-call compress at level 9.
//
// Each frame's payload is a whole zlib stream, so a stream cannot go on from
// one frame to the next; but a reset clears the stream's 64 KB table, which
// costs more than a small message itself, and small messages repeat (a
// request's beginning and end go to every client, the same answer to the
// same connection). The last compressions of small messages are kept, by
// their bytes: the same bytes are handed the same output, which is what
// the compression gave them.
#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

class TCompressionTrame {
 public:
  TCompressionTrame();
  ~TCompressionTrame();
  TCompressionTrame(const TCompressionTrame&) = delete;
  TCompressionTrame& operator=(const TCompressionTrame&) = delete;

  // Appends the zlib stream of `source` to `sortie`; False on a failure.
  bool Compresser(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& sortie);
  // Inflates exactly `taille` bytes into `sortie`; False when the stream is
  // corrupt, ends early, or holds more than `taille` bytes.
  bool Decompresser(std::span<const std::uint8_t> source, std::uint8_t* sortie, std::size_t taille);
  // Inflates the first `taille` bytes only (a message header) and leaves the
  // stream where it stopped, for Poursuivre to go on.
  bool Commencer(std::span<const std::uint8_t> source, std::uint8_t* sortie, std::size_t taille);
  bool Poursuivre(std::uint8_t* sortie, std::size_t taille);
  // True when the stream ends exactly where the reading stopped.
  bool Terminer();

  // The same small streams come in again and again (a request's beginning
  // and end, from every request): the whole inflation of a small stream read
  // to its exact end is kept, by the stream's bytes. Null when those bytes
  // were not inflated whole before; otherwise what they gave.
  const std::vector<std::uint8_t>* InflationConnue(std::span<const std::uint8_t> source) const;
  // Keeps what `source` inflated to, whole, when both are small.
  void MemoriserInflation(std::span<const std::uint8_t> source, std::span<const std::uint8_t> inflation);

 private:
  // A message this long at most is kept with its compression.
  static constexpr std::size_t kTailleMemorisee = 64;
  static constexpr std::size_t kMemorisees = 64;  // a power of two
  // An inflation this long at most is kept (a small stream may inflate to
  // far more).
  static constexpr std::size_t kInflationMemorisee = 1024;
  struct TMemoire {
    std::vector<std::uint8_t> Source, Compresse;
  };
  // Messages up to this length go through a stream of a smaller hash
  // table (4 KB to clear at each reset instead of 64 KB), which gives them
  // the same bytes: the hash only sorts where matches are sought (equal
  // hashes of two equal leading bytes still mean an equal third), a search
  // never runs to its length limit (1024 earlier places) in so few bytes,
  // and the block never fills (1023 symbols, at most one per byte).
  static constexpr std::size_t kTaillePetite = 1000;
  static constexpr int kMemoirePetite = 4;
  bool CompresserFlux(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& sortie);
  bool CompresserFlux(z_stream& flux, std::span<const std::uint8_t> source, std::vector<std::uint8_t>& sortie);

  std::vector<TMemoire> memoires_;
  // The same, from the compressed bytes to their inflation.
  std::vector<TMemoire> inflations_;
  z_stream deflate_{};
  z_stream deflatePetit_{};  // made at its first message
  z_stream inflate_{};
  bool deflatePret_ = false;
  int etatPetit_ = 0;  // 0 not made yet, 1 ready, -1 failed
  bool inflatePret_ = false;
};
