#pragma once
// The stand-in controller: the program of the product that holds the users
// base, as a server logs in to it. It is a server session without partner
// (kind controller) over a users base of its own, and it answers what a
// server asks of its controller: presence, identity and version, the
// identification and authentication of a connection (direct, or a server's
// client relayed under an ident this side gave it), the login (the session's
// partnerless rule), the users base, and the users-base orders, which it
// applies and broadcasts.
//
// Invariants:
//  1. A connection's record names a user code only once that user's password
//     was proven (authentication accepted); identification alone names none,
//     so a login asked without the proof finds no user.
//  2. A session key goes in plain (offsets 33 to 48 of the authentication
//     answer) only to a relayed client whose carrier's link is ciphered both
//     ways; anyone else finds random bytes there.
//  3. User records carry their coded password only to a logged-in connection
//     whose user is an administrator; every other connection gets them
//     without one. Passwords are never written to the journal.
//  4. Every change of the users base, whoever made it, is broadcast before
//     the order that made it is answered, so that the requester finds the
//     change applied when its wait ends.
//
// States of a connection: numbered -> identified (a user found for its
// challenge) -> authenticated (user code in its record; a direct connection
// is ciphered) -> logged in (status 0 to 2). A new identification request
// starts again from numbered.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "kernel/values/Version.h"
#include "network/objects/GenreModif.h"
#include "network/sessions/SvServeur.h"
#include "network/users/ArticlesUtilisateurs.h"

class TBaseUtilisateurs;

// Ways to misbehave, for tests of what a server does with a faulty controller.
enum class TMalControleur : std::uint8_t {
  Aucun,
  Version,  // announces another version than its own
  Refus,    // refuses every login
  Silence,  // never answers an identification request
  Trames,   // sends a new connection a frame that is none, in place of its number
};

// The version the controller announces: the product's.
TypeVersion VersionControleurParDefaut();

class TSvControleur : public TSvServeur {
  VR_CLASSE_DECLARER(TSvControleur, TSvServeur)
  // The users base stays owned by the caller and must outlive the session.
  explicit TSvControleur(TBaseUtilisateurs& base, TBoucleMessages* boucle = nullptr);
  ~TSvControleur() override;

  TMalControleur Mal = TMalControleur::Aucun;
  TypeVersion Version = VersionControleurParDefaut();
  // One line per notable event (no password, ever).
  std::function<void(const String& ligne)> Journal;

  TBaseUtilisateurs& Base() const { return base_; }
  // The version put in the host records: another one under TMalControleur::Version.
  TypeVersion VersionAnnoncee() const;

 protected:
  void SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) override;
  void SurDeconnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) override;
  void SurCommunicationPreteCS(std::int32_t premier, std::int32_t second) override;

 public:
  void SurPerteDistant(std::int32_t numero, std::int32_t identPartenaire) override;
  void NotifierChangementUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                      const TypeUtilisateur* utilisateur) override;

  // --- message handlers
  bool TraiterIdentification(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                             const std::uint8_t* donnees, std::int32_t code);
  bool TraiterAuthentification(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                               const std::uint8_t* donnees, std::int32_t code);
  bool TraiterLogin(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                    const std::uint8_t* donnees, std::int32_t code);
  bool TraiterDemandeInfosUtilisateurs(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                       std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  bool TraiterDemandeProfilsServeurs(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                     const std::uint8_t* donnees, std::int32_t code);
  // Every users-base order: create, modify or delete a user, a user group,
  // a server profile or an assignment.
  bool TraiterOrdreBase(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                        const std::uint8_t* donnees, std::int32_t code);

 private:
  // What a connection proved so far.
  struct TEtatConnexion {
    std::int32_t Utilisateur = 0;  // the user its challenge named, 0 for none
    // Identified as the guest "INV" naming that user by its code (a server's
    // login dialog hands over a login so).
    bool Invite = false;
    std::array<std::uint8_t, 16> Positions{};
    std::array<std::uint8_t, 16> Defi{};
  };
  class TParcours;

  void Noter(const String& ligne);
  void RemplirHost(TypeEnvoiHostServeur& host);
  // The user a connection logged in as: its code, or a guest's login.
  static String CodeDeConnexion(const TypeClient& client);
  // Whether the connection is logged in as an administrator.
  bool ConnexionAdministrateur(std::int32_t identConnexion);
  bool EstAdministrateur(const String& code);
  // The order applied to the base; the number of the record it made, or 0.
  bool AppliquerOrdre(std::int32_t code, std::span<const std::uint8_t> donnees, std::int32_t& numero);
  // The changes of the base, broadcast as they happen.
  void DiffuserUtilisateur(TypeGenreModif genre, std::int32_t numero, const TypeUtilisateur* utilisateur);

  TBaseUtilisateurs& base_;
  std::unique_ptr<TParcours> parcours_;
  std::map<std::int32_t, TEtatConnexion> etats_;
};
