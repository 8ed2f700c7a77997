#pragma once
// The snapshot walker of the course-resource relations: copies of the
// relations taken first, walked after, so that the action may change or
// delete any relation, course or resource meanwhile. Lives for one walk.
//
// Each entry copied keeps the record number of the relation it copies in
// its Numero. Before each call the walker makes current, in that order and
// each only while the previous one succeeded, the relation, its resource
// and its course, as its settings ask; an entry whose record is gone
// answers `ReponseSiAbsent`. The cursors it moved are put back after each
// call in the same order.
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"
#include "planning/tables/RelationCours.h"

class TParcoursRelationsCours {
 public:
  // With `cle2Unique`, a relation of an already listed (course, genre,
  // resource) joins its weeks to that entry instead of being listed.
  explicit TParcoursRelationsCours(TModuleRelationCours& relations, bool cle2Unique = false);

  bool AllerARelation = true;
  bool SauverRelation = true;
  bool AllerARessource = false;
  bool SauverRessource = true;
  bool AllerACours = false;
  bool SauverCours = true;
  bool ReponseSiAbsent = false;
  bool ToutesSemaines = true;
  bool AussiSansSemaines = false;
  TypeDomaineHebdomadaire Semaines = TypeDomaineHebdomadaire::Tous();

  void AjouterRelationCourante();
  void CollecterRelationsCours(TNumeroArticle cours);
  void CollecterRelationsRessourceCours(TNumeroArticle ressource, TNumeroArticle cours);
  void CollecterToutesRelations();
  // Key 0: the order of the copies; key 2: course, genre, resource.
  bool Parcourir(std::int32_t cle, const std::function<bool()>& action);
  const std::vector<TArticleRelationCours>& Entrees() const { return entrees_; }

 private:
  bool TraiterRelation(const TArticleRelationCours& entree, const std::function<bool()>& action);

  TModuleRelationCours& relations_;
  bool cle2Unique_;
  std::vector<TArticleRelationCours> entrees_;
};
