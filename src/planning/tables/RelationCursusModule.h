#pragma once
// The relations between cursus and modules: which module belongs to which
// cursus, at most once. The file names both by their identifiers; a
// relation whose cursus or module is unknown cannot be read. Every change
// needs the right to modify cursus and modules. A module joins a cursus
// only when no subject contribution of it has the subject and course
// typology of a contribution of the cursus or of another module of it;
// a relation's deletion first removes the contribution-period relations of
// its module's contributions.
//
// The section is of the table's own class: a file form naming an unknown
// cursus or module is an error of the reading that says which, and the
// verification pass reports a relation whose cursus or module record has
// gone, which its repair deletes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationCursusModule {
  std::int32_t Identifiant;
  std::uint32_t Cursus;  // record numbers
  std::uint32_t Module;
};
static_assert(sizeof(TArticleRelationCursusModule) == 12);

inline constexpr std::uint8_t kGenreTableRelationCursusModule = GT_RelationsCursusModule;
inline constexpr std::int32_t kTailleFormeRelationCursusModule = 8;

enum : std::uint32_t {
  CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT = 0x80350000,
  CM_CREER_RELATIONCURSUSMODULE = 0x80350100,
  CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE = 0x80350300,
  CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS = 0x80350301,
  CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE = 0x80350302,
  CM_SUPPRIMER_RELATIONCURSUSMODULE = 0x80350303,
};

// What the relations ask of the subject contributions.
class IReferencesRelationsCursusModule {
 public:
  virtual ~IReferencesRelationsCursusModule() = default;
  // A contribution of the module has the subject and course typology of a
  // contribution of the cursus, or of another module already of it.
  virtual bool ConflitApports(TNumeroArticle cursus, TNumeroArticle module) = 0;
  // Through the contribution-period relations' own command.
  virtual void SupprimerRelationsApportsPeriodes(TNumeroArticle module) = 0;
};

const TDescriptionTable& DescriptionRelationCursusModule();

class TModuleRelationCursusModule : public TModuleTable {
 public:
  explicit TModuleRelationCursusModule(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationCursusModule(), contexte) {}

  // Not owned; null until the layers above give it: no conflict, no
  // contribution to follow.
  IReferencesRelationsCursusModule* References = nullptr;

  const TArticleRelationCursusModule& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationCursusModule*>(Table());
  }
  // Answers the requester with the identifier (0 when refused).
  bool CreerRelationCursusModule(TNumeroArticle cursus, TNumeroArticle module);
  void SupprimerRelationsDuCursus(TNumeroArticle cursus);
  void SupprimerRelationsDuModule(TNumeroArticle module);
  // The relations of a cursus (key 1) or of a module (key 2); the cursor is kept.
  std::vector<TNumeroArticle> RelationsDuCursus(TNumeroArticle cursus);
  std::vector<TNumeroArticle> RelationsDuModule(TNumeroArticle module);
  bool ModuleUtilise(TNumeroArticle module) { return !RelationsDuModule(module).empty(); }
  // The relations of a cursus, of the cursus table's current record or of
  // the module table's current record, taken before the walk: each one still
  // there made current until the action answers True; that answer. The
  // cursors of the three tables are kept.
  bool ParcourirRelationsDuCursus(TNumeroArticle cursus, const std::function<bool()>& action);
  bool ParcourirRelationsDuCursusCourant(const std::function<bool()>& action);
  bool ParcourirRelationsDuModuleCourant(const std::function<bool()>& action);

  // The errors of a file form naming a cursus or a module this base does
  // not have, under the text of the relations' reading; null when both are known.
  TErreur* ErreursForme(const std::uint8_t* formeFichier) const;
  // The current relation's cursus (or module) record gone: the error the
  // verification pass reports; null when it is there.
  TErreur* ErreurReference(bool cursus) const;

 protected:
  bool Refuse(const TLigneCommande& ligne) override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif) const override;
  std::unique_ptr<TNetXi> CreerSectionPropre(TNetBase& base) override;

 private:
  TModuleTable* Voisin(std::uint8_t genre) const;
  std::vector<TNumeroArticle> Relations(std::int32_t cle, std::uint32_t premier, bool duCursus);
  bool ParcourirRelations(const std::vector<TNumeroArticle>& relations, const std::function<bool()>& action);
  void SupprimerRelations(std::uint32_t code, const std::vector<TNumeroArticle>& relations);
};

TModuleRelationCursusModule& InstallerModuleRelationCursusModule(TContextePlanning& contexte);
TModuleRelationCursusModule* ModuleRelationCursusModule();
