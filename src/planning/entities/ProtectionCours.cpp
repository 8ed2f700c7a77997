/*
 * Decides who may change a course whose access mode is set, and keeps the list of users and groups
 * allowed to. A check starts from the current course, lets open courses, administrators and the
 * owner through, then looks in the list of the father course, first for the user and then for the
 * user's group. Client commands enter by ExecuterAutreCommande, which turns identifiers into
 * record numbers and tests the requester before the table changes. The checks read the current
 * records of the courses' and resources' tables, so a caller positions those first. Installing the
 * module also ties the entries to their course's deletion.
 */
#include "planning/entities/ProtectionCours.h"

#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/RelationParenteCours.h"

namespace {

using A = TArticleProtectionCours;

// Positions in the d.Champs list of Construire, which the file layout refers to: the two orders
// must stay the same.
enum : std::uint8_t { ChampCours, ChampGenre, ChampNom };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "ProtectionCours";
  d.Module = MC_ProtectionCours;
  d.Genre = kGenreTableProtectionCours;
  d.Extension = ".PRC";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Cours), TGenreChamp::Reference, 0, kGenreTableCours},
      {offsetof(A, GenreAcces), TGenreChamp::Octet},
      {offsetof(A, NomAcces), TGenreChamp::ChaineCourte, 32},
  };
  d.Cles = {
      {1,
       true,
       {{offsetof(A, Cours), 4, &ComparerCardinaux},
        {offsetof(A, GenreAcces), 1, &ComparerOctets},
        {offsetof(A, NomAcces), sizeof(TShortString<32>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // In the file the course reference takes bytes 0 to 3, the kind byte 4, and the name with its
  // length byte 5 to 37, within a form of 40 bytes.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeProtectionCours, {{0, ChampCours}, {4, ChampGenre}, {5, ChampNom}}}};
  // The workers check who may change a course's list; the deletion of
  // every entry asks an administrator.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Propre},
      {0x0301, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0302, TGenreCommande::Propre},
  };
  d.DroitSansLigne = kDroitAdministrateur;
  return d;
}

// Null when the courses' module is not installed; callers test for it.
TModuleCours* Cours(TContextePlanning& contexte) {
  return ModulePlanning<TModuleCours>(contexte, kGenreTableCours);
}

}  // namespace

const TDescriptionTable& DescriptionProtectionCours() {
  static const TDescriptionTable description = Construire();
  return description;
}

// A deletion passes without a look at the course, so an entry can still be removed once its course
// has gone.
bool TModuleProtectionCours::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif genre) const {
  // An entry of a course that is gone is not read.
  if (genre == GM_Suppression) return true;
  return reinterpret_cast<A*>(article)->Cours != 0;
}

// The key is built in the table's own record buffer, which is why the position is saved before the
// buffer is cleared. Zeroing it leaves nothing of the former record beside the three key fields.
bool TModuleProtectionCours::Chercher(std::uint32_t cours, std::uint8_t genre, std::string_view nom) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  A& a = *reinterpret_cast<A*>(table);
  std::memset(&a, 0, sizeof a);
  a.Cours = cours;
  a.GenreAcces = genre;
  a.NomAcces.Affecter(nom);
  return XiRechercher(table, 1) > 0 && StatutXi == 1;
}

// The tests run from the widest permission to the narrowest, and the first that holds answers. For
// example, a user who is neither administrator nor owner and has no entry of kind 1 is still
// allowed when the group found for that user has an entry of kind 0.
bool TModuleProtectionCours::UtilisateurAutoriseCours(std::uint8_t genre, std::string_view nom) {
  TModuleCours* cours = Cours(Contexte());
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0) return true;
  // Entries are stored cut to 32 characters by AjouterAccesCours, so a longer name is cut the same
  // way before it is compared.
  if (nom.size() > 32) nom = nom.substr(0, 32);
  // Mode, owner and parentage are read here from the course current on entry, before the move to
  // its father.
  const TArticleCours& c = cours->ArticleCourant();
  if (c.ModeAcces == 0) return true;
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  // A group, kind 0, skips the administrator and owner tests: both apply to a user code.
  if (genre == 1 && base && base->TableUtilisateurs()) {
    const TPositionSauvee utilisateurs(base->TableUtilisateurs());
    if (base->UtilisateurAdminDuServeurCourant(String(nom), NumeroProfilServeurCourant())) return true;
  }
  if (genre == 1 && c.Proprietaire.Vue() == nom) return true;
  TCurseurSauve gardeCours(cours);
  // The father's list counts for its children.
  if (c.Parente == kCoursFils)
    if (IFamillesCours* familles = cours->Familles) familles->AllerAuCoursPere();
  // Read after the move, so that a child is looked up under its father's number, the one its
  // entries carry.
  const std::uint32_t tete = cours->NumeroCourant().Valeur;
  if (Chercher(tete, genre, nom)) return true;
  if (genre != 1 || !base || !base->TableUtilisateurs()) return false;
  const TPositionSauvee utilisateurs(base->TableUtilisateurs());
  const TPositionSauvee groupes(base->TableGroupesUtilisateurs());
  const TPositionSauvee affectations(base->TableAffectationsUtilisateurs());
  // The user is found first, then the assignment for the served profile; the group read below
  // depends on both searches having succeeded.
  if (!base->ChercherUtilisateurParCode(String(nom)) ||
      !base->ChercherAffectationUtilisateurCourant(NumeroProfilServeurCourant()))
    return false;
  return Chercher(tete, 0, base->GroupeCourant().Nom.Vue());
}

bool TModuleProtectionCours::CoursProtege() {
  // Outside a client's request the server's own administrator acts.
  if (ContexteRequete().CodeRequeteCourante == 0) return false;
  return !UtilisateurAutoriseCours(1, ContexteRequete().CodeUtilisateurCourant.Vue());
}

namespace {
// The current resource of the resources' table: its number when it is a room.
TNumeroArticle SalleCourante() {
  // Number 0 stands for no module, no current resource or a resource that is not a room; the
  // callers then judge by the course alone.
  TModuleRessource* r = ModuleRessource();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0 || r->ArticleCourant().Genre != GR_Salle)
    return TNumeroArticle();
  return r->NumeroCourant();
}
}  // namespace

// A protected room refuses even when the course is open. With an unprotected room, a protected
// course still passes for a user who holds the right to manage the rooms of protected courses.
bool TModuleProtectionCours::CoursNonProtege() {
  const TNumeroArticle salle = SalleCourante();
  if (salle.Valeur == 0) return !CoursProtege();
  if (RessourcesProtegees && RessourcesProtegees->RessourceProtegee(salle)) return false;
  return !(CoursProtege() && !DroitGererSallesCoursProteges());
}

// Unlike CoursNonProtege, the course is tested first: with a protected room and an open course
// this answers True where CoursNonProtege answers False. When both are protected, both answer
// False.
bool TModuleProtectionCours::RessourceCoursNonProtegee() {
  const TNumeroArticle salle = SalleCourante();
  if (salle.Valeur == 0) return !CoursProtege();
  if (!CoursProtege()) return true;
  const bool salleVerrouillee = RessourcesProtegees && RessourcesProtegees->RessourceProtegee(salle);
  return !(salleVerrouillee || !DroitGererSallesCoursProteges());
}

// The resource is made current for the time of the test, because SalleCourante reads it from
// there. A resource that cannot be reached is not reported as protected.
bool TModuleProtectionCours::RessourceCoursProtegee(TNumeroArticle ressource) {
  TModuleRessource* r = ModuleRessource();
  if (!r || !r->Table()) return false;
  TCurseurSauve garde(r);
  return r->AllerARessource(ressource) && !RessourceCoursNonProtegee();
}

bool TModuleProtectionCours::MaitreDuCours(TNumeroArticle numero) {
  if (!ChangementDemandeParClient() || EstAdministrateur()) return true;
  TModuleCours* cours = Cours(Contexte());
  if (!cours || !cours->Table()) return false;
  // The course is read into a copy by its number, so the current course does not move.
  TArticleCours c{};
  if (!XiLireArticle(cours->Table(), numero.Valeur, &c)) return false;
  return c.Proprietaire.Vue() == ContexteRequete().CodeUtilisateurCourant.Vue();
}

// A reply goes out on success and on failure alike; only a missing table or courses' module
// returns without one. An absent course or a refused insertion gives result 0 and an identifier of
// zeros.
bool TModuleProtectionCours::AjouterAccesCours(TNumeroArticle numero, std::uint8_t genre, std::string_view nom) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours(Contexte());
  if (!table || !cours) return false;
  if (nom.size() > 32) nom = nom.substr(0, 32);
  TCommandeEnCours enCours(CM_AJOUTER_ACCES_COURS);
  bool resultat = false;
  ViderArticle();
  if (cours->Table() && numero.Valeur != 0 && XiArticleExiste(cours->Table(), numero.Valeur)) {
    A& a = *reinterpret_cast<A*>(table);
    a.Cours = numero.Valeur;
    a.GenreAcces = genre;
    a.NomAcces.Affecter(nom);
    resultat = Inserer();
    if (!resultat) ViderArticle();
  }
  std::uint8_t identifiant[4] = {};
  // Numero is the first field of the record, so its first four bytes are the new entry's
  // identifier.
  if (resultat) std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_AJOUTER_ACCES_COURS, resultat ? 1 : 0, identifiant, false);
  return resultat;
}

bool TModuleProtectionCours::SupprimerAccesCoursCourant() {
  TCommandeEnCours enCours(CM_SUPPRIMER_ACCES_COURS);
  return Effacer();
}

bool TModuleProtectionCours::SupprimerAccesCours(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!table || numero.Valeur == 0 || !XiArticleExiste(table, numero.Valeur)) return false;
  TCurseurSauve garde(this);
  XiAccederArticle(table, numero.Valeur);
  return SupprimerAccesCoursCourant();
}

void TModuleProtectionCours::SupprimerTousAccesCours() {
  TCommandeEnCours enCours(CM_SUPPRIMER_TOUS_ACCES_COURS);
  // Returning False keeps the walk going; True would stop it after the first entry.
  Parcourir([this] {
    SupprimerAccesCoursCourant();
    return false;
  });
}

// The entries' numbers are gathered before the action runs, since the action may delete the
// current entry and disturb a walk in progress. Each one is checked again before use, and the
// first action that returns True ends the walk.
bool TModuleProtectionCours::ParcourirAccesCoursCourant(const std::function<bool()>& action) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours(Contexte());
  if (!table || !cours || !cours->Table()) return false;
  const std::uint32_t numero = cours->NumeroCourant().Valeur;
  std::vector<std::uint32_t> entrees;
  Parcourir([&] {
    if (ArticleCourant().Cours == numero) entrees.push_back(NumeroCourant().Valeur);
    return false;
  });
  TCurseurSauve garde(this);
  for (std::uint32_t e : entrees)
    if (XiArticleExiste(table, e) && XiAccederArticle(table, e) && action()) return true;
  return false;
}

// The course is made current because ParcourirAccesCoursCourant takes its number from there; the
// entries must therefore go while the course can still be reached.
bool TModuleProtectionCours::SupprimerAccesCoursNumero(TNumeroArticle numero) {
  TModuleCours* cours = Cours(Contexte());
  if (!cours || !cours->Table()) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_ACCES_COURS_NUMERO);
  TCurseurSauve garde(cours);
  if (!cours->AllerACours(numero)) return false;
  ParcourirAccesCoursCourant([this] {
    SupprimerAccesCoursCourant();
    return false;
  });
  return false;
}

bool TModuleProtectionCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TModuleCours* cours = Cours(Contexte());
  if (!Table() || !cours) return false;
  // The value's meaning depends on the command: a course's identifier for an addition or a
  // deletion by course, an entry's identifier for a single deletion, which ignores this number.
  const TNumeroArticle numeroCours = cours->Numero(TIdentifiant(std::int32_t(valeur)));
  switch (code) {
    case CM_AJOUTER_ACCES_COURS: {
      std::uint8_t genre = 0;
      std::string_view nom;
      if (!lecteur.Octet(genre) || !lecteur.ChaineCourte(nom)) return false;
      if (numeroCours.Valeur == 0 || !MaitreDuCours(numeroCours)) return false;
      return AjouterAccesCours(numeroCours, genre, nom);
    }
    case CM_SUPPRIMER_ACCES_COURS: {
      const TNumeroArticle entree = Numero(TIdentifiant(std::int32_t(valeur)));
      if (entree.Valeur == 0) return false;
      // The right to delete an entry is that of its course. Zeroed first, the copy names course 0
      // if the read fails.
      A a{};
      XiLireArticle(Table(), entree.Valeur, &a);
      if (!MaitreDuCours(TNumeroArticle(a.Cours))) return false;
      return SupprimerAccesCours(entree);
    }
    case CM_SUPPRIMER_TOUS_ACCES_COURS:
      // No owner test here: the command's description already asks for the administrator's right.
      SupprimerTousAccesCours();
      return true;
    case CM_SUPPRIMER_ACCES_COURS_NUMERO:
      if (numeroCours.Valeur != 0 && MaitreDuCours(numeroCours)) SupprimerAccesCoursNumero(numeroCours);
      return false;
  }
  return false;
}

// The context owns the module, and the reference returned is valid until
// RetirerModuleProtectionCours. The courses' module must be installed before this one, or the
// cascade is not registered.
TModuleProtectionCours& InstallerModuleProtectionCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleProtectionCours>(contexte);
  TModuleProtectionCours& protections = *module;
  contexte.Modules[kGenreTableProtectionCours] = std::move(module);
  protections.EnregistrerExecuteur();
  TContextePlanning* c = &contexte;
  if (TModuleCours* cours = Cours(contexte))
    // A course deleted takes its entries along.
    cours->AjouterCascadeSuppression(kGenreTableProtectionCours, [c](TNumeroArticle n) {
      // The module is looked up at each deletion instead of being captured, so the cascade holds
      // no pointer to a module that may have been removed.
      if (auto* m = ModulePlanning<TModuleProtectionCours>(*c, kGenreTableProtectionCours))
        m->SupprimerAccesCoursNumero(n);
    });
  return protections;
}

// The cascade and the executor are withdrawn before the module is destroyed, so that neither can
// call it afterwards.
void RetirerModuleProtectionCours(TContextePlanning& contexte) {
  if (TModuleCours* cours = Cours(contexte)) cours->RetirerCascadeSuppression(kGenreTableProtectionCours);
  contexte.Commandes.EnregistrerExecuteur(MC_ProtectionCours, nullptr);
  contexte.Modules[kGenreTableProtectionCours].reset();
}

TModuleProtectionCours* ModuleProtectionCours() {
  return ModulePlanning<TModuleProtectionCours>(kGenreTableProtectionCours);
}
