#pragma once
// What the courses' resources ask of the layers above them, answered from
// what the program installs: a course is locked when its limited access
// keeps the connected user out. The rooms closed to a user, the marking of
// changed weeks and the merging of children belong to layers not built
// yet: no room is closed and nothing is marked or merged. The rectangle
// commands of the unavailabilities ask the same of the course locks.
#include "planning/tables/Disponibilite.h"
#include "planning/tables/RelationCours.h"

class TContextePlanning;

class TExterieurRelationsCours final : public IRelationsCoursExterieur {
 public:
  bool CoursProtege() override;
  bool RessourceNumeroProtegee(TNumeroArticle) override { return false; }
  void MarquerSemainesModifieesRessourcesCours() override {}
  void EvaluerCompactabiliteCoursCourant() override {}
};

// No resource is locked against a user until the resources' own locks come.
class TProtectionsIndisponibilites final : public IProtectionsDisponibilite {
 public:
  bool CoursProtege() override;
  bool RessourceProtegee() override { return false; }
};

// The relation table and the two unavailability tables pointed at these
// answers unless something else already answers them; each taken back only
// when it still points at them.
void BrancherExterieurRelationsCours(TContextePlanning& contexte);
void DebrancherExterieurRelationsCours(TContextePlanning& contexte);
