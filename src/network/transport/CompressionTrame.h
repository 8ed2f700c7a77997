#pragma once
// Whole-buffer zlib compression and inflation of frame payloads, keeping one
// deflate and one inflate stream for the life of a communication and resetting
// them per frame: a fresh stream per small frame costs far more than the frame.
// The bytes are those of a one-call compress at level 9.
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
  z_stream deflate_{};
  z_stream inflate_{};
  bool deflatePret_ = false;
  bool inflatePret_ = false;
};
