#pragma once
// An action applied to the current resource and to the resources whose
// courses concern it: a class's parts (and, with the other-classes flag,
// the resources of other classes linked to it), a part's classes and the
// parts linked to it, a group's member classes and parts. Each resource
// gets the action at most once per application, whatever the ways the
// relations lead to it, so that relations that loop end; the first action
// that answers True ends the application, which answers True.
//
// An action may itself start another application (on another resource):
// each application has its own set of visited resources. The applications
// in progress are bounded, 12 of each form: a 13th nested one is refused
// (False, no action) rather than overflowing.
//
// State (main thread only): the stacks of the actions in force (routines;
// methods) and of the visited sets, one level per application in progress,
// empty between applications; the group flag: the other-classes flag of
// the last group walk, kept after it.
#include <cstddef>
#include <cstdint>
#include <functional>

// A routine takes one datum; a method is bound to its object.
using TRoutineTraiterRessource = bool (*)(void* donnee);
using TMethodeTraiterRessource = std::function<bool(void* donnee)>;

inline constexpr std::size_t kProfondeurMaxTraiterRessource = 12;

// Both work on the resources table's current resource and leave it current.
// With the members flag a group's member classes and parts are reached;
// the other-classes flag follows the links of a class to the parts of other
// classes.
bool TraiterRessourceCourante(bool avecMembres, bool autresClasses, TRoutineTraiterRessource routine, void* donnee);
bool TraiterRessourceCouranteMethode(bool avecMembres, bool autresClasses, void* donnee,
                                     const TMethodeTraiterRessource& methode);

// The applications in progress of each form, and the group flag.
std::size_t ProfondeurTraiterRessource(bool methode);
std::uint8_t DrapeauGroupeTraiterRessource();
