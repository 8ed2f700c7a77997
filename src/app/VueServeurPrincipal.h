#pragma once
// What the main window's object asks of its screen. The object
// (TFormServeurPrincipalNouveau) drives the server and never draws: each
// time its state should show, it calls its view. With a screen, the window
// layer implements the view; without one, TVueServeurJournal writes each call
// to the program's log, so that a headless run tells what a window would have
// shown.
//
// Every call runs on the loop's thread, from inside the object's handlers
// (an idle step, a network event, a request): a view never calls back into
// the object from inside a call, and never blocks (a refresh asked at once is
// drawn before the call returns, one asked deferred within the next 500 ms).
#include <cstdint>
#include <functional>

#include "platform/rtl/Chaine.h"

class TFormServeurPrincipalNouveau;
class ISaisieLogin;

class IVueServeurPrincipal {
 public:
  virtual ~IVueServeurPrincipal() = default;

  // The window shows the object's state again: its title, labels, buttons and
  // menus, then the open administration frame. Deferred (`maintenant` false),
  // the requests of a burst within 500 ms give one refresh.
  virtual void Actualiser(bool maintenant) = 0;
  // Makes display `affichage` of tab `onglet` the current one ("LISTE" of
  // "PLANGS", "LISTE" of "PRM_CNX"...); unless `forcer`, nothing when it is
  // already current. True when the display shown changed.
  virtual bool AfficherAffichage(const String& onglet, const String& affichage, bool forcer) = 0;
  // The login dialog shown (and enabled) or hidden.
  virtual void AfficherDialogueLogin(bool visible) = 0;
  // The administration form open over the window (the connected users, the
  // backup settings), refreshed; false when none is open.
  virtual bool ActualiserFicheAdministration() = 0;
  // The dialog that confirms an administrator before a guarded action; none
  // without a screen, where the server's own credentials answer it.
  virtual ISaisieLogin* SaisieLoginAdministrateur() { return nullptr; }
};

// The view of a server without a screen: each display shown and each
// showing or hiding of the login dialog is one line of the log; refreshes
// are only counted (a headless server refreshes at every step of its road).
class TVueServeurJournal : public IVueServeurPrincipal {
 public:
  using TJournal = std::function<void(const String& ligne)>;
  explicit TVueServeurJournal(TJournal journal) : journal_(std::move(journal)) {}

  void Actualiser(bool maintenant) override;
  bool AfficherAffichage(const String& onglet, const String& affichage, bool forcer) override;
  void AfficherDialogueLogin(bool visible) override;
  bool ActualiserFicheAdministration() override { return false; }

  // What the calls asked, for whoever reads the state without the log.
  String Onglet, Affichage;
  bool DialogueLoginVisible = false;
  std::int32_t Actualisations = 0;

 private:
  TJournal journal_;
};
