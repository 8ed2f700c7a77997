#pragma once
// The kit's timer: enabled flag, interval in milliseconds and its event, on
// the server's loop and its clock (TMinuterieBoucle). Enabled with an
// interval of 1,000 ms at creation; an interval of 0 or a missing event
// keeps it from ticking.
#include <QObject>

#include <cstdint>
#include <functional>

#include "platform/ui/MinuterieBoucle.h"

class TZytTimer : public QObject {
 public:
  explicit TZytTimer(QObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t v);
  void SetOnTimer(std::function<void()> routine);
  // Whether a tick is armed on the loop.
  bool Arme() const { return minuterie_.Actif(); }

 private:
  void Reprendre();
  TMinuterieBoucle minuterie_;
  std::function<void()> onTimer_;
  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
};
