#pragma once
// What the administration's choosers offer and do, without their windows:
// the administrators of a server profile, the users to put in a group on a
// profile, and the planning to open. Their choices go to the controller as
// assignment orders.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;
class TClientBaseUtilisateurs;

// The administration group: the one named after its translated name, else
// (a base whose group was renamed) the first group of the administration
// kind; its number, 0 when there is none.
std::int32_t NumeroGroupeAdministration(TBaseUtilisateurs& base);

// A chooser's row: a user, in user-code order.
struct TLigneSelectionUtilisateur {
  std::int32_t Utilisateur = 0;
  String Code;
  String Nom;
  bool Choisi = false;
};

// The administrators of a profile: the potential administrators with no
// assignment on it or assigned to it in the administration group, checked
// when they administer it. Validating assigns the checked ones to the
// administration group and withdraws the unchecked ones that were in it.
class TModeleChoixAdministrateurs {
 public:
  TModeleChoixAdministrateurs(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client, std::int32_t profil);
  // False when the profile is not found, or no user is available (its box
  // shown): the chooser does not open.
  bool Ouvert() const { return ouvert_; }
  const std::vector<TLigneSelectionUtilisateur>& Lignes() const { return lignes_; }
  void Basculer(std::size_t ligne);
  // Sends the changes; a user deleted meanwhile is skipped.
  void Valider();

 private:
  TBaseUtilisateurs& base_;
  TClientBaseUtilisateurs& client_;
  std::int32_t profil_;
  bool ouvert_ = false;
  std::vector<TLigneSelectionUtilisateur> lignes_;
};

// The users to give a group on a profile: every user without an assignment on
// it (only potential administrators for an administration group).
class TModeleChoixUtilisateursGroupe {
 public:
  TModeleChoixUtilisateursGroupe(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client, std::int32_t groupe,
                                 std::int32_t profil);
  bool Ouvert() const { return ouvert_; }
  const std::vector<TLigneSelectionUtilisateur>& Lignes() const { return lignes_; }
  // Assigns the users of the selected rows, in selection order.
  void Valider(const std::vector<std::size_t>& selection);

 private:
  TBaseUtilisateurs& base_;
  TClientBaseUtilisateurs& client_;
  std::int32_t groupe_, profil_;
  bool ouvert_ = false;
  std::vector<TLigneSelectionUtilisateur> lignes_;
};

// The plannings to open, by name: without those a server already uses, and
// only those of an active server when asked.
class TModeleChoixPlanning {
 public:
  TModeleChoixPlanning(TBaseUtilisateurs& base, std::int32_t courant, bool sansProfilsEnService,
                       bool seulementActifs);
  // Profile numbers, by name.
  const std::vector<std::int32_t>& Profils() const { return profils_; }
  // The header (row -1) and each row's text.
  String Texte(std::int32_t ligne) const;
  // The row of the current profile, -1 when not listed.
  std::int32_t LigneCourante() const;
  // The profile to open for that row: none (0) when it is the current one.
  std::int32_t Choisir(std::int32_t ligne) const;

 private:
  TBaseUtilisateurs& base_;
  std::int32_t courant_;
  std::vector<std::int32_t> profils_;
};

// Where a chooser's window goes beside or over the rectangle of the list that
// asked for it, on a screen of that size: below the screen's bottom or with
// no room on either side, centred.
struct TPlacementSelection {
  std::int32_t Gauche, Haut;
};
TPlacementSelection PlacerSelection(std::int32_t gauche, std::int32_t haut, std::int32_t droite,
                                    std::int32_t largeurFenetre, std::int32_t hauteurFenetre,
                                    std::int32_t largeurEcran, std::int32_t hauteurEcran, std::int32_t gaucheFenetre,
                                    std::int32_t hautFenetre);
