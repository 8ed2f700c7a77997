#pragma once
// MD5 digests and AES-128 in ECB mode without padding, through OpenSSL's EVP
// interface. Callers hand whole 16-byte blocks; nothing here pads.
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

}  // namespace crypto
