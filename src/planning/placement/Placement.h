#pragma once
// The engine's entry points on the current course: its evaluation with the
// search of the best place and weeks and its placement value; and the
// engine's part of the placement state of the open base, the shared place
// values and diagnostics.
//
// Invariants:
//   1. while a base is open (the placement state present) the context's
//      ValPlaces and Diagnostics point to instances of the grid's size,
//      unless a caller has put its own in place for one computation;
//   2. no base open: both are null.
#include <cstdint>
#include <memory>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/TablesBase.h"
#include "planning/placement/ContextePlacement.h"

class TContextePlanning;
class TEvaluateurContraintes;
struct TEntreeEvaluation;

// A set of course states 0 to 7, bit s for state s.
using TEtatsCours = std::uint8_t;

// Evaluates the current course into ValPlaces; with `calculerPlace`, also
// searches its best place and weeks and gives it its placement value, the
// record rewritten without a change told.
void CalculerValeursPlacesCoursCourant(bool diagnostics, bool calculerPlace, bool utiliserSemaines,
                                       bool ignorerJoursFeries, TEtatsCours etatsFilsRetenus,
                                       bool semainesEnConflitSeules, const PonderationsPlacement& ponderations,
                                       const TypeDomaineHebdomadaire& semaines);

// The number of resources the last evaluation walked.
std::uint32_t NombreRessourcesEvaluees();

// The shared place values and the diagnostics as parts of the placement
// state, in that order: built for the grid's places, freed with it.
class TPartieValPlaces : public IPartieEtatBase {
 public:
  void Construire(std::int32_t placesGrille) override;
  void Liberer() override;
  TValPlaces* Instance() const { return instance_.get(); }

 private:
  std::unique_ptr<TValPlaces> instance_;
};

class TPartieDiagnostics : public IPartieEtatBase {
 public:
  void Construire(std::int32_t placesGrille) override;
  void Liberer() override;
  TDiagnostics* Instance() const { return instance_.get(); }

 private:
  std::unique_ptr<TDiagnostics> instance_;
};

// The engine installed in the planning context: its two parts join the
// placement state (built at once when a base is open); taken out and freed
// by RetirerPlacement.
void InstallerPlacement(TContextePlanning& contexte);
void RetirerPlacement(TContextePlanning& contexte);
