/*
 * Converts three settings records to and from fixed-size byte images, and gives the base
 * parameters their starting values. For each record, Lire and Ecrire share one table of offsets
 * and must change together, or stored images would be misread. Numbers are little-endian and texts
 * are a length byte followed by the characters. Egal compares the fields rather than the images,
 * so that dates may differ by a rounding error.
 */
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

// The eight bytes are assembled as an integer and its bits copied into the double; a plain
// conversion would turn the bit pattern into a huge number instead.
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

// Takes up to 256 bytes: the length, then the characters. Those past the text are not touched, so
// the caller supplies a zeroed buffer.
void PoserChaine(std::uint8_t* octets, const TShortString<255>& chaine) {
  const std::string_view vue = chaine.Vue();
  octets[0] = std::uint8_t(vue.size());
  if (!vue.empty()) std::memcpy(octets + 1, vue.data(), vue.size());
}

}  // namespace

// The tolerance is half a millisecond in days, a day having 86,400,000 milliseconds. A NaN equals
// nothing, not even itself.
bool DatesEgales(double a, double b) { return std::fabs(a - b) < 0.5 / 86400000.0; }

// The whole year that starts on this date must fit before the maximum, not just its first day.
// Infinities and NaN are refused first.
bool PremiereDateValide(double date) {
  return std::isfinite(date) && date >= kDateMinimale && date + TParametresBase::kJoursAnnee <= kDateMaximale;
}

TypeParametresSauvegarde TypeParametresSauvegarde::Lire(std::span<const std::uint8_t, kTaille> o) {
  TypeParametresSauvegarde p;
  // Any non-zero byte reads as true, and Ecrire gives it back as 1.
  p.Active = o[0] != 0;
  p.Frequence = Valeur<std::int32_t>(o.data() + 4);
  LireChaine(o.data() + 8, p.Repertoire);
  p.ProchaineSauvegarde = Date(o.data() + 264);
  return p;
}

std::vector<std::uint8_t> TypeParametresSauvegarde::Ecrire() const {
  // Starting from zeros gives the gaps, such as bytes 1 to 3, a fixed content, so that equal
  // records give equal images.
  std::vector<std::uint8_t> o(kTaille, 0);
  o[0] = Active ? 1 : 0;
  EcrirePetitBoutiste<std::int32_t>(o.data() + 4, Frequence);
  PoserChaine(o.data() + 8, Repertoire);
  PoserDate(o.data() + 264, ProchaineSauvegarde);
  return o;
}

bool TypeParametresSauvegarde::Egal(const TypeParametresSauvegarde& a) const {
  return Active == a.Active && Frequence == a.Frequence && Repertoire.Vue() == a.Repertoire.Vue() &&
         DatesEgales(ProchaineSauvegarde, a.ProchaineSauvegarde);
}

TypeParametresArchivage TypeParametresArchivage::Lire(std::span<const std::uint8_t, kTaille> o) {
  TypeParametresArchivage p;
  p.Active = o[0] != 0;
  p.Heure = Date(o.data() + 8);
  p.NombreArchives = Valeur<std::int32_t>(o.data() + 16);
  // The text field covers bytes 20 to 275; the date starts at 280, leaving four unused bytes
  // between them.
  LireChaine(o.data() + 20, p.Repertoire);
  p.ProchainArchivage = Date(o.data() + 280);
  return p;
}

std::vector<std::uint8_t> TypeParametresArchivage::Ecrire() const {
  std::vector<std::uint8_t> o(kTaille, 0);
  o[0] = Active ? 1 : 0;
  PoserDate(o.data() + 8, Heure);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 16, NombreArchives);
  PoserChaine(o.data() + 20, Repertoire);
  PoserDate(o.data() + 280, ProchainArchivage);
  return o;
}

bool TypeParametresArchivage::Egal(const TypeParametresArchivage& a) const {
  return Active == a.Active && DatesEgales(Heure, a.Heure) && NombreArchives == a.NombreArchives &&
         Repertoire.Vue() == a.Repertoire.Vue() && DatesEgales(ProchainArchivage, a.ProchainArchivage);
}

// Here the text comes first, at bytes 0 to 255, and the flag follows it at 256. Moment and
// ConserverRegroupements are taken as raw bytes, without any check of their range.
TypeParametresExportAutoQuellar TypeParametresExportAutoQuellar::Lire(std::span<const std::uint8_t, kTaille> o) {
  TypeParametresExportAutoQuellar p;
  LireChaine(o.data(), p.Repertoire);
  p.Actif = o[256] != 0;
  p.Moment = o[257];
  p.Heure = Date(o.data() + 264);
  p.Frequence = Valeur<std::int32_t>(o.data() + 272);
  p.ConserverRegroupements = o[276];
  return p;
}

std::vector<std::uint8_t> TypeParametresExportAutoQuellar::Ecrire() const {
  std::vector<std::uint8_t> o(kTaille, 0);
  PoserChaine(o.data(), Repertoire);
  o[256] = Actif ? 1 : 0;
  o[257] = Moment;
  PoserDate(o.data() + 264, Heure);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 272, Frequence);
  o[276] = ConserverRegroupements;
  return o;
}

bool TypeParametresExportAutoQuellar::Egal(const TypeParametresExportAutoQuellar& a) const {
  return Repertoire.Vue() == a.Repertoire.Vue() && Actif == a.Actif && Moment == a.Moment &&
         DatesEgales(Heure, a.Heure) && Frequence == a.Frequence && ConserverRegroupements == a.ConserverRegroupements;
}

TParametresBase::TParametresBase() {
  // The Monday of the current week; day 2 of the calendar (1900-01-01) was a Monday.
  const double aujourdhui = std::floor(Now());
  // The remainder is the number of days since Monday: day 10 gives 8 % 7 = 1, hence Monday, day 9.
  // For days before 2 the remainder is negative in C++, and adding 7 mends it: day 0 gives -2,
  // then 5, hence day -5, also a Monday.
  const auto depuisLundi = std::int64_t(aujourdhui - 2) % 7;
  PremiereDate = aujourdhui - double(depuisLundi < 0 ? depuisLundi + 7 : depuisLundi);
  InitialiserParDefaut();
}

// Leaves PremiereDate alone, so that restoring the defaults later does not move the start of the
// base's year.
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
