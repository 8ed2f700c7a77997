/*
 * Compares record fields given as untyped addresses, and encodes most of the same fields as byte
 * strings that rank the same way. The routines share one signature, so a routine's address also
 * serves as its identity: AjouterCleTri recognises it by address and picks the matching encoding.
 * Changing the order of a routine that has a key therefore means changing its branch there too,
 * and RoutineAvecCleTri must list the same routines as those branches.
 */
#include "kernel/values/Comparaisons.h"

#include <cstring>

#include "kernel/values/Duree.h"
#include "platform/rtl/Collation.h"

namespace {

// Copying the bytes instead of dereferencing a cast pointer lets a field lie at an address not
// aligned for T.
template <class T>
T Lire(const void* adresse) {
  T valeur;
  std::memcpy(&valeur, adresse, sizeof valeur);
  return valeur;
}

// Compares instead of subtracting, since a difference of two 32-bit values can wrap: 0 against
// 4000000000 must give -1.
template <class T>
std::int32_t Signe(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// The difference of two bytes lies between -255 and 255, so it cannot overflow; its size has no
// meaning, only its sign.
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

std::int32_t ComparerMemoire(const void* a, const void* b, std::int32_t valeur) {
  // A negative length would become a huge size_t in memcmp.
  if (valeur <= 0) return 0;
  int c = std::memcmp(a, b, std::size_t(valeur));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::int32_t ComparerTableauxCardinaux(const void* a, const void* b, std::int32_t valeur) {
  const auto* pa = static_cast<const std::uint8_t*>(a);
  const auto* pb = static_cast<const std::uint8_t*>(b);
  // Only whole elements count: with valeur at 10, two values are compared and the last 2 bytes are
  // ignored.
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

// Swapping the operands reverses the order and keeps the tolerant equality unchanged.
std::int32_t ComparerTableauxReelsInverse(const void* a, const void* b, std::int32_t valeur) {
  return ComparerTableauxReels(b, a, valeur);
}

std::int32_t ComparerChainesCourtes(const void* a, const void* b, std::int32_t) {
  const auto* pa = static_cast<const char*>(a);
  const auto* pb = static_cast<const char*>(b);
  return ComparerTexteLocale(std::string_view(pa + 1, std::uint8_t(pa[0])),
                             std::string_view(pb + 1, std::uint8_t(pb[0])), TTriTexte::Chaines, TCasse::Ignoree);
}

namespace {

// The most significant byte goes first so that byte order follows numeric order: 1 gives 00 00 00
// 01 and 256 gives 00 00 01 00, which ranks after it.
void AjouterGrandBoutiste(std::uint32_t valeur, std::string& cle) {
  for (int decalage = 24; decalage >= 0; decalage -= 8) cle.push_back(char(valeur >> decalage & 0xFF));
}

}  // namespace

bool AjouterCleTri(RoutineComparaisonXi routine, const void* champ, std::int32_t valeur, std::string& cle) {
  const auto* octets = static_cast<const std::uint8_t*>(champ);
  if (routine == &ComparerChainesCourtes) {
    // The routine reads as many characters as the length byte says.
    AjouterCleTexteLocale(std::string_view(reinterpret_cast<const char*>(octets) + 1, octets[0]), TTriTexte::Chaines,
                          TCasse::Ignoree, cle);
  } else if (routine == &ComparerOctets) {
    cle.push_back(char(octets[0]));
  } else if (routine == &ComparerOctetsInverse) {
    // The complement reverses the order: 3 becomes FC and 5 becomes FA, so 5 sorts first.
    cle.push_back(char(0xFF - octets[0]));
  } else if (routine == &ComparerCardinaux) {
    AjouterGrandBoutiste(Lire<std::uint32_t>(octets), cle);
  } else if (routine == &ComparerCardinauxInverse) {
    AjouterGrandBoutiste(~Lire<std::uint32_t>(octets), cle);
  } else if (routine == &ComparerEntiers) {
    // Flipping the sign bit puts negative numbers below the others: -1 becomes 7FFFFFFF and 0
    // becomes 80000000.
    AjouterGrandBoutiste(Lire<std::uint32_t>(octets) ^ 0x80000000u, cle);
  } else if (routine == &ComparerMemoire) {
    // No length is written, so keys laid end to end stay aligned only if they were built with the
    // same valeur.
    if (valeur > 0) cle.append(reinterpret_cast<const char*>(octets), std::size_t(valeur));
  } else if (routine == &ComparerTableauxCardinaux) {
    for (std::int32_t k = 0; k + 4 <= valeur; k += 4) AjouterGrandBoutiste(Lire<std::uint32_t>(octets + k), cle);
  } else {
    return false;
  }
  return true;
}

bool RoutineAvecCleTri(RoutineComparaisonXi routine) {
  return routine == &ComparerChainesCourtes || routine == &ComparerOctets || routine == &ComparerOctetsInverse ||
         routine == &ComparerCardinaux || routine == &ComparerCardinauxInverse || routine == &ComparerEntiers ||
         routine == &ComparerMemoire || routine == &ComparerTableauxCardinaux;
}
