#pragma once
// What the load checks of every course's placement once the tables are
// read: a course without a length gets a whole day and fails; in a base
// read under another grid, a placed course goes back to the place the
// conversion kept for it (its stored place) unless that place is now taken
// for one of its resources, in which case it fails where it is.
//
// A resource is taken at a place when, with the room count managed, its
// occupation there in some week already uses all its rooms (one for a
// resource that is not a room group); otherwise when another placed course
// of it holds that place in a week both hold (never for a group of
// students, whose members answer for it).
class TContextePlanning;

// The current course's stored place (PlaceRetenue, for its length, in its
// weeks) is taken for one of its resources or a resource related to one.
bool ConflitPlacementCoursCourant(TContextePlanning& contexte, bool gestionNombreSalles);
// Every course, in the order of its first key; each change rewritten, told
// and the work session begun. The course cursor is kept. `conversion`: the
// base was read under another grid.
void ReverifierPlacementCours(TContextePlanning& contexte, bool conversion, bool gestionNombreSalles);
