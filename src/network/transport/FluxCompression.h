#pragma once
// zlib streams over another stream: what a session writes into a transfer is
// deflated on its way into the emission stream, and what it reads from a
// received transfer is inflated on its way out. Neither owns the stream it
// works on.
//
// States of the compression stream: open (each Write deflates into the
// destination), then finished (Terminer ran, or the destructor ran it; later
// writes fail). The decompression stream reads until the zlib stream ends; a
// source with no byte at all reads as empty; a corrupt or cut stream raises
// EReadError.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/Flux.h"

class TCompressionStream : public TStream {
 public:
  // Level as zlib takes it; Z_DEFAULT_COMPRESSION is the platform's default.
  explicit TCompressionStream(TStream& destination, int niveau = Z_DEFAULT_COMPRESSION);
  ~TCompressionStream() override;
  TCompressionStream(const TCompressionStream&) = delete;
  TCompressionStream& operator=(const TCompressionStream&) = delete;

  std::int32_t Read(void* destination, std::int32_t n) override;
  std::int32_t Write(const void* source, std::int32_t n) override;
  // Only the current position (the count written so far) can be asked.
  std::int64_t Seek(std::int64_t decalage, TSeekOrigin origine) override;
  std::int64_t Size() const override { return ecrits_; }
  void SetSize(std::int64_t taille) override;

  // Flushes what deflate still holds and ends the zlib stream.
  void Terminer();

 private:
  void Vider(int mode);

  TStream& destination_;
  z_stream z_{};
  bool termine_ = false;
  std::int64_t ecrits_ = 0;
  std::vector<std::uint8_t> tampon_;
};

class TDecompressionStream : public TStream {
 public:
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;
  TDecompressionStream(const TDecompressionStream&) = delete;
  TDecompressionStream& operator=(const TDecompressionStream&) = delete;

  // Answers fewer bytes than asked only at the end of the zlib stream. A read
  // that would go past Maximum raises EReadError: a small stream may inflate
  // to gigabytes.
  std::int32_t Read(void* destination, std::int32_t n) override;
  std::int64_t Maximum = INT64_MAX;
  std::int32_t Write(const void* source, std::int32_t n) override;
  // The current position, or a forward move that reads and drops the bytes.
  std::int64_t Seek(std::int64_t decalage, TSeekOrigin origine) override;
  // Unknown before the end: the count read so far.
  std::int64_t Size() const override { return lus_; }
  void SetSize(std::int64_t taille) override;

 private:
  TStream& source_;
  z_stream z_{};
  bool fin_ = false;
  bool commence_ = false;  // some compressed bytes were read
  std::int64_t lus_ = 0;
  std::vector<std::uint8_t> tampon_;
};
