#include "planning/base/ParametresBase.h"

#include <cmath>
#include <cstring>

#include "platform/loop/Horloge.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

template <class T>
T Valeur(const std::uint8_t* octets) {
  return LirePetitBoutiste<T>(octets);
}

double Date(const std::uint8_t* octets) {
  double valeur;
  std::uint64_t bits = LirePetitBoutiste<std::uint64_t>(octets);
  std::memcpy(&valeur, &bits, 8);
  return valeur;
}

void PoserDate(std::uint8_t* octets, double valeur) {
  std::uint64_t bits;
  std::memcpy(&bits, &valeur, 8);
  EcrirePetitBoutiste<std::uint64_t>(octets, bits);
}

void LireChaine(const std::uint8_t* octets, TShortString<255>& chaine) {
  chaine.Affecter(std::string_view(reinterpret_cast<const char*>(octets + 1), octets[0]));
}

void PoserChaine(std::uint8_t* octets, const TShortString<255>& chaine) {
  const std::string_view vue = chaine.Vue();
  octets[0] = std::uint8_t(vue.size());
  if (!vue.empty()) std::memcpy(octets + 1, vue.data(), vue.size());
}

}  // namespace

bool DatesEgales(double a, double b) { return std::fabs(a - b) < 0.5 / 86400000.0; }

bool PremiereDateValide(double date) {
  return std::isfinite(date) && date >= kDateMinimale && date + TParametresBase::kJoursAnnee <= kDateMaximale;
}

TypeParametresSauvegarde TypeParametresSauvegarde::Lire(std::span<const std::uint8_t, kTaille> o) {
  TypeParametresSauvegarde p;
  p.Active = o[0] != 0;
  p.PeriodeHeures = Valeur<std::int32_t>(o.data() + 4);
  LireChaine(o.data() + 8, p.Dossier);
  p.Prochaine = Date(o.data() + 264);
  return p;
}

std::vector<std::uint8_t> TypeParametresSauvegarde::Ecrire() const {
  std::vector<std::uint8_t> o(kTaille, 0);
  o[0] = Active ? 1 : 0;
  EcrirePetitBoutiste<std::int32_t>(o.data() + 4, PeriodeHeures);
  PoserChaine(o.data() + 8, Dossier);
  PoserDate(o.data() + 264, Prochaine);
  return o;
}

bool TypeParametresSauvegarde::Egal(const TypeParametresSauvegarde& a) const {
  return Active == a.Active && PeriodeHeures == a.PeriodeHeures && Dossier.Vue() == a.Dossier.Vue() &&
         DatesEgales(Prochaine, a.Prochaine);
}

TypeParametresArchivage TypeParametresArchivage::Lire(std::span<const std::uint8_t, kTaille> o) {
  TypeParametresArchivage p;
  p.Active = o[0] != 0;
  p.Heure = Date(o.data() + 8);
  p.NombreConserves = Valeur<std::int32_t>(o.data() + 16);
  LireChaine(o.data() + 20, p.Dossier);
  p.Prochaine = Date(o.data() + 280);
  return p;
}

std::vector<std::uint8_t> TypeParametresArchivage::Ecrire() const {
  std::vector<std::uint8_t> o(kTaille, 0);
  o[0] = Active ? 1 : 0;
  PoserDate(o.data() + 8, Heure);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 16, NombreConserves);
  PoserChaine(o.data() + 20, Dossier);
  PoserDate(o.data() + 280, Prochaine);
  return o;
}

bool TypeParametresArchivage::Egal(const TypeParametresArchivage& a) const {
  return Active == a.Active && DatesEgales(Heure, a.Heure) && NombreConserves == a.NombreConserves &&
         Dossier.Vue() == a.Dossier.Vue() && DatesEgales(Prochaine, a.Prochaine);
}

TypeParametresExportAuto TypeParametresExportAuto::Lire(std::span<const std::uint8_t, kTaille> o) {
  TypeParametresExportAuto p;
  LireChaine(o.data(), p.Dossier);
  p.Active = o[256] != 0;
  p.Mode = o[257];
  p.Heure = Date(o.data() + 264);
  p.IntervalleHeures = Valeur<std::int32_t>(o.data() + 272);
  p.OptionRegroupements = o[276];
  return p;
}

std::vector<std::uint8_t> TypeParametresExportAuto::Ecrire() const {
  std::vector<std::uint8_t> o(kTaille, 0);
  PoserChaine(o.data(), Dossier);
  o[256] = Active ? 1 : 0;
  o[257] = Mode;
  PoserDate(o.data() + 264, Heure);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 272, IntervalleHeures);
  o[276] = OptionRegroupements;
  return o;
}

bool TypeParametresExportAuto::Egal(const TypeParametresExportAuto& a) const {
  return Dossier.Vue() == a.Dossier.Vue() && Active == a.Active && Mode == a.Mode && DatesEgales(Heure, a.Heure) &&
         IntervalleHeures == a.IntervalleHeures && OptionRegroupements == a.OptionRegroupements;
}

TParametresBase::TParametresBase() {
  // The Monday of the current week; day 2 of the calendar (1900-01-01) was a Monday.
  const double aujourdhui = std::floor(Now());
  const auto depuisLundi = std::int64_t(aujourdhui - 2) % 7;
  PremiereDate = aujourdhui - double(depuisLundi < 0 ? depuisLundi + 7 : depuisLundi);
  InitialiserParDefaut();
}

void TParametresBase::InitialiserParDefaut() {
  ApportProfesseurAnnuel = true;
  ApportProfesseurParDefaut = 0;
  NombreMoisProfesseurParDefaut = 12;
  T3MinHSProfesseur = 18450;
  CycleT1Professeur = 3;
  SeuilHSSProfesseur = 3500;
  MaxHSSProfesseur = 300;
  SeuilHSAProfesseur = 143500;
  MaxHSAProfesseur = 13000;
  EspacementMinimumClasse = 0;
  EspacementMinimumProfesseur = 0;
  RegroupementAutourDP = false;
  InfosVerification = {};
  OptionPreferences1 = true;
  NomEtablissement.Affecter(kNomEtablissementParDefaut);
  ConserverTrace = false;
  JoursConservationJournal = 5;
}
