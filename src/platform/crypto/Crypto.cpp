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
  std::unique_ptr<EVP_MD_CTX, LibererMd> ctx(EVP_MD_CTX_new());
  TDigestMd5 digest{};
  unsigned int n = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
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

void Aes128Ctr(const TCleAes128& cle, const std::array<std::uint8_t, 16>& compteur,
               std::span<const std::uint8_t> donnees, std::uint8_t* sortie) {
  if (donnees.empty()) return;
  if (donnees.size() > std::size_t(INT32_MAX)) throw std::invalid_argument("AES CTR length");
  std::unique_ptr<EVP_CIPHER_CTX, LibererCipher> ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  int fin = 0;
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ctr(), nullptr, cle.data(), compteur.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), sortie, &n, donnees.data(), int(donnees.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), sortie + n, &fin) != 1 || std::size_t(n + fin) != donnees.size())
    throw std::runtime_error("AES cipher failed");
}

}  // namespace crypto
