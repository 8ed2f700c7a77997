#pragma once
// The naive reference of the constraint evaluation: the fixed table of
// constraints run step by step on an evaluation's input, with a private
// counting target allocated for each counting constraint and each resource.
#include <cstdint>

#include "ReferencePlacement.h"
#include "planning/placement/EntreeEvaluation.h"

namespace reference {

// Fills vp (Initialiser 0 first) and, with diagnostics on, diag (emptied
// first); answers the number of resources walked.
int EvaluerContraintes(const TEntreeEvaluation& entree, const TOptionsEvaluation& options, ValPlaces& vp,
                       Diagnostics& diag);

}  // namespace reference
