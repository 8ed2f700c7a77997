/*
 * Queues record changes and lays them out as bytes, singly or in packs. Ajouter copies a change to
 * the back and says when a pack is due; Extraire removes the oldest ones, and its answer tells
 * whether another call is needed. Both forms share one writer, so their layouts agree.
 */
#include "network/sessions/FileModificationsEnAttente.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/PetitBoutiste.h"

namespace {

constexpr std::size_t kTailleEnteteModification = 9;

void EcrireModification(std::uint8_t* d, std::uint8_t genre, std::int32_t table, std::int32_t article,
                        std::span<const std::uint8_t> octets) {
  d[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(d + 1, table);
  EcrirePetitBoutiste<std::int32_t>(d + 5, article);
  // An empty span may hold a null pointer, which memcpy must not receive even for zero bytes.
  if (!octets.empty()) std::memcpy(d + kTailleEnteteModification, octets.data(), octets.size());
}

}  // namespace

std::vector<std::uint8_t> DonneesModificationArticle(std::uint8_t genre, std::int32_t table, std::int32_t article,
                                                     std::span<const std::uint8_t> octets) {
  std::vector<std::uint8_t> d(kTailleEnteteModification + octets.size());
  EcrireModification(d.data(), genre, table, article, octets);
  return d;
}

bool TFileModificationsEnAttente::Ajouter(std::uint8_t mode, std::uint8_t genre, std::int32_t table,
                                          std::int32_t article, std::span<const std::uint8_t> octets) {
  modifications_.push_back({genre, table, article, std::vector<std::uint8_t>(octets.begin(), octets.end())});
  // The 21st change is the first to answer true; one pack then leaves 11.
  return mode == 1 && modifications_.size() > kSeuilPaquet;
}

bool TFileModificationsEnAttente::Extraire(std::vector<std::uint8_t>& paquet) {
  paquet.clear();
  const std::size_t n = std::min(modifications_.size(), kModificationsParPaquet);
  std::size_t taille = 0;
  // Each entry adds its length prefix: a 3-byte record takes 4 + 9 + 3 = 16 bytes.
  for (std::size_t i = 0; i < n; ++i) taille += 4 + kTailleEnteteModification + modifications_[i].Octets.size();
  paquet.resize(taille);
  std::uint8_t* d = paquet.data();
  for (std::size_t i = 0; i < n; ++i) {
    const TModification& m = modifications_.front();
    const std::size_t longueur = kTailleEnteteModification + m.Octets.size();
    EcrirePetitBoutiste<std::int32_t>(d, std::int32_t(longueur));
    EcrireModification(d + 4, m.Genre, m.Table, m.Article, m.Octets);
    d += 4 + longueur;
    // Ends the life of m, so it comes after the last use.
    modifications_.pop_front();
  }
  return modifications_.empty();
}
