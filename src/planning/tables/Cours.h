#pragma once
// The courses: the few fields the planning base reads of a course (its kind
// in its family, its state, its weeks, its place and length), held in the
// table's file form so that a base written with the whole record reads
// back here and is written again unchanged in those fields. The course
// commands that change a course belong to the course layer; this module
// offers the table, its section, its default command and the lookups.
#include <cstddef>
#include <cstdint>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

// The kind of a course in its family.
enum : std::uint8_t { kCoursPere = 0, kCoursFils = 1, kCoursSimple = 2 };

struct TArticleCours {
  std::int32_t Identifiant;
  std::uint8_t Parente;
  std::uint8_t Etat;
  TypeDomaineHebdomadaire Domaine;
  TypeDomaineHebdomadaire Potentiel;
  std::uint8_t Mobilite;
  std::uint8_t Fractionnement;
  std::uint8_t Reste[2];
  // The file keeps the low 16 bits of each.
  std::int32_t Place;
  std::int32_t Duree;
  std::int32_t NombreSemaines;
};
static_assert(sizeof(TArticleCours) == 36);
static_assert(offsetof(TArticleCours, Place) == 24);

inline constexpr std::uint8_t kGenreTableCours = GT_Cours;
inline constexpr std::int32_t kTailleFormeCours = 102;

enum : std::uint32_t {
  CM_CREER_COURS_PAR_DEFAUT = 0x80190000,
};

const TDescriptionTable& DescriptionCours();

class TModuleCours : public TModuleTable {
 public:
  explicit TModuleCours(TContextePlanning& contexte) : TModuleTable(DescriptionCours(), contexte) {}

  const TArticleCours& ArticleCourant() const { return *reinterpret_cast<const TArticleCours*>(Table()); }
  // Makes that course current by record number; False (the previous one
  // kept) when absent.
  bool AllerACours(TNumeroArticle numero);
  // The weeks in which the current course stands: its week set when it is
  // placed (states 1, 2, 5), else its potential weeks.
  TypeDomaineHebdomadaire SemainesSelonEtat() const;
};

TModuleCours& InstallerModuleCours(TContextePlanning& contexte);
TModuleCours* ModuleCours();

// Week-set arithmetic the course walks share.
TypeDomaineHebdomadaire InterSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
TypeDomaineHebdomadaire UnionSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
bool SemainesSeRencontrent(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
