#pragma once
// Seeded inputs of one evaluation: a grid from one day of two places up to
// a week of many, a course with its ranges, holidays, and resources of every
// genre whose other courses take every state, with room groups, partitions,
// subjects and maxima. The same seed gives the same input.
#include <cstdint>

#include "planning/placement/EntreeEvaluation.h"

namespace reference {

struct TailleGeneration {
  int JoursMax = 7;
  int PlacesParJourMax = 20;
  int RessourcesMax = 6;
  int CoursParRessourceMax = 12;
};

TEntreeEvaluation GenererEntree(std::uint32_t graine, const TailleGeneration& taille);
// Options drawn from the same seed.
TOptionsEvaluation GenererOptions(std::uint32_t graine, const TEntreeEvaluation& entree);

}  // namespace reference
