#pragma once
// The server's copy of the users base that the controller holds: users,
// user groups, server profiles and assignments, each in a fixed-record table
// of the engine, the password of each user, the handlers told of every change,
// the role tests and the password check.
//
// Invariants, between any two calls:
//  1. The four tables exist from construction to destruction (a table being
//     created again is freed and made anew in the same call).
//  2. Every user record names in MotDePasse a password object of the store,
//     which that record alone owns; the store holds no object no record names.
//  3. An assignment stored names an existing group and user, and when its
//     group is of kind administration, a user with AdministrateurPotentiel.
//     (Later deletions of groups or users are the controller's to follow up.)
//  4. A user whose code is "SPR" or who is administrator of some profile keeps
//     AdministrateurPotentiel through every local modification.
//
// States of a table: filled (Present of no weight), marked (every Present
// cleared, records being received set it again), then swept back to filled.
//
// Only the changes of this class touch the tables; callers read the current
// records and walk the tables through the walks below, which save and restore
// the cursor.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "database/TableXi.h"
#include "kernel/coding/Codage.h"
#include "network/transport/BaseUtilisateursTransport.h"
#include "network/objects/GenreModif.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "network/transport/ReglagesBaseUtilisateurs.h"

// Outcome of a password check.
enum : std::int32_t {
  VMP_Succes = 0,
  VMP_UtilisateurInconnu = 1,
  VMP_MotDePasseErrone = 2,
};

// Keys of the four tables.
enum : std::int32_t {
  CLE_UTILISATEUR_NUMERO = 1,
  CLE_UTILISATEUR_CODE = 2,
  CLE_UTILISATEUR_NOM = 3,
  CLE_UTILISATEUR_TEXTE = 4,
  CLE_UTILISATEUR_LOGIN = 5,
  CLE_GROUPE_NOM = 1,
  CLE_GROUPE_GENRE = 2,
  CLE_GROUPE_NUMERO = 3,
  CLE_PROFIL_NOM = 1,
  CLE_PROFIL_NUMERO = 2,
  CLE_PROFIL_PORT = 3,
  CLE_PROFIL_SERVICE = 4,
  CLE_AFFECTATION_NUMERO = 1,
  CLE_AFFECTATION_PROFIL_UTILISATEUR = 2,
  CLE_AFFECTATION_GROUPE = 3,
  CLE_AFFECTATION_UTILISATEUR = 4,
};

// A list of change handlers of one table. A handler is named by its owner
// (the object whose method it is): removing takes out the first entry of that
// owner and keeps the others in order; an owner never added changes nothing.
template <class Article>
class TListeNotifications {
 public:
  // Called with the kind of change, the number of the record, and the
  // table's current record, or null for a deletion.
  using Routine = std::function<void(TypeGenreModif, std::int32_t, const Article*)>;

  void Ajouter(const void* proprietaire, Routine routine) {
    entrees_.push_back({proprietaire, std::move(routine)});
  }
  void Retirer(const void* proprietaire) {
    for (auto i = entrees_.begin(); i != entrees_.end(); ++i)
      if (i->Proprietaire == proprietaire) {
        entrees_.erase(i);
        return;
      }
  }
  std::size_t Nombre() const { return entrees_.size(); }
  // A handler may add or remove handlers: the call goes to the list as it was.
  void Notifier(TypeGenreModif genre, std::int32_t numero, const Article* article) const {
    const auto copie = entrees_;
    for (const auto& e : copie) e.Appel(genre, numero, article);
  }

 private:
  struct Entree {
    const void* Proprietaire;
    Routine Appel;
  };
  std::vector<Entree> entrees_;
};

// Display labels of the three kinds of group, read once the translations are
// loaded (the module start-up reads them).
struct TLibellesGroupes {
  String LibelleGroupeAdministration;
  String LibelleGroupeModification;
  String LibelleGroupeConsultation;
};
const TLibellesGroupes& LibellesGroupes();
void LireLibellesGroupes();

class TBaseUtilisateurs : public IBaseUtilisateursTransport {
 public:
  TBaseUtilisateurs();
  ~TBaseUtilisateurs() override;
  TBaseUtilisateurs(const TBaseUtilisateurs&) = delete;
  TBaseUtilisateurs& operator=(const TBaseUtilisateurs&) = delete;

  // Changes at every change of a record or of a table, to a value that no
  // users base of the process has had before: what is worked out from the
  // tables may be kept as long as it stays the same.
  std::uint64_t Generation() const { return generation_; }

  // --- Tables: handles and current records
  TypeTableXi TableUtilisateurs() const { return utilisateurs_; }
  TypeTableXi TableGroupesUtilisateurs() const { return groupes_; }
  TypeTableXi TableProfilServeur() const { return profils_; }
  TypeTableXi TableAffectationsUtilisateurs() const { return affectations_; }
  TypeUtilisateur& UtilisateurCourant() { return *reinterpret_cast<TypeUtilisateur*>(utilisateurs_); }
  TypeGroupeUtilisateurs& GroupeCourant() { return *reinterpret_cast<TypeGroupeUtilisateurs*>(groupes_); }
  TypeProfilServeur& ProfilCourant() { return *reinterpret_cast<TypeProfilServeur*>(profils_); }
  TypeAffectationUtilisateur& AffectationCourante() {
    return *reinterpret_cast<TypeAffectationUtilisateur*>(affectations_);
  }
  // Each table freed with its records and created empty again.
  void CreerTableUtilisateurs();
  void CreerTableGroupesUtilisateurs();
  void CreerTableProfilServeur();
  void CreerTableAffectationsUtilisateurs();

  // The password object of a user record, null when it has none.
  const TMotDePasse* MotDePasse(const TypeUtilisateur& utilisateur) const;

  // --- Change handlers
  TListeNotifications<TypeUtilisateur> NotificationsUtilisateurs;
  TListeNotifications<TypeGroupeUtilisateurs> NotificationsGroupesUtilisateurs;
  TListeNotifications<TypeProfilServeur> NotificationsProfilsServeurs;
  TListeNotifications<TypeAffectationUtilisateur> NotificationsAffectationsUtilisateurs;

  // --- Lookups: each makes the record found current and answers whether it
  // was found.
  bool ChercherUtilisateur(std::int32_t numero);
  bool ChercherUtilisateurParCode(const String& code);
  bool ChercherUtilisateurParLogin(const String& login);
  bool TrouverGroupeUtilisateurs(std::int32_t numero);
  bool ChercherGroupeUtilisateursParNom(const String& nom);
  bool ChercherProfilServeur(std::int32_t numero);
  bool ChercherProfilServeurParNom(const String& nom);
  bool ChercherAffectation(std::int32_t numero);
  // The assignment of a user on a profile.
  bool ChercherAffectationProfilUtilisateur(std::int32_t profil, std::int32_t utilisateur);

  // --- Local changes, driven by the controller's records and orders
  // The image becomes the record with a new password object holding
  // `codeMotDePasse` (a coded text).
  bool InsererUtilisateur(const TypeUtilisateur& image, const String& codeMotDePasse);
  bool InsererUtilisateur(const TypeUtilisateur& image, const TMotDePasse& motDePasse) {
    return InsererUtilisateur(image, motDePasse.Code());
  }
  bool ModifierUtilisateurLocal(const TypeUtilisateur& image, const String& codeMotDePasse);
  bool ModifierUtilisateurLocal(const TypeUtilisateur& image, const TMotDePasse& motDePasse) {
    return ModifierUtilisateurLocal(image, motDePasse.Code());
  }
  bool SupprimerUtilisateurCourant();
  bool InsererGroupeUtilisateurs(const TypeGroupeUtilisateurs& image);
  bool ModifierGroupeUtilisateursLocal(const TypeGroupeUtilisateurs& image);
  bool SupprimerGroupeUtilisateursCourant();
  bool InsererProfilServeur(const TypeProfilServeur& image);
  bool ModifierProfilServeurLocal(const TypeProfilServeur& image);
  bool SupprimerProfilServeurCourant();
  bool InsererAffectation(const TypeAffectationUtilisateur& image);
  bool ModifierAffectationLocale(const TypeAffectationUtilisateur& image);
  bool SupprimerAffectationCourante();

  // --- Mark and sweep (the profiles have no Present flag: the controller
  // sends them whole into an emptied table), and emptying; each deletion is
  // announced.
  void MarquerUtilisateurs();
  void BalayerUtilisateurs();
  void MarquerGroupesUtilisateurs();
  void BalayerGroupesUtilisateurs();
  void MarquerAffectations();
  void BalayerAffectations();
  void SupprimerUtilisateurs();
  void SupprimerGroupesUtilisateurs();
  void SupprimerProfilsServeurs();
  void SupprimerAffectations();

  // --- Walks, for every reader of the tables (the session that sends the
  // users base to a client walks groups, users and assignments this way).
  // Record-number order; each record is made current and handed to the
  // routine until it answers True; the answer is the last one; the table's
  // cursor is restored afterwards.
  bool ParcourirUtilisateurs(const std::function<bool(const TypeUtilisateur&)>& routine);
  bool ParcourirGroupesUtilisateurs(const std::function<bool(const TypeGroupeUtilisateurs&)>& routine);
  bool ParcourirProfilsServeurs(const std::function<bool(const TypeProfilServeur&)>& routine);
  bool ParcourirAffectations(const std::function<bool(const TypeAffectationUtilisateur&)>& routine);
  // The assignments of one profile, in user order.
  bool ParcourirAffectationsProfil(std::int32_t profil,
                                   const std::function<bool(const TypeAffectationUtilisateur&)>& routine);

  // --- Role tests on the current user record
  bool UtilisateurEstSuperviseur();
  bool UtilisateurEstInvite();
  bool UtilisateurAdminDuProfil(std::int32_t profil);
  bool UtilisateurAffecteAuProfil(std::int32_t profil);
  bool UtilisateurAdminDUnProfil();
  bool UtilisateurAffecte();
  bool UtilisateurAdministrateurPotentiel();
  // Administrator of the profile this server runs: the planning layer keeps
  // its number (NumeroProfilServeurCourant), which the caller passes. The
  // profile must exist, even for the supervisor, so that a server whose
  // profile was deleted grants nobody its administration.
  bool UtilisateurAdminDuServeurCourant(std::int32_t profilServi);
  // The user of that code made current, then the test above.
  bool UtilisateurAdminDuServeurCourant(const String& code, std::int32_t profilServi);
  // Every user may ask for a change: the rights and the login status decide
  // what it may change.
  bool UtilisateurPeutModifier() const { return true; }
  // Makes current the group that applies to the current user on a profile
  // (and the assignment, for anyone but the supervisor).
  bool ChercherAffectationUtilisateurCourant(std::int32_t profil);
  // The first group of kind administration in record order (remembered).
  bool ChercherGroupeAdministrateur();
  // Tests on the current group.
  bool GroupeCourantEstAdmin();
  bool GroupeCourantNonAffecte();

  // --- Passwords
  // Finds the user by code; out: VMP_Succes, VMP_UtilisateurInconnu or
  // VMP_MotDePasseErrone. The typed password must equal the stored one
  // exactly; a stored empty-password marker matches only an empty typed
  // password.
  bool VerifierMotDePasse(const String& code, const String& motDePasse, std::int32_t& resultat);
  bool EstMotDePasseVide(const String& codeMotDePasse) const;

  // --- What the transports ask
  bool LibererProfilServeurServi(std::int32_t profil) override;
  void ViderProfilsServeurs() override;
  void PreparerInfosUtilisateurs() override;
  void TerminerInfosUtilisateurs() override;

 private:
  std::uint32_t NouveauMotDePasse(const String& code);
  void LibererMotDePasse(std::uint32_t poignee);
  bool Chercher(TypeTableXi table, std::int32_t cle);
  // The image inserted as a new record and announced; on a refusal the
  // table's buffer is cleared.
  template <class Article>
  bool Inserer(TypeTableXi table, const Article& article, const TListeNotifications<Article>& notifications);
  // The current record, changed in the buffer, written back and made current
  // again; on success `apres` runs, then the change is announced.
  template <class Article, class Apres>
  bool Reecrire(TypeTableXi table, std::uint32_t numeroArticle, const TListeNotifications<Article>& notifications,
                Apres apres);
  // The current record deleted; on success `apres` runs, then the deletion
  // is announced.
  template <class Article, class Apres>
  bool SupprimerCourant(TypeTableXi table, const TListeNotifications<Article>& notifications, Apres apres);
  template <class Article>
  bool Parcourir(TypeTableXi table, std::int32_t cle, const std::function<bool(const Article&)>& routine);
  template <class Article>
  void Marquer(TypeTableXi table);
  bool AffectationAdmise(const TypeAffectationUtilisateur& affectation);

  TypeTableXi utilisateurs_ = nullptr;
  TypeTableXi groupes_ = nullptr;
  TypeTableXi profils_ = nullptr;
  TypeTableXi affectations_ = nullptr;
  // Password objects by handle - 1; a free slot is null.
  std::vector<std::unique_ptr<TMotDePasse>> motsDePasse_;
  // Record number of the administrator group, 0 when not searched yet.
  std::uint32_t groupeAdministrateur_ = 0;
  std::uint64_t generation_ = 0;
  void Changer();
};

// The process's users base: created empty by the module start-up, freed at
// its end; null outside.
TBaseUtilisateurs* BaseUtilisateursProcessus();
void CreerBaseUtilisateurs();
void LibererBaseUtilisateurs();
