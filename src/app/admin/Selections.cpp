/*
 * Prepares three choices (the administrators of a profile, the users to add to a group, a
 * planning) and places their window. The constructors read the candidates from the users base, and
 * the two user lists set ouvert_ only at their end, so an early return means there is nothing to
 * open. Valider then turns the chosen rows into assignment orders for the client. Searches move
 * the base's current records, which the following calls read, so their order matters.
 */
#include "app/admin/Selections.h"

#include <algorithm>

#include "app/admin/OrdreParNom.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"

namespace {

// The supervisor and guest accounts are recognised by their code and never offered.
bool HorsListes(const TypeUtilisateur& u) { return u.Code.Vue() == kCodeSuperviseur || u.Code.Vue() == kCodeInvite; }

// The group of the user's assignment on the profile, 0 when none.
std::int32_t GroupeSurProfil(TBaseUtilisateurs& base, std::int32_t profil, std::int32_t utilisateur) {
  return base.ChercherAffectationProfilUtilisateur(profil, utilisateur) ? base.AffectationCourante().GroupeUtilisateurs
                                                                        : 0;
}

void TrierParCode(std::vector<TLigneSelectionUtilisateur>& lignes) {
  std::stable_sort(
      lignes.begin(), lignes.end(),
      [](const TLigneSelectionUtilisateur& a, const TLigneSelectionUtilisateur& b) { return a.Code < b.Code; });
}

void Indisponible(const char* cle) {
  AfficherMessage(true, TraduireCle(cle), TraduireCle("EcranSelectionAffectationImpossible"), GenreMessageInformation,
                  BoutonOk);
}

}  // namespace

// The group with the configured name is taken only if it really is of the administration kind;
// otherwise the base's own search decides. Answers 0 when there is none. It moves the current
// group.
std::int32_t NumeroGroupeAdministration(TBaseUtilisateurs& base) {
  const String& nom = LibellesGroupes().LibelleGroupeAdministration;
  if (!nom.empty() && base.ChercherGroupeUtilisateursParNom(nom) && base.GroupeCourant().Genre == GU_Administration)
    return base.GroupeCourant().Numero;
  return base.ChercherGroupeAdministrateur() ? base.GroupeCourant().Numero : 0;
}

// --- administrators of a profile

TModeleChoixAdministrateurs::TModeleChoixAdministrateurs(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                                                         std::int32_t profil)
    : base_(base), client_(client), profil_(profil) {
  if (!base_.ChercherProfilServeur(profil)) return;
  const std::int32_t admin = NumeroGroupeAdministration(base_);
  if (admin != 0) {
    std::vector<std::int32_t> candidats;
    // Only the numbers are gathered during the walk, because the searches made for each candidate
    // below move the current user.
    base_.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
      if (!HorsListes(u) && u.AdministrateurPotentiel) candidats.push_back(u.Numero);
      return false;
    });
    for (std::int32_t numero : candidats) {
      const std::int32_t groupe = GroupeSurProfil(base_, profil, numero);
      // A user already assigned to another group on this profile is left out; one with no
      // assignment or already in the administration group stays.
      if (groupe != 0 && groupe != admin) continue;
      if (!base_.ChercherUtilisateur(numero)) continue;
      const TypeUtilisateur& u = base_.UtilisateurCourant();
      TLigneSelectionUtilisateur ligne{numero, u.Code.Chaine(), u.Nom.Chaine(), false};
      // The question bears on the current user, hence the search just above. Existing
      // administrators start checked.
      ligne.Choisi = base_.UtilisateurAdminDuProfil(profil);
      lignes_.push_back(ligne);
    }
    if (lignes_.empty()) {
      Indisponible("EcranSelectionAucunAdministrateurDisponible");
      return;
    }
  }
  TrierParCode(lignes_);
  // Also reached when there is no administration group: the list is then empty, and Valider sends
  // nothing.
  ouvert_ = true;
}

void TModeleChoixAdministrateurs::Basculer(std::size_t ligne) {
  if (ligne < lignes_.size()) lignes_[ligne].Choisi = !lignes_[ligne].Choisi;
}

void TModeleChoixAdministrateurs::Valider() {
  const std::int32_t admin = NumeroGroupeAdministration(base_);
  if (admin == 0) return;
  // The orders go out by user number while the rows on screen keep their order by code, hence the
  // copy.
  std::vector<TLigneSelectionUtilisateur> parNumero = lignes_;
  std::sort(parNumero.begin(), parNumero.end(),
            [](const auto& a, const auto& b) { return a.Utilisateur < b.Utilisateur; });
  for (const TLigneSelectionUtilisateur& l : parNumero) {
    // A user who has left the base since the list was made is skipped.
    if (!base_.ChercherUtilisateur(l.Utilisateur)) continue;
    if (l.Choisi) {
      // Sent for each checked row, including those who were administrators from the start.
      client_.AffecterUtilisateur(l.Utilisateur, admin, profil_);
    } else if (base_.ChercherAffectationProfilUtilisateur(profil_, l.Utilisateur) &&
               base_.AffectationCourante().GroupeUtilisateurs == admin) {
      // Deletes the current assignment, the one the condition has just found. The group test there
      // spares an assignment to another group.
      client_.SupprimerAffectation();
    }
  }
}

// --- users of a group

TModeleChoixUtilisateursGroupe::TModeleChoixUtilisateursGroupe(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                                                               std::int32_t groupe, std::int32_t profil)
    : base_(base), client_(client), groupe_(groupe), profil_(profil) {
  if (!base_.TrouverGroupeUtilisateurs(groupe) || !base_.ChercherProfilServeur(profil)) return;
  // Read while the group found above is current. For an administration group only potential
  // administrators are candidates.
  const bool administration = base_.GroupeCourantEstAdmin();
  std::vector<std::int32_t> candidats;
  base_.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
    if (!HorsListes(u) && (!administration || u.AdministrateurPotentiel)) candidats.push_back(u.Numero);
    return false;
  });
  for (std::int32_t numero : candidats) {
    // Any assignment on the profile excludes the user, even one to this very group. The second
    // search makes the user current for the row built below.
    if (GroupeSurProfil(base_, profil, numero) != 0 || !base_.ChercherUtilisateur(numero)) continue;
    lignes_.push_back(
        {numero, base_.UtilisateurCourant().Code.Chaine(), base_.UtilisateurCourant().Nom.Chaine(), false});
  }
  if (lignes_.empty()) {
    Indisponible(administration ? "EcranSelectionAucunAdministrateurDisponible"
                                : "EcranSelectionAucunUtilisateurDisponible");
    return;
  }
  TrierParCode(lignes_);
  ouvert_ = true;
}

// The selection holds row indexes in the sorted list, so lignes_ must not change between display
// and validation. Rows out of range and users no longer found are skipped.
void TModeleChoixUtilisateursGroupe::Valider(const std::vector<std::size_t>& selection) {
  for (std::size_t ligne : selection)
    if (ligne < lignes_.size() && base_.ChercherUtilisateur(lignes_[ligne].Utilisateur))
      client_.AffecterUtilisateur(lignes_[ligne].Utilisateur, groupe_, profil_);
}

// --- plannings

TModeleChoixPlanning::TModeleChoixPlanning(TBaseUtilisateurs& base, std::int32_t courant, bool sansProfilsEnService,
                                           bool seulementActifs)
    : base_(base), courant_(courant) {
  // A server is active on a profile whose base is in service.
  profils_ = NumerosParNom<TypeProfilServeur>([&](const auto& r) { return base_.ParcourirProfilsServeurs(r); }, [&](const TypeProfilServeur& p) {
    // Each flag only narrows the list: with both set, a profile needs its base in service and no
    // planning loaded; with neither, every profile is kept.
    return (!seulementActifs || p.BaseEnService) && (!sansProfilsEnService || !p.PlanningCharge);
  });
}

String TModeleChoixPlanning::Texte(std::int32_t ligne) const {
  // A negative row stands for no planning and shows the label, which matches the -1 LigneCourante
  // answers when the current one is not listed.
  if (ligne < 0) return TraduireCle("ListeProfilsServeurLabel");
  if (ligne >= std::int32_t(profils_.size()) || !base_.ChercherProfilServeur(profils_[std::size_t(ligne)]))
    return String();
  return base_.ProfilCourant().Nom.Chaine();
}

std::int32_t TModeleChoixPlanning::LigneCourante() const {
  const auto p = std::find(profils_.begin(), profils_.end(), courant_);
  return p == profils_.end() ? -1 : std::int32_t(p - profils_.begin());
}

// Answers 0 when there is nothing to change: a row outside the list, or the planning that is
// already current.
std::int32_t TModeleChoixPlanning::Choisir(std::int32_t ligne) const {
  if (ligne < 0 || ligne >= std::int32_t(profils_.size())) return 0;
  const std::int32_t choisi = profils_[std::size_t(ligne)];
  return choisi == courant_ ? 0 : choisi;
}

// --- placement

TPlacementSelection PlacerSelection(std::int32_t gauche, std::int32_t haut, std::int32_t droite,
                                    std::int32_t largeurFenetre, std::int32_t hauteurFenetre, std::int32_t largeurEcran,
                                    std::int32_t hauteurEcran, std::int32_t gaucheFenetre, std::int32_t hautFenetre) {
  TPlacementSelection p{gaucheFenetre, hautFenetre};
  const TPlacementSelection centre{(largeurEcran - largeurFenetre) / 2, (hauteurEcran - hauteurFenetre) / 2};
  if (haut > 0) {
    // The window starts 12 above the anchor. With a height of 400 on a screen of 600, an anchor at
    // 100 gives 88; one at 300 would end at 688, so the centre is taken, with a top of 100. That
    // also sets the left side, which the next block replaces when gauche is not 0.
    p.Haut = haut - 12;
    if (p.Haut + hauteurFenetre > hauteurEcran) p = centre;
  }
  if (gauche != 0) {
    // Tries the right of the anchor, then its left, then the centre. For a window of 300 on a
    // screen of 1000: droite 600 gives 600; droite 800 with gauche 500 gives 200; droite 800 with
    // gauche 250 gives 350. Touching the screen edge exactly does not count as fitting.
    if (droite + largeurFenetre < largeurEcran)
      p.Gauche = droite;
    else if (gauche - largeurFenetre > 0)
      p.Gauche = gauche - largeurFenetre;
    else
      p.Gauche = centre.Gauche;
  }
  return p;
}
