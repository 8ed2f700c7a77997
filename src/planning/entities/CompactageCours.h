#pragma once
// The compaction of course families: the children of a father that have
// become equivalent after placements, splits and changes merge into one,
// and a father left with one child takes the child back and becomes an
// independent course. Every father and child keeps, in Options, a mark of
// how its children differ (1 placement, 2 a descriptive field, 4 the
// teaching), which the other course operations read.
//
// Compaction suspends itself while it runs, so that the deletions and
// re-placements it triggers do not compact again; callers that change
// several courses at once suspend it around their work (TSuspensionCompactage).
//
// Invariants, between any two calls:
//   1. The suspension count is never negative, and every guard gives back
//      what it took, whatever way its scope ends.
//   2. The placement mode byte and the manual-placement flag are as they
//      were before any compaction or command that changed them for its own
//      length.
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/tables/ModuleTable.h"
#include "planning/placement/PoserCours.h"

enum : std::uint32_t {
  CM_COMPACTER_COURS = 0x80190400,
  CM_COMPACTER_LISTE_COURS = 0x80190401,
};

// The difference marks.
enum : std::uint8_t {
  kDifferencePlacement = 1,
  kDifferenceDescription = 2,
  kDifferenceEnseignement = 4,
};
// The criteria of the compactability mark (placement left out) and of a merge.
inline constexpr std::uint16_t kMasqueCompactabilite = 0x66FF;
inline constexpr std::uint16_t kMasqueFusion = 0x7FFF;

class TCompactageCours final : public ICompactagePlacement {
 public:
  // --- the suspension count
  void SuspendreCompactage() override { ++suspension_; }
  void ReprendreCompactage() override {
    if (suspension_ > 0) --suspension_;
  }
  std::int32_t Suspension() const { return suspension_; }

  // The difference of the second course from the first, by the criteria
  // of the mask in their fixed order, the first difference found deciding:
  // 0, 1, 2 or 6. The cursors are kept.
  static std::uint8_t ComparerCours(TNumeroArticle premier, TNumeroArticle second, std::uint16_t masque);

  // The mark of a family whose children are these, in their order: how
  // they differ by the criteria of the compactability mask, each child
  // compared with every later one until a difference of teaching is found.
  static std::uint8_t MarqueCompactabilite(const std::vector<TNumeroArticle>& fils);
  // The mark of the current course's family written on the father and
  // every child; nothing for an independent course.
  void EvaluerCompactabiliteCoursCourant();
  // The current course's family compacted; True when two courses merged
  // (also while suspended, when nothing is done). With `remplacerMode` the
  // placement mode byte is `mode` during the re-placements of the merges.
  // Answers the request with the result and the current course's Numero.
  bool Compacter(bool remplacerMode, std::uint8_t mode);
  bool CompacterCours(TNumeroArticle cours);
  // Each course of the list compacted; the list becomes the courses whose
  // compaction merged something (each then the course that carries it),
  // sorted, and is answered.
  void CompacterListe(std::vector<TNumeroArticle>& liste);
  // Every father of the base compacted; the work session begun.
  void CompacterTousLesCoursPeres();

  // The merge of q into p when they do not differ at all (mask 0x7FFF):
  // q's resources and weeks go to p, q is deleted. The difference; `fusionne`
  // tells whether they merged.
  std::uint8_t FusionnerCoursSiEquivalents(TNumeroArticle p, TNumeroArticle q, bool& fusionne);
  // The current course unplaced and deleted with everything that names it.
  void SupprimerCoursCourantCompacte();
  // The resources of the current course (a child without mobility) joined
  // onto the target's relations of the same resource and rank.
  void ReporterRessourcesSurCours(TNumeroArticle cible);
  // The father of the current course rebuilt from its children.
  void RecalculerCoursPere();

  // --- family operations
  void RecalculerPotentielsFils() override;
  void HarmoniserRessourcesCoursFils();
  void RestreindreRelationsCoursFils();

  // --- what the placement engine asks
  void CompacterCoursCourant(bool remplacerMode, std::uint8_t mode) override { Compacter(remplacerMode, mode); }
  void CompacterListeCours(const std::vector<std::int32_t>& cours) override;
  // The splitting of a course (the course commands' own), once installed.
  bool FractionnerCours(const TypeDomaineHebdomadaire& g, std::int32_t t, const TypeDomaineHebdomadaire& v,
                        std::int32_t& premier, std::int32_t& second) override;
  std::function<bool(const TypeDomaineHebdomadaire& w, std::int32_t n, const TypeDomaineHebdomadaire& v,
                     std::int32_t& premier, std::int32_t& second)>
      Fractionner;

 private:
  std::int32_t suspension_ = 0;
};

TCompactageCours& CompactageCours();

// Compaction suspended for the life of the guard.
class TSuspensionCompactage {
 public:
  TSuspensionCompactage() { CompactageCours().SuspendreCompactage(); }
  ~TSuspensionCompactage() { CompactageCours().ReprendreCompactage(); }
  TSuspensionCompactage(const TSuspensionCompactage&) = delete;
  TSuspensionCompactage& operator=(const TSuspensionCompactage&) = delete;
};

// The placement mode byte for the life of the guard (unchanged when not
// asked), the previous one back after.
class TModePlacementGarde {
 public:
  TModePlacementGarde(bool remplacer, std::uint8_t mode);
  ~TModePlacementGarde();
  TModePlacementGarde(const TModePlacementGarde&) = delete;
  TModePlacementGarde& operator=(const TModePlacementGarde&) = delete;

 private:
  std::uint8_t precedent_;
};

// The manual-placement flag set for the life of the guard.
class TPlacementManuelGarde {
 public:
  TPlacementManuelGarde();
  ~TPlacementManuelGarde();
  TPlacementManuelGarde(const TPlacementManuelGarde&) = delete;
  TPlacementManuelGarde& operator=(const TPlacementManuelGarde&) = delete;

 private:
  bool precedent_;
};

// The compaction installed for the engine, the courses' resources and the
// course commands; taken back.
class TContextePlanning;
void BrancherCompactage(TContextePlanning& contexte);
void DebrancherCompactage(TContextePlanning& contexte);
