#pragma once
// The system's own stream cipher: a XOR of little-endian 16-bit words with the
// output of a lagged pseudo-random generator keyed by a text. It keeps coded
// logins and passwords out of plain sight; it is no protection against anyone
// who has the program.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/Flux.h"

// One generator state. The process-wide one sits behind TNombreAleatoire;
// every cipher keeps a state of its own, which gives the same output and lets
// two threads cipher at once.
class TGraineFibonacci {
 public:
  void Initialiser(std::string_view texte);
  std::uint16_t Suivant();
  bool EstInitialisee() const { return initialisee_; }

 private:
  std::uint16_t a_ = 0, b_ = 0, c_ = 0, d_ = 0, e_ = 0, f_ = 0;
  std::array<std::uint16_t, 146> reserve_{};
  bool initialisee_ = false;
};

class TNombreAleatoire {
 public:
  TNombreAleatoire() = delete;
  static void Initialiser(std::string_view texte);
  static std::uint16_t Suivant();
};

using TypeEncryptionZone = std::vector<std::uint16_t>;

class TZoneEncryption {
 public:
  explicit TZoneEncryption(String cle = {}) : Cle(std::move(cle)) {}
  // Enciphers the whole content of the stream in place; the same call deciphers.
  void Chiffrer(TStream& flux) const;
  void Chiffrer(std::span<std::uint8_t> octets) const;

  String Cle;
};

class TEncryption {
 public:
  TEncryption() = delete;
  // The first n characters as they are, then the rest ciphered under them.
  static String Crypter(const String& texte, std::size_t n);
};
