#pragma once
// The partition relations (".RLP", module 0x15): links between a partition
// and a resource that bases older than 3.0.0 kept. Once such a base is
// read, each link becomes the resource's partition field and goes; no
// newer base holds any, and the section has no writer: a link made by a
// command cannot reach the file, so it is refused.
#include <cstdint>

#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationPartition {
  std::int32_t Numero;
  std::uint32_t Partition;  // record numbers
  std::uint32_t Ressource;
};

inline constexpr std::uint8_t kGenreTableRelationPartition = GT_RelationsPartitions;
inline constexpr std::int32_t kTailleFormeRelationPartition = 8;

enum : std::uint32_t {
  CM_CREER_RELATIONS_PARTITION_PAR_DEFAUT = 0x80150000,
  CM_CREER_RELATION_PARTITION = 0x80150100,
  CM_SUPPRIMER_RELATION_PARTITION = 0x80150300,
  CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION = 0x80150301,
};

const TDescriptionTable& DescriptionRelationPartition();

class TModuleRelationPartition : public TModuleTable {
 public:
  explicit TModuleRelationPartition(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationPartition(), contexte) {}

  const TArticleRelationPartition& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationPartition*>(Table());
  }
  bool CreerRelationPartition(TNumeroArticle partition, TNumeroArticle ressource);
  bool SupprimerRelationPartitionCourante();
  void SupprimerToutesRelationsPartition();
  // Each link turned into its resource's partition field and removed,
  // neither change told to the clients.
  void ConvertirRelationsPartition();

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t*, std::uint8_t*, TypeGenreModif) const override { return false; }
  bool DefautsSection() override;
};

TModuleRelationPartition& InstallerModuleRelationPartition(TContextePlanning& contexte);
void RetirerModuleRelationPartition(TContextePlanning& contexte);
TModuleRelationPartition* ModuleRelationPartition();
