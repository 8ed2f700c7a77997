/*
 * Keeps the weightings as whole numbers of 1/36000ths and turns them into text. Creation and
 * change encode the value as four little-endian bytes and pass it to the common table commands.
 * The reference weighting is found by searching the value key, which uses the table's own record
 * buffer and moves its cursor, so the lookups that must not disturb the caller save the position
 * first. The deletion hook uses that lookup to give the courses a replacement. The label methods
 * pick a record, then leave the text to FormaterPonderation, which needs no table.
 */
#include "planning/tables/Ponderation.h"

#include <cmath>
#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

enum : std::uint8_t { ChampValeur };

// Shared by the description and ModifierValeurPonderationCourante, so the command declared and the
// command sent stay the same.
const TLigneCommande kLigneValeur{0x0201, TGenreCommande::ModifierChamp, ChampValeur};

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Ponderation";
  d.Module = MC_Ponderation;
  d.Genre = kGenreTablePonderation;
  d.Extension = ".PON";
  // Its walks (and so the deletion of every record) go in record-number order.
  d.CleParcours = 0;
  d.TailleArticle = sizeof(TArticlePonderation);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.Champs = {{offsetof(TArticlePonderation, Valeur), TGenreChamp::Entier}};
  d.Cles = {
      {1, true, {{offsetof(TArticlePonderation, Valeur), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(TArticlePonderation, Identifiant), 4, &ComparerEntiers}}},
  };
  d.Dispositions = {{{0, 0, 0, 0}, 4, {{0, ChampValeur}}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Creer},
      {0x0200, TGenreCommande::ModifierTout},
      kLigneValeur,
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  // What the courses count by: the right to modify courses.
  const TDroitCommande cours = DroitRequis(DF_ModifierCours);
  DonnerDroits(d, cours, cours, cours);
  return d;
}

// A new base's weightings, in this order; the second 36000 is refused.
constexpr std::uint32_t kPonderationsParDefaut[] = {36000, 0,     9000,  12000, 18000, 24000, 27000,
                                                    36000, 45000, 48000, 54000, 60000, 63000, 72000};

}  // namespace

const TDescriptionTable& DescriptionPonderation() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModulePonderation::CreerPonderation(std::uint32_t valeur) {
  std::uint8_t forme[4];
  EcrirePetitBoutiste<std::uint32_t>(forme, valeur);
  return CreerDepuisForme(forme);
}

bool TModulePonderation::ModifierValeurPonderationCourante(std::uint32_t valeur) {
  std::uint8_t octets[4];
  EcrirePetitBoutiste<std::uint32_t>(octets, valeur);
  return ModifierChampCourant(kLigneValeur, octets);
}

// The buffer can hold 36000 as a search key without any record being current, so the record number
// is tested before the value.
bool TModulePonderation::EstPonderationReference() const {
  return Table() && XiNumeroCourant(Table()) != 0 && ArticleCourant().Valeur == kPonderationReference;
}

// The key is written into the table's record buffer, over the value of the record that was
// current. A caller that needs its place must save it first, as NumeroPonderationReference does.
bool TModulePonderation::AllerAPonderationReference() {
  TypeTableXi table = Table();
  if (!table) return false;
  EcrirePetitBoutiste<std::uint32_t>(table + offsetof(TArticlePonderation, Valeur), kPonderationReference);
  // Only an equal key: the search's lower bound is the next greater
  // weighting when the reference one is absent.
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  // Record 0 means no current record; otherwise the cursor could stay on the neighbour the search
  // stopped at.
  XiAccederArticle(table, 0);
  return false;
}

TNumeroArticle TModulePonderation::NumeroPonderationReference() {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  // The number is read before `garde` goes out of scope and puts the cursor back.
  return AllerAPonderationReference() ? TNumeroArticle(XiNumeroCourant(table)) : TNumeroArticle();
}

// Only an empty table is filled, so a second call adds nothing. The 14 values give 13 records,
// since 36000 is listed twice and the value key is unique.
void TModulePonderation::CreerArticlesParDefaut() {
  if (!Table() || XiNombreArticles(Table()) != 0) return;
  for (std::uint32_t valeur : kPonderationsParDefaut) CreerPonderation(valeur);
}

void TModulePonderation::AvantSuppression(TNumeroArticle numero) {
  if (!References) return;
  // Looked up once for both replacements; when the table has no reference weighting this is 0, and
  // the courses are left with none.
  const TNumeroArticle reference = NumeroPonderationReference();
  References->RemplacerPremierePonderationDesCours(numero, reference);
  References->RemplacerSecondePonderationDesCours(numero, reference);
}

void TModulePonderation::LibellePonderationCourante(std::int32_t format, bool masquerReference,
                                                    String& texte) const {
  if (masquerReference && EstPonderationReference()) {
    texte.clear();
    return;
  }
  FormaterPonderation(ArticleCourant().Valeur, format, texte);
}

void TModulePonderation::LibellePonderation(TNumeroArticle numero, std::int32_t format, bool masquerReference,
                                            String& texte) const {
  // Cleared first, so a missing table or an unknown number gives an empty text rather than the
  // caller's old one.
  texte.clear();
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  if (XiAccederArticle(table, numero.Valeur)) LibellePonderationCourante(format, masquerReference, texte);
}

String TraductionFormatPonderation(const String& cle) { return Traduire(cle, 0); }

void FormaterPonderation(std::uint32_t valeur, std::int32_t format, String& texte,
                         const TTraductionFormat& traduire) {
  if (format == 0) format = kFormatPonderationParDefaut;
  const std::int64_t v = valeur;
  const std::int64_t h = v / 36000;
  // An hour is 36000 units, a minute 600 and a second 10. For 45015: h = 1, m = 9015 / 600 = 15
  // and t = 15, that is 1 second and 5 tenths.
  const std::int64_t m = (v - 36000 * h) / 600;
  const std::int64_t t = v - 36000 * h - 600 * m;  // tenths of a second
  // Reduces valeur/36000 to lowest terms. 36000 has no prime factors but 2, 3 and 5, so these
  // three are enough: 45000/36000 becomes 5625/4500, then 625/500, then 5/4. A value of 0 ends as
  // 0/1.
  std::uint32_t numerateur = valeur, denominateur = 36000;
  for (std::uint32_t diviseur : {2u, 3u, 5u})
    while (numerateur % diviseur == 0 && denominateur % diviseur == 0) {
      numerateur /= diviseur;
      denominateur /= diviseur;
    }
  auto heures = [&]() {
    if (m == 0) return Format(traduire("SupAffPonderationFormatH"), {h});
    return Format(traduire("SupAffPonderationFormatHM"), {h, m});
  };
  switch (format) {
    case 1:
      texte = std::to_string(valeur);
      break;
    case 2:
      // Whole minutes, the rest dropped: 45000 * 60 / 36000 = 75.
      texte = std::to_string(std::uint32_t(valeur * 60u) / 36000u);
      break;
    case 3:
      // The shortest form that loses nothing: tenths appear only when t is not a whole number of
      // seconds, seconds only when there are some, and `heures` leaves out zero minutes.
      if (t % 10 != 0)
        texte = Format(traduire("SupAffPonderationFormatHMSD"), {h, m, t / 10, t % 10});
      else if (t / 10 != 0)
        texte = Format(traduire("SupAffPonderationFormatHMS"), {h, m, t / 10});
      else
        texte = heures();
      break;
    case 4:
      // Seconds and tenths are dropped here, so 45015 reads the same as 45000.
      texte = heures();
      break;
    case 5:
      texte = std::to_string(valeur) + "/36000";
      break;
    case 6:
      texte = std::to_string(numerateur);
      if (denominateur != 1) texte += "/" + std::to_string(denominateur);
      break;
    case 7:
      texte = std::to_string(numerateur);
      break;
    case 8:
      texte = std::to_string(denominateur);
      break;
    case 9:
    case 10: {
      texte = Format("%.3f", {double(valeur) / 36000.0});
      // Format 10 marks a value that three decimals cannot hold. 12000 gives 333.33 thousandths
      // and gets the extra character; 45000 gives exactly 1250 and does not. A thousandth is 36
      // units, so a real remainder is at least 1/36, well above 0.0001.
      const double milliemes = double(valeur) * 1000.0 / 36000.0;
      if (format == 10 && milliemes - std::floor(milliemes) > 0.0001) texte += '\x85';
      break;
    }
    default:
      break;
  }
}

TModulePonderation& InstallerModulePonderation(TContextePlanning& contexte) {
  auto module = std::make_unique<TModulePonderation>(contexte);
  TModulePonderation& ponderation = *module;
  contexte.Modules[kGenreTablePonderation] = std::move(module);
  ponderation.EnregistrerExecuteur();
  return ponderation;
}

TModulePonderation* ModulePonderation() {
  return ModulePlanning<TModulePonderation>(kGenreTablePonderation);
}
