#pragma once
// What one evaluation of the current course reads of the base, gathered in
// one pass over the tables (the walks of the course's resources and of each
// resource's courses): the course, its ranges, the holidays, and per
// relation of the course its resource with that resource's ranges and the
// other courses it reaches. The evaluation itself (the engine's and the
// reference's) works on this alone, so that both see the same base and the
// tables are walked once.
//
// Invariants:
//   1. Ressources is in the order of the walk of the course's resources
//      (genre, then resource), one entry per relation handed by the walk;
//   2. each resource's courses are in the order the walks reached them, a
//      relation possibly reached twice (a room and its group).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "planning/placement/ContextePlacement.h"
#include "planning/placement/SemainesMasque.h"

struct TPlageEvaluation {
  std::int32_t Premiere = 0;
  std::int32_t Derniere = 0;
  // 0 undesirable (a value), otherwise unavailable (a ban).
  std::uint8_t Genre = 1;
  TMasqueSemaines Semaines = 0;
};

// A room that puts the evaluated course on a site: the room, its relation
// to the course and that relation's weeks.
struct TUtilisateurSite {
  std::int32_t Salle = 0;
  std::int32_t Relation = 0;
  TMasqueSemaines Semaines = 0;
};

// A site a course is on, in the weeks given; for the evaluated course, the
// rooms that put it there (none when the course names its site itself).
struct TSiteCours {
  std::int32_t Site = 0;
  TMasqueSemaines Semaines = 0;
  std::vector<TUtilisateurSite> Utilisateurs;
};

// Another course reached through a relation of a resource.
struct TCoursLie {
  std::int32_t Relation = 0;
  std::int32_t Cours = 0;
  std::uint8_t Parente = 2;
  std::uint8_t Etat = 3;
  std::int32_t Place = 0;
  std::int32_t Duree = 1;
  TMasqueSemaines Domaine = 0;
  // The relation's weeks.
  TMasqueSemaines SemainesRelation = 0;
  std::int32_t Matiere = 0;
  // Its father is the evaluated course.
  bool FilsDuCoursEvalue = false;
  // Locked against the connected user.
  bool Protege = false;
  // Its subject is related to the evaluated course's.
  bool MatiereLiee = false;
  // The sites it is on, over all its weeks (read only while sites are in use).
  std::vector<TSiteCours> Sites;
};

// The courses of a room group's members and itself, for the room-group
// passes: the group, and the weeks of the evaluated course's own rooms of it.
struct TGroupeSallesEvaluation {
  std::int32_t Ressource = 0;
  std::int32_t NombreSalles = 2;
  std::vector<TMasqueSemaines> SallesPropres;
  std::vector<TCoursLie> Cours;
};

struct TRessourceEvaluee {
  std::int32_t Ressource = 0;
  std::int32_t Relation = 0;
  std::uint8_t Genre = 0;
  std::int32_t NombreSalles = 1;
  std::int32_t MaxHeuresJour = 0;
  std::int32_t MaxHeuresHebdo = 0;
  TMasqueSemaines SemainesRelation = 0;
  // Its ranges (a partition part's: its class's when it has one).
  std::vector<TPlageEvaluation> Plages;
  // The courses of the resource and of its related resources.
  std::vector<TCoursLie> Cours;
  // A room group: the weeks of the evaluated course's relations to its rooms.
  std::vector<TMasqueSemaines> SallesPropres;
  // A part of genre 3: the placed courses of the parts of its partition.
  std::vector<TCoursLie> CoursParties;
  // A single room that belongs to a room group.
  std::optional<TGroupeSallesEvaluation> Groupe;
};

struct TJourFerieEvaluation {
  double Premiere = 0;
  double Derniere = 0;
};

// A travel record from one site to another: minutes of travel (0 or more)
// or a forbidden travel (negative). At most one record per ordered pair.
struct TTrajetEvaluation {
  std::int32_t Premier = 0;
  std::int32_t Second = 0;
  std::int32_t Valeur = 0;
};

// The sites of the base as the evaluation reads them.
struct TSitesEvaluation {
  bool Actifs = false;
  // The pauses between sites are in force (otherwise a site change may
  // happen anywhere that the travel time allows).
  bool PausesActives = false;
  // The places in the day of the pauses kept: in order, up to the first
  // inactive one.
  std::vector<std::int32_t> Pauses;
  std::int32_t MaxChangementsProfs = 0;
  std::int32_t MaxChangementsEleves = 0;
  std::int32_t PlacesParHeure = 1;
  // For each day of the grid, its distance in days from the first working
  // day of the week (the non-working days between count).
  std::array<std::int32_t, 7> DecalageJour{0, 1, 2, 3, 4, 5, 6};
  std::vector<TTrajetEvaluation> Trajets;
  // The evaluated course's sites over all its potential weeks.
  std::vector<TSiteCours> SitesCours;
};

struct TEntreeEvaluation {
  TGeometriePlacement Geometrie;
  // Parameters.
  double PremiereDate = 0;
  std::int32_t EspacementMinimumProfesseur = 0;
  std::int32_t EspacementMinimumClasse = 0;
  std::int32_t DureeServiceDemiPension = 0;
  std::uint8_t GenresRessourcesDemiPension = 0;
  // The course.
  std::int32_t Cours = 0;
  std::uint8_t Parente = 2;
  std::int32_t Duree = 1;
  std::int32_t Matiere = 0;
  TMasqueSemaines Domaine = 0;
  TMasqueSemaines Potentiel = 0;
  std::int32_t MaxHeuresJourMatiere = 0;
  std::int32_t MaxHeuresHebdoMatiere = 0;
  // The ranges of the course (of its father for a child).
  std::vector<TPlageEvaluation> PlagesCours;
  std::vector<TJourFerieEvaluation> JoursFeries;
  std::vector<TRessourceEvaluee> Ressources;
  TSitesEvaluation Sites;
};

// The options of one evaluation.
struct TOptionsEvaluation {
  TMasqueSemaines Semaines = 0;
  bool Diagnostics = false;
  bool EvaluerRessources = false;
  bool UtiliserSemaines = false;
  bool IgnorerJoursFeries = false;
  // A set of course states 0 to 7, bit s for state s.
  std::uint8_t EtatsFilsRetenus = 0;
  bool SemainesEnConflitSeules = false;
  PonderationsPlacement Ponderations = PonderationsParDefaut;
};
