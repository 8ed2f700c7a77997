#pragma once
// The site constraints of one evaluation. When the establishment teaches on
// several sites, a teacher, a class or a part cannot be on two sites without
// the time to travel between them, may change site only at the pauses (when
// the pauses are in force), may not use two sites that a forbidden travel
// keeps apart within a day, some days or some weeks, and changes site at
// most a given number of times a day; a course whose rooms are on two sites
// in one week cannot take place in that week at all.
//
// Prepared once per evaluation for the evaluated course, then applied to
// each of its resources: the bans go into the place values with their
// causes (19 to 23). Week sets are masks throughout; the chains of site
// changes of a day keep a count per week and are combined again only where
// the chains before and after a start place change.
//
// Invariants:
//   1. Appliquer runs only after a Preparer that answered True, within the
//      same evaluation;
//   2. the buffers kept between evaluations are rewritten before they are read.
#include <array>
#include <cstdint>
#include <vector>

#include "planning/placement/EntreeEvaluation.h"
#include "planning/placement/ValPlaces.h"

// The weeks of a mask widened by `avant` weeks before each run and `apres`
// after, within weeks 1 to 52, as the week sets widen; unchanged when empty
// or whole.
TMasqueSemaines ElargirMasque(TMasqueSemaines semaines, std::int32_t avant, std::int32_t apres);

class TContraintesSites {
 public:
  // False when there is nothing to apply: sites not in use, no teacher,
  // class or part among the course's resources, or no site in the weeks.
  // The bans of a course on two sites at once are written here.
  bool Preparer(const TEntreeEvaluation& entree, const TOptionsEvaluation& options, TValPlaces& valeurs);
  // The resource's other placed courses against the evaluated course, in
  // the resource's weeks of the evaluation; other genres than teachers,
  // classes and parts are left alone.
  void Appliquer(const TRessourceEvaluee& ressource, TMasqueSemaines semaines);

 private:
  struct TSite {
    std::int32_t Site;
    TMasqueSemaines Semaines;
  };
  using TSites = std::vector<TSite>;
  // The state of a chain of courses: the changes counted per week and the
  // sites in force at its open end.
  struct TChaine {
    std::array<std::uint16_t, 53> Changements{};
    TSites EnVigueur;
  };

  const TTrajetEvaluation* Trajet(std::int32_t premier, std::int32_t second) const;
  void Interdire(std::int32_t debut, std::int32_t fin, TMasqueSemaines semaines, std::uint8_t cause);
  void InterdireAu(std::int32_t debut, std::int32_t fin, TMasqueSemaines semaines, std::int32_t ressource,
                   std::int32_t relation);
  void InterdireSitesIncompatibles();
  void AppliquerCours(const TCoursLie& c);
  void InterdireTrajetDuree(const TSite& s, const TSite& t, TMasqueSemaines semaines, const TCoursLie& c);
  void InterdireTrajetInterdit(const TSite& s, const TSite& t, TMasqueSemaines w1, TMasqueSemaines base,
                               const TCoursLie& c);
  void InterdireJoursVoisins(std::int32_t jours, bool avant, TMasqueSemaines w1, TMasqueSemaines base);
  void InterdireJour(std::int32_t jour, TMasqueSemaines semaines);
  void Enregistrer(const TSites& sites, std::int32_t place, std::int32_t duree);
  void AppliquerMaxChangements();
  static void Fusionner(TSites& dans, const TSites& sites);
  static void Prolonger(TChaine& chaine, const TSites& sites);

  const TEntreeEvaluation* in_ = nullptr;
  const TOptionsEvaluation* opt_ = nullptr;
  TValPlaces* vp_ = nullptr;
  std::int32_t D_ = 1, PPJ_ = 1, n_ = 0;
  TMasqueSemaines W_ = 0;
  // The evaluated course's sites in the evaluation's weeks.
  std::vector<TSiteCours> sitesCours_;
  TMasqueSemaines semainesSitesCours_ = 0;
  std::vector<const TTrajetEvaluation*> trajets_;
  bool interdits_ = false;
  std::int32_t margeAvant_ = 0, margeApres_ = 0;

  // The resource being applied.
  const TRessourceEvaluee* ressource_ = nullptr;
  TMasqueSemaines V_ = 0, Velargi_ = 0;
  std::int32_t maxChangements_ = 0;
  // The courses being C: its day's overlap range and the weeks data of
  // the forbidden travel under way.
  std::int32_t recouvreDebut_ = 0, recouvreFin_ = 0, jourC_ = -1;
  TMasqueSemaines donnees_ = 0;

  // Per place of the grid: the sites of the courses that begin at the next
  // place and of those that ended at the previous one; per day the number
  // of courses recorded. Reused from one resource to the next.
  std::vector<TSites> debuts_, fins_;
  std::vector<std::int32_t> touchees_;
  std::int32_t parJour_[7] = {};
  std::vector<TChaine> avant_, apres_;
};
