/*
 * Holds a byte queue in one growable block: bytes are added at fin_, read at lecture_, and kept
 * from debut_ until they are validated. Reading only moves lecture_, so a reader can mark a
 * position, find a frame incomplete and restore it; Valider then gives up what was read. Sending
 * consumes through the same path. An optional outside counter follows the number of bytes kept, so
 * every change of that number goes through Compter.
 */
#include "network/transport/BufferDynamique.h"

#include <algorithm>
#include <cstring>

#include "platform/net/SocketOctets.h"

VR_CLASSE_IMPL(TBufferDynamique)

TBufferDynamique::~TBufferDynamique() { Compter(-std::ptrdiff_t(Conserve())); }

// The last release destroys the object, so it must come from new, and the caller must not touch it
// afterwards.
void TBufferDynamique::Liberer() {
  if (--References < 1) delete this;
}

// The bytes held leave the old counter and join the new one, so neither total drifts when the
// counter changes.
void TBufferDynamique::DefinirCompteur(std::size_t* compteur) {
  Compter(-std::ptrdiff_t(Conserve()));
  compteur_ = compteur;
  Compter(std::ptrdiff_t(Conserve()));
}

void TBufferDynamique::Compter(std::ptrdiff_t delta) {
  if (compteur_) *compteur_ = std::size_t(std::ptrdiff_t(*compteur_) + delta);
}

void TBufferDynamique::Reserver(std::size_t n) {
  if (capacite_ - fin_ >= n) return;
  const std::size_t garde = fin_ - debut_;
  // Sliding is enough when the validated bytes in front free the room: with capacity 100, debut_
  // 40 and fin_ 90, a request for 30 moves 50 bytes down and leaves 50 free.
  if (debut_ > 0 && capacite_ - garde >= n) {
    std::memmove(octets_.get(), octets_.get() + debut_, garde);
  } else {
    // Grown by half: a large frame costs at most about twice its size.
    const std::size_t capacite = std::max(capacite_ + capacite_ / 2, garde + n);
    std::unique_ptr<std::uint8_t[]> octets(new std::uint8_t[capacite]);
    if (garde > 0) std::memcpy(octets.get(), octets_.get() + debut_, garde);
    octets_ = std::move(octets);
    capacite_ = capacite;
  }
  lecture_ -= debut_;
  fin_ -= debut_;
  // The mark is an offset into the block too; left unshifted, Restaurer would land on the wrong
  // byte.
  if (marque_) *marque_ -= debut_;
  debut_ = 0;
}

void TBufferDynamique::Rendre() {
  debut_ = lecture_ = fin_ = 0;
  if (capacite_ > kCapaciteGardee) {
    octets_.reset();
    capacite_ = 0;
  }
}

void TBufferDynamique::Ajouter(const void* octets, std::size_t n) {
  if (n == 0) return;
  Reserver(n);
  std::memcpy(octets_.get() + fin_, octets, n);
  fin_ += n;
  Compter(std::ptrdiff_t(n));
}

std::int32_t TBufferDynamique::RecevoirDe(ISocketOctets& socket, std::size_t maximum) {
  if (maximum == 0) return 0;
  // The room offered grows with what the buffer already holds (a large frame
  // coming in takes larger reads), from a small block, up to the maximum.
  Reserver(std::min(maximum, std::max(kLectureMinimum, Conserve() / 4)));
  const std::size_t libre = std::min(capacite_ - fin_, maximum);
  const std::int32_t lus =
      socket.Recevoir(octets_.get() + fin_, std::int32_t(std::min<std::size_t>(libre, INT32_MAX)));
  if (lus > 0) {
    fin_ += std::size_t(lus);
    Compter(lus);
  }
  return lus;
}

void TBufferDynamique::EnvoyerVers(ISocketOctets& socket) {
  constexpr std::size_t kMorceau = 1024;
  for (;;) {
    const std::size_t morceau = std::min(Disponible(), kMorceau);
    if (morceau == 0) return;
    const std::int32_t pris = socket.Envoyer(octets_.get() + lecture_, std::int32_t(morceau));
    if (pris <= 0) return;
    lecture_ += std::size_t(pris);
    Valider();
    // A short send means the socket takes no more for now; the rest stays queued for a later call.
    if (pris < std::int32_t(morceau)) return;
  }
}

bool TBufferDynamique::EnvoyerEnBlocsVers(ISocketOctets& socket, std::size_t maximum) {
  for (;;) {
    const std::size_t morceau = std::min(Disponible(), maximum);
    if (morceau == 0) return true;
    const std::int32_t pris = socket.Envoyer(octets_.get() + lecture_, std::int32_t(morceau));
    if (pris < 0) return false;
    lecture_ += std::size_t(pris);
    Valider();
    if (pris < std::int32_t(morceau)) return true;
  }
}

bool TBufferDynamique::Lire(void* destination, std::size_t n) {
  if (Disponible() < n) return false;
  if (n > 0) std::memcpy(destination, octets_.get() + lecture_, n);
  lecture_ += n;
  return true;
}

// The pointer aims into the block itself: use it before anything is added, received, validated or
// emptied, since these may move, overwrite or free the bytes.
const std::uint8_t* TBufferDynamique::LireSurPlace(std::size_t n) {
  if (n == 0 || Disponible() < n) return nullptr;
  const std::uint8_t* octets = octets_.get() + lecture_;
  lecture_ += n;
  return octets;
}

void TBufferDynamique::Marquer() { marque_ = lecture_; }

void TBufferDynamique::Restaurer() {
  if (marque_) lecture_ = *marque_;
  marque_.reset();
}

void TBufferDynamique::Valider() {
  marque_.reset();
  // Must come before debut_ moves, as the difference is what leaves the counter.
  Compter(-std::ptrdiff_t(lecture_ - debut_));
  debut_ = lecture_;
  if (lecture_ == fin_) Rendre();
}

void TBufferDynamique::Vider() {
  marque_.reset();
  Compter(-std::ptrdiff_t(Conserve()));
  lecture_ = fin_;
  Rendre();
}
