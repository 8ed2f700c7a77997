/*
 * Describes and runs a table of records that hold a label and a code, through a base class shared
 * with another table of the same shape. DescriptionCursusModule builds the common fields, keys,
 * layouts and commands, and DescriptionCursus adds what is particular to this table. Refuse
 * decides whether a command may run; a deletion then relies on AvantSuppression to remove what
 * refers to the record. InstallerModuleCursus must place the module in the context before
 * ModuleCursus can find it there.
 */
#include "planning/tables/Cursus.h"

#include <algorithm>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ReglagesBase.h"
#include "planning/tables/RelationCursusModule.h"

namespace {

// These values index d.Champs, and the layouts and the field commands use them, so their order
// must stay that of the list.
enum : std::uint8_t { ChampLibelle, ChampCode };

}  // namespace

TDescriptionTable DescriptionCursusModule(const char* nom, std::uint8_t module, std::uint8_t genre,
                                          const char* extension) {
  using A = TArticleCursus;
  TDescriptionTable d;
  d.Nom = nom;
  d.Module = module;
  d.Genre = genre;
  d.Extension = extension;
  d.TailleArticle = sizeof(A);
  d.NombreCles = 4;
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(A, Libelle), TGenreChamp::ChaineCourte, 30},
      {offsetof(A, Code), TGenreChamp::ChaineCourte, 20},
  };
  const TSegmentXi libelle{offsetof(A, Libelle), sizeof(TShortString<30>), &ComparerChainesCourtes};
  const TSegmentXi code{offsetof(A, Code), sizeof(TShortString<20>), &ComparerChainesCourtes};
  d.Cles = {
      {1, true, {libelle, code}},
      {2, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
      {3, true, {code, libelle}},
      // The active ones first.
      {4, false, {{offsetof(A, Actif), 1, &ComparerOctetsInverse}, libelle}},
  };
  // The label takes one length byte and 30 characters, bytes 0 to 30, so the code starts at 31.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeCursus, {{0, ChampLibelle}, {31, ChampCode}}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Creer},
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampLibelle},
      {0x0202, TGenreCommande::ModifierChamp, ChampCode},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  return d;
}

// Key 1 sorts by label, then code, so both are put in the table's buffer before the search;
// whatever they held there is overwritten.
bool TModuleCursusModule::Chercher(std::string_view code, std::string_view libelle) {
  TypeTableXi table = Table();
  if (!table) return false;
  auto* a = reinterpret_cast<TArticleCursus*>(table);
  a->Libelle = libelle;
  a->Code = code;
  return XiRechercher(table, 1) > 0 && StatutXi == 1;
}

std::string TModuleCursusModule::Libelle(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!table || !XiArticleExiste(table, numero.Valeur)) return {};
  // The cursor moves to the requested record only for this read; the text is copied into the
  // result before the guard goes out of scope.
  TPositionSauvee garde(table);
  XiAccederArticle(table, numero.Valeur);
  return std::string(ArticleCourant().Libelle.Vue());
}

bool TModuleCursusModule::Refuse(const TLigneCommande& ligne) {
  switch (ligne.Genre) {
    case TGenreCommande::ParDefaut:
      return false;
    case TGenreCommande::Creer:
    case TGenreCommande::CreerChamp:
      return !DroitCreerCursusModules();
    case TGenreCommande::ModifierTout:
    case TGenreCommande::ModifierChamp:
      return !DroitModifierCursusModules();
    case TGenreCommande::Supprimer:
      // The usage test bears on the current record, so the cursor must already be on the one to
      // delete.
      return !DroitSupprimerCursusModules() || Utilise(NumeroCourant());
    case TGenreCommande::SupprimerTous:
    case TGenreCommande::SupprimerListe:
      return !DroitSupprimerCursusModules();
    case TGenreCommande::Propre:
      return false;
  }
  // A command kind the switch does not name is refused.
  return true;
}

bool TModuleCursusModule::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  // The file layouts hold no active mark, so it is set here; key 4 sorts on it.
  reinterpret_cast<TArticleCursus*>(article)->Actif = 1;
  return true;
}

bool TModuleCursusModule::CreerDepuisTextes(std::uint16_t operation, std::string_view libelle,
                                            std::string_view code) {
  std::uint8_t forme[kTailleFormeCursus] = {};
  // Longer texts are cut to the field: a label of 35 bytes gives a length byte of 30 and loses its
  // last 5.
  const std::size_t nl = std::min<std::size_t>(libelle.size(), 30);
  forme[0] = std::uint8_t(nl);
  if (nl != 0) std::memcpy(forme + 1, libelle.data(), nl);
  const std::size_t nc = std::min<std::size_t>(code.size(), 20);
  forme[31] = std::uint8_t(nc);
  if (nc != 0) std::memcpy(forme + 32, code.data(), nc);
  return CreerDepuisForme(TLigneCommande{operation, TGenreCommande::Creer}, forme);
}

TModuleRelationCursusModule* TModuleCursusModule::Relations() const {
  return ModulePlanning<TModuleRelationCursusModule>(Contexte(), kGenreTableRelationCursusModule);
}

// --- cursus

const TDescriptionTable& DescriptionCursus() {
  static const TDescriptionTable description = [] {
    TDescriptionTable d = DescriptionCursusModule("Cursus", MC_Cursus, kGenreTableCursus, ".CUR");
    // The older bases kept the label alone.
    d.Dispositions.insert(d.Dispositions.begin(), TDispositionFichier{{0, 0, 0, 0}, 31, {{0, ChampLibelle}}});
    // The insertion at the front moved the shared layout to index 1; it applies from this version,
    // and the label-only one before it.
    d.Dispositions[1].Version = {4, 0, 99, 0};
    return d;
  }();
  return description;
}

bool TModuleCursus::Refuse(const TLigneCommande& ligne) {
  if (TModuleCursusModule::Refuse(ligne)) return true;
  // Deleting a cursus also deletes its relations, so without the modification right it is refused
  // as soon as one relation exists.
  if (ligne.Genre != TGenreCommande::Supprimer || DroitModifierCursusModules()) return false;
  TModuleRelationCursusModule* relations = Relations();
  return relations && !relations->RelationsDuCursus(NumeroCourant()).empty();
}

// Without References, no record counts as used.
bool TModuleCursus::Utilise(TNumeroArticle numero) { return References && References->CursusUtilise(numero); }

void TModuleCursus::AvantSuppression(TNumeroArticle numero) {
  if (References) References->SupprimerApportsMatiere(kGenreApportCursus, numero);
  if (TModuleRelationCursusModule* relations = Relations()) relations->SupprimerRelationsDuCursus(numero);
  if (References) References->SupprimerRelationsFamille(kGenreFamilleCursus, numero);
}

TModuleCursus& InstallerModuleCursus(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleCursus>(contexte);
  TModuleCursus& cursus = *module;
  contexte.Modules[kGenreTableCursus] = std::move(module);
  // The reference stays valid after the move, since only the pointer's ownership changed hands.
  cursus.EnregistrerExecuteur();
  return cursus;
}

TModuleCursus* ModuleCursus() {
  return ModulePlanning<TModuleCursus>(kGenreTableCursus);
}

void ActiverModulesEtCursusApresLecture(TContextePlanning& contexte) {
  // A base at 5.0.6 or later keeps its own setting; for an older one, say 5.0.5, it is deduced
  // from the tables, so both must have been read.
  if (!VersionInferieureA(GlobalesBase().VersionBaseCourante, {5, 0, 6})) return;
  auto remplie = [&](std::uint8_t genre) {
    const TypeTableXi table = contexte.TablesXi[genre];
    return table && XiNombreArticles(table) > 0;
  };
  TReglagesBase(contexte).ModifierBooleen(0x80010D00, remplie(kGenreTableCursus) || remplie(kGenreTableModule));
}
