/*
 * Decides who may use a protected room and keeps the list of those admitted. An entry ties a room
 * to a nature, 1 for a user code or 0 for a group name, and to the text itself. Access checks
 * judge the current record of the resources' table, so methods given a room number move that
 * cursor and restore it. Changes asked for by a client pass the ownership test before they reach
 * the table. Installation also hooks the list to the deletion of resources, so that a room's
 * entries go with it.
 */
#include "planning/tables/ProtectionRessource.h"

#include <cstring>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Ressource.h"

namespace {

using A = TArticleAccesLimite;

// ChampTexte and ChampCode describe the same place in the record, with capacities of 32 and 3, so
// that both file forms fill Texte.
enum : std::uint8_t { ChampGenre, ChampRessource, ChampNature, ChampTexte, ChampCode };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "ProtectionRessource";
  d.Module = MC_ProtectionRessource;
  d.Genre = kGenreTableProtectionRessource;
  d.Extension = ".RRU";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Genre), TGenreChamp::Octet},
      {offsetof(A, Ressource), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Nature), TGenreChamp::Octet},
      {offsetof(A, Texte), TGenreChamp::ChaineCourte, 32},
      // The older form held a user code of 3 characters.
      {offsetof(A, Texte), TGenreChamp::ChaineCourte, 3},
  };
  // The unique key covers genre, room, nature and text, so the same user or group cannot be listed
  // twice for a room. ChercherAccesLimite must fill all four parts to find an entry.
  d.Cles = {
      {1,
       true,
       {{offsetof(A, Genre), 1, &ComparerOctets},
        {offsetof(A, Ressource), 4, &ComparerCardinaux},
        {offsetof(A, Nature), 1, &ComparerOctets},
        {offsetof(A, Texte), sizeof(TShortString<32>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  d.Dispositions = {
      {{0, 0, 0, 0}, kTailleFormeAccesLimiteAncienne, {{0, ChampGenre}, {4, ChampRessource}, {8, ChampCode}}},
      {{3, 0, 4, 0},
       kTailleFormeAccesLimite,
       {{0, ChampGenre}, {4, ChampRessource}, {8, ChampNature}, {9, ChampTexte}}},
  };
  // The two lines marked Propre, creation and the removal of a room's entries, are carried out by
  // ExecuterAutreCommande.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Supprimer, 0, false, kDroitParArticle},
      {0x0301, TGenreCommande::SupprimerTous, 0, false, kDroitAdministrateur},
      {0x0302, TGenreCommande::Propre},
  };
  d.DroitSansLigne = kDroitAdministrateur;
  return d;
}

TModuleRessource* Ressources() { return ModuleRessource(); }

}  // namespace

// Empty outside a request, without a session, and for the local administrator. Callers read that
// differently: MaitreDeLaSalle refuses an empty code, while RessourceProtegee takes it as not
// restricted.
String CodeUtilisateurRequerant() {
  if (ContexteRequete().CodeRequeteCourante == 0) return String();
  ISessionDroits* session = SessionDroits();
  if (!session) return String();
  const TIdentiteDroits qui = session->IdentiteCourante();
  return qui.AdministrateurLocal ? String() : qui.CodeUtilisateur;
}

const TDescriptionTable& DescriptionProtectionRessource() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Changes not asked for by a client, and administrators, pass at once. Anyone else must be the
// room's owner, and a room that cannot be read is refused.
bool TModuleProtectionRessource::MaitreDeLaSalle(TNumeroArticle salle) const {
  if (!ChangementDemandeParClient() || EstAdministrateur()) return true;
  TModuleRessource* r = Ressources();
  TArticleRessource a{};
  if (!r || !r->Table() || !XiLireArticle(r->Table(), salle.Valeur, &a)) return false;
  const String code = CodeUtilisateurRequerant();
  // Without the test for an empty code, a requester with no code would match a room that has no
  // owner.
  return !code.empty() && std::string_view(code) == a.Proprietaire.Vue();
}

bool TModuleProtectionRessource::DroitArticle(const TLigneCommande&, const TypeDroitsFonctionnels&,
                                              const std::uint8_t* article) const {
  A a;
  std::memcpy(&a, article, sizeof a);
  return MaitreDeLaSalle(TNumeroArticle(a.Ressource));
}

// The older form has no nature, and 1 makes AccesRessourceAutorise match these entries as user
// codes.
void TModuleProtectionRessource::CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const {
  // The older form listed user codes only.
  if (disposition.Taille == kTailleFormeAccesLimiteAncienne) reinterpret_cast<A*>(article)->Nature = 1;
}

bool TModuleProtectionRessource::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article,
                                                      TypeGenreModif genre) const {
  // An entry whose room is gone is not read.
  return genre == GM_Suppression || reinterpret_cast<const A*>(article)->Ressource != 0;
}

bool TModuleProtectionRessource::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                    TypeGenreModif) const {
  // The genre the room has now.
  if (TModuleRessource* r = Ressources()) {
    // The genre is the first byte of both file forms. When the resource has none to give (0xFF),
    // the byte already written stays.
    const std::uint8_t genre = r->GenreRessource(TNumeroArticle(reinterpret_cast<const A*>(article)->Ressource));
    if (genre != 0xFF) formeFichier[0] = genre;
  }
  return true;
}

// Looks for an entry of the current resource. When found, it becomes the current entry; when not,
// the previous one is made current again, or none if there was none or it can no longer be
// reached.
bool TModuleProtectionRessource::ChercherAccesLimite(std::uint8_t nature, std::string_view texte) {
  TypeTableXi table = Table();
  TModuleRessource* r = Ressources();
  if (!table || !r || !r->Table() || r->NumeroCourant().Valeur == 0) return false;
  // Noted before the search key overwrites the record buffer.
  const std::uint32_t avant = XiNumeroCourant(table);
  A& a = *reinterpret_cast<A*>(table);
  std::memset(&a, 0, sizeof a);
  a.Genre = r->ArticleCourant().Genre;
  a.Ressource = r->NumeroCourant().Valeur;
  a.Nature = nature;
  // Cut to 32 characters as in CreerAccesLimite, so a longer text still finds the entry made from
  // it.
  a.Texte = texte.substr(0, 32);
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

// Anything but a protected room is open, as is the case of no current resource. For a user the
// tests run in order: administrator of the served profile, owner of the room, listed by code,
// listed through the group. A group name is only looked up in the list.
bool TModuleProtectionRessource::AccesRessourceAutorise(std::uint8_t nature, std::string_view texte) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return true;
  const TArticleRessource& salle = r->ArticleCourant();
  if (salle.Genre != GR_Salle || salle.Protection == 0) return true;
  texte = texte.substr(0, 32);
  const std::int32_t profil = NumeroProfilServeurCourant();
  TBaseUtilisateurs* utilisateurs = BaseUtilisateursProcessus();
  if (nature == 1) {
    if (utilisateurs) {
      TPositionSauvee u(utilisateurs->TableUtilisateurs());
      if (utilisateurs->UtilisateurAdminDuServeurCourant(String(texte), profil)) return true;
    }
    if (salle.Proprietaire.Vue() == texte) return true;
  }
  TypeTableXi table = Table();
  // The room is known to be protected by now, so without a list the answer is a refusal.
  if (!table) return false;
  // ChercherAccesLimite moves to the entry it finds; the caller's place in the list is kept.
  TPositionSauvee garde(table);
  if (ChercherAccesLimite(nature, texte)) return true;
  if (nature != 1 || !utilisateurs) return false;
  // The user's group on the served profile, listed by its name.
  TPositionSauvee u(utilisateurs->TableUtilisateurs());
  // The search for the group moves the cursors of users, groups and assignments; each is put back
  // on every way out.
  TPositionSauvee g(utilisateurs->TableGroupesUtilisateurs());
  TPositionSauvee f(utilisateurs->TableAffectationsUtilisateurs());
  // The code gives the user's number, the number and profile give the assignment, and the
  // assignment gives the group. If one link is missing, access is refused.
  if (!utilisateurs->ChercherUtilisateurParCode(String(texte))) return false;
  if (!utilisateurs->ChercherAffectationProfilUtilisateur(profil, utilisateurs->UtilisateurCourant().Numero))
    return false;
  if (!utilisateurs->TrouverGroupeUtilisateurs(utilisateurs->AffectationCourante().GroupeUtilisateurs)) return false;
  const std::string nom(utilisateurs->GroupeCourant().Nom.Vue());
  return ChercherAccesLimite(0, nom);
}

// A local administrator has an empty code here too, so no room is protected against one.
bool TModuleProtectionRessource::RessourceProtegee() {
  // The server's own changes, outside any request, are no user's.
  const String code = CodeUtilisateurRequerant();
  return !code.empty() && !AccesRessourceAutorise(1, code);
}

// The access test works on the current resource, so the cursor goes to the given one and comes
// back afterwards. A resource that does not exist counts as not protected.
bool TModuleProtectionRessource::RessourceNumeroProtegee(TNumeroArticle ressource) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !r->ExisteRessource(ressource)) return false;
  TPositionSauvee garde(r->Table());
  return r->AllerARessource(ressource) && RessourceProtegee();
}

// Makes no ownership test itself: ExecuterAutreCommande does that before calling. The requester is
// answered in either case, with 1 and the new entry's number, or with 0 and four zero bytes.
TNumeroArticle TModuleProtectionRessource::CreerAccesLimite(TNumeroArticle salle, std::uint8_t nature,
                                                            std::string_view texte) {
  TypeTableXi table = Table();
  TModuleRessource* r = Ressources();
  if (!table || !r || !r->Table()) return TNumeroArticle();
  TCommandeEnCours enCours(CM_CREER_ACCES_LIMITE);
  bool cree = false;
  {
    // The block ends before the reply, so the resources' cursor is back in place by then.
    TPositionSauvee garde(r->Table());
    ViderArticle();
    if (r->AllerARessource(salle)) {
      A& a = *reinterpret_cast<A*>(table);
      // Copied from the room, since the genre is part of the key ChercherAccesLimite builds.
      a.Genre = r->ArticleCourant().Genre;
      a.Ressource = salle.Valeur;
      a.Nature = nature;
      a.Texte = texte.substr(0, 32);
      cree = Inserer();
    }
  }
  std::uint8_t numero[4] = {};
  if (cree) std::memcpy(numero, table, 4);
  RepondreRequete(CM_CREER_ACCES_LIMITE, cree ? 1 : 0, numero, false);
  return cree ? NumeroCourant() : TNumeroArticle();
}

// The numbers are gathered first and the entries deleted afterwards, so the walk never runs over a
// list that is changing. Room 0 does nothing.
void TModuleProtectionRessource::SupprimerAccesLimitesRessource(TNumeroArticle salle) {
  TypeTableXi table = Table();
  if (!table || salle.Valeur == 0) return;
  TCommandeEnCours enCours(CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE);
  std::vector<TNumeroArticle> entrees;
  Parcourir([&] {
    if (ArticleCourant().Ressource == salle.Valeur) entrees.push_back(NumeroCourant());
    return false;
  });
  TPositionSauvee garde(table);
  // Each entry is reached again by its number; one that is already gone is skipped.
  for (TNumeroArticle n : entrees)
    if (XiAccederArticle(table, n.Valeur)) SupprimerCourant();
}

bool TModuleProtectionRessource::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                       TLecteurParametres& lecteur) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return false;
  // The command carries the room's identifier, while the entries hold its record number; 0 here
  // means no such room, and both commands refuse it.
  const TNumeroArticle salle = r->Numero(TIdentifiant(std::int32_t(valeur)));
  switch (code) {
    case CM_CREER_ACCES_LIMITE: {
      std::uint8_t nature = 0;
      std::string_view texte;
      // The nature byte comes before the text in the parameters, and the reads must keep that
      // order. If either is missing, nothing is created.
      if (!lecteur.Octet(nature) || !lecteur.ChaineCourte(texte)) return false;
      if (salle.Valeur == 0 || !MaitreDeLaSalle(salle)) return false;
      return CreerAccesLimite(salle, nature, texte).Valeur != 0;
    }
    case CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE:
      // True when the room exists, whatever it held.
      if (salle.Valeur == 0 || !MaitreDeLaSalle(salle)) return false;
      SupprimerAccesLimitesRessource(salle);
      return true;
    default:
      return false;
  }
}

TModuleProtectionRessource& InstallerModuleProtectionRessource(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleProtectionRessource>(contexte);
  TModuleProtectionRessource& protections = *module;
  contexte.Modules[kGenreTableProtectionRessource] = std::move(module);
  protections.EnregistrerExecuteur();
  // The resources module must already be in the context, or the cascade is not registered. The
  // callback looks this module up at each deletion and does nothing when it is not installed.
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    r->AjouterCascadeSuppression(kGenreTableProtectionRessource, [](TNumeroArticle ressource) {
      if (TModuleProtectionRessource* p = ModuleProtectionRessource()) p->SupprimerAccesLimitesRessource(ressource);
    });
  return protections;
}

TModuleProtectionRessource* ModuleProtectionRessource() {
  return ModulePlanning<TModuleProtectionRessource>(kGenreTableProtectionRessource);
}
