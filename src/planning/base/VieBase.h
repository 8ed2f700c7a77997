#pragma once
// The life of a planning base on disk: open (read), close, save, save under
// another name, copy, create and merge. A base is the set of files named like
// its control file (".SMP"), one per section plus side files; everything here
// works on network base 0 and its control file, and reports its failures in
// message boxes (the hooks of kernel/system/Dialogues.h) and a False answer:
// nothing raises to the caller for a missing file, a file in use or a disk
// without room.
//
// States (of the process):
//   1. no base: base 0 names no file or an unlocked one, the base file object
//      is not loaded, the tables do not exist;
//   2. base open: base 0's control file is locked by this process, the
//      tables exist, the base file object is loaded with the base's name.
// A save, a save-as and a copy leave the base open; a failed read leaves
// state 1 (no tables, control file unlocked).
//
// How a save keeps the last good base:
//   - every file is written under a temporary name in its own folder,
//     synced and renamed over the old one (the network files' atomic save);
//   - before the files of a base are written, its current files are copied
//     to its "_ancien" base (X.SMP to X_ancien.SMP): a save that cannot make
//     that copy writes nothing, so that a crash in the middle of the write
//     always leaves one whole set, the "_ancien" one;
//   - a copy over an existing base writes over its files in place and only
//     then removes the files the new base does not have: the previous copy
//     is never deleted before the new one is whole;
//   - the open base keeps its lock while it is copied elsewhere.
// No routine changes the process's working folder: paths are made full.
#include <cstdint>
#include <functional>

#include "planning/base/ModuleTable.h"
#include "platform/rtl/Chaine.h"

// The application's base file: loaded or not, its name (without folder) and
// its folder, whether it was opened for consultation only, and whether it
// has unsaved changes. Its owner hears of each change of the loaded flag
// (OnCharge) and of the name or the modified flag (OnNomFichier, OnModifie):
// the life cycle changes them through the setters.
struct TFichierBase {
  bool Charge = false;
  String NomFichier;
  String Repertoire;
  bool Consultation = false;
  bool Modifie = false;
  std::function<void()> OnCharge, OnNomFichier, OnModifie;

  void DefinirCharge(bool charge);
  void DefinirNom(const String& nomFichier, const String& repertoire);
  void DefinirModifie(bool modifie);
};

// What the life cycle asks of the application that holds the base.
class IApplicationBase : public IApplicationPlanning {
 public:
  virtual TFichierBase& FichierBase() = 0;
  // Unsaved changes: the work session of base 0 is running.
  virtual bool BaseModifiee() = 0;
  virtual void TerminerSessionDeTravail() = 0;
  // The data server: active, in exclusive use, its base name and its
  // base-loaded flag.
  virtual bool ServeurActif() = 0;
  virtual bool ServeurEnModeExclusif() = 0;
  virtual void DefinirNomBaseServeur(const String& nom) = 0;
  virtual void DefinirBaseChargeeServeur(bool chargee) = 0;
  // The served server profile's base file name becomes this one (with
  // ".SMP") and is sent to the controller, when the profile is known.
  virtual void ModifierBaseProfilServeur(const String& nomBase) = 0;
  // The path joins the recent bases (and their menu).
  virtual void MemoriserBase(const String& chemin) = 0;
  // The backup, archive and export timers armed again for the base's settings.
  virtual void PlanifierSauvegardesEtExport() = 0;
  // The save command of the administration (what a yes to "save the last
  // changes?" runs).
  virtual void CommandeEnregistrer() = 0;
  virtual void TraiterMessagesEnAttente() = 0;
};

// Nothing loaded, nothing served, nothing changed: the life cycle runs
// without an application (tools, tests of the lower layers); the work
// session is base 0's.
class TApplicationBaseNeutre : public IApplicationBase {
 public:
  void DebuterSessionDeTravail() override;
  TFichierBase& FichierBase() override { return fichier_; }
  bool BaseModifiee() override;
  void TerminerSessionDeTravail() override;
  bool ServeurActif() override { return false; }
  bool ServeurEnModeExclusif() override { return false; }
  void DefinirNomBaseServeur(const String&) override {}
  void DefinirBaseChargeeServeur(bool) override {}
  void ModifierBaseProfilServeur(const String&) override {}
  void MemoriserBase(const String&) override {}
  void PlanifierSauvegardesEtExport() override {}
  void CommandeEnregistrer() override;
  void TraiterMessagesEnAttente() override {}

 protected:
  TFichierBase fichier_;
};

// The application in place; a neutral one (nothing loaded, nothing served,
// no changes) when none was given.
IApplicationBase& ApplicationBase();
// Not owned; null puts the neutral one back.
void DefinirApplicationBase(IApplicationBase* application);

// The text of a translation key, or the key itself when the language has no
// text for it (a message is never empty).
String TexteCle(const char* cle);

class TResultat;
// The messages of an error and of the errors beneath it, on one line.
String TexteErreur(TResultat* erreur);

// Set by the after-read steps when the verification found anomalies that
// were repaired: the user is told, and the base counts as changed.
bool& ReparationBaseNecessaire();

// --- the life cycle

// Opens the base of that control file (the extension becomes ".SMP"): the
// open base is closed first (after asking to save it); refused when the file
// is missing, when its "_ancien" copy (or, for an "_ancien" base, the base it
// was copied from) is held by another process, or when the base itself is.
bool LireLaBase(const String& chemin);
void FermerBase();
// True when closing may go on: nothing unsaved, exclusive use, a base opened
// for consultation, or the user answered yes (saved first) or no.
bool DemanderEnregistrementAvantFermeture();
bool FermerBaseApresConfirmation();
// Saves the open base, its current files first copied to its "_ancien" base
// unless `sansTransfert`. False when the copy or the write failed (told to
// the user); the files on disk are then whole, old or new.
bool EnregistrerLaBase(bool sansTransfert = false);
// The open base under the name the save dialog gives; it stays open under
// that name.
void EnregistrerLaBaseSous();
// A copy of the open base under the name the save dialog gives; the base
// stays open under its own name.
void CopierLaBase();
// A copy of the open base written at `cible` (asking before overwriting an
// existing one when `demander`); the base stays open and locked under its own
// name. True when the copy was written. Backups and archives use it too.
bool EnregistrerCopieBase(const String& cible, bool demander, const String& titre, const String& messagePlusPlace);
// A new base under the name the save dialog gives.
void EnregistrerNouvelleBaseSous();
// A new base at `cible` (an existing base of that name first moved to its
// "_ancien" files): made with its default records, written, locked, open.
bool CreerNouvelleBase(const String& cible);
// Opens an existing base, or makes a new one when base 0 has state 2.
bool LireBaseDepuisFichier(const String& chemin);
// Reads the files of another base on top of the open one.
void FusionnerBase(const String& chemin);

// The bytes of the files named like the path with any extension.
std::int64_t TailleFichiersBase(const String& chemin);
// The room left for this process on the file system that holds the path's
// folder (the nearest existing folder up the path); 0 when unknown.
std::int64_t EspaceLibreDisque(const String& chemin);

// The parameters a new base starts with.
void ReinitialiserParametresNouvelleBase();

// The server program's base at start-up: opened when its control file
// exists, else made new (`cree` tells which). False when neither went.
bool OuvrirOuCreerBase(const String& chemin, bool& cree);

// Registers the after-read steps of this layer: the default records a base
// lacks are made (step 1).
void InitialiserVieBase();
