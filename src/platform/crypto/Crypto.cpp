#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace crypto {

namespace {
struct LibererMd {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct LibererCipher {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
}  // namespace

TDigestMd5 Md5(std::span<const std::uint8_t> octets) {
  // One context and one fetched algorithm per thread: every ciphered frame
  // takes two digests, and the set-up would cost more than a small frame's.
  struct LibererAlgo {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
  };
  thread_local std::unique_ptr<EVP_MD, LibererAlgo> algo(EVP_MD_fetch(nullptr, "MD5", nullptr));
  thread_local std::unique_ptr<EVP_MD_CTX, LibererMd> ctx(EVP_MD_CTX_new());
  TDigestMd5 digest{};
  unsigned int n = 0;
  if (!ctx || !algo || EVP_DigestInit_ex(ctx.get(), algo.get(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), octets.data(), octets.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &n) != 1 || n != digest.size())
    throw std::runtime_error("MD5 digest failed");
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

void TAesCtr::DefinirCle(const TCleAes128& cle) {
  if (EVP_EncryptInit_ex(static_cast<EVP_CIPHER_CTX*>(ctx_), EVP_aes_128_ctr(), nullptr, cle.data(), nullptr) != 1)
    throw std::runtime_error("AES cipher failed");
  cle_ = true;
}

void TAesCtr::Appliquer(const std::array<std::uint8_t, 16>& compteur, std::span<const std::uint8_t> donnees,
                        std::uint8_t* sortie) {
  if (!cle_) throw std::logic_error("AES key not set");
  if (donnees.size() > std::size_t(INT32_MAX)) throw std::invalid_argument("AES CTR length");
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  int n = 0;
  // A null key keeps the schedule; the counter restarts.
  if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, compteur.data()) != 1 ||
      (!donnees.empty() && EVP_EncryptUpdate(ctx, sortie, &n, donnees.data(), int(donnees.size())) != 1) ||
      std::size_t(n) != donnees.size())
    throw std::runtime_error("AES cipher failed");
}

}  // namespace crypto
