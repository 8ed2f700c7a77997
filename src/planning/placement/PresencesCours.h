#pragma once
// The presence of a resource in a course, as the course commands ask it of
// the period and presence layer: a presence change applied to the current
// resource in the current course, the weeks in which the current resource
// is free for the current course, and the weeks in which it already takes
// part in it.
//
// The layer that owns these questions installs its answers with
// DefinirPresencesCours; until it does, a plain default answers: a change
// adds and removes the weeks on the resource's relation with the course
// (each child of a father), every asked week is free, and the presence is
// the union of the weeks of the resource's relations with the course.
//
// Invariants, between any two calls:
//   1. Each question leaves the current course, resource and relation as
//      it found them.
#include <cstdint>

#include "kernel/values/DomaineHebdomadaire.h"

// A presence change of one resource in a course.
struct TypeModificationPresence {
  TypeDomaineHebdomadaire AjoutSemaines{};
  TypeDomaineHebdomadaire RetraitSemaines{};
  // A resource missing from the course is added for the free added weeks.
  bool AjouterSiAbsente = false;
  // Added weeks that are not free are dropped (clear: the change is refused
  // unless every added week is free).
  bool SemainesPartielles = false;
  // No check that removing weeks leaves the course with a resource.
  bool SansControleRetrait = false;
  // The courses changed, counted by the change.
  std::int32_t NombreModifications = 0;
};

class IPresencesCours {
 public:
  virtual ~IPresencesCours() = default;
  // The change applied to the current resource in the current course, or
  // in each child of a current father; True when a course changed (the
  // block's NombreModifications counts them).
  virtual bool ModifierPresenceCoursCourant(TypeModificationPresence& modification) = 0;
  // The weeks of `semaines` in which the current resource is free for the
  // current course: with its unavailable places counted as taken when
  // asked, `marge` rooms of a room group left over, and that relation
  // (a record number, 0 for none) treated as absent.
  virtual TypeDomaineHebdomadaire SemainesLibresCoursCourant(bool avecIndisponibilites,
                                                            const TypeDomaineHebdomadaire& semaines,
                                                            std::int32_t marge, std::uint32_t relationIgnoree) = 0;
  // The weeks in which the current resource, or a resource related to it
  // (a group's members), takes part in the current course.
  virtual TypeDomaineHebdomadaire SemainesPresenceRessourceCours() = 0;
};

// Not owned; null puts the default back.
void DefinirPresencesCours(IPresencesCours* presences);
// The installed answers, or the default.
IPresencesCours& PresencesCours();
