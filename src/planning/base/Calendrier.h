#pragma once
// The calendar settings of a base that are not record tables: the working
// days of the week, the labels of the hours of the grid and the half-board
// period. Weekdays are numbered 1 (Monday) to 7 (Sunday); a set of weekdays
// is one byte, bit d for weekday d.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/rtl/Chaine.h"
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

 private:
  std::uint8_t jours_ = kLundiASamedi;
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
