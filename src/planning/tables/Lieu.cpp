/*
 * Defines the table of places and the walk that finds the places of a country. The description
 * built once here drives the generic table code, so most commands need no code of their own.
 * Deletions cascade both ways: the countries' deletion reaches RemplacerPaysDesLieux through the
 * object that InstallerModuleLieu hands to the countries module, and a place's deletion goes
 * through AvantSuppression to whoever fills References. The countries module must already be in
 * the context when this one is installed, or that link is not made.
 */
#include "planning/tables/Lieu.h"

#include <cstdlib>

#include "kernel/values/Comparaisons.h"
#include "planning/base/ContextePlanning.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

enum : std::uint8_t { ChampLibelle, ChampPays };

// This key is not unique, since many places may share a country; ParcourirLieuxDuPays relies on it
// to find them side by side.
constexpr std::int32_t kClePays = 1;

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Lieu";
  d.Module = MC_Lieu;
  d.Genre = kGenreTableLieu;
  d.Extension = ".LIE";
  d.TailleArticle = sizeof(TArticleLieu);
  d.NombreCles = 3;
  d.CleIdentifiant = 2;
  // All deleted in record-number order.
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(TArticleLieu, Libelle), TGenreChamp::ChaineCourte, 30},
      {offsetof(TArticleLieu, Pays), TGenreChamp::Reference, 0, kGenreTablePays},
  };
  d.Cles = {
      {kClePays, false, {{offsetof(TArticleLieu, Pays), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(TArticleLieu, Identifiant), 4, &ComparerEntiers}}},
      {3, true, {{offsetof(TArticleLieu, Libelle), sizeof(TShortString<30>), &ComparerChainesCourtes}}},
  };
  // The label, a zero byte, the country's identifier.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeLieu, {{0, ChampLibelle}, {32, ChampPays}}}};
  // A new place is made from its label alone; there is no whole-record change.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0001, TGenreCommande::CreerChamp, ChampLibelle},
      {0x0200, TGenreCommande::ModifierChamp, ChampLibelle, true},
      {0x0201, TGenreCommande::ModifierChamp, ChampPays},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  // The students' places: the right to modify students.
  const TDroitCommande eleves = DroitRequis(DF_ModifierEtudiants);
  // Deleting all the places still needs an administrator: DonnerDroits gives that row its own
  // right whatever is passed here.
  DonnerDroits(d, eleves, eleves, eleves);
  return d;
}

// Finds a command's row by its operation, so that a change made from code follows the same rights
// and field as the one a client sends.
const TLigneCommande& LigneDuLieu(std::uint16_t operation) {
  for (const TLigneCommande& ligne : DescriptionLieu().Commandes)
    if (ligne.Operation == operation) return ligne;
  std::abort();  // every operation asked for is in the table above
}

TModulePays* ModulePaysDe(TContextePlanning& contexte) {
  return ModulePlanning<TModulePays>(contexte, kGenreTablePays);
}

}  // namespace

const TDescriptionTable& DescriptionLieu() {
  static const TDescriptionTable description = Construire();
  return description;
}

void TReferencesPaysDesLieux::RemplacerPaysDesLieux(TNumeroArticle pays, TNumeroArticle remplacement) {
  lieux_.RemplacerPaysDesLieux(pays, remplacement);
}

TModuleLieu::TModuleLieu(TContextePlanning& contexte) : TModuleTable(DescriptionLieu(), contexte) {}

// The answer is taken back only when it is this module's own; one installed by another owner
// stays. Without this the countries module would keep a pointer to a destroyed object.
TModuleLieu::~TModuleLieu() {
  if (TModulePays* pays = ModulePaysDe(Contexte()); pays && pays->References == &referencesPays_)
    pays->References = nullptr;
}

bool TModuleLieu::ModifierPaysLieuCourant(TNumeroArticle pays) {
  std::uint8_t valeur[4];
  EcrirePetitBoutiste<std::uint32_t>(valeur, pays.Valeur);
  return ModifierChampCourant(LigneDuLieu(0x0201), valeur);
}

// Places the country in the buffer as the search key, then follows the country key while it still
// gives that country. No table or no such place answers False.
bool TModuleLieu::ParcourirLieuxDuPays(TNumeroArticle pays, const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  auto duPays = [&] { return ArticleCourant().Pays == pays.Valeur; };
  EcrirePetitBoutiste<std::uint32_t>(table + offsetof(TArticleLieu, Pays), pays.Valeur);
  bool present = XiRechercher(table, kClePays) > 0 && StatutXi == 1;
  bool reponse = false;
  while (!reponse && present) {
    const std::uint32_t courant = XiNumeroCourant(table);
    // The key order runs on into the next country, so the following record counts only if it still
    // has this one. The current record is then made current again for the action.
    const std::uint32_t suivant = XiAccederAuSuivant(table, kClePays) && duPays() ? XiNumeroCourant(table) : 0;
    XiAccederArticle(table, courant);
    reponse = action();
    present = suivant != 0 && XiAccederArticle(table, suivant);
  }
  return reponse;
}

// Changing the country moves the record within the key being walked; the walk holds because it
// chose the next place beforehand. The action answers False so that no place is skipped.
void TModuleLieu::RemplacerPaysDesLieux(TNumeroArticle pays, TNumeroArticle remplacement) {
  ParcourirLieuxDuPays(pays, [&] {
    ModifierPaysLieuCourant(remplacement);
    return false;
  });
}

void TModuleLieu::AvantSuppression(TNumeroArticle numero) {
  if (!References) return;
  References->RemplacerLieuDesEleves(numero, NumeroParDefaut());
  // A student's city is a place too: it would otherwise keep the number of
  // a place that is gone, and later name whatever place takes that number.
  References->RemplacerVilleDesEleves(numero, NumeroParDefaut());
  References->RemplacerVilleDesEnseignants(numero, NumeroParDefaut());
}

TModuleLieu& InstallerModuleLieu(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleLieu>(contexte);
  TModuleLieu& lieux = *module;
  // The context owns the module from here; the reference taken before the move stays valid because
  // only the pointer changes hands.
  contexte.Modules[kGenreTableLieu] = std::move(module);
  lieux.EnregistrerExecuteur();
  if (TModulePays* pays = ModulePaysDe(contexte); pays && !pays->References) pays->References = &lieux.ReferencesPays();
  return lieux;
}

TModuleLieu* ModuleLieu() {
  return ModulePlanning<TModuleLieu>(kGenreTableLieu);
}
