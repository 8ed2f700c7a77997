/*
 * Keeps a loop timer in step with a flag, an interval and a routine; Reprendre stops it and, if
 * they allow, starts a full interval again.
 */
#include "ui/kit/ZytTimer.h"

#include "platform/ui/ProtectionQt.h"

TZytTimer::TZytTimer(QObject* proprietaire, TBoucleMessages* boucle) : QObject(proprietaire), minuterie_(boucle) {
  minuterie_.SurTop = [this] {
    if (onTimer_) {
      // The copy stays alive if the routine replaces its own event while running.
      const auto routine = onTimer_;
      routine();
    }
  };
}

void TZytTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Reprendre();
}

void TZytTimer::SetInterval(std::uint32_t v) {
  if (v == interval_) return;
  interval_ = v;
  Reprendre();
}

void TZytTimer::SetOnTimer(std::function<void()> routine) {
  onTimer_ = std::move(routine);
  Reprendre();
}

void TZytTimer::Reprendre() {
  minuterie_.Arreter();
  if (enabled_ && interval_ != 0 && onTimer_) minuterie_.Demarrer(interval_);
}
