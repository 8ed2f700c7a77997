#pragma once
// Record changes waiting to be broadcast while the base is in grouped-broadcast
// mode, and the byte forms of a broadcast change. Many small changes of a long
// operation then go out in few messages, at most 10 per message.
//
// One change, CM_ENVOYER_ORDRE_MODIF (little-endian, packed):
//   0 byte kind (0 created, 1 modified, 2 deleted), 1 int32 table number,
//   5 int32 record identifier, 9 the record bytes in file form (may be none).
// A pack, CM_ENVOYER_ORDRES_MODIFS: 1 to 10 entries in queue order, each an
//   int32 length L = 9 + n followed by the L bytes of one change as above.
//
// Invariant: changes leave in the order they came; a pack takes the oldest.
// A change keeps its whole record, whatever its length: the queue is memory
// of its own, not a table of fixed records.
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

class TFileModificationsEnAttente {
 public:
  static constexpr std::size_t kModificationsParPaquet = 10;
  // In mode 1, more than this many queued changes send one pack.
  static constexpr std::size_t kSeuilPaquet = 20;

  // Appends the change. Answers whether the queue, in mode 1, is now past
  // its threshold.
  bool Ajouter(std::uint8_t mode, std::uint8_t genre, std::int32_t table, std::int32_t article,
               std::span<const std::uint8_t> octets);
  // Takes the pack of at most the 10 oldest changes out of the queue (empty
  // when the queue was); answers whether the queue is empty now.
  bool Extraire(std::vector<std::uint8_t>& paquet);
  std::size_t Nombre() const { return modifications_.size(); }
  bool Vide() const { return modifications_.empty(); }

 private:
  struct TModification {
    std::uint8_t Genre = 0;
    std::int32_t Table = 0;
    std::int32_t Article = 0;
    std::vector<std::uint8_t> Octets;
  };
  std::deque<TModification> modifications_;
};

// The data of CM_ENVOYER_ORDRE_MODIF for one change.
std::vector<std::uint8_t> DonneesModificationArticle(std::uint8_t genre, std::int32_t table, std::int32_t article,
                                                     std::span<const std::uint8_t> octets);
