#include "platform/loop/TravailHorsBoucle.h"

#include <atomic>
#include <exception>
#include <thread>

#include "platform/loop/BoucleMessages.h"

void ExecuterHorsBoucle(const std::function<void()>& travail, TBoucleMessages* boucle) {
  if (!boucle) boucle = BoucleCourante();
  if (!boucle) {
    travail();
    return;
  }
  std::atomic<bool> fini{false};
  std::exception_ptr exception;
  // The window only wakes the wait; the flag says the work ended.
  const HWND fenetre = boucle->CreerFenetre([](TMessage&) {});
  std::thread fil([&] {
    try {
      travail();
    } catch (...) {
      exception = std::current_exception();
    }
    fini.store(true, std::memory_order_release);
    boucle->PosterMessage(fenetre, WM_USER);
  });
  // A quit asked meanwhile ends nothing here: the work runs to its end, and
  // the loop sees the quit afterwards.
  while (!fini.load(std::memory_order_acquire) && !boucle->Termine()) {
    boucle->AttendreEvenement(-1);
    if (fini.load(std::memory_order_acquire)) break;
    boucle->TraiterMessages();
  }
  fil.join();
  boucle->DetruireFenetre(fenetre);
  if (exception) std::rethrow_exception(exception);
}
