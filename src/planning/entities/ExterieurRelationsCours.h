#pragma once
// What the courses' resources ask of the layers above them, answered from
// what the program installs: a course is locked when its limited access
// keeps the connected user out. The rooms closed to a user, the marking of
// changed weeks and the merging of children belong to layers not built
// yet: no room is closed and nothing is marked or merged.
#include "planning/tables/RelationCours.h"

class TContextePlanning;

class TExterieurRelationsCours final : public IRelationsCoursExterieur {
 public:
  bool CoursProtege() override;
  bool RessourceNumeroProtegee(TNumeroArticle) override { return false; }
  void MarquerSemainesModifieesRessourcesCours() override {}
  void EvaluerCompactabiliteCoursCourant() override {}
};

// The relation table pointed at these answers unless something else
// already answers it; and taken back only when it still points at them.
void BrancherExterieurRelationsCours(TContextePlanning& contexte);
void DebrancherExterieurRelationsCours(TContextePlanning& contexte);
