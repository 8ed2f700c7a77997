#pragma once
// The public-holidays table: the days on which no course takes place, kept
// as periods of consecutive whole dates (days of the date-time scale, one
// day is 1.0). Adding or removing dates keeps the periods apart and joins
// those that become adjacent. No default records.
#include <cstdint>

#include "planning/base/CodeCommande.h"
#include "planning/base/ParametresBase.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleJourFerie {
  std::int32_t Identifiant;
  std::uint8_t Zero[4];
  double Debut;  // first date of the period
  double Fin;    // last date (the first one for a single day)
};
static_assert(sizeof(TArticleJourFerie) == 24 && offsetof(TArticleJourFerie, Debut) == 8);

inline constexpr std::uint8_t kGenreTableJourFerie = GT_JoursFeries;
// A range of more days is refused.
inline constexpr std::int64_t kJoursMaximumPlage = 366;

enum : std::uint32_t {
  CM_CREER_JOURS_FERIES_PAR_DEFAUT = 0x80090000,
  CM_AJOUTER_UN_JOUR_FERIE = 0x80090100,
  CM_AJOUTER_JOURS_FERIES = 0x80090101,
  CM_SUPPRIMER_JOUR_FERIE = 0x80090300,
  CM_SUPPRIMER_UN_JOUR_FERIE = 0x80090301,
  CM_SUPPRIMER_JOURS_FERIES = 0x80090302,
  CM_SUPPRIMER_JOURS_FERIES_HORS_DATES = 0x80090500,
  CM_SUPPRIMER_TOUS_JOURS_FERIES = 0x80090501,
};

// The first and last dates of the open base's calendar, from its parameters.
class IDatesBase {
 public:
  virtual ~IDatesBase() = default;
  virtual double PremiereDate() const = 0;
  virtual double DerniereDate() const = 0;
};

const TDescriptionTable& DescriptionJourFerie();

class TModuleJourFerie : public TModuleTable {
 public:
  explicit TModuleJourFerie(TContextePlanning& contexte)
      : TModuleTable(DescriptionJourFerie(), contexte), datesContexte_(contexte) {}

  const TArticleJourFerie& ArticleCourant() const { return *reinterpret_cast<const TArticleJourFerie*>(Table()); }

  // True when something changed; a date that is already a holiday (or, to
  // remove, is not one) or not a date of the scale changes nothing.
  bool AjouterJourFerie(double date);
  bool SupprimerUnJourFerie(double date);
  // Every whole date from trunc(premiere) to trunc(derniere). A range whose
  // dates are not on the scale, that leaves the base's dates or spans more
  // than a year is refused (False); an inverted one does nothing (True).
  bool AjouterJoursFeries(double premiere, double derniere);
  bool SupprimerJoursFeries(double premiere, double derniere);
  // Only the days from premiere to derniere are kept.
  bool SupprimerJoursFeriesHorsDates(double premiere, double derniere);
  // Joins every two periods of which one ends the day before the other begins.
  void FusionnerJoursFeries();

  // Not owned: the dates of the context's base parameters, unless a caller
  // gives others. Null: a range is bounded by the scale and the year alone.
  const IDatesBase* DatesBase = &datesContexte_;

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  // The first and last dates of the base parameters as they stand.
  class TDatesContexte : public IDatesBase {
   public:
    explicit TDatesContexte(const TContextePlanning& contexte) : contexte_(contexte) {}
    double PremiereDate() const override;
    double DerniereDate() const override;

   private:
    const TContextePlanning& contexte_;
  };

  enum class TPlage { Refusee, Vide, Valide };
  TPlage Plage(double premiere, double derniere, std::int64_t& debut, std::int64_t& fin) const;
  // The buffer's period [debut, fin] inserted.
  bool InsererPeriode(double debut, double fin);
  // The current period's dates rewritten.
  bool ReecrireCourant(double debut, double fin);

  TDatesContexte datesContexte_;
};

// The module made and its executor registered; a change of the base's
// first date then deletes the holidays outside the base's new dates.
TModuleJourFerie& InstallerModuleJourFerie(TContextePlanning& contexte);
TModuleJourFerie* ModuleJourFerie();
