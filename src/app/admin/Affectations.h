#pragma once
// What the assignments screen shows and does, without the screen: the server
// profiles the user logged in on this server administers (the supervisor:
// all), and for the one chosen every group by name, each followed by its
// users on that profile by code (never the supervisor nor the guest). A user
// dropped on a group is assigned to it on the profile; a click on a group
// opens the chooser of users to add to it; deleting a user row withdraws the
// user from the profile. Each change is an order to the controller.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/admin/Selections.h"
#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;
class TClientBaseUtilisateurs;

class TModeleAffectations {
 public:
  struct TLigne {
    bool Groupe;          // a group row, else a user row
    std::int32_t Numero;  // of the group or the user
    std::int32_t GroupeDeLaLigne;
  };

  TModeleAffectations(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client);

  // Both lists again.
  void Actualiser();
  const std::vector<std::int32_t>& Profils() const { return profils_; }
  String TexteProfil(std::size_t ligne);
  // Bold: the profile this server serves.
  bool ProfilServiIci(std::size_t ligne) const;
  void SelectionnerProfils(const std::vector<std::size_t>& lignes);
  std::int32_t ProfilAffectation() const { return profil_; }
  String TitreProfils();

  const std::vector<TLigne>& Lignes() const { return lignes_; }
  // Columns 0 (code) and 1 (name) of a user row; a group row is its name.
  String TexteCellule(std::size_t ligne, std::int32_t colonne);
  void Selectionner(const std::vector<std::size_t>& lignes);
  std::int32_t GroupeCible() const { return groupeCible_; }

  // A press on one row and a release on another: a user row dropped on a
  // group row. Answers whether an order went.
  bool Deposer(std::size_t depart, std::size_t arrivee);
  // A click on the selected group: the chooser of the users to add, or null.
  std::unique_ptr<TModeleChoixUtilisateursGroupe> ChoixUtilisateurs();
  // The selected user row withdrawn from the profile (no confirmation).
  bool Supprimer();

 private:
  TBaseUtilisateurs& base_;
  TClientBaseUtilisateurs& client_;
  std::int32_t ouvreur_ = 0;
  std::vector<std::int32_t> profils_;
  std::int32_t profil_ = 0;
  std::vector<TLigne> lignes_;
  std::vector<std::size_t> selection_;
  std::int32_t groupeCible_ = 0;
};
