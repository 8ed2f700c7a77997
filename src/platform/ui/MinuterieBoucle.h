#pragma once
// A timer of the window layers. Every delay the screens keep (a box that
// closes by itself, hint pauses, hover, drag and search delays, the lock
// after inactivity, deferred refreshes) is a timer of the server's loop, on
// the loop's replaceable clock, so that tests fix the clock and step it: a
// 5,000 ms timer fires when the clock reads 5,000 ms, never at 4,999.
#include <cstdint>
#include <functional>

#include "platform/loop/BoucleMessages.h"

class TMinuterieBoucle {
 public:
  // The loop must outlive the timer (the current loop by default).
  explicit TMinuterieBoucle(TBoucleMessages* boucle = nullptr);
  ~TMinuterieBoucle();
  TMinuterieBoucle(const TMinuterieBoucle&) = delete;
  TMinuterieBoucle& operator=(const TMinuterieBoucle&) = delete;

  // Called at each tick; it may stop, restart or free the timer.
  std::function<void()> SurTop;

  // Starts (or restarts from now) with the interval; `unique`: one tick, then
  // the timer stops by itself.
  void Demarrer(std::uint32_t intervalleMs, bool unique = false);
  void Arreter();
  bool Actif() const { return actif_; }
  std::uint32_t Intervalle() const { return intervalle_; }

 private:
  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;
  std::uint32_t intervalle_ = 0;
  bool actif_ = false;
  bool unique_ = false;
  bool* detruit_ = nullptr;  // set by the destructor while a tick runs
};
