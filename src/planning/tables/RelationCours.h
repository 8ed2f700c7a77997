#pragma once
// The resources of the courses: one relation says that one resource takes
// part in one course during a set of weeks. The file names the resource and
// the course by their identifiers and keeps the weeks; the resource's genre
// is taken from the resource whenever a relation is read, so that a
// relation whose resource or course is unknown cannot be read.
//
// Besides the table, the walks from a course to its resources, each with
// the relation and its resource current for the call, and the changes the
// planning base makes to a course's resources: the weeks of presence of a
// resource, and its removal. Every walk restores the course, relation and
// resource positions it moved.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationCours {
  std::int32_t Identifiant;
  std::uint32_t Ressource;  // record numbers
  std::uint32_t Cours;
  std::uint8_t Genre;       // the resource's
  TypeDomaineHebdomadaire Semaines;
};
static_assert(sizeof(TArticleRelationCours) == 20);

inline constexpr std::uint8_t kGenreTableRelationCours = GT_RelationsCours;
inline constexpr std::int32_t kTailleFormeRelationCours = 16;

enum : std::uint32_t {
  CM_CREER_RELATION_COURS_PAR_DEFAUT = 0x801a0000,
  CM_MODIFIER_PRESENCE_RESSOURCE_COURS = 0x801a0200,
  CM_RETIRER_RELATION_COURS = 0x801a0300,
  CM_RETIRER_RESSOURCE_COURS = 0x801a0500,
};

class TModuleCours;

const TDescriptionTable& DescriptionRelationCours();

class TModuleRelationCours : public TModuleTable {
 public:
  explicit TModuleRelationCours(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationCours(), contexte) {}

  using TAction = std::function<bool()>;

  const TArticleRelationCours& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationCours*>(Table());
  }

  // The relations of the current course whose weeks meet the set (or all),
  // in the order of the genres then of the resources, listed before the
  // first call: each made current with its resource until the action
  // answers True; that answer. An empty set without all weeks calls nothing.
  bool ParcourirRessourcesCours(const TAction& action, const TypeDomaineHebdomadaire& semaines, bool toutesSemaines);
  // The same for one genre; the next relation is noted before each call, so
  // that the action may remove the current one.
  bool ParcourirRessourcesCoursDuGenre(std::uint8_t genre, const TAction& action,
                                       const TypeDomaineHebdomadaire& semaines, bool toutesSemaines);
  // Every relation of the current course, listed first, each made current
  // (the relation alone) until the action answers True.
  bool ParcourirRelationsCoursCourant(const TAction& action);
  // The number of resources of the current course, over all weeks.
  std::int32_t NombreRessourcesCours();
  // The n-th (from 1) relation between a course and a resource made
  // current; False when there are fewer, or for n 0.
  bool AllerANiemeRelationRessourceCours(TNumeroArticle cours, TNumeroArticle ressource, std::int32_t n);
  // The relations of a resource, in the order of the courses; the cursor is kept.
  std::vector<TNumeroArticle> RelationsDeRessource(TNumeroArticle ressource);
  // Whether the current course has a relation of that genre, in any week.
  bool CoursCourantAGenre(std::uint8_t genre);

  // The weeks of the current relation become the set, cut to the course's
  // weeks unless it is mobile; an empty result removes the resource from the
  // course. Answers the requester with the relation's identifier (0 once
  // removed). False without the right to modify courses, or when the
  // course is gone.
  bool ModifierPresenceRessourceCours(const TypeDomaineHebdomadaire& semaines);
  // The current relation deleted (told as a deletion), in its own command.
  bool RetirerRessourceDuCours();
  // The first relation between the course and the resource, when both
  // exist, removed; always False.
  bool RetirerRessourceCours(TNumeroArticle cours, TNumeroArticle ressource);
  // Every relation of the resource removed, each as RetirerRessourceDuCours
  // does; the cursor is kept.
  void RetirerRessourceDesCours(TNumeroArticle ressource);

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;

 private:
  TModuleCours* Cours() const;
  TModuleTable* Ressources() const;
  // The relations of a course from (genre, resource 0) in key-2 order, while
  // their genre is `genre` (or any, for a negative genre).
  std::vector<TNumeroArticle> RelationsDuCours(TNumeroArticle cours, std::int32_t genre);
  std::vector<TNumeroArticle> RelationsRessourceCours(TNumeroArticle cours, TNumeroArticle ressource);
  template <class Preparer, class Garder>
  std::vector<TNumeroArticle> Relations(std::int32_t cle, Preparer&& preparer, Garder&& garder);
};

TModuleRelationCours& InstallerModuleRelationCours(TContextePlanning& contexte);
TModuleRelationCours* ModuleRelationCours();
