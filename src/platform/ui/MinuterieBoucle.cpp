/*
 * Each timer owns a window of the message loop, whose handler turns WM_TIMER messages into calls
 * of SurTop. Demarrer and Arreter set the state that handler reads, and the destructor warns a
 * running tick that its object is gone.
 */
#include "platform/ui/MinuterieBoucle.h"

#include <stdexcept>

namespace {

constexpr WPARAM kIdentifiant = 1;

TBoucleMessages& BoucleDe(TBoucleMessages* boucle) {
  if (boucle) return *boucle;
  if (TBoucleMessages* courante = BoucleCourante()) return *courante;
  throw std::logic_error("TMinuterieBoucle : aucune boucle de messages");
}

}  // namespace

TMinuterieBoucle::TMinuterieBoucle(TBoucleMessages* boucle) : boucle_(BoucleDe(boucle)) {
  fenetre_ = boucle_.CreerFenetre([this](TMessage& message) {
    if (message.Msg != WM_TIMER || !actif_) return;
    // Stopped before the call, so that a one-shot tick may call Demarrer itself and stay started.
    if (unique_) Arreter();
    if (!SurTop) return;
    // The tick may free the timer: its members are not touched after that.
    bool detruit = false;
    // The flag is the handler's local, so it can still be read once the timer is freed.
    detruit_ = &detruit;
    struct TGarde {
      TMinuterieBoucle* minuterie;
      bool& detruit;
      ~TGarde() {
        if (!detruit) minuterie->detruit_ = nullptr;
      }
    } garde{this, detruit};
    SurTop();
  });
}

TMinuterieBoucle::~TMinuterieBoucle() {
  if (detruit_) *detruit_ = true;
  boucle_.DetruireFenetre(fenetre_);
}

void TMinuterieBoucle::Demarrer(std::uint32_t intervalleMs, bool unique) {
  intervalle_ = intervalleMs;
  unique_ = unique;
  actif_ = true;
  boucle_.SetTimer(fenetre_, kIdentifiant, intervalleMs);
}

void TMinuterieBoucle::Arreter() {
  actif_ = false;
  boucle_.KillTimer(fenetre_, kIdentifiant);
}
