#pragma once
// An action run once after a quiet delay: each `Declencher` starts the delay
// again, so a burst of calls gives one `Executer`, `Intervalle` ms after the
// last. The delay runs on the server loop's clock.
#include <cstdint>

#include "platform/ui/MinuterieBoucle.h"

class TActionDifferee {
 public:
  explicit TActionDifferee(std::uint32_t intervalle, TBoucleMessages* boucle = nullptr);
  virtual ~TActionDifferee() = default;
  TActionDifferee(const TActionDifferee&) = delete;
  TActionDifferee& operator=(const TActionDifferee&) = delete;

  void Declencher();
  // Forgets a pending run.
  void Annuler() { minuterie_.Arreter(); }
  bool EnAttente() const { return minuterie_.Actif(); }
  std::uint32_t Intervalle() const { return intervalle_; }

 protected:
  virtual void Executer() = 0;

 private:
  TMinuterieBoucle minuterie_;
  std::uint32_t intervalle_;
};
