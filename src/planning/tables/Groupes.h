#pragma once
// The group of a course: a course that is not a father and that is taught
// to a combination of classes and parts carries, besides them, the group
// (a resource of genre 1) of exactly that combination, present in the
// weeks that all of them share. These find such groups and check, and on
// request repair, the group of the current course. Nothing is reported
// here: the callers turn a wrong group into an anomaly or their own repair.
//
// Member lists are sorted record numbers of resources.
#include <cstdint>
#include <vector>

#include "network/bases/Identifiants.h"

using TListeMembres = std::vector<std::uint32_t>;

// Whether the resources related to a (its members) are exactly those
// related to b. The current resource is kept.
bool MemesMembres(TNumeroArticle a, TNumeroArticle b);
// Whether the group's members of genres 2 to 4 are exactly the list.
bool GroupeAPourMembres(const TListeMembres& membres, TNumeroArticle groupe);
// The first group, in the resources' key order, other than the excluded one
// (0 excludes none) and other than the blank default group, whose members
// are the list; 0 in `groupe` when none. The current resource is kept.
bool ChercherGroupeDeMembres(const TListeMembres& membres, TNumeroArticle exclu, TNumeroArticle& groupe);
// The group of the classes and parts of the course present in its weeks.
// The current course is kept.
bool ChercherGroupeDuCours(TNumeroArticle cours, TNumeroArticle& groupe);
// True when the groups of the current course are not as required; with
// `reparer` they are corrected, through the course-resource commands.
bool VerifierGroupesCoursCourant(bool reparer);
// The same for a walk of the courses: the datum points to the repair flag
// (a bool); never stops the walk.
bool VerifierGroupesCours(void* reparer);
// Whether the current resource, a class or a part, belongs to the group.
// Positions kept.
bool RessourceCouranteDansGroupe(TNumeroArticle groupe);
