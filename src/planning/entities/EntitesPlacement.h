#pragma once
// What the placement engine asks of the entities, plugged when the engine
// is installed: the subjects' maxima, the course locks, and whether two
// subjects are related (none until the subject relations answer it).
#include "planning/placement/ContextePlacement.h"

class TContextePlanning;

class TEntitesPlacement : public IEntitesPlacement {
 public:
  bool MatieresLiees(std::int32_t matiere, std::int32_t autre) override;
  void MaximaMatiere(std::int32_t matiere, std::int32_t& parJour, std::int32_t& parSemaine) override;
  bool CoursCourantProtege() override;
};

// The engine installed (its parts of the placement state) and these answers plugged.
void BrancherPlacement(TContextePlanning& contexte);
void DebrancherPlacement(TContextePlanning& contexte);
