/*
 * Keeps users, user groups, server profiles and assignments in four in-memory tables, with a store
 * of password objects beside them, and answers role and login questions from them. Each table
 * handle is also its record buffer: a lookup writes the key there, searches, and leaves the found
 * record current for the next call, so the role tests depend on which user is current. Changes to
 * single records pass through Inserer, Reecrire and SupprimerCourant, which notify the listeners
 * only after the engine has accepted them. A full refresh calls PreparerInfosUtilisateurs, then
 * inserts or updates records, then calls TerminerInfosUtilisateurs.
 */
#include "network/users/BaseUtilisateurs.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "kernel/values/Comparaisons.h"

namespace {

// Built on first use, so no other static object's initialisation order matters.
TLibellesGroupes& Libelles() {
  static TLibellesGroupes libelles;
  return libelles;
}

// Holds null until CreerBaseUtilisateurs runs and again after LibererBaseUtilisateurs.
std::unique_ptr<TBaseUtilisateurs>& BaseDuProcessus() {
  static std::unique_ptr<TBaseUtilisateurs> base;
  return base;
}

// A length byte above the field's capacity, from a damaged or hostile image,
// would make the key comparisons read past the field.
template <std::size_t N>
void Borner(TShortString<N>& s) {
  // For the three-character code, a length byte of 200 becomes 3; the characters themselves stay
  // as received.
  if (s.Longueur > N) s.Longueur = std::uint8_t(N);
}

void Borner(TypeUtilisateur& a) {
  Borner(a.Nom);
  Borner(a.Code);
  Borner(a.Login);
  Borner(a.TexteLibre);
}
void Borner(TypeGroupeUtilisateurs& a) { Borner(a.Nom); }
void Borner(TypeProfilServeur& a) {
  Borner(a.Nom);
  Borner(a.Port);
  Borner(a.FichierBase);
  Borner(a.NomHote);
}

bool CodeEst(const TypeCodeUtilisateur& code, const char* valeur) { return code.Vue() == valeur; }


}  // namespace

const TLibellesGroupes& LibellesGroupes() { return Libelles(); }

// Overwrites the shared labels in place, so a reference already obtained from LibellesGroupes
// shows the new texts.
void LireLibellesGroupes() {
  Libelles().LibelleGroupeAdministration = TraduireCle("GroupeUtilisateursAdministration");
  Libelles().LibelleGroupeModification = TraduireCle("GroupeUtilisateursModification");
  Libelles().LibelleGroupeConsultation = TraduireCle("GroupeUtilisateursConsultation");
}

TBaseUtilisateurs* BaseUtilisateursProcessus() { return BaseDuProcessus().get(); }

void CreerBaseUtilisateurs() {
  // The new base is complete before the assignment destroys a former one; pointers obtained
  // earlier from BaseUtilisateursProcessus are then dangling and must be fetched again.
  BaseDuProcessus() = std::make_unique<TBaseUtilisateurs>();
  LireLibellesGroupes();
}

void LibererBaseUtilisateurs() { BaseDuProcessus().reset(); }

// ---------------------------------------------------------------------------
// Defaults

void InitialiserUtilisateur(TypeUtilisateur& u) {
  // Zeroing also leaves the password handle at 0, which MotDePasse answers with null.
  std::memset(&u, 0, sizeof u);
  u.AdministrateurPotentiel = 1;
  u.Present = 1;
}

void InitialiserGroupeUtilisateurs(TypeGroupeUtilisateurs& g) {
  std::memset(&g, 0, sizeof g);
  g.Genre = GU_Modification;
  // Starts at 1, so right 0 stays clear: the first byte of the set ends as 0xFE and the 31 others
  // as 0xFF.
  for (std::uint32_t n = 1; n < 256; ++n) g.Droits.Ajouter(n);
  // 15 minutes; DeconnexionAutomatique beside it stays 0.
  g.DelaiDeconnexion = 900;
  g.Present = 1;
}

void InitialiserProfilServeur(TypeProfilServeur& p) {
  std::memset(&p, 0, sizeof p);
  p.Drapeaux374[0] = 1;
  p.Drapeaux374[1] = 1;
  p.Drapeau656 = 1;
}

void InitialiserAffectation(TypeAffectationUtilisateur& a) {
  std::memset(&a, 0, sizeof a);
  a.Present = 1;
}

// ---------------------------------------------------------------------------
// Tables

TBaseUtilisateurs::TBaseUtilisateurs() {
  CreerTableUtilisateurs();
  CreerTableGroupesUtilisateurs();
  CreerTableProfilServeur();
  CreerTableAffectationsUtilisateurs();
}

TBaseUtilisateurs::~TBaseUtilisateurs() {
  XiDetruireTable(affectations_);
  XiDetruireTable(profils_);
  XiDetruireTable(groupes_);
  XiDetruireTable(utilisateurs_);
}

// The counter belongs to the process, not to one base, so a base that replaces another does not
// repeat its generation numbers. Relaxed order is enough because only the uniqueness of the number
// matters. Callers renew it before they try a change, so a refused change renews it too.
void TBaseUtilisateurs::Changer() {
  static std::atomic<std::uint64_t> suivante{1};
  generation_ = suivante.fetch_add(1, std::memory_order_relaxed);
}

void TBaseUtilisateurs::CreerTableUtilisateurs() {
  Changer();
  // A handle already set means the method is being used to replace the table, which empties it
  // without notifying anyone.
  if (utilisateurs_) XiDetruireTable(utilisateurs_);
  // The handles held by the user records are positions in this store, so both have to be emptied
  // together.
  motsDePasse_.clear();
  XiCreerTable(utilisateurs_, 0, sizeof(TypeUtilisateur), 5);
  using U = TypeUtilisateur;
  TypeTableXi t = utilisateurs_;
  XiDefinirCle(t, CLE_UTILISATEUR_NUMERO, true, {{offsetof(U, Numero), 4, &ComparerCardinaux}});
  // The key covers the length byte as well as the characters: 1 + 3 = 4 here, and likewise 33, 21
  // and 31 for the longer fields. A change of a field's capacity must be carried over to its key.
  XiDefinirCle(t, CLE_UTILISATEUR_CODE, true, {{offsetof(U, Code), 4, &ComparerChainesCourtes}});
  XiDefinirCle(t, CLE_UTILISATEUR_NOM, false, {{offsetof(U, Nom), 33, &ComparerChainesCourtes}});
  XiDefinirCle(t, CLE_UTILISATEUR_TEXTE, false, {{offsetof(U, TexteLibre), 21, &ComparerChainesCourtes}});
  XiDefinirCle(t, CLE_UTILISATEUR_LOGIN, true, {{offsetof(U, Login), 31, &ComparerChainesCourtes}});
}

void TBaseUtilisateurs::CreerTableGroupesUtilisateurs() {
  Changer();
  if (groupes_) XiDetruireTable(groupes_);
  // The remembered number designates a record of the table just destroyed.
  groupeAdministrateur_ = 0;
  XiCreerTable(groupes_, 0, sizeof(TypeGroupeUtilisateurs), 3);
  using G = TypeGroupeUtilisateurs;
  TypeTableXi t = groupes_;
  XiDefinirCle(t, CLE_GROUPE_NOM, true, {{offsetof(G, Nom), 33, &ComparerChainesCourtes}});
  XiDefinirCle(t, CLE_GROUPE_GENRE, false, {{offsetof(G, Genre), 1, &ComparerOctets}});
  XiDefinirCle(t, CLE_GROUPE_NUMERO, true, {{offsetof(G, Numero), 4, &ComparerCardinaux}});
}

void TBaseUtilisateurs::CreerTableProfilServeur() {
  Changer();
  if (profils_) XiDetruireTable(profils_);
  XiCreerTable(profils_, 0, sizeof(TypeProfilServeur), 4);
  using P = TypeProfilServeur;
  TypeTableXi t = profils_;
  XiDefinirCle(t, CLE_PROFIL_NOM, true, {{offsetof(P, Nom), 33, &ComparerChainesCourtes}});
  XiDefinirCle(t, CLE_PROFIL_NUMERO, true, {{offsetof(P, Numero), 4, &ComparerCardinaux}});
  XiDefinirCle(t, CLE_PROFIL_PORT, true, {{offsetof(P, Port), 31, &ComparerChainesCourtes}});
  // Both bytes use the inverse comparer, so profiles in service come before the others, and within
  // each set those whose planning is loaded come first.
  XiDefinirCle(t, CLE_PROFIL_SERVICE, false,
               {{offsetof(P, BaseEnService), 1, &ComparerOctetsInverse},
                {offsetof(P, PlanningCharge), 1, &ComparerOctetsInverse}});
}

void TBaseUtilisateurs::CreerTableAffectationsUtilisateurs() {
  Changer();
  if (affectations_) XiDetruireTable(affectations_);
  XiCreerTable(affectations_, 0, sizeof(TypeAffectationUtilisateur), 4);
  using A = TypeAffectationUtilisateur;
  TypeTableXi t = affectations_;
  XiDefinirCle(t, CLE_AFFECTATION_NUMERO, true, {{offsetof(A, Numero), 4, &ComparerCardinaux}});
  // The profile is the leading part, so the assignments of one profile lie side by side in this
  // order; a search needs both fields filled.
  XiDefinirCle(t, CLE_AFFECTATION_PROFIL_UTILISATEUR, true,
               {{offsetof(A, ProfilServeur), 4, &ComparerCardinaux}, {offsetof(A, Utilisateur), 4, &ComparerCardinaux}});
  XiDefinirCle(t, CLE_AFFECTATION_GROUPE, false, {{offsetof(A, GroupeUtilisateurs), 4, &ComparerCardinaux}});
  XiDefinirCle(t, CLE_AFFECTATION_UTILISATEUR, false, {{offsetof(A, Utilisateur), 4, &ComparerCardinaux}});
}

// ---------------------------------------------------------------------------
// Password store

std::uint32_t TBaseUtilisateurs::NouveauMotDePasse(const String& code) {
  // A handle is a position plus one, which leaves 0 free to mean none. The first empty slot is
  // reused before the store grows: with handles 1 and 3 in use and 2 freed, the next one is 2.
  auto mot = std::make_unique<TMotDePasse>(TVierge{});
  mot->SetCode(code);
  for (std::size_t i = 0; i < motsDePasse_.size(); ++i)
    if (!motsDePasse_[i]) {
      motsDePasse_[i] = std::move(mot);
      return std::uint32_t(i + 1);
    }
  motsDePasse_.push_back(std::move(mot));
  return std::uint32_t(motsDePasse_.size());
}

void TBaseUtilisateurs::LibererMotDePasse(std::uint32_t poignee) {
  // Empties the slot without erasing it, since erasing would shift the handles held by the users
  // after it. Handle 0 and handles past the end are ignored.
  if (poignee >= 1 && poignee <= motsDePasse_.size()) motsDePasse_[poignee - 1].reset();
}

const TMotDePasse* TBaseUtilisateurs::MotDePasse(const TypeUtilisateur& u) const {
  // Null is the answer for handle 0, for one out of range and for a freed slot, so callers must
  // test it. The store keeps ownership of the object.
  if (u.MotDePasse < 1 || u.MotDePasse > motsDePasse_.size()) return nullptr;
  return motsDePasse_[u.MotDePasse - 1].get();
}

// ---------------------------------------------------------------------------
// Lookups

bool TBaseUtilisateurs::Chercher(TypeTableXi table, std::int32_t cle) {
  // StatutXi is shared by the engine's calls, so it is read right after the search, before another
  // call can change it; 1 alone counts as found.
  XiRechercher(table, cle);
  return StatutXi == 1;
}

bool TBaseUtilisateurs::ChercherUtilisateur(std::int32_t numero) {
  // Writing the key overwrites that field of whatever record was in the buffer, so a caller must
  // first copy anything it still needs from it. The same holds for the lookups below.
  UtilisateurCourant().Numero = numero;
  return Chercher(utilisateurs_, CLE_UTILISATEUR_NUMERO);
}

bool TBaseUtilisateurs::ChercherUtilisateurParCode(const String& code) {
  UtilisateurCourant().Code = code;
  return Chercher(utilisateurs_, CLE_UTILISATEUR_CODE);
}

bool TBaseUtilisateurs::ChercherUtilisateurParLogin(const String& login) {
  UtilisateurCourant().Login = login;
  return Chercher(utilisateurs_, CLE_UTILISATEUR_LOGIN);
}

bool TBaseUtilisateurs::TrouverGroupeUtilisateurs(std::int32_t numero) {
  GroupeCourant().Numero = numero;
  return Chercher(groupes_, CLE_GROUPE_NUMERO);
}

bool TBaseUtilisateurs::ChercherGroupeUtilisateursParNom(const String& nom) {
  GroupeCourant().Nom = nom;
  return Chercher(groupes_, CLE_GROUPE_NOM);
}

bool TBaseUtilisateurs::ChercherProfilServeur(std::int32_t numero) {
  // The key is written through the handle itself, so a null one has to be turned away first.
  if (!profils_) return false;
  ProfilCourant().Numero = numero;
  return Chercher(profils_, CLE_PROFIL_NUMERO);
}

bool TBaseUtilisateurs::ChercherProfilServeurParNom(const String& nom) {
  ProfilCourant().Nom = nom;
  return Chercher(profils_, CLE_PROFIL_NOM);
}

bool TBaseUtilisateurs::ChercherAffectation(std::int32_t numero) {
  AffectationCourante().Numero = numero;
  return Chercher(affectations_, CLE_AFFECTATION_NUMERO);
}

bool TBaseUtilisateurs::ChercherAffectationProfilUtilisateur(std::int32_t profil, std::int32_t utilisateur) {
  // Both halves of the key are set, or the search would combine one of them with a value left over
  // from an earlier record.
  AffectationCourante().ProfilServeur = profil;
  AffectationCourante().Utilisateur = utilisateur;
  return Chercher(affectations_, CLE_AFFECTATION_PROFIL_UTILISATEUR);
}

// ---------------------------------------------------------------------------
// Changes shared by the four tables

template <class Article>
bool TBaseUtilisateurs::Inserer(TypeTableXi table, const Article& article,
                                const TListeNotifications<Article>& notifications) {
  // The handle points at the record buffer, so filling this reference is what prepares the
  // insertion.
  Article& courant = *reinterpret_cast<Article*>(table);
  courant = article;
  Changer();
  if (!XiInserer(table)) {
    // A refused record is wiped from the buffer so that it cannot be taken for a stored one.
    std::memset(&courant, 0, sizeof(Article));
    return false;
  }
  // Listeners receive the live buffer, not a copy: its content lasts only until the table is next
  // moved or searched.
  notifications.Notifier(GM_Creation, article.Numero, &courant);
  return true;
}

// Expects the caller to have edited the buffer of record numeroArticle already. After an accepted
// update it runs apres first and notifies second, so that listeners find the accompanying state,
// such as a new password, already in place.
template <class Article, class Apres>
bool TBaseUtilisateurs::Reecrire(TypeTableXi table, std::uint32_t numeroArticle,
                                 const TListeNotifications<Article>& notifications, Apres apres) {
  // The buffer is read back either way: a refused update leaves the stored record current.
  Changer();
  const bool fait = XiModifier(table);
  XiAccederArticle(table, numeroArticle);
  if (!fait) return false;
  apres();
  const Article& courant = *reinterpret_cast<const Article*>(table);
  notifications.Notifier(GM_Modification, courant.Numero, &courant);
  return true;
}

// Works on the current record only, and answers False when there is none. The routine apres runs
// once the deletion is accepted and before the listeners hear of it.
template <class Article, class Apres>
bool TBaseUtilisateurs::SupprimerCourant(TypeTableXi table, const TListeNotifications<Article>& notifications,
                                         Apres apres) {
  if (XiNumeroCourant(table) == 0) return false;
  // Copied before the deletion, because the buffer can no longer be relied on for it; listeners
  // get this number with a null record.
  const std::int32_t numero = reinterpret_cast<const Article*>(table)->Numero;
  Changer();
  if (!XiSupprimer(table)) return false;
  apres();
  notifications.Notifier(GM_Suppression, numero, nullptr);
  return true;
}

// ---------------------------------------------------------------------------
// Users

bool TBaseUtilisateurs::InsererUtilisateur(const TypeUtilisateur& image, const String& codeMotDePasse) {
  TypeUtilisateur article = image;
  Borner(article);
  // The handle in the received image means nothing in this store and is replaced. The object has
  // to exist before the insertion since the record carries its handle; a refused insertion gives
  // it back below.
  article.MotDePasse = NouveauMotDePasse(codeMotDePasse);
  if (Inserer(utilisateurs_, article, NotificationsUtilisateurs)) return true;
  LibererMotDePasse(article.MotDePasse);
  return false;
}

bool TBaseUtilisateurs::ModifierUtilisateurLocal(const TypeUtilisateur& image, const String& codeMotDePasse) {
  TypeUtilisateur recu = image;
  Borner(recu);
  if (!ChercherUtilisateur(recu.Numero)) return false;
  // Judged on the user as stored: an administrator keeps the flag whatever
  // the image says.
  const bool forcer = UtilisateurEstSuperviseur() || UtilisateurAdminDUnProfil();
  // The role tests move the profiles, assignments and groups but not the users table, so the user
  // found above is still current here.
  TypeUtilisateur& u = UtilisateurCourant();
  const std::uint32_t numeroArticle = XiNumeroCourant(utilisateurs_);
  // Copied field by field rather than as a whole, which would replace the stored password handle
  // with the one in the image.
  u.Nom = recu.Nom;
  u.Code = recu.Code;
  u.Login = recu.Login;
  u.MotDePasseModifiable = recu.MotDePasseModifiable;
  u.TexteLibre = recu.TexteLibre;
  u.Present = recu.Present;
  // For the supervisor, an image carrying 0 still stores 1; for a user who administers no profile,
  // 0 stays 0.
  u.AdministrateurPotentiel = (recu.AdministrateurPotentiel || forcer) ? 1 : 0;
  const std::uint32_t poignee = u.MotDePasse;
  return Reecrire(utilisateurs_, numeroArticle, NotificationsUtilisateurs, [&] {
    // Runs only after the record was accepted, so a refused update leaves the old password. A user
    // without a password object does not gain one here.
    if (poignee >= 1 && poignee <= motsDePasse_.size() && motsDePasse_[poignee - 1])
      motsDePasse_[poignee - 1]->SetCode(codeMotDePasse);
  });
}

bool TBaseUtilisateurs::SupprimerUtilisateurCourant() {
  // The handle is read while the record is still there, and its object is freed only if the
  // deletion succeeds.
  const std::uint32_t poignee = UtilisateurCourant().MotDePasse;
  return SupprimerCourant(utilisateurs_, NotificationsUtilisateurs, [&] { LibererMotDePasse(poignee); });
}

// ---------------------------------------------------------------------------
// User groups

bool TBaseUtilisateurs::InsererGroupeUtilisateurs(const TypeGroupeUtilisateurs& image) {
  TypeGroupeUtilisateurs article = image;
  Borner(article);
  return Inserer(groupes_, article, NotificationsGroupesUtilisateurs);
}

bool TBaseUtilisateurs::ModifierGroupeUtilisateursLocal(const TypeGroupeUtilisateurs& image) {
  TypeGroupeUtilisateurs recu = image;
  Borner(recu);
  if (!TrouverGroupeUtilisateurs(recu.Numero)) return false;
  const std::uint32_t numeroArticle = XiNumeroCourant(groupes_);
  TypeGroupeUtilisateurs& g = GroupeCourant();
  // The reserved bytes are not copied, so the stored ones remain.
  g.Nom = recu.Nom;
  g.Genre = recu.Genre;
  g.Droits = recu.Droits;
  g.DeconnexionAutomatique = recu.DeconnexionAutomatique;
  g.DelaiDeconnexion = recu.DelaiDeconnexion;
  g.Present = recu.Present;
  return Reecrire(groupes_, numeroArticle, NotificationsGroupesUtilisateurs, [] {});
}

bool TBaseUtilisateurs::SupprimerGroupeUtilisateursCourant() {
  // Forgotten before the deletion, so the remembered number cannot designate a record that is
  // gone. If the deletion is refused, the cost is one new search in ChercherGroupeAdministrateur.
  if (XiNumeroCourant(groupes_) == groupeAdministrateur_) groupeAdministrateur_ = 0;
  return SupprimerCourant(groupes_, NotificationsGroupesUtilisateurs, [] {});
}

// ---------------------------------------------------------------------------
// Server profiles

bool TBaseUtilisateurs::InsererProfilServeur(const TypeProfilServeur& image) {
  TypeProfilServeur article = image;
  Borner(article);
  return Inserer(profils_, article, NotificationsProfilsServeurs);
}

bool TBaseUtilisateurs::ModifierProfilServeurLocal(const TypeProfilServeur& image) {
  TypeProfilServeur recu = image;
  Borner(recu);
  if (!ChercherProfilServeur(recu.Numero)) return false;
  const std::uint32_t numeroArticle = XiNumeroCourant(profils_);
  // The whole image replaces the record, reserved areas included, unlike the field-by-field
  // updates of users and groups.
  ProfilCourant() = recu;
  return Reecrire(profils_, numeroArticle, NotificationsProfilsServeurs, [] {});
}

bool TBaseUtilisateurs::SupprimerProfilServeurCourant() {
  return SupprimerCourant(profils_, NotificationsProfilsServeurs, [] {});
}

// ---------------------------------------------------------------------------
// Assignments

bool TBaseUtilisateurs::AffectationAdmise(const TypeAffectationUtilisateur& a) {
  const TPositionSauvee g(groupes_);
  const TPositionSauvee u(utilisateurs_);
  // An assignment must name a group and a user already in their tables, so these have to be
  // inserted before it.
  if (!TrouverGroupeUtilisateurs(a.GroupeUtilisateurs) || !ChercherUtilisateur(a.Utilisateur)) return false;
  // Only an administration group asks for more: with the user's flag at 0, Genre 0 is refused
  // while Genre 1 or 2 is accepted. The answer is computed before the two position guards go out
  // of scope.
  return GroupeCourant().Genre != GU_Administration || UtilisateurCourant().AdministrateurPotentiel != 0;
}

bool TBaseUtilisateurs::InsererAffectation(const TypeAffectationUtilisateur& image) {
  // The image is inserted without Borner because an assignment has no text field.
  return AffectationAdmise(image) && Inserer(affectations_, image, NotificationsAffectationsUtilisateurs);
}

bool TBaseUtilisateurs::ModifierAffectationLocale(const TypeAffectationUtilisateur& image) {
  if (!AffectationAdmise(image)) return false;
  if (!ChercherAffectation(image.Numero)) return false;
  const std::uint32_t numeroArticle = XiNumeroCourant(affectations_);
  TypeAffectationUtilisateur& a = AffectationCourante();
  a.ProfilServeur = image.ProfilServeur;
  a.GroupeUtilisateurs = image.GroupeUtilisateurs;
  a.Utilisateur = image.Utilisateur;
  a.Present = image.Present;
  return Reecrire(affectations_, numeroArticle, NotificationsAffectationsUtilisateurs, [] {});
}

bool TBaseUtilisateurs::SupprimerAffectationCourante() {
  return SupprimerCourant(affectations_, NotificationsAffectationsUtilisateurs, [] {});
}

// ---------------------------------------------------------------------------
// Mark and sweep

template <class Article>
void TBaseUtilisateurs::Marquer(TypeTableXi table) {
  Changer();
  const TPositionSauvee sauvee(table);
  // Engine numbers are collected first and the records rewritten in a second pass, so the walk
  // does not advance through records that are being modified.
  std::vector<std::uint32_t> numeros;
  for (bool ok = XiAccederAuPremier(table, 0); ok && StatutXi > 0; ok = XiAccederAuSuivant(table, 0))
    numeros.push_back(XiNumeroCourant(table));
  for (std::uint32_t n : numeros)
    if (XiAccederArticle(table, n)) {
      // Rewritten without a notification: the mark is a passing state, and listeners hear later of
      // the records that are updated or swept.
      reinterpret_cast<Article*>(table)->Present = 0;
      XiModifier(table);
    }
}

void TBaseUtilisateurs::MarquerUtilisateurs() { Marquer<TypeUtilisateur>(utilisateurs_); }
void TBaseUtilisateurs::MarquerGroupesUtilisateurs() { Marquer<TypeGroupeUtilisateurs>(groupes_); }
void TBaseUtilisateurs::MarquerAffectations() { Marquer<TypeAffectationUtilisateur>(affectations_); }

// The walk makes each visited record current, which is the one the deletion acts on. A record
// inserted or updated with Present set since the marking survives; False lets the walk continue to
// the next.
void TBaseUtilisateurs::BalayerUtilisateurs() {
  ParcourirUtilisateurs([this](const TypeUtilisateur& u) {
    if (!u.Present) SupprimerUtilisateurCourant();
    return false;
  });
}

void TBaseUtilisateurs::BalayerGroupesUtilisateurs() {
  ParcourirGroupesUtilisateurs([this](const TypeGroupeUtilisateurs& g) {
    if (!g.Present) SupprimerGroupeUtilisateursCourant();
    return false;
  });
}

void TBaseUtilisateurs::BalayerAffectations() {
  ParcourirAffectations([this](const TypeAffectationUtilisateur& a) {
    if (!a.Present) SupprimerAffectationCourante();
    return false;
  });
}

// Deletes one by one instead of recreating the table, so that each removal is notified and frees
// its password object.
void TBaseUtilisateurs::SupprimerUtilisateurs() {
  ParcourirUtilisateurs([this](const TypeUtilisateur&) {
    SupprimerUtilisateurCourant();
    return false;
  });
}

void TBaseUtilisateurs::SupprimerGroupesUtilisateurs() {
  ParcourirGroupesUtilisateurs([this](const TypeGroupeUtilisateurs&) {
    SupprimerGroupeUtilisateursCourant();
    return false;
  });
}

// Notifies each removal, which ViderProfilsServeurs does not.
void TBaseUtilisateurs::SupprimerProfilsServeurs() {
  ParcourirProfilsServeurs([this](const TypeProfilServeur&) {
    SupprimerProfilServeurCourant();
    return false;
  });
}

void TBaseUtilisateurs::SupprimerAffectations() {
  ParcourirAffectations([this](const TypeAffectationUtilisateur&) {
    SupprimerAffectationCourante();
    return false;
  });
}

// ---------------------------------------------------------------------------
// Walks

template <class Article>
bool TBaseUtilisateurs::Parcourir(TypeTableXi table, std::int32_t cle,
                                  const std::function<bool(const Article&)>& routine) {
  // The routine sees the table's own buffer, so a lookup it makes in the same table changes the
  // record under its reference. It answers True to stop the walk and False to go on.
  return XiParcourirAvecContexte(
      table, cle, nullptr, [&](void*) { return routine(*reinterpret_cast<const Article*>(table)); }, nullptr, nullptr,
      true);
}

bool TBaseUtilisateurs::ParcourirUtilisateurs(const std::function<bool(const TypeUtilisateur&)>& routine) {
  return Parcourir(utilisateurs_, 0, routine);
}

bool TBaseUtilisateurs::ParcourirGroupesUtilisateurs(
    const std::function<bool(const TypeGroupeUtilisateurs&)>& routine) {
  return Parcourir(groupes_, 0, routine);
}

bool TBaseUtilisateurs::ParcourirProfilsServeurs(const std::function<bool(const TypeProfilServeur&)>& routine) {
  return Parcourir(profils_, 0, routine);
}

bool TBaseUtilisateurs::ParcourirAffectations(const std::function<bool(const TypeAffectationUtilisateur&)>& routine) {
  return Parcourir(affectations_, 0, routine);
}

bool TBaseUtilisateurs::ParcourirAffectationsProfil(
    std::int32_t profil, const std::function<bool(const TypeAffectationUtilisateur&)>& routine) {
  // Visits the whole table in profile and user order and skips the other profiles; their
  // assignments answer False, so they cannot end the walk.
  return Parcourir<TypeAffectationUtilisateur>(affectations_, CLE_AFFECTATION_PROFIL_UTILISATEUR,
                                               [&](const TypeAffectationUtilisateur& a) {
                                                 return a.ProfilServeur == profil && routine(a);
                                               });
}

// ---------------------------------------------------------------------------
// Role tests

bool TBaseUtilisateurs::UtilisateurEstSuperviseur() {
  // The buffer also serves as search key, so its Code says something about a user only while a
  // record is current.
  return XiNumeroCourant(utilisateurs_) != 0 && CodeEst(UtilisateurCourant().Code, kCodeSuperviseur);
}

bool TBaseUtilisateurs::UtilisateurEstInvite() {
  return XiNumeroCourant(utilisateurs_) != 0 && CodeEst(UtilisateurCourant().Code, kCodeInvite);
}

bool TBaseUtilisateurs::UtilisateurAdminDuProfil(std::int32_t profil) {
  if (XiNumeroCourant(utilisateurs_) == 0) return false;
  if (UtilisateurEstSuperviseur()) return true;
  // Tested before the assignments, so a guest is refused even when one of them names an
  // administration group.
  if (UtilisateurEstInvite()) return false;
  const TPositionSauvee a(affectations_);
  const TPositionSauvee g(groupes_);
  // Goes from the assignment of this profile and user to its group, then to the group's kind; a
  // missing link at any step answers False.
  return ChercherAffectationProfilUtilisateur(profil, UtilisateurCourant().Numero) &&
         TrouverGroupeUtilisateurs(AffectationCourante().GroupeUtilisateurs) &&
         GroupeCourant().Genre == GU_Administration;
}

bool TBaseUtilisateurs::UtilisateurAffecteAuProfil(std::int32_t profil) {
  if (XiNumeroCourant(utilisateurs_) == 0) return false;
  // The guest is accepted here for whatever profile is asked, whereas the administrator test
  // refuses it.
  if (UtilisateurEstSuperviseur() || UtilisateurEstInvite()) return true;
  const TPositionSauvee a(affectations_);
  return ChercherAffectationProfilUtilisateur(profil, UtilisateurCourant().Numero);
}

bool TBaseUtilisateurs::UtilisateurAdminDUnProfil() {
  if (XiNumeroCourant(utilisateurs_) == 0) return false;
  // The supervisor is accepted before the walk, hence even when there are no profiles at all.
  if (UtilisateurEstSuperviseur()) return true;
  return ParcourirProfilsServeurs(
      [this](const TypeProfilServeur& p) { return UtilisateurAdminDuProfil(p.Numero); });
}

bool TBaseUtilisateurs::UtilisateurAffecte() {
  if (XiNumeroCourant(utilisateurs_) == 0) return false;
  if (UtilisateurEstSuperviseur()) return true;
  const TPositionSauvee a(affectations_);
  // The user number is the whole key, so an assignment to whichever profile is enough. The guest
  // has no shortcut here and needs a real assignment.
  AffectationCourante().Utilisateur = UtilisateurCourant().Numero;
  return Chercher(affectations_, CLE_AFFECTATION_UTILISATEUR);
}

bool TBaseUtilisateurs::UtilisateurAdministrateurPotentiel() {
  return XiNumeroCourant(utilisateurs_) != 0 && UtilisateurCourant().AdministrateurPotentiel != 0;
}

bool TBaseUtilisateurs::UtilisateurAdminDuServeurCourant(std::int32_t profilServi) {
  {
    const TPositionSauvee p(profils_);
    // Without this check the supervisor would be accepted for a profile that does not exist, since
    // UtilisateurAdminDuProfil does not look the profile up.
    if (!ChercherProfilServeur(profilServi)) return false;
  }
  return UtilisateurAdminDuProfil(profilServi);
}

bool TBaseUtilisateurs::UtilisateurAdminDuServeurCourant(const String& code, std::int32_t profilServi) {
  // The role test judges the current user, so the search by code has to come first; the user found
  // stays current afterwards.
  return ChercherUtilisateurParCode(code) && UtilisateurAdminDuServeurCourant(profilServi);
}

bool TBaseUtilisateurs::ChercherGroupeAdministrateur() {
  // The remembered number is only a shortcut: the record is read again and its kind checked,
  // because an update may have changed the group since.
  if (groupeAdministrateur_ != 0 && XiAccederArticle(groupes_, groupeAdministrateur_) &&
      GroupeCourant().Genre == GU_Administration)
    return true;
  groupeAdministrateur_ = 0;
  ParcourirGroupesUtilisateurs([this](const TypeGroupeUtilisateurs& g) {
    if (g.Genre != GU_Administration) return false;
    // The engine number is kept, not the Numero field, since XiAccederArticle takes the former.
    // The first administration group met is retained.
    groupeAdministrateur_ = XiNumeroCourant(groupes_);
    return true;
  });
  // Reached again by number, so that the group is current for the caller whatever position the
  // walk leaves.
  return groupeAdministrateur_ != 0 && XiAccederArticle(groupes_, groupeAdministrateur_);
}

bool TBaseUtilisateurs::ChercherAffectationUtilisateurCourant(std::int32_t profil) {
  if (XiNumeroCourant(utilisateurs_) == 0) return false;
  // The supervisor needs no assignment: only the group becomes current, and the current assignment
  // does not describe this user.
  if (UtilisateurEstSuperviseur()) return ChercherGroupeAdministrateur();
  // No position is saved here: on success the assignment and its group are left current, which is
  // what the caller comes for.
  return ChercherAffectationProfilUtilisateur(profil, UtilisateurCourant().Numero) &&
         TrouverGroupeUtilisateurs(AffectationCourante().GroupeUtilisateurs);
}

bool TBaseUtilisateurs::GroupeCourantEstAdmin() {
  return XiNumeroCourant(groupes_) != 0 && GroupeCourant().Genre == GU_Administration;
}

bool TBaseUtilisateurs::GroupeCourantNonAffecte() {
  if (XiNumeroCourant(groupes_) == 0) return false;
  const TPositionSauvee a(affectations_);
  AffectationCourante().GroupeUtilisateurs = GroupeCourant().Numero;
  // Searches by group alone; a single assignment naming it, for whatever profile, is enough to
  // answer False.
  return !Chercher(affectations_, CLE_AFFECTATION_GROUPE);
}

// ---------------------------------------------------------------------------
// Passwords

bool TBaseUtilisateurs::VerifierMotDePasse(const String& code, const String& motDePasse, std::int32_t& resultat) {
  // Once the code is found, this user stays current whether or not the password matches, so the
  // role tests can follow directly.
  if (!ChercherUtilisateurParCode(code)) {
    resultat = VMP_UtilisateurInconnu;
    return false;
  }
  const TMotDePasse* stocke = MotDePasse(UtilisateurCourant());
  // A user without a password object cannot log in with anything.
  if (!stocke) {
    resultat = VMP_MotDePasseErrone;
    return false;
  }
  String attendu = stocke->GetValeur();
  // An empty password is stored as a marker text; it is turned back into empty text so that an
  // empty entry matches it and the marker typed as such does not.
  if (attendu == ReglagesBaseUtilisateurs().MarqueurMotDePasseVide) attendu.clear();
  const bool egal = attendu == motDePasse;
  resultat = egal ? VMP_Succes : VMP_MotDePasseErrone;
  return egal;
}

bool TBaseUtilisateurs::EstMotDePasseVide(const String& codeMotDePasse) const {
  // Decoded through a temporary object, so the password store is not touched.
  return TMotDePasse(TVierge{}).Decoder(codeMotDePasse) == ReglagesBaseUtilisateurs().MarqueurMotDePasseVide;
}

// ---------------------------------------------------------------------------
// What the transports ask

bool TBaseUtilisateurs::LibererProfilServeurServi(std::int32_t profil) {
  const TPositionSauvee sauvee(profils_);
  // A profile that is unknown or already has no planning loaded answers False, with no update and
  // no notification.
  if (!ChercherProfilServeur(profil) || !ProfilCourant().PlanningCharge) return false;
  // Worked on as a copy because ModifierProfilServeurLocal searches the same table and would
  // overwrite edits made in the buffer. Only the two flags change; the host name and machine block
  // stay as they were.
  TypeProfilServeur libre = ProfilCourant();
  libre.PlanningCharge = 0;
  libre.BaseEnService = 0;
  return ModifierProfilServeurLocal(libre);
}

// Every profile goes at once and no listener is told.
void TBaseUtilisateurs::ViderProfilsServeurs() { CreerTableProfilServeur(); }

void TBaseUtilisateurs::PreparerInfosUtilisateurs() {
  // Profiles are left out, as their record has no Present byte to mark. From here until
  // TerminerInfosUtilisateurs a cleared Present means not yet confirmed, so ending early would
  // delete records that are still wanted.
  MarquerGroupesUtilisateurs();
  MarquerUtilisateurs();
  MarquerAffectations();
}

void TBaseUtilisateurs::TerminerInfosUtilisateurs() {
  // The assignments go first: none is left naming a group or user swept after it.
  BalayerAffectations();
  BalayerUtilisateurs();
  BalayerGroupesUtilisateurs();
}
