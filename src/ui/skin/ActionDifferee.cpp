#include "ui/skin/ActionDifferee.h"

TActionDifferee::TActionDifferee(std::uint32_t intervalle, TBoucleMessages* boucle)
    : minuterie_(boucle), intervalle_(intervalle) {
  // One tick, then the timer stops by itself before the action runs, so an
  // action that asks again is served.
  minuterie_.SurTop = [this] { Executer(); };
}

void TActionDifferee::Declencher() { minuterie_.Demarrer(intervalle_, true); }
