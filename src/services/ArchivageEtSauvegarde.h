#pragma once
// The backup and archive settings as the administrator edits them on the
// server: the two records copied from the base parameters, the rule of each
// setting, the disk-space information, and the routine that re-plans backups
// and archives after each change. A window shows this object; the object
// holds every rule, so that the rules stand without a screen.
//
// States:
//   1. editing: the copies may differ from the base parameters; nothing
//      reaches the base parameters or the clients;
//   2. ended (Terminer): the copies were handed back (each one that differs
//      stored, marked modified and sent to every connected client), the
//      re-planning ran; nothing changes any more.
// Invariants: the archive count of the copy stays within 1 to 200; a folder
// of the copies set here lies under the folders' root (RacineSauvegardes);
// in exclusive use nothing changes the copies and nothing is handed back.
#include <cstdint>

#include "planning/base/ParametresBase.h"
#include "platform/rtl/Chaine.h"

// Whether a full path lies under the root of the backup and archive folders
// (RacineSauvegardes), symbolic links resolved on both sides.
bool SousRacineDossiers(const String& chemin);

// The backup periods the settings offer, by position: 1, 2, 4, 6, 12, 24
// hours. A position outside them gives 1 hour; a period outside them shows
// as the first position.
std::int32_t FrequenceDeRang(std::int32_t rang);
std::int32_t RangDeFrequence(std::int32_t frequence);

// The timers re-armed from the base parameters, the parameters section of
// the base written (the control file's reading of its parameters at each
// lock set meanwhile, then given back), and the archives beyond the number
// kept removed.
void AppliquerParametresSauvegarde();

// The information on disk space for that base size, archive count, folder
// and free bytes: the base's size, what the archives need, what the disk of
// the folder has free, and whether that is enough.
String TexteEspaceDisque(std::int64_t tailleBase, std::int32_t nombreArchives, const String& dossier,
                         std::int64_t libre);

class TEditionArchivageEtSauvegarde {
 public:
  static constexpr std::int32_t kNombreArchivesMin = 1;
  static constexpr std::int32_t kNombreArchivesMax = 200;

  // The copies taken from the base parameters.
  TEditionArchivageEtSauvegarde();
  // Ends the editing when Terminer was not called.
  ~TEditionArchivageEtSauvegarde();
  TEditionArchivageEtSauvegarde(const TEditionArchivageEtSauvegarde&) = delete;
  TEditionArchivageEtSauvegarde& operator=(const TEditionArchivageEtSauvegarde&) = delete;

  const TypeParametresSauvegarde& Sauvegarde() const { return sauvegarde_; }
  const TypeParametresArchivage& Archivage() const { return archivage_; }
  // The data server serves in exclusive use: every setting is refused.
  bool ModeExclusif() const;
  // The archive time as the panel shows it ("hh:nn").
  String TexteHeureArchivage() const;

  // Backups (True) or archives (False) on or off; False in exclusive use.
  bool Activer(bool sauvegarde, bool active);
  // The period at that position of the list. When the next backup is further
  // away than the new period (by more than a millisecond), it moves to now
  // plus the period. Then AppliquerParametresSauvegarde.
  bool ChoisirRangFrequence(std::int32_t rang);
  // The folder dialog from the record's folder (the base's default folder
  // made when that one can be neither found nor made). A confirmed choice
  // under the root becomes the record's folder; one outside is refused with
  // a message; a cancelled dialog keeps the folder as it was. Then
  // AppliquerParametresSauvegarde. True when the folder changed.
  bool ChoisirDossier(bool sauvegarde);
  // The time typed in the archive-time entry ("hh:nn" with the system's
  // separator). A valid time becomes the archive time, and the next
  // archive takes it on its own day; an invalid or blank one is refused with
  // "EcrEtatHoraireNonValide". Then AppliquerParametresSauvegarde.
  bool SaisirHeureArchivage(const String& texte);
  // The count typed (blanks dropped; not a number keeps the count). A count
  // out of 1 to 200 is refused with its message (and False). Otherwise it
  // becomes the count, AppliquerParametresSauvegarde runs and the disk-space
  // information is shown, for a cancelled entry (null) too.
  bool SaisirNombreArchives(const String* texte);
  // Both records back to the defaults of the open base; refused in exclusive use.
  bool Reinitialiser();
  // Each copy handed to the base parameters (outside exclusive use), then
  // AppliquerParametresSauvegarde.
  void Terminer();

 private:
  TypeParametresSauvegarde sauvegarde_;
  TypeParametresArchivage archivage_;
  bool termine_ = false;
};
