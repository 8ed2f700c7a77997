#pragma once
// What the users list shows and does, without the screen: the users in code
// order (the guest never listed), and the changes an administrator makes:
// create a user by its code, change code, name, password, whether he may be
// made an administrator and whether he may change his own password, delete
// him. Nothing changes here: each change is an order to the controller, and
// the row shows it once the controller has sent the record back.
//
// The password is never shown nor put back in an entry: a set password shows
// as a fixed row of stars, the empty one as nothing, and an entry starts
// empty.
#include <cstdint>
#include <vector>

#include "network/users/ArticlesUtilisateurs.h"
#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;
class TClientBaseUtilisateurs;

class TModeleListeUtilisateurs {
 public:
  enum TColonne : std::int32_t { Code = 0, Nom = 1, Administrateur = 2, MotDePasse = 3, Modifiable = 4 };
  // The creation row, for the code's entry.
  static constexpr std::int32_t kLigneCreation = -1;
  static constexpr std::size_t kLongueurCode = 2;
  static constexpr std::size_t kLongueurNom = 32;
  static constexpr std::size_t kLongueurMotDePasse = 12;
  static constexpr const char* kEtoiles = "********";

  // The user logged in on this server is the users table's current record
  // when the list is made.
  TModeleListeUtilisateurs(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client);

  bool OuvertParSuperviseur() const { return parSuperviseur_; }
  // The rows again from the users table.
  void Actualiser();
  std::int32_t Lignes() const { return std::int32_t(lignes_.size()); }
  // The row's user number (a screen re-finds its row by it after an entry).
  std::int32_t NumeroUtilisateur(std::int32_t ligne) const { return lignes_[std::size_t(ligne)]; }
  // The row's user made the table's current record; False when it is gone.
  bool Utilisateur(std::int32_t ligne);
  // A cell's text, or its picture's name ("COCHEVERTE", "VERROUROUGE").
  String TexteCellule(std::int32_t ligne, TColonne colonne);
  // Whether the cell is shaded when not selected.
  bool Ombree(std::int32_t ligne, TColonne colonne);

  // Each change answers whether its order went; a refusal shows its box.
  // The code: kLigneCreation creates a user of that code.
  bool SaisirCode(std::int32_t ligne, const String& texte);
  bool SaisirNom(std::int32_t ligne, const String& texte);
  bool BasculerAdministrateur(std::int32_t ligne);
  // May the password's entry start on that row.
  bool MotDePassePermis(std::int32_t ligne);
  bool SaisirMotDePasse(std::int32_t ligne, const String& texte);
  bool BasculerModifiable(std::int32_t ligne);
  bool Supprimer(std::int32_t ligne);

  // After a value was entered in a column where it was empty, the next row
  // below whose user has that value empty; -1 when none.
  std::int32_t LigneSuivanteVide(std::int32_t ligne, TColonne colonne);

 private:
  bool EstSuperviseur(std::int32_t ligne);
  bool Refuser(const char* cle, const String& suite = String(), const char* cleTitre = nullptr);
  bool Vide(std::int32_t ligne, TColonne colonne);

  TBaseUtilisateurs& base_;
  TClientBaseUtilisateurs& client_;
  bool parSuperviseur_ = false;
  std::vector<std::int32_t> lignes_;  // user numbers in code order
};
