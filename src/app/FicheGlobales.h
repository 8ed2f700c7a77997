#pragma once
// The global data module: what every screen of the server shares about the
// open base. It holds the base file (FichierZyt: loaded, named, modified,
// whose events reach the main window), the work session's two calls that
// the planning routines make (DebuterSessionDeTravail before a change,
// TerminerSessionDeTravail once a save wrote the base), the test for unsaved
// changes, and the two timers of the open base: the automatic closing of the
// weeks gone by, armed for one o'clock on the first day of the next week,
// and the journal's change of day, 60 s after midnight. Its dialogs go
// through the prompt hooks (kernel/system/Dialogues.h): without a screen
// they answer "cancelled".
//
// One instance exists while the application runs (FicheGlobales), made after
// the main window and freed before it.
//
// Invariants:
//  1. FichierZyt.Modifie follows base 0's work session: true from its
//     beginning, false once it ended.
//  2. The base parameters' modified flag is cleared by the end of a work
//     session only when a save has just written the base: a session ended
//     otherwise (a base closed, a change undone) keeps a parameter change.
//  3. The automatic-closing timer runs only while a base is loaded.
#include <cstdint>
#include <memory>

#include "kernel/services/ObjetEvent.h"
#include "planning/base/Journal.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"

class TFormServeurPrincipalNouveau;
class TNetBase;

class TFicheGlobales : public TObjetAbonne {
  VR_CLASSE_DECLARER(TFicheGlobales, TObjetAbonne)
  // The main window (may be null) receives the base file's events; the loop
  // runs the timers and must outlive the module.
  TFicheGlobales(TFormServeurPrincipalNouveau* fichePrincipale, TBoucleMessages& boucle);
  ~TFicheGlobales() override;

  // The base file of the open base.
  TFichierBase FichierZyt;
  // The filter of the base files' open and save dialogs.
  String FiltreBases;

  void DebuterSessionDeTravail();
  // Called once a save wrote the base: the session ends and the parameters,
  // written with it, are no longer a change.
  void TerminerSessionDeTravail();
  // True when a base file is loaded and either its work session or the base
  // parameters hold a change; false without a loaded base.
  bool ModificationsNonEnregistrees();
  // The folder choice, starting at `dossier`; true with the chosen full path
  // in `dossier`, false (cancelled, or no screen) with it unchanged.
  bool ChoisirRepertoire(String& dossier, const String& titre, TObject* proprietaire, const String& bouton);
  // The base to open or the name to save under, through the open and save
  // dialogs; false when cancelled (always, without a screen).
  bool DialogueOuvrirBase(const String& dossier, String& chemin);
  bool DialogueEnregistrerBase(const String& nomFichier, const String& dossier, String& chemin);

  // Closes the weeks gone by, then arms its timer for one hour after the
  // first day of the next week begins.
  void PlanifierClotureAuto();
  // The first day of the week after the current one, counted in 7-day steps
  // from the base's first date (a date before it counts as week 1).
  TDateTime DateClotureSuivante() const;

  // The timers as they stand: the interval armed, 0 when off.
  std::uint32_t IntervalleClotureAuto() const { return intervalleClotureAuto_; }
  std::uint32_t IntervalleJournal() const { return intervalleJournal_; }

  // The work session's event of a base: FichierZyt's modified flag follows.
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
  // Base n tells this module of its work session (the application does it
  // for each base it makes while the module exists).
  void SuivreBase(TNetBase* base);

 private:
  class TMinuterieJournal;
  void SurTimer(TMessage& message);
  void ArmerClotureAuto(std::uint32_t intervalleMs);

  TFormServeurPrincipalNouveau* fichePrincipale_ = nullptr;
  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;
  std::unique_ptr<TMinuterieJournal> minuterieJournal_;
  std::uint32_t intervalleClotureAuto_ = 0;
  std::uint32_t intervalleJournal_ = 0;
  bool sauvegardeEnCours_ = false;
};

// The module of the running application; null outside its life.
extern TFicheGlobales* FicheGlobales;
