#pragma once
// The evaluation of the current course's constraints into the place values:
// the end of the day, the course's ranges and the holidays; then for each
// resource of the course its ranges, the parts of its partition, and the
// constraints between the course and the resource's other placed courses
// (occupation, room groups, spacing, subject and resource maxima, related
// subjects), with the resource's day evaluated when asked.
//
// Week sets stay 64-bit masks throughout. The counting constraints keep, per
// week (and per day), the total of the other courses and what the courses
// covering each start place add, instead of a private target of counters
// per constraint: a place is exhausted exactly when the courses that do not
// cover it reach the maximum. The buffers live as long as the evaluator and
// are reused from one evaluation to the next.
//
// Invariants:
//   1. between evaluations the buffers hold nothing that the next one reads
//      before writing it;
//   2. one evaluation at a time (TEvaluationEnCours).
#include <cstdint>
#include <memory>
#include <vector>

#include "planning/placement/EntreeEvaluation.h"
#include "planning/placement/EvalRess.h"
#include "planning/placement/ValPlaces.h"

class TDiagnostics;

class TEvaluateurContraintes {
 public:
  TEvaluateurContraintes();
  ~TEvaluateurContraintes();
  // Fills the place values (cleared first; their reference weeks become the
  // course's potential weeks) and, with diagnostics on, the diagnostics
  // (emptied first, given the course's weeks); answers the number of
  // resources walked.
  std::uint32_t Evaluer(const TEntreeEvaluation& entree, const TOptionsEvaluation& options, TValPlaces& valeurs,
                        TDiagnostics* diagnostics);

 private:
  struct TEtat;
  std::unique_ptr<TEtat> etat_;
};
