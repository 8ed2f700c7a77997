#pragma once
// The countries table: a country's code, name and nationality. Names and
// nationalities are unique, case ignored; two countries may share a code.
// Students and places refer to a country by its record number; deleting a
// country first takes it away from them, through their own commands.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticlePays {
  std::int32_t Identifiant;
  TShortString<3> Code;
  TShortString<30> Nom;
  TShortString<30> Nationalite;
  std::uint8_t Reste[2];
};
static_assert(sizeof(TArticlePays) == 72);

inline constexpr std::uint8_t kGenreTablePays = GT_Pays;
inline constexpr std::int32_t kTailleFormePays = 66;

enum : std::uint32_t {
  CM_CREER_PAYS_PAR_DEFAUT = 0x80280000,
  CM_CREER_PAYS = 0x80280100,
  CM_MODIFIER_PAYS = 0x80280200,
  CM_MODIFIER_CODE_PAYS = 0x80280201,
  CM_MODIFIER_NOM_PAYS = 0x80280202,
  CM_MODIFIER_NATIONALITE_PAYS = 0x80280203,
  CM_SUPPRIMER_PAYS = 0x80280300,
  CM_SUPPRIMER_TOUS_PAYS = 0x80280301,
};

// What the students and places tables do when a country goes: every record
// of theirs that refers to it gets `remplacement` (0: none) through their own
// change command, nested inside the deletion.
class IReferencesPays {
 public:
  virtual ~IReferencesPays() = default;
  virtual void RemplacerPaysDesEleves(TNumeroArticle pays, TNumeroArticle remplacement) = 0;
  virtual void RemplacerPaysDesLieux(TNumeroArticle pays, TNumeroArticle remplacement) = 0;
};

const TDescriptionTable& DescriptionPays();

class TModulePays : public TModuleTable {
 public:
  explicit TModulePays(TContextePlanning& contexte) : TModuleTable(DescriptionPays(), contexte) {}

  bool CreerPays(std::string_view nom, std::string_view nationalite, std::string_view code);
  bool ModifierCodePaysCourant(std::string_view code) { return ModifierTexteCourant(0x0201, code); }
  bool ModifierNomPaysCourant(std::string_view nom) { return ModifierTexteCourant(0x0202, nom); }
  bool ModifierNationalitePaysCourant(std::string_view nationalite) {
    return ModifierTexteCourant(0x0203, nationalite);
  }
  const TArticlePays& ArticleCourant() const { return *reinterpret_cast<const TArticlePays*>(Table()); }

  // Not owned; null until the students and places modules give it.
  IReferencesPays* References = nullptr;

 protected:
  void AvantSuppression(TNumeroArticle numero) override;
};

// The module of the context: made and its executor registered; its table is
// made by the base's creation of tables (or CreerTable).
TModulePays& InstallerModulePays(TContextePlanning& contexte);
// The module of the process's context, null when it is not installed.
TModulePays* ModulePays();
