#pragma once
// The journal of a base: while the base's journal setting is on, one text
// line per command run, per course changed and per entry into or exit from
// exclusive use, appended to a file of the day in a folder beside the base
// file. Only the newest day files are kept.
//
//   <folder of the base>/Journal_<base name before its first ".">/yy-mm-dd.Txt
//
// A line is twelve fields separated by tabs: the date "dd/mm/yy" and the
// time "hh:nn:ss" of the writing, then the ten fields of the caller.
//
// States of the process's journal (TEtatJournal):
//   1. closed: no file; the journaling routines open it on their next call;
//   2. open: Fichier is the day file, opened for appending, writable;
//      Chemin and DateOuverture name it.
// Invariants:
//   1. Ouvert exactly when Fichier >= 0;
//   2. a day file is read-only whenever the server does not hold it open,
//      so that nothing else rewrites what was journaled;
//   3. the failure to open is shown once per process (or per test state);
//      later failures stay silent and leave the journal closed.
// Main thread only; the day-change timer runs on it too.
#include <cstdint>
#include <span>

#include "network/bases/Identifiants.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/DateHeure.h"

// The journal's day-change timer, which the application keeps: it calls
// ChangerJourJournal when it fires.
class IMinuterieJournal {
 public:
  virtual ~IMinuterieJournal() = default;
  virtual void Arreter() = 0;
  // Fires once after the interval, until armed again.
  virtual void Armer(std::uint32_t intervalleMs) = 0;
};

// The texts of a course as its card shows them, as journaled.
struct TTextesCoursJournal {
  String Matiere;
  String Duree;
  String Ressources[3];  // three lists of the course's resources, items separated by ", "
  String Place;          // its place in the week
  std::int32_t Numero = 0;
  String Dernier;
};

// What the journal needs of the courses; the courses layer gives it.
class ICoursJournal {
 public:
  virtual ~ICoursJournal() = default;
  // Saves (then restores) the position of the course table and, with
  // `relations`, of the course-relation table.
  virtual void EmpilerCurseurs(bool relations) = 0;
  virtual void DepilerCurseurs(bool relations) = 0;
  // Makes current the course of that number (genre 0), or the course of the
  // course relation of that number (genre 1); False when there is none.
  virtual bool RendreCoursCourant(std::int32_t genre, TNumeroArticle numero) = 0;
  virtual TTextesCoursJournal TextesCoursCourant() = 0;
};

struct TEtatJournal {
  int Fichier = -1;
  bool Ouvert = false;
  String Chemin;          // the day file, full path
  String DateOuverture;   // "dd/mm/yy"
  std::int32_t NombreJournaux = 0;
  bool EchecOuvertureSignale = false;
  // Given by the application, not owned; null while there is none.
  IMinuterieJournal* Minuterie = nullptr;
  ICoursJournal* Cours = nullptr;
};

// The journal state in force.
TEtatJournal& EtatJournal();

// A fresh journal state in force for the life of this object; its file is
// closed (and made read-only) when it goes, and the previous state comes back.
class TEtatJournalLocal {
 public:
  TEtatJournalLocal();
  ~TEtatJournalLocal();
  TEtatJournalLocal(const TEtatJournalLocal&) = delete;
  TEtatJournalLocal& operator=(const TEtatJournalLocal&) = delete;
  TEtatJournal* operator->() { return &etat_; }

 private:
  TEtatJournal etat_;
  TEtatJournal* precedent_;
};

using TChampsJournal = std::span<const String, 10>;

// The line to the open file; nothing when the journal is closed.
void EcrireLigneJournal(TChampsJournal champs);
// The same, when the journal setting is on.
void AjouterLigneJournal(TChampsJournal champs);
// When the setting is on: the journal opened if need be, then a line with
// the label of the command and the current user's code.
void JournaliserCommande(std::uint32_t code);
// When the setting is on: a line per course of the list that is found
// (genre 0: course numbers; genre 1: course-relation numbers), with the
// label of the command, the user's code and the course's texts.
void JournaliserModificationCours(std::int32_t genre, std::uint32_t code, std::span<const TNumeroArticle> numeros);
// When the setting is on: the entry into exclusive use, or the exit with
// whether the changes were saved.
void JournaliserUsageExclusif(bool entree, bool modificationsEnregistrees);

// The day file of today opened (created when missing, then purge); False
// when it cannot be, the journal then staying closed.
bool OuvrirJournal();
void FermerJournal();
// The timer stopped, the journal moved to the new day's file, the timer
// armed again for one minute past the next midnight; the interval armed.
std::uint32_t ChangerJourJournal();
// The oldest day files deleted until no more than the kept number remain.
void PurgerJournaux();

// Registers, in the planning context, the step after a base was read that
// opens the day file and arms the day-change timer when the journal is on.
void InstallerJournal();

// The journal folder of the open base, ending with "/"; empty without a base file.
String DossierJournal();
// The folder of the journal of a base file, ending with "/".
String DossierJournalDeBase(const String& fichierBase);
// "yy-mm-dd.Txt" of the date.
String NomFichierJournal(TDateTime date);
// The folder with a final "/" added when missing.
String AvecSeparateurFinal(const String& dossier);
// The day files of the folder: its plain files whose name holds "-".
std::int32_t NombreFichiersJournal(const String& dossier);
