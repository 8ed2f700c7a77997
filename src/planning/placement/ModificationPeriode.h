#pragma once
// Period changes of courses: weeks added to or removed from a course's
// potential weeks and weeks, and its number of weeks changed (module
// 0x1c's command 0x801c0200, and course deletion). The change is checked
// first on a copy of the course, so that a refused change leaves no trace;
// it is then applied to the course, carried to its resources and its
// family, and a placed course that gains weeks or changes its number of
// weeks is unplaced and placed again at its place or a target place.
//
// The 52-byte block, little-endian: potential weeks added (7) at 0 and
// removed at 7, weeks added at 14 and removed at 21, keep-no-former-weeks
// at 28, new number of weeks (int32) at 32, resources too at 36, the set
// of retained states at 37, ignore-holidays at 38, target place (int32) at
// 40, resource filter at 44 and its weeks (7) at 45.
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"

struct TypeModificationPeriodeCours {
  TypeDomaineHebdomadaire AjoutPotentiel{};
  TypeDomaineHebdomadaire RetraitPotentiel{};
  TypeDomaineHebdomadaire AjoutDomaine{};
  TypeDomaineHebdomadaire RetraitDomaine{};
  bool SansAnciennesSemaines = false;
  std::int32_t NouveauNombreSemaines = 0;
  bool RetraitRessources = false;
  std::uint8_t EtatsFilsRetenus = 0;
  std::uint8_t IgnorerJoursFeries = 0;
  std::int32_t PlaceCible = 0;
  bool FiltreRessources = false;
  TypeDomaineHebdomadaire SemainesFiltre{};
};

inline constexpr std::size_t kTailleModificationPeriodeCours = 52;
bool LireModificationPeriodeCours(std::span<const std::uint8_t> octets, TypeModificationPeriodeCours& m);
void EcrireModificationPeriodeCours(const TypeModificationPeriodeCours& m, std::vector<std::uint8_t>& octets);

// The check of the change on the current course, its week sets cut as the
// change would take them: 2 refused, 3 impossible, 1 nothing to change, 0
// feasible. The course is not changed.
std::uint8_t TesterModificationPeriodeCours(TypeModificationPeriodeCours& m);
// The change made to the current course; False when refused, or when a
// course unplaced for it could not be placed again.
bool ModifierPeriodeCoursCourantPlace(TypeModificationPeriodeCours m);
// Each listed course changed; those that failed (or are missing) leave the
// list for `echecs`. The result of the last existing course.
bool ModifierPeriodeListeCours(TypeModificationPeriodeCours& m, std::vector<TNumeroArticle>& cours,
                               std::vector<TNumeroArticle>& echecs);
// The father of the current child (or the current father) rebuilt from its
// children: weeks and potential weeks their unions, number of weeks their
// sum, presences.
void RecalculerCoursPereDepuisFils();
