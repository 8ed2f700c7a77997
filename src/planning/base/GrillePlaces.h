#pragma once
// The timetable grid of places: the days of the grid, the hours of a day and
// the places of an hour, and every value derived from them, which every
// subsystem reads. The derived values are never set one by one: Recalculer
// makes them all again from the three that define the grid, so that a change
// of the working days, of the hours or of the places per hour leaves none
// stale.
//
// Invariants, once defined through Definir or Recalculer:
//   1. 1 <= NombreJours <= 7, 1 <= HeuresParJour <= 24,
//      PlacesParHeure in {1, 2, 4, 6}, PlacesParJour <= kPlacesParJourMax;
//   2. PlacesParJour = HeuresParJour * PlacesParHeure,
//      PlacesGrille = PlacesParJour * NombreJours, each "Derniere" value is
//      its count minus one, MotsPlacesGrille = PlacesGrille div 32 + 1.
#include <cstdint>

struct TGrillePlaces {
  static constexpr std::int32_t kPlacesParJourMax = 144;
  static constexpr std::int32_t kHeuresParJourMax = 24;
  static constexpr std::int32_t kJoursMax = 7;

  std::int32_t NombreJours = 1;
  std::int32_t DernierJourGrille = 0;
  std::int32_t HeuresParJour = 10;
  std::int32_t PlacesParHeure = 2;
  std::int32_t PasGrille = 2;
  std::int32_t PlacesParJour = 20;
  std::int32_t DernierePlaceJour = 19;
  std::int32_t PlacesGrille = 20;
  std::int32_t DernierePlaceGrille = 19;
  std::int32_t DernierMotPlacesGrille = 0;
  std::int32_t MotsPlacesGrille = 1;
  // The grid the open base's places were stored in, which differs from
  // this one when the base is read with another grid (a conversion); set
  // by the preference reader, left alone by Recalculer.
  std::int32_t PlacesParJourFichier = 20;
  std::int32_t PlacesParHeureFichier = 2;

  // Whether a grid of these values keeps the invariants: the hour labels and
  // every array of places are sized from them.
  static bool Valide(std::int32_t nombreJours, std::int32_t heuresParJour, std::int32_t placesParHeure);
  // The grid of these values, every derived value made again; False, and
  // nothing changed, for a grid that is not valid.
  bool Definir(std::int32_t nombreJours, std::int32_t heuresParJour, std::int32_t placesParHeure);
  // Every derived value made again from NombreJours, HeuresParJour and
  // PlacesParHeure.
  void Recalculer();
};

class TContextePlanning;

// The grid of the open base given new hours and places per hour, its days
// kept; False, and nothing changed, for a grid that is not valid. A change
// of either also puts the site settings back to their defaults, whose
// pauses are places of the day.
bool ChangerGrille(TContextePlanning& contexte, std::int32_t heuresParJour, std::int32_t placesParHeure);
