/*
 * Describes the table of civilities, records holding little more than a name of up to 5
 * characters, and adds their particular rules to the shared table engine. A blank civility and
 * three translated ones are created as defaults, and EstParDefaut recognises them again by name.
 * Before a deletion, the resources using the civility are moved to the blank one. Small
 * identifiers are read directly as record numbers, a rule that AllerA and Numero must share.
 */
#include "planning/tables/Civilite.h"

#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "kernel/values/Comparaisons.h"
#include "planning/base/ContextePlanning.h"

namespace {

enum : std::uint8_t { ChampNom };

// The default civilities after the blank one, in the order they are made.
constexpr const char* kClesDefaut[] = {"SupCivilite/DefautM", "SupCivilite/DefautMlle", "SupCivilite/DefautMme"};

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Civilite";
  d.Module = MC_Civilite;
  d.Genre = kGenreTableCivilite;
  d.Extension = ".CIV";
  d.TailleArticle = sizeof(TArticleCivilite);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  // Walked, and so all deleted, in record-number order.
  d.CleParcours = 0;
  d.Champs = {{offsetof(TArticleCivilite, Nom), TGenreChamp::ChaineCourte, 5}};
  // Key 1 makes names unique and serves the search for the blank civility; key 2 finds a record by
  // its identifier.
  d.Cles = {
      {1, true, {{offsetof(TArticleCivilite, Nom), sizeof(TShortString<5>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(TArticleCivilite, Identifiant), 4, &ComparerEntiers}}},
  };
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeCivilite, {{0, ChampNom}}}};
  // The record is its name alone: replacing the whole record renames it,
  // and is refused on a default civility as the name setter is.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::CreerChamp, ChampNom},
      {0x0200, TGenreCommande::ModifierTout, 0, true},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom, true},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  // The teachers' civilities: the right to modify teachers.
  const TDroitCommande enseignants = DroitRequis(DF_ModifierEnseignants);
  DonnerDroits(d, enseignants, enseignants, enseignants);
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionCivilite() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Reads into a local record, so the current civility does not move. An empty result means either a
// failed read or the blank civility.
String TModuleCivilite::NomCivilite(TNumeroArticle numero) const {
  TArticleCivilite article{};
  if (!Table() || !XiLireArticle(Table(), numero.Valeur, &article)) return String();
  return article.Nom.Chaine();
}

bool TModuleCivilite::AllerA(TIdentifiant identifiant) {
  TypeTableXi table = Table();
  // Refusing zero and negative identifiers first keeps the conversion to unsigned from turning -1
  // into a huge record number.
  if (!table || identifiant.Valeur <= 0) return false;
  // Below this bound the identifier is itself the record number; from it upward the shared search
  // by identifier applies. Change it together with the same test in Numero.
  if (identifiant.Valeur < kTailleFormeCivilite)
    return XiArticleExiste(table, std::uint32_t(identifiant.Valeur)) &&
           XiAccederArticle(table, std::uint32_t(identifiant.Valeur));
  return TModuleTable::AllerA(identifiant);
}

// Gives the record number without making the record current, unlike AllerA.
TNumeroArticle TModuleCivilite::Numero(TIdentifiant identifiant) {
  TypeTableXi table = Poignee();
  if (!table || identifiant.Valeur <= 0) return TNumeroArticle();
  if (identifiant.Valeur < kTailleFormeCivilite)
    return XiArticleExiste(table, std::uint32_t(identifiant.Valeur)) ? TNumeroArticle(std::uint32_t(identifiant.Valeur))
                                                                      : TNumeroArticle();
  return TModuleTable::Numero(identifiant);
}

bool TModuleCivilite::EstParDefaut() {
  if (!Table()) return false;
  const std::string_view nom = ArticleCourant().Nom.Vue();
  if (nom.empty()) return true;
  // The comparison is exact and uses the present translation, so a renamed or differently
  // translated civility does not count as a default.
  for (const char* cle : kClesDefaut)
    if (nom == TraduireCle(cle)) return true;
  return false;
}

void TModuleCivilite::CreerArticlesParDefaut() {
  // A name already there is refused by the unique key: running this again adds nothing.
  CreerCivilite("");
  for (const char* cle : kClesDefaut) CreerCivilite(TraduireCle(cle));
  // The insertions move the position; this leaves no civility current.
  if (Table()) XiAccederArticle(Table(), 0);
}

TNumeroArticle TModuleCivilite::NumeroCiviliteVide() {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  // Clearing the name alone is enough, since key 1 reads nothing else. The buffer is altered,
  // hence the position saved just above.
  std::memset(table + offsetof(TArticleCivilite, Nom), 0, sizeof(TShortString<5>));
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return TNumeroArticle(XiNumeroCourant(table));
  return TNumeroArticle();
}

// The replacement is looked up before the record goes; it is an empty number if there is no blank
// civility. Without References installed, there is nothing to move.
void TModuleCivilite::AvantSuppression(TNumeroArticle numero) {
  const TNumeroArticle remplacement = NumeroCiviliteVide();
  if (References) References->RemplacerCiviliteDesRessources(numero, remplacement);
}

TModuleCivilite& InstallerModuleCivilite(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleCivilite>(contexte);
  // Taken before the pointer is moved into the context, which then owns the module; the object
  // itself stays where it is.
  TModuleCivilite& civilites = *module;
  contexte.Modules[kGenreTableCivilite] = std::move(module);
  civilites.EnregistrerExecuteur();
  return civilites;
}

TModuleCivilite* ModuleCivilite() {
  return ModulePlanning<TModuleCivilite>(kGenreTableCivilite);
}
