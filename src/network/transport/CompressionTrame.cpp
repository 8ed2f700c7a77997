/*
 * Compresses and inflates frame payloads with zlib, resetting its long-lived streams before each
 * payload. Compression looks first among the remembered small messages, then picks the small or
 * the large deflate stream by length, and appends its output to what the caller's vector holds.
 * Inflation runs in steps on one shared stream: Commencer, then Poursuivre as needed, then
 * Terminer. The caller keeps the source bytes alive and starts no other inflation until the last
 * step.
 */
#include "network/transport/CompressionTrame.h"

#include <algorithm>
#include <climits>
#include <cstring>

TCompressionTrame::TCompressionTrame() {
  deflatePret_ = deflateInit(&deflate_, 9) == Z_OK;
  inflatePret_ = inflateInit(&inflate_) == Z_OK;
}

TCompressionTrame::~TCompressionTrame() {
  if (deflatePret_) deflateEnd(&deflate_);
  // Only state 1 owns zlib memory: 0 was never initialised and -1 failed to be.
  if (etatPetit_ == 1) deflateEnd(&deflatePetit_);
  if (inflatePret_) inflateEnd(&inflate_);
}

namespace {
// A hash of the bytes, eight at a time (every frame received and every small
// message sent asks it), picks a place.
std::size_t Place(std::span<const std::uint8_t> octets, std::size_t places) {
  // The length seeds the hash because the last bytes are padded with zeros: 01 and 01 00 give the
  // same final word but different seeds.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ octets.size();
  const std::uint8_t* p = octets.data();
  std::size_t reste = octets.size();
  for (; reste >= 8; p += 8, reste -= 8) {
    std::uint64_t mot;
    std::memcpy(&mot, p, 8);
    h = (h ^ mot) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  std::uint64_t fin = 0;
  if (reste > 0) std::memcpy(&fin, p, reste);
  h = (h ^ fin) * 0xC4CEB9FE1A85EC53ull;
  // The mask keeps the index below places only when places is a power of two: with 64, it keeps
  // the low 6 bits.
  return std::size_t(h ^ (h >> 29)) & (places - 1);
}
}  // namespace

const std::vector<std::uint8_t>* TCompressionTrame::InflationConnue(std::span<const std::uint8_t> source) const {
  if (source.size() > kTailleMemorisee || inflations_.empty()) return nullptr;
  const TMemoire& m = inflations_[Place(source, kMemorisees)];
  // The hash only picks the slot; the full comparison, lengths included, tells apart two streams
  // that share it.
  if (m.Source.empty() || !std::equal(source.begin(), source.end(), m.Source.begin(), m.Source.end())) return nullptr;
  return &m.Compresse;
}

void TCompressionTrame::MemoriserInflation(std::span<const std::uint8_t> source,
                                           std::span<const std::uint8_t> inflation) {
  // An empty source is refused since an empty Source marks an unused slot.
  if (source.empty() || source.size() > kTailleMemorisee || inflation.size() > kInflationMemorisee) return;
  if (inflations_.empty()) inflations_.resize(kMemorisees);
  TMemoire& m = inflations_[Place(source, kMemorisees)];
  m.Source.assign(source.begin(), source.end());
  m.Compresse.assign(inflation.begin(), inflation.end());
}

bool TCompressionTrame::Compresser(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& sortie) {
  if (source.size() > kTailleMemorisee) return CompresserFlux(source, sortie);
  if (memoires_.empty()) memoires_.resize(kMemorisees);
  TMemoire& m = memoires_[Place(source, kMemorisees)];
  // Here an empty Compresse marks the unused slot, as an empty message is a valid source while its
  // zlib stream still has bytes.
  if (!m.Compresse.empty() && std::equal(source.begin(), source.end(), m.Source.begin(), m.Source.end())) {
    sortie.insert(sortie.end(), m.Compresse.begin(), m.Compresse.end());
    return true;
  }
  const std::size_t debut = sortie.size();
  if (!CompresserFlux(source, sortie)) return false;
  m.Source.assign(source.begin(), source.end());
  m.Compresse.assign(sortie.begin() + std::ptrdiff_t(debut), sortie.end());
  return true;
}

bool TCompressionTrame::CompresserFlux(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& sortie) {
  if (source.size() <= kTaillePetite) {
    if (etatPetit_ == 0)
      etatPetit_ = deflateInit2(&deflatePetit_, 9, Z_DEFLATED, 15, kMemoirePetite, Z_DEFAULT_STRATEGY) == Z_OK ? 1 : -1;
    if (etatPetit_ == 1) return CompresserFlux(deflatePetit_, source, sortie);
  }
  return deflatePret_ && CompresserFlux(deflate_, source, sortie);
}

bool TCompressionTrame::CompresserFlux(z_stream& flux, std::span<const std::uint8_t> source,
                                       std::vector<std::uint8_t>& sortie) {
  // Half the range leaves room for deflateBound, slightly above the source size, to fit in
  // avail_out.
  if (source.size() > UINT_MAX / 2 || deflateReset(&flux) != Z_OK) return false;
  const std::size_t debut = sortie.size();
  const uLong borne = deflateBound(&flux, uLong(source.size()));
  sortie.resize(debut + borne);
  flux.next_in = const_cast<Bytef*>(source.data());
  flux.avail_in = uInt(source.size());
  flux.next_out = sortie.data() + debut;
  flux.avail_out = uInt(borne);
  const int r = deflate(&flux, Z_FINISH);
  if (r != Z_STREAM_END) {
    // Drops the partial output, so a failure leaves the caller's earlier bytes as they were.
    sortie.resize(debut);
    return false;
  }
  sortie.resize(debut + flux.total_out);
  return true;
}

bool TCompressionTrame::Commencer(std::span<const std::uint8_t> source, std::uint8_t* sortie, std::size_t taille) {
  if (!inflatePret_ || source.size() > UINT_MAX || inflateReset(&inflate_) != Z_OK) return false;
  inflate_.next_in = const_cast<Bytef*>(source.data());
  inflate_.avail_in = uInt(source.size());
  return Poursuivre(sortie, taille);
}

bool TCompressionTrame::Poursuivre(std::uint8_t* sortie, std::size_t taille) {
  if (taille > UINT_MAX) return false;
  inflate_.next_out = sortie;
  inflate_.avail_out = uInt(taille);
  while (inflate_.avail_out > 0) {
    const int r = inflate(&inflate_, Z_NO_FLUSH);
    // An early end fails: with 10 bytes asked and 8 produced, avail_out is still 2.
    if (r == Z_STREAM_END) return inflate_.avail_out == 0;
    if (r != Z_OK) return false;
  }
  return true;
}

bool TCompressionTrame::Decompresser(std::span<const std::uint8_t> source, std::uint8_t* sortie, std::size_t taille) {
  return Commencer(source, sortie, taille) && Terminer();
}

bool TCompressionTrame::Terminer() {
  // The stream must end exactly here: one byte more means the message holds
  // more than it declares.
  std::uint8_t excedent;
  inflate_.next_out = &excedent;
  inflate_.avail_out = 1;
  // Poursuivre stops once its output is full, perhaps before the end marker and checksum; this
  // call consumes and verifies them.
  const int r = inflate(&inflate_, Z_FINISH);
  return r == Z_STREAM_END && inflate_.avail_out == 1;
}
