#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace crypto {

namespace {
struct LibererCipher {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
}  // namespace

// Every ciphered frame takes a digest of a few dozen to a few hundred bytes.
// Through OpenSSL, the set-up of each digest (EVP's provider context, or the
// low-level calls' init, final and wiping of the context) weighs as much as a
// block's rounds at those sizes; the rounds below are RFC 1321's, worked on
// the stack with nothing to set up or wipe (the data digested is not secret).
namespace {

constexpr std::uint32_t kSinus[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kRotations[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

inline std::uint32_t Mot(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void BlocMd5(std::uint32_t etat[4], const std::uint8_t* bloc) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = Mot(bloc + 4 * i);
  std::uint32_t a = etat[0], b = etat[1], c = etat[2], d = etat[3];
#pragma GCC unroll 64
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = d ^ (b & (c ^ d));
      g = i;
    } else if (i < 32) {
      f = c ^ (d & (b ^ c));
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    const std::uint32_t x = a + f + kSinus[i] + m[g];
    a = d;
    d = c;
    c = b;
    b += (x << kRotations[i]) | (x >> (32 - kRotations[i]));
  }
  etat[0] += a;
  etat[1] += b;
  etat[2] += c;
  etat[3] += d;
}

}  // namespace

TDigestMd5 Md5(std::span<const std::uint8_t> octets) {
  std::uint32_t etat[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const std::size_t n = octets.size();
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) BlocMd5(etat, octets.data() + i);
  // The last bytes, the 0x80 mark, zeros, then the length in bits on 64
  // bits little-endian: one block, or two when fewer than 9 bytes are left.
  std::uint8_t fin[128] = {};
  const std::size_t reste = n - i;
  if (reste > 0) std::memcpy(fin, octets.data() + i, reste);
  fin[reste] = 0x80;
  const std::size_t blocs = reste < 56 ? 1 : 2;
  const std::uint64_t bits = std::uint64_t(n) * 8;
  for (std::size_t k = 0; k < 8; ++k) fin[64 * blocs - 8 + k] = std::uint8_t(bits >> (8 * k));
  for (std::size_t b = 0; b < blocs; ++b) BlocMd5(etat, fin + 64 * b);
  TDigestMd5 digest;
  for (std::size_t k = 0; k < 16; ++k) digest[k] = std::uint8_t(etat[k / 4] >> (8 * (k % 4)));
  return digest;
}

TDigestMd5 Md5(std::string_view texte) {
  return Md5(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(texte.data()),
                                           texte.size()));
}

std::vector<std::uint8_t> Aes128Ecb(const TCleAes128& cle, std::span<const std::uint8_t> blocs,
                                    bool chiffrer) {
  if (blocs.size() % 16 != 0) throw std::invalid_argument("AES block length");
  std::vector<std::uint8_t> sortie(blocs.size());
  if (blocs.empty()) return sortie;
  std::unique_ptr<EVP_CIPHER_CTX, LibererCipher> ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  int fin = 0;
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, cle.data(), nullptr,
                        chiffrer ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), sortie.data(), &n, blocs.data(), int(blocs.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), sortie.data() + n, &fin) != 1 ||
      std::size_t(n + fin) != blocs.size())
    throw std::runtime_error("AES cipher failed");
  return sortie;
}

TAesCtr::TAesCtr() : ctx_(EVP_CIPHER_CTX_new()) {
  if (!ctx_) throw std::runtime_error("AES cipher failed");
}

TAesCtr::~TAesCtr() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

// The keystream is the counter blocks enciphered in ECB mode, whose context
// keeps no state between calls: restarting from a counter costs nothing,
// where setting the counter of a counter-mode context again cost more than
// enciphering a small frame.
void TAesCtr::DefinirCle(const TCleAes128& cle) {
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  if (EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, cle.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx, 0) != 1)
    throw std::runtime_error("AES cipher failed");
  cle_ = true;
}

void TAesCtr::Appliquer(const std::array<std::uint8_t, 16>& compteur, std::span<const std::uint8_t> donnees,
                        std::uint8_t* sortie) {
  if (!cle_) throw std::logic_error("AES key not set");
  if (donnees.size() > std::size_t(INT32_MAX)) throw std::invalid_argument("AES CTR length");
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  constexpr std::size_t kBlocs = 64;
  std::uint8_t compteurs[kBlocs * 16];
  std::uint8_t flot[kBlocs * 16];
  std::array<std::uint8_t, 16> c = compteur;
  for (std::size_t fait = 0; fait < donnees.size();) {
    const std::size_t n = std::min(donnees.size() - fait, sizeof flot);
    const std::size_t blocs = (n + 15) / 16;
    for (std::size_t b = 0; b < blocs; ++b) {
      std::memcpy(compteurs + 16 * b, c.data(), 16);
      // The next counter: one more, as a 128-bit big-endian number.
      for (std::size_t k = 16; k-- > 0;)
        if (++c[k] != 0) break;
    }
    int ecrits = 0;
    if (EVP_EncryptUpdate(ctx, flot, &ecrits, compteurs, int(blocs * 16)) != 1 || std::size_t(ecrits) != blocs * 16)
      throw std::runtime_error("AES cipher failed");
    for (std::size_t i = 0; i < n; ++i) sortie[fait + i] = std::uint8_t(donnees[fait + i] ^ flot[i]);
    fait += n;
  }
  OPENSSL_cleanse(flot, std::min(donnees.size(), sizeof flot));
}

TAesCtrFixe::TAesCtrFixe(const TCleAes128& cle, const std::array<std::uint8_t, 16>& premierCompteur) {
  aes_.DefinirCle(cle);
  const std::array<std::uint8_t, kTete> zeros{};
  aes_.Appliquer(premierCompteur, zeros, tete_.data());
  suite_ = premierCompteur;
  for (std::size_t bloc = 0; bloc < kTete / 16; ++bloc)
    for (std::size_t k = 16; k-- > 0;)
      if (++suite_[k] != 0) break;
}

TAesCtrFixe::~TAesCtrFixe() { OPENSSL_cleanse(tete_.data(), tete_.size()); }

void TAesCtrFixe::Appliquer(std::span<const std::uint8_t> donnees, std::uint8_t* sortie) {
  const std::size_t n = std::min(donnees.size(), kTete);
  const std::uint8_t* d = donnees.data();
  const std::uint8_t* f = tete_.data();
  std::size_t i = 0;
  // Eight bytes at a time; each word is read whole before it is written, so
  // the output may be the input itself.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, d + i, 8);
    std::memcpy(&b, f + i, 8);
    a ^= b;
    std::memcpy(sortie + i, &a, 8);
  }
  for (; i < n; ++i) sortie[i] = std::uint8_t(d[i] ^ f[i]);
  if (donnees.size() > kTete) aes_.Appliquer(suite_, donnees.subspan(kTete), sortie + kTete);
}

}  // namespace crypto
