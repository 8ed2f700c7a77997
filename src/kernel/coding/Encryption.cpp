/*
 * Ciphers bytes by XOR with the output of a generator seeded from a key text, so the same call
 * enciphers and deciphers. Seeding mixes the text into the state and fills a reserve of words;
 * each draw takes one word from the reserve and replaces it.
 */
#include "kernel/coding/Encryption.h"

namespace {

// One step on three words: answers the new y.
std::uint16_t Pas(std::uint16_t& x, std::uint16_t& y, std::uint16_t& z) {
  // The sum is taken before z and x change. From 1, 2, 3 it is 6, leaving x = 2, z = 4 and y =
  // 0x0600, the sum with its bytes swapped.
  std::uint16_t s = std::uint16_t(x + y + z);
  ++z;
  x = y;
  y = std::uint16_t((s << 8) | (s >> 8));
  return y;
}

TGraineFibonacci& GraineProcessus() {
  static TGraineFibonacci graine;
  return graine;
}

}  // namespace

void TGraineFibonacci::Initialiser(std::string_view texte) {
  a_ = 0x3C6E;
  b_ = 0x9B05;
  c_ = 0x5A4F;
  d_ = 0xD1E3;
  e_ = 0;
  f_ = 1;
  const std::size_t n = texte.size() % 65536;
  for (std::size_t i = 0; i < n; ++i) {
    const auto ch = std::uint16_t(std::uint8_t(texte[i]));
    a_ = std::uint16_t(Pas(a_, c_, e_) + ch);
    b_ = std::uint16_t(Pas(a_, d_, e_) + ch);
    c_ = std::uint16_t(Pas(b_, c_, e_) + ch);
    d_ = std::uint16_t(Pas(b_, d_, e_) + ch);
  }
  for (auto& mot : reserve_) mot = Pas(a_, c_, e_);
  initialisee_ = true;
}

std::uint16_t TGraineFibonacci::Suivant() {
  if (e_ == 65534) e_ = 0;
  // One set of words picks the slot and another refills it; the answer is read before the refill
  // overwrites it.
  const std::size_t j = Pas(b_, d_, f_) % reserve_.size();
  const std::uint16_t reponse = reserve_[j];
  reserve_[j] = Pas(a_, c_, e_);
  return reponse;
}

void TNombreAleatoire::Initialiser(std::string_view texte) { GraineProcessus().Initialiser(texte); }

std::uint16_t TNombreAleatoire::Suivant() { return GraineProcessus().Suivant(); }

void TZoneEncryption::Chiffrer(std::span<std::uint8_t> octets) const {
  TGraineFibonacci graine;
  graine.Initialiser(Cle);
  for (std::size_t i = 0; i < octets.size(); i += 2) {
    const std::uint16_t masque = graine.Suivant();
    octets[i] ^= std::uint8_t(masque & 0xFF);
    // An odd last byte uses only the low half of its mask.
    if (i + 1 < octets.size()) octets[i + 1] ^= std::uint8_t(masque >> 8);
  }
}

void TZoneEncryption::Chiffrer(TStream& flux) const {
  std::vector<std::uint8_t> octets(std::size_t(flux.Size()));
  flux.SetPosition(0);
  flux.ReadBuffer(octets.data(), std::int64_t(octets.size()));
  Chiffrer(std::span<std::uint8_t>(octets));
  flux.SetPosition(0);
  flux.WriteBuffer(octets.data(), std::int64_t(octets.size()));
}

String TEncryption::Crypter(const String& texte, std::size_t n) {
  // With nothing beyond the first n characters there is nothing to cipher. Otherwise those n stay
  // clear, which lets a second call find the same key.
  if (n >= texte.size()) return texte;
  String resultat = texte;
  TZoneEncryption zone(texte.substr(0, n));
  zone.Chiffrer(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(resultat.data()) + n,
                                        resultat.size() - n));
  return resultat;
}
