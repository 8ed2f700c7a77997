#pragma once
// The sub-families: the subdivisions of a family of the families table.
// Within a family names are unique, case ignored. When the base's CFA
// activation is set, the sub-families "T1", "T2", "T3", "A1" and "A2" of the
// family "CFA" always exist: they cannot be renamed or deleted. The file
// names a sub-family's family by its identifier; a sub-family whose family
// is unknown cannot be read nor created. The family relations of resources
// name a sub-family; deleting it first deletes those, through their own
// command.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleSousFamille {
  std::int32_t Identifiant;
  std::uint32_t Famille;  // record number in the families table
  TShortString<13> Nom;
  std::uint8_t Reste[2];
};
static_assert(sizeof(TArticleSousFamille) == 24);

inline constexpr std::uint8_t kGenreTableSousFamille = GT_SousFamilles;
inline constexpr std::int32_t kTailleFormeSousFamille = 20;

enum : std::uint32_t {
  CM_CREER_SOUS_FAMILLES_PAR_DEFAUT = 0x800C0000,
  CM_CREER_SOUS_FAMILLE = 0x800C0100,
  CM_MODIFIER_SOUS_FAMILLE = 0x800C0200,
  CM_MODIFIER_NOM_SOUS_FAMILLE = 0x800C0201,
  CM_SUPPRIMER_SOUS_FAMILLE = 0x800C0300,
  CM_SUPPRIMER_TOUTES_SOUS_FAMILLES = 0x800C0301,
  CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES = 0x800C0302,
};

// What the sub-families ask of the families table, of the base's
// parameters and of the family relations of resources.
class IReferencesSousFamilles {
 public:
  virtual ~IReferencesSousFamilles() = default;
  // 0 when no family has it.
  virtual TNumeroArticle NumeroFamille(TIdentifiant identifiant) = 0;
  // 0 when there is no such family.
  virtual TIdentifiant IdentifiantFamille(TNumeroArticle famille) = 0;
  virtual std::string NomFamille(TNumeroArticle famille) = 0;
  // The kind of a family (what it groups), 0xFF when there is no such family.
  virtual std::uint8_t GenreFamille(TNumeroArticle /*famille*/) { return 0xFF; }
  // The subjects' family (kind 0) named "CFA", 0 when none.
  virtual TNumeroArticle FamilleCFA() = 0;
  virtual bool ActivationCFA() = 0;
  // Every family relation of a resource that designates that family and
  // that sub-family, each through the relations' own deletion.
  virtual void SupprimerRelationsFamille(TNumeroArticle famille, TNumeroArticle sousFamille) = 0;
};

const TDescriptionTable& DescriptionSousFamille();

class TModuleSousFamille : public TModuleTable {
 public:
  explicit TModuleSousFamille(TContextePlanning& contexte) : TModuleTable(DescriptionSousFamille(), contexte) {}

  // Not owned; null until the layers above give it: then no family is known.
  IReferencesSousFamilles* References = nullptr;

  const TArticleSousFamille& ArticleCourant() const { return *reinterpret_cast<const TArticleSousFamille*>(Table()); }
  bool CreerSousFamille(std::string_view nom, TNumeroArticle famille);
  bool ModifierNomSousFamilleCourante(std::string_view nom) { return ModifierTexteCourant(0x0201, nom); }
  // The n-th (from 1) sub-family of the family in name order made current.
  bool AllerANiemeSousFamille(std::uint32_t n, TNumeroArticle famille);
  // The sub-families of a family (the families table's current record, for
  // its caller) in name order, each made current until the action answers
  // True; that answer. The action may delete the current one. With
  // `garderCurseur` the cursor is put back; without, the sub-family the
  // action stopped on stays current.
  bool ParcourirSousFamillesDeLaFamille(TNumeroArticle famille, const std::function<bool()>& action,
                                        bool garderCurseur);

  bool EstParDefaut() override;

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif) const override;
  // The modify right of what the sub-family's family groups.
  bool DroitArticle(const TLigneCommande& ligne, const TypeDroitsFonctionnels& droits,
                    const std::uint8_t* article) const override;
};

TModuleSousFamille& InstallerModuleSousFamille(TContextePlanning& contexte);
TModuleSousFamille* ModuleSousFamille();
