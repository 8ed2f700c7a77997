#pragma once
// The places table: a place (of birth, or a student's city) and its country.
// Labels are unique, case ignored. A place holds its country by record
// number in memory and by identifier in its file form; deleting a country
// leaves its places with none. Students refer to a place by its record
// number; deleting a place first takes it away from them, through their own
// commands.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"
#include "planning/tables/Pays.h"

struct TArticleLieu {
  std::int32_t Identifiant;
  std::uint32_t Pays;  // the country's record number, 0 for none
  TShortString<30> Libelle;
  std::uint8_t Reste[1];
};
static_assert(sizeof(TArticleLieu) == 40);

inline constexpr std::uint8_t kGenreTableLieu = GT_Lieux;
inline constexpr std::int32_t kTailleFormeLieu = 36;

enum : std::uint32_t {
  CM_CREER_LIEUX_PAR_DEFAUT = 0x80290000,
  CM_CREER_LIEU = 0x80290001,
  CM_MODIFIER_LIBELLE_LIEU = 0x80290200,
  CM_MODIFIER_PAYS_LIEU = 0x80290201,
  CM_SUPPRIMER_LIEU = 0x80290300,
  CM_SUPPRIMER_TOUS_LES_LIEUX = 0x80290301,
};

// What the students and teachers do when a place goes: every student whose
// place of birth, or whose city, it is, and every teacher whose city it is,
// gets `remplacement` (0: none) through its own table's change, nested
// inside the deletion.
class IReferencesLieu {
 public:
  virtual ~IReferencesLieu() = default;
  virtual void RemplacerLieuDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) = 0;
  virtual void RemplacerVilleDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) = 0;
  // The teachers' city, in the resources table (the program's wiring
  // answers it; the students alone have nothing to do).
  virtual void RemplacerVilleDesEnseignants(TNumeroArticle /*lieu*/, TNumeroArticle /*remplacement*/) {}
};

class TModuleLieu;

// The countries' deletion as the places module answers it: the places
// themselves here, the students through `Eleves` once that layer gives it.
class TReferencesPaysDesLieux final : public IReferencesPays {
 public:
  explicit TReferencesPaysDesLieux(TModuleLieu& lieux) : lieux_(lieux) {}
  void RemplacerPaysDesEleves(TNumeroArticle pays, TNumeroArticle remplacement) override {
    if (Eleves) Eleves->RemplacerPaysDesEleves(pays, remplacement);
  }
  void RemplacerPaysDesLieux(TNumeroArticle pays, TNumeroArticle remplacement) override;

  // Not owned; null until the students module gives it.
  IReferencesPays* Eleves = nullptr;

 private:
  TModuleLieu& lieux_;
};

const TDescriptionTable& DescriptionLieu();

class TModuleLieu : public TModuleTable {
 public:
  explicit TModuleLieu(TContextePlanning& contexte);
  // Takes its answer to the countries' deletion back from the countries module.
  ~TModuleLieu() override;

  bool CreerLieu(std::string_view libelle) { return CreerTexte(libelle); }
  bool ModifierLibelleLieuCourant(std::string_view libelle) { return ModifierTexteCourant(0x0200, libelle); }
  // False when the number is neither 0 nor a country's (its code still
  // pushed and popped).
  bool ModifierPaysLieuCourant(TNumeroArticle pays);
  // The places of that country, each made current in turn, until the action
  // answers True; that answer. The next place is taken before the action
  // runs, so the action may change the current place's country or delete
  // it. The cursor is kept.
  bool ParcourirLieuxDuPays(TNumeroArticle pays, const std::function<bool()>& action);
  // Every place of that country gets `remplacement`, each through its command.
  void RemplacerPaysDesLieux(TNumeroArticle pays, TNumeroArticle remplacement);
  const TArticleLieu& ArticleCourant() const { return *reinterpret_cast<const TArticleLieu*>(Table()); }

  // What the countries module calls when a country goes.
  TReferencesPaysDesLieux& ReferencesPays() { return referencesPays_; }
  // Not owned; null until the students module gives it.
  IReferencesLieu* References = nullptr;

 protected:
  void AvantSuppression(TNumeroArticle numero) override;

 private:
  TReferencesPaysDesLieux referencesPays_{*this};
};

// The module of the context, made and its executor registered; when the
// context's countries module has no answer to its deletions yet, the places
// module becomes it.
TModuleLieu& InstallerModuleLieu(TContextePlanning& contexte);
TModuleLieu* ModuleLieu();
