#pragma once
// The partitions of classes: a named division of a class (resource of
// genre 2) whose parts are resources of their own (genre 3 for a named
// partition, 4 for the one unnamed partition a class may have). A part
// holds its partition's serial identifier, not its record number; within a
// class names are unique, case ignored.
//
// The serial identifier of a new partition is the table's counter plus 1;
// the counter is raised to the highest identifier read from the file. The
// sections of bases before 3.0.0 kept no identifier: each record loaded then
// gets a fresh one. A record whose class is not found is not loaded.
//
// Deleting a partition first deletes its parts through the resources' own
// deletion, which checks its own rights; then the colours of the parts of
// the current resource's partitions are dealt again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticlePartition {
  std::int32_t Identifiant;           // the record's number
  std::int32_t IdentifiantPartition;  // the serial the parts hold
  TShortString<30> Nom;
  std::uint8_t Reste;
  std::uint32_t Classe;  // record number of the class
  std::int32_t Couleur;  // a Windows colour value
};
static_assert(sizeof(TArticlePartition) == 48);

inline constexpr std::uint8_t kGenreTablePartition = GT_Partitions;
inline constexpr std::int32_t kTailleFormePartition = 44;

// The colours the parts are dealt: yellow for the unnamed partition, teal
// and purple in turn for the named ones that have parts.
inline constexpr std::int32_t kCouleurSansNom = 0x00FFFF;
inline constexpr std::int32_t kCouleurSarcelle = 0x808000;
inline constexpr std::int32_t kCouleurPourpre = 0x800080;

enum : std::uint32_t {
  CM_CREER_PARTITIONS_PAR_DEFAUT = 0x80120000,
  CM_CREER_PARTITION = 0x80120100,
  CM_DUPLIQUER_PARTITION = 0x80120101,
  CM_MODIFIER_PARTITION = 0x80120200,
  CM_MODIFIER_NOM_PARTITION = 0x80120201,
  CM_SUPPRIMER_PARTITION = 0x80120300,
  CM_SUPPRIMER_TOUTES_PARTITIONS = 0x80120301,
};

const TDescriptionTable& DescriptionPartition();

class TModuleRessource;

class TModulePartition : public TModuleTable {
 public:
  explicit TModulePartition(TContextePlanning& contexte) : TModuleTable(DescriptionPartition(), contexte) {}

  const TArticlePartition& ArticleCourant() const { return *reinterpret_cast<const TArticlePartition*>(Table()); }

  void EmpilerCurseurPartition() { EmpilerCurseur(); }
  void DepilerCurseurPartition() { DepilerCurseur(); }
  // By number (the record's identifier).
  bool AllerAPartition(TIdentifiant numero) { return AllerA(numero); }
  // Each leaves the previous record current when the target is absent.
  bool AllerAPartitionParIdentifiant(std::int32_t identifiant);
  bool AllerAPartitionDeClasseParNom(TNumeroArticle classe, std::string_view nom);
  // The partition of that resource when it is a part (genre 3 or 4); the
  // resources' cursor is kept.
  bool AllerAPartitionDePartie(TNumeroArticle ressource);

  // Every partition until the action answers True; the action may delete
  // the current one; the cursor is kept.
  bool ParcourirPartitions(const std::function<bool()>& action) { return Parcourir(action); }
  // The parts of the current partition (genre 3, then 4), each current in
  // the resources' table, until the action answers True; both cursors kept.
  bool ParcourirPartiesPartitionCourante(const std::function<bool()>& action);
  std::int32_t NombrePartiesPartitionCourante();
  // When the current resource is a class: its named partitions (genre 3)
  // or its unnamed one (genre 4), in name order, each current, until the
  // action answers True; False for another resource. Cursor kept.
  bool ParcourirPartitionsDeClasse(std::uint8_t genre, const std::function<bool()>& action);

  // The colours of the partitions of the current resource, a class; no
  // code of its own. Each partition is rewritten, unless `siChangee` asks
  // to leave those whose colour stays (a base just read, which would
  // otherwise count as changed).
  void AlternerCouleursParties(bool siChangee = false);

  // The record number of the new partition, 0 when refused; it answers
  // the requester as its command.
  TNumeroArticle CreerPartition(std::string_view nom, TNumeroArticle classe);
  // The current partition copied with its parts into the class; True when made.
  bool DupliquerPartitionCourante(TNumeroArticle classe);
  // A partition of the class named after the current one: that name, or,
  // while the name is taken in the class, the name followed by 2, 3 ...
  // (cut so that it fits); with an empty name taken, that partition. The
  // new (or found) partition current and its record number; 0 when no
  // partition can be made there (the class refused, or every number up to
  // the bound taken).
  TNumeroArticle NouvellePartitionPourDuplication(TNumeroArticle classe);
  bool SupprimerPartitionCourante() { return SupprimerCourant(); }
  void SupprimerPartitionsClasse(TNumeroArticle classe);
  void SupprimerPartitionsOrphelines();

  // The counter of the serial identifiers.
  std::int32_t DernierIdentifiant() const;

 protected:
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  void AvantSuppression(TNumeroArticle numero) override;
  void ApresSuppression() override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  TModuleRessource* Ressources() const;
  void DefinirDernierIdentifiant(std::int32_t identifiant) const;
  // Insert a partition, answering nothing; its record number or 0.
  TNumeroArticle InsererPartition(std::string_view nom, TNumeroArticle classe);
  // The partitions of a class in name order (named, unnamed or both).
  std::vector<TNumeroArticle> PartitionsDeClasse(TNumeroArticle classe, int genre);
  std::vector<TNumeroArticle> PartiesPartitionCourante();
};

TModulePartition& InstallerModulePartition(TContextePlanning& contexte);
void RetirerModulePartition(TContextePlanning& contexte);
TModulePartition* ModulePartition();
