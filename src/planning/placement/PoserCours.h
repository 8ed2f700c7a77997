#pragma once
// Placing the current course: a new state, place and weeks, the blocking
// courses unplaced where allowed, the course split when only part of its
// weeks move, the record written and told, the courses touched compacted.
//
// A placement that a blocking course refuses changes nothing: every blocker
// is checked before the first one is unplaced. Compaction, suspended while
// the course's weeks are split and rewritten, is resumed on every way out,
// an exception included.
#include <cstdint>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/Placement.h"

// The course splitting and the compaction of courses (a later layer). Not
// installed: nothing is split and nothing compacted.
class ICompactagePlacement {
 public:
  virtual ~ICompactagePlacement() = default;
  // The current course split so that weeks g (t of them placed) stand
  // apart; True with the numbers of the two courses, the first one made
  // current.
  virtual bool FractionnerCours(const TypeDomaineHebdomadaire& g, std::int32_t t, const TypeDomaineHebdomadaire& v,
                                std::int32_t& premier, std::int32_t& second) = 0;
  virtual void CompacterCoursCourant(bool apresPlacement, std::uint8_t mode) = 0;
  virtual void CompacterListeCours(const std::vector<std::int32_t>& cours) = 0;
  virtual void SuspendreCompactage() = 0;
  virtual void ReprendreCompactage() = 0;
  virtual void RecalculerPotentielsFils() = 0;
};

// Not owned; null: none.
void DefinirCompactagePlacement(ICompactagePlacement* compactage);
ICompactagePlacement* CompactagePlacement();

struct TResultPoserCoursCourant {
  std::int32_t PremierCours = 0;
  std::int32_t SecondCours = 0;
};

inline constexpr std::uint8_t kMarqueModifie = 0x20;
inline constexpr std::uint8_t kMarqueDeposee = 0x40;

struct TOptionsPoser {
  bool IgnorerJoursFeries = false;
  TEtatsCours EtatsFilsRetenus = 0;
  bool SemainesEnConflitSeules = false;
  PonderationsPlacement Ponderations = PonderationsParDefaut;
};

bool PoserCoursCourant(std::uint8_t drapeau1, std::uint8_t etat, std::uint8_t drapeau2, std::int32_t place,
                       TypeDomaineHebdomadaire semaines, const TOptionsPoser& options,
                       const TypeDomaineHebdomadaire& semainesEvaluation, TResultPoserCoursCourant* resultat,
                       bool force);

// The current course and, for a father, each child evaluated with the place search.
void RecalculerValeursCoursEtFils(const TOptionsPoser& options, const TypeDomaineHebdomadaire& semaines);

// The placed courses that block the current course at that place in those
// weeks, unplaced and listed, when none refuses; False, nothing unplaced,
// when one does.
bool DeplacerCoursGenants(std::int32_t place, std::int32_t duree, const TypeDomaineHebdomadaire& semaines,
                          const TOptionsPoser& options, std::vector<std::int32_t>& deposes);
