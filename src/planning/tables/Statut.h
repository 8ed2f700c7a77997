#pragma once
// The teacher-statuses table: a teacher's yearly service quota split into
// components, weekly limits and an application domain. Names are unique,
// case ignored. Six statuses are created with a new base and keep their
// names; one status is the default one, chosen by its service ratio.
// Teachers refer to a status by its record number; deleting a status first
// moves its teachers to the status whose ratio is closest to the usual one.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

// Hours are whole hundredths of an hour.
struct TArticleStatut {
  std::int32_t Identifiant;
  TShortString<30> Nom;
  std::uint8_t Zero1;
  std::int32_t Quotite;
  std::int32_t T1;
  std::int32_t T2Forfait;
  std::int32_t T3;
  std::uint8_t Defaut;
  std::uint8_t Zero2[3];
  std::int32_t QuotiteHebdo;
  std::int32_t MaxT1Semaine;
  std::int32_t MaxT1Cycle;
  std::uint8_t DomaineApplication[7];  // a set of 0..55, bit i of byte i / 8
  std::uint8_t Zero3;
};
static_assert(sizeof(TArticleStatut) == 76 && offsetof(TArticleStatut, Quotite) == 36 &&
              offsetof(TArticleStatut, DomaineApplication) == 68);

using TDomaineApplication = std::array<std::uint8_t, 7>;

inline constexpr std::uint8_t kGenreTableStatut = GT_Statuts;
inline constexpr std::int32_t kTailleFormeStatut = 72;
inline constexpr std::int32_t kQuotiteHebdoParDefaut = 3500;
// The values 1 to 41.
inline constexpr TDomaineApplication kDomaineApplicationParDefaut{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00};
// The ratio times 10000 that the default status is closest to.
inline constexpr double kRapportStatutParDefaut = 4887;

enum : std::uint32_t {
  CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT = 0x80250000,
  CM_CREER_STATUT_PROFESSEUR = 0x80250100,
  CM_MODIFIER_STATUT_PROFESSEUR = 0x80250200,
  CM_MODIFIER_NOM_STATUT_PROFESSEUR = 0x80250201,
  CM_MODIFIER_QUOTITE_STATUT_PROFESSEUR = 0x80250202,
  CM_MODIFIER_T1_STATUT_PROFESSEUR = 0x80250203,
  CM_MODIFIER_T3_STATUT_PROFESSEUR = 0x80250204,
  CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR = 0x80250205,
  CM_MODIFIER_MAXT1_SEMAINE_STATUT_PROFESSEUR = 0x80250206,
  CM_MODIFIER_MAXT1_CYCLE_STATUT_PROFESSEUR = 0x80250207,
  CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR = 0x80250208,
  CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF = 0x80250209,
  CM_MODIFIER_QUOTITE_HEBDO_STATUT_PROFESSEUR = 0x80250210,
  CM_MODIFIER_T2FORFAIT_STATUT_PROFESSEUR = 0x80250211,
  CM_SUPPRIMER_STATUT_PROFESSEUR = 0x80250300,
  CM_SUPPRIMER_TOUS_STATUTS_PROFESSEUR = 0x80250301,
};

// What the resources table does when a status goes: every teacher whose
// status is `statut` gets `remplacement` (0: none) through the resources'
// own change command, nested inside the deletion.
class IReferencesStatut {
 public:
  virtual ~IReferencesStatut() = default;
  virtual void RemplacerStatutDesProfesseurs(TNumeroArticle statut, TNumeroArticle remplacement) = 0;
};

const TDescriptionTable& DescriptionStatut();

class TModuleStatut : public TModuleTable {
 public:
  explicit TModuleStatut(TContextePlanning& contexte) : TModuleTable(DescriptionStatut(), contexte) {}

  const TArticleStatut& ArticleCourant() const { return *reinterpret_cast<const TArticleStatut*>(Table()); }
  // The buffer cleared, with the weekly quota and the domain of a new status.
  void ViderArticleStatut();
  // Answers the requester with the new identifier.
  bool CreerStatut(std::string_view nom, std::int32_t quotite, std::int32_t t1, std::int32_t t3);
  bool ModifierNomStatutCourant(std::string_view nom) { return ModifierTexteCourant(0x0201, nom); }
  bool ModifierDefautStatutCourant(bool defaut);
  // An empty set is refused.
  bool ModifierDomaineApplicationStatutCourant(const TDomaineApplication& domaine);
  // Each listed status that exists: its domain joined with `ajout`, less
  // `retrait`, through the setter above.
  void ModifierDomaineApplicationTableauStatuts(const TDomaineApplication& ajout, const TDomaineApplication& retrait,
                                                std::span<const TNumeroArticle> numeros);

  // One of the six names a new base has, exactly.
  bool EstParDefaut() override;
  // Makes the first status marked default current; on failure none is.
  bool AllerAParDefaut() override;
  TNumeroArticle NumeroParDefaut() override;

  std::int32_t ServiceRestantStatutCourant() const;
  // The remaining service over T1; 0 when T1 is not positive.
  double RapportServiceStatutCourant() const;
  std::int32_t AppliquerRapportStatutCourant(std::int32_t valeur) const;
  // The status, in record-number order, whose ratio times 10000 is closest
  // to x (the first among equals), leaving `exclu` out; 0 when none.
  TNumeroArticle StatutDeRapport(double x, TNumeroArticle exclu = TNumeroArticle());
  // x = 0 stands for the usual ratio.
  bool AllerAStatutDeRapport(double x);
  // The current default status loses its mark, the given one gets it (0: nothing).
  void DefinirStatutParDefaut(TNumeroArticle numero);
  void DefinirStatutParDefautDeRapport(double x) { DefinirStatutParDefaut(StatutDeRapport(x)); }

  // Not owned; null until the resources module gives it.
  IReferencesStatut* References = nullptr;

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;
  void ApresSuppression() override;
  void CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  bool supprimeEtaitDefaut_ = false;
};

TModuleStatut& InstallerModuleStatut(TContextePlanning& contexte);
TModuleStatut* ModuleStatut();
