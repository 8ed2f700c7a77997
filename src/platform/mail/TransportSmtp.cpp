#include "platform/mail/TransportSmtp.h"

#include <atomic>
#include <thread>

#include "platform/loop/BoucleMessages.h"

namespace courriel {

TTransportSmtp::TTransportSmtp(TBoucleMessages* boucle) : boucle_(boucle ? boucle : BoucleCourante()) {}

TTransportSmtp::~TTransportSmtp() = default;

bool TTransportSmtp::Executer(const std::function<bool(TSessionSmtp&)>& etape) {
  if (!boucle_) return etape(session_);
  std::atomic<bool> fini{false};
  bool resultat = false;
  // The window only wakes the wait; the flag says the step ended.
  const HWND fenetre = boucle_->CreerFenetre([](TMessage&) {});
  std::thread fil([&] {
    try {
      resultat = etape(session_);
    } catch (...) {
      resultat = false;
    }
    fini.store(true, std::memory_order_release);
    boucle_->PosterMessage(fenetre, WM_USER);
  });
  while (!fini.load(std::memory_order_acquire)) {
    boucle_->AttendreEvenement(-1);
    if (fini.load(std::memory_order_acquire)) break;
    boucle_->TraiterMessages();
    // A quit asked meanwhile ends nothing here: the step still runs to its
    // end (its delays bound it), and the loop sees the quit afterwards.
    if (boucle_->Termine()) {
      fil.join();
      boucle_->DetruireFenetre(fenetre);
      return resultat;
    }
  }
  fil.join();
  boucle_->DetruireFenetre(fenetre);
  return resultat;
}

}  // namespace courriel
