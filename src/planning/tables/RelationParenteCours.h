#pragma once
// Father and child courses: a course split into children, each with its own
// place and weeks, shares its father's definition. A course's Parente says
// what it is (0 father, 1 child, 2 independent); one record per child names
// its father (a child has at most one: key 3 is unique). The file names the
// two courses by their identifiers.
//
// Besides the table: the moves between a course, its father, its children
// and its siblings, their counts and weeks, the walks, and module 0x1b.
//
// Invariants, between any two calls:
//   1. A relation names a father course (Parente 0) and a child course
//      (Parente 1) that both exist when it is made; a course deleted takes
//      its relations along.
//   2. Every move and walk puts back the relation cursor (and the course
//      cursor where it says so).
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/Cours.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationParenteCours {
  std::int32_t Numero;
  std::uint32_t CoursPere;  // record numbers
  std::uint32_t CoursFils;
};
static_assert(sizeof(TArticleRelationParenteCours) == 12);

inline constexpr std::uint8_t kGenreTableRelationParenteCours = GT_RelationsCoursParent;
inline constexpr std::int32_t kTailleFormeRelationParenteCours = 8;

enum : std::uint32_t {
  CM_CREER_RELATION_PARENTE_COURS_PAR_DEFAUT = 0x801b0000,
  CM_CREER_RELATION_PARENTE_COURS = 0x801b0100,
  CM_SUPPRIMER_RELATION_PARENTE_COURS = 0x801b0300,
  CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS = 0x801b0301,
  CM_SUPPRIMER_RELATIONS_COURS_FILS = 0x801b0303,
};

const TDescriptionTable& DescriptionRelationParenteCours();

class TModuleRelationParenteCours : public TModuleTable, public IFamillesCours {
 public:
  explicit TModuleRelationParenteCours(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationParenteCours(), contexte) {}

  using TAction = std::function<bool()>;

  const TArticleRelationParenteCours& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationParenteCours*>(Table());
  }

  bool AllerARelationParenteCours(TIdentifiant numero) { return AllerA(numero); }
  void EmpilerCurseurRelationParenteCours() { EmpilerCurseur(); }
  void DepilerCurseurRelationParenteCours() { DepilerCurseur(); }

  // --- moves (the relation cursor kept)
  // A father stays current (True); a child's father made current; False
  // for an independent course or a child without its relation.
  bool AllerAuCoursPere() override;
  // The father's record number; a course that is not a child its own; a
  // child without its relation 0.
  TNumeroArticle NumeroCoursPere();
  bool AllerAuPremierCoursFils();
  std::int32_t NombreCoursFils();
  std::int32_t NombreCoursFilsPlaces();
  std::int32_t NombreCoursFilsNonPlaces();
  // The union of the weeks of the placed children; of the placed other
  // children of the same father (empty for a course that is not a child).
  TypeDomaineHebdomadaire DomaineCoursFils();
  TypeDomaineHebdomadaire DomaineCoursFreres();
  // The weeks, potential weeks and number of weeks of the course
  // AllerAuCoursPere reaches (empty, 0 when it fails); the course kept.
  TypeDomaineHebdomadaire DomaineDuCoursPere();
  TypeDomaineHebdomadaire PotentielCoursPere();
  std::int32_t NombreSemainesCoursPere();
  std::int32_t SommeNombreSemainesCoursFreres();
  // For a father: its children whose state is in the set (bit per state)
  // and whose potential weeks meet the set, into a sorted list; whether
  // the list is not empty.
  bool ListerCoursFilsSelonEtat(std::vector<TNumeroArticle>& liste, std::uint8_t etats,
                                const TypeDomaineHebdomadaire& semaines);

  // --- walks: the action until it answers True; that answer
  // The current course first (with `avecCours`), then each child, current
  // with its relation; the father current again at the end.
  bool ParcourirCoursFils(const TAction& action, bool avecCours);
  bool ParcourirCoursFils(const std::function<bool()>& action) override { return ParcourirCoursFils(action, false); }
  // The other children of the current child's father (itself too, with
  // `avecCours`); the starting course current again at the end.
  bool ParcourirCoursFreres(const TAction& action, bool avecCours);
  // Every relation, each current; the action may delete it.
  bool ParcourirRelationsParenteCours(const TAction& action);
  // Those where the current course is the father, then the one where it is
  // the child, each current; both cursors kept.
  bool ParcourirRelationsCoursFils(const TAction& action);

  // --- changes, each under its own code
  bool CreerRelationParenteCours(TNumeroArticle pere, TNumeroArticle fils);
  bool SupprimerRelationParenteCoursCourante();
  bool SupprimerRelationParenteCours(TIdentifiant numero);
  void SupprimerToutesRelationsParenteCours();
  bool SupprimerRelationsCoursFils(TNumeroArticle cours);
  void SupprimerRelationsCoursFilsCourant();

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;

 private:
  TModuleCours* Cours() const;
  // The relations where the course is the father, in key-2 order.
  std::vector<TNumeroArticle> RelationsDuPere(TNumeroArticle pere);
  // The relation of the child (key 3), 0 when none.
  TNumeroArticle RelationDuFils(TNumeroArticle fils);
  std::vector<TArticleCours> Fils(TNumeroArticle pere);
};

TModuleRelationParenteCours& InstallerModuleRelationParenteCours(TContextePlanning& contexte);
void RetirerModuleRelationParenteCours(TContextePlanning& contexte);
TModuleRelationParenteCours* ModuleRelationParenteCours();
