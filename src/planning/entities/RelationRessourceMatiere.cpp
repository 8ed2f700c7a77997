/*
 * Stores which subjects each resource is related to, one row per pair, filed under the resource's
 * genre. Commands carry identifiers: ExecuterAutreCommande turns them into record numbers, calls
 * the public methods and, for the list commands, answers with packed identifiers. The two
 * serialisation hooks make the same translation for the file. Deleting goes through the cursor, as
 * a search makes the row current and SupprimerCourant removes it, so the list methods save the
 * cursors they move. Installing the module also hooks it to the deletion of resources, and that
 * hook must be removed before the module is.
 */
#include "planning/entities/RelationRessourceMatiere.h"

#include <algorithm>
#include <cstring>

#include "kernel/system/Dialogues.h"
#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/base/LogDebug.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleRelationRessourceMatiere;

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RelationRessourceMatiere";
  d.Module = MC_RelationRessourceMatiere;
  d.Genre = kGenreTableRelationRessourceMatiere;
  d.Extension = ".RRM";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 4;
  d.CleIdentifiant = 1;
  d.CleParcours = 0;
  const TSegmentXi genre{offsetof(A, Genre), 1, &ComparerOctets};
  const TSegmentXi ressource{offsetof(A, Ressource), 4, &ComparerCardinaux};
  const TSegmentXi matiere{offsetof(A, Matiere), 4, &ComparerCardinaux};
  // Key 2 serves the exact search and the list of one resource's subjects. Key 3 begins with the
  // subject, so that the rows of one subject are contiguous whatever their genre, which
  // SupprimerRelationsRessourceMatiereDeMatiere relies on.
  d.Cles = {
      {1, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
      {2, true, {genre, ressource, matiere}},
      {3, false, {matiere, genre, ressource}},
      {4, false, {genre, matiere}},
  };
  // No field is described: ApresDeserialisation and ApresSerialisation read and write the 12 bytes
  // themselves, because finding the resource needs the genre as well as the identifier.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationRessourceMatiere, {}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0200, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Propre},
      {0x0301, TGenreCommande::Supprimer},
      {0x0302, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0303, TGenreCommande::Propre},
  };
  const TDroitCommande matieres = DroitRequis(DF_ModifierMatieres);
  DonnerDroits(d, matieres, matieres, matieres);
  return d;
}

// An identifier list preceded by its byte size, as the lists of subjects
// and resources travel together.
bool LireListeDimensionnee(TLecteurParametres& lecteur, std::vector<TIdentifiant>& identifiants) {
  std::int32_t taille = 0;
  std::span<const std::uint8_t> octets;
  // The sign is tested before the cast, since -1 as a std::size_t would ask for an enormous block.
  if (!lecteur.Entier(taille) || taille < 0 || !lecteur.Octets(std::size_t(taille), octets)) return false;
  // A reader of its own over the block keeps the identifiers from running into the list that
  // follows.
  TLecteurParametres liste(octets);
  return liste.Identifiants(identifiants);
}

// The counterpart of LireListeDimensionnee. The size is little-endian and leaves out its own four
// bytes: a packed list of 12 bytes is written as 0C 00 00 00 and then the 12 bytes, 16 in all.
void AjouterListeDimensionnee(std::vector<std::uint8_t>& sortie, const std::vector<std::uint8_t>& liste) {
  std::uint8_t taille[4];
  EcrirePetitBoutiste<std::int32_t>(taille, std::int32_t(liste.size()));
  sortie.insert(sortie.end(), taille, taille + 4);
  sortie.insert(sortie.end(), liste.begin(), liste.end());
}

}  // namespace

const TDescriptionTable& DescriptionRelationRessourceMatiere() {
  static const TDescriptionTable description = Construire();
  return description;
}

// The genre and the subject are stored as given. Callers must pass the resource's own genre,
// because MatieresDeRessource and the deletions look under GenreRessource and would miss a row
// filed under another one. The create command makes sure beforehand that the subject number is not
// 0.
bool TModuleRelationRessourceMatiere::CreerRelationRessourceMatiere(TNumeroArticle ressource, TNumeroArticle matiere,
                                                                    std::uint8_t genre) {
  TypeTableXi table = Table();
  TModuleRessource* ressources = ModuleRessource();
  if (!table || !ressources || !ressources->ExisteRessource(ressource) || !GenreRelationRessourceMatiere(genre))
    return false;
  TCommandeEnCours enCours(CM_CREER_RELATIONRESSOURCEMATIERE);
  ViderArticle();
  auto& a = *reinterpret_cast<A*>(table);
  a.Genre = genre;
  a.Ressource = ressource.Valeur;
  a.Matiere = matiere.Valeur;
  return InsererTampon(CM_CREER_RELATIONRESSOURCEMATIERE);
}

bool TModuleRelationRessourceMatiere::ChercherRelationRessourceMatiere(std::uint8_t genre, TNumeroArticle ressource,
                                                                       TNumeroArticle matiere) {
  TypeTableXi table = Table();
  if (!table) return false;
  // The key is built in a local record, not in the table's buffer, so a search that finds nothing
  // leaves the current row as it was. Only the three fields of key 2 need filling.
  A cle{};
  cle.Genre = genre;
  cle.Ressource = ressource.Valeur;
  cle.Matiere = matiere.Valeur;
  const std::uint32_t n = XiChercherNumero(table, 2, &cle);
  return n != 0 && XiAccederArticle(table, n);
}

std::vector<TNumeroArticle> TModuleRelationRessourceMatiere::MatieresDeRessource(TNumeroArticle ressource) const {
  std::vector<TNumeroArticle> matieres;
  TModuleRessource* ressources = ModuleRessource();
  if (!Poignee() || !ressources) return matieres;
  // Matiere stays 0, the lowest unsigned value, so the walk starts at the resource's first row.
  A depart{};
  depart.Genre = ressources->GenreRessource(ressource);
  depart.Ressource = ressource.Valeur;
  ParcourirSelonCle(Poignee(), 2, depart, [&](TNumeroArticle, const A& a) {
    // Rows are sorted by genre and then resource, so the first mismatch ends the run. With rows
    // (0, 7, 3), (0, 7, 9) and (0, 8, 1), resource 7 of genre 0 gives subjects 3 and 9. Here false
    // stops the walk, the reverse of Parcourir. A row whose subject is unresolved adds a 0 to the
    // list.
    if (a.Genre != depart.Genre || a.Ressource != depart.Ressource) return false;
    matieres.push_back(TNumeroArticle(a.Matiere));
    return true;
  });
  return matieres;
}

std::vector<TNumeroArticle> TModuleRelationRessourceMatiere::AjouterRessourcesMatiere(
    std::span<const TNumeroArticle> ressources, TNumeroArticle matiere) {
  std::vector<TNumeroArticle> changees;
  TModuleRessource* r = ModuleRessource();
  if (ressources.empty() || !Table() || !r) return changees;
  TCommandeEnCours enCours(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU);
  // Three cursors are saved because the loop uses the resource module and moves this table; they
  // come back when the method returns.
  TCurseurSauve gardeMatieres(ModuleMatiere());
  TCurseurSauve gardeRessources(r);
  TCurseurSauve garde(this);
  // Working on a copy keeps the loop independent of the caller's storage while rows are being
  // inserted.
  const std::vector<TNumeroArticle> copie(ressources.begin(), ressources.end());
  for (TNumeroArticle ressource : copie) {
    const std::uint8_t genre = r->GenreRessource(ressource);
    // Under the resource's own genre: the file finds it again by that genre.
    if (!GenreRelationRessourceMatiere(genre) || ChercherRelationRessourceMatiere(genre, ressource, matiere)) continue;
    if (CreerRelationRessourceMatiere(ressource, matiere, genre)) {
      // Only a resource that gained a row is reported; one already related was passed over above,
      // and one whose insertion failed is logged below.
      changees.push_back(ressource);
    } else {
      const String texte = "Echec à la création de la relation ressource matière"_cp;
      EcrireLogDebug(texte);
      // Kept for the window; a headless server never waits on it.
      AfficherMessage(true, texte, String(), GenreMessageInformation, BoutonOk, nullptr, false);
    }
  }
  return changees;
}

bool TModuleRelationRessourceMatiere::SupprimerRelationsRessourceMatieres(std::span<const TNumeroArticle> matieres,
                                                                         TNumeroArticle ressource) {
  TModuleRessource* r = ModuleRessource();
  if (matieres.empty() || !Table() || !r) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE);
  TCurseurSauve garde(this);
  // Read once, since the resource is the same for the whole list; it must be the genre the rows
  // were filed under.
  const std::uint8_t genre = r->GenreRessource(ressource);
  bool change = false;
  // The temporary copy lives until the loop ends. A subject without a relation is skipped, and the
  // search must come before SupprimerCourant, which deletes whatever row is current.
  for (TNumeroArticle matiere : std::vector<TNumeroArticle>(matieres.begin(), matieres.end()))
    if (ChercherRelationRessourceMatiere(genre, ressource, matiere) && SupprimerCourant()) change = true;
  return change;
}

// Tries each subject with each resource: 3 subjects and 2 resources make six searches. A resource
// is returned once however many rows it lost, and not at all if it lost none.
std::vector<TNumeroArticle> TModuleRelationRessourceMatiere::SupprimerRelationsMatieresRessources(
    std::span<const TNumeroArticle> matieres, std::span<const TNumeroArticle> ressources) {
  std::vector<TNumeroArticle> changees;
  if (matieres.empty() || ressources.empty() || !Table()) return changees;
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES);
  for (TNumeroArticle ressource : std::vector<TNumeroArticle>(ressources.begin(), ressources.end()))
    if (SupprimerRelationsRessourceMatieres(matieres, ressource)) changees.push_back(ressource);
  return changees;
}

// The subjects are read completely before the first deletion. The genre comes from the resource
// table, so call this while the resource's record can still be read. A resource without relations
// leads to no command at all.
void TModuleRelationRessourceMatiere::SupprimerRelationsRessourceMatiereDeRessource(TNumeroArticle ressource) {
  const std::vector<TNumeroArticle> matieres = MatieresDeRessource(ressource);
  if (!matieres.empty()) SupprimerRelationsMatieresRessources(matieres, std::span(&ressource, 1));
}

void TModuleRelationRessourceMatiere::SupprimerRelationsRessourceMatiereDeMatiere(TNumeroArticle matiere) {
  TypeTableXi table = Table();
  // 0 is refused because it marks rows whose subject was not found on loading; letting it through
  // would delete all of those.
  if (!table || matiere.Valeur == 0) return;
  A depart{};
  depart.Matiere = matiere.Valeur;
  // Genre and resource are 0 in the starting key, which puts it ahead of the subject's rows in key
  // 3. The numbers are collected first, so that the deletions do not disturb the walk.
  const std::vector<TNumeroArticle> relations =
      NumerosSelonCle(table, 3, depart, [&](const A& a) { return a.Matiere == matiere.Valeur; });
  TPositionSauvee garde(table);
  for (TNumeroArticle n : relations)
    if (XiAccederArticle(table, n.Valeur)) SupprimerCourant();
}

void TModuleRelationRessourceMatiere::SupprimerToutesRelationsRessourceMatiere() {
  {
    TCommandeEnCours enCours(CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE);
    Parcourir([this] {
      SupprimerCourant();
      return false;
    });
  }
  CreerParDefaut();
}

bool TModuleRelationRessourceMatiere::ExecuterAutreCommande(std::uint32_t code, std::uint32_t,
                                                            TLecteurParametres& lecteur) {
  TModuleMatiere* matieres = ModuleMatiere();
  TModuleRessource* ressources = ModuleRessource();
  if (!Table() || !matieres || !ressources) return false;
  switch (code) {
    case CM_CREER_RELATIONRESSOURCEMATIERE: {
      std::uint8_t genre = 0;
      std::span<const std::uint8_t> reserve;
      std::int32_t ressource = 0, matiere = 0;
      // The request has the shape of the file form: the genre in byte 0, three bytes passed over,
      // then the resource and the subject as 4-byte identifiers, 12 bytes in all.
      if (!lecteur.Octet(genre) || !lecteur.Octets(3, reserve) || !lecteur.Entier(ressource) ||
          !lecteur.Entier(matiere) || !GenreRelationRessourceMatiere(genre))
        return false;
      // The identifier is looked up within the genre, so the row cannot pair a resource with a
      // genre that is not its own.
      const TNumeroArticle r = ressources->NumeroRessourceDuGenre(TIdentifiant(ressource), genre);
      const TNumeroArticle m = matieres->ArticleMatiere(matiere);
      return r.Valeur != 0 && m.Valeur != 0 && CreerRelationRessourceMatiere(r, m, genre);
    }
    case CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU: {
      std::int32_t matiere = 0;
      std::vector<TIdentifiant> liste;
      if (!lecteur.Entier(matiere) || !lecteur.Identifiants(liste)) return false;
      const TNumeroArticle m = matieres->ArticleMatiere(matiere);
      if (m.Valeur == 0) return false;
      // Answered under the code, which the workers push again inside it.
      TCommandeEnCours enCours(code);
      const std::vector<TNumeroArticle> changees = AjouterRessourcesMatiere(ressources->Numeros(liste), m);
      // Answered even when no resource changed, with an empty list packed.
      RepondreRequete(code, 1, ressources->EmballerIdentifiants(changees), false);
      return true;
    }
    case CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES: {
      std::vector<TIdentifiant> listeMatieres, listeRessources;
      if (!LireListeDimensionnee(lecteur, listeMatieres) || !LireListeDimensionnee(lecteur, listeRessources))
        return false;
      const std::vector<TNumeroArticle> m = matieres->Numeros(listeMatieres);
      TCommandeEnCours enCours(code);
      const std::vector<TNumeroArticle> changees = SupprimerRelationsMatieresRessources(m, ressources->Numeros(listeRessources));
      std::vector<std::uint8_t> reponse;
      // The subjects go back as resolved from the request, the resources only if they lost a
      // relation; the order is the one the request uses.
      AjouterListeDimensionnee(reponse, matieres->EmballerIdentifiants(m));
      AjouterListeDimensionnee(reponse, ressources->EmballerIdentifiants(changees));
      RepondreRequete(code, 1, reponse, false);
      return true;
    }
    case CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE:
      SupprimerToutesRelationsRessourceMatiere();
      return true;
    case CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE: {
      std::int32_t ressource = 0;
      std::vector<TIdentifiant> liste;
      if (!lecteur.Entier(ressource) || !lecteur.Identifiants(liste)) return false;
      const TNumeroArticle r = ressources->Numero(TIdentifiant(ressource));
      if (r.Valeur == 0) return false;
      const std::vector<TNumeroArticle> m = matieres->Numeros(liste);
      TCommandeEnCours enCours(code);
      // The result is not used: the answer names the subjects resolved from the request, whether
      // or not each had a relation to lose.
      SupprimerRelationsRessourceMatieres(m, r);
      RepondreRequete(code, 1, matieres->EmballerIdentifiants(m), false);
      return true;
    }
  }
  // Reached by codes without a case above, among them 0x80330301, which the description gives the
  // kind Supprimer.
  return false;
}

// The file holds identifiers, so subjects and resources must already be loaded when these rows are
// read. The genre is taken first because the resource is searched within it. A row without its
// resource is refused, while one without its subject is kept with Matiere at 0.
bool TModuleRelationRessourceMatiere::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                           TypeGenreModif) const {
  TModuleMatiere* matieres = ModuleMatiere();
  TModuleRessource* ressources = ModuleRessource();
  if (!matieres || !ressources) return false;
  auto& a = *reinterpret_cast<A*>(article);
  a.Genre = formeFichier[0];
  std::memset(a.Reserve, 0, sizeof a.Reserve);
  if (!GenreRelationRessourceMatiere(a.Genre)) return false;
  a.Ressource =
      ressources->NumeroRessourceDuGenre(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier + 4)), a.Genre).Valeur;
  a.Matiere = matieres->ArticleMatiere(LirePetitBoutiste<std::int32_t>(formeFichier + 8)).Valeur;
  return a.Ressource != 0;
}

bool TModuleRelationRessourceMatiere::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                         TypeGenreModif) const {
  TModuleMatiere* matieres = ModuleMatiere();
  TModuleRessource* ressources = ModuleRessource();
  if (!matieres || !ressources) return false;
  const auto& a = *reinterpret_cast<const A*>(article);
  // Cleared first, so that bytes 1 to 3, which are not written below, come out as 0 and equal rows
  // give equal bytes.
  std::memset(formeFichier, 0, kTailleFormeRelationRessourceMatiere);
  formeFichier[0] = a.Genre;
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 4, ressources->IdentRessource(TNumeroArticle(a.Ressource)).Valeur);
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 8, matieres->NumeroMatiere(TNumeroArticle(a.Matiere)));
  return true;
}

TModuleRelationRessourceMatiere& InstallerModuleRelationRessourceMatiere(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationRessourceMatiere>(contexte);
  TModuleRelationRessourceMatiere& relations = *module;
  contexte.Modules[kGenreTableRelationRessourceMatiere] = std::move(module);
  relations.EnregistrerExecuteur();
  // A deleted resource takes its relations along.
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->AjouterCascadeSuppression(kGenreTableRelationRessourceMatiere, [&relations](TNumeroArticle r) {
      // The callback holds a reference to this module and can run when its table is not open,
      // hence the test.
      if (relations.Table()) relations.SupprimerRelationsRessourceMatiereDeRessource(r);
    });
  return relations;
}

void RetirerModuleRelationRessourceMatiere(TContextePlanning& contexte) {
  // The cascade refers to the module, so it is taken off before the reset below destroys the
  // object; the executor goes first for the same reason.
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->RetirerCascadeSuppression(kGenreTableRelationRessourceMatiere);
  contexte.Commandes.EnregistrerExecuteur(MC_RelationRessourceMatiere, nullptr);
  contexte.Modules[kGenreTableRelationRessourceMatiere].reset();
}

// Null when there is no planning context, when the slot is empty, or when it holds a module of
// another type; callers must test the result.
TModuleRelationRessourceMatiere* ModuleRelationRessourceMatiere() {
  if (!ContextePlanningExiste()) return nullptr;
  return dynamic_cast<TModuleRelationRessourceMatiere*>(
      ContextePlanning().Modules[kGenreTableRelationRessourceMatiere].get());
}
