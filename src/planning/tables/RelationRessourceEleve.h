#pragma once
// The memberships of students in classes and in parts of classes: one
// record (genre, resource, student) each, a student in a resource once.
// Every change keeps the resource's counted head count equal to its number
// of students, lets the groups that contain the resource count again, and
// keeps the links between parts in step with the students they share.
//
// A requester changes the students of a class only with the right to
// modify classes, those of a part with the right to modify parts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

class TModuleRessource;
class TModuleEleve;

struct TArticleRelationRessourceEleve {
  std::int32_t Identifiant;
  std::uint8_t Genre;  // the resource's: 2, 3 or 4
  std::uint8_t Reste[3];
  std::uint32_t Ressource;
  std::uint32_t Eleve;
};
static_assert(sizeof(TArticleRelationRessourceEleve) == 16);

inline constexpr std::uint8_t kGenreTableRelationRessourceEleve = GT_RelationsRessourceEleve;
inline constexpr std::int32_t kTailleFormeRelationRessourceEleve = 12;

enum : std::uint32_t {
  CM_CREER_RELATIONSRESSOURCEELEVE_PAR_DEFAUT = 0x802b0000,
  CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES = 0x802b0002,
  CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES = 0x802b0200,
  CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU = 0x802b0201,
  CM_SUPPRIMER_RELATIONRESSOURCEELEVE = 0x802b0300,
  CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE = 0x802b0301,
  CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE = 0x802b0302,
  CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES = 0x802b0303,
};

// What the partitions, the relations between resources and the links
// between parts give the memberships.
class IRessourcesLieesEleves {
 public:
  virtual ~IRessourcesLieesEleves() = default;
  // The class of a part, a class itself; 0 for anything else.
  virtual TNumeroArticle RessourceDeRattachement(TNumeroArticle ressource) = 0;
  // The groups that have the resource among their members.
  virtual std::vector<TNumeroArticle> GroupesDeRessource(TNumeroArticle ressource) = 0;
  virtual std::vector<TNumeroArticle> MembresDeGroupe(TNumeroArticle groupe) = 0;
  virtual bool RessourcesIncompatibles(TNumeroArticle a, TNumeroArticle b) = 0;
  virtual void CreerLienPartie(TNumeroArticle a, TNumeroArticle b, bool obligatoire) = 0;
  struct TLien {
    TNumeroArticle Autre;
    bool Obligatoire;
  };
  // The links of a resource with others.
  virtual std::vector<TLien> LiensDeRessource(TNumeroArticle ressource) = 0;
  virtual void ModifierObligatoireLien(TNumeroArticle a, TNumeroArticle b, bool obligatoire) = 0;
  // Forced: whatever the link's state.
  virtual void SupprimerLien(TNumeroArticle a, TNumeroArticle b) = 0;
};

const TDescriptionTable& DescriptionRelationRessourceEleve();

class TModuleRelationRessourceEleve : public TModuleTable {
 public:
  explicit TModuleRelationRessourceEleve(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationRessourceEleve(), contexte) {}
  // The resources, the students and the context stop asking a module that is gone.
  ~TModuleRelationRessourceEleve() override;

  const TArticleRelationRessourceEleve& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationRessourceEleve*>(Table());
  }

  // Not owned; by default the answers of the partitions, the relations
  // between resources and the links between parts, each table taken when
  // it is asked (none installed: no class, no group, no link).
  IRessourcesLieesEleves* Liees = nullptr;

  // --- lookups and walks (positions kept)
  bool AllerARelation(std::uint8_t genre, TNumeroArticle ressource, TNumeroArticle eleve);
  // The students of a resource of that genre, in order.
  std::vector<TNumeroArticle> ElevesDeRessource(std::uint8_t genre, TNumeroArticle ressource);
  std::int32_t NombreElevesRessource(std::uint8_t genre, TNumeroArticle ressource);
  // The resources of a student of that genre.
  std::vector<TNumeroArticle> RessourcesDeLEleve(TNumeroArticle eleve, std::uint8_t genre);
  // The relations of a student, of a resource (record numbers).
  std::vector<TNumeroArticle> RelationsDeLEleve(TNumeroArticle eleve);
  std::vector<TNumeroArticle> RelationsDeRessource(std::uint8_t genre, TNumeroArticle ressource);
  // Each student of the resource made current in the students table, in
  // the order of the memberships, until the action answers True; that
  // answer. Every position kept.
  bool ParcourirElevesDeRessource(std::uint8_t genre, TNumeroArticle ressource, const std::function<bool()>& action);
  std::int32_t NombreElevesClasse(TNumeroArticle classe) { return NombreElevesRessource(2, classe); }
  // Each class of the student made current in the resources table.
  bool ParcourirClassesDeLEleve(TNumeroArticle eleve, const std::function<bool()>& action);
  // Each membership of the student, collected first, made current with its
  // resource current.
  bool ParcourirRessourcesDeLEleve(TNumeroArticle eleve, const std::function<bool()>& action);
  // The groups that contain one of the student's classes or parts.
  std::vector<TNumeroArticle> GroupesDesRessourcesDeLEleve(TNumeroArticle eleve);
  // Whether two resources share a student other than the one set aside.
  bool PartagentAutreEleve(TNumeroArticle a, TNumeroArticle b, TNumeroArticle exclu);

  // --- changes
  // No code of its own: under the caller's.
  bool CreerRelationRessourceEleve(TNumeroArticle ressource, TNumeroArticle eleve);
  bool CompatibiliteEleve(TNumeroArticle eleve, TNumeroArticle ressource, std::vector<TNumeroArticle>& parties);
  bool AjouterElevesARessource(std::span<const TNumeroArticle> eleves, TNumeroArticle ressource);
  bool SupprimerRelationRessourceEleveCourante(std::uint8_t mode);
  bool SupprimerElevesDeRessource(std::span<const TNumeroArticle> eleves, TNumeroArticle ressource, std::uint8_t mode);
  bool SupprimerRelationsElevesRessources(std::span<const TNumeroArticle> eleves,
                                          std::span<const TNumeroArticle> ressources, std::uint8_t mode);
  bool ModifierRessourceDesEleves(std::span<const TNumeroArticle> eleves, TNumeroArticle ressource);
  bool ModifierDiplomeDesEleves(std::span<const TNumeroArticle> eleves, TNumeroArticle classe);
  bool SupprimerTousLesRelations(std::uint8_t mode);
  // The cascades of the deletion of a student and of a resource.
  void SupprimerRelationsDeLEleve(TNumeroArticle eleve, std::uint8_t mode);
  void SupprimerRelationsDeRessource(TNumeroArticle ressource);
  // A group's counted head count made the sum of its members' head counts.
  void RecompterGroupe(TNumeroArticle groupe);
  // Every group counted again (a change of the management by students or
  // by head counts).
  void RecompterGroupes();
  // Every class's and part's counted head count made its number of
  // students again, rewritten where it differs; the groups are left to the
  // caller.
  void RecompterRessourcesClasses();

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  TArticleRelationRessourceEleve& Article() { return *reinterpret_cast<TArticleRelationRessourceEleve*>(Table()); }
  TModuleRessource* Ressources() const;
  TModuleEleve* Eleves() const;
  // The resource's counted head count set to its number of students of the
  // genre less `retrait`, and its groups counted again.
  void MettreAJourEffectif(TNumeroArticle ressource, std::uint8_t genre, std::int32_t retrait);
  // Whether the requester may change the students of that resource.
  bool DroitRessource(TNumeroArticle ressource) const;
  // The relations from the key's first one at or after the values `debut`
  // puts in a blank record, as long as `dedans` holds; the cursor kept.
  // The tables' answers, the default of Liees.
  std::unique_ptr<IRessourcesLieesEleves> lieesParTables_;
  friend TModuleRelationRessourceEleve& InstallerModuleRelationRessourceEleve(TContextePlanning& contexte);
  std::vector<TNumeroArticle> Collecter(std::int32_t cle, const std::function<void(TArticleRelationRessourceEleve&)>& debut,
                                        const std::function<bool(const TArticleRelationRessourceEleve&)>& dedans);
};

TModuleRelationRessourceEleve& InstallerModuleRelationRessourceEleve(TContextePlanning& contexte);
TModuleRelationRessourceEleve* ModuleRelationRessourceEleve();
