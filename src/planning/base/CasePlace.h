#pragma once
// What a resource looks like place by place of the weekly grid: one 32-bit
// cell per place holds a course's record number or a count (26 bits) and
// four flags, unavailable and undesirable, each "in some of the weeks
// considered" and "in all of them". A grid is one cell per place of the
// grid in force; a year grid is 53 grids over a week set: entry 0 the
// summary, entries 1 to 52 one grid per week. A place bit set passes a set
// of places, one bit per place.
//
// Invariants of a cell made by CoderCasePlace:
//   1. bits 26 and 31 are 0;
//   2. bit 29 (all weeks) is set only with bit 30, bit 27 only with bit 28.
// A grid and a year grid are sized for the grid of places in force when
// they were made; callers that change the grid make them again.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/GrillePlaces.h"

using TypeCasePlace = std::uint32_t;

inline constexpr TypeCasePlace MasqueValeurCasePlace = 0x03FFFFFF;
inline constexpr TypeCasePlace kBitIndesirableToutesSemaines = 1u << 27;
inline constexpr TypeCasePlace kBitIndesirable = 1u << 28;
inline constexpr TypeCasePlace kBitIndisponibleToutesSemaines = 1u << 29;
inline constexpr TypeCasePlace kBitIndisponible = 1u << 30;

void CoderCasePlace(bool indisponible, bool indisponibleToutesSemaines, bool indesirable,
                    bool indesirableToutesSemaines, std::uint32_t valeur, TypeCasePlace& cellule);
// Answers IndesirableToutesSemaines.
bool DecoderCasePlace(TypeCasePlace cellule, std::uint32_t& valeur, bool& indisponible,
                      bool& indisponibleToutesSemaines, bool& indesirable, bool& indesirableToutesSemaines);
inline std::uint32_t ValeurCasePlace(TypeCasePlace cellule) { return cellule & MasqueValeurCasePlace; }

// One cell per place number 0 to DernierePlaceGrille.
using TypeGrillePlaces = std::vector<TypeCasePlace>;
// Zero-filled, for the grid in force.
TypeGrillePlaces CreerGrillePlaces(const TGrillePlaces& grille);
void ViderGrillePlaces(TypeGrillePlaces& grille);
void CopierGrillePlaces(const TypeGrillePlaces& source, TypeGrillePlaces& cible);

struct TypeGrilleAnnee {
  TypeDomaineHebdomadaire Semaines{};
  // 0: the summary; 1 to 52: one grid per week.
  std::array<TypeGrillePlaces, 53> Grilles;
};
std::unique_ptr<TypeGrilleAnnee> CreerGrilleAnnee(const TypeDomaineHebdomadaire& semaines, const TGrillePlaces& grille);
void ViderGrilleAnnee(TypeGrilleAnnee& annee);
// Zero-fills an existing year grid, or makes one for weeks 1 to 52.
void PreparerGrilleAnnee(std::unique_ptr<TypeGrilleAnnee>& annee, const TGrillePlaces& grille);

// One bit per place, MotsPlacesGrille words.
using TypeEnsemblePlaces = std::vector<std::uint32_t>;
TypeEnsemblePlaces CreerEnsemblePlaces(const TGrillePlaces& grille);
void ViderEnsemblePlaces(TypeEnsemblePlaces& ensemble);
// The places premiere to derniere (cut to the set) included.
void MarquerPlagePlaces(TypeEnsemblePlaces& ensemble, std::int32_t premiere, std::int32_t derniere);
bool PlaceDansEnsemble(const TypeEnsemblePlaces& ensemble, std::int32_t place);
