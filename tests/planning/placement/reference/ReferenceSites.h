#pragma once
// The naive reference of the site constraints: the used sites and travel
// records of the sites layer itself, the bans written week by week, and
// the site changes of a day counted again for every week and start place.
#include <memory>
#include <vector>

#include "ReferencePlacement.h"
#include "planning/placement/EntreeEvaluation.h"
#include "planning/tables/SitesUtilises.h"

namespace reference {

class SitesReference {
 public:
  // False: nothing to apply (the bans of a course on two sites written).
  bool Preparer(const TEntreeEvaluation& entree, const TOptionsEvaluation& options, ValPlaces& vp);
  void Appliquer(const TRessourceEvaluee& ressource, const Semaines& v);

 private:
  struct Enregistre {
    std::vector<std::pair<std::int32_t, Semaines>> Sites;
    int Place = 0, Duree = 0;
  };
  void AppliquerCours(const TCoursLie& c);
  void Interdire(int debut, int fin, const Semaines& s, int cause);
  void TrajetDuree(const TUsedSite& s, const std::pair<std::int32_t, Semaines>& t, const Semaines& w2,
                   const TCoursLie& c);
  void TrajetInterdit(const TUsedSite& s, std::int32_t t, const Semaines& w1, const Semaines& base,
                      const TCoursLie& c);
  void MaxChangements();

  const TEntreeEvaluation* in_ = nullptr;
  const TOptionsEvaluation* opt_ = nullptr;
  ValPlaces* vp_ = nullptr;
  int D = 1, PPJ = 1, n = 0;
  Semaines W{};
  std::unique_ptr<TUsedSites> utilises_;
  std::unique_ptr<TUsedTrajetsSites> trajets_;
  const TRessourceEvaluee* ressource_ = nullptr;
  Semaines V{}, Ve{};
  int max_ = 0;
  std::vector<Enregistre> enregistres_;
};

}  // namespace reference
