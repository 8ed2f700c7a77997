#pragma once
// The weekly quotas of teachers (section ".APP"): one record per teacher
// holding a value for each week 1 to 52, its service spread over the year.
// A teacher's creation makes its record, its deletion takes it; the field
// commands of a teacher's service and status spread it again.
//
// Each command of a client asks the right to modify teachers.
#include <cstddef>
#include <cstdint>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

inline constexpr std::size_t kNombreSemainesQuotite = 52;

struct TArticleQuotite {
  std::int32_t Numero;
  std::uint32_t Ressource;  // record number of the teacher
  std::int32_t ValeursHebdomadaires[kNombreSemainesQuotite];  // week i at [i - 1]
};

inline constexpr std::uint8_t kGenreTableQuotite = GT_QuotasService;
inline constexpr std::int32_t kTailleFormeQuotite = 212;

enum : std::uint32_t {
  CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT = 0x80220000,
  CM_CREER_QUOTITES_PROFESSEUR = 0x80220100,
  CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS = 0x80220101,
  CM_MODIFIER_QUOTITES_PROFESSEUR = 0x80220200,
  CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR = 0x80220201,
  CM_AFFECTER_QUOTITES_DU_PROFESSEUR = 0x80220202,
  CM_SUPPRIMER_QUOTITES_PROFESSEUR = 0x80220300,
};

const TDescriptionTable& DescriptionQuotite();

class TModuleQuotite : public TModuleTable {
 public:
  explicit TModuleQuotite(TContextePlanning& contexte) : TModuleTable(DescriptionQuotite(), contexte) {}

  const TArticleQuotite& ArticleCourant() const { return *reinterpret_cast<const TArticleQuotite*>(Table()); }

  // The record of that teacher made current.
  bool ChercherQuotiteRessource(TNumeroArticle ressource);
  // A new record for that teacher, its weeks from the teacher's service
  // (or the default contribution), the first one of a base turning the
  // yearly count of contributions on; answered with its identifier. Its
  // record number, 0 when refused (no such teacher, one already there).
  TNumeroArticle CreerQuotite(TNumeroArticle professeur);
  // Every named teacher given its record.
  void CreerQuotitesTousEnseignants();
  // On the current teacher (made when missing): the value for the weeks of
  // the set, the others kept.
  bool ModifierQuotiteHebdomadaire(std::int32_t valeur, const TypeDomaineHebdomadaire& semaines);
  // On the current teacher (made when missing): its service over the
  // weeks that hold a value (every week when none does), 0 for the others.
  bool AffecterQuotitesDuProfesseur();
  void SupprimerQuotiteRessource(TNumeroArticle professeur);

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  // The weekly values of a new record of that teacher.
  void InitialiserQuotite(TNumeroArticle professeur, TArticleQuotite& a);
  bool ReecrireSemaines(std::uint32_t code, const std::int32_t (&valeurs)[kNombreSemainesQuotite]);
};

TModuleQuotite& InstallerModuleQuotite(TContextePlanning& contexte);
void RetirerModuleQuotite(TContextePlanning& contexte);
TModuleQuotite* ModuleQuotite();
