#pragma once
// Presence changes: weeks added to and removed from a resource's presence
// in a course (module 0x1c's commands 0x801c0201 and 0x801c0202, and the
// course commands). Added weeks go only where the resource is free at the
// course's place; a room group spreads them over its copies in the course
// and takes one more copy only up to its number of rooms; the base's
// locked weeks are never added or removed; a father's presences follow its
// children's.
//
// The 24-byte block of the messages, little-endian: added weeks (7) at 0,
// removed weeks (7) at 7, add-if-absent at 14, partial weeks at 15, no
// removal check at 16, three bytes of padding, the count of changes (int32)
// at 20.
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"
#include "planning/placement/PresencesCours.h"

// The course commands' presence block (one type on both sides).
using TModificationPresence = TypeModificationPresence;

inline constexpr std::size_t kTailleModificationPresence = 24;
bool LireModificationPresence(std::span<const std::uint8_t> octets, TModificationPresence& m);
void EcrireModificationPresence(const TModificationPresence& m, std::vector<std::uint8_t>& octets);

// One relation of the current course takes the added weeks where its
// resource is free (a mobile course's resource also loses those where it
// is not) and loses the removed ones; emptied, it goes. True when its weeks
// changed.
bool AppliquerModificationRelation(TNumeroArticle relation, const TypeDomaineHebdomadaire& ajout,
                                   TypeDomaineHebdomadaire retrait);

// The change applied to the current resource in the current course (not a
// father); True when the course changed.
bool ModifierPresenceRessourceCoursCourant(TModificationPresence& m);
// The change applied to the current course, or to each child of a current
// father; the father's presences follow and the family is compacted. True
// when a course changed.
bool ModifierPresenceCoursCourant(TModificationPresence& m);
// The same for each listed course, the current resource's; the list keeps
// the courses that still exist and gains the fathers of those merged away.
void ModifierPresenceListeCours(TModificationPresence& m, std::vector<TNumeroArticle>& cours);

// Bases from 6.0.3.1 to below 6.0.6: every mobile course that is not a
// father, whose resources share no week two of a kind (classes and parts
// counted together), gets each resource's missing weeks of its potential
// weeks where the resource is free.
void CompleterPresencesCoursMobiles();

// Module 0x1c's executor registered in the dispatcher (and withdrawn), with
// this layer's answers to the course commands' presence questions.
void EnregistrerExecuteurDomaine(bool enregistrer);
