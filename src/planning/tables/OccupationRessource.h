#pragma once
// The occupation of the current resource place by place: over a set of
// weeks taken together (CalculerGrilleRessource, one grid), or week by
// week (CalculerOccupationRessource, the context's year grid), with its
// unavailable and undesirable places and the courses that take it. For a
// room group a cell counts the group's rooms in use instead of naming a
// course.
//
// An undesirable place marks the week cells Indesirable, never
// Indisponible: a resource's undesirable places block no week for the
// room-group resolution or the free weeks, which read Indisponible alone.
//
// Every routine leaves the resource, the relations, the courses and the
// unavailabilities where they were.
#include <functional>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CasePlace.h"

class TContextePlanning;

// Fills the context's GrilleOccupation (made, or zero-filled) for the
// current resource over the week set S: its unavailabilities when asked,
// then its placed courses, or what `routineCours` marks instead.
void CalculerOccupationRessource(TContextePlanning& contexte, bool avecIndisponibilites,
                                 const TypeDomaineHebdomadaire& semaines,
                                 const std::function<void()>& routineCours = nullptr);
void LibererOccupationRessource(TContextePlanning& contexte);

// The grid of the current resource over W: flags from its unavailability
// records (an unavailable week is not also undesirable), values from its
// placed courses (MasqueValeurCasePlace for several); a room group's from
// the summary of its year grid, the context's GrilleOccupation kept.
void CalculerGrilleRessource(TContextePlanning& contexte, const TypeDomaineHebdomadaire& semaines,
                             TypeGrillePlaces& grille);
