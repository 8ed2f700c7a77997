#pragma once
// A seeded base in memory, from a few courses up to a school of thousands:
// classes with their parts, teachers, rooms and room groups, courses placed
// or to place with their relations, ranges of both kinds, subject and
// resource maxima, holidays, half-board. EntreeDuCours gives the input of one
// course's evaluation as the walks of the tables would gather it.
#include <cstdint>
#include <vector>

#include "planning/placement/EntreeEvaluation.h"

namespace reference {

struct TailleBase {
  int Jours = 7;
  int PlacesParJour = 100;
  int Classes = 60;
  int CoursParClasse = 50;
  int Professeurs = 150;
  int Salles = 560;
  int SallesParGroupe = 20;
  // For a base written to files, whose ranges the tables keep normalised:
  // at most one range of each kind per element, no part.
  bool PourFichiers = false;
  // Sites in use when above 0: rooms spread over them, some courses naming
  // their own, travel times, pauses, a forbidden travel and change maxima.
  int Sites = 0;
  // Each class gets a partition of two parts and one part of its unnamed
  // partition (with no ranges of their own: a part takes its class's), to
  // which some of the class's courses go instead of the class.
  bool Parties = false;
  // The first three courses of each class form a family: a father and two
  // children, none locked or naming a site, the children with no ranges of
  // their own (a child takes its father's).
  bool Familles = false;
};

struct ModeleBase {
  TGeometriePlacement Geometrie;
  double PremiereDate = 40000;
  std::int32_t EspacementProfesseur = 0, EspacementClasse = 0, ServiceDemiPension = 0;
  struct Cours {
    std::uint8_t Etat = 3;
    std::int32_t Place = 0, Duree = 2, Matiere = 1;
    TMasqueSemaines Domaine = 0, Potentiel = 0;
    bool Protege = false;
    std::vector<TPlageEvaluation> Plages;
    // A family: 0 father, 1 child (its father's index in Pere), 2 alone.
    std::uint8_t Parente = 2;
    std::int32_t Pere = -1;
  };
  struct Ressource {
    std::uint8_t Genre = 0;
    std::int32_t NombreSalles = 1, MaxJour = 0, MaxHebdo = 0;
    // A room's group, a part's class: an index in Ressources, -1 for none.
    std::int32_t Groupe = -1, Classe = -1;
    std::vector<TPlageEvaluation> Plages;
  };
  struct Relation {
    std::int32_t Cours = 0, Ressource = 0;
    TMasqueSemaines Semaines = 0;
  };
  std::vector<Cours> LesCours;
  std::vector<Ressource> Ressources;
  std::vector<Relation> Relations;
  std::vector<TJourFerieEvaluation> JoursFeries;
  // Per subject: maxima per day and per week.
  std::vector<std::pair<std::int32_t, std::int32_t>> MaximaMatieres;
  // The sites' settings and travel records (their courses' sites filled by
  // EntreeDuCours); per resource and per course its site, 0 for none.
  TSitesEvaluation Sites;
  std::vector<std::int32_t> SiteRessource, SiteCours;
  // Per resource and per course, their relations (indexes in Relations).
  std::vector<std::vector<std::int32_t>> RelationsRessource, RelationsCours;
};

ModeleBase GenererBase(std::uint32_t graine, const TailleBase& taille);
TEntreeEvaluation EntreeDuCours(const ModeleBase& base, std::size_t cours);

}  // namespace reference
