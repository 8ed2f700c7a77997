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
//
// The year grids of the courses' occupation (no course routine) are kept,
// a few of them, each with what it was worked out from: the resource, the
// request, the grid and the version of every table the work reads. An ask
// of the same key is answered by a copy; any change of those tables, by
// whatever path (a command, a cascade, an undo, a read of the base), gives
// the table a new version. A room group's grid then follows the records
// the tables tell changed (courses, their relations, resources): each
// relation of the group's rooms those touch is taken off the counts as it
// was marked and marked again as it now stands. Anything else (a change of
// the rooms of a group, of unavailabilities, more changes than the tables
// remember) has the grid worked out again.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CasePlace.h"

class TContextePlanning;

struct TCleOccupation {
  std::uint32_t Ressource = 0;
  // Whether the resource's record in the buffer makes it a room group.
  bool Groupe = false;
  bool AvecIndisponibilites = false;
  TypeDomaineHebdomadaire S{};
  std::int32_t NombreJours = 0, PlacesParJour = 0;
  // Resources, relations between resources, courses, relations of the
  // courses, unavailabilities of the resources.
  std::array<std::uint64_t, 5> Versions{};
  bool operator==(const TCleOccupation&) const = default;
};

// The context's kept year grids, the one used last at the front: the
// occupation of a resource is asked again and again while nothing changes
// (the grids a client shows, a room group's resolution), and its walk of
// the relations costs hundreds of times the copy of its grids.
struct TOccupationsGardees {
  static constexpr std::size_t kNombre = 8;
  // What one relation of a room group's rooms marks: weeks (bits 1 to 52)
  // at places Premiere to Derniere.
  struct TMarque {
    std::uint32_t Relation = 0;
    std::int32_t Premiere = 0, Derniere = -1;
    std::uint64_t Semaines = 0;
    bool operator<(const TMarque& autre) const { return Relation < autre.Relation; }
  };
  struct TGardee {
    TCleOccupation Cle;
    std::unique_ptr<TypeGrilleAnnee> Annee;
    // For a room group: the group and its rooms, and the marks, each in
    // increasing number.
    bool Suivi = false;
    std::vector<std::uint32_t> Salles;
    std::vector<TMarque> Marques;
  };
  std::vector<TGardee> Gardees;
  // The asks answered by a kept grid, as it was or brought up to date.
  std::uint64_t Reprises = 0;
  std::uint64_t MisesAJour = 0;
};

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
