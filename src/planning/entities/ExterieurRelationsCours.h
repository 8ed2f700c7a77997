#pragma once
// What the courses' resources ask of the layers above them, answered from
// what the program installs: a course is locked when its limited access
// keeps the connected user out, a room when its limited access does. The
// weeks of a changed course are marked on its resources, and a father's
// mark of how its children differ is evaluated again. The rectangle
// commands of the unavailabilities ask the same of the course locks.
#include "planning/entities/CommandesCours.h"
#include "planning/tables/Disponibilite.h"
#include "planning/tables/RelationCours.h"

class TContextePlanning;

class TExterieurRelationsCours final : public IRelationsCoursExterieur {
 public:
  bool CoursProtege() override;
  // A room closed to the connected user (the rooms' limited access).
  bool RessourceNumeroProtegee(TNumeroArticle ressource) override;
  void MarquerSemainesModifieesRessourcesCours() override;
  void EvaluerCompactabiliteCoursCourant() override;
};

class TProtectionsIndisponibilites final : public IProtectionsDisponibilite {
 public:
  bool CoursProtege() override;
  bool RessourceProtegee() override;
};

// The rooms closed to the connected user, for the course commands and the
// course locks.
class TSallesProtegees final : public IRessourcesProtegees {
 public:
  bool RessourceProtegee(TNumeroArticle ressource) override;
};
TSallesProtegees& SallesProtegees();

// The relation table and the two unavailability tables pointed at these
// answers unless something else already answers them; each taken back only
// when it still points at them.
void BrancherExterieurRelationsCours(TContextePlanning& contexte);
void DebrancherExterieurRelationsCours(TContextePlanning& contexte);
