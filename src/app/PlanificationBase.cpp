/*
 * Runs the base's backup, archiving, automatic export and connection recording from the timers of
 * one message window. PlanifierTout arms the first three from the parameters and at once does a
 * backup or archiving already due. Each WM_TIMER message passes through SurMessage to its tick,
 * which works if the moment has come, then plans again. Those three delays are capped at a day, so
 * a distant moment takes several ticks. The backup and archiving moments live in the base
 * parameters, the export's only in this object.
 */
#include "app/PlanificationBase.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/parameters/Resultat.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "planning/base/Sauvegardes.h"

namespace {

constexpr double kMsParJour = 86400000.0;
// Two moments within a millisecond are one.
constexpr double kUneMs = 1.0 / kMsParJour;

enum : int { kSauvegarde = 0, kArchivage = 1, kExport = 2, kEnregistrement = 3 };

IExportationAuto* g_exportation = nullptr;

// The parameters section written with the control file reading the
// parameters, whatever the serving had set, then the option put back.
void EcrireParametresSection() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return;
  TNetControleBase& controle = base->Controle();
  const bool lire = controle.GetLireParametresAuVerrouillage();
  controle.SetLireParametresAuVerrouillage(true);
  // The returned error object is owned here and freed at once; its content goes no further.
  std::unique_ptr<TErreur>(controle.EnregistrerParametres());
  controle.SetLireParametresAuVerrouillage(lire);
}

}  // namespace

IExportationAuto* ExportationAuto() { return g_exportation; }
void DefinirExportationAuto(IExportationAuto* exportation) { g_exportation = exportation; }

// Keeps the period between an hour and a day: 0 gives 1, 48 gives 24.
std::int32_t PeriodeSauvegardeHeures(std::int32_t frequence) { return std::clamp<std::int32_t>(frequence, 1, 24); }

std::uint32_t DelaiTimer(TDateTime maintenant, TDateTime moment) {
  // To the nearest millisecond: a date of the calendar is exact to a few
  // microseconds only, and a tick half a millisecond early counts as due.
  const double ms = std::round((moment - maintenant) * kMsParJour);
  // A moment already past still waits one second, and one three days ahead gives 86400000 ms, so a
  // tick may come before its moment and has to compare the time again.
  return std::uint32_t(std::clamp(ms, 1000.0, kMsParJour));
}

TDateTime ProchainMomentALHeure(TDateTime maintenant, double heure) {
  // Only the time of day counts in `heure`. With now at 45000.75 and an hour of 0.25, today's
  // 45000.25 is past, so the result is 45001.25.
  const double fraction = heure - std::floor(heure);
  TDateTime moment = std::floor(maintenant) + fraction;
  while (moment <= maintenant + kUneMs) moment += 1;
  return moment;
}

TPlanificationBase::TPlanificationBase(TBoucleMessages& boucle, TParametresBase& parametres)
    : boucle_(boucle), parametres_(parametres) {
  // The window's callback holds `this`, which is why the destructor destroys the window.
  fenetre_ = boucle_.CreerFenetre([this](TMessage& message) { SurMessage(message); });
  Travaux.Sauvegarder = [] { return SauvegarderEtArchiverBase(true); };
  Travaux.Archiver = [] { return SauvegarderEtArchiverBase(false); };
  Travaux.EcrireParametres = &EcrireParametresSection;
  Travaux.Exporter = [this](const TypeParametresExportAutoQuellar& p) {
    if (IExportationAuto* exportation = ExportationAuto())
      exportation->LancerExportationAutoQuellar(p, p.Moment);
    else
      Rapporter("Export automatique : aucun export n'est installé"_cp);
  };
}

TPlanificationBase::~TPlanificationBase() { boucle_.DetruireFenetre(fenetre_); }

TDateTime TPlanificationBase::Maintenant() const { return boucle_.HorlogeBoucle().DateHeure(); }

// Without a BaseOuverte function the base counts as open.
bool TPlanificationBase::Ouverte() const { return !BaseOuverte || BaseOuverte(); }

void TPlanificationBase::Rapporter(const String& texte) const {
  if (Journal) Journal(texte);
}

void TPlanificationBase::Armer(int timer, std::uint32_t intervalle) {
  intervalles_[timer] = intervalle;
  // Timer identifiers are the index plus one, and SurMessage takes the one off again: the export,
  // index 2, has identifier 3.
  boucle_.SetTimer(fenetre_, WPARAM(timer + 1), intervalle);
}

void TPlanificationBase::Couper(int timer) {
  intervalles_[timer] = 0;
  boucle_.KillTimer(fenetre_, WPARAM(timer + 1));
}

void TPlanificationBase::PlanifierSauvegarde() {
  Couper(kSauvegarde);
  TypeParametresSauvegarde& s = parametres_.Sauvegarde;
  if (!s.Active || !Ouverte()) return;
  const TDateTime maintenant = Maintenant();
  if (s.ProchaineSauvegarde <= maintenant + kUneMs) {
    // When planning finds the backup due, the next moment is set and written before the work
    // starts, the reverse of the tick's order. A frequency of 6 hours adds 0.25 day.
    s.ProchaineSauvegarde = maintenant + PeriodeSauvegardeHeures(s.Frequence) / 24.0;
    if (Travaux.EcrireParametres) Travaux.EcrireParametres();
    if (Travaux.Sauvegarder && !Travaux.Sauvegarder()) Rapporter("Sauvegarde de la base non faite"_cp);
  }
  // The clock is read again because the backup may have taken a while.
  Armer(kSauvegarde, DelaiTimer(Maintenant(), s.ProchaineSauvegarde));
}

void TPlanificationBase::PlanifierArchivage() {
  Couper(kArchivage);
  TypeParametresArchivage& a = parametres_.Archivage;
  if (!a.Active || !Ouverte()) return;
  const TDateTime maintenant = Maintenant();
  if (a.ProchainArchivage <= maintenant + kUneMs) {
    a.ProchainArchivage = ProchainMomentALHeure(maintenant, a.Heure);
    if (Travaux.EcrireParametres) Travaux.EcrireParametres();
    if (Travaux.Archiver && !Travaux.Archiver()) Rapporter("Archivage de la base non fait"_cp);
  }
  Armer(kArchivage, DelaiTimer(Maintenant(), a.ProchainArchivage));
}

void TPlanificationBase::PlanifierExportAuto() {
  Couper(kExport);
  const TypeParametresExportAutoQuellar& e = parametres_.ExportAuto;
  // Only moments 2 (a time of day) and 3 (every n hours) use a timer; for others the zero moment
  // tells TickExport that nothing is planned.
  if (!e.Actif || (e.Moment != 2 && e.Moment != 3) || !Ouverte()) {
    prochainExport_ = 0;
    return;
  }
  const TDateTime maintenant = Maintenant();
  if (e.Moment == 2) {
    prochainExport_ = ProchainMomentALHeure(maintenant, e.Heure);
    Armer(kExport, DelaiTimer(maintenant, prochainExport_));
    return;
  }
  // Every n hours from now; far periods are aimed at a day at a time.
  const std::int64_t ms = std::int64_t(std::max<std::int32_t>(e.Frequence, 1)) * 3600000;
  prochainExport_ = maintenant + double(ms) / kMsParJour;
  Armer(kExport, std::uint32_t(std::min<std::int64_t>(ms, std::int64_t(kMsParJour))));
}

void TPlanificationBase::PlanifierTout() {
  PlanifierSauvegarde();
  PlanifierArchivage();
  PlanifierExportAuto();
}

// The connection recording timer is left running; it has its own stop method.
void TPlanificationBase::Arreter() {
  Couper(kSauvegarde);
  Couper(kArchivage);
  Couper(kExport);
  prochainExport_ = 0;
}

void TPlanificationBase::ArmerEnregistrementConnexions(const TClassParametreSecuriteClientServeur& securite) {
  if (!securite.EnregistrementConnexionsActif()) {
    Couper(kEnregistrement);
    return;
  }
  Armer(kEnregistrement, std::uint32_t(securite.IntervalleEnregistrementConnexions()));
}

void TPlanificationBase::ArreterEnregistrementConnexions() { Couper(kEnregistrement); }

void TPlanificationBase::TickSauvegarde() {
  // The timer repeats until killed, so it is cut before the work, and PlanifierSauvegarde arms it
  // again at the end.
  Couper(kSauvegarde);
  TypeParametresSauvegarde& s = parametres_.Sauvegarde;
  if (!s.Active || !Ouverte()) return;
  const TDateTime maintenant = Maintenant();
  // Armed at most a day: a moment still ahead is only aimed at again.
  if (s.ProchaineSauvegarde <= maintenant + kUneMs) {
    if (Travaux.Sauvegarder && !Travaux.Sauvegarder()) Rapporter("Sauvegarde de la base non faite"_cp);
    // Counted from the end of the backup, even after one not done, which therefore waits a full
    // period. The new moment is at least an hour ahead, so the planning call below only arms the
    // timer and does not save twice.
    s.ProchaineSauvegarde = Maintenant() + PeriodeSauvegardeHeures(s.Frequence) / 24.0;
    if (Travaux.EcrireParametres) Travaux.EcrireParametres();
  }
  PlanifierSauvegarde();
}

void TPlanificationBase::TickArchivage() {
  Couper(kArchivage);
  TypeParametresArchivage& a = parametres_.Archivage;
  if (!a.Active || !Ouverte()) return;
  if (a.ProchainArchivage <= Maintenant() + kUneMs) {
    if (Travaux.Archiver && !Travaux.Archiver()) Rapporter("Archivage de la base non fait"_cp);
    // The next moment must be moved on before PlanifierArchivage runs, or that call would find it
    // still due and archive again.
    a.ProchainArchivage = ProchainMomentALHeure(Maintenant(), a.Heure);
    if (Travaux.EcrireParametres) Travaux.EcrireParametres();
  }
  PlanifierArchivage();
}

void TPlanificationBase::TickExport() {
  Couper(kExport);
  if (prochainExport_ == 0 || !Ouverte()) return;
  // With a period of 72 hours, the ticks at 24 and 48 hours only arm the timer again, and the
  // third one exports.
  if (prochainExport_ > Maintenant() + kUneMs) {
    Armer(kExport, DelaiTimer(Maintenant(), prochainExport_));
    return;
  }
  if (Travaux.Exporter) Travaux.Exporter(parametres_.ExportAuto);
  // For an hourly period, the next export is counted from here, after the work, not from the
  // moment just reached.
  PlanifierExportAuto();
}

void TPlanificationBase::SurMessage(TMessage& message) {
  if (message.Msg != WM_TIMER) return;
  switch (int(message.WParam) - 1) {
    case kSauvegarde:
      TickSauvegarde();
      break;
    case kArchivage:
      TickArchivage();
      break;
    case kExport:
      TickExport();
      break;
    case kEnregistrement:
      // Periodic: it stays armed.
      if (Travaux.EnregistrerConnexions) Travaux.EnregistrerConnexions();
      break;
    default:
      break;
  }
}
