/*
 * Builds the rows of groups and users for one server profile, and turns drops and deletions into
 * orders to the controller. Actualiser rebuilds everything from the users base: the profiles the
 * opening user administers, then the rows of the chosen one, with the selection emptied. Lookups
 * in the base set a current record that the next call reads, so their order matters throughout.
 * Row indices hold only until the next Actualiser, which Deposer and Supprimer run whether or not
 * an order went.
 */
#include "app/admin/Affectations.h"

#include <algorithm>
#include <map>

#include "app/admin/OrdreParNom.h"
#include "database/TableXi.h"
#include "database/translation/Dictionnaire.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"

TModeleAffectations::TModeleAffectations(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client)
    : base_(base), client_(client) {
  // The opening user is taken once, here, because later lookups move the users table. With no
  // current record it stays 0 and the profile list stays empty.
  if (XiNumeroCourant(base_.TableUtilisateurs()) != 0) ouvreur_ = base_.UtilisateurCourant().Numero;
  Actualiser();
}

void TModeleAffectations::Actualiser() {
  profils_.clear();
  if (ouvreur_ != 0) {
    // The numbers are gathered first, then tested. The opening user is looked up again at each
    // turn because UtilisateurAdminDuProfil is given only the profile and judges the current user.
    for (std::int32_t p : NumerosParNom<TypeProfilServeur>(
             [&](const auto& r) { return base_.ParcourirProfilsServeurs(r); }))
      if (base_.ChercherUtilisateur(ouvreur_) && base_.UtilisateurAdminDuProfil(p)) profils_.push_back(p);
  }
  // A chosen profile that has gone, or is no longer administered by the opening user, is dropped,
  // which leaves the rows empty.
  if (std::find(profils_.begin(), profils_.end(), profil_) == profils_.end()) profil_ = 0;
  lignes_.clear();
  selection_.clear();
  groupeCible_ = 0;
  if (profil_ == 0) return;
  // Each group, then its users on the profile by code.
  std::map<std::int32_t, std::vector<std::pair<String, std::int32_t>>> membres;
  // The walk only notes user numbers, with empty codes; the loop below looks up each user, fills
  // in the code and drops users not found.
  base_.ParcourirAffectationsProfil(profil_, [&](const TypeAffectationUtilisateur& a) {
    membres[a.GroupeUtilisateurs].push_back({String(), a.Utilisateur});
    return false;
  });
  for (auto& [groupe, utilisateurs] : membres) {
    std::vector<std::pair<String, std::int32_t>> gardes;
    for (auto& [code, numero] : utilisateurs) {
      if (!base_.ChercherUtilisateur(numero)) continue;
      const TypeUtilisateur& u = base_.UtilisateurCourant();
      if (u.Code.Vue() == kCodeSuperviseur || u.Code.Vue() == kCodeInvite) continue;
      gardes.push_back({u.Code.Chaine(), numero});
    }
    std::stable_sort(gardes.begin(), gardes.end());
    utilisateurs = std::move(gardes);
  }
  for (std::int32_t g : NumerosParNom<TypeGroupeUtilisateurs>(
           [&](const auto& r) { return base_.ParcourirGroupesUtilisateurs(r); })) {
    lignes_.push_back({true, g, g});
    // A group without users on the profile gets an empty entry here, so it still shows as a lone
    // row that can take a drop.
    for (const auto& [code, numero] : membres[g]) lignes_.push_back({false, numero, g});
  }
}

String TModeleAffectations::TexteProfil(std::size_t ligne) {
  return ligne < profils_.size() && base_.ChercherProfilServeur(profils_[ligne]) ? base_.ProfilCourant().Nom.Chaine()
                                                                                : String();
}

bool TModeleAffectations::ProfilServiIci(std::size_t ligne) const {
  return ligne < profils_.size() && profils_[ligne] == NumeroProfilServeurCourant();
}

void TModeleAffectations::SelectionnerProfils(const std::vector<std::size_t>& lignes) {
  // The index is resolved before Actualiser rebuilds the list it points into. No row, or several,
  // means no profile chosen.
  profil_ = lignes.size() == 1 && lignes[0] < profils_.size() ? profils_[lignes[0]] : 0;
  Actualiser();
}

String TModeleAffectations::TitreProfils() {
  if (profil_ != 0 && base_.ChercherProfilServeur(profil_))
    return " " + TraduireCle("ListesAffectationUtilisateursConfiguration") + " " + base_.ProfilCourant().Nom.Chaine();
  return " " + TraduireCle("ListesAffectationUtilisateursSelectionnerConfiguration");
}

String TModeleAffectations::TexteCellule(std::size_t ligne, std::int32_t colonne) {
  if (ligne >= lignes_.size()) return String();
  const TLigne& l = lignes_[ligne];
  if (l.Groupe) return base_.TrouverGroupeUtilisateurs(l.Numero) ? base_.GroupeCourant().Nom.Chaine() : String();
  if (!base_.ChercherUtilisateur(l.Numero)) return String();
  const TypeUtilisateur& u = base_.UtilisateurCourant();
  // Five spaces set a user row in under its group's name.
  return "     " + (colonne == 0 ? u.Code.Chaine() : u.Nom.Chaine());
}

void TModeleAffectations::Selectionner(const std::vector<std::size_t>& lignes) {
  selection_.clear();
  for (std::size_t l : lignes)
    if (l < lignes_.size()) selection_.push_back(l);
  // Only a single selected group row that the base still has becomes the target; anything else
  // gives 0, and ChoixUtilisateurs then answers null.
  groupeCible_ = selection_.size() == 1 && lignes_[selection_[0]].Groupe &&
                         base_.TrouverGroupeUtilisateurs(lignes_[selection_[0]].Numero)
                     ? lignes_[selection_[0]].Numero
                     : 0;
}

bool TModeleAffectations::Deposer(std::size_t depart, std::size_t arrivee) {
  bool envoye = false;
  if (depart != arrivee && depart < lignes_.size() && arrivee < lignes_.size()) {
    const TLigne& d = lignes_[depart];
    const TLigne& a = lignes_[arrivee];
    // The assignment lookup comes first since AffectationCourante reads its result; a drop on the
    // group the user already has sends nothing.
    if (!d.Groupe && a.Groupe && base_.ChercherAffectationProfilUtilisateur(profil_, d.Numero) &&
        base_.TrouverGroupeUtilisateurs(a.Numero) && base_.AffectationCourante().GroupeUtilisateurs != a.Numero)
      envoye = client_.AffecterUtilisateur(d.Numero, a.Numero, profil_);
  }
  Actualiser();
  return envoye;
}

std::unique_ptr<TModeleChoixUtilisateursGroupe> TModeleAffectations::ChoixUtilisateurs() {
  if (groupeCible_ == 0 || profil_ == 0) return nullptr;
  return std::make_unique<TModeleChoixUtilisateursGroupe>(base_, client_, groupeCible_, profil_);
}

bool TModeleAffectations::Supprimer() {
  bool envoye = false;
  // SupprimerAffectation takes no argument: the lookup that ends this condition designates the
  // assignment to withdraw.
  if (selection_.size() == 1 && !lignes_[selection_[0]].Groupe &&
      base_.ChercherAffectationProfilUtilisateur(profil_, lignes_[selection_[0]].Numero))
    envoye = client_.SupprimerAffectation();
  Actualiser();
  return envoye;
}
