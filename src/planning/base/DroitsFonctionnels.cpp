/*
 * Works out what the requester of a change may do and answers the checks made on it. A user group
 * stores its rights as a set of numbered bits, which is upgraded to the current layout, masked by
 * the kind of group and turned into an array indexed by the DF_ positions. The session gives the
 * requester's identity, the users base leads from the code to a group through the served profile,
 * and the result is retained per code. The searches work through the tables' current records, so
 * the user must be found before the profile, and the group before its rights are read.
 */
#include "planning/base/DroitsFonctionnels.h"

#include <cstring>
#include <unordered_map>

#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"

// Indexed by DF_ position, each entry gives the bit that stores this right in a group's set:
// position 5 is bit 100. Both conversions below read it, so an entry out of step with the DF_
// order would swap rights when reading and when saving.
const std::array<std::uint8_t, DF_Nombre> kBitsDroitsFonctionnels = {
    1,  2,  3,  4,  5,  100, 102, 101, 50, 51, 52, 53, 6,  7,  8,  9,  10, 11, 12, 13,  14,
    15, 16, 17, 18, 19, 20,  21,  22,  23, 24, 25, 26, 27, 33, 28, 103, 29, 30, 31, 32, 54,
};

namespace {

TypeEnsembleDroits Vide() {
  TypeEnsembleDroits e;
  std::memset(&e, 0, sizeof e);
  return e;
}

void AjouterPlage(TypeEnsembleDroits& e, std::uint32_t premier, std::uint32_t dernier) {
  // The 32-bit counter can go past 255, so a range ending at 255, as DroitsGroupe asks for,
  // terminates.
  for (std::uint32_t n = premier; n <= dernier; ++n) e.Ajouter(n);
}

TypeEnsembleDroits Intersection(const TypeEnsembleDroits& a, const TypeEnsembleDroits& b) {
  TypeEnsembleDroits r;
  for (std::size_t i = 0; i < sizeof r.Octets; ++i) r.Octets[i] = std::uint8_t(a.Octets[i] & b.Octets[i]);
  return r;
}

// Returns a reference to the pointer so that DefinirSessionDroits can replace it. The session is
// not owned: it must outlive its use here or be replaced by null first.
ISessionDroits*& Session() {
  static ISessionDroits* session = nullptr;
  return session;
}


bool Droit(std::size_t position) { return DroitsUtilisateurConnecte()[position] != 0; }

}  // namespace

TypeEnsembleDroits MasqueModification() {
  TypeEnsembleDroits e = Vide();
  AjouterPlage(e, 1, 33);
  AjouterPlage(e, 50, 54);
  return e;
}

TypeEnsembleDroits MasqueConsultation() {
  TypeEnsembleDroits e = Vide();
  AjouterPlage(e, 50, 54);
  AjouterPlage(e, 100, 103);
  return e;
}

TypeEnsembleDroits DroitsEnEnsemble(const TypeDroitsFonctionnels& droits) {
  TypeEnsembleDroits e = Vide();
  for (std::size_t i = 0; i < DF_Nombre; ++i)
    if (droits[i]) e.Ajouter(kBitsDroitsFonctionnels[i]);
  return e;
}

// The marker bit makes the upgrade run once per set; a set that carries it is left as it is, so
// rights withdrawn since are not granted again. An unmarked set holding just bit 1 gains 6 to 23,
// 26, 30 to 32 and 103, then 27 and 33, but not 24 and 25, which depend on bit 2.
void MettreAJourEnsemble(TypeEnsembleDroits& e) {
  if (e.Contient(kBitDispositionCourante)) return;
  AjouterPlage(e, 6, 23);
  e.Ajouter(26);
  AjouterPlage(e, 30, 32);
  e.Ajouter(103);
  e.Ajouter(kBitDispositionCourante);
  if (e.Contient(1)) {
    e.Ajouter(27);
    e.Ajouter(33);
  }
  if (e.Contient(2)) {
    e.Ajouter(24);
    e.Ajouter(25);
  }
}

// The set is taken by value, so the upgrade does not reach the caller's copy.
TypeDroitsFonctionnels EnsembleEnDroits(TypeEnsembleDroits e) {
  MettreAJourEnsemble(e);
  TypeDroitsFonctionnels droits{};
  for (std::size_t i = 0; i < DF_Nombre; ++i) droits[i] = e.Contient(kBitsDroitsFonctionnels[i]) ? 1 : 0;
  return droits;
}

TypeDroitsFonctionnels DroitsGroupe(const TypeGroupeUtilisateurs* groupe) {
  TypeEnsembleDroits e = Vide();
  if (groupe) {
    e = groupe->Droits;
  } else {
    // No group at all stands for full rights: bits 1 to 255 are set, and the modification mask
    // then applies.
    AjouterPlage(e, 1, 255);
  }
  // The upgrade comes before the mask: done after it, it would add the
  // create, delete and modify rights back into a consultation group's set.
  MettreAJourEnsemble(e);
  // A group kind other than these two takes the consultation mask.
  const bool modification = !groupe || groupe->Genre == GU_Administration || groupe->Genre == GU_Modification;
  return EnsembleEnDroits(Intersection(e, modification ? MasqueModification() : MasqueConsultation()));
}

// Reads the group that is current in the groups table, so the caller must have searched for it.
// Record number 0 means no current group and gives no rights, whereas a null base is treated as
// the null group of DroitsGroupe.
TypeDroitsFonctionnels DroitsProfilCourant(TBaseUtilisateurs* base) {
  if (!base) return DroitsGroupe(nullptr);
  if (XiNumeroCourant(base->TableGroupesUtilisateurs()) == 0) return TypeDroitsFonctionnels{};
  return DroitsGroupe(&base->GroupeCourant());
}

// Works on the current user record, which DroitsUtilisateur has just found. A supervisor needs no
// assignment to the profile; another user without one gets no rights.
TypeDroitsFonctionnels DroitsProfilUtilisateur(TBaseUtilisateurs& base, std::int32_t profil) {
  // The searches below change which group and assignment are current. These two objects live until
  // the return value has been computed from the current group.
  const TPositionSauvee groupes(base.TableGroupesUtilisateurs());
  const TPositionSauvee affectations(base.TableAffectationsUtilisateurs());
  if (base.UtilisateurEstSuperviseur()) {
    if (base.ChercherGroupeUtilisateursParNom(LibellesGroupes().LibelleGroupeAdministration))
      return DroitsProfilCourant(&base);
    // A supervisor keeps the modification rights even when the administration group cannot be
    // found by its name.
    return EnsembleEnDroits(MasqueModification());
  }
  if (base.ChercherAffectationUtilisateurCourant(profil)) return DroitsProfilCourant(&base);
  return TypeDroitsFonctionnels{};
}

// The order of the cases matters: a local administrator is answered before the code is looked at,
// and an empty code gets nothing even without a users base. A code that cannot be checked, for
// want of a base or of a matching user, starts from the consultation mask.
TypeDroitsFonctionnels DroitsUtilisateur(TBaseUtilisateurs* base, const TIdentiteDroits& qui, std::int32_t profil) {
  if (qui.AdministrateurLocal) return EnsembleEnDroits(MasqueModification());
  if (qui.CodeUtilisateur.empty()) return TypeDroitsFonctionnels{};
  if (!base) return EnsembleEnDroits(MasqueConsultation());
  const TPositionSauvee utilisateurs(base->TableUtilisateurs());
  if (!base->ChercherUtilisateurParCode(qui.CodeUtilisateur)) return EnsembleEnDroits(MasqueConsultation());
  return DroitsProfilUtilisateur(*base, profil);
}

void DefinirSessionDroits(ISessionDroits* session) { Session() = session; }
ISessionDroits* SessionDroits() { return Session(); }

namespace {

// The rights worked out for each requester, checked several times in every
// change a client makes; they stand as long as the users base, the served
// profile and the requester's code do (any change of a user, group, profile
// or assignment gives the base a new generation, which drops them all).
struct TDroitsRetenus {
  const TBaseUtilisateurs* Base = nullptr;
  std::uint64_t Generation = 0;
  std::int32_t Profil = 0;
  // Keyed by user code alone, which is enough because the three fields above hold for the whole
  // map.
  std::unordered_map<String, TypeDroitsFonctionnels> ParCode;
};

TDroitsRetenus& Retenus() {
  static TDroitsRetenus retenus;
  return retenus;
}

}  // namespace

// Without a session no right is held. Otherwise the first check for a code goes through the users
// base and later ones find the retained array, until the base, its generation or the served
// profile changes.
TypeDroitsFonctionnels DroitsUtilisateurConnecte() {
  ISessionDroits* session = Session();
  if (!session) return TypeDroitsFonctionnels{};
  const std::int32_t profil = ContextePlanningExiste() ? NumeroProfilServeurCourant() : 0;
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  const TIdentiteDroits qui = session->IdentiteSansGenre();
  // Those answers ask nothing of the users base.
  if (!base || qui.AdministrateurLocal || qui.CodeUtilisateur.empty()) return DroitsUtilisateur(base, qui, profil);
  TDroitsRetenus& retenus = Retenus();
  // One difference empties the whole map: when the served profile goes from 1 to 2, rights worked
  // out under 1 are dropped for every code.
  if (retenus.Base != base || retenus.Generation != base->Generation() || retenus.Profil != profil) {
    retenus.ParCode.clear();
    retenus.Base = base;
    retenus.Generation = base->Generation();
    retenus.Profil = profil;
  }
  if (const auto i = retenus.ParCode.find(qui.CodeUtilisateur); i != retenus.ParCode.end()) return i->second;
  const TypeDroitsFonctionnels droits = DroitsUtilisateur(base, qui, profil);
  // Kept only when the base did not change while they were worked out.
  if (base->Generation() == retenus.Generation) retenus.ParCode.emplace(qui.CodeUtilisateur, droits);
  return droits;
}

// Changes the group that is current in the groups table, so the caller must have positioned it.
// Answers false without a session, a base or a current group, else what the session answers.
bool EnregistrerDroitsProfilCourant(const TypeDroitsFonctionnels& droits) {
  ISessionDroits* session = Session();
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!session || !base || XiNumeroCourant(base->TableGroupesUtilisateurs()) == 0) return false;
  // Works on a copy, in which the rights alone are replaced; the change itself is left to the
  // session.
  TypeGroupeUtilisateurs groupe = base->GroupeCourant();
  groupe.Droits = DroitsEnEnsemble(droits);
  return session->ModifierGroupeUtilisateurs(groupe);
}

// This and the checks that follow each read one position of the connected requester's rights, so
// they all answer false when there is no session.
bool DroitUsageExclusif() { return Droit(DF_UsageExclusif); }
bool DroitGererSallesCoursProteges() { return Droit(DF_GererSallesCoursProteges); }
bool DroitCreerMatieres() { return Droit(DF_CreerMatieres); }
bool DroitSupprimerMatieres() { return Droit(DF_SupprimerMatieres); }
bool DroitModifierMatieres() { return Droit(DF_ModifierMatieres); }
bool DroitCreerEnseignants() { return Droit(DF_CreerEnseignants); }
bool DroitSupprimerEnseignants() { return Droit(DF_SupprimerEnseignants); }
bool DroitModifierEnseignants() { return Droit(DF_ModifierEnseignants); }
bool DroitCreerDiplomes() { return Droit(DF_CreerDiplomes); }
bool DroitSupprimerDiplomes() { return Droit(DF_SupprimerDiplomes); }
bool DroitModifierDiplomes() { return Droit(DF_ModifierDiplomes); }
bool DroitCreerTDEtOptions() { return Droit(DF_CreerTDEtOptions); }
bool DroitSupprimerTDEtOptions() { return Droit(DF_SupprimerTDEtOptions); }
bool DroitModifierTDEtOptions() { return Droit(DF_ModifierTDEtOptions); }
bool DroitCreerEtudiants() { return Droit(DF_CreerEtudiants); }
bool DroitSupprimerEtudiants() { return Droit(DF_SupprimerEtudiants); }
bool DroitModifierEtudiants() { return Droit(DF_ModifierEtudiants); }
bool DroitCreerSalles() { return Droit(DF_CreerSalles); }
bool DroitSupprimerSalles() { return Droit(DF_SupprimerSalles); }
bool DroitModifierSalles() { return Droit(DF_ModifierSalles); }
bool DroitCreerCours() { return Droit(DF_CreerCours); }
bool DroitSupprimerCours() { return Droit(DF_SupprimerCours); }
bool DroitModifierCours() { return Droit(DF_ModifierCours); }
bool DroitCreerCursusModules() { return Droit(DF_CreerCursusModules); }
bool DroitSupprimerCursusModules() { return Droit(DF_SupprimerCursusModules); }
bool DroitModifierCursusModules() { return Droit(DF_ModifierCursusModules); }

// --- the rights that a change asks of its requester

std::size_t PositionDroitSurGenre(std::uint8_t genre, TActionDroit action) {
  const auto choisir = [action](std::size_t creer, std::size_t modifier, std::size_t supprimer) {
    switch (action) {
      case TActionDroit::Creer: return creer;
      case TActionDroit::Modifier: return modifier;
      case TActionDroit::Supprimer: return supprimer;
    }
    // Reached for a value outside the three actions; DF_Nombre, one past the last position, means
    // that no right matches.
    return std::size_t(DF_Nombre);
  };
  // Deleting kind 1, a group, asks for DF_SupprimerEnseignants, the same right as for a teacher.
  switch (genre) {
    case 0:  // teachers
    case 1:  // groups
      return choisir(DF_CreerEnseignants, DF_ModifierEnseignants, DF_SupprimerEnseignants);
    case 2:  // classes
      return choisir(DF_CreerDiplomes, DF_ModifierDiplomes, DF_SupprimerDiplomes);
    case 3:  // the parts of a named partition
    case 4:  // the parts of the unnamed partition
      return choisir(DF_CreerTDEtOptions, DF_ModifierTDEtOptions, DF_SupprimerTDEtOptions);
    case 5:  // rooms
      return choisir(DF_CreerSalles, DF_ModifierSalles, DF_SupprimerSalles);
    default:
      return DF_Nombre;
  }
}

bool DroitSurGenre(const TypeDroitsFonctionnels& droits, std::uint8_t genre, TActionDroit action) {
  const std::size_t position = PositionDroitSurGenre(genre, action);
  // The bound is tested first since DF_Nombre is not a valid index. A kind with no right of its
  // own, such as 9, is thus refused.
  return position < DF_Nombre && droits[position] != 0;
}

bool DroitSurGenre(std::uint8_t genre, TActionDroit action) {
  return DroitSurGenre(DroitsUtilisateurConnecte(), genre, action);
}

// Family kinds are numbered apart from the resource kinds above: 3 is students here but the parts
// of a partition there, so the two numbers cannot be exchanged. Every family kind asks for a
// modify right, whatever the action.
std::size_t PositionDroitSurFamille(std::uint8_t genreFamille) {
  switch (genreFamille) {
    case 0: return DF_ModifierMatieres;
    case 1: return DF_ModifierEnseignants;
    case 2: return DF_ModifierDiplomes;
    case 3: return DF_ModifierEtudiants;
    case 4: return DF_ModifierSalles;
    case 5:
    case 6: return DF_ModifierCursusModules;
    default: return DF_Nombre;
  }
}

bool DroitSurFamille(const TypeDroitsFonctionnels& droits, std::uint8_t genreFamille) {
  const std::size_t position = PositionDroitSurFamille(genreFamille);
  return position < DF_Nombre && droits[position] != 0;
}

// Unlike the rights above, this answer is not retained: the users base is asked at each call.
// Within a request, a missing session, base or user code answers false.
bool EstAdministrateur() {
  // Outside a client's request the server's own administrator acts.
  if (ContexteRequete().CodeRequeteCourante == 0) return true;
  ISessionDroits* session = Session();
  if (!session) return false;
  const TIdentiteDroits qui = session->IdentiteSansGenre();
  if (qui.AdministrateurLocal) return true;
  // A client: an administrator of the profile this server serves.
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base || qui.CodeUtilisateur.empty()) return false;
  const std::int32_t profil = ContextePlanningExiste() ? NumeroProfilServeurCourant() : 0;
  const TPositionSauvee utilisateurs(base->TableUtilisateurs());
  const TPositionSauvee groupes(base->TableGroupesUtilisateurs());
  const TPositionSauvee affectations(base->TableAffectationsUtilisateurs());
  return base->UtilisateurAdminDuServeurCourant(qui.CodeUtilisateur, profil);
}

// True for a change that comes straight from a request. Once a command is in progress the answer
// is false, so changes that a command makes in turn do not count as asked by the client.
bool ChangementDemandeParClient() {
  return ContexteRequete().CodeRequeteCourante != 0 && NombreCodesCommandeEnCours() == 0;
}

// Tests three inclusive ranges of DF_ positions; a right outside them does not count. The ranges
// follow the order of the DF_ values, so a value inserted between two bounds becomes a
// modification right here.
bool DetientDroitDeModification(const TypeDroitsFonctionnels& droits) {
  for (std::size_t i = DF_UsageExclusif; i <= DF_GererSallesCoursProteges; ++i)
    if (droits[i]) return true;
  for (std::size_t i = DF_CreerMatieres; i <= DF_ActiverServiceWeb; ++i)
    if (droits[i]) return true;
  for (std::size_t i = DF_EnvoyerMessages; i <= DF_ModifierCursusModules; ++i)
    if (droits[i]) return true;
  return false;
}
