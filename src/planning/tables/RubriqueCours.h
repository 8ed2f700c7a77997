#pragma once
// The week tallies of the current course and its family, computed before
// its weeks are changed: how many courses of the family are mobile or hold
// weeks, how many weeks the course may hold at least and at most, which
// weeks are free, and which belong to it alone. Locked weeks are the
// base's locked domain; all weeks are weeks 1 to 52.
#include <cstdint>

#include "kernel/values/DomaineHebdomadaire.h"

class TContextePlanning;

struct TypeRubriqueCours {
  std::int32_t NombreCoursMobiles = 0;
  std::int32_t NombreCoursAvecDomaine = 0;
  std::int32_t NombreCoursMobilesSemaines = 0;
  std::int32_t MinimumSemaines = 0;
  std::int32_t MaximumSemaines = 0;
  std::int32_t NombreSemainesReference = 0;
  std::int32_t NombreSemainesMobile = 0;
  TypeDomaineHebdomadaire PotentielMobile{};
  TypeDomaineHebdomadaire SemainesLibres{};
  TypeDomaineHebdomadaire PotentielPropre{};
  TypeDomaineHebdomadaire DomaineCours{};
  TypeDomaineHebdomadaire SemainesPossibles{};
  TypeDomaineHebdomadaire DomainePropre{};
  TypeDomaineHebdomadaire PotentielReference{};
};

void ViderRubriqueCours(TypeRubriqueCours& rubrique);
// The tallies of the current course; every cursor is kept.
void CalculerRubriqueCours(TContextePlanning& contexte, TypeRubriqueCours& rubrique);
// The weeks (1) or potential weeks (2) the current course shares with all
// its children, the walk stopping once none is left; any other `quelles`
// leaves the set as it is.
void IntersectionSemainesFamille(TContextePlanning& contexte, std::int32_t quelles, TypeDomaineHebdomadaire& semaines);
