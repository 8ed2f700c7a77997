#pragma once
// MD5 digests (worked here, see Crypto.cpp), AES-128 in ECB mode without
// padding and AES-128 in counter mode through OpenSSL's EVP interface. ECB
// callers hand whole 16-byte blocks; nothing here pads.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace crypto {

using TDigestMd5 = std::array<std::uint8_t, 16>;
using TCleAes128 = std::array<std::uint8_t, 16>;

TDigestMd5 Md5(std::span<const std::uint8_t> octets);
TDigestMd5 Md5(std::string_view texte);

// Enciphers or deciphers blocks of 16 bytes each under the key; a length that
// is not a multiple of 16 raises std::invalid_argument.
std::vector<std::uint8_t> Aes128Ecb(const TCleAes128& cle, std::span<const std::uint8_t> blocs,
                                    bool chiffrer);

// Counter mode: each keystream block is the encryption of the counter, which
// then grows by one as a 128-bit big-endian number; a final partial block uses
// the leading bytes of its keystream block. Enciphering and deciphering are
// the same operation; `sortie` holds at least `donnees.size()` bytes and may be
// `donnees` itself. The key schedule is kept between calls, so a stream of
// small blocks under one key pays the key set-up once.
class TAesCtr {
 public:
  TAesCtr();
  ~TAesCtr();
  TAesCtr(const TAesCtr&) = delete;
  TAesCtr& operator=(const TAesCtr&) = delete;

  void DefinirCle(const TCleAes128& cle);
  // Starts afresh from `compteur` for each call.
  void Appliquer(const std::array<std::uint8_t, 16>& compteur, std::span<const std::uint8_t> donnees,
                 std::uint8_t* sortie);

 private:
  void* ctx_ = nullptr;  // EVP_CIPHER_CTX
  bool cle_ = false;
};

// Counter mode where every message under a key starts from the same first
// counter: the keystream is then the same for every message, so its head is
// worked out once and a message that fits in it costs one pass of XOR; only
// the part of a longer message beyond the head enciphers counters. The kept
// head is as secret as the key and is wiped with the object.
class TAesCtrFixe {
 public:
  static constexpr std::size_t kTete = 1024;

  TAesCtrFixe(const TCleAes128& cle, const std::array<std::uint8_t, 16>& premierCompteur);
  ~TAesCtrFixe();
  TAesCtrFixe(const TAesCtrFixe&) = delete;
  TAesCtrFixe& operator=(const TAesCtrFixe&) = delete;

  // As TAesCtr::Appliquer from the first counter; `sortie` holds at least
  // `donnees.size()` bytes and may be `donnees` itself.
  void Appliquer(std::span<const std::uint8_t> donnees, std::uint8_t* sortie);

 private:
  TAesCtr aes_;
  std::array<std::uint8_t, 16> suite_{};  // the counter of the first block beyond the head
  std::array<std::uint8_t, kTete> tete_{};
};

}  // namespace crypto
