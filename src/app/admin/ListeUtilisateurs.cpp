/*
 * Keeps the rows of a users list as user numbers in code order and turns edits into orders sent
 * through the client. A row is resolved by making its user the table's current record; the tests,
 * messages and copies that follow read that record, so after another search the row's user must be
 * found again. An edit that passes its checks sends a changed copy of the record, then rebuilds
 * the rows, so row indexes may shift after it.
 */
#include "app/admin/ListeUtilisateurs.h"

#include <algorithm>

#include "database/TableXi.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/coding/Codage.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/ReglagesBaseUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"

namespace {

String Nomme(const TypeUtilisateur& u) { return " '" + u.Nom.Chaine() + "' !"; }

}  // namespace

TModeleListeUtilisateurs::TModeleListeUtilisateurs(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client)
    : base_(base), client_(client) {
  // Must come first: it reads the logged-in user from the table's current record, which later
  // searches move. With no current record (number 0) the list counts as not opened by the
  // supervisor.
  parSuperviseur_ = XiNumeroCourant(base_.TableUtilisateurs()) != 0 && base_.UtilisateurEstSuperviseur();
  Actualiser();
}

void TModeleListeUtilisateurs::Actualiser() {
  struct TRang {
    String Code;
    std::int32_t Numero;
  };
  std::vector<TRang> rangs;
  base_.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
    if (u.Code.Vue() != kCodeInvite) rangs.push_back({u.Code.Chaine(), u.Numero});
    // False lets the walk go on to the next user.
    return false;
  });
  std::stable_sort(rangs.begin(), rangs.end(), [](const TRang& a, const TRang& b) { return a.Code < b.Code; });
  lignes_.clear();
  for (const TRang& r : rangs) lignes_.push_back(r.Numero);
}

// Besides answering, this moves the table's current record, on which the callers rely. The bounds
// are tested before the index is used, so kLigneCreation (-1) gives False.
bool TModeleListeUtilisateurs::Utilisateur(std::int32_t ligne) {
  return ligne >= 0 && ligne < Lignes() && base_.ChercherUtilisateur(lignes_[std::size_t(ligne)]);
}

bool TModeleListeUtilisateurs::EstSuperviseur(std::int32_t ligne) {
  return Utilisateur(ligne) && base_.UtilisateurEstSuperviseur();
}

// The result is False in all cases, so that a caller can show the box and give up in one return.
bool TModeleListeUtilisateurs::Refuser(const char* cle, const String& suite, const char* cleTitre) {
  AfficherMessage(true, TraduireCle(cle) + suite, cleTitre ? TraduireCle(cleTitre) : String(),
                  GenreMessageInformation2, BoutonOk);
  return false;
}

String TModeleListeUtilisateurs::TexteCellule(std::int32_t ligne, TColonne colonne) {
  if (!Utilisateur(ligne)) return String();
  const TypeUtilisateur& u = base_.UtilisateurCourant();
  switch (colonne) {
    case Code:
      return u.Code.Chaine();
    case Nom:
      return u.Nom.Chaine();
    case Administrateur:
      return u.AdministrateurPotentiel ? "COCHEVERTE" : "";
    case MotDePasse: {
      const TMotDePasse* m = base_.MotDePasse(u);
      // The stars are a fixed text, so the cell does not tell the password's length.
      return m && !base_.EstMotDePasseVide(m->Code()) ? kEtoiles : "";
    }
    case Modifiable:
      return u.MotDePasseModifiable ? "" : "VERROUROUGE";
  }
  return String();
}

// On the supervisor's row all cells are shaded, except the password when he opened the list
// himself. On other rows the administrator column alone is shaded, and just for someone who is not
// the supervisor.
bool TModeleListeUtilisateurs::Ombree(std::int32_t ligne, TColonne colonne) {
  if (EstSuperviseur(ligne)) return !(colonne == MotDePasse && parSuperviseur_);
  return colonne == Administrateur && !parSuperviseur_;
}

bool TModeleListeUtilisateurs::SaisirCode(std::int32_t ligne, const String& texte) {
  const bool creation = ligne == kLigneCreation;
  if (!creation) {
    if (!Utilisateur(ligne)) return false;
    if (base_.UtilisateurEstSuperviseur())
      return Refuser("ListeUtilisateursEcrAdminModifCodeUtilImpossible", Nomme(base_.UtilisateurCourant()));
  }
  // An empty or too long code is dropped without a box; one or two characters pass.
  if (texte.empty() || texte.size() > kLongueurCode) return false;
  const String code = UpperCaseAscii(texte);
  // Number 0 stands for no user yet, so at creation a user found with this code counts as another
  // one. For an existing row, typing the user's own code again is no duplicate.
  const std::int32_t numero = creation ? 0 : lignes_[std::size_t(ligne)];
  if (base_.ChercherUtilisateurParCode(code) && base_.UtilisateurCourant().Numero != numero) {
    // The search by code left the current record on the other user; this puts it back on the
    // row's.
    if (!creation) Utilisateur(ligne);
    return Refuser("ListeUtilisateursEcrAdminLoginDejaExistant");
  }
  bool envoye;
  if (creation) {
    // A new user is no administrator until the supervisor says so.
    envoye = client_.CreerUtilisateur(code);
    if (envoye) {
      TypeUtilisateur u = base_.UtilisateurCourant();
      u.AdministrateurPotentiel = 0;
      envoye = client_.ModifierUtilisateur(u);
    }
  } else {
    // The duplicate check may have moved the current record, and the copy below must be of the
    // row's user.
    if (!base_.ChercherUtilisateur(numero)) return false;
    TypeUtilisateur u = base_.UtilisateurCourant();
    u.Code = code;
    envoye = client_.ModifierUtilisateur(u);
  }
  Actualiser();
  return envoye;
}

bool TModeleListeUtilisateurs::SaisirNom(std::int32_t ligne, const String& texte) {
  if (!Utilisateur(ligne)) return false;
  if (base_.UtilisateurEstSuperviseur())
    return Refuser("ListeUtilisateursEcrAdminModifNomUtilImpossible", Nomme(base_.UtilisateurCourant()));
  if (texte.size() > kLongueurNom) return false;
  // The change is made on a copy: the local record keeps its old name until the controller sends
  // the new one back.
  TypeUtilisateur u = base_.UtilisateurCourant();
  u.Nom = texte;
  const bool envoye = client_.ModifierUtilisateur(u);
  Actualiser();
  return envoye;
}

bool TModeleListeUtilisateurs::BasculerAdministrateur(std::int32_t ligne) {
  if (!Utilisateur(ligne)) return false;
  if (base_.UtilisateurEstSuperviseur()) return Refuser("ListeUtilisateursEcrAdminLeSPREstToujoursAdministrateurs");
  if (!parSuperviseur_) return Refuser("ListeUtilisateursEcrAdminSeulSPRPeutAffecterAdminPotentiel");
  // Only taking the right away is checked against the profiles; giving it to a user who lacks it
  // skips this test.
  if (base_.UtilisateurCourant().AdministrateurPotentiel && base_.UtilisateurAdminDUnProfil())
    return Refuser("ListeUtilisateursEcrAdminUtilisateurEstAdministrateurDAuMoinsUnServeur", String(),
                   "ListeUtilisateursModificationImpossible");
  // Makes the row's user current again after the profile check, since the copy to send is taken
  // from the current record.
  Utilisateur(ligne);
  TypeUtilisateur u = base_.UtilisateurCourant();
  u.AdministrateurPotentiel = u.AdministrateurPotentiel ? 0 : 1;
  const bool envoye = client_.ModifierUtilisateur(u);
  Actualiser();
  return envoye;
}

// When it answers True the row's user is the current record, which SaisirMotDePasse uses without a
// new search.
bool TModeleListeUtilisateurs::MotDePassePermis(std::int32_t ligne) {
  if (!Utilisateur(ligne)) return false;
  if (parSuperviseur_ || !base_.UtilisateurEstSuperviseur()) return true;
  return Refuser("ListeUtilisateursEcrAdminModifMotPasseImpossible", Nomme(base_.UtilisateurCourant()));
}

bool TModeleListeUtilisateurs::SaisirMotDePasse(std::int32_t ligne, const String& texte) {
  if (!MotDePassePermis(ligne) || texte.size() > kLongueurMotDePasse) return false;
  // An empty entry is sent as the empty-password marker, so it sets an empty password rather than
  // leaving the old one.
  const String valeur = texte.empty() ? ReglagesBaseUtilisateurs().MarqueurMotDePasseVide : UpperCaseAscii(texte);
  const TMotDePasse motDePasse(valeur);
  const bool envoye = client_.ModifierUtilisateur(base_.UtilisateurCourant(), &motDePasse);
  Actualiser();
  return envoye;
}

bool TModeleListeUtilisateurs::BasculerModifiable(std::int32_t ligne) {
  if (!Utilisateur(ligne)) return false;
  if (base_.UtilisateurEstSuperviseur())
    return Refuser("ListeUtilisateursEcrAdminModifMDPModifiableUtilImpossible", Nomme(base_.UtilisateurCourant()));
  TypeUtilisateur u = base_.UtilisateurCourant();
  u.MotDePasseModifiable = u.MotDePasseModifiable ? 0 : 1;
  const bool envoye = client_.ModifierUtilisateur(u);
  Actualiser();
  return envoye;
}

bool TModeleListeUtilisateurs::Supprimer(std::int32_t ligne) {
  if (!Utilisateur(ligne)) return false;
  if (base_.UtilisateurEstSuperviseur()) return Refuser("ListeUtilisateursImpossibleSupprimerSPR");
  // The supervisor may delete a user who is still assigned; for anyone else that is refused.
  if (!parSuperviseur_ && base_.UtilisateurAffecte())
    return Refuser("ListeUtilisateursImpossibleSupprimerUtilisateurAffecte");
  Utilisateur(ligne);
  if (AfficherMessage(true, TraduireCle("ListeUtilisateursConfirmerSuppression") + " '" +
                                base_.UtilisateurCourant().Code.Chaine() + "'?",
                      String(), GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui)
    return false;
  // The row's user is found again after the box has closed, because SupprimerUtilisateur is given
  // no user and depends on the current record.
  Utilisateur(ligne);
  const bool envoye = client_.SupprimerUtilisateur();
  Actualiser();
  return envoye;
}

bool TModeleListeUtilisateurs::Vide(std::int32_t ligne, TColonne colonne) {
  if (!Utilisateur(ligne)) return false;
  const TypeUtilisateur& u = base_.UtilisateurCourant();
  switch (colonne) {
    case Code:
      return u.Code.Vue().empty();
    case Nom:
      return u.Nom.Vue().empty();
    case MotDePasse: {
      const TMotDePasse* m = base_.MotDePasse(u);
      return !m || base_.EstMotDePasseVide(m->Code());
    }
    // The two yes/no columns have no empty value, so a search for the next empty row finds none in
    // them.
    default:
      return false;
  }
}

std::int32_t TModeleListeUtilisateurs::LigneSuivanteVide(std::int32_t ligne, TColonne colonne) {
  // With rows 2 and 4 empty in the column, starting from row 2 gives 4 and starting from row 4
  // gives -1. Vide moves the current record along as the rows are tried.
  for (std::int32_t suivante = ligne + 1; suivante < Lignes(); ++suivante)
    if (Vide(suivante, colonne)) return suivante;
  return -1;
}
