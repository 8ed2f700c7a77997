#pragma once
// The weeks in which a resource is free for a course: before weeks are
// added to a resource's presence in a course, the period and presence
// changes, the replacement of resources and the base checks ask which of
// them the resource can take at the course's place. Nothing is changed:
// courses, relations, unavailabilities and a room group's year grid are
// read, and week sets answered.
//
// A week of a placed course's weeks is free when nothing of the resource
// (its other placed courses meeting the course's places, an unavailable
// place when asked, for a room group its rooms all in use) takes it; a
// week outside them is free unless the resource already takes part in the
// course then. A father course asks each of its children: a week of one
// child's weeks is free when that child finds it free, any other week when
// all of them do.
//
// Each computation holds its state (asked weeks, working set, margin,
// relations treated as absent) in one object of its own, so that a
// computation started inside another, as a room's group is asked inside
// the room's, cannot disturb it. Every operation leaves the current course
// and resource, and the cursors of the tables it moves, as it found them.
#include <cstdint>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"

// Course-relation record numbers every computation treats as absent;
// sorted, without duplicates.
using TRelationsIgnorees = std::vector<std::uint32_t>;

// The set gains the weeks of the current resource's relation with the
// current course (nothing for a room group, or an ignored relation).
void CumulerSemainesRessourceCours(TypeDomaineHebdomadaire& semaines, const TRelationsIgnorees& ignorees = {});
// The weeks in which the current resource, or for a class its parts, takes
// part in the current course.
TypeDomaineHebdomadaire SemainesPresenceRessourceCours(const TRelationsIgnorees& ignorees = {});
// The weeks of W in which the current resource is free for the current
// course. `marge`: the rooms of a room group that must be left over beyond
// those in use (0 also spares the resource's own relation with the course);
// `relationIgnoree` (0 none) joins the ignored relations for this call.
TypeDomaineHebdomadaire SemainesLibresCoursCourant(bool avecIndisponibilites, const TypeDomaineHebdomadaire& semaines,
                                                   std::int32_t marge, TNumeroArticle relationIgnoree = TNumeroArticle(),
                                                   const TRelationsIgnorees& ignorees = {});
// The largest number, over the weeks of S, of the current course's room
// relations naming that room group or one of its rooms in one week.
std::int32_t MaxExemplairesGroupeCoursCourant(TNumeroArticle groupe, const TypeDomaineHebdomadaire& semaines,
                                              const TRelationsIgnorees& ignorees = {});

// Each listed course (a father: its children instead) examined for the
// resource h (0: none; else only the courses it is in, its own relation
// with each ignored) and sorted for the current resource Z: the second
// list holds the courses in which Z is absent from the course's reference
// weeks and could take all of them, the first those where it could take
// only some, or holds some and could take more. `examines` ends with the
// courses examined; F is cut (`intersection`) or widened by each course's
// free weeks. `ignorees` ends with the relations of the last course.
void SemainesLibresListeCours(const std::vector<TNumeroArticle>& cours, TNumeroArticle h,
                              const TypeDomaineHebdomadaire& semaines, bool intersection, bool avecIndisponibilites,
                              bool verifierProtection, std::vector<TNumeroArticle>& examines,
                              std::vector<TNumeroArticle>& secondeListe, std::vector<TNumeroArticle>& premiereListe,
                              TypeDomaineHebdomadaire& libres, TRelationsIgnorees* ignorees = nullptr);
