#pragma once
// The relations between resources: one record per pair (container,
// member). A group (genre 1) holds classes and parts of classes; a room
// group (a room standing for several rooms) holds rooms. A relation made
// or undone keeps the head counts up: a group's grows or drops by its
// member's; any other member's becomes its number of students.
//
// The walks over related resources are the ways the other tables find the
// resources that share courses with one. Each keeps the set of the
// resources it has visited and visits none twice, so that a resource
// reached along two ways, or a cycle of relations or of links between
// parts, ends.
//
// The codes and names of both resources are copied into the record for the
// keys that sort by name; a change of a resource's code or name refreshes
// them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationRessource {
  std::int32_t Identifiant;    // the record's number
  std::int32_t Valeurs[3];     // always 0 here; part of several keys
  std::uint8_t Soi;            // a resource (not a part) related to itself
  std::uint8_t Type;           // given by the creating command, only stored
  std::uint8_t Compte;         // the member counts in the container
  std::uint8_t Genre1;         // the container
  std::uint32_t Ressource1;
  TShortString<16> Code1;
  TShortString<30> Nom1;
  std::uint8_t Genre2;         // the member
  std::uint8_t Reste[3];
  std::uint32_t Ressource2;
  TShortString<16> Code2;
  TShortString<30> Nom2;
};
static_assert(sizeof(TArticleRelationRessource) == 128 && offsetof(TArticleRelationRessource, Ressource1) == 20 &&
              offsetof(TArticleRelationRessource, Ressource2) == 76);

inline constexpr std::uint8_t kGenreTableRelationRessource = GT_RelationsRessources;
inline constexpr std::int32_t kTailleFormeRelationRessource = 12;

enum : std::uint32_t {
  CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT = 0x80140000,
  CM_CREER_RELATION_RESSOURCES = 0x80140100,
  CM_CREER_RELATIONS_ENTRE_LES_RESSOURCES = 0x80140101,
  CM_MODIFIER_NOM_RELATIONS_RESSOURCE = 0x80140201,
  CM_SUPPRIMER_RELATION_RESSOURCES = 0x80140300,
  CM_SUPPRIMER_TOUTES_RELATIONS_RESSOURCES = 0x80140301,
  CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES = 0x80140302,
  CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE = 0x80140303,
};

const TDescriptionTable& DescriptionRelationRessource();

class TModuleRessource;
class TModulePartition;

class TModuleRelationRessource : public TModuleTable {
 public:
  // The routine form of the walks: called with its datum, True stops.
  using TRoutineRessource = bool (*)(void* donnee);
  using TAction = std::function<bool()>;

  explicit TModuleRelationRessource(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationRessource(), contexte) {}

  const TArticleRelationRessource& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationRessource*>(Table());
  }
  void EmpilerCurseurRelationRessource() { EmpilerCurseur(); }
  void DepilerCurseurRelationRessource() { DepilerCurseur(); }
  bool AllerARelationRessource(TIdentifiant numero) { return AllerA(numero); }

  // --- changes
  // The relation first → second; counted unless a room group holds
  // another room. Its record number, 0 when refused.
  TNumeroArticle CreerRelationRessource(TNumeroArticle premiere, TNumeroArticle seconde);
  TNumeroArticle CreerRelationRessourceDuType(TNumeroArticle premiere, TNumeroArticle seconde, std::uint8_t type);
  bool SupprimerRelationRessourceCourante() { return SupprimerCourant(); }
  // The codes and names of the current resource copied again into all its relations.
  bool ModifierNomRelationsRessource();
  // Every relation of the resource, each through the deletion command; with
  // rights, only those relations whose two genres they allow to modify.
  void SupprimerRelationsDeRessource(TNumeroArticle ressource, bool sansClasses,
                                     const TypeDroitsFonctionnels* droits = nullptr);
  // The group's counted head count made the sum of its members' again,
  // rewritten and told when it differs (the current resource, a group).
  void RecompterGroupeCourant();
  // Every group recounted.
  void RecompterGroupes();

  // --- attachment; each keeps the resources' cursor unless it says so
  TNumeroArticle ClasseDePartieCourante();
  TNumeroArticle GroupeDeSallesDeSalle(TNumeroArticle salle);
  TNumeroArticle GroupeDeSallesDeRessourceCourante();
  TNumeroArticle RessourceDeRattachementCourante();
  TNumeroArticle RessourceDeRattachement(TNumeroArticle ressource);
  // These move it.
  bool AllerARessourceDeRattachement();
  bool AllerARessourceDeRattachementDe(TNumeroArticle ressource);
  bool AllerARessourceDeRelation(TIdentifiant relation);
  bool AllerARelationEntre(TNumeroArticle premiere, TNumeroArticle seconde);
  bool RessourcesEnRelation(TNumeroArticle p, TNumeroArticle q);

  // --- walks: each stops at the first True, answers it, restores the
  // cursors it moved, and visits no resource (or relation) twice
  bool ParcourirRelationsRessource(const TAction& action) { return Parcourir(action); }
  bool ParcourirRelationsDeRessourceCourante(const TAction& action, bool sansClasses);
  bool ParcourirRessourcesLiees(bool autresClasses, const TAction& action);
  bool ParcourirRessourcesLiees(bool autresClasses, TRoutineRessource routine, void* donnee) {
    return ParcourirRessourcesLiees(autresClasses, [=] { return routine(donnee); });
  }
  template <class T>
  bool ParcourirRessourcesLiees(bool autresClasses, T& objet, bool (T::*methode)(void*), void* donnee) {
    return ParcourirRessourcesLiees(autresClasses, [&objet, methode, donnee] { return (objet.*methode)(donnee); });
  }
  std::int32_t NombreRessourcesLiees();
  bool ParcourirRessourcesLieesListe(std::uint8_t genre, const TAction& action);
  bool ParcourirRessourcesLieesListe(std::uint8_t genre, TRoutineRessource routine, void* donnee) {
    return ParcourirRessourcesLieesListe(genre, [=] { return routine(donnee); });
  }
  template <class T>
  bool ParcourirRessourcesLieesListe(std::uint8_t genre, T& objet, bool (T::*methode)(void*), void* donnee) {
    return ParcourirRessourcesLieesListe(genre, [&objet, methode, donnee] { return (objet.*methode)(donnee); });
  }
  bool ParcourirMembresDeGroupe(TNumeroArticle groupe, const TAction& action);
  bool ParcourirMembresDeGroupe(TNumeroArticle groupe, TRoutineRessource routine, void* donnee) {
    return ParcourirMembresDeGroupe(groupe, [=] { return routine(donnee); });
  }
  template <class T>
  bool ParcourirMembresDeGroupe(TNumeroArticle groupe, T& objet, bool (T::*methode)(void*), void* donnee) {
    return ParcourirMembresDeGroupe(groupe, [&objet, methode, donnee] { return (objet.*methode)(donnee); });
  }
  // The parts of genre 3 or 4 related to the class, each current.
  bool ParcourirPartiesDeClasse(std::uint8_t genre, TNumeroArticle classe, const TAction& action);
  bool ParcourirGroupesDeRessource(std::uint8_t genre, TNumeroArticle ressource, const TAction& action);
  bool ParcourirGroupesDeRessourceCourante(const TAction& action);
  // `partition`: the serial identifier of a partition whose parts are
  // skipped, 0 for none.
  bool ParcourirMembresDuGenre(std::uint8_t genre, std::int32_t partition, const TAction& action);

  // The resources linked to a part or a class by the links between parts
  // (a later table); null: none.
  std::function<std::vector<TNumeroArticle>(TNumeroArticle ressource)> RessourcesLiees;

 protected:
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  // The modify rights of the genres of both resources.
  bool DroitArticle(const TLigneCommande& ligne, const TypeDroitsFonctionnels& droits,
                    const std::uint8_t* article) const override;

 private:
  TModuleRessource* Ressources() const;
  TModulePartition* Partitions() const;
  TNumeroArticle Creer(TNumeroArticle premiere, TNumeroArticle seconde, std::uint8_t type, bool compte);
  // The relations of key 1 (by container) or 2 (by member) of that
  // resource, in the key's order.
  std::vector<TNumeroArticle> RelationsDe(int cle, TNumeroArticle ressource);
  // The resources given, each made current in the resources' table, at
  // most once, until the action answers True.
  bool Visiter(const std::vector<TNumeroArticle>& ressources, const TAction& action);
  // The class of a resource (its own number for a class, 0 when none).
  TNumeroArticle ClasseDe(TNumeroArticle ressource);
  std::vector<TNumeroArticle> Liees(TNumeroArticle ressource);
  // The resources ParcourirRessourcesLiees visits, in order.
  std::vector<TNumeroArticle> RessourcesLieesDe(TNumeroArticle ressource, bool autresClasses);
  // The head count the member's relation changes: the group's, or the member's.
  void AjusterEffectif(const TArticleRelationRessource& relation, bool ajout);
  void CopierRessource(TNumeroArticle numero, std::uint8_t& genre, std::uint32_t& ressource, TShortString<16>& code,
                       TShortString<30>& nom) const;
};

TModuleRelationRessource& InstallerModuleRelationRessource(TContextePlanning& contexte);
void RetirerModuleRelationRessource(TContextePlanning& contexte);
TModuleRelationRessource* ModuleRelationRessource();
