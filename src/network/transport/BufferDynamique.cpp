#include "network/transport/BufferDynamique.h"

#include <algorithm>
#include <cstring>

#include "platform/net/SocketOctets.h"

VR_CLASSE_IMPL(TBufferDynamique)

void TBufferDynamique::Liberer() {
  if (--References < 1) delete this;
}

void TBufferDynamique::Ajouter(const void* octets, std::size_t n) {
  if (n == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(octets);
  chunks_.emplace_back(p, p + n);
  total_ += n;
}

bool TBufferDynamique::RecevoirDe(ISocketOctets& socket) {
  const std::int32_t attente = socket.OctetsEnAttente();
  if (attente <= 0) return false;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(attente));
  const std::int32_t lus = socket.Recevoir(chunk.data(), attente);
  if (lus > 0) {
    chunk.resize(static_cast<std::size_t>(std::min(lus, attente)));
    total_ += chunk.size();
    chunks_.push_back(std::move(chunk));
  }
  return true;
}

void TBufferDynamique::EnvoyerVers(ISocketOctets& socket) {
  constexpr std::size_t kMorceau = 1024;
  std::uint8_t bloc[kMorceau];
  for (;;) {
    const std::size_t morceau = std::min(Disponible(), kMorceau);
    if (morceau == 0) return;
    Marquer();
    Lire(bloc, morceau);
    const std::int32_t pris = socket.Envoyer(bloc, std::int32_t(morceau));
    if (pris < std::int32_t(morceau)) {
      Restaurer();
      if (pris <= 0) return;
      Marquer();
      Lire(bloc, std::size_t(pris));
    }
    Valider();
    if (pris < std::int32_t(morceau)) return;
  }
}

bool TBufferDynamique::EnvoyerEnBlocsVers(ISocketOctets& socket, std::vector<std::uint8_t>& bloc,
                                          std::size_t maximum) {
  for (;;) {
    const std::size_t morceau = std::min(Disponible(), maximum);
    if (morceau == 0) return true;
    Marquer();
    // A piece one chunk holds goes out from where it lies.
    const std::uint8_t* octets = LireSurPlace(morceau);
    if (!octets) {
      bloc.resize(morceau);
      Lire(bloc.data(), morceau);
      octets = bloc.data();
    }
    const std::int32_t pris = socket.Envoyer(octets, std::int32_t(morceau));
    if (pris == std::int32_t(morceau)) {
      Valider();
      continue;
    }
    Restaurer();
    if (pris < 0) return false;
    if (pris > 0) {
      bloc.resize(std::size_t(pris));
      Marquer();
      Lire(bloc.data(), std::size_t(pris));
      Valider();
    }
    return true;
  }
}

std::size_t TBufferDynamique::Disponible() const { return total_ - lecture_.avant; }

bool TBufferDynamique::Lire(void* destination, std::size_t n) {
  if (Disponible() < n) return false;
  auto* d = static_cast<std::uint8_t*>(destination);
  lecture_.avant += n;
  while (n > 0) {
    const auto& chunk = chunks_[lecture_.chunk];
    const std::size_t k = std::min(n, chunk.size() - lecture_.offset);
    std::memcpy(d, chunk.data() + lecture_.offset, k);
    d += k;
    n -= k;
    lecture_.offset += k;
    if (lecture_.offset == chunk.size()) {
      ++lecture_.chunk;
      lecture_.offset = 0;
    }
  }
  return true;
}

const std::uint8_t* TBufferDynamique::LireSurPlace(std::size_t n) {
  if (n == 0 || lecture_.chunk >= chunks_.size()) return nullptr;
  const auto& chunk = chunks_[lecture_.chunk];
  if (chunk.size() - lecture_.offset < n) return nullptr;
  const std::uint8_t* octets = chunk.data() + lecture_.offset;
  lecture_.avant += n;
  lecture_.offset += n;
  if (lecture_.offset == chunk.size()) {
    ++lecture_.chunk;
    lecture_.offset = 0;
  }
  return octets;
}

void TBufferDynamique::Marquer() { marque_ = lecture_; }

void TBufferDynamique::Restaurer() {
  if (marque_) lecture_ = *marque_;
  marque_.reset();
}

void TBufferDynamique::Valider() {
  const std::size_t lus = std::min(lecture_.chunk, chunks_.size());
  std::size_t liberes = 0;
  for (std::size_t i = 0; i < lus; ++i) liberes += chunks_[i].size();
  chunks_.erase(chunks_.begin(), chunks_.begin() + std::ptrdiff_t(lus));
  total_ -= liberes;
  lecture_.avant -= liberes;
  lecture_.chunk = 0;
  if (chunks_.empty()) lecture_.offset = 0;
  marque_.reset();
}

void TBufferDynamique::Vider() {
  chunks_.clear();
  total_ = 0;
  lecture_ = Position{};
  marque_.reset();
}
