#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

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

// Every ciphered frame takes two digests of a few hundred bytes. Through EVP,
// OpenSSL 3 sets up a provider context for each digest, even from a copied or
// re-initialised context, which adds about a fifth to the digest of a frame
// of a hundred bytes; the low-level MD5 functions work on a structure on the stack and allocate
// nothing. They are deprecated in OpenSSL 3 in favour of EVP, hence the
// warning is silenced here, around these calls only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TDigestMd5 Md5(std::span<const std::uint8_t> octets) {
  TDigestMd5 digest{};
  MD5_CTX ctx;
  if (MD5_Init(&ctx) != 1 || MD5_Update(&ctx, octets.data(), octets.size()) != 1 ||
      MD5_Final(digest.data(), &ctx) != 1)
    throw std::runtime_error("MD5 digest failed");
  return digest;
}
#pragma GCC diagnostic pop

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
