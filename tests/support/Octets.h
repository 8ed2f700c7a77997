#pragma once
// Expected byte images written by hand: hexadecimal bytes and text pieces.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "kernel/objects/Formatter.h"

struct MorceauOctets {
  // "03 00 00 00" as bytes, or a text taken byte for byte.
  MorceauOctets(const char* hex) : hex_(hex) {}
  static MorceauOctets Texte(std::string_view texte) {
    MorceauOctets m("");
    m.texte_ = texte;
    m.estTexte_ = true;
    return m;
  }
  void AjouterA(std::vector<std::uint8_t>& octets) const {
    if (estTexte_) {
      octets.insert(octets.end(), texte_.begin(), texte_.end());
      return;
    }
    std::string_view h = hex_;
    for (std::size_t i = 0; i < h.size();) {
      if (h[i] == ' ') {
        ++i;
        continue;
      }
      auto chiffre = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
      octets.push_back(std::uint8_t(chiffre(h[i]) * 16 + chiffre(h[i + 1])));
      i += 2;
    }
  }

 private:
  std::string_view hex_;
  std::string_view texte_;
  bool estTexte_ = false;
};

inline std::vector<std::uint8_t> Octets(std::initializer_list<MorceauOctets> morceaux) {
  std::vector<std::uint8_t> r;
  for (const auto& m : morceaux) m.AjouterA(r);
  return r;
}

// What a formatter over a memory stream holds.
inline std::vector<std::uint8_t> OctetsEcrits(TCustomFormatter& formatter) {
  const std::uint8_t* debut = formatter.Memoire();
  return std::vector<std::uint8_t>(debut, debut + formatter.Taille());
}
