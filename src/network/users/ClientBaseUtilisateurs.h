#pragma once
// Changes of the users base go through the controller: the server sends each
// request and changes its copy only when the controller sends the change
// back as a change order, which AppliquerOrdreBaseUtilisateurs applies. With
// no connected controller every request is refused and nothing changes.
// Also here: the server-profile operations (free TCP port, local machine,
// preparation of a modified profile) and the password check of the login.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "network/users/BaseUtilisateurs.h"

// What the users base needs of the controller connection, which provides it:
// whether it is connected, and a users-base request sent and answered.
class IControleurBaseUtilisateurs {
 public:
  virtual ~IControleurBaseUtilisateurs() = default;
  virtual bool ControleurConnecte() = 0;
  // Sends the request and waits for the controller's answer; True only on
  // success. `numero`, when given, receives the number of a created record.
  virtual bool DemanderControleur(std::int32_t code, std::span<const std::uint8_t> donnees, std::int32_t* numero) = 0;
};

// Tables named by the change orders.
enum : std::int32_t {
  TBU_ProfilsServeurs = 1,
  TBU_Utilisateurs = 2,
  TBU_GroupesUtilisateurs = 3,
  TBU_Affectations = 4,
};

// The size of a change order's header: kind, table, number.
inline constexpr std::size_t kTailleEnteteOrdreBaseUtilisateurs = 9;

// Outcome of the login's password check.
enum : std::int32_t {
  VMPU_Succes = 0,
  VMPU_MotDePasseErrone = 3,
  VMPU_UtilisateurInconnu = 4,
};

// The machine this server runs on, as the profile operations see it.
struct TMachineLocale {
  // IPv4 addresses in network byte order, the first one first.
  std::function<std::vector<std::uint32_t>()> AdressesIPv4;
  std::function<String()> NomHote;
  // The host's own answers (non-loopback interfaces, then gethostname).
  static TMachineLocale Systeme();
};

class TClientBaseUtilisateurs {
 public:
  explicit TClientBaseUtilisateurs(TBaseUtilisateurs& base, TMachineLocale machine = TMachineLocale::Systeme());

  // The controller connection (not owned), registered once by the main window.
  void DefinirClient(IControleurBaseUtilisateurs* client) { client_ = client; }
  // The connection when it is connected, else null.
  IControleurBaseUtilisateurs* ClientControleurConnecte();

  // --- Requests to the controller; each creation makes the record it
  // created current when the controller's order has brought it.
  bool CreerUtilisateur(const String& code);
  // The coded user form carries no password, and the controller keeps the
  // stored one, unless a new password is given.
  bool ModifierUtilisateur(const TypeUtilisateur& utilisateur, const TMotDePasse* motDePasse = nullptr);
  bool SupprimerUtilisateur();
  bool CreerGroupeUtilisateurs(const String& nom);
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& groupe);
  bool SupprimerGroupeUtilisateurs();
  bool CreerProfilServeur(const TypeProfilServeur& profil);
  bool ModifierProfilServeur(const TypeProfilServeur& profil);
  bool SupprimerProfilServeur();
  bool CreerAffectation(const TypeAffectationUtilisateur& affectation);
  bool ModifierAffectation(const TypeAffectationUtilisateur& affectation);
  bool SupprimerAffectation();
  // Gives the user that group on that profile, sending only what changes.
  bool AffecterUtilisateur(std::int32_t utilisateur, std::int32_t groupe, std::int32_t profil);

  // --- Change orders from the controller
  // Applies one order (header, then the record or the plain user form); an
  // order that is short, names an unknown table, or names a record the server
  // does not hold is dropped (False) and nothing is announced.
  bool AppliquerOrdreBaseUtilisateurs(std::span<const std::uint8_t> ordre);
  // Called with the table and the kind after each order applied; the main
  // window sets it.
  std::function<void(std::int32_t table, TypeGenreModif genre)> ApresModificationBaseUtilisateurs;

  // --- Server profiles
  // Fills the record to send from the stored profile of the same number: a
  // profile whose planning is loaded and in service keeps its name, port,
  // base file and machine.
  void PreparerModificationProfilServeur(TypeProfilServeur& profil);
  // A port for a new profile: above every profile's port in 49152..65535
  // when there is room, else below the lowest, else the first free one from
  // the lowest; 0 when none is free. Ports are compared as numbers (a
  // profile named by a service name holds that service's port); a port text
  // that is neither a number nor a known service holds no port.
  std::uint16_t ChercherPortTcpLibre(std::uint16_t parDefaut);
  // Whether the current profile is served from this machine.
  bool ProfilServeurLocal();
  // This machine, as the profiles name it.
  const TMachineLocale& Machine() const { return machine_; }
  bool NomProfilServeurLibre(const String& nom);
  // A desktop shortcut that starts this program serving the profile (its
  // first argument names the planning to serve), then a message saying
  // whether it was made, failed, or a shortcut of that name exists. False,
  // with no message, when the profile does not exist; True when made.
  bool CreerRaccourciProfilServeur(std::int32_t numero);
  String NomProfilServeur(std::int32_t numero);

  // --- Login
  // VMPU_Succes, VMPU_UtilisateurInconnu or VMPU_MotDePasseErrone.
  bool VerifierMotDePasseUtilisateur(const String& code, const String& motDePasse, std::int32_t& resultat);
  // The user code that the identification dialog recorded ("SPR" at start).
  const String& CodeIdentification() const { return codeIdentification_; }
  void DefinirCodeIdentification(const String& code) { codeIdentification_ = code.substr(0, 3); }

 private:
  bool Demander(std::int32_t code, std::span<const std::uint8_t> donnees, std::int32_t* numero = nullptr);
  bool DemanderNumero(std::int32_t code, std::int32_t numero);

  TBaseUtilisateurs& base_;
  TMachineLocale machine_;
  IControleurBaseUtilisateurs* client_ = nullptr;
  String codeIdentification_ = "SPR";
};

// The process's client of the users base, over the process's users base:
// created by the module start-up after the base, freed before it; null
// outside.
TClientBaseUtilisateurs* ClientBaseUtilisateursProcessus();
void CreerClientBaseUtilisateurs();
void LibererClientBaseUtilisateurs();
