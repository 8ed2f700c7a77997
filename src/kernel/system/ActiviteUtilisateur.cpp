/*
 * Runs a countdown that user input pushes back. The loop's hook passes messages to Crochet, which
 * calls Relancer for those that count; when the timer on the watcher's own window fires, SurDelai
 * runs the reaction and stops the countdown.
 */
#include "kernel/system/ActiviteUtilisateur.h"

namespace {

constexpr WPARAM kTimer = 1;

TControleurActiviteUtilisateur*& InstanceCourante() {
  static TControleurActiviteUtilisateur* instance = nullptr;
  return instance;
}

std::function<bool()>& ApplicationActive() {
  static std::function<bool()> test;
  return test;
}

}  // namespace

const TClass& TControleurActiviteUtilisateur::Classe() {
  static const TClass classe("TControleurActiviteUtilisateur", &TObject::Classe(), nullptr, {});
  return classe;
}

TControleurActiviteUtilisateur::TControleurActiviteUtilisateur(TBoucleMessages& boucle) : boucle_(boucle) {
  InstanceCourante() = this;
  limite_ = boucle_.HorlogeBoucle().DateHeure();
  crochet_ = boucle_.AjouterCrochet([](const TMessage& m) {
    if (auto* instance = InstanceCourante()) instance->Crochet(m);
  });
  fenetre_ = boucle_.CreerFenetre([this](TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == kTimer) SurDelai();
  });
}

TControleurActiviteUtilisateur::~TControleurActiviteUtilisateur() {
  boucle_.RetirerCrochet(crochet_);
  // A newer watcher may have taken the place; it then stays the instance.
  if (InstanceCourante() == this) InstanceCourante() = nullptr;
  boucle_.DetruireFenetre(fenetre_);
}

TControleurActiviteUtilisateur* TControleurActiviteUtilisateur::Instance() { return InstanceCourante(); }

void TControleurActiviteUtilisateur::DefinirApplicationActive(std::function<bool()> test) {
  ApplicationActive() = std::move(test);
}

void TControleurActiviteUtilisateur::Arreter() {
  boucle_.KillTimer(fenetre_, kTimer);
  actif_ = false;
}

void TControleurActiviteUtilisateur::SetDelaiInactivite(std::uint32_t secondes) {
  // In days, the unit Relancer adds to the loop's clock: 43200 seconds give 0.5. The timer
  // interval is capped at 4294967295 ms, a limit first passed at 4294968 seconds.
  delai_ = double(secondes) / 86400.0;
  intervalleMs_ = std::uint32_t(std::uint64_t(secondes) * 1000 > UINT32_MAX ? UINT32_MAX : secondes * 1000ull);
  if (secondes == 0) {
    Arreter();
  } else if (!actif_) {
    Relancer();
  } else {
    boucle_.SetTimer(fenetre_, kTimer, intervalleMs_);
  }
}

void TControleurActiviteUtilisateur::Relancer() {
  boucle_.KillTimer(fenetre_, kTimer);
  boucle_.SetTimer(fenetre_, kTimer, intervalleMs_);
  actif_ = true;
  limite_ = boucle_.HorlogeBoucle().DateHeure() + delai_;
}

void TControleurActiviteUtilisateur::SurDelai() {
  DelaiEcoule();
  // Stopping comes last, so the countdown is off afterwards even if the reaction restarted it;
  // input is then ignored until Relancer or SetDelaiInactivite is called.
  Arreter();
}

void TControleurActiviteUtilisateur::Crochet(const TMessage& message) {
  if (!actif_) return;
  const UINT m = message.Msg;
  bool compte = (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m > WM_MOUSEMOVE && m <= WM_MOUSELAST);
  if (m == WM_MOUSEMOVE && (!ApplicationActive() || ApplicationActive()())) {
    // A move counts only when the position changed, since Windows can send WM_MOUSEMOVE with the
    // mouse at rest. The low word is x and the next one y: 0x00640032 gives 50 and 100.
    const auto x = std::uint16_t(std::uintptr_t(message.LParam) & 0xFFFF);
    const auto y = std::uint16_t((std::uintptr_t(message.LParam) >> 16) & 0xFFFF);
    if (x != dernierX_ || y != dernierY_) {
      dernierX_ = x;
      dernierY_ = y;
      compte = true;
    }
  }
  if (compte) Relancer();
}
