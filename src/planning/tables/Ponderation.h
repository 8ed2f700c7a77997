#pragma once
// The weightings table: the coefficients a course counts its hours by, each
// a whole number of 1/36000ths (36000 is 1), unique. The weighting 36000 is
// the reference one: it cannot be deleted, and the courses of a deleted
// weighting fall back to it. Also the display of a weighting as text.
#include <cstdint>
#include <functional>

#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"
#include "platform/rtl/Chaine.h"

struct TArticlePonderation {
  std::int32_t Identifiant;
  std::uint32_t Valeur;
};
static_assert(sizeof(TArticlePonderation) == 8);

inline constexpr std::uint8_t kGenreTablePonderation = GT_Ponderations;
inline constexpr std::uint32_t kPonderationReference = 36000;

enum : std::uint32_t {
  CM_CREER_PONDERATIONS_PAR_DEFAUT = 0x80070000,
  CM_CREER_PONDERATION = 0x80070100,
  CM_MODIFIER_PONDERATION = 0x80070200,
  CM_MODIFIER_VALEUR_PONDERATION = 0x80070201,
  CM_SUPPRIMER_PONDERATION = 0x80070300,
  CM_SUPPRIMER_TOUTES_PONDERATIONS = 0x80070301,
};

// What the courses table does when a weighting goes: every course whose
// first (or second) weighting is `ponderation` gets `remplacement` (0: none)
// for every week of the year, through the courses' own change command,
// nested inside the deletion.
class IReferencesPonderation {
 public:
  virtual ~IReferencesPonderation() = default;
  virtual void RemplacerPremierePonderationDesCours(TNumeroArticle ponderation, TNumeroArticle remplacement) = 0;
  virtual void RemplacerSecondePonderationDesCours(TNumeroArticle ponderation, TNumeroArticle remplacement) = 0;
};

const TDescriptionTable& DescriptionPonderation();

class TModulePonderation : public TModuleTable {
 public:
  explicit TModulePonderation(TContextePlanning& contexte) : TModuleTable(DescriptionPonderation(), contexte) {}

  bool CreerPonderation(std::uint32_t valeur);
  bool ModifierValeurPonderationCourante(std::uint32_t valeur);
  const TArticlePonderation& ArticleCourant() const {
    return *reinterpret_cast<const TArticlePonderation*>(Table());
  }

  bool EstPonderationReference() const;
  // Makes the reference weighting current; on failure no record is.
  bool AllerAPonderationReference();
  // 0 when the table holds no weighting of exactly 36000; the cursor is kept.
  TNumeroArticle NumeroPonderationReference();

  bool EstParDefaut() override { return EstPonderationReference(); }
  bool AllerAParDefaut() override { return AllerAPonderationReference(); }
  TNumeroArticle NumeroParDefaut() override { return NumeroPonderationReference(); }

  // The text of the current weighting in a format; empty when `masquerReference`
  // and the current weighting is the reference one.
  void LibellePonderationCourante(std::int32_t format, bool masquerReference, String& texte) const;
  // The same for a record number; empty when no record has it. The cursor is kept.
  void LibellePonderation(TNumeroArticle numero, std::int32_t format, bool masquerReference, String& texte) const;

  // Not owned; null until the courses module gives it.
  IReferencesPonderation* References = nullptr;

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;
};

// The format that format 0 stands for.
inline constexpr std::int32_t kFormatPonderationParDefaut = 6;

// The translation of a format key: a format string taking the listed integers.
using TTraductionFormat = std::function<String(const String& cle)>;
String TraductionFormatPonderation(const String& cle);

// The text of a weighting in a display format (0 to 10; above, the text is
// left as it was): its value, minutes, hours and minutes, a fraction of 1,
// a fixed-point number.
void FormaterPonderation(std::uint32_t valeur, std::int32_t format, String& texte,
                         const TTraductionFormat& traduire = TraductionFormatPonderation);

TModulePonderation& InstallerModulePonderation(TContextePlanning& contexte);
TModulePonderation* ModulePonderation();
