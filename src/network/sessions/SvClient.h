#pragma once
// The client side of a session: it finds its server by UDP discovery (or is
// given its address), opens the TCP connection, identifies, authenticates and
// logs in with the credentials it remembers, receives the users base and keeps
// its local copy in step, raises the modification broadcasts as events, and,
// when it has a partner server session, relays between its server and the
// partner's connections: what the server sends for one of them goes to it, and
// what they ask of the users base goes to the server.
//
// The road of its own connection:
//   discovery (UDP active) -> connecting (UDP stopped) -> numbered ->
//   identification asked -> authentication asked -> ciphered both ways ->
//   login asked -> logged in (users base asked) -> users base received.
// CM_RECONNEXION goes back to "identification asked"; a refused step fires
// SurReponseLogin with status 6 and leaves the connection open.
//
// Invariants:
//  1. The connection switches to ciphered frames only on an accepted
//     authentication answer whose key deciphers, with the remembered
//     credentials, to exactly 16 bytes; both directions switch together,
//     after the answer was read and before the login request is written.
//  2. A length read from a message is used only once it fits in what the
//     message holds.
//  3. A session key sent in plain for a partner's connection is taken only
//     from a ciphered link to the server.
//  4. A users-base order is sent for a partner's connection only when that
//     connection is logged in and its user administers the served profile.
//  5. User records sent to the server never carry a password.
#include <cstdint>
#include <functional>
#include <span>

#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/sessions/SvClientServeur.h"
#include "network/sessions/SvServeur.h"
#include "network/users/ArticlesUtilisateurs.h"

class TBaseUtilisateurs;
class TClientBaseUtilisateurs;
class TCommunicationUdpClient;

inline constexpr std::int32_t CM_REPONDRE_IDENTIFICATION = 0x40102;
inline constexpr std::int32_t CM_REPONDRE_AUTHENTIFICATION = 0x40104;

// Offsets in the identification answer.
inline constexpr std::int32_t kIdentificationIdentEtendu = 32;
inline constexpr std::int32_t kIdentificationStatut = 36;
inline constexpr std::int32_t kIdentificationDefi = 37;
// Offsets in the authentication answer.
inline constexpr std::int32_t kAuthentificationCleClaire = 33;
inline constexpr std::int32_t kAuthentificationLongueurCle = 52;
inline constexpr std::int32_t kAuthentificationCle = 56;

class TSvClient : public TSvClientServeur {
  VR_CLASSE_DECLARER(TSvClient, TSvClientServeur)
  // The loop runs the communications; none given: the current loop.
  explicit TSvClient(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TSvClient() override;

  // --- events
  using TVerifierVersion = std::function<bool(const TypeVersion& versionServeur)>;
  using TSurNotification = std::function<void(TSvClient* emetteur)>;
  using TTraitementReponseLogin = std::function<void(std::int32_t identConnexion, std::int32_t identEtendu,
                                                     std::uint8_t statut, std::uint8_t resultat)>;
  using TRemplirHostClient = std::function<void(TSvClient* emetteur, TypeEnvoiHostClient& host)>;
  using TSurReceptionHostServeur =
      std::function<bool(TSvClient* emetteur, std::int32_t numero, const TypeEnvoiHostServeur& host)>;
  using TOnReceptionOrdreModif =
      std::function<void(TSvClient* emetteur, const std::uint8_t* parametre, std::int32_t taille)>;
  using TOnRequete = std::function<void(TSvClient* emetteur, std::int32_t identConnexion)>;
  using TOnReponseModeExclusif = std::function<void(TSvClient* emetteur, std::uint8_t retour)>;

  TVerifierVersion OnVerifierVersionServeur;
  TSurNotification SurChangementServeursPresents;
  TTraitementReponseLogin SurReponseLogin;
  TRemplirHostClient RemplirHost;
  TSurReceptionHostServeur SurReceptionHostServeur;
  TOnReceptionOrdreModif TraiterOrdreModif, TraiterOrdreModifUtilisateur;
  TOnRequete TraiterDebutRequete, TraiterFinRequete;
  TOnReponseModeExclusif SurReponseDemandeModeExclusif, SurReponseLiberationModeExclusif;
  TSurNotification OnChangementUtilisateur, OnChangementGroupeUtilisateurs;
  TCrochetOrdre OnPreRequeteAuServeur, OnPostRequeteAuServeur;

  // --- settings
  bool ConnexionTcpAutomatique = true;
  // The local users tables kept in step with the server, and the users
  // base's client that applies change orders; not owned, null for none.
  TBaseUtilisateurs* BaseLocale = nullptr;
  TClientBaseUtilisateurs* ClientBaseLocale = nullptr;
  void DefinirBaseLocale(TBaseUtilisateurs* base, TClientBaseUtilisateurs* client);

  TCommunicationTcpClient* TcpClient() const;
  TCommunicationUdpClient* UdpClient() const;
  String AdresseIpServeur() const;
  void SetAdresseIpServeur(const String& adresse);
  // This client's number at its server (0 until numbered).
  std::int32_t IdentConnexion() const;
  std::int32_t IdentEtendu() const { return identEtendu_; }
  const TypeCodeUtilisateur& CodeUtilisateur() const { return code_; }
  std::uint8_t StatutDemande = DemandeModif;

  // --- the road of a connection
  // Remembers the credentials (for its own number only) and asks the
  // identification with a fresh challenge.
  void Identifier(std::int32_t identConnexion, const String& code, const String& motDePasse, const String& login,
                  const String& motDePasse2);
  virtual void MemoriserIdentite(std::int32_t identConnexion, const String& code, const String& motDePasse,
                                 const String& login, const String& motDePasse2);
  // CM_DEMANDER_LOGIN for that number (0: its own) with the served profile.
  void DemanderLogin(std::int32_t identConnexion, std::uint8_t statut);
  virtual void AnnulerLogin(std::int32_t identConnexion);
  void DemanderIdentConnexion(std::int32_t identConnexion);
  void DemanderProfilsServeurs();
  void DemanderInfosUtilisateurs();
  bool VerifierVersionServeur(const TypeVersion& version);

  // --- users-base orders, for a number at the server (0: its own); a
  // partner's connection must be a logged-in administrator of the served
  // profile. With `attendre` the answer is waited for; answers the result.
  bool EnvoyerCreationUtilisateur(std::int32_t identConnexion, const String& code, bool attendre,
                                  std::int32_t* identifiant = nullptr);
  bool EnvoyerModificationUtilisateur(std::int32_t identConnexion, const TypeUtilisateur& utilisateur, bool attendre);
  bool EnvoyerSuppressionUtilisateur(std::int32_t identConnexion, std::int32_t numero, bool attendre);
  bool EnvoyerCreationGroupe(std::int32_t identConnexion, std::span<const std::uint8_t, kTailleGroupeUtilisateurs> groupe,
                             bool attendre, std::int32_t* identifiant = nullptr);
  bool EnvoyerModificationGroupe(std::int32_t identConnexion, const TypeGroupeUtilisateurs& groupe, bool attendre);
  bool EnvoyerSuppressionGroupe(std::int32_t identConnexion, std::int32_t numero, bool attendre);
  bool EnvoyerCreationProfilServeur(std::int32_t identConnexion, const TypeProfilServeur& profil, bool attendre,
                                    std::int32_t* identifiant = nullptr);
  bool EnvoyerModificationProfilServeur(std::int32_t identConnexion, const TypeProfilServeur& profil, bool attendre);
  bool EnvoyerSuppressionProfilServeur(std::int32_t identConnexion, std::int32_t numero, bool attendre);
  bool EnvoyerCreationAffectation(std::int32_t identConnexion, const TypeAffectationUtilisateur& affectation,
                                  bool attendre, std::int32_t* identifiant = nullptr);
  bool EnvoyerModificationAffectation(std::int32_t identConnexion, const TypeAffectationUtilisateur& affectation,
                                      bool attendre);
  bool EnvoyerSuppressionAffectation(std::int32_t identConnexion, std::int32_t numero, bool attendre);

  // --- text messages, all sent to the server
  void EnvoyerMessageConnexion(std::int32_t identConnexion, std::uint8_t genre, std::int32_t valeur,
                               const String& texte);
  void EnvoyerMessageUtilisateur(const String& code, const String& texte) override;

  // --- TSvClientServeur
  String PortUdpServeur() override;
  void SetPortUdpServeur(const String& port) override;
  String PortTcpServeur() override;
  void SetPortTcpServeur(const String& port) override;
  void SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                      const std::uint8_t* donnees, std::uint32_t taille) override;
  void SurReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                       const std::uint8_t* donnees, std::uint32_t taille) override;
  // The partner's own number of a connection known by its number at the
  // server; 0 when unknown.
  std::int32_t IdentPartenaire(std::int32_t identConnexion) override;
  void InitialiserPorts() override;
  void AvantOrdreSynchrone(bool& afficherAttente) override;
  void ApresOrdreSynchrone(bool& afficherAttente) override;

  // --- the discovery
  // A server's host record: through UDP with automatic connection, connects
  // to it (False); otherwise SurReceptionHostServeur decides.
  virtual bool ServeurDetecte(std::int32_t numero, const TypeEnvoiHostServeur& host, bool parTcp);
  virtual void RemplirHostClient(TypeEnvoiHostClient& host);

 protected:
  void InitialiserUdp() override;
  void InitialiserTcp() override;
  bool TraiterMessageTexte(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                           const std::uint8_t* donnees, std::int32_t code) override;

  // Message handlers.
  bool SurReconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                      const std::uint8_t* donnees, std::int32_t code);
  bool SurEnvoyerProfilServeur(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                               const std::uint8_t* donnees, std::int32_t code);
  bool SurEnvoyerGroupeUtilisateurs(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                    std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  bool SurEnvoyerUtilisateur(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                             const std::uint8_t* donnees, std::int32_t code);
  bool SurEnvoyerAffectation(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                             const std::uint8_t* donnees, std::int32_t code);
  bool SurRepondreIdentification(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                 const std::uint8_t* donnees, std::int32_t code);
  bool SurRepondreAuthentification(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                   std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  bool SurRepondreLogin(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                        const std::uint8_t* donnees, std::int32_t code);
  bool SurOrdresModifs(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                       const std::uint8_t* donnees, std::int32_t code);
  bool SurOrdreModifMessage(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                            const std::uint8_t* donnees, std::int32_t code);
  bool SurOrdreModifUtilisateur(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                const std::uint8_t* donnees, std::int32_t code);
  bool SurReponseModeExclusif(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                              const std::uint8_t* donnees, std::int32_t code);

  // Virtual steps the controller connection overrides.
  // The ends of the lists: they end the TCP client's waits for them.
  virtual bool FinProfilsServeurs();
  virtual bool FinInfosUtilisateurs();
  virtual void DebutRequete(std::int32_t identConnexion);
  virtual void FinRequete(std::int32_t identConnexion);
  virtual void OrdreModif(const std::uint8_t* donnees, std::int32_t taille);
  virtual void IdentRecuPartenaire(std::int32_t numero, std::int32_t ident);
  // The link to the server ended: the numbers it gave the partner's clients
  // name nothing any more, and a server started again gives the same
  // numbers to others.
  void SurDesactivationTcpCS() override;
  virtual void ReponseOrdreUtilisateurPartenaire(std::int32_t identConnexion, std::uint8_t resultat,
                                                 std::int32_t identifiant);
  virtual bool ServeurDetecteTcp(std::int32_t numero, const TypeEnvoiHostServeur& host);

  // Own connection: its number is this client's (or 0 before numbering).
  bool EstPropre(std::int32_t numero) const;
  // The partner as a server session, null when it is none or inactive.
  TSvServeur* ServeurPartenaire() const;
  // Makes current the partner's record of the connection known at the
  // server by that number.
  bool ChercherClientPartenaire(std::int32_t identServeur);
  // The key of the challenge and of the session key: the remembered
  // credentials.
  String CleCredits() const;

 private:
  bool OrdreUtilisateurPermis(std::int32_t identConnexion);
  void RelayerIdentification(const TypeInfosEchange& origine, std::int32_t taille, const std::uint8_t* donnees);
  void RelayerAuthentification(const TypeInfosEchange& origine, std::int32_t taille, const std::uint8_t* donnees);
  void RelayerLogin(const TypeInfosEchange& origine, std::uint8_t statut, std::uint8_t resultat);
  void Signaler(const char* categorie, const TypeClient& client, bool echec);

  TypeCodeUtilisateur code_{};
  String motDePasse_;
  TypeLoginUtilisateur login_{};
  String motDePasse2_;
  std::int32_t identEtendu_ = 0;
  // The users' information was asked and its end has not come yet.
  bool infosEnCours_ = false;
  String portUdp_ = "0", portTcp_ = "0";
};
