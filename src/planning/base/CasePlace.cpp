/*
 * Packs a course number or count and its availability flags into one 32-bit cell, and sizes,
 * clears and copies the grids made of such cells. Year grids are built from the weekly grid
 * functions, so all their entries share one size. Place sets are separate bit arrays, 32 places to
 * a word, with place p at bit p % 32 of word p / 32.
 */
#include "planning/base/CasePlace.h"

#include <algorithm>

// Unavailable in all weeks with valeur 5 gives 0x60000005; a valeur beyond 26 bits loses its high
// bits instead of spilling into the flags.
void CoderCasePlace(bool indisponible, bool indisponibleToutesSemaines, bool indesirable,
                    bool indesirableToutesSemaines, std::uint32_t valeur, TypeCasePlace& cellule) {
  cellule = valeur & MasqueValeurCasePlace;
  if (indisponible) {
    cellule |= kBitIndisponible;
    if (indisponibleToutesSemaines) cellule |= kBitIndisponibleToutesSemaines;
  }
  if (indesirable) {
    cellule |= kBitIndesirable;
    if (indesirableToutesSemaines) cellule |= kBitIndesirableToutesSemaines;
  }
}

bool DecoderCasePlace(TypeCasePlace cellule, std::uint32_t& valeur, bool& indisponible,
                      bool& indisponibleToutesSemaines, bool& indesirable, bool& indesirableToutesSemaines) {
  valeur = cellule & MasqueValeurCasePlace;
  indisponible = (cellule & kBitIndisponible) != 0;
  // An all-weeks bit counts only beside its own flag: 0x20000000 decodes as neither.
  indisponibleToutesSemaines = indisponible && (cellule & kBitIndisponibleToutesSemaines) != 0;
  indesirable = (cellule & kBitIndesirable) != 0;
  indesirableToutesSemaines = indesirable && (cellule & kBitIndesirableToutesSemaines) != 0;
  return indesirableToutesSemaines;
}

TypeGrillePlaces CreerGrillePlaces(const TGrillePlaces& grille) {
  return TypeGrillePlaces(std::size_t(std::max(0, grille.PlacesGrille)), 0);
}

void ViderGrillePlaces(TypeGrillePlaces& grille) { std::fill(grille.begin(), grille.end(), 0); }

void CopierGrillePlaces(const TypeGrillePlaces& source, TypeGrillePlaces& cible) {
  // The shorter grid sets the length; a longer target keeps its last cells.
  const std::size_t n = std::min(source.size(), cible.size());
  std::copy_n(source.begin(), n, cible.begin());
}

std::unique_ptr<TypeGrilleAnnee> CreerGrilleAnnee(const TypeDomaineHebdomadaire& semaines,
                                                  const TGrillePlaces& grille) {
  auto annee = std::make_unique<TypeGrilleAnnee>();
  annee->Semaines = semaines;
  for (TypeGrillePlaces& g : annee->Grilles) g = CreerGrillePlaces(grille);
  return annee;
}

void ViderGrilleAnnee(TypeGrilleAnnee& annee) {
  for (TypeGrillePlaces& g : annee.Grilles) ViderGrillePlaces(g);
}

void PreparerGrilleAnnee(std::unique_ptr<TypeGrilleAnnee>& annee, const TGrillePlaces& grille) {
  // A grid made under other grid parameters is made again at today's size.
  if (annee && annee->Grilles[0].size() == std::size_t(std::max(0, grille.PlacesGrille)))
    ViderGrilleAnnee(*annee);
  else
    annee = CreerGrilleAnnee(TypeDomaineHebdomadaire::Tous(), grille);
}

TypeEnsemblePlaces CreerEnsemblePlaces(const TGrillePlaces& grille) {
  return TypeEnsemblePlaces(std::size_t(std::max(1, grille.MotsPlacesGrille)), 0);
}

void ViderEnsemblePlaces(TypeEnsemblePlaces& ensemble) { std::fill(ensemble.begin(), ensemble.end(), 0); }

void MarquerPlagePlaces(TypeEnsemblePlaces& ensemble, std::int32_t premiere, std::int32_t derniere) {
  // In 64 bits, ++p cannot overflow when derniere is the largest 32-bit value. Places 30 to 33 set
  // bits 30 and 31 of word 0, then bits 0 and 1 of word 1.
  const std::int64_t fin = std::min<std::int64_t>(derniere, std::int64_t(ensemble.size()) * 32 - 1);
  for (std::int64_t p = std::max(0, premiere); p <= fin; ++p) ensemble[std::size_t(p / 32)] |= 1u << (p % 32);
}

bool PlaceDansEnsemble(const TypeEnsemblePlaces& ensemble, std::int32_t place) {
  // The sign test comes first because -1 / 32 is 0 and would pass the size test.
  return place >= 0 && std::size_t(place / 32) < ensemble.size() && (ensemble[std::size_t(place / 32)] >> (place % 32)) & 1u;
}
