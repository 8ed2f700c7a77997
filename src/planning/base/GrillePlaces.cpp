/*
 * Keeps the grid's three defining values and the values derived from them in step. Both ways of
 * changing a grid test the new values first, so a refusal leaves the old grid whole. Changing the
 * open base's grid also resets its site settings, but only when hours or places per hour really
 * differ.
 */
#include "planning/base/GrillePlaces.h"

#include "planning/base/ContextePlanning.h"
#include "planning/base/PreferencesBase.h"

bool TGrillePlaces::Valide(std::int32_t nombreJours, std::int32_t heuresParJour, std::int32_t placesParHeure) {
  if (nombreJours < 1 || nombreJours > kJoursMax) return false;
  if (heuresParJour < 1 || heuresParJour > kHeuresParJourMax) return false;
  if (placesParHeure != 1 && placesParHeure != 2 && placesParHeure != 4 && placesParHeure != 6) return false;
  // Both factors are already bounded here, so the product cannot overflow; its largest value, 24 *
  // 6, is exactly the 144 allowed.
  return heuresParJour * placesParHeure <= kPlacesParJourMax;
}

bool TGrillePlaces::Definir(std::int32_t nombreJours, std::int32_t heuresParJour, std::int32_t placesParHeure) {
  if (!Valide(nombreJours, heuresParJour, placesParHeure)) return false;
  NombreJours = nombreJours;
  HeuresParJour = heuresParJour;
  PlacesParHeure = placesParHeure;
  Recalculer();
  return true;
}

// Order matters: each line uses results of those above it.
void TGrillePlaces::Recalculer() {
  DernierJourGrille = NombreJours - 1;
  PasGrille = PlacesParHeure;
  PlacesParJour = HeuresParJour * PlacesParHeure;
  DernierePlaceJour = PlacesParJour - 1;
  PlacesGrille = PlacesParJour * NombreJours;
  DernierePlaceGrille = PlacesGrille - 1;
  // Divides the count, not the last index: 240 places give last word 7 and 8 words, 32 places give
  // 1 and 2.
  DernierMotPlacesGrille = PlacesGrille / 32;
  MotsPlacesGrille = DernierMotPlacesGrille + 1;
}

bool ChangerGrille(TContextePlanning& contexte, std::int32_t heuresParJour, std::int32_t placesParHeure) {
  TGrillePlaces& grille = contexte.Grille;
  if (!TGrillePlaces::Valide(grille.NombreJours, heuresParJour, placesParHeure)) return false;
  // An unchanged grid succeeds early, which keeps the site settings as they are.
  if (heuresParJour == grille.HeuresParJour && placesParHeure == grille.PlacesParHeure) return true;
  grille.Definir(grille.NombreJours, heuresParJour, placesParHeure);
  if (contexte.ParametresSites) contexte.ParametresSites->InitialiserParametres();
  return true;
}
