#pragma once
// What the server profiles list shows and does, without the screen: one row
// per planning a server can serve, by name, with its state, name, base file,
// machine, administrators and port; and what the administrator does from it:
// create, rename and delete profiles, change a port, detach a profile from
// its machine, choose its administrators, load its planning here, make a
// shortcut that starts this server on it. Each change is an order to the
// controller; the row changes when the controller sends the record back.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/admin/Selections.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;
class TClientBaseUtilisateurs;

class TModeleListeProfilsServeur {
 public:
  enum TColonne : std::int32_t { Etat = 0, Nom = 1, Base = 2, Machine = 3, Administrateurs = 4, Port = 9 };
  enum class TEtat { NonCharge, Charge, EnService };
  static constexpr std::int32_t kLigneCreation = -1;
  static constexpr std::uint16_t kPortParDefaut = 49500;

  // The user logged in on this server is the users table's current record
  // when the list is made. `modeService`: the program runs as a service (no
  // desktop to put a shortcut on).
  TModeleListeProfilsServeur(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client, bool modeService);

  // The main window's opening of a planning of the list, by profile number.
  std::function<void(std::int32_t profil)> OuvrirPlanning;

  void Actualiser();
  std::int32_t Lignes() const { return std::int32_t(lignes_.size()); }
  std::int32_t NumeroProfil(std::int32_t ligne) const { return lignes_[std::size_t(ligne)]; }
  TEtat EtatProfil(std::int32_t ligne);
  bool ServiIci(std::int32_t ligne) const;
  bool Local(std::int32_t ligne);
  // The cell's text ("00": the picture's name).
  String TexteCellule(std::int32_t ligne, TColonne colonne);
  String Bulle(std::int32_t ligne, TColonne colonne);
  bool Ombree(std::int32_t ligne, TColonne colonne);
  bool Italique(std::int32_t ligne) { return !Local(ligne); }

  // The list's permission requests (a refusal shows its box, but the state
  // column's and a loaded profile's deletion, refused silently).
  bool CreationPermise();
  bool ModificationPermise(std::int32_t ligne, TColonne colonne);
  bool SuppressionPermise(std::int32_t ligne);

  // Each answers whether its order went.
  bool SaisirNom(std::int32_t ligne, const String& nom);
  bool SaisirPort(std::int32_t ligne, const String& port);
  // The base column's activation: the planning loaded on this server.
  bool ChargerPlanning(std::int32_t ligne);
  bool DetacherMachine(std::int32_t ligne);
  // The administrators column's chooser, or null for an unknown row.
  std::unique_ptr<TModeleChoixAdministrateurs> ChoixAdministrateurs(std::int32_t ligne);
  bool Supprimer(std::int32_t ligne);

  void Selectionner(const std::vector<std::int32_t>& lignes);
  bool RaccourciActif() const { return raccourciActif_; }
  bool SuppressionActive() const { return suppressionActive_; }
  bool CreerRaccourci();

 private:
  bool Profil(std::int32_t ligne);
  bool Ouvreur();
  bool AdminDuProfil(std::int32_t profil);
  bool Refuser(const String& texte, const char* cleTitre = nullptr);
  bool PasAdministrateur(const char* cle);
  bool Envoyer(const TypeProfilServeur& profil);

  TBaseUtilisateurs& base_;
  TClientBaseUtilisateurs& client_;
  bool modeService_;
  std::int32_t ouvreur_ = 0;  // NumeroUtilisateurOuverture
  std::vector<std::int32_t> lignes_;
  std::vector<std::int32_t> selection_;
  bool raccourciActif_ = false, suppressionActive_ = false;
};
