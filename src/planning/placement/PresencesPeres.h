#pragma once
// A father course's presence weeks kept equal to its children's: for each
// resource, the father's n-th relation with it takes the union of the
// children's n-th relations (a room group has one relation per room it
// gives). Run after a change of a child's resources and after a room group
// is resolved into rooms.
#include "network/bases/Identifiants.h"

// On the current course, a father: its relations with that resource made
// the union of its children's, rank by rank; a rank the father lacks and
// the children hold becomes a new relation.
void RecalculerPresencesRessource(TNumeroArticle ressource);
// The same for every resource of the current father and of its children.
void RecalculerPresencesCoursCourant();
