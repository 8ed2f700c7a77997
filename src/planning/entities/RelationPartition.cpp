/*
 * Keeps pairs of a partition record and a resource record, and folds them into the resources. Rows
 * enter through deserialisation, which drops a pair with a 0 on either side; DefautsSection then
 * converts the rows of an old base and removes them. Create and delete commands come in through
 * ExecuterAutreCommande, which turns identifiers into record numbers before calling the public
 * methods. The two free walks find a resource's partitions from the partition and resource tables
 * alone, not from these pairs. Table cursors are shared state, so code that moves another table's
 * cursor saves it first.
 */
#include "planning/entities/RelationPartition.h"

#include "kernel/values/Comparaisons.h"
#include "kernel/values/Version.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Ressource.h"

namespace {

using A = TArticleRelationPartition;

// Indexes into d.Champs, used by the file layout below: the two orders must stay the same.
enum : std::uint8_t { ChampPartition, ChampRessource };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RelationPartition";
  d.Module = MC_RelationPartition;
  d.Genre = kGenreTableRelationPartition;
  d.Extension = ".RLP";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 3;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Partition), TGenreChamp::Reference, 0, GT_Partitions},
      {offsetof(A, Ressource), TGenreChamp::Reference, 0, GT_Ressources},
  };
  // Keys 1 and 2 hold the same two fields in opposite order, so the rows of one partition lie
  // together in the first and those of one resource in the second. Key 3 is the one CleIdentifiant
  // names.
  d.Cles = {
      {1, true, {{offsetof(A, Partition), 4, &ComparerCardinaux}, {offsetof(A, Ressource), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(A, Ressource), 4, &ComparerCardinaux}, {offsetof(A, Partition), 4, &ComparerCardinaux}}},
      {3, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // The file form is two 4-byte references at offsets 0 and 4, hence 8 bytes; Numero has no place
  // in it.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationPartition, {{0, ChampPartition}, {4, ChampRessource}}}};
  // Each code is the low half of a CM_ constant in the header: 0x80150301 appears here as 0x0301.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Propre},
      {0x0301, TGenreCommande::Propre},
  };
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionRelationPartition() {
  static const TDescriptionTable description = Construire();
  return description;
}

// A deletion passes before the references are looked at, so a row with a 0 reference can still be
// removed.
bool TModuleRelationPartition::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  // A link whose partition or resource is gone is not read.
  const A& a = *reinterpret_cast<const A*>(article);
  return a.Partition != 0 && a.Ressource != 0;
}

bool TModuleRelationPartition::CreerRelationPartition(TNumeroArticle partition, TNumeroArticle ressource) {
  TypeTableXi table = Table();
  TModulePartition* partitions = ModulePartition();
  TModuleRessource* ressources = ModuleRessource();
  if (!table || !partitions || !ressources || !partitions->Table() || !ressources->Table()) return false;
  if (partition.Valeur == 0 || ressource.Valeur == 0 || !XiArticleExiste(partitions->Table(), partition.Valeur) ||
      !XiArticleExiste(ressources->Table(), ressource.Valeur))
    return false;
  TCommandeEnCours enCours(CM_CREER_RELATION_PARTITION);
  ViderArticle();
  // The table handle points at the current record's buffer, so filling the buffer is what prepares
  // the row that Inserer adds.
  A& a = *reinterpret_cast<A*>(table);
  a.Partition = partition.Valeur;
  a.Ressource = ressource.Valeur;
  const bool cree = Inserer();
  // A refused row must not stay in the buffer, where ArticleCourant would show it as if it were in
  // the table.
  if (!cree) ViderArticle();
  return cree;
}

bool TModuleRelationPartition::SupprimerRelationPartitionCourante() {
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATION_PARTITION);
  return Effacer();
}

// The walk goes on while the callback returns false, so the result of a deletion is not looked at
// and one failure does not end it.
void TModuleRelationPartition::SupprimerToutesRelationsPartition() {
  TCommandeEnCours enCours(CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION);
  Parcourir([this] {
    SupprimerRelationPartitionCourante();
    return false;
  });
}

void TModuleRelationPartition::ConvertirRelationsPartition() {
  TypeTableXi table = Table();
  TModulePartition* partitions = ModulePartition();
  TModuleRessource* ressources = ModuleRessource();
  if (!table || !partitions || !ressources || !partitions->Table() || !ressources->Table()) return;
  TPositionSauvee gardePartitions(partitions->Table());
  TPositionSauvee gardeRessources(ressources->Table());
  // Row numbers are gathered before the loop below, which deletes from the same table the walk
  // runs on.
  std::vector<std::uint32_t> liens;
  Parcourir([&] {
    liens.push_back(NumeroCourant().Valeur);
    return false;
  });
  for (std::uint32_t n : liens) {
    A a{};
    if (!XiLireArticle(table, n, &a)) continue;
    TArticlePartition p{};
    if (XiLireArticle(partitions->Table(), a.Partition, &p) && XiArticleExiste(ressources->Table(), a.Ressource) &&
        XiAccederArticle(ressources->Table(), a.Ressource)) {
      // The resource keeps the partition's identifier, not its record number, as
      // ParcourirPartitionsRessourceCourante later searches by identifier. A link from partition
      // record 12, identifier 5, to resource record 40 writes 5 into resource 40. When two links
      // name one resource, the later in walk order wins.
      ressources->Article().Partition = p.IdentifiantPartition;
      XiModifier(ressources->Table());
    }
    // The link goes even when its partition or resource was not found, so a conversion leaves no
    // unresolved link to try again.
    if (XiAccederArticle(table, n)) XiSupprimer(table);
  }
}

bool TModuleRelationPartition::DefautsSection() {
  // Only bases older than 3.0.0 kept these links.
  if (TContextePlanning::VersionBase().Partie1 < 3) ConvertirRelationsPartition();
  return false;
}

bool TModuleRelationPartition::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  if (!Table()) return false;
  switch (code) {
    case CM_CREER_RELATION_PARTITION: {
      std::int32_t partition = 0, ressource = 0;
      if (!lecteur.Entier(partition) || !lecteur.Entier(ressource)) return false;
      TModulePartition* partitions = ModulePartition();
      TModuleRessource* ressources = ModuleRessource();
      if (!partitions || !ressources) return false;
      return CreerRelationPartition(partitions->Numero(TIdentifiant(partition)), ressources->Numero(TIdentifiant(ressource)));
    }
    case CM_SUPPRIMER_RELATION_PARTITION: {
      // The identifier comes in valeur here, not in the reader. The return expression is evaluated
      // before the saved cursor is put back, so the deletion still acts on the row AllerA found.
      TCurseurSauve garde(this);
      return AllerA(TIdentifiant(std::int32_t(valeur))) && SupprimerRelationPartitionCourante();
    }
    case CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION:
      SupprimerToutesRelationsPartition();
      return true;
  }
  return false;
}

// Returns true as soon as the action does, which also ends the walk; false means that no partition
// was found or that the action accepted none.
bool ParcourirPartitionsRessourceCourante(const std::function<bool()>& action) {
  TModuleRessource* ressources = ModuleRessource();
  TModulePartition* partitions = ModulePartition();
  if (!ressources || !partitions || !ressources->Table() || !partitions->Table() ||
      ressources->NumeroCourant().Valeur == 0)
    return false;
  const TArticleRessource& r = ressources->ArticleCourant();
  TCurseurSauve garde(partitions);
  if (r.Genre == GR_Classe) {
    const std::uint32_t classe = ressources->NumeroCourant().Valeur;
    // The partitions are listed first, since the action may move the partition cursor that the
    // walk depends on.
    std::vector<std::uint32_t> liste;
    partitions->Parcourir(
        [&] {
          if (partitions->ArticleCourant().Classe == classe) liste.push_back(partitions->NumeroCourant().Valeur);
          return false;
        },
        1);
    for (std::uint32_t p : liste)
      if (XiAccederArticle(partitions->Table(), p) && action()) return true;
    return false;
  }
  // These two genres belong to a single partition, named by identifier in the resource, so the
  // action runs at most once.
  if (r.Genre == 3 || r.Genre == 4)
    return partitions->AllerAPartitionParIdentifiant(r.Partition) && action();
  return false;
}

bool ParcourirPartitionsRessource(TNumeroArticle ressource, const std::function<bool()>& action) {
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ressources->Table()) return false;
  TCurseurSauve garde(ressources);
  return ressources->AllerARessource(ressource) && ParcourirPartitionsRessourceCourante(action);
}

TModuleRelationPartition& InstallerModuleRelationPartition(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationPartition>(contexte);
  // Taken before the move: the object stays where it is when its owning pointer changes hands, so
  // the reference remains valid.
  TModuleRelationPartition& relations = *module;
  contexte.Modules[kGenreTableRelationPartition] = std::move(module);
  relations.EnregistrerExecuteur();
  return relations;
}

void RetirerModuleRelationPartition(TContextePlanning& contexte) {
  // The executor goes first, so that the command table no longer points at the module when it is
  // destroyed.
  contexte.Commandes.EnregistrerExecuteur(MC_RelationPartition, nullptr);
  contexte.Modules[kGenreTableRelationPartition].reset();
}

TModuleRelationPartition* ModuleRelationPartition() {
  return ModulePlanning<TModuleRelationPartition>(kGenreTableRelationPartition);
}
