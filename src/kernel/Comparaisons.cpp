/*
 * Supplies comparison functions for raw values, arrays and Windows-1252 text, most of them sharing
 * one signature: two addresses and a number that is a length in bytes or is ignored. Text is
 * ordered in two passes over a table of weights, first by letters without regard to case or
 * accent, then by accents alone. The number and array functions read memory directly, and the
 * inverse ones get their order by swapping the operands.
 */
#include "kernel/Comparaisons.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kernel/Duree.h"

namespace {

// Copies the bytes instead of casting the pointer, because the address may not be aligned for T.
template <class T>
T Lire(const void* adresse) {
  T valeur;
  std::memcpy(&valeur, adresse, sizeof valeur);
  return valeur;
}

// Compares rather than subtracts, since a difference of 32-bit values can wrap and give the wrong
// sign.
template <class T>
std::int32_t Signe(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Collation weights of one byte: up to two primary weights (a ligature
// expands), 0 for a byte that is ignored, and an accent weight.
struct Poids {
  std::uint16_t primaire[2] = {0, 0};
  std::uint8_t accent = 0;
};

// The numeric order of these values is the order of the accents in a tie: a plain e (0) comes
// before an acute one (1), then a grave one (2).
enum : std::uint8_t { kSans, kAigu, kGrave, kCirconflexe, kTrema, kTilde, kRond, kCedille, kCaron, kBarre };

// Letters run from 0x300 for A to 0x319 for Z, above digits (0x200 to 0x209) and other signs (at
// most 0x1FF), so signs sort before digits and digits before letters.
constexpr std::uint16_t Lettre(char l) { return std::uint16_t(0x300 + (l - 'A')); }

std::array<Poids, 256> ConstruirePoids() {
  // Bytes below 0x20 keep their zero weights and are therefore ignored. The later steps overwrite
  // the general weights given first, so their order matters.
  std::array<Poids, 256> p{};
  for (int c = 0x20; c < 0x100; ++c) p[std::size_t(c)].primaire[0] = std::uint16_t(0x100 + c);
  for (int c = '0'; c <= '9'; ++c) p[std::size_t(c)].primaire[0] = std::uint16_t(0x200 + c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) {
    p[std::size_t(c)].primaire[0] = Lettre(char(c));
    p[std::size_t(c + 32)].primaire[0] = Lettre(char(c));
  }
  // Bytes that Windows-1252 leaves undefined, and the soft hyphen, are ignored.
  for (int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xAD}) p[std::size_t(c)] = Poids{};
  auto lettre = [&](int c, char l, std::uint8_t accent, char l2 = 0) {
    Poids w;
    w.primaire[0] = Lettre(l);
    w.primaire[1] = l2 ? Lettre(l2) : 0;
    w.accent = accent;
    p[std::size_t(c)] = w;
    // The lower-case letter lies 0x20 above the capital in the range 0xC0-0xDE.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) p[std::size_t(c + 0x20)] = w;
  };
  const std::uint8_t accents[] = {kGrave, kAigu, kCirconflexe, kTilde, kTrema, kRond};
  for (int k = 0; k < 6; ++k) lettre(0xC0 + k, 'A', accents[k]);
  lettre(0xC6, 'A', kSans, 'E');
  lettre(0xC7, 'C', kCedille);
  for (int k = 0; k < 4; ++k) lettre(0xC8 + k, 'E', accents[k == 3 ? 4 : k]);
  for (int k = 0; k < 4; ++k) lettre(0xCC + k, 'I', accents[k == 3 ? 4 : k]);
  lettre(0xD0, 'D', kBarre);
  lettre(0xD1, 'N', kTilde);
  for (int k = 0; k < 5; ++k) lettre(0xD2 + k, 'O', accents[k]);
  lettre(0xD8, 'O', kBarre);
  for (int k = 0; k < 4; ++k) lettre(0xD9 + k, 'U', accents[k == 3 ? 4 : k]);
  lettre(0xDD, 'Y', kAigu);
  lettre(0xDE, 'T', kSans, 'H');
  lettre(0xDF, 'S', kSans, 'S');
  // Set by hand because 0xDF, which lies 0x20 below, is a different letter and is outside the
  // pairing range.
  lettre(0xFF, 'Y', kTrema);
  lettre(0x8A, 'S', kCaron);
  lettre(0x9A, 'S', kCaron);
  lettre(0x8E, 'Z', kCaron);
  lettre(0x9E, 'Z', kCaron);
  lettre(0x8C, 'O', kSans, 'E');
  lettre(0x9C, 'O', kSans, 'E');
  lettre(0x9F, 'Y', kTrema);
  lettre(0x83, 'F', kBarre);
  lettre(0xAA, 'A', kBarre);
  lettre(0xBA, 'O', kBarre);
  return p;
}

const std::array<Poids, 256>& TablePoids() {
  static const std::array<Poids, 256> table = ConstruirePoids();
  return table;
}

// Walks the primary weights of a text, skipping ignored bytes.
struct Curseur {
  std::string_view texte;
  std::size_t i = 0;
  // 1 while the second weight of the current byte is still due; i stays on that byte until then.
  // Byte 0xC6 gives 0x300, then 0x304.
  int sous = 0;
  std::uint16_t Suivant(const std::array<Poids, 256>& t) {
    while (i < texte.size()) {
      const Poids& w = t[std::uint8_t(texte[i])];
      if (sous == 0 && w.primaire[0] != 0) {
        if (w.primaire[1] != 0) {
          sous = 1;
        } else {
          ++i;
        }
        return w.primaire[0];
      }
      if (sous == 1) {
        sous = 0;
        ++i;
        return w.primaire[1];
      }
      ++i;
    }
    // Zero can only mean the end, as ignored bytes are skipped above.
    return 0;
  }
};

}  // namespace

std::int32_t ComparerTextes1252(std::string_view a, std::string_view b) {
  const auto& t = TablePoids();
  // Fast path over the letters that neither expand nor are ignored, which is
  // most of any text; the general walk takes over from the first other one.
  std::size_t debut = 0;
  const std::size_t commun = std::min(a.size(), b.size());
  while (debut < commun) {
    const Poids& wa = t[std::uint8_t(a[debut])];
    const Poids& wb = t[std::uint8_t(b[debut])];
    if (wa.primaire[0] == 0 || wb.primaire[0] == 0 || wa.primaire[1] != 0 || wb.primaire[1] != 0) break;
    if (wa.primaire[0] != wb.primaire[0]) return wa.primaire[0] < wb.primaire[0] ? -1 : 1;
    ++debut;
  }
  // Both walks can start at the same index, because every byte before it gave exactly one weight
  // and matched its counterpart.
  Curseur ca{a, debut};
  Curseur cb{b, debut};
  for (;;) {
    std::uint16_t pa = ca.Suivant(t);
    std::uint16_t pb = cb.Suivant(t);
    if (pa != pb) return pa < pb ? -1 : 1;
    // Both texts ended together. When one is a prefix of the other, its 0 is the smaller weight,
    // so "ab" comes before "abc".
    if (pa == 0) break;
  }
  // Same letters: the first difference of accent decides.
  std::size_t i = 0;
  std::size_t j = 0;
  // Starts again from the first byte, since the fast path looked at letters only. Accents are
  // paired byte by byte, a ligature counting as one: "cote" precedes "côte" (0 against 3).
  for (;;) {
    while (i < a.size() && t[std::uint8_t(a[i])].primaire[0] == 0) ++i;
    while (j < b.size() && t[std::uint8_t(b[j])].primaire[0] == 0) ++j;
    if (i >= a.size() || j >= b.size()) return 0;
    std::uint8_t xa = t[std::uint8_t(a[i++])].accent;
    std::uint8_t xb = t[std::uint8_t(b[j++])].accent;
    if (xa != xb) return xa < xb ? -1 : 1;
  }
}

// Returns the plain difference, from -255 to 255, so only its sign is meaningful.
std::int32_t ComparerOctets(const void* a, const void* b, std::int32_t) {
  return std::int32_t(*static_cast<const std::uint8_t*>(a)) - std::int32_t(*static_cast<const std::uint8_t*>(b));
}

std::int32_t ComparerOctetsInverse(const void* a, const void* b, std::int32_t) {
  return std::int32_t(*static_cast<const std::uint8_t*>(b)) - std::int32_t(*static_cast<const std::uint8_t*>(a));
}

std::int32_t ComparerCardinaux(const void* a, const void* b, std::int32_t) {
  return Signe(Lire<std::uint32_t>(a), Lire<std::uint32_t>(b));
}

std::int32_t ComparerCardinauxInverse(const void* a, const void* b, std::int32_t) {
  return Signe(Lire<std::uint32_t>(b), Lire<std::uint32_t>(a));
}

std::int32_t ComparerEntiers(const void* a, const void* b, std::int32_t) {
  return Signe(Lire<std::int32_t>(a), Lire<std::int32_t>(b));
}

// A length of zero or less compares as equal without reading memory.
std::int32_t ComparerMemoire(const void* a, const void* b, std::int32_t valeur) {
  if (valeur <= 0) return 0;
  int c = std::memcmp(a, b, std::size_t(valeur));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The length is in bytes, and a remainder shorter than one element is not compared: 10 covers
// offsets 0 and 4. Reading whole values matters, since on a little-endian machine a byte
// comparison would place 256 before 1.
std::int32_t ComparerTableauxCardinaux(const void* a, const void* b, std::int32_t valeur) {
  const auto* pa = static_cast<const std::uint8_t*>(a);
  const auto* pb = static_cast<const std::uint8_t*>(b);
  for (std::int32_t k = 0; k + 4 <= valeur; k += 4) {
    std::int32_t c = Signe(Lire<std::uint32_t>(pa + k), Lire<std::uint32_t>(pb + k));
    if (c != 0) return c;
  }
  return 0;
}

std::int32_t ComparerTableauxReels(const void* a, const void* b, std::int32_t valeur) {
  const auto* pa = static_cast<const std::uint8_t*>(a);
  const auto* pb = static_cast<const std::uint8_t*>(b);
  for (std::int32_t k = 0; k + 8 <= valeur; k += 8) {
    std::int32_t c = ComparerReels(Lire<double>(pa + k), Lire<double>(pb + k));
    if (c != 0) return c;
  }
  return 0;
}

std::int32_t ComparerTableauxReelsInverse(const void* a, const void* b, std::int32_t valeur) {
  return ComparerTableauxReels(b, a, valeur);
}

std::int32_t ComparerChainesCourtes(const void* a, const void* b, std::int32_t) {
  const auto* pa = static_cast<const char*>(a);
  const auto* pb = static_cast<const char*>(b);
  // The first byte holds the length; the unsigned conversion keeps lengths above 127 from turning
  // negative.
  return ComparerTextes1252(std::string_view(pa + 1, std::uint8_t(pa[0])),
                            std::string_view(pb + 1, std::uint8_t(pb[0])));
}
