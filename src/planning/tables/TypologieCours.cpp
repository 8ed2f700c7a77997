/*
 * Describes the table of course typologies and carries out what is particular to it: creation,
 * change of structure, lookup by name, default records and the upgrade of older file layouts.
 * Construire hands the fields, keys, layouts and commands to the generic table module, which comes
 * back here through the overrides. The methods share one record buffer and one current position:
 * they fill or move them, then write or read. A lookup that must leave the caller's position alone
 * holds a TPositionSauvee, while AllerANom and the methods built directly on it move the position.
 */
#include "planning/tables/TypologieCours.h"

#include <array>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"

namespace {

// These values are indexes into Champs, used by the layouts and commands below, so both orders
// must change together.
enum : std::uint8_t { ChampNom, ChampCouleur, ChampDuree, ChampStructure };

// The layouts, by their place in Dispositions.
enum : std::size_t { DispositionSansCouleur, DispositionSansDuree, DispositionCourante };

// Not translated: the courses and the clients find them by these bytes.
constexpr std::array<std::string_view, 5> kNomsParDefaut{"Aucun", "Cours", "TD", "TP", "Option"};
// Paired by index with the names above: "TD" and "TP" share one structure.
constexpr std::array<std::uint8_t, 5> kStructuresParDefaut{ST_Aucune, ST_Cours, ST_TDTP, ST_TDTP, ST_Option};

// Compares exact bytes, so "cours" does not count as "Cours".
bool EstNomParDefaut(std::string_view nom) {
  for (std::string_view n : kNomsParDefaut)
    if (n == nom) return true;
  return false;
}

TDescriptionTable Construire() {
  using A = TArticleTypologieCours;
  TDescriptionTable d;
  d.Nom = "TypologieCours";
  d.Module = MC_TypologieCours;
  d.Genre = kGenreTableTypologieCours;
  d.Extension = ".TYP";
  // Its walks (and so the deletion of every record) go in record-number order.
  d.CleParcours = 0;
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 13},
      {offsetof(A, Couleur), TGenreChamp::Entier},
      {offsetof(A, Duree), TGenreChamp::Entier},
      {offsetof(A, Structure), TGenreChamp::Octet},
  };
  // Key 1 is the one AllerANom searches; it spans the whole short string, length byte included.
  d.Cles = {
      {1, true, {{offsetof(A, Nom), sizeof(TShortString<13>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // The place in this list is what ApresDeserialisation tests, so the order must match the enum
  // above. Each form extends the one before: the name takes 14 bytes, the colour at 16 brings the
  // size to 20, then the duration at 20 and the structure at 24 fit in 28. None holds Identifiant,
  // which accounts for the 32 bytes in memory.
  d.Dispositions = {
      {{0, 0, 0, 0}, 14, {{0, ChampNom}}},
      {{2, 0, 12, 0}, 20, {{0, ChampNom}, {16, ChampCouleur}}},
      {{4, 0, 99, 0},
       kTailleFormeTypologieCours,
       {{0, ChampNom}, {16, ChampCouleur}, {20, ChampDuree}, {24, ChampStructure}}},
  };
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      // 0x0100 (a record in memory layout) and 0x0203 (the structure, with
      // its cascade) are the module's own.
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom, true},
      {0x0202, TGenreCommande::ModifierChamp, ChampDuree},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
      {0x0100, TGenreCommande::Propre},
      {0x0203, TGenreCommande::Propre},
  };
  // What the courses are typed by: the right to modify courses.
  const TDroitCommande cours = DroitRequis(DF_ModifierCours);
  DonnerDroits(d, cours, cours, cours);
  return d;
}

}  // namespace

// Built on the first call and kept for the whole run, so the reference stays valid for the modules
// constructed with it.
const TDescriptionTable& DescriptionTypologieCours() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Changes only the buffer; nothing is stored until an insertion. The duration is 0 while
// References is null.
void TModuleTypologieCours::ViderArticleTypologieCours() {
  if (!Table()) return;
  ViderArticle();
  auto* a = reinterpret_cast<TArticleTypologieCours*>(Table());
  a->Couleur = kCouleurTypologieParDefaut;
  a->Duree = PlacesParHeure();
  a->Structure = ST_Aucune;
}

bool TModuleTypologieCours::CreerTypologieCours(std::string_view nom, std::uint8_t structure) {
  TypeTableXi table = Table();
  if (!table || nom.empty()) return false;
  // The name goes through the field's own type first, so that the checks below judge it in the
  // form that will be stored.
  TShortString<13> coupe;
  coupe = nom;
  // The translated label of the default typology names no other one, once
  // the table holds more than the first.
  if (References && XiNombreArticles(table) > 1) {
    // Both sides are copied into the same wide type, since the comparison works on short strings
    // and the label may exceed 13 characters.
    TShortString<255> libelle, demande;
    libelle = References->LibelleTypologieParDefaut();
    demande = coupe.Vue();
    if (ComparerChainesCourtes(&demande, &libelle, sizeof libelle) == 0) return false;
  }
  // Every typology but the defaults lasts as long as "Aucun".
  const std::int32_t duree = EstNomParDefaut(coupe.Vue()) ? PlacesParHeure() : DureeTypologieAucun();
  const std::uint32_t code = CM_CREER_TYPOLOGIE_COURS;
  TCommandeEnCours enCours(code);
  // Clearing comes first, as it also resets the structure and duration set just below.
  ViderArticleTypologieCours();
  auto* a = reinterpret_cast<TArticleTypologieCours*>(table);
  a->Nom = coupe.Vue();
  a->Structure = structure;
  a->Duree = duree;
  return InsererTampon(code);
}

bool TModuleTypologieCours::ModifierStructureTypologieCoursCourante(std::uint8_t structure) {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0) return false;
  TCommandeEnCours enCours(CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS);
  // Kept in a local, since the calls below may move the current position.
  const TNumeroArticle numero = NumeroCourant();
  // A typology its subjects contribute to stays a kind of course.
  if (structure == ST_Aucune && References && References->ADesApportsMatiere(numero)) return false;
  // Only a real change drops the relations. The record is then read again, as that deletion may
  // have disturbed the buffer; setting the structure any earlier would lose it to this read.
  if (structure != ArticleCourant().Structure) {
    if (References) References->SupprimerRelationsApportsPeriodes(numero);
    XiAccederArticle(table, numero.Valeur);
  }
  reinterpret_cast<TArticleTypologieCours*>(table)->Structure = structure;
  return Reecrire();
}

bool TModuleTypologieCours::EstParDefaut() {
  return Table() && NumeroCourant().Valeur != 0 && EstNomParDefaut(ArticleCourant().Nom.Vue());
}

bool TModuleTypologieCours::AllerANom(std::string_view nom) {
  TypeTableXi table = Table();
  if (!table) return false;
  // The buffer serves as the search key, so unsaved changes in it are lost, and after a failed
  // search it no longer holds a coherent record.
  reinterpret_cast<TArticleTypologieCours*>(table)->Nom = nom;
  return XiRechercher(table, 1) > 0 && StatutXi == 1;
}

TNumeroArticle TModuleTypologieCours::NumeroDuNom(std::string_view nom) {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  // The number is taken while the record found is still current; the guard restores the position
  // afterwards.
  return AllerANom(nom) ? NumeroCourant() : TNumeroArticle();
}

bool TModuleTypologieCours::AllerAParDefaut() { return AllerANom("Cours"); }
bool TModuleTypologieCours::AllerATypologieAucun() { return AllerANom("Aucun"); }
// Not the record AllerAParDefaut goes to: this one gives "Aucun", the other moves to "Cours".
TNumeroArticle TModuleTypologieCours::NumeroParDefaut() { return NumeroDuNom("Aucun"); }

std::int32_t TModuleTypologieCours::DureeTypologieAucun() {
  TypeTableXi table = Table();
  if (!table) return 0;
  TPositionSauvee garde(table);
  return AllerATypologieAucun() ? ArticleCourant().Duree : 0;
}

std::uint8_t TModuleTypologieCours::GenreTypologie(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!table || !XiArticleExiste(table, numero.Valeur)) return ST_Cours;
  TPositionSauvee garde(table);
  XiAccederArticle(table, numero.Valeur);
  return ArticleCourant().Structure;
}

bool TModuleTypologieCours::EstTypologieAucun(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!table || !XiArticleExiste(table, numero.Valeur)) return false;
  TPositionSauvee garde(table);
  XiAccederArticle(table, numero.Valeur);
  return ArticleCourant().Nom.Vue() == "Aucun";
}

// Names already present are skipped, so running it again adds only what is missing. From an empty
// table, "Aucun" and "Cours" are created with 0 and 1 records present and so skip the label check,
// which first applies to "TD".
void TModuleTypologieCours::CreerArticlesParDefaut() {
  for (std::size_t i = 0; i < kNomsParDefaut.size(); ++i) {
    if (NumeroDuNom(kNomsParDefaut[i]).Valeur != 0) continue;
    CreerTypologieCours(kNomsParDefaut[i], kStructuresParDefaut[i]);
  }
}

void TModuleTypologieCours::AvantSuppression(TNumeroArticle numero) {
  // NumeroDuNom restores the position, so looking up the replacement does not move away from the
  // current record. The replacement is 0 if "Cours" is absent.
  if (References) References->RemplacerTypologieDesCours(numero, NumeroDuNom("Cours"));
}

bool TModuleTypologieCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                  TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table) return false;
  switch (code) {
    case CM_CREER_TYPOLOGIE_COURS: {
      // A whole record in memory layout, of which the name and the structure count.
      std::span<const std::uint8_t> article;
      if (!lecteur.Octets(sizeof(TArticleTypologieCours), article)) return false;
      TShortString<13> nom;
      const std::uint8_t* source = article.data() + offsetof(TArticleTypologieCours, Nom);
      // The first byte is the length, capped to stay inside the field: a received 200 reads 13
      // characters.
      nom = std::string_view(reinterpret_cast<const char*>(source + 1), std::min<std::size_t>(source[0], 13));
      // The colour, duration and identifier received are ignored; creation sets its own colour and
      // duration.
      return CreerTypologieCours(nom.Vue(), article[offsetof(TArticleTypologieCours, Structure)]);
    }
    case CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS: {
      std::uint8_t structure = 0;
      if (!lecteur.Octet(structure)) return false;
      TPositionSauvee garde(table);
      // The value is an identifier, not a record number, hence AllerA before the change; the guard
      // then restores the caller's position.
      return AllerA(TIdentifiant{std::int32_t(valeur)}) && ModifierStructureTypologieCoursCourante(structure);
    }
    default:
      return false;
  }
}

bool TModuleTypologieCours::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  auto* a = reinterpret_cast<TArticleTypologieCours*>(article);
  // Cases run from oldest to newest, each adding what its form lacks: a 14-byte record gets all
  // the defaults, a 20-byte one keeps its colour and gets only the duration and structure, and a
  // current one is left as read.
  switch (IndiceDisposition()) {
    case DispositionSansCouleur:
      a->Couleur = kCouleurTypologieParDefaut;
      if (a->Nom.Vue().empty()) a->Nom = "Cours";
      [[fallthrough]];
    case DispositionSansDuree:
      a->Duree = PlacesParHeure();
      // Given to every older record whatever its name, even "TD" or "Aucun".
      a->Structure = ST_Cours;
      break;
    default:
      break;
  }
  return true;
}

TModuleTypologieCours& InstallerModuleTypologieCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleTypologieCours>(contexte);
  // Taken before the move; the object itself stays in place when its owner changes, so the
  // reference remains good.
  TModuleTypologieCours& typologies = *module;
  contexte.Modules[kGenreTableTypologieCours] = std::move(module);
  typologies.EnregistrerExecuteur();
  return typologies;
}

TModuleTypologieCours* ModuleTypologieCours() {
  return ModulePlanning<TModuleTypologieCours>(kGenreTableTypologieCours);
}
