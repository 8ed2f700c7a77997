#pragma once
// The calendar settings of a base that are not record tables: the working
// days of the week, the labels of the hours of the grid and the half-board
// period. Weekdays are numbered 1 (Monday) to 7 (Sunday); a set of weekdays
// is one byte, bit d for weekday d.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/ShortString.h"
#include "planning/base/GrillePlaces.h"

class TJoursOuvres {
 public:
  static constexpr std::uint8_t kLundiASamedi = 126;

  std::uint8_t Jours() const { return jours_; }
  // Only the set; the grid that follows it is its owner's (TParametresBase).
  void Definir(std::uint8_t jours) { jours_ = jours; }
  bool Modifie = false;

  std::int32_t NombreJoursOuvres() const;
  bool EstJourOuvre(std::int32_t jour) const { return jour >= 1 && jour <= 7 && ((jours_ >> jour) & 1u); }
  // 1 when there is none.
  std::int32_t PremierJourOuvre() const;
  std::int32_t DernierJourOuvre() const;
  // The weekday of the n-th working day (0-based); 1 when there are not that many.
  std::int32_t NiemeJourOuvre(std::int32_t n) const;
  // (jour - premier) minus the non-working weekdays from premier to jour - 1.
  std::int32_t RangJourOuvre(std::int32_t jour, std::int32_t premier) const;
  // The weekday of the day of the grid that holds the place: the working
  // day of rank (place div PlacesParJour + premier - 1), counted in weekday
  // order; JourDePlace counts from the first working day.
  std::int32_t JourDePlaceDepuis(std::int32_t place, std::int32_t premier, const TGrillePlaces& grille) const;
  std::int32_t JourDePlace(std::int32_t place, const TGrillePlaces& grille) const {
    return JourDePlaceDepuis(place, PremierJourOuvre(), grille);
  }
  // The ranks (from `premier`) of the first working day from `debut`
  // onwards and of the last one from `fin` backwards, stepping round the
  // week (Sunday to Monday and back); False when no working day lies
  // between `debut` and `fin`, or when the last rank comes before the first.
  bool BornesJoursOuvres(std::int32_t debut, std::int32_t fin, std::int32_t premier, std::int32_t& premierRang,
                         std::int32_t& dernierRang) const;
  // The same over a span of `nombre` days (at most a week) from `jour`
  // onwards (`enAvant`) or ending a week after it; False for no day.
  bool BornesPeriodeJoursOuvres(std::int32_t nombre, bool enAvant, std::int32_t jour, std::int32_t& premierRang,
                                std::int32_t& dernierRang) const;

 private:
  std::uint8_t jours_ = kLundiASamedi;
};

// --- weekdays

class TJourVR {
 public:
  // The weekday (1 Monday to 7 Sunday) of a date.
  static std::int32_t JourDeLaSemaine(double date);
  static std::int32_t IndiceJour(std::int32_t jour) { return jour - 1; }
  // The date of that weekday in the date's week (Monday to Sunday).
  static double DateJourMemeSemaine(std::int32_t jour, double date);
  // The same, `semaines` - 1 weeks later.
  static double DateJourDeSemaine(std::int32_t jour, std::int32_t semaines, double date);
  // The translated name of the weekday, long ("Lundi") or short ("Lun."),
  // whole in capitals or its first letter capitalised when asked; empty
  // for a value that is no weekday.
  static String NomJour(std::int32_t jour, bool formeLongue, bool capitaliser = false, bool majuscules = false);
  // The weekday `decalage` days from `jour`, kept within the week that
  // starts on `premier`; `effectif` receives the shift taken.
  static std::int32_t DecalerJour(std::int32_t jour, std::int32_t decalage, std::int32_t premier,
                                  std::int32_t& effectif);
};

// --- hour labels

struct TLibelleHeure {
  TShortString<6> Libelle{};
  std::uint8_t VisibleEcran = 0;
  std::uint8_t VisibleImpression = 0;
};
static_assert(sizeof(TLibelleHeure) == 9);

// Row 0: the start of each place of a day; row 1: its end. One entry more
// than the largest day holds the closing boundary.
inline constexpr std::int32_t kEntreesLibellesHeures = TGrillePlaces::kPlacesParJourMax + 1;
using TLibellesHeures = std::array<std::array<TLibelleHeure, kEntreesLibellesHeures>, 2>;

// The separator between hours and minutes ("h" unless translated).
String SeparateurHeure();
// Minutes below 0 or above 59 are carried once into the hours; the hours
// wrap around midnight. Hours padded with `remplissage`, minutes with 0.
String ComposerLibelleHeure(std::int32_t heures, std::int32_t minutes, char remplissage = '0');
void DecomposerLibelleHeure(std::string_view libelle, std::int32_t& heures, std::int32_t& minutes);
bool EstLibelleHeureValide(std::string_view libelle);
// From place `premiere` to PlacesParJour inclusive, from the hour of `libelle`.
void GenererLibellesHeures(TLibellesHeures& libelles, const TGrillePlaces& grille, std::int32_t premiere,
                           std::string_view libelle);
// Eight o'clock onwards.
void LibellesHeuresParDefaut(TLibellesHeures& libelles, const TGrillePlaces& grille);
void RecopierVisibilitesLibellesHeures(TLibellesHeures& libelles, const TGrillePlaces& grille);
// The labels of a day of `anciennesPlaces` places of `anciennesPlacesParHeure`
// each, brought to the grid's places: a start or an end that was one keeps
// its entry (an end its end entry, a closing start the old day's last end
// label); any other is the hour of the old place it falls in (past the old
// day, of its closing label) plus the minutes between, a start visible on
// the hour and an end as the next start.
void ReechantillonnerLibellesHeures(TLibellesHeures& libelles, const TLibellesHeures& anciens,
                                    std::int32_t anciennesPlaces, std::int32_t anciennesPlacesParHeure,
                                    const TGrillePlaces& grille);
// The first place whose start label is noon's; PlacesParJour div 2 when none.
std::int32_t PlaceDeMidi(const TLibellesHeures& libelles, const TGrillePlaces& grille);

// --- half-board

struct TDemiPension {
  static constexpr std::uint8_t kGenresParDefaut = 29;
  bool Activation = false;
  std::uint32_t Debut = 0;
  std::uint32_t Fin = 0;
  std::uint32_t DureeService = 0;
  std::uint8_t GenresRessources = kGenresParDefaut;

  // Mode 0 puts the defaults of the grid; mode 1 keeps what fits the grid
  // and repairs the rest.
  void Valider(std::int32_t mode, const TGrillePlaces& grille);
};

// --- week sets by position

// A run of week sets, all empty at first. Positions count from 0.
class TTableauDomaine {
 public:
  explicit TTableauDomaine(std::size_t nombre = 0) : domaines_(nombre, TypeDomaineHebdomadaire::Vide()) {}
  std::size_t Nombre() const { return domaines_.size(); }
  const TypeDomaineHebdomadaire& Domaine(std::size_t position) const;
  void AffecterDomaine(std::size_t position, const TypeDomaineHebdomadaire& domaine);
  void Remplir(const TypeDomaineHebdomadaire& domaine);

 private:
  std::vector<TypeDomaineHebdomadaire> domaines_;
};
