#pragma once
// The placement engine's process-wide state in one object: the shared place
// values and diagnostics in force, the recording switch, the per-day count
// of the last place search, the manual-placement flag and the mode handed
// to compaction, and the context of the evaluation under way.
//
// Invariants:
//   1. ValPlaces and Diagnostics are null, or point to instances that outlive
//      their time here (the placement state's, or a caller's temporary put
//      in place for one computation and taken out after);
//   2. at most one evaluation runs at a time: EvaluationEnCours is set by
//      the evaluation's guard and an evaluation started inside another is a
//      programming fault (asserted).
#include <array>
#include <cstdint>
#include <memory>

class TValPlaces;
class TDiagnostics;

// What the engine asks of the entities above it: whether two subjects are
// related (the subject relations), a subject's maxima of places per day and
// per week, whether the current course is locked against the connected user.
class IEntitesPlacement {
 public:
  virtual ~IEntitesPlacement() = default;
  virtual bool MatieresLiees(std::int32_t matiere, std::int32_t autre) = 0;
  virtual void MaximaMatiere(std::int32_t matiere, std::int32_t& parJour, std::int32_t& parSemaine) = 0;
  virtual bool CoursCourantProtege() = 0;
};

// The nine weights of an evaluation: 0 the course value's multiplier; 1 the
// free-run shape; 2 and 3 the distance to the day's span (teachers, others);
// 4 unused here; 5 an odd start of an even course; 6 and 7 undesirable
// ranges of a resource and of a course; 8 the same subject on the same or a
// neighbouring day.
using PonderationsPlacement = std::array<std::int32_t, 9>;
inline constexpr PonderationsPlacement PonderationsParDefaut{10, 30, -10, -10, 50, 0, 15, 50, -10};

// What the place search and the evaluator read of the grid and parameters.
struct TGeometriePlacement {
  std::int32_t PlacesGrille = 20;
  std::int32_t PlacesParJour = 20;
  std::int32_t NombreJours = 1;
  std::int32_t PlaceDemiJournee = 10;
  bool RegroupementAutourDP = false;
  bool ActivationDemiPension = false;
  std::int32_t DebutDemiPension = 0;
  std::int32_t FinDemiPension = 0;
  // From the open base's grid and parameters.
  static TGeometriePlacement DuContexte();
};

struct TContextePlacement {
  TValPlaces* ValPlaces = nullptr;
  TDiagnostics* Diagnostics = nullptr;
  bool DiagnosticsActifs = false;
  // Per day, the places where the course fits, from the last place search.
  std::array<std::uint8_t, 7> NombrePlacesParJour{};
  bool PlacementManuelEnCours = false;
  std::uint8_t ModePlacement = 0;
  bool EvaluationEnCours = false;
  // Not owned; null: no subject related, no maximum, no course locked.
  IEntitesPlacement* Entites = nullptr;
};

TContextePlacement& ContextePlacement();

// A fresh placement context in force for the life of this object, the
// previous one back after (tests).
class TContextePlacementLocal {
 public:
  TContextePlacementLocal();
  ~TContextePlacementLocal();
  TContextePlacementLocal(const TContextePlacementLocal&) = delete;
  TContextePlacementLocal& operator=(const TContextePlacementLocal&) = delete;
  TContextePlacement* operator->() { return &ContextePlacement(); }

 private:
  TContextePlacement* precedent_;
  std::unique_ptr<TContextePlacement> propre_;
};

// The guard of one evaluation: evaluations never nest.
class TEvaluationEnCours {
 public:
  TEvaluationEnCours();
  ~TEvaluationEnCours();
  TEvaluationEnCours(const TEvaluationEnCours&) = delete;
  TEvaluationEnCours& operator=(const TEvaluationEnCours&) = delete;
};
