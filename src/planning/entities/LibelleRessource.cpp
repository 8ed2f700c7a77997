/*
 * Keeps the label tables of classes and rooms through one module class whose salles_ flag selects
 * the description, the accepted genres and the rights. A client command arrives in
 * ExecuterAutreCommande, which resolves the resource's identifier, checks genre and right, then
 * calls AffecterLibelle or SupprimerLibelle; internal callers use those two directly. Records
 * refer to a resource by record number, while the file and command forms carry its identifier, so
 * each conversion needs the resource module. Installation also registers a cascade that deletes a
 * label with its resource.
 */
#include "planning/entities/LibelleRessource.h"

#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleLibelleRessource;

TDescriptionTable Construire(bool salles) {
  TDescriptionTable d;
  d.Nom = salles ? "LibelleSalle" : "LibelleClasse";
  d.Module = salles ? MC_LibelleSalle : MC_LibelleClasse;
  d.Genre = salles ? kGenreTableLibelleSalle : kGenreTableLibelleClasse;
  d.Extension = salles ? ".LSL" : ".LCL";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.CleParcours = 0;
  // Key 1, on the resource's record number, is the one ChercherLibelle and CompleterLibelles
  // search. Key 2, on the label's own number, is the identifier key.
  d.Cles = {
      {1, true, {{offsetof(A, Ressource), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // Converted by hand: the resource is found by its identifier.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeLibelleRessource, {}}};
  // The rights of the assignment and the deletion go by the labelled
  // resource's genre (checked by the module's own commands); the default
  // records, which change nothing, by the table's main genre.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut, 0, false, DroitRequis(salles ? DF_ModifierSalles : DF_ModifierDiplomes)},
      {0x0100, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Propre},
  };
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionLibelleClasse() {
  static const TDescriptionTable description = Construire(false);
  return description;
}

const TDescriptionTable& DescriptionLibelleSalle() {
  static const TDescriptionTable description = Construire(true);
  return description;
}

TModuleLibelleRessource::TModuleLibelleRessource(TContextePlanning& contexte, bool salles)
    : TModuleTable(salles ? DescriptionLibelleSalle() : DescriptionLibelleClasse(), contexte), salles_(salles) {}

// The class table accepts a contiguous range of genres, so it relies on the order of the GR_
// values: a genre inserted between the two bounds would be accepted too.
bool TModuleLibelleRessource::GenreLibelle(std::uint8_t genre) const {
  return salles_ ? genre == GR_Salle : genre >= GR_Classe && genre <= GR_PartieSansNom;
}

// In the class table, classes go by the diplomas right and the other accepted genres by the right
// on TD and options. Callers check GenreLibelle first, as any other genre would fall into that
// second case.
bool TModuleLibelleRessource::DroitGenre(std::uint8_t genre) const {
  if (salles_) return DroitModifierSalles();
  return genre == GR_Classe ? DroitModifierDiplomes() : DroitModifierTDEtOptions();
}

bool TModuleLibelleRessource::ChercherLibelle(TNumeroArticle ressource) {
  TypeTableXi table = Table();
  if (!table) return false;
  // Only the searched field needs a value, since key 1 compares nothing but Ressource.
  A cle{};
  cle.Ressource = ressource.Valeur;
  const std::uint32_t n = XiChercherNumero(table, 1, &cle);
  // A search result of 0 means no label; the access is then skipped, which leaves the current
  // record as it was.
  return n != 0 && XiAccederArticle(table, n);
}

bool TModuleLibelleRessource::AffecterLibelle(TNumeroArticle ressource, std::string_view libelle) {
  TypeTableXi table = Table();
  TModuleRessource* ressources = ModuleRessource();
  // The genre is checked here as well as in the command, because CompleterLibelles and other
  // internal callers do not pass through the command.
  if (!table || !ressources || !GenreLibelle(ressources->GenreRessource(ressource))) return false;
  TCommandeEnCours enCours(Code(0x0100));
  if (ChercherLibelle(ressource)) {
    // The search has made the existing label current and the table pointer addresses that record,
    // so the text is changed in place and Reecrire saves it with its number and resource
    // unchanged.
    reinterpret_cast<A*>(table)->Libelle.Affecter(libelle.substr(0, 73));
    return Reecrire();
  }
  // The buffer may still hold another resource's label; it is emptied so that none of its fields
  // end up in the inserted record.
  ViderArticle();
  auto& a = *reinterpret_cast<A*>(table);
  a.Ressource = ressource.Valeur;
  a.Libelle.Affecter(libelle.substr(0, 73));
  return Inserer();
}

bool TModuleLibelleRessource::SupprimerLibelle(TNumeroArticle ressource) {
  TypeTableXi table = Table();
  TModuleRessource* ressources = ModuleRessource();
  if (!table || !ressources || !GenreLibelle(ressources->GenreRessource(ressource))) return false;
  TCommandeEnCours enCours(Code(0x0300));
  // ChercherLibelle moves the cursor to the label being deleted, so the position is saved
  // beforehand.
  TPositionSauvee garde(table);
  // A resource without a label gives false and nothing is erased, so the deletion cascade can call
  // this for any resource.
  return ChercherLibelle(ressource) && Effacer();
}

void TModuleLibelleRessource::CompleterLibelles() {
  TModuleRessource* ressources = ModuleRessource();
  if (!Table() || !ressources || !ressources->Table()) return;
  std::vector<TNumeroArticle> sans;
  {
    // The guard covers the walk only: its block closes before the labels are written.
    TCurseurSauve garde(ressources);
    ressources->Parcourir(
        [&] {
          // The label table is only searched here, without making a record current, and the
          // resources found are set aside. Inserting waits until the walk is over.
          const TNumeroArticle r = ressources->NumeroCourant();
          A cle{};
          cle.Ressource = r.Valeur;
          if (GenreLibelle(ressources->ArticleCourant().Genre) && !ressources->EstRessourceParDefaut() &&
              XiChercherNumero(Table(), 1, &cle) == 0)
            sans.push_back(r);
          return false;
        },
        0);
  }
  // Each call finds no label for its resource and so inserts an empty one; running the whole
  // method again adds nothing.
  for (TNumeroArticle r : sans) AffecterLibelle(r, "");
}

bool TModuleLibelleRessource::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                    TLecteurParametres& lecteur) {
  TModuleRessource* ressources = ModuleRessource();
  if (!Table() || !ressources) return false;
  TNumeroArticle ressource;
  std::string_view libelle;
  switch (code & 0xFFFF) {
    case 0x0100: {
      std::span<const std::uint8_t> bloc;
      // The 80-byte block holds the text length in byte 0, the text from byte 1 and the resource's
      // identifier in bytes 76 to 79, little-endian. The length is capped at 73, so a length byte
      // of 200 reads bytes 1 to 73 and never reaches the identifier. The text is a view into the
      // block, not a copy.
      if (!lecteur.Octets(kTailleFormeLibelleRessource, bloc)) return false;
      libelle = std::string_view(reinterpret_cast<const char*>(bloc.data()) + 1, std::min<std::size_t>(bloc[0], 73));
      ressource = ressources->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(bloc.data() + 76)));
      break;
    }
    case 0x0300:
      // A deletion has no block: the command's value is itself the resource's identifier.
      ressource = ressources->Numero(TIdentifiant(std::int32_t(valeur)));
      break;
    default:
      return false;
  }
  const std::uint8_t genre = ressources->GenreRessource(ressource);
  // Number 0 means the identifier matched no resource. This comes before the right, which is
  // chosen from the genre and is meaningful only for an accepted one.
  if (ressource.Valeur == 0 || !GenreLibelle(genre)) return false;
  // The right is required only for a change a client asked for; the same command run internally
  // skips it.
  if (ChangementDemandeParClient() && !DroitGenre(genre)) return false;
  return (code & 0xFFFF) == 0x0100 ? AffecterLibelle(ressource, libelle) : SupprimerLibelle(ressource);
}

bool TModuleLibelleRessource::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                   TypeGenreModif) const {
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources) return false;
  auto& a = *reinterpret_cast<A*>(article);
  // The file form differs from the command block: identifier in bytes 0 to 3, length in byte 4,
  // text from byte 5. The identifier is resolved at once, so the resources must be loaded before
  // their labels.
  a.Ressource = ressources->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier))).Valeur;
  a.Libelle.Affecter(std::string_view(reinterpret_cast<const char*>(formeFichier) + 5,
                                      std::min<std::size_t>(formeFichier[4], 73)));
  // A label whose resource cannot be found is refused, as its record would point to number 0.
  return a.Ressource != 0;
}

bool TModuleLibelleRessource::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                 TypeGenreModif) const {
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources) return false;
  const auto& a = *reinterpret_cast<const A*>(article);
  // Zeroing first gives the bytes after the text a fixed value. A label "Lab" writes 3 in byte 4
  // and the letters in bytes 5 to 7, and the rest stays 0. The longest text, 73 characters, ends
  // at byte 77, within the 80.
  std::memset(formeFichier, 0, kTailleFormeLibelleRessource);
  EcrirePetitBoutiste<std::int32_t>(formeFichier, ressources->IdentRessource(TNumeroArticle(a.Ressource)).Valeur);
  formeFichier[4] = std::uint8_t(a.Libelle.Vue().size());
  std::memcpy(formeFichier + 5, a.Libelle.Vue().data(), a.Libelle.Vue().size());
  return true;
}

TModuleLibelleRessource& InstallerModuleLibelleRessource(TContextePlanning& contexte, bool salles) {
  auto module = std::make_unique<TModuleLibelleRessource>(contexte, salles);
  // The reference is taken before the pointer is moved into the context; moving a unique_ptr
  // leaves the module at the same address, so it stays valid.
  TModuleLibelleRessource& libelles = *module;
  const std::uint8_t genre = salles ? kGenreTableLibelleSalle : kGenreTableLibelleClasse;
  contexte.Modules[genre] = std::move(module);
  libelles.EnregistrerExecuteur();
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources)) {
    // The cascade holds a reference to this module, so it must be withdrawn before the module is
    // destroyed. The table is tested at each call because it may be absent when a resource is
    // deleted.
    ressources->AjouterCascadeSuppression(genre, [&libelles](TNumeroArticle r) {
      if (libelles.Table()) libelles.SupprimerLibelle(r);
    });
  }
  return libelles;
}

// The order matters: the cascade and the command executor both lead to the module, so they are
// removed before reset destroys it.
void RetirerModuleLibelleRessource(TContextePlanning& contexte, bool salles) {
  const std::uint8_t genre = salles ? kGenreTableLibelleSalle : kGenreTableLibelleClasse;
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->RetirerCascadeSuppression(genre);
  contexte.Commandes.EnregistrerExecuteur(salles ? MC_LibelleSalle : MC_LibelleClasse, nullptr);
  contexte.Modules[genre].reset();
}

TModuleLibelleRessource* ModuleLibelleClasse() {
  return ModulePlanning<TModuleLibelleRessource>(kGenreTableLibelleClasse);
}

TModuleLibelleRessource* ModuleLibelleSalle() {
  return ModulePlanning<TModuleLibelleRessource>(kGenreTableLibelleSalle);
}
