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

 private:
  // A message this long at most is kept with its compression.
  static constexpr std::size_t kTailleMemorisee = 64;
  static constexpr std::size_t kMemorisees = 64;  // a power of two
  struct TMemoire {
    std::vector<std::uint8_t> Source, Compresse;
  };
  bool CompresserFlux(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& sortie);

  std::vector<TMemoire> memoires_;
  z_stream deflate_{};
  z_stream inflate_{};
  bool deflatePret_ = false;
  bool inflatePret_ = false;
};
