#pragma once
// The cursus and the modules: the course programmes, a cursus being made of
// modules. Both have one record: a label and a code, unique together in
// either order, case ignored. Every change checks a right of the user the
// request runs for: creating one, deleting one, modifying one. A cursus that
// a class has, or a module that belongs to a cursus, cannot be deleted;
// deleting one first deletes what refers to it (its subject contributions,
// its family relations, a cursus's relations with its modules), through the
// other tables' own commands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleCursus {
  std::int32_t Identifiant;
  TShortString<30> Libelle;
  TShortString<20> Code;
  std::uint8_t Actif;  // always 1
  std::uint8_t Reste[3];
};
static_assert(sizeof(TArticleCursus) == 60);
using TArticleModule = TArticleCursus;

inline constexpr std::uint8_t kGenreTableCursus = GT_Cursus;
inline constexpr std::uint8_t kGenreTableModule = GT_Modules;
inline constexpr std::int32_t kTailleFormeCursus = 52;

enum : std::uint32_t {
  CM_CREER_CURSUS_PAR_DEFAUT = 0x80100000,
  CM_CREER_CURSUS = 0x80100100,
  CM_MODIFIER_CURSUS = 0x80100200,
  CM_MODIFIER_LIBELLE_CURSUS = 0x80100201,
  CM_MODIFIER_CODE_CURSUS = 0x80100202,
  CM_SUPPRIMER_CURSUS = 0x80100300,
  CM_SUPPRIMER_TOUS_CURSUS = 0x80100301,
};

// The element kinds of the subject contributions, and the family kinds of
// the family relations, that name a cursus or a module.
inline constexpr std::uint8_t kGenreApportCursus = 0;
inline constexpr std::uint8_t kGenreApportModule = 2;
inline constexpr std::uint8_t kGenreFamilleCursus = 5;
inline constexpr std::uint8_t kGenreFamilleModule = 6;

// What the cursus and the modules ask of the later tables that refer to
// them (the relations between cursus and modules are asked directly).
class IReferencesCursusModules {
 public:
  virtual ~IReferencesCursusModules() = default;
  // Some class has that cursus.
  virtual bool CursusUtilise(TNumeroArticle cursus) = 0;
  // Each through its table's own command, nested inside the deletion.
  virtual void SupprimerApportsMatiere(std::uint8_t genreElement, TNumeroArticle element) = 0;
  virtual void SupprimerRelationsFamille(std::uint8_t genreFamille, TNumeroArticle element) = 0;
};

class TModuleRelationCursusModule;

// What a cursus and a module share: the record, its layouts and keys, the
// rights checked, the deletions' cascades.
TDescriptionTable DescriptionCursusModule(const char* nom, std::uint8_t module, std::uint8_t genre,
                                          const char* extension);

class TModuleCursusModule : public TModuleTable {
 public:
  using TModuleTable::TModuleTable;

  // Not owned; null until the layers above give it: nothing refers to a
  // cursus or a module.
  IReferencesCursusModules* References = nullptr;

  const TArticleCursus& ArticleCourant() const { return *reinterpret_cast<const TArticleCursus*>(Table()); }
  // Label and code made current; True when found.
  bool Chercher(std::string_view code, std::string_view libelle);
  // Empty when absent; the cursor is kept.
  std::string Libelle(TNumeroArticle numero);

 protected:
  // The right of the row, and a deletion of a record in use.
  bool Refuse(const TLigneCommande& ligne) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif) const override;
  virtual bool Utilise(TNumeroArticle numero) = 0;
  bool CreerDepuisTextes(std::uint16_t operation, std::string_view libelle, std::string_view code);
  // The relations' module of the context, null when it is not installed.
  TModuleRelationCursusModule* Relations() const;
};

const TDescriptionTable& DescriptionCursus();

class TModuleCursus : public TModuleCursusModule {
 public:
  explicit TModuleCursus(TContextePlanning& contexte) : TModuleCursusModule(DescriptionCursus(), contexte) {}
  bool CreerCursus(std::string_view libelle, std::string_view code) { return CreerDepuisTextes(0x0100, libelle, code); }

 protected:
  // Also a deletion that would leave relations without their cursus, for a
  // user who may not change relations: their record numbers would pass to
  // the next cursus made.
  bool Refuse(const TLigneCommande& ligne) override;
  bool Utilise(TNumeroArticle numero) override;
  void AvantSuppression(TNumeroArticle numero) override;
};

TModuleCursus& InstallerModuleCursus(TContextePlanning& contexte);
// After a base older than 5.0.6 was read (those bases had no switch): the
// modules and cursus are on exactly when either table holds a record.
void ActiverModulesEtCursusApresLecture(TContextePlanning& contexte);
TModuleCursus* ModuleCursus();
