#pragma once
// The functional rights of the planning: the 256-bit right set that a user
// group carries, read as 42 named booleans, and the rights of the user a
// request runs for, which the table routines check before they change data.
//
// Nothing is cached: every check recomputes the rights from the users base,
// so a change of a group's rights applies to the next check.
#include <array>
#include <cstdint>

#include "network/users/BaseUtilisateurs.h"

// The booleans, by position.
enum : std::size_t {
  DF_UsageExclusif = 0,
  DF_CreerSupprimerCoursAncien = 1,
  DF_ReserverSallesCreationCours = 2,
  DF_ChercherSallesCoursExistants = 3,
  DF_GererSallesCoursProteges = 4,
  DF_ConsulterEnseignants = 5,
  DF_ConsulterOccupationEnseignants = 6,
  DF_ConsulterCours = 7,
  DF_ServicesParMatiere = 8,
  DF_ServicesParEnseignant = 9,
  DF_ServicesParDiplome = 10,
  DF_ServicesParSalle = 11,
  DF_CreerMatieres = 12,
  DF_SupprimerMatieres = 13,
  DF_ModifierMatieres = 14,
  DF_CreerEnseignants = 15,
  DF_SupprimerEnseignants = 16,
  DF_ModifierEnseignants = 17,
  DF_CreerDiplomes = 18,
  DF_SupprimerDiplomes = 19,
  DF_ModifierDiplomes = 20,
  DF_CreerTDEtOptions = 21,
  DF_SupprimerTDEtOptions = 22,
  DF_ModifierTDEtOptions = 23,
  DF_CreerEtudiants = 24,
  DF_SupprimerEtudiants = 25,
  DF_ModifierEtudiants = 26,
  DF_CreerSalles = 27,
  DF_SupprimerSalles = 28,
  DF_ModifierSalles = 29,
  DF_CreerCours = 30,
  DF_SupprimerCours = 31,
  DF_ModifierCours = 32,
  DF_PlacementAutomatique = 33,
  DF_RepartirSalles = 34,
  DF_ActiverServiceWeb = 35,
  DF_VoirReservationsSalles = 36,
  DF_EnvoyerMessages = 37,
  DF_CreerCursusModules = 38,
  DF_SupprimerCursusModules = 39,
  DF_ModifierCursusModules = 40,
  DF_DispositionCourante = 41,
  DF_Nombre = 42,
};

// 42 one-byte booleans, in the order above.
using TypeDroitsFonctionnels = std::array<std::uint8_t, DF_Nombre>;

// The bit of the right set that each boolean maps to.
extern const std::array<std::uint8_t, DF_Nombre> kBitsDroitsFonctionnels;
// The bit that marks a set written in the current layout.
inline constexpr std::uint32_t kBitDispositionCourante = 54;

// Bits 1 to 33 and 50 to 54; bits 50 to 54 and 100 to 103.
TypeEnsembleDroits MasqueModification();
TypeEnsembleDroits MasqueConsultation();

// The set of the bits of the true booleans.
TypeEnsembleDroits DroitsEnEnsemble(const TypeDroitsFonctionnels& droits);
// Completes a set of the older layout (without the marker bit) with the rights
// that layout did not have yet; a set with the marker is left as it is.
void MettreAJourEnsemble(TypeEnsembleDroits& ensemble);
// Upgrades a copy of the set, then reads each boolean from its bit.
TypeDroitsFonctionnels EnsembleEnDroits(TypeEnsembleDroits ensemble);

// The rights a group gives: its set, upgraded first, then cut to the mask of
// its kind (modification mask for kinds administration and modification,
// consultation mask for any other), so that no stored set, old or new, gives
// a consultation group a right that changes data. A null group (no users
// base) counts as a modification group holding rights 1 to 255.
TypeDroitsFonctionnels DroitsGroupe(const TypeGroupeUtilisateurs* groupe);

// The rights of the current group record of the base (null: no base).
TypeDroitsFonctionnels DroitsProfilCourant(TBaseUtilisateurs* base);
// The rights of the group that applies to the current user record on a
// profile: for the supervisor, the group named after the administration
// label (else the modification mask); for anyone else, the group of the
// user's assignment on that profile, and no right at all without one (a user
// whose assignment was withdrawn, or the guest, gains nothing). The cursors
// of the groups and assignments tables are restored.
TypeDroitsFonctionnels DroitsProfilUtilisateur(TBaseUtilisateurs& base, std::int32_t profil);

// Who a request runs for.
struct TIdentiteDroits {
  String CodeUtilisateur;            // empty when no user is named
  bool AdministrateurLocal = false;  // the server's own administrator, named explicitly
  // The kind of program the request came from (TypeGenreProcess); 0 unknown.
  std::uint8_t GenreProcessus = 0;
};

// The rights of that requester on a profile: the local administrator gets the
// modification mask; an empty code gets no right; a code unknown to the base
// gets the consultation rights; a known user, those of its group. The users
// table's cursor is restored.
TypeDroitsFonctionnels DroitsUtilisateur(TBaseUtilisateurs* base, const TIdentiteDroits& qui, std::int32_t profil);

// What the rights need of the server's session layers: who the current
// request runs for, and the controller through which a group is changed. The
// server session and the controller connection provide it; until one is
// registered, nobody has any right and nothing can be stored.
class ISessionDroits {
 public:
  virtual ~ISessionDroits() = default;
  virtual TIdentiteDroits IdentiteCourante() = 0;
  // The same without the kind of program (left 0), which the rights do not
  // use: a server finds the kind by looking the connection up, a cost the
  // rights, asked at every change, need not pay.
  virtual TIdentiteDroits IdentiteSansGenre() {
    TIdentiteDroits qui = IdentiteCourante();
    qui.GenreProcessus = 0;
    return qui;
  }
  // Sends the group to the controller and answers its verdict; the local
  // table changes only when the controller sends the group back.
  virtual bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& groupe) = 0;
};

// The process's session for the rights (not owned); null to unregister.
void DefinirSessionDroits(ISessionDroits* session);
ISessionDroits* SessionDroits();

// The rights of the user the current request runs for, on the served profile.
TypeDroitsFonctionnels DroitsUtilisateurConnecte();
// Sends the current group record of the process's users base with its set
// replaced by these booleans; the record held locally is left as it is.
bool EnregistrerDroitsProfilCourant(const TypeDroitsFonctionnels& droits);

// One accessor per right that the server's own table routines check.
bool DroitUsageExclusif();
bool DroitGererSallesCoursProteges();
bool DroitCreerMatieres();
bool DroitSupprimerMatieres();
bool DroitModifierMatieres();
bool DroitCreerEnseignants();
bool DroitSupprimerEnseignants();
bool DroitModifierEnseignants();
bool DroitCreerDiplomes();
bool DroitSupprimerDiplomes();
bool DroitModifierDiplomes();
bool DroitCreerTDEtOptions();
bool DroitSupprimerTDEtOptions();
bool DroitModifierTDEtOptions();
bool DroitCreerEtudiants();
bool DroitSupprimerEtudiants();
bool DroitModifierEtudiants();
bool DroitCreerSalles();
bool DroitSupprimerSalles();
bool DroitModifierSalles();
bool DroitCreerCours();
bool DroitSupprimerCours();
bool DroitModifierCours();
bool DroitCreerCursusModules();
bool DroitSupprimerCursusModules();
bool DroitModifierCursusModules();

// --- the rights that a change asks of its requester

// What a change does to a record.
enum class TActionDroit : std::uint8_t { Creer, Modifier, Supprimer };

// The right that changing a resource of a genre asks, by its place among the
// booleans; DF_Nombre for a genre that no right covers. Teachers and groups
// (genres 0 and 1) share the teachers' rights, classes (2) have theirs,
// parts of classes (3 and 4) the tutorial groups' and options', rooms (5)
// theirs.
std::size_t PositionDroitSurGenre(std::uint8_t genre, TActionDroit action);
// Whether those rights (by default the connected user's) hold that right;
// False for a genre that no right covers.
bool DroitSurGenre(const TypeDroitsFonctionnels& droits, std::uint8_t genre, TActionDroit action);
bool DroitSurGenre(std::uint8_t genre, TActionDroit action);
// The modify right of what a family of that kind groups: subjects 14,
// teachers 17, classes and parts 20, students 26, rooms 29, cursus and
// modules 40; DF_Nombre for another kind.
std::size_t PositionDroitSurFamille(std::uint8_t genreFamille);
bool DroitSurFamille(const TypeDroitsFonctionnels& droits, std::uint8_t genreFamille);

// Whether the requester is an administrator of the served profile, or the
// server itself (outside a client's request, or its own administrator).
bool EstAdministrateur();

// Whether the change about to begin is one that a client asked for itself:
// a client's request is running and no command is in progress yet. The
// commands a granted command runs for its own needs (its cascades) are not
// checked again.
bool ChangementDemandeParClient();

// Whether those rights hold any right that changes data (the booleans 0 to
// 4, 12 to 35 and 37 to 40). A consultation group never does, nor a
// modification group whose rights were all taken away.
bool DetientDroitDeModification(const TypeDroitsFonctionnels& droits);
