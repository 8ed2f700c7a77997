#pragma once
// The families: the named classifications of the subjects, teachers,
// classes and their parts, students, rooms, cursus and modules, one kind
// each. Within a kind names are unique, case ignored. The CFA needs the
// subjects' family "CFA": it is the one default family, made while the
// base's CFA activation is set.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleFamille {
  std::int32_t Identifiant;
  std::uint8_t Genre;  // 0 subjects ... 6 modules
  TShortString<13> Nom;
  std::uint8_t Reste[1];
};
static_assert(sizeof(TArticleFamille) == 20);

inline constexpr std::uint8_t kGenreTableFamille = GT_Familles;
// The file form: kind byte, then the name (length byte + 13).
inline constexpr std::int32_t kTailleFormeFamille = 15;

// The kinds of family.
enum : std::uint8_t {
  GF_Matieres = 0,
  GF_Professeurs = 1,
  GF_Classes = 2,
  GF_Eleves = 3,
  GF_Salles = 4,
  GF_Cursus = 5,
  GF_Modules = 6,
};

enum : std::uint32_t {
  CM_CREER_FAMILLES_PAR_DEFAUT = 0x800B0000,
};

const TDescriptionTable& DescriptionFamille();

class TModuleFamille : public TModuleTable {
 public:
  explicit TModuleFamille(TContextePlanning& contexte) : TModuleTable(DescriptionFamille(), contexte) {}

  const TArticleFamille& ArticleCourant() const { return *reinterpret_cast<const TArticleFamille*>(Table()); }
  bool AllerAFamille(TIdentifiant identifiant) { return AllerA(identifiant); }
  // The family of that kind and name made current; when none, the previous
  // record stays current.
  bool ChercherFamille(std::uint8_t genre, std::string_view nom);
  // A family of that kind and name, unless there is one; True when it is there after.
  bool CreerFamille(std::uint8_t genre, std::string_view nom);
  void EmpilerCurseurFamille() { EmpilerCurseur(); }
  void DepilerCurseurFamille() { DepilerCurseur(); }
  void CreerParDefautFamille() { CreerParDefaut(); }
  bool EstParDefaut() override;

 protected:
  void CreerArticlesParDefaut() override;
};

TModuleFamille& InstallerModuleFamille(TContextePlanning& contexte);
TModuleFamille* ModuleFamille();
