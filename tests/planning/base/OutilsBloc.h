#pragma once
// Preference blocks laid out by hand, value by value, in the order and
// widths of the control file's layout; nothing here calls the writer.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "support/Octets.h"

namespace essai_bloc {

using OctetsV = std::vector<std::uint8_t>;

struct Bloc {
  OctetsV o;
  // The 32 words of the header; words not given are 0.
  Bloc& EnTete(std::initializer_list<std::uint16_t> mots) {
    std::size_t i = 0;
    for (std::uint16_t m : mots) {
      o.push_back(std::uint8_t(m & 0xFF));
      o.push_back(std::uint8_t(m >> 8));
      ++i;
    }
    for (; i < 32; ++i) o.insert(o.end(), {0, 0});
    return *this;
  }
  Bloc& Hex(const char* hex) {
    MorceauOctets(hex).AjouterA(o);
    return *this;
  }
  Bloc& Octet(std::uint8_t v) {
    o.push_back(v);
    return *this;
  }
  Bloc& Zeros(std::size_t n) {
    o.insert(o.end(), n, 0);
    return *this;
  }
  Bloc& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bloc& F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) o.push_back(std::uint8_t(bits >> (8 * i)));
    return *this;
  }
  // A text as the sized formatter writes it.
  Bloc& Texte(std::string_view t) {
    I32(std::int32_t(t.size()));
    o.insert(o.end(), t.begin(), t.end());
    return *this;
  }
  // A short string in a field of `capacite` characters.
  Bloc& Court(std::string_view t, std::size_t capacite) {
    o.push_back(std::uint8_t(t.size()));
    o.insert(o.end(), t.begin(), t.end());
    return Zeros(capacite - t.size());
  }
  Bloc& Fin() { return Hex("04 00 00 00 03 46 49 4E"); }
};

constexpr double kPremiereDate = 46000.0;

// The block of a fresh context: every default of the parameters, the start
// grid, zeroed hour labels.
// `lu`: as a base read has them: the days of the grid are the working days
// (6, not the 1 of the start) and the half-board is brought within the grid
// (places 8 to 12, services of 2).
inline OctetsV BlocParDefaut(bool lu = false) {
  Bloc b;
  b.Hex("06 00 00 00 07 00 14 00").Octet(lu ? 6 : 1).Hex("00 0A 00 7E 00 0A 00 00 00 00 00 00 00 02 00 00 00 00 00 01 00 00 00 0C 00");
  if (lu)
    b.Hex("00 00 08 00 0C 00 02 00").Zeros(22);
  else
    b.Zeros(30);
  b
      .I32(0).I32(3500).I32(300).I32(143500).I32(13000).I32(3).I32(18450)
      .F64(kPremiereDate).Zeros(7).Zeros(20)
      .Zeros(18 * 20)
      .Zeros(168)
      .Octet(29).Texte("").Octet(0).Court("Etablissement", 255)
      .Octet(0).I32(0).Texte("").F64(0).Octet(0).F64(0).I32(0).Texte("").F64(0)
      .Octet(0).Octet(0).I32(5)
      .Zeros(36).Octet(0).Texte("").I32(0).F64(0).Octet(0)
      .Texte("").Octet(0).Octet(0).Hex("00 00 00 00 00 00 E8 3F").I32(12).Octet(1)
      .Octet(0).Octet(0)
      .Fin();
  return b.o;
}

// A base of version 4.0.5: working days one bit lower, 21 bytes set aside
// after the locked weeks, a 140-byte block of record numbers, no sites, no
// HTML switch, no export; a half day beyond the day.
inline OctetsV Bloc405() {
  Bloc b;
  b.EnTete({4, 0, 5, 20, 5, 10, 0x1F, 30, 0, 2, 3, 0, 0, 0, 0, 0, 10, 1, 9, 13, 2, 1, 1, 1, 1, 0});
  b.I32(7).I32(3600).I32(310).I32(140000).I32(12000).I32(4).I32(18000);
  b.F64(45900.0).Hex("01 00 00 00 00 00 80");
  b.Hex("EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE");
  b.Zeros(19).Octet(0x42);
  for (int place = 0; place < 20; ++place) {
    b.Court(place == 0 ? "07h45" : "", 6).Octet(1).Octet(0);
    b.Court("", 6).Octet(0).Octet(1);
  }
  for (int i = 0; i < 35; ++i) b.I32(1000 + i);
  b.Octet(0x05).Texte(" pub.html ").Court("Coll\xE8" "ge", 255);
  b.Octet(1).I32(24).Texte(" sauve ").F64(45901.0).Octet(1).F64(0.5).I32(3).Texte("arch").F64(45902.0);
  b.Octet(1).Octet(1).I32(9);
  b.Fin();
  return b.o;
}

}  // namespace essai_bloc
