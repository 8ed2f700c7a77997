/*
 * Deflates what is written on its way to one stream and inflates what is read from another,
 * through a fixed buffer that holds the compressed side in both directions. Write and Terminer
 * share the Vider loop, which empties deflate's output into the destination; Terminer must run
 * before the destination is used as complete, because deflate holds bytes back. Positions and
 * sizes count plain bytes, not compressed ones.
 */
#include "network/transport/FluxCompression.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"

namespace {

constexpr std::size_t kTailleTampon = 16384;

}  // namespace

// --- compression

TCompressionStream::TCompressionStream(TStream& destination, int niveau)
    : destination_(destination), tampon_(kTailleTampon) {
  // If this throws, the destructor does not run. z_ is zeroed by its initialiser, which makes zlib
  // use its default allocator.
  if (deflateInit(&z_, niveau) != Z_OK) throw EWriteError("Erreur d'initialisation de la compression");
}

TCompressionStream::~TCompressionStream() {
  try {
    Terminer();
  } catch (const EStreamError&) {
    // A destructor does not raise; Terminer called first reports the failure.
  }
  deflateEnd(&z_);
}

std::int32_t TCompressionStream::Read(void*, std::int32_t) {
  throw EReadError("Lecture impossible d'un flux de compression");
}

void TCompressionStream::Vider(int mode) {
  for (;;) {
    z_.next_out = tampon_.data();
    z_.avail_out = uInt(tampon_.size());
    const int r = deflate(&z_, mode);
    if (r == Z_STREAM_ERROR) throw EWriteError("Erreur de compression");
    const std::size_t produits = tampon_.size() - z_.avail_out;
    if (produits) destination_.WriteBuffer(tampon_.data(), std::int64_t(produits));
    // A full buffer may mean more output is waiting, so without Z_FINISH the loop ends only once
    // the input is used up and room is left over. If the last pass filled the buffer exactly, the
    // next makes no progress and gives Z_BUF_ERROR, which is harmless and ends the loop.
    if (mode == Z_FINISH ? r == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) return;
  }
}

std::int32_t TCompressionStream::Write(const void* source, std::int32_t n) {
  if (termine_) throw EWriteError("Écriture dans un flux de compression terminé"_cp);
  if (n <= 0) return 0;
  z_.next_in = static_cast<Bytef*>(const_cast<void*>(source));
  z_.avail_in = uInt(n);
  Vider(Z_NO_FLUSH);
  ecrits_ += n;
  return n;
}

std::int64_t TCompressionStream::Seek(std::int64_t decalage, TSeekOrigin origine) {
  if (decalage == 0 && origine != TSeekOrigin::soBeginning) return ecrits_;
  if (decalage == ecrits_ && origine == TSeekOrigin::soBeginning) return ecrits_;
  throw EWriteError("Déplacement impossible dans un flux de compression"_cp);
}

void TCompressionStream::SetSize(std::int64_t) {
  throw EWriteError("Taille imposée à un flux de compression"_cp);
}

void TCompressionStream::Terminer() {
  if (termine_) return;
  // Set before the flush, so that after a failure the destructor does not try to finish the stream
  // a second time.
  termine_ = true;
  z_.next_in = nullptr;
  z_.avail_in = 0;
  Vider(Z_FINISH);
}

// --- decompression

TDecompressionStream::TDecompressionStream(TStream& source) : source_(source), tampon_(kTailleTampon) {
  if (inflateInit(&z_) != Z_OK) throw EReadError("Erreur d'initialisation de la décompression"_cp);
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&z_); }

std::int32_t TDecompressionStream::Read(void* destination, std::int32_t n) {
  if (n <= 0 || fin_) return 0;
  // Inflating stops at the bound: what lies past it is never made.
  if (lus_ >= Maximum) throw EReadError("Flux décompressé trop grand"_cp);
  // A request reaching past Maximum is shortened: with 60 bytes read of 100, asking for 80 gives
  // at most 40.
  n = std::int32_t(std::min<std::int64_t>(n, Maximum - lus_));
  z_.next_out = static_cast<Bytef*>(destination);
  z_.avail_out = uInt(n);
  while (z_.avail_out != 0 && !fin_) {
    // Unused compressed bytes stay in tampon_ from one call to the next. The source is read a
    // buffer at a time, so it may stand beyond the end of the zlib stream afterwards.
    if (z_.avail_in == 0) {
      const std::int32_t lus = source_.Read(tampon_.data(), std::int32_t(tampon_.size()));
      if (lus <= 0) {
        // Nothing at all is an empty content, not a cut one.
        if (!commence_) {
          fin_ = true;
          break;
        }
        throw EReadError("Flux compressé tronqué"_cp);
      }
      commence_ = true;
      z_.next_in = tampon_.data();
      z_.avail_in = uInt(lus);
    }
    const int r = inflate(&z_, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      fin_ = true;
    } else if (r != Z_OK && r != Z_BUF_ERROR) {
      throw EReadError("Flux compressé corrompu"_cp);
    }
  }
  const std::int32_t faits = n - std::int32_t(z_.avail_out);
  lus_ += faits;
  return faits;
}

std::int32_t TDecompressionStream::Write(const void*, std::int32_t) {
  throw EWriteError("Écriture impossible dans un flux de décompression"_cp);
}

std::int64_t TDecompressionStream::Seek(std::int64_t decalage, TSeekOrigin origine) {
  std::int64_t cible = lus_;
  if (origine == TSeekOrigin::soBeginning) cible = decalage;
  else if (origine == TSeekOrigin::soCurrent) cible = lus_ + decalage;
  else throw EReadError("Déplacement impossible dans un flux de décompression"_cp);
  if (cible < lus_) throw EReadError("Retour impossible dans un flux de décompression"_cp);
  std::uint8_t jetes[4096];
  // A move of 10000 bytes reads 4096, 4096, then 1808. A short read means the stream has ended, so
  // the position returned may fall short of the target.
  while (lus_ < cible) {
    const auto n = std::int32_t(std::min<std::int64_t>(cible - lus_, sizeof jetes));
    if (Read(jetes, n) < n) break;
  }
  return lus_;
}

void TDecompressionStream::SetSize(std::int64_t) {
  throw EReadError("Taille imposée à un flux de décompression"_cp);
}
