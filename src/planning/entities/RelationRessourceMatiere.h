#pragma once
// The resource-subject relations (".RRM", module 0x33): the subjects a
// teacher, a class or a partition part is related to. A relation holds the
// resource's own genre, so that the file finds the resource again by
// identifier and genre, and the resource's deletion removes its relations.
//
// Changes need the right to modify subjects; deleting every relation an
// administrator of the served profile. The lists' answers carry the
// resources whose relations changed.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationRessourceMatiere {
  std::int32_t Numero;
  std::uint8_t Genre;  // of the resource: 0, 2, 3 or 4
  std::uint8_t Reserve[3];
  std::uint32_t Ressource;  // record numbers
  std::uint32_t Matiere;    // 0: a subject the file named and the base lacks
};
static_assert(sizeof(TArticleRelationRessourceMatiere) == 16);

inline constexpr std::uint8_t kGenreTableRelationRessourceMatiere = GT_RelationsRessourceMatiere;
inline constexpr std::int32_t kTailleFormeRelationRessourceMatiere = 12;

enum : std::uint32_t {
  CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT = 0x80330000,
  CM_CREER_RELATIONRESSOURCEMATIERE = 0x80330100,
  CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU = 0x80330200,
  CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES = 0x80330300,
  CM_SUPPRIMER_RELATIONRESSOURCEMATIERE = 0x80330301,
  CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE = 0x80330302,
  CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE = 0x80330303,
};

// Whether a resource of that genre may be related to subjects.
constexpr bool GenreRelationRessourceMatiere(std::uint8_t genre) { return genre == 0 || (genre >= 2 && genre <= 4); }

const TDescriptionTable& DescriptionRelationRessourceMatiere();

class TModuleRelationRessourceMatiere : public TModuleTable {
 public:
  explicit TModuleRelationRessourceMatiere(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationRessourceMatiere(), contexte) {}

  const TArticleRelationRessourceMatiere& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationRessourceMatiere*>(Table());
  }
  // False when the resource is not there, its genre cannot be related, or
  // the relation exists; answers the requester with the identifier.
  bool CreerRelationRessourceMatiere(TNumeroArticle ressource, TNumeroArticle matiere, std::uint8_t genre);
  // Each listed resource related to the subject unless it already is; the
  // resources that gained one.
  std::vector<TNumeroArticle> AjouterRessourcesMatiere(std::span<const TNumeroArticle> ressources,
                                                        TNumeroArticle matiere);
  // The relations of each listed subject with the resource; whether any went.
  bool SupprimerRelationsRessourceMatieres(std::span<const TNumeroArticle> matieres, TNumeroArticle ressource);
  // The same for each listed resource; the resources that lost one.
  std::vector<TNumeroArticle> SupprimerRelationsMatieresRessources(std::span<const TNumeroArticle> matieres,
                                                                   std::span<const TNumeroArticle> ressources);
  void SupprimerRelationsRessourceMatiereDeRessource(TNumeroArticle ressource);
  void SupprimerRelationsRessourceMatiereDeMatiere(TNumeroArticle matiere);
  void SupprimerToutesRelationsRessourceMatiere();
  // (genre, resource, subject) by key 2, made current; the cursor stays
  // when absent.
  bool ChercherRelationRessourceMatiere(std::uint8_t genre, TNumeroArticle ressource, TNumeroArticle matiere);
  // The subjects of the resource, in key-2 order. No cursor moves.
  std::vector<TNumeroArticle> MatieresDeRessource(TNumeroArticle ressource) const;

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;
};

TModuleRelationRessourceMatiere& InstallerModuleRelationRessourceMatiere(TContextePlanning& contexte);
void RetirerModuleRelationRessourceMatiere(TContextePlanning& contexte);
TModuleRelationRessourceMatiere* ModuleRelationRessourceMatiere();
