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

enum : std::uint32_t {
  CM_MODIFIER_DUREE_COURS = 0x80190211,
  CM_MODIFIER_DUREE_LISTE_COURS = 0x80190212,
  CM_PLACER_COURS = 0x80190213,
  CM_DEPOSER_COURS = 0x80190280,
  CM_DEPOSER_LISTE_COURS = 0x80190281,
  CM_VERROUILLER_COURS = 0x80190282,
  CM_VERROUILLER_LISTE_COURS = 0x80190283,
  CM_DEVERROUILLER_COURS = 0x80190284,
  CM_DEVERROUILLER_LISTE_COURS = 0x80190285,
  CM_RENDRE_PLACABLE_COURS = 0x80190286,
  CM_RENDRE_PLACABLE_LISTE_COURS = 0x80190287,
  CM_RENDRE_NON_PLACABLE_COURS = 0x80190288,
  CM_RENDRE_NON_PLACABLE_LISTE_COURS = 0x80190289,
  CM_VERROUILLER_SOUPLE_COURS = 0x8019028a,
  CM_VERROUILLER_SOUPLE_LISTE_COURS = 0x8019028b,
  CM_MODIFIER_FRACTIONNEMENT_COURS = 0x80190207,
  CM_MODIFIER_FRACTIONNEMENT_LISTE_COURS = 0x80190208,
  CM_MODIFIER_MOBILITE_COURS = 0x80190214,
  CM_MODIFIER_MOBILITE_LISTE_COURS = 0x80190215,
  CM_MODIFIER_MODE_COURS = 0x8019021b,
  CM_MODIFIER_MODE_LISTE_COURS = 0x8019021c,
  // Block: the weeks W to stand apart (7 bytes), their count n (int32, for
  // a mobile course), the evaluation weeks V (7 bytes); the answer's 8
  // bytes are the Numeros of the course holding W and of the other.
  CM_FRACTIONNER_COURS = 0x80190402,
  CM_AJOUTER_RESSOURCE_COURS_COURANT = 0x80190501,
  CM_REMPLACER_RESSOURCES_COURS = 0x80190502,
  CM_RETIRER_RESSOURCE_COURS_COURANT = 0x80190503,
};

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
