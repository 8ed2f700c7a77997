#pragma once
// The timers of the open base: its backup every n hours, its archive each
// day at its hour (the old archives purged), its automatic export at an hour
// of the day or every n hours, and the recording of the client connections
// at the pace of the security level.
//
// Every due moment is a date of the wall clock (the base's parameters keep
// the next backup and the next archive; the next export lives here), and a
// timer is armed only for the time left until it, at most one day and at
// least one second: a moment far away is aimed at again when the day is
// out, and a moment already past runs once and plans the next one, so no
// interval overflows a 32-bit timer and none spins. A timer that fires
// checks the moment again before it runs anything.
//
// States, per timer: off (its setting off, or no base open), armed (a
// moment is due later), firing (the tick runs the work, then plans again).
// Invariants:
//   1. a timer is armed only while a base is open and its setting is on;
//   2. each tick, whatever its work answered (a failed backup is told by the
//      work itself), plans again;
//   3. the backup and archive moments written into the base's parameters
//      are written to the parameters section at once (the next start of the
//      program finds them).
#include <cstdint>
#include <functional>

#include "planning/base/ParametresBase.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Chaine.h"

class TClassParametreSecuriteClientServeur;

// The automatic export's run, which its own layer provides: the export of
// the open base with its settings, in its mode.
class IExportationAuto {
 public:
  virtual ~IExportationAuto() = default;
  virtual void LancerExportationAutoQuellar(const TypeParametresExportAutoQuellar& parametres, std::uint8_t mode) = 0;
};
// The export in place; none (the timer's tick only tells it) until set.
IExportationAuto* ExportationAuto();
void DefinirExportationAuto(IExportationAuto* exportation);

// The hours between two backups as the settings give them: at least one,
// and a period above 23 counts as 24.
std::int32_t PeriodeSauvegardeHeures(std::int32_t frequence);
// The milliseconds from `maintenant` to `moment`, rounded up, at least one
// second and at most one day.
std::uint32_t DelaiTimer(TDateTime maintenant, TDateTime moment);
// The first moment at that time of day (a fraction of a day) later than
// `maintenant`: today's, else tomorrow's.
TDateTime ProchainMomentALHeure(TDateTime maintenant, double heure);

class TPlanificationBase {
 public:
  // The work of the timers; each defaults to the process's own (the open
  // base's backup, archive and parameters section, the export in place).
  struct TTravaux {
    std::function<bool()> Sauvegarder, Archiver;
    std::function<void()> EcrireParametres;
    std::function<void(const TypeParametresExportAutoQuellar&)> Exporter;
    std::function<void()> EnregistrerConnexions;
  };

  // The loop runs the timers and gives the time; it must outlive the object.
  // `parametres` are the open base's (the planning context's).
  TPlanificationBase(TBoucleMessages& boucle, TParametresBase& parametres);
  ~TPlanificationBase();
  TPlanificationBase(const TPlanificationBase&) = delete;
  TPlanificationBase& operator=(const TPlanificationBase&) = delete;

  TTravaux Travaux;
  // Whether a base is open (the timers run only then).
  std::function<bool()> BaseOuverte;
  // Where a failure is told (default: nothing).
  std::function<void(const String&)> Journal;

  // (Re)arm each timer for its setting; the backup or archive already due
  // runs now.
  void PlanifierSauvegarde();
  void PlanifierArchivage();
  void PlanifierExportAuto();
  void PlanifierTout();
  // The backup and archive timers off (the planning closed); the export too.
  void Arreter();
  // The connection recording: on exactly when the security level records
  // (2 to 4), every 600000 ms at level 4, else 1800000 ms.
  void ArmerEnregistrementConnexions(const TClassParametreSecuriteClientServeur& securite);
  void ArreterEnregistrementConnexions();

  // What is armed, for whoever shows or checks it: the interval of each
  // timer in milliseconds, 0 when off.
  std::uint32_t IntervalleSauvegarde() const { return intervalles_[0]; }
  std::uint32_t IntervalleArchivage() const { return intervalles_[1]; }
  std::uint32_t IntervalleExport() const { return intervalles_[2]; }
  std::uint32_t IntervalleEnregistrement() const { return intervalles_[3]; }
  // The next export's moment (0 when off).
  TDateTime ProchainExport() const { return prochainExport_; }

 private:
  TDateTime Maintenant() const;
  bool Ouverte() const;
  void Armer(int timer, std::uint32_t intervalle);
  void Couper(int timer);
  void SurMessage(TMessage& message);
  void TickSauvegarde();
  void TickArchivage();
  void TickExport();
  void Rapporter(const String& texte) const;

  TBoucleMessages& boucle_;
  TParametresBase& parametres_;
  HWND fenetre_ = 0;
  std::uint32_t intervalles_[4] = {0, 0, 0, 0};
  TDateTime prochainExport_ = 0;
};
