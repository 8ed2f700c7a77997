#pragma once
// The server side of a session: it owns a TCP server and a UDP server
// communication and the black-list of its peers, and turns the transport's
// connection events and session messages into the session's rules: which
// connection may run which request, how a request runs (the requester's user
// code in force, begin and end messages around it), what answers and
// broadcasts go through, which streams and text messages it takes, and how
// presence requests are answered.
//
// Admission of what a peer asks:
//  1. A request runs only for a logged-in connection (status 0 to 2) whose
//     both directions are ciphered; a consultation connection (status 2)
//     runs no modification command; then the session's event decides, else
//     exclusive mode refuses every request.
//     A request-class order is admitted as a request is (logged in,
//     ciphered both ways), then by the session's event, else not in
//     exclusive mode; other orders by the event alone.
//  2. Text messages are taken only from logged-in connections.
//  3. A base stream is sent only for a logged-in client and taken only from
//     a logged-in administrator holding the exclusive use, a side file only
//     under one of the declared side-file extensions, and a stream is taken
//     only when this side asked that connection for it.
//
//  4. A login is decided only for a connection that proved its password: a
//     direct one ciphered both ways, a relayed one carried by a connection
//     ciphered both ways; with a partner, only such a connection that the
//     controller has named is forwarded there. Nobody with an empty user
//     code (or login, for a server-kind guest) is granted a status.
//  5. Users sent to a connection carry no password of another user unless
//     the requester is an administrator (the supervisor, or administrator
//     of some server profile); its own password is always sent.
//  6. With a partner, what concerns the users base goes to the controller
//     only for a connection the controller has named (never as this
//     server's own connection), and a users-base change only for a
//     logged-in administrator of the served profile (the partner checks).
//
// States: inactive; active (TCP, and UDP when wanted). Base loaded or not:
// going to not loaded stops UDP.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/services/ObjetEvent.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/transport/CommunicationUdp.h"
#include "network/sessions/ContexteRequete.h"
#include "kernel/texts/ConversionsTexte.h"
#include "network/sessions/SvClientServeur.h"

class TBaseUtilisateurs;
class TClassBlackListageClientServeur;
class TClassLimitationDemandeDePresence;
class TClassParametreSecuriteClientServeur;
class TSvClient;

// The login status of a connection (TypeStatutConnection): 0 to 2 granted,
// 3 and above not logged in.

enum TypeResultatReponseLogin : std::uint8_t {
  LoginOk,
  UtilisateurDejaLogue,
  LoginDejaConnecte,
  MotDePasseIncorrect,
  LoginInconnu,
  GroupeInconnu,
  GroupeRefuse,
  ConnexionInternetInterdite,
  ConnexionRefusee,
  ConnexionPointNetRefusee,
};

inline constexpr std::int32_t CM_DEMANDER_MODE_EXCLUSIF = 0x60001;
inline constexpr std::int32_t CM_QUITTER_MODE_EXCLUSIF = 0x60003;
inline constexpr std::size_t kTailleDemandeModeExclusif = 202;
inline constexpr std::size_t kTailleQuitterModeExclusif = 2;

// Options of a server session, as bits of Options.
enum TOption : std::uint8_t { TrayIcon, ChargementBase, SPRObligatoire, IpMail };

// A modification command changes planning data: its code has bit 31 set.
inline constexpr bool EstCommandeModification(std::uint32_t code) { return (code & 0x80000000u) != 0; }

class TSvServeur : public TSvClientServeur, public IServeurRequetes {
  VR_CLASSE_DECLARER(TSvServeur, TSvClientServeur)
  // The loop runs the communications; none given: the current loop.
  explicit TSvServeur(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TSvServeur() override;

  using TSurNotification = std::function<void(TSvServeur* emetteur)>;
  using TSurTraitementRequeteAutorise = std::function<bool(std::int32_t identConnexion, std::uint32_t requeteId)>;
  using TSurOrdreAutorise = std::function<bool(std::int32_t identConnexion, const String& nomClasse)>;
  using TSurVerifierAdministrateur = std::function<bool(std::int32_t identConnexion)>;
  // A guest's access: given the connection's extended ident, answers whether
  // it may come in, and otherwise why not.
  using TOnVerifierAccesInvite = std::function<bool(std::uint32_t identEtendu, TypeResultatReponseLogin& resultat)>;
  using TSurReceptionHostClient =
      std::function<void(TSvServeur* emetteur, std::int32_t identConnexion, const TypeEnvoiHostClient& host)>;
  // The table of connected clients changed (a connection came, went, or its
  // record was rewritten), with the server profile of the record concerned
  // (0: none in particular).
  using TSurChangementClientsConnectes = std::function<void(std::uint32_t identProfilServeur)>;
  using TSurClient = std::function<void(TSvServeur* emetteur, std::int32_t identConnexion)>;
  using TSurIdentifierClientEtendu =
      std::function<void(TSvServeur* emetteur, std::int32_t identConnexion, std::uint32_t identEtendu)>;
  // Whether a record may be made for a peer at that address; unset: yes.
  using TSurDemandeCreationClient = std::function<bool(TSvServeur* emetteur, const sockaddr_in& adresse)>;
  using TSurDetectionServeurPresent =
      std::function<void(TSvServeur* emetteur, const sockaddr_in& adresse, const TypeClient& serveur)>;
  using TSurStream = std::function<void(TSvServeur* emetteur, std::int32_t identConnexion, TypeGenreStream genre)>;
  using TRemplirHostServeur = std::function<void(TSvServeur* emetteur, TypeEnvoiHostServeur& host)>;
  // Whether the client of that connection may take exclusive use of the
  // base; unset: nobody may.
  using TSurAutoriserModeExclusif = std::function<bool(const TypeClient& client)>;

  // --- settings
  bool UdpVoulu = true;
  bool TcpVoulu = true;
  std::uint8_t Options = 0;  // bits of TOption; stored only
  // The side-file extensions of the open base that a stream may carry; the
  // rule below, when set, decides instead.
  std::vector<String> ExtensionsAnnexes;
  std::function<bool(const String& extension)> SurVerifierExtensionAnnexe;

  // --- events
  TSurNotification OnNomBaseChange, OnBaseChargeeChange;
  TSurTraitementRequeteAutorise SurTraitementRequeteAutorise;
  TSurOrdreAutorise SurOrdreAutorise;
  // Whether the user of the connection administers the base; unset: nobody.
  TSurVerifierAdministrateur SurVerifierAdministrateur;
  // Guest access by application kind; unset: allowed.
  TOnVerifierAccesInvite SurVerifierAccesServeur, SurVerifierAccesServeurHttp, SurVerifierAccesRelais,
      SurVerifierAccesEtendu;
  TSurReceptionHostClient SurReceptionHostClient;
  // A client connected, left, logged in or changed its state in the table
  // of clients, with its server profile.
  TSurChangementClientsConnectes SurChangementClientsConnectes;
  // After the session rewrote a connection's record (its login, its
  // profile, its ident at the controller), with that connection.
  TSurClient OnPostModificationInfoClientConnecte;
  // The controller named a connection: its extended ident is now known.
  TSurIdentifierClientEtendu SurIdentifierClientEtendu;
  // The list of peers this server would contact itself: nothing fills it,
  // so this never fires.
  TSurNotification SurChangementClientsAContacter;
  // A new peer: a TCP connection accepted, or a presence request from a
  // sender the UDP server does not know yet.
  TSurDemandeCreationClient SurDemandeCreationClientConnecte, SurDemandeCreationClientPresent;
  // The UDP server's list of present clients changed; another server
  // answered this one's presence request. Setting the latter makes the UDP
  // server look for other servers when it opens.
  TSurNotification SurChangementClientsPresents;
  const TSurDetectionServeurPresent& SurDetectionServeurPresent() const { return surDetectionServeurPresent_; }
  void SetSurDetectionServeurPresent(TSurDetectionServeurPresent evenement);
  // A stream about to be prepared for a connection that asked for it (its
  // kind admitted), before its content is written; a stream received from a
  // connection, after it was read.
  TSurStream OnPreparerEnvoiStream, OnStreamRecu;
  // A whole base received from a client was read: the base in memory is
  // now that one.
  TSurNotification OnChargerBase;
  // The client that held exclusive use left it saying that it changed the
  // base: the base in memory must be saved.
  TSurNotification OnSauverBaseCourante;
  // The port settings kept from the settings read were applied
  // (InitialiserPorts).
  TSurNotification OnEntreeParametres;
  // The server went into exclusive use or came out of it.
  TSurNotification OnModeFonctionnementChange;
  // A guest connection from outside (user code "INV") was let in or turned
  // away by the guest-access events.
  TSurClient OnConnectionInternetChange;
  // Fills the server's own record (its name and version) before it goes to
  // a client, over TCP as over UDP.
  TRemplirHostServeur RemplirHost;
  TSurAutoriserModeExclusif SurAutoriserModeExclusif;

  // The users base the logins are decided on; not owned, null for none.
  // Its changes go to the clients (the process users base's while none is
  // set). Whoever sets it unsets it (or frees this session) before freeing
  // the base.
  TBaseUtilisateurs* BaseLocale() const { return baseLocale_; }
  void DefinirBaseLocale(TBaseUtilisateurs* base);
  // A change of that base goes to the clients while TCP is active, then
  // fires the session's event.
  void NotifierChangementProfilsServeurs(TypeGenreModif genre, std::int32_t numero,
                                         const TypeProfilServeur* profil) override;
  void NotifierChangementUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                      const TypeUtilisateur* utilisateur) override;
  void NotifierChangementGroupesUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                             const TypeGroupeUtilisateurs* groupe) override;
  void NotifierChangementAffectations(TypeGenreModif genre, std::int32_t numero,
                                      const TypeAffectationUtilisateur* affectation) override;

  const String& NomBase() const { return nomBase_; }
  void SetNomBase(const String& nom);
  bool BaseChargee() const { return baseChargee_; }
  void SetBaseChargee(bool valeur);

  // --- parts
  TCommunicationTcpServeur* TcpServeur() const;
  TCommunicationUdpServeur* UdpServeur() const;
  TClassBlackListageClientServeur* BlackListe() const { return blackListe_.get(); }
  // A copy of the record of a connection; False when unknown.
  bool LireClient(std::int32_t identConnexion, TypeClient& client) const;
  // The table of connected clients, read under the clients' lock.
  TypeTableXi TableClients() const;
  TClassLimitationDemandeDePresence* LimiteurPresence() const;
  // Gives the security settings this session's black-list and presence limiter.
  void AttacherParametresSecurite(TClassParametreSecuriteClientServeur& parametres);

  // --- operations
  using TSvClientServeur::Activer;
  // UDP when wanted, then TCP when wanted; a TCP failure stops UDP again.
  void Activer();
  void DemanderReconnexion(std::int32_t identConnexion);
  // Shows the protocol trace window; the session's destruction closes it.
  void AfficherTraceProtocole();
  void DeconnecterClient(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause);
  bool RequeteAutorisee(std::int32_t identConnexion, std::uint32_t requete);
  bool OrdreAutorise(std::int32_t identConnexion, const String& nomClasse);
  void EnvoyerReponseLogin(std::int32_t identConnexion, std::uint8_t statut, std::uint8_t resultat);
  void EnvoyerMessageClient(std::int32_t identConnexion, std::uint8_t genre, std::int32_t valeur,
                            const String& texte) override;
  // A text to every connection of that user code.
  void EnvoyerMessageUtilisateur(const String& code, const String& texte) override;
  // The connections of that user code, in number order, but the one
  // numbered `exclue` and the clients it carries (0 leaves none out).
  std::vector<std::int32_t> ConnexionsUtilisateur(std::string_view code, std::int32_t exclue = 0) const;
  // A change of the users base (kind 0 created, 1 modified, 2 deleted; table
  // 1 server profiles, 2 users, 3 user groups, 4 assignments; the record
  // bytes, none for a deletion), while TCP is active: to every connection
  // with avecTous (server profiles), else to the logged-in ones.
  void DiffuserModificationUtilisateurs(std::uint8_t genre, std::int32_t table, bool avecTous,
                                        std::span<const std::uint8_t> octets, std::int32_t ident);

  // --- IServeurRequetes
  bool ServeurActif() override { return Actif(); }
  // A connection of the table of clients, logged in or not.
  bool ClientsConnectes() override;
  void EnvoyerReponseRequete(std::int32_t connexion, std::span<const std::uint8_t> reponse) override;
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> octets) override;
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t> octets) override;
  void EnvoyerRequeteAuxClients(std::uint32_t code, std::uint32_t valeur,
                                std::span<const std::uint8_t> parametres) override;

  // --- TSvClientServeur
  String PortUdpServeur() override;
  void SetPortUdpServeur(const String& port) override;
  String PortTcpServeur() override;
  void SetPortTcpServeur(const String& port) override;
  void ExecuterRequete(std::int32_t identConnexion, std::uint32_t requete, std::uint32_t valeur,
                       const std::uint8_t* parametre, std::uint32_t taille) override;
  bool StreamAutorise(std::int32_t identConnexion, TypeGenreStream genre) override;
  TypeGenreProcess GenreDistant(std::int32_t identConnexion) override;
  void SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                      const std::uint8_t* donnees, std::uint32_t taille) override;
  void SurReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                       const std::uint8_t* donnees, std::uint32_t taille) override;
  void InitialiserPorts() override;
  // The connection's ident at the controller; 0 when unknown.
  std::int32_t IdentPartenaire(std::int32_t identConnexion) override;

  // The TCP server asked that connection for a stream of that kind.
  void StreamDemande(std::int32_t identConnexion, TypeGenreStream genre);
  // The controller named that connection with its extended ident, now in
  // the connection's record.
  void ClientEtenduIdentifie(std::int32_t identConnexion, std::uint32_t identEtendu);
  // Every client's number at the partner's server cleared: that link ended,
  // so no frame of its next one may reach a client through a stale number.
  void OublierIdentsEtendus();
  // The TCP server rewrote the record of that connection.
  void InfoClientModifiee(std::int32_t identConnexion);

  // Published properties, in the order the forms know them; module start.
  static void DeclarerProprietes();

 protected:
  void InitialiserUdp() override;
  void InitialiserTcp() override;
  void SurDeconnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) override;
  bool TraiterMessageTexte(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                           const std::uint8_t* donnees, std::int32_t code) override;
  // Exclusive mode asked and left by a client: nothing here, the data server's.
  virtual bool TraiterDemandeModeExclusif(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                          std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  virtual bool TraiterQuitterModeExclusif(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                          std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  // The partner as the controller connection, null when there is none.
  TSvClient* ClientPartenaire() const;
  // The connection's ident at the controller, when the partner is active
  // and the controller named that connection; otherwise 0.
  std::int32_t IdentControleur(std::int32_t identConnexion) const;

  // Login and its cancelling.
  bool DecoderLogin(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                    const std::uint8_t* donnees, std::int32_t code);
  bool AnnulerLogin(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                    const std::uint8_t* donnees, std::int32_t code);
  // Identification and authentication go to the controller unchanged.
  bool RelayerIdentificationControleur(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                       std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  // The users base asked by a connection.
  bool TraiterDemandeProfilsServeurs(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                     std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  bool TraiterDemandeInfosUtilisateurs(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                       std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  // A users-base change asked by a client (the message's code says which):
  // nothing here, the data server relays it.
  virtual bool TraiterOrdreUtilisateurs(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                        std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  // The host record of a client was received.
  virtual void HostClientRecu(std::int32_t identConnexion, const TypeEnvoiHostClient& host);
  bool TraiterStreamPretAdmis(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                              const std::uint8_t* donnees, std::int32_t code);
  void AvantPreparerStream(std::int32_t identConnexion, TypeGenreStream genre) override;
  void StreamLu(std::int32_t identConnexion, TypeGenreStream genre, bool lu) override;
  // The server's own exclusive use changed (not a client's).
  virtual void ModeExclusifChange(bool valeur, TypeGenreProcess genre);

 private:
  // For its scope, the request context's user code is that of a connection
  // (empty when unknown), so rights are checked as the sender's.
  class TCodeDuClient {
   public:
    TCodeDuClient(TSvServeur& serveur, std::int32_t identConnexion);
    ~TCodeDuClient();
    TCodeDuClient(const TCodeDuClient&) = delete;
    TCodeDuClient& operator=(const TCodeDuClient&) = delete;

   private:
    TShortString<3> garde_;
  };
  // Whether a stream of that kind may travel over the connection, either way.
  bool StreamPermis(std::int32_t identConnexion, TypeGenreStream genre, bool reception);
  void RemplirHostServeur(TypeEnvoiHostServeur& host);
  // The status and result of a login decided here (no partner); the record
  // is the connection's, current in the table.
  void DeciderLogin(const TypeClient& client, std::int32_t profil, std::uint8_t statutDemande,
                    std::uint8_t& statut, std::uint8_t& resultat);
  // Whether the connection's frames come over a link ciphered both ways.
  bool Authentifie(const TypeClient& client);

  TBaseUtilisateurs* baseLocale_ = nullptr;
  TSurDetectionServeurPresent surDetectionServeurPresent_;
  // The session's own forwarding of the TCP communication's exclusive-mode
  // changes, which ModeExclusifChange runs first.
  TCommunicationTcp::TEvenement<TCommunicationTcp::TOnChangementModeExclusif> modeExclusifSession_;

  std::unique_ptr<TClassBlackListageClientServeur> blackListe_;
  String nomBase_;
  bool baseChargee_ = false;
  struct TStreamDemande {
    std::int32_t Connexion;
    TypeGenreStream Genre;
  };
  std::vector<TStreamDemande> streamsDemandes_;
};

// The data server: the server session that serves the planning base to the
// product's clients. It grants exclusive mode to one logged-in client at a
// time (a copy or a merge of the base) and, when that client leaves it,
// locks the clients that must reload a base it changed. With a partner (its
// controller connection) every new client is first named by the controller,
// and its identification, authentication, login, host record, users-base
// orders and the orders that are not requests go there; while the partner is
// away new clients are turned away. Without partner (as the controller runs
// it) a new client is numbered at once.
//
// It also follows one process-wide event, chosen at start-up: each network
// order raised with that event goes to the clients through the asynchronous
// behaviour, so that the order's own interlocutor decides whether it is
// posted. It leaves the publishers it follows when it is freed, and a freed
// publisher is forgotten.
class TSvServeurDonnees : public TSvServeur, public IAbonne, public TSuiviEmetteurs {
  VR_CLASSE_DECLARER(TSvServeurDonnees, TSvServeur)
  using TSvServeur::TSvServeur;
  ~TSvServeurDonnees() override;

  // The event followed (0: none); given at start-up.
  TypeEventId EvenementSuivi = 0;
  // Follows EvenementSuivi of that publisher; nothing without an event.
  void SAbonner(IAbonnant* emetteur);
  // --- IAbonne
  void SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) override;
  void SeDesabonner(IAbonnant* emetteur) override;
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
  // An event received: a network order given with it is run with the
  // asynchronous behaviour; anything else is let by. The round goes on.
  virtual bool TraiterEvenement(TObject* emetteur, TypeEventId id, TObject* parametre);

  // The client in exclusive mode said that it changed the base, or a whole
  // base was received.
  bool BaseModifiee = false;

  bool LireStream(TStream& stream, const TypeCodeUtilisateur& code, TypeGenreStream genre) override;
  void StreamLu(std::int32_t identConnexion, TypeGenreStream genre, bool lu) override;
  void SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                      const std::uint8_t* donnees, std::uint32_t taille) override;

 protected:
  // A new connection: numbered by the controller through the partner, or
  // closed at once while the partner is away.
  void SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) override;
  void SurDeconnexionApplicatif(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause,
                                TDateTime parametre) override;
  void SurCommunicationPreteCS(std::int32_t premier, std::int32_t second) override;
  void HostClientRecu(std::int32_t identConnexion, const TypeEnvoiHostClient& host) override;
  bool TraiterOrdreUtilisateurs(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                const std::uint8_t* donnees, std::int32_t code) override;
  // The client took the base it had to reload: its lock is released.
  bool TraiterStreamBienRecu(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                             const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDemandeModeExclusif(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                  const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterQuitterModeExclusif(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                  const std::uint8_t* donnees, std::int32_t code) override;
};
