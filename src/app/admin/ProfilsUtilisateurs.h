#pragma once
// What the user groups screen shows and does, without the screen: the groups
// by name, their kind, and for the one selected its functional rights by
// category (one check box per right; a right may have a box in two
// categories) and its automatic disconnection. Every change is an order to
// the controller; the screen shows it once the group came back.
//
// The administration group is never changed here: its rights are shown with
// every box disabled, and its name, kind and existence are refused. A group
// that an assignment uses is changed only by the supervisor.
#include <array>
#include <cstdint>
#include <vector>

#include "planning/base/DroitsFonctionnels.h"
#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;
class TClientBaseUtilisateurs;

class TModeleProfilsUtilisateurs {
 public:
  // Keys are in the program's code page (accents escaped in the source).
  struct TCase {
    const char* Nom;
    const char* Cle;      // of its caption
    std::uint8_t Droit;
    std::int16_t Requis;  // the right it needs checked, -1 for none
  };
  struct TCategorie {
    const char* Cle;          // of its row in the categories list
    const char* BoiteGroupe;  // the group box it shows
    std::vector<TCase> Cases;
  };
  // Categories 0 to 6 of the administration and modification kinds, and 1 to
  // 5 of the consultation kind (its category 0 and 6 do not exist).
  static const std::array<TCategorie, 7> kCategoriesModification;
  static const std::array<TCategorie, 7> kCategoriesConsultation;
  static constexpr std::int32_t kLigneCreation = -1;

  // The user logged in on this server is the users table's current record
  // when the screen is made.
  TModeleProfilsUtilisateurs(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client);

  bool OuvertParSuperviseur() const { return parSuperviseur_; }
  void Actualiser();
  std::int32_t Lignes() const { return std::int32_t(lignes_.size()); }
  std::int32_t NumeroGroupe(std::int32_t ligne) const { return lignes_[std::size_t(ligne)]; }
  // Column 0 the name, column 1 the kind's text.
  String TexteCellule(std::int32_t ligne, std::int32_t colonne);
  bool Ombree(std::int32_t ligne);

  // --- selection
  void Selectionner(const std::vector<std::int32_t>& lignes);
  std::int32_t GroupeSelectionne() const { return groupeSelectionne_; }
  bool DetailsVisibles() const { return groupeSelectionne_ != 0; }
  String TitreAutorisations();
  // The categories shown for the selected group, in their order.
  std::vector<std::int32_t> CategoriesVisibles();
  std::int32_t CategorieCourante() const { return categorie_; }
  // A row of the categories list (0 is its first).
  void SelectionnerCategorie(std::int32_t ligne);
  // The check boxes of the current category: checked and enabled.
  struct TEtatCase {
    const TCase* Case;
    bool Cochee;
    bool Active;
  };
  std::vector<TEtatCase> Cases();
  // A blank and the translation of the check box's key; the category's row.
  static String TexteCase(const TCase& c);
  static String TexteCategorie(const TCategorie& c);
  const TypeDroitsFonctionnels& DroitsAffiches() const { return droits_; }

  // --- changes; each answers whether its order went (a refusal shows its box)
  bool CocherDroit(std::uint8_t droit, bool coche);
  bool CocherDeconnexion(bool coche);
  // The delay in minutes as typed (at most four digits); a text that is not
  // a number leaves it.
  bool SaisirDelai(const String& minutes);
  bool DeconnexionAutomatique();
  std::int32_t DelaiMinutes();
  // The permission shared by the name, the kind and the deletion.
  bool ModificationPermise(std::int32_t ligne);
  bool SaisirNom(std::int32_t ligne, const String& nom);
  bool BasculerGenre(std::int32_t ligne);
  bool Supprimer(std::int32_t ligne);

 private:
  bool Groupe(std::int32_t ligne);
  bool GroupeAffiche();
  const std::array<TCategorie, 7>& Categories(std::uint8_t genre) const;
  bool CaseActive(const TCase& c);
  bool Envoyer(const TypeGroupeUtilisateurs& groupe);

  TBaseUtilisateurs& base_;
  TClientBaseUtilisateurs& client_;
  bool parSuperviseur_ = false;
  std::vector<std::int32_t> lignes_;  // group numbers by name
  std::int32_t groupeSelectionne_ = 0;
  std::int32_t categorie_ = 0;
  TypeDroitsFonctionnels droits_{};
};
