#pragma once
// The course commands that act on the placement of a course (placing,
// unplacing, locking, resizing, changing its resources) are workers of the
// course commands' table (PlacementCours.cpp); this header gives what the
// other layers reach of them: the marking of the weeks a changed course
// touches on its resources, and the course commands' seam plugged to the
// placement engine and the compaction.
#include <cstdint>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/entities/CommandesCours.h"
#include "planning/tables/Ressource.h"

class TContextePlanning;

// The weeks of the current course marked as modified on each of its
// resources and the resources related to them: mode 1 every week of each
// relation, mode 0 those weeks within `semaines`; only for a placed course
// unless forced. The cursors are kept.
void MarquerSemainesModifieesRessourcesCoursCourant(std::uint8_t mode, const TypeDomaineHebdomadaire& semaines,
                                                   bool forcer);
void MarquerSemainesModifieesListeCours(const std::vector<TNumeroArticle>& liste);

// The course commands' placement seam answered by the engine and the
// compaction.
class TPlacementCommandes final : public ICoursPlacement {
 public:
  void PoserCoursCourant(std::uint8_t etat, std::int32_t place, const TypeDomaineHebdomadaire& semaines,
                         std::uint8_t etatsFilsRetenus, bool semainesEnConflitSeules,
                         const TypeDomaineHebdomadaire& semainesEvaluation) override;
  void CompacterCoursCourant() override;
  void SuspendreCompactage() override;
  void ReprendreCompactage() override;
  bool FractionnerCours(const TypeDomaineHebdomadaire& semaines) override;
  void RecalculerCoursPereDepuisFils() override;
  void ModifierPeriodeCours(const TModificationPeriodeCours& modification) override;
  void VerifierGroupesCoursCourant() override;
};

// The resources' courses marked when a resource changes where they stand.
class TCoursRessourceMarques final : public ICoursRessource {
 public:
  void MarquerCoursDeRessource(TNumeroArticle ressource) override;
};

// The engine's compaction and splitting, the course commands' seam, the
// marking of the resources' courses, and the after-read compaction of the
// fathers of an older base, installed; taken back.
void BrancherPlacementCours(TContextePlanning& contexte);
void DebrancherPlacementCours(TContextePlanning& contexte);
