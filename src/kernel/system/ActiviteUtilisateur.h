#pragma once
// Notices when the user has not touched keyboard or mouse for a given delay
// and then runs the reaction its subclass defines (the server locks its
// administration window). Input is seen through a hook on the messages the
// loop takes from its queue; the delay is a loop timer that every counted
// input restarts. One watcher at a time, on the loop's thread.
#include <cstdint>
#include <functional>

#include "kernel/objects/Objet.h"
#include "platform/loop/BoucleMessages.h"

inline constexpr UINT WM_KEYFIRST = 0x0100;    // 256
inline constexpr UINT WM_KEYLAST = 0x0109;     // 265
inline constexpr UINT WM_MOUSEMOVE = 0x0200;   // 512
inline constexpr UINT WM_MOUSELAST = 0x020A;   // 522

class TControleurActiviteUtilisateur : public TObject {
  VR_CLASSE_DECLARER(TControleurActiviteUtilisateur, TObject)
  // Becomes the instance; the countdown is off until SetDelaiInactivite.
  explicit TControleurActiviteUtilisateur(TBoucleMessages& boucle);
  ~TControleurActiviteUtilisateur() override;

  // The reaction when the delay runs out.
  virtual void DelaiEcoule() = 0;

  // Above 0: counts, from now when it was off; a running countdown takes the
  // new interval from zero and keeps LimiteInactivite. 0 stops it.
  void SetDelaiInactivite(std::uint32_t secondes);
  // Restarts the countdown and moves LimiteInactivite to now plus the delay.
  void Relancer();

  static TControleurActiviteUtilisateur* Instance();
  double LimiteInactivite() const { return limite_; }
  double DelaiInactivite() const { return delai_; }
  std::uint32_t IntervalleMs() const { return intervalleMs_; }
  bool Actif() const { return actif_; }

  // Whether the program is the application the user is working in; mouse
  // moves count only then. True unless the window layer says otherwise.
  static void DefinirApplicationActive(std::function<bool()> test);

 private:
  void SurDelai();
  void Crochet(const TMessage& message);
  void Arreter();

  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;
  std::int32_t crochet_ = 0;
  double limite_ = 0;
  double delai_ = 0;
  std::uint32_t intervalleMs_ = 0;
  bool actif_ = false;
  std::uint16_t dernierX_ = 0;
  std::uint16_t dernierY_ = 0;
};
