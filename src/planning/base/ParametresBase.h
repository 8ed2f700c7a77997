#pragma once
// The base-wide parameters of a planning base: the calendar (first date,
// locked weeks, working days), the establishment, the defaults of the
// teachers' service, the backup, archive, export and journal settings, the
// hour labels and the half-board. Plain data, held by the planning context;
// the commands of modules 0x01 to 0x04 change it (ReglagesBase.h) and the
// preference block of the control file stores it (PreferencesBase.h).
//
// The records of the backup, archive and export settings travel in requests
// in their fixed forms (272, 288 and 280 bytes); Lire/Ecrire convert them,
// the padding bytes written as zeros.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/base/Calendrier.h"
#include "platform/rtl/Chaine.h"

using TypeDomaineVerrouillage = std::array<std::uint8_t, 7>;

struct TypeParametresSauvegarde {
  static constexpr std::size_t kTaille = 272;
  bool Active = false;
  std::int32_t Frequence = 0;
  TShortString<255> Repertoire{};
  double ProchaineSauvegarde = 0;

  static TypeParametresSauvegarde Lire(std::span<const std::uint8_t, kTaille> octets);
  std::vector<std::uint8_t> Ecrire() const;
  bool Egal(const TypeParametresSauvegarde& autre) const;
};

struct TypeParametresArchivage {
  static constexpr std::size_t kTaille = 288;
  bool Active = false;
  double Heure = 0;
  std::int32_t NombreArchives = 0;
  TShortString<255> Repertoire{};
  double ProchainArchivage = 0;

  static TypeParametresArchivage Lire(std::span<const std::uint8_t, kTaille> octets);
  std::vector<std::uint8_t> Ecrire() const;
  bool Egal(const TypeParametresArchivage& autre) const;
};

struct TypeParametresExportAutoQuellar {
  static constexpr std::size_t kTaille = 280;
  // The target folder, under the folders' root.
  TShortString<255> Repertoire{};
  bool Actif = false;
  // 0 at each closing of the base, 1 at each save, 2 at a fixed hour each
  // day, 3 every Frequence hours.
  std::uint8_t Moment = 0;
  double Heure = 0.75;  // 18:00
  std::int32_t Frequence = 12;
  // 1 keeps in the base the groups the export makes, 0 makes none.
  std::uint8_t ConserverRegroupements = 1;

  static TypeParametresExportAutoQuellar Lire(std::span<const std::uint8_t, kTaille> octets);
  std::vector<std::uint8_t> Ecrire() const;
  bool Egal(const TypeParametresExportAutoQuellar& autre) const;
};

// Dates and times are equal within half a millisecond.
bool DatesEgales(double a, double b);

// The dates the date-time scale holds: 1 January 1 to 31 December 9999.
inline constexpr double kDateMinimale = -693593;
inline constexpr double kDateMaximale = 2958465;
// A first date whose whole year lies on that scale: every week and day
// counted from it converts to an integer.
bool PremiereDateValide(double date);

struct TParametresBase {
  static constexpr std::int32_t kJoursAnnee = 364;

  // The values of a new base (the first date: the Monday of the current week).
  TParametresBase();
  // Back to the defaults of the values that a base's preferences give.
  void InitialiserParDefaut();

  // --- the base's own (its modified flag)
  bool Modifie = false;
  double PremiereDate = 0;
  TypeDomaineVerrouillage DomaineVerrouillage{};
  // The locked weeks as a week set, which no client's command changes.
  TypeDomaineHebdomadaire SemainesVerrouillees() const {
    TypeDomaineHebdomadaire semaines{};
    std::memcpy(semaines.Octets, DomaineVerrouillage.data(), sizeof semaines.Octets);
    return semaines;
  }
  bool ClotureAutomatique = false;
  bool LienSelonAutresClasses = false;
  TypeParametresSauvegarde Sauvegarde;
  TypeParametresArchivage Archivage;
  TJoursOuvres JoursOuvres;
  String FichierRacineHTML;
  bool OptionFichierRacineHTML = false;
  TypeParametresExportAutoQuellar ExportAuto;
  bool ActivationModulesEtCursus = false;
  bool ActivationCFA = false;
  // Values the block keeps and nothing sets.
  std::uint8_t OctetReserve = 0;
  String TexteReserve;
  std::int32_t EntierReserve = 0;
  double ReelReserve = 0;

  // --- process-wide settings (a change begins the work session)
  TShortString<255> NomEtablissement{};
  bool ApportProfesseurAnnuel = true;
  std::int32_t ApportProfesseurParDefaut = 0;
  std::int32_t NombreMoisProfesseurParDefaut = 12;
  std::int32_t T3MinHSProfesseur = 18450;
  std::int32_t CycleT1Professeur = 3;
  std::int32_t SeuilHSSProfesseur = 3500;
  std::int32_t MaxHSSProfesseur = 300;
  std::int32_t SeuilHSAProfesseur = 143500;
  std::int32_t MaxHSAProfesseur = 13000;
  std::int32_t PlaceDemiJournee = 10;
  std::int32_t EspacementMinimumClasse = 0;
  std::int32_t EspacementMinimumProfesseur = 0;
  bool RegroupementAutourDP = false;
  bool GestionParEleves = false;
  bool GestionEffectif = false;
  bool ConserverTrace = false;
  std::int32_t JoursConservationJournal = 5;
  bool OptionPreferences1 = true;
  bool OptionPreferences2 = false;
  // The verification stamps of the base tests, kept as the block holds them
  // for their owner. The site settings belong to the sites object
  // (TContextePlanning::ParametresSites); a process without it keeps the
  // block's bytes here, so that a block read and written back keeps them.
  std::array<std::uint8_t, 20> InfosVerification{};
  std::array<std::uint8_t, 36> ParametresSites{};
  bool ParametresSitesLus = false;

  // --- calendar settings
  TLibellesHeures LibellesHeures{};
  TDemiPension DemiPension;

  // --- server side, never stored in the base: the folder under which
  // every folder and file name a request sets is taken; empty refuses them all.
  String RacineDossiers;

  // The last day of the base's calendar.
  double DerniereDate() const { return PremiereDate + kJoursAnnee; }
};

// The neutral name of an establishment not yet named.
inline constexpr std::string_view kNomEtablissementParDefaut = "Etablissement";
