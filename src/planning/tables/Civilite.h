#pragma once
// The civilities table: the civility of a resource, a text of five
// characters, unique case ignored. A base always holds the blank civility
// and the three default ones of the user's language, and these four are
// never renamed nor deleted. Resources refer to a civility by its record
// number; deleting a civility first moves its resources to the blank one,
// through the resources' own command.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleCivilite {
  std::int32_t Identifiant;
  TShortString<5> Nom;
  std::uint8_t Reste[2];
};
static_assert(sizeof(TArticleCivilite) == 12);

inline constexpr std::uint8_t kGenreTableCivilite = GT_Civilites;
inline constexpr std::int32_t kTailleFormeCivilite = 6;

enum : std::uint32_t {
  CM_CREER_CIVILITES_PAR_DEFAUT = 0x80060000,
  CM_CREER_CIVILITE = 0x80060100,
  CM_MODIFIER_CIVILITE = 0x80060200,
  CM_MODIFIER_NOM_CIVILITE = 0x80060201,
  CM_SUPPRIMER_CIVILITE = 0x80060300,
  CM_SUPPRIMER_TOUTES_CIVILITES = 0x80060301,
};

// What the resources table does when a civility goes: every resource whose
// civility it is gets `remplacement` (the blank civility, 0 when the table
// has none) through the resources' own change command, in the resources'
// first-key order, nested inside the deletion.
class IReferencesCivilite {
 public:
  virtual ~IReferencesCivilite() = default;
  virtual void RemplacerCiviliteDesRessources(TNumeroArticle civilite, TNumeroArticle remplacement) = 0;
};

const TDescriptionTable& DescriptionCivilite();

class TModuleCivilite : public TModuleTable {
 public:
  explicit TModuleCivilite(TContextePlanning& contexte) : TModuleTable(DescriptionCivilite(), contexte) {}

  bool CreerCivilite(std::string_view nom) { return CreerTexte(nom); }
  bool ModifierNomCiviliteCourante(std::string_view nom) { return ModifierTexteCourant(0x0201, nom); }
  const TArticleCivilite& ArticleCourant() const { return *reinterpret_cast<const TArticleCivilite*>(Table()); }
  String NomCiviliteCourante() const { return ArticleCourant().Nom.Chaine(); }
  // Empty when no record has that number; the cursor is kept.
  String NomCivilite(TNumeroArticle numero) const;

  // An identifier of 1 to 5 lies below the first slot's (a record of the
  // file is 6 bytes long): it names the record of that number.
  bool AllerA(TIdentifiant identifiant) override;
  TNumeroArticle Numero(TIdentifiant identifiant) override;
  // The blank civility and the three default texts of the language.
  bool EstParDefaut() override;

  // Not owned; null until the resources module gives it.
  IReferencesCivilite* References = nullptr;

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;

 private:
  // The blank civility's record number, 0 when there is none; the cursor is kept.
  TNumeroArticle NumeroCiviliteVide();
};

TModuleCivilite& InstallerModuleCivilite(TContextePlanning& contexte);
TModuleCivilite* ModuleCivilite();
