#pragma once
// The resources of the courses: one relation says that one resource takes
// part in one course during a set of weeks. The file names the resource and
// the course by their identifiers and keeps the weeks; the resource's genre
// is taken from the resource whenever a relation is read, so that a
// relation whose resource or course is unknown cannot be read.
//
// A room group (a room standing for several rooms) may have several
// relations with one course, one per room it provides; they are adjacent in
// the orders of keys 1 and 2. The walks hand such a group once (its last
// relation current) or once per relation (copy by copy), and tell the
// action through the context's SalleMultipleCourante.
//
// Besides the table: the lookups between relations, courses and resources,
// the walks both ways, and the changes of module 0x1a (CommandesRelationCours.cpp).
//
// Invariants, between any two calls:
//   1. Every walk, counter and lookup that moves the course, resource or
//      relation cursor, or SalleMultipleCourante, puts them back, whatever
//      its action did to them.
//   2. A walk that lists before it calls passes over a listed relation that
//      no longer exists, so its action may create, change or delete
//      relations, courses and resources.
//   3. A relation in memory always names a course and a resource that
//      exist: their deletions take their relations along.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationCours {
  std::int32_t Numero;
  std::uint32_t Ressource;  // record numbers
  std::uint32_t Cours;
  std::uint8_t Genre;       // the resource's
  TypeDomaineHebdomadaire Semaines;
  // Memory only: 1, the record is never written to the file.
  std::uint8_t Provisoire;
  std::uint8_t Reserve[3];
};
static_assert(sizeof(TArticleRelationCours) == 24);

inline constexpr std::uint8_t kGenreTableRelationCours = GT_RelationsCours;
inline constexpr std::int32_t kTailleFormeRelationCours = 16;

enum : std::uint32_t {
  CM_CREER_RELATION_COURS_PAR_DEFAUT = 0x801a0000,
  CM_AJOUTER_RESSOURCE_COURS = 0x801a0100,
  CM_DUPLIQUER_RESSOURCES_COURS = 0x801a0102,
  CM_MODIFIER_PRESENCE_RESSOURCE_COURS = 0x801a0200,
  CM_RETIRER_RELATION_COURS = 0x801a0300,
  CM_RETIRER_TOUTES_RELATIONS_COURS = 0x801a0301,
  CM_RETIRER_RELATIONS_COURS = 0x801a0302,
  CM_AJOUTER_PRESENCE_RESSOURCE_COURS = 0x801a0400,
  CM_RETIRER_RESSOURCE_COURS = 0x801a0500,
};

// What the changes of a course's resources ask of the layers above (course
// locks, room access, the weeks the placement marks, the compaction of a
// family). Null until those layers plug in: nothing is locked, nothing is
// marked or evaluated.
class IRelationsCoursExterieur {
 public:
  virtual ~IRelationsCoursExterieur() = default;
  // The current course is locked against the connected user.
  virtual bool CoursProtege() = 0;
  // That resource (a room) is closed to the connected user.
  virtual bool RessourceNumeroProtegee(TNumeroArticle ressource) = 0;
  // The weeks of the current course's resources marked as changed.
  virtual void MarquerSemainesModifieesRessourcesCours() = 0;
  // Whether the current father course's children may merge again.
  virtual void EvaluerCompactabiliteCoursCourant() = 0;
};

class TModuleCours;
class TModuleRessource;
class TModuleRelationParenteCours;

const TDescriptionTable& DescriptionRelationCours();

class TModuleRelationCours : public TModuleTable {
 public:
  explicit TModuleRelationCours(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationCours(), contexte) {}

  using TAction = std::function<bool()>;

  const TArticleRelationCours& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationCours*>(XiVue(Poignee()));
  }
  TArticleRelationCours& Article() { return *reinterpret_cast<TArticleRelationCours*>(Table()); }

  // --- verbs and lookups; when absent, the previous record stays current
  bool AllerARelationCours(TIdentifiant numero) { return AllerA(numero); }
  // By record number.
  bool AllerARelation(TNumeroArticle numero);
  void EmpilerCurseurRelationCours() { EmpilerCurseur(); }
  void DepilerCurseurRelationCours() { DepilerCurseur(); }
  void InitialiserArticleRelationCours() { ViderArticle(); }
  // Told to the clients as a deletion, then deleted; True.
  bool SupprimerRelationCoursCourante();
  // The n-th (from 1) relation between a course and a resource, in key-1
  // order, made current; False when there are fewer, or for n 0.
  bool AllerANiemeRelationRessourceCours(TNumeroArticle cours, TNumeroArticle ressource, std::int32_t n);
  // The place (from 1) of the current relation among those of its pair; 0
  // when there is none.
  std::int32_t RangRelationCourante();
  // The relation of the same resource and the same rank in that course (a
  // child course, say) made current.
  bool RepositionnerRelationSurCours(TNumeroArticle cours);
  bool RepositionnerRelationSurCoursCourant();
  // The current resource (not a group) has a relation with the current
  // course meeting its weeks (any weeks, for a mobile course).
  bool RessourceCourantePresenteCoursCourant();
  // The current resource (not a group) has a relation with that course
  // whose weeks meet the set cut to the course's placed weeks.
  bool RessourceCourantePresenteCours(TNumeroArticle cours, const TypeDomaineHebdomadaire& semaines);
  // The relations of a resource, in the order of the courses; the cursor is kept.
  std::vector<TNumeroArticle> RelationsDeRessource(TNumeroArticle ressource);
  // Whether the current course has a relation of that genre, in any week.
  bool CoursCourantAGenre(std::uint8_t genre);

  // --- counters and lists (each puts back what it moves)
  // The resources of the current course, a room group once per relation.
  std::int32_t NombreRessourcesCours();
  // Its relations but groups, meeting its weeks unless it is mobile.
  std::int32_t NombreRessourcesHorsGroupesCoursCourant();
  // Classes and parts of that course (a room group counts once).
  std::int32_t NombreClassesEtPartiesCours(TNumeroArticle cours);
  // Those of the current course added to a sorted list.
  void ListerClassesEtPartiesCoursCourant(std::vector<TNumeroArticle>& liste);
  // The resources of the current course present in those weeks added to a
  // sorted list.
  void ListerRessourcesCoursSemaines(std::vector<TNumeroArticle>& liste, const TypeDomaineHebdomadaire& semaines);
  // Per week 1 to 52, the relations of the current course to that room or
  // to the rooms of that room group.
  std::array<std::int32_t, 52> CompterSallesParSemaineCoursCourant(TNumeroArticle salle);
  // An action: the current relation's weeks added to the set; False.
  bool CumulerSemainesRelation(TypeDomaineHebdomadaire& semaines) const;
  // Every relation of the current course cut to its weeks, or removed when
  // nothing is left.
  void AjusterRelationsAuDomaineCoursCourant();

  // --- walks: the action until it answers True; that answer, False when
  // the walk ran to its end
  // The relations of the current course (genre, then resource), each
  // current with its resource; the course current again after each call.
  bool ParcourirRessourcesCours(const TAction& action, const TypeDomaineHebdomadaire& semaines, bool toutesSemaines,
                                bool copieParCopie = false);
  // The relations of the current resource (course order), each current
  // with its course; a room group's presence without copy by copy is the
  // union of its relations with the course.
  bool ParcourirCoursRessource(const TAction& action, bool copieParCopie, bool toutesSemaines,
                               bool avecSemainesVides, const TypeDomaineHebdomadaire& semaines);
  // The same for the current room and every room whose group it is.
  bool ParcourirCoursSallesLiees(const TAction& action, bool copieParCopie, bool toutesSemaines,
                                 bool avecSemainesVides, const TypeDomaineHebdomadaire& semaines);
  // One genre of the current course; the next relation is noted before
  // each call, so the action may remove the current one. A room group with
  // k relations in the course is handed k times, its last relation current.
  bool ParcourirRessourcesCoursDuGenre(std::uint8_t genre, const TAction& action,
                                       const TypeDomaineHebdomadaire& semaines, bool toutesSemaines);
  // The rooms of the current room group, each current, but itself.
  bool ParcourirSallesLiees(const TAction& action);
  // Snapshot walks (TParcoursRelationsCours): each relation current (and
  // nothing else), the relation cursor put back around each call when asked.
  bool ParcourirRelationsCours(TNumeroArticle cours, const TAction& action, bool sauverRelation = true);
  bool ParcourirRelationsCoursCourant(const TAction& action, bool sauverRelation = true);
  bool ParcourirRelationsRessourceCours(TNumeroArticle ressource, TNumeroArticle cours, const TAction& action,
                                        bool sauverRelation = true);
  bool ParcourirRelationsRessourceCourante(TNumeroArticle cours, const TAction& action, bool sauverRelation = true);
  bool ParcourirRelationsRessourceCoursCourants(const TAction& action, bool sauverRelation = true);
  bool ParcourirToutesRelationsCours(const TAction& action, bool sauverRelation = true);

  // --- changes (CommandesRelationCours.cpp); each pushes its code and pops
  // it, answers the requester when it is the request's own command
  bool AjouterRessourceAuCours(TNumeroArticle cours, TNumeroArticle ressource, const TypeDomaineHebdomadaire& semaines);
  bool AjouterPresenceRessourceCours(TNumeroArticle cours, TNumeroArticle ressource,
                                     const TypeDomaineHebdomadaire& w, const TypeDomaineHebdomadaire& v);
  // The weeks of the current relation become the set, cut to the course's
  // weeks unless it is mobile; nothing left removes the resource from the
  // course. True, but without the right to modify courses or when the
  // course is gone.
  bool ModifierPresenceRessourceCours(const TypeDomaineHebdomadaire& semaines);
  bool ModifierPresenceRelationCours(TIdentifiant relation, const TypeDomaineHebdomadaire& semaines);
  // The current relation removed; from a father course, with `fils`, the
  // relation of the same resource and rank of each child too. A relation
  // present in some of `semainesGardees` keeps those weeks alone instead of
  // going. False (an action of the walks).
  bool RetirerRessourceDuCours(bool fils = false,
                               const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  bool RetirerRelationCours(TIdentifiant relation, bool fils,
                            const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  bool RetirerRelationCoursNumero(TNumeroArticle relation, bool fils,
                                  const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  void RetirerRelationsListe(const std::vector<TNumeroArticle>& relations, bool fils,
                             const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  void RetirerToutesRelationsCours(const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  void RetirerRelationsCoursCourant(bool fils,
                                    const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  // The first relation between the course and the resource removed; False.
  bool RetirerRessourceCours(TNumeroArticle cours, TNumeroArticle ressource,
                             const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  // The resources of the source copied onto the target for those weeks,
  // the target's relations reused in order, the rest removed; False. The
  // target's presence in `semainesGardees` stays as it was (a relation
  // present in them keeps those weeks alone and is not reused).
  bool DupliquerRessourcesCours(TNumeroArticle source, TNumeroArticle cible, const TypeDomaineHebdomadaire& semaines,
                                bool sansRessourcesProtegees,
                                const TypeDomaineHebdomadaire& semainesGardees = TypeDomaineHebdomadaire());
  // The cascades: every relation of the resource, of the course, removed
  // (the cursor kept).
  void RetirerRessourceDesCours(TNumeroArticle ressource);
  void RetirerRelationsDuCours(TNumeroArticle cours);

  // The change steps, for the compaction of courses: the buffer inserted,
  // the current relation rewritten, each told to the file and the clients.
  using TModuleTable::Inserer;
  using TModuleTable::Reecrire;

  // The errors of a file form naming a resource or a course this base
  // lacks, under the section's context; null when both are there.
  TErreur* ErreursForme(const std::uint8_t* formeFichier) const;

  // Not owned; null until the layers that give it start.
  IRelationsCoursExterieur* Exterieur = nullptr;

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;
  std::unique_ptr<TNetXi> CreerSectionPropre(TNetBase& base) override;

 private:
  friend class TParcoursRelationsCours;

  TModuleCours* Cours() const;
  TModuleRessource* Ressources() const;
  TModuleRelationParenteCours* Parentes() const;
  // SalleMultipleCourante for the current resource.
  void MarquerSalleMultiple();
  bool RessourceCouranteEstGroupeDeSalles() const;
  // The relations of a course from (genre, resource 0) in key-2 order, while
  // their genre is `genre` (or any, for a negative genre).
  std::vector<TNumeroArticle> RelationsDuCours(TNumeroArticle cours, std::int32_t genre);
  std::vector<TNumeroArticle> RelationsRessourceCours(TNumeroArticle cours, TNumeroArticle ressource);
  // The executor's checks of a client's change of a course: the lock of the
  // course (and of the resource, a room).
  bool CoursVerrouille(TNumeroArticle cours);
  // The weeks the base locked, for a client's change (empty otherwise):
  // its presence there is neither added to nor taken away.
  TypeDomaineHebdomadaire SemainesVerrouilleesClient() const;
  bool RessourceVerrouillee(TNumeroArticle ressource);
  // The current relation deleted, or cut to the weeks it holds among
  // `semainesGardees` when it holds some.
  void RetirerOuGarderRelationCourante(const TypeDomaineHebdomadaire& semainesGardees);
};

TModuleRelationCours& InstallerModuleRelationCours(TContextePlanning& contexte);
TModuleRelationCours* ModuleRelationCours();
