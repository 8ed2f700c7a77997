#pragma once
// The course groupings (".RGC", module 0x18): named groups of courses; a
// course belongs to at most one through its grouping field, which the course
// commands set. A grouping that no course uses any more goes with the last
// course that leaves it.
//
// Deleting a grouping detaches its courses through the course command; a
// course locked against the requester could not be detached and would keep
// a grouping that no longer exists, so the deletion is refused while such a
// course remains.
//
// Invariants, between any two calls:
//   1. Names are unique, case ignored.
//   2. A course's grouping, when not 0, is a record of this table.
#include <cstdint>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/entities/CommandesCours.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRegroupementCours {
  std::int32_t Numero;
  TShortString<8> Nom;
  std::uint8_t Reserve[3];
};
static_assert(sizeof(TArticleRegroupementCours) == 16);

inline constexpr std::uint8_t kGenreTableRegroupementCours = GT_RegroupementsCours;
inline constexpr std::int32_t kTailleFormeRegroupementCours = 9;

enum : std::uint32_t {
  CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT = 0x80180000,
  CM_CREER_REGROUPEMENT_COURS = 0x80180100,
  CM_MODIFIER_NOM_REGROUPEMENT_COURS = 0x80180200,
  CM_SUPPRIMER_REGROUPEMENT_COURS = 0x80180300,
  CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS = 0x80180301,
};

const TDescriptionTable& DescriptionRegroupementCours();

class TModuleRegroupementCours : public TModuleTable, public IRegroupementsCours {
 public:
  explicit TModuleRegroupementCours(TContextePlanning& contexte)
      : TModuleTable(DescriptionRegroupementCours(), contexte) {}

  const TArticleRegroupementCours& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRegroupementCours*>(Table());
  }

  bool CreerRegroupementCours(std::string_view nom);
  // True whether or not the name changed (a name in use leaves it).
  bool ModifierNomRegroupementCoursCourant(std::string_view nom);
  // The courses detached, then the grouping deleted; False, nothing done,
  // while a course locked against the requester uses it.
  bool SupprimerRegroupementCoursCourant();
  void SupprimerTousRegroupementsCours();
  bool RegroupementCoursUtilise();
  std::int32_t PlusGrandNomNumeriqueRegroupement();

  // IRegroupementsCours
  TNumeroArticle NumeroRegroupement(TIdentifiant identifiant) override { return Numero(identifiant); }
  bool RegroupementExiste(TNumeroArticle numero) override;
  bool RegroupementUtilise(TNumeroArticle numero) override;
  void SupprimerRegroupement(TNumeroArticle numero) override;
  TNumeroArticle CreerRegroupement(std::string_view nom) override;
  std::int32_t PlusGrandNomNumerique() override { return PlusGrandNomNumeriqueRegroupement(); }

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
};

TModuleRegroupementCours& InstallerModuleRegroupementCours(TContextePlanning& contexte);
void RetirerModuleRegroupementCours(TContextePlanning& contexte);
TModuleRegroupementCours* ModuleRegroupementCours();
