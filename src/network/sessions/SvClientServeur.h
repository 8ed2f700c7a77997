#pragma once
// The common base of the session components (the server session, the client
// session and through them the data server and the controller connection).
// A session owns one UDP and one TCP communication, chosen by its subclass,
// installs its callbacks into them, registers the session messages every
// session understands (stream transfer, text messages), runs network orders
// over its TCP communication (sent and awaited, posted, executed, answered),
// and relays what arrives for a connection that lives on its partner's side.
//
// Invariants:
//  1. At most one synchronous order waits per session; while it waits,
//     another synchronous order is refused as busy and sends nothing.
//  2. A waiting order ends when its answer comes, when the TCP communication
//     is deactivated, when the loop ends, or when DelaiAttenteOrdre passes;
//     the answer bytes belong to that wait only and are cleared after it.
//  3. A connection counts at most one transfer in progress; while any is in
//     progress the verification service is stopped, and it is started again
//     when the last one ends (acknowledged, or its connection gone) only if
//     it was active before the first one.
//  4. A received piece of a stream is appended only when its count fits in
//     4096 bytes and in what the announced size leaves; memory grows with the
//     bytes received, never with the size a peer announces.
//  5. In relay mode (2) with an active partner, stream, text, request and
//     answer messages are forwarded, never run here; mode 1 neither runs nor
//     forwards stream messages.
//  6. No session names a destroyed one as its partner.
//  7. Each synchronous order that ended without its answer while the
//     connection stayed up owes one late answer: the next order answer of
//     its class (or an exception order) is dropped, never handed to a later
//     waiting order. A TCP deactivation clears what is owed.
// States of the synchronous order: idle, or waiting (answer not received or
// received).
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <deque>
#include <set>
#include <span>
#include <vector>

#include "kernel/objects/Objet.h"
#include "kernel/parameters/Resultat.h"
#include "network/transport/BaseUtilisateursTransport.h"
#include "network/transport/CommunicationTcp.h"
#include "network/transport/CommunicationUdp.h"
#include "network/objects/GenreModif.h"
#include "network/objects/Interlocuteur.h"
#include "network/objects/OrdreReseau.h"

// Modes of a session toward its partner.
inline constexpr std::uint8_t kModeRelaisLocal = 0;       // what arrives runs here
inline constexpr std::uint8_t kModeRelaisControleur = 1;  // the controller connection
inline constexpr std::uint8_t kModeRelaisRelais = 2;      // what arrives goes to the partner

// Bits of Activer and Desactiver.
inline constexpr std::uint8_t kGenreUdp = 1;
inline constexpr std::uint8_t kGenreTcp = 2;
inline constexpr std::uint8_t kGenresUdpTcp = kGenreUdp | kGenreTcp;

// The text of the error a synchronous order answers when no answer came.
inline constexpr const char* kTexteSansReponse = "TSvClientServeur.EnvoyerOrdreReseauSynchrone : BufferReponse = NIL";

// The 296-byte text message, filled as EnvoyerMessage sends it: kind, the
// date and time of sending, the text cut to 255 characters, the value.
TypeMessageStr ConstruireMessageStr(std::uint8_t genre, std::int32_t valeur, const String& texte);

struct TypeUtilisateur;
struct TypeGroupeUtilisateurs;
struct TypeProfilServeur;
struct TypeAffectationUtilisateur;
class TBaseUtilisateurs;
class TBoucleMessages;

// A stream a session deflated, kept to be sent again while its version holds.
struct TStreamPrepare {
  TypeGenreStream Genre = StreamBase;
  String Version;
  bool Pret = false;
  std::vector<std::uint8_t> Compresse;
};

class TSvClientServeur : public TObjetInterfacable, public IInterlocuteurReseau {
  VR_CLASSE_DECLARER(TSvClientServeur, TObjetInterfacable)
  explicit TSvClientServeur(TObject* proprietaire = nullptr);
  ~TSvClientServeur() override;
  TSvClientServeur(const TSvClientServeur&) = delete;
  TSvClientServeur& operator=(const TSvClientServeur&) = delete;

  // --- events
  using TSurRequeteActivation = std::function<bool(TSvClientServeur* emetteur)>;
  using TSurActivation = std::function<void(TSvClientServeur* emetteur)>;
  using TSurRequeteConnexion = std::function<bool(TSvClientServeur* emetteur, const sockaddr_in& adresse)>;
  using TSurConnexionDeconnexion =
      std::function<void(TSvClientServeur* emetteur, std::int32_t identConnexion, std::int32_t identConnexionServeur)>;
  using TSurCommunicationPreteCS = std::function<void(TSvClientServeur* emetteur, std::int32_t ident)>;
  using TSurDeconnexionApplicatif = std::function<void(TSvClientServeur* emetteur, std::int32_t identConnexion,
                                                       TypeModeDeconnexionApplicatif cause, TDateTime parametre)>;
  // The stream to write (prepare) or read (received, refused: none), the kind
  // and the user code of the connection; answers whether it went well.
  using TOnStreamEvent = std::function<bool(TSvClientServeur* emetteur, TStream* stream, TypeGenreStream genre,
                                            const TypeCodeUtilisateur& code)>;
  // The whole size announced and the position reached.
  using TOnProgressEvent =
      std::function<void(TSvClientServeur* emetteur, TypeGenreStream genre, std::int32_t taille, std::int32_t position)>;
  using TOnChangementModeExclusif =
      std::function<void(TSvClientServeur* emetteur, bool modeExclusif, TypeGenreProcess genre,
                         std::int32_t identConnexion, bool valider, TypeActionExclusive action,
                         std::int32_t identDemandeur, const String& infosDemandeur)>;
  using TOnChangementValeur = std::function<void(TSvClientServeur* emetteur, bool valeur, TypeGenreProcess genre,
                                                 std::int32_t identConnexion)>;
  using TOnExecutionRequete =
      std::function<void(TSvClientServeur* emetteur, std::int32_t identConnexion, std::uint32_t requete,
                         std::uint32_t valeur, const std::uint8_t* parametre, std::uint32_t taille)>;
  using TOnReceptionReponseRequete =
      std::function<void(std::int32_t identConnexion, const std::uint8_t* parametre, std::int32_t taille)>;
  // A change of a users-base table: its kind and the record's number.
  using TOnModificationBaseUtilisateurs = std::function<void(TypeGenreModif genre, std::uint32_t ident)>;
  // Answers whether the message was taken; otherwise its text is shown.
  using TSurReceptionMessage = std::function<bool(const TypeMessageStr& message)>;
  // Before and after a synchronous order, with the Boolean given to it.
  using TCrochetOrdre = std::function<void(TSvClientServeur* emetteur, bool& afficherAttente)>;

  TSurRequeteActivation SurRequeteActivationUdp, SurRequeteDesactivationUdp;
  TSurActivation SurActivationUdp, SurDesactivationUdp;
  TSurRequeteActivation SurRequeteActivationTcp, SurRequeteDesactivationTcp;
  TSurActivation SurActivationTcp, SurDesactivationTcp;
  // Published for the forms that set them; the transport asks neither.
  TSurRequeteConnexion SurRequeteConnexionServeur, SurRequeteDeconnexionServeur;
  TSurConnexionDeconnexion SurConnexionServeur, SurDeconnexionServeur;
  TSurCommunicationPreteCS SurCommunicationPrete;
  TSurDeconnexionApplicatif DeconnexionApplicatif;
  TOnStreamEvent SurPreparerStream, SurLireStream, SurStreamRefuse;
  // The version of what SurPreparerStream would write now for a stream of
  // that kind: while it answers the same non-empty text, the stream deflated
  // last is sent again as it is, not prepared and deflated anew (many
  // clients asking the same whole base at once cost one deflate). Unset or
  // empty: prepared each time.
  std::function<String(TSvClientServeur* emetteur, TypeGenreStream genre, const TypeCodeUtilisateur& code)>
      SurVersionStream;
  // Published for the forms that set it; the stream transfer does not fire it.
  TOnStreamEvent SurReceptionStream;
  TOnModificationBaseUtilisateurs SurChangementUtilisateurs, SurChangementGroupesUtilisateurs,
      SurChangementProfilsServeurs, SurChangementAffectationsUtilisateurs;
  TOnProgressEvent SurProgressionStream;
  TOnChangementModeExclusif SurChangementModeExclusif;
  TOnChangementValeur SurChangementVerrouModeExclusif, SurChangementTraitementLongEnCours;
  TOnExecutionRequete OnExecutionRequete;
  TOnReceptionReponseRequete TraiterReponseRequete;
  TSurReceptionMessage SurReceptionMessage;

  // --- the communications (owned; set by the subclass's constructor)
  TCommunicationUdp* Udp() const { return udp_.get(); }
  TCommunicationTcp* Tcp() const { return tcp_.get(); }

  // --- settings
  std::uint8_t ModeRelais = kModeRelaisLocal;
  // The largest side file (a users-information stream) received, both as it
  // travels and once inflated; a larger one is refused (a setting).
  std::int64_t TailleMaximumAnnexe = std::int64_t(64) << 20;
  // Not owned; a session destroyed is forgotten by every session that names
  // it as partner.
  TSvClientServeur* Partenaire = nullptr;
  std::int32_t IdentProfil = 0;
  // The users base sent to peers; not owned, null for none.
  IParcoursBaseUtilisateurs* BaseUtilisateurs = nullptr;
  // How long a synchronous order waits for its answer.
  std::int32_t DelaiAttenteOrdre = 600000;

  TypeGenreProcess GenreApplication() const { return genreApplication_; }
  void SetGenreApplication(TypeGenreProcess genre);
  const TypeNomApplication& NomApplication() const { return nomApplication_; }
  void SetNomApplication(const String& nom);
  bool KeepSocketTcpAlive() const { return tcp_ && tcp_->KeepSocketTcpAlive; }
  void SetKeepSocketTcpAlive(bool valeur);
  // Kept in the TCP communication; empty while there is none.
  using TEvenementErreurSocket = TCommunicationTcp::TEvenement<TCommunicationTcp::TSurErreurSocket>;
  TEvenementErreurSocket SurErreurSocketTcp() const;
  void SetSurErreurSocketTcp(TEvenementErreurSocket evenement);

  // After the settings are read: keeps the port texts read, for the
  // subclass's InitialiserPorts.
  virtual void Loaded();
  // Published properties, in the order the forms know them; module start.
  static void DeclarerProprietes();

  // --- activation. Bit 0 UDP, bit 1 TCP; Desactiver's 0 means both.
  void Activer(std::uint8_t genres);
  void Desactiver(TypeModeDeconnexionApplicatif cause, std::uint8_t genres, bool forcer);
  bool Actif() override;
  bool TcpActif() const { return tcp_ && tcp_->Actif; }
  bool EnModeExclusif() const { return tcp_ && tcp_->ModeExclusif; }
  bool VerrouModeExclusif() const { return tcp_ && tcp_->VerrouModeExclusif; }

  // --- sending
  void EnvoyerMessage(const TypeInfosEchange& destinataire, std::uint8_t genre, std::int32_t valeur,
                      const String& texte);
  void EnvoyerMessageA(const TypeInfosEchange& destinataire, const TypeMessageStr& message);
  void EnvoyerDeconnexion(const TypeInfosEchange& destinataire, TypeModeDeconnexionApplicatif cause);
  void EnvoyerProfilsServeurs(const TypeInfosEchange& destinataire);
  void EnvoyerInfosUtilisateurs(const TypeInfosEchange& destinataire, bool masquerMotsDePasse,
                                const String& code);
  void SetIdentProfil(std::int32_t ident);

  // --- stream transfers in progress (announced and not yet acknowledged),
  // one per connection: asking again restarts that connection's transfer,
  // and a connection that goes takes its transfer with it.
  std::int32_t TransfertsEnCours() const { return std::int32_t(transferts_.size()); }

  // --- network orders
  // Sends the order to the addressee of a local change and waits for its
  // answer; answers the outcome (the order's result), an error when no
  // answer came, or a busy error when another order already waits.
  TResultat* EnvoyerOrdreReseauSynchrone(TOrdreReseau* ordre, bool afficherAttente);
  // Sends the request part without waiting: to the connection numbered, else
  // by broadcast for a command, else to the addressee of a local change.
  void PosterOrdreReseau(TOrdreReseau* ordre, std::int32_t identConnexion);
  // Sends the response part of an order that ran here.
  void RepondreOrdreReseau(TOrdreReseau* ordre, std::int32_t identConnexion);
  // Reads, runs and answers an order received from a peer; answers True.
  virtual bool ExecuterOrdreRecu(const TypeInfosEchange& origine, std::span<const std::uint8_t> donnees,
                                 const String& nomOrdre);
  // An order answer received: the late answer owed to an order that gave up
  // waiting is dropped; otherwise the answer of the order that waits is kept
  // and the wait ended. False when neither (the caller deals with it).
  bool RecevoirReponseOrdre(const String& nomOrdre, std::span<const std::uint8_t> donnees);
  bool OrdreEnAttente() const { return attente_; }
  // What the last answer kept for the waiting order: a request answer's
  // status byte and the bytes after it, or an order answer's bytes.
  std::uint8_t StatutReponse() const { return statutReponse_; }
  const std::vector<std::uint8_t>& OctetsReponse() const { return reponse_; }

  // IInterlocuteurReseau.
  TResultat* EnvoyerOrdre(TOrdreReseau* ordre, bool afficherAttente) override {
    return EnvoyerOrdreReseauSynchrone(ordre, afficherAttente);
  }
  void PosterOrdre(TOrdreReseau* ordre, std::int32_t identConnexion) override {
    PosterOrdreReseau(ordre, identConnexion);
  }

  // --- virtual operations
  virtual String PortUdpServeur();
  virtual void SetPortUdpServeur(const String& port);
  virtual String PortTcpServeur();
  virtual void SetPortTcpServeur(const String& port);
  // Drops the stream being received from the connection and tells the peer.
  void RefuserReception(std::int32_t connexion, TypeGenreStream genre);
  // Reads a received stream (through the inflating stream) with SurLireStream.
  virtual bool LireStream(TStream& stream, const TypeCodeUtilisateur& code, TypeGenreStream genre);
  // The answer of a request, kept for the order that waits (only while one waits).
  virtual void RecevoirReponseRequete(std::int32_t identConnexion, const std::uint8_t* donnees, std::int32_t taille);
  // Request execution (the TCP communication's request event): local mode
  // fires OnExecutionRequete; relay mode sends it through the partner.
  virtual void ExecuterRequete(std::int32_t identConnexion, std::uint32_t requete, std::uint32_t valeur,
                               const std::uint8_t* parametre, std::uint32_t taille);
  // Request answers (the TCP communication's answer event).
  virtual void SurReponseRequete(std::int32_t identConnexion, const std::uint8_t* donnees, std::int32_t taille);
  // A peer went away: in local or relay mode the partner is told, by the
  // number it knows the peer by (`identPartenaire`; nothing when it has none).
  virtual void SurPerteDistant(std::int32_t numero, std::int32_t identPartenaire);
  // Whether a stream of that kind may be sent to that connection.
  virtual bool StreamAutorise(std::int32_t identConnexion, TypeGenreStream genre);
  // A stream admitted for a connection, before its content is written;
  // nothing here.
  virtual void AvantPreparerStream(std::int32_t, TypeGenreStream) {}
  // A stream received from a connection was read (`lu`: its reader answered
  // True, without raising); nothing here.
  virtual void StreamLu(std::int32_t, TypeGenreStream, bool) {}
  // The peer kind of a connection, for the orders it may have run here: a
  // server-kind session reads it from its table of clients; otherwise unknown.
  virtual TypeGenreProcess GenreDistant(std::int32_t identConnexion);
  // Received orders and order answers: each subclass routes them (run here,
  // relay, or hand to the waiting order).
  virtual void SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                              const std::uint8_t* donnees, std::uint32_t taille) = 0;
  virtual void SurReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                               const std::uint8_t* donnees, std::uint32_t taille) = 0;
  // The number on the partner's side of a connection of this side.
  virtual std::int32_t IdentPartenaire(std::int32_t identConnexion);
  virtual void InitialiserPorts();
  // Text messages to one connection (with a text, or a kind and value only)
  // and to every connection of a user: each session kind addresses them its
  // own way; nothing here.
  virtual void EnvoyerMessageClient(std::int32_t identConnexion, std::uint8_t genre, std::int32_t valeur,
                                    const String& texte);
  virtual void EnvoyerMessageClientSansTexte(std::int32_t identConnexion, std::uint8_t genre, std::int32_t valeur);
  virtual void EnvoyerMessageUtilisateur(const String& code, const String& texte);
  // Hooks around a synchronous order.
  virtual void AvantOrdreSynchrone(bool& afficherAttente);
  virtual void ApresOrdreSynchrone(bool& afficherAttente);
  // Changes of the users base, with the table's current record (none for a
  // deletion): here each fires its event; a server session broadcasts first.
  virtual void NotifierChangementProfilsServeurs(TypeGenreModif genre, std::int32_t numero,
                                                 const TypeProfilServeur* profil);
  virtual void NotifierChangementUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                              const TypeUtilisateur* utilisateur);
  virtual void NotifierChangementGroupesUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                                     const TypeGroupeUtilisateurs* groupe);
  virtual void NotifierChangementAffectations(TypeGenreModif genre, std::int32_t numero,
                                              const TypeAffectationUtilisateur* affectation);
  // Late answers still owed to orders that gave up waiting.
  std::size_t ReponsesEnRetard() const { return reponsesEnRetard_.size(); }

 protected:
  // Each setting installs the session's callbacks into the communication.
  void DefinirCommunicationUdp(std::unique_ptr<TCommunicationUdp> udp);
  void DefinirCommunicationTcp(std::unique_ptr<TCommunicationTcp> tcp);
  virtual void InitialiserUdp();
  virtual void InitialiserTcp();
  // The TCP deactivation: ends the order that waits, then SurDesactivationTcp.
  virtual void SurDesactivationTcpCS();
  virtual void SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur);
  virtual void SurDeconnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur);
  virtual void SurDeconnexionApplicatif(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause,
                                        TDateTime parametre);
  virtual void SurCommunicationPreteCS(std::int32_t premier, std::int32_t second);
  virtual void IdentProfilChange() {}

  // Session message handlers.
  bool TraiterDemanderStream(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                             const std::uint8_t* donnees, std::int32_t code);
  bool TraiterStreamPret(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                         const std::uint8_t* donnees, std::int32_t code);
  bool TraiterStreamRefuse(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                           const std::uint8_t* donnees, std::int32_t code);
  bool TraiterDemanderStreamSuivant(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                    const std::uint8_t* donnees, std::int32_t code);
  bool TraiterEnvoyerStream(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                            const std::uint8_t* donnees, std::int32_t code);
  virtual bool TraiterStreamBienRecu(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                     std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  virtual bool TraiterMessageTexte(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                   const std::uint8_t* donnees, std::int32_t code);

  // True in relay mode: the message went to the partner (or nowhere while
  // the partner is away) and is not for this side.
  bool RelayerMessage(const TypeInfosEchange& origine, std::int32_t code, std::int32_t taille,
                      const std::uint8_t* donnees);
  // The same for a received order and for an order's answer, sent on to the
  // partner's connection of that number.
  bool RelayerOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                    std::span<const std::uint8_t> donnees);
  bool RelayerReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                           std::span<const std::uint8_t> donnees);
  bool PartenaireActif() const { return Partenaire && Partenaire->TcpActif(); }

  // Registers the four Notifier* with that users base, after withdrawing
  // them from the one before (null: none). Every session starts registered
  // with the process users base.
  void AbonnerBaseUtilisateurs(TBaseUtilisateurs* base);

  // The port texts Loaded kept.
  const String& PortUdpCharge() const { return portUdpCharge_; }
  const String& PortTcpCharge() const { return portTcpCharge_; }

  void AjouterTransfert(std::int32_t identConnexion);
  void RetirerTransfert(std::int32_t identConnexion);
  void RetirerTransferts();

  TObject* Proprietaire = nullptr;

 private:
  // Runs the loop until the answer comes, the loop ends or the time passes.
  void AttendreReponseOrdre();

  void DesabonnerBaseUtilisateurs();

  std::unique_ptr<TCommunicationUdp> udp_;
  std::unique_ptr<TCommunicationTcp> tcp_;
  // The users base this session's notifications are registered with.
  TBaseUtilisateurs* baseAbonnee_ = nullptr;
  bool baseAbonneeProcessus_ = false;
  String portUdpCharge_, portTcpCharge_;
  TypeGenreProcess genreApplication_ = GP_Client;
  TypeNomApplication nomApplication_{};
  // The synchronous order.
  bool attente_ = false;
  bool reponseRecue_ = false;
  std::uint8_t statutReponse_ = 0;
  std::vector<std::uint8_t> reponse_;
  bool reponsePresente_ = false;
  // Class names of the orders whose late answer is owed, oldest first.
  std::deque<String> reponsesEnRetard_;
  // Transfers.
  std::set<std::int32_t> transferts_;
  // The stream deflated last, with its kind and its version.
  std::optional<TStreamPrepare> streamPrepare_;
  // Streams to prepare and pieces to send, oldest first: the jobs run in
  // slices of time from a message to the session's window posted after the
  // events, so that many clients asking streams at once, or many transfers,
  // never hold a request back for more than one slice.
  struct TTravailStream {
    enum TSorte : std::uint8_t { Preparation, Piece } Sorte;
    std::int32_t Connexion;
    TypeGenreStream Genre;
    std::int32_t Position, Nombre;
  };
  std::deque<TTravailStream> travauxStream_;
  TBoucleMessages* boucleTravaux_ = nullptr;
  std::uint32_t fenetreTravaux_ = 0;
  void Differer(const TTravailStream& travail);
  bool travauxPostes_ = false;
  void ExecuterTravauxStream();
  void ExecuterTravailStream();
  // Deflates (or takes again) the stream asked, announces it, and counts
  // the transfer. The stream is written on the loop, then deflated on a
  // worker thread while the loop serves on: a preparation asked meanwhile
  // waits for that one to end (it may take it again), and is set back in
  // the queue then.
  void PreparerStreamDemande(std::int32_t connexion, TypeGenreStream genre);
  bool preparationEnCours_ = false;
  std::vector<TTravailStream> preparationsEnAttente_;
  void RelancerPreparations();
  bool verificationActiveAvant_ = false;
};
