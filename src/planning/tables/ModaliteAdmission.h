#pragma once
// The admission modes table: how a student was admitted, a text of sixty
// characters, unique case ignored. Students refer to an admission mode by
// its record number; deleting one first takes it away from them, through
// their own command.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleModaliteAdmission {
  std::int32_t Identifiant;
  TShortString<60> Libelle;
  std::uint8_t Reste[3];
};
static_assert(sizeof(TArticleModaliteAdmission) == 68);

inline constexpr std::uint8_t kGenreTableModaliteAdmission = GT_ModalitesAdmission;
inline constexpr std::int32_t kTailleFormeModaliteAdmission = 61;

enum : std::uint32_t {
  CM_CREER_MODALITE_PAR_DEFAUT = 0x802E0000,
  CM_CREER_MODALITE = 0x802E0100,
  CM_MODIFIER_MODALITE = 0x802E0200,
  CM_MODIFIER_NOM_MODALITE = 0x802E0201,
  CM_SUPPRIMER_MODALITE = 0x802E0300,
  CM_SUPPRIMER_TOUTES_MODALITES = 0x802E0301,
};

// What the students table does when an admission mode goes: every student
// of that mode gets `remplacement` (0: none) through the students' own
// change command, nested inside the deletion.
class IReferencesModaliteAdmission {
 public:
  virtual ~IReferencesModaliteAdmission() = default;
  virtual void RemplacerModaliteDesEleves(TNumeroArticle modalite, TNumeroArticle remplacement) = 0;
};

const TDescriptionTable& DescriptionModaliteAdmission();

class TModuleModaliteAdmission : public TModuleTable {
 public:
  explicit TModuleModaliteAdmission(TContextePlanning& contexte)
      : TModuleTable(DescriptionModaliteAdmission(), contexte) {}

  bool CreerModaliteAdmission(std::string_view libelle) { return CreerTexte(libelle); }
  bool ModifierNomModaliteAdmissionCourante(std::string_view libelle) { return ModifierTexteCourant(0x0201, libelle); }
  const TArticleModaliteAdmission& ArticleCourant() const {
    return *reinterpret_cast<const TArticleModaliteAdmission*>(Table());
  }

  // Not owned; null until the students module gives it.
  IReferencesModaliteAdmission* References = nullptr;

 protected:
  void AvantSuppression(TNumeroArticle numero) override;
};

TModuleModaliteAdmission& InstallerModuleModaliteAdmission(TContextePlanning& contexte);
TModuleModaliteAdmission* ModuleModaliteAdmission();
