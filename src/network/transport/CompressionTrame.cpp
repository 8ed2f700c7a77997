#include "network/transport/CompressionTrame.h"

#include <algorithm>
#include <climits>

TCompressionTrame::TCompressionTrame() {
  deflatePret_ = deflateInit(&deflate_, 9) == Z_OK;
  inflatePret_ = inflateInit(&inflate_) == Z_OK;
}

TCompressionTrame::~TCompressionTrame() {
  if (deflatePret_) deflateEnd(&deflate_);
  if (inflatePret_) inflateEnd(&inflate_);
}

bool TCompressionTrame::Compresser(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& sortie) {
  if (source.size() > kTailleMemorisee) return CompresserFlux(source, sortie);
  // FNV-1a of the bytes picks the place.
  std::uint32_t h = 2166136261u;
  for (std::uint8_t o : source) h = (h ^ o) * 16777619u;
  if (memoires_.empty()) memoires_.resize(kMemorisees);
  TMemoire& m = memoires_[h & (kMemorisees - 1)];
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
  if (!deflatePret_ || source.size() > UINT_MAX / 2 || deflateReset(&deflate_) != Z_OK) return false;
  const std::size_t debut = sortie.size();
  const uLong borne = deflateBound(&deflate_, uLong(source.size()));
  sortie.resize(debut + borne);
  deflate_.next_in = const_cast<Bytef*>(source.data());
  deflate_.avail_in = uInt(source.size());
  deflate_.next_out = sortie.data() + debut;
  deflate_.avail_out = uInt(borne);
  const int r = deflate(&deflate_, Z_FINISH);
  if (r != Z_STREAM_END) {
    sortie.resize(debut);
    return false;
  }
  sortie.resize(debut + deflate_.total_out);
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
  const int r = inflate(&inflate_, Z_FINISH);
  return r == Z_STREAM_END && inflate_.avail_out == 1;
}
