#pragma once
// What the TCP client and the TCP server share: the request, answer and
// network-order messages, the socket read and write events, the buffered
// writer with its pending limit, the inactivity timer behind keep-alives, the
// report of socket errors, the three shared states (exclusive mode, its lock,
// long processing) and the send operations the sessions use.
//
// Invariants:
//  1. Bytes leave a connection in the order they were written: a write goes
//     straight to the socket only while nothing is pending for it.
//  2. A connection never holds more than 0xA00000 pending bytes: past that it
//     is closed (a peer that stops reading cannot grow our memory).
//  3. Every read event, write event and write stops the inactivity timer and
//     starts it again only when KeepSocketTcpAlive is set, so it fires after
//     60,000 ms without socket activity.
//  4. No socket error raises out of its event.
//  5. A received length is used only once it fits in the data received.
// States of the inactivity timer: stopped, or running with its full interval.
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "network/transport/CommunicationIp.h"
#include "network/transport/BaseUtilisateursTransport.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/Flux.h"

class TBufferDynamique;

enum TypeGenreStream : std::uint8_t { StreamBase, StreamInfosUtilisateur };
enum TypeActionExclusive : std::uint8_t {
  AE_ChangementManuelMode,
  AE_ChangementConnexion,
  AE_CopieDeBase,
  AE_FusionFichier,
};
using TypeInfosDemandeur = TShortString<200>;
using TypeCodeUtilisateur = TShortString<3>;

// Codes sent by the operations of this layer for the sessions.
inline constexpr std::int32_t CM_ENVOYER_MESSAGE = 0x12;
inline constexpr std::int32_t CM_ENVOYER_UTILISATEUR = 0x10004;
inline constexpr std::int32_t CM_FIN_ENVOI_INFOS_UTILISATEURS = 0x10005;
inline constexpr std::int32_t CM_DEMANDER_IDENTIFICATION = 0x40101;
inline constexpr std::int32_t CM_DEMANDER_AUTHENTIFICATION = 0x40103;
inline constexpr std::int32_t CM_DEMANDER_STREAM = 0x50001;
inline constexpr std::int32_t CM_STREAM_PRET = 0x50002;
inline constexpr std::int32_t CM_STREAM_REFUSE = 0x50003;
inline constexpr std::int32_t CM_DEMANDER_STREAM_SUIVANT = 0x50004;
inline constexpr std::int32_t CM_ENVOYER_STREAM = 0x50005;
inline constexpr std::int32_t CM_STREAM_BIEN_RECU = 0x50006;
inline constexpr std::int32_t CM_ENVOYER_PROFIL_SRV = 0xD0002;
inline constexpr std::int32_t CM_FIN_ENVOI_PROFILS_SRV = 0xD0003;
inline constexpr std::int32_t CM_ENVOYER_PROFIL_UTIL = 0xE0004;
inline constexpr std::int32_t CM_ENVOYER_AFFECTATION_UTIL = 0xF0002;

inline constexpr std::int32_t kTailleMorceauSocket = 1024;
inline constexpr std::uint32_t kIntervalleInactivite = 60000;
inline constexpr std::int32_t kTailleMorceauStream = 4096;
inline constexpr std::size_t kTailleProfilServeur = 664;
inline constexpr std::size_t kTailleAffectation = 20;

#pragma pack(push, 1)
// CM_ENVOYER_MESSAGE (296 bytes). Kind 0: a text for a user; 1: a stop
// warning whose value is the minutes left.
struct TypeMessageStr {
  std::uint8_t Genre = 0;
  std::uint8_t Reserve1[7] = {};
  std::int32_t IdentConnexion = 0;
  std::uint8_t Reserve2[4] = {};
  TypeCodeUtilisateur CodeUtilisateur{};
  std::uint8_t Reserve3[4] = {};
  TDateTime DateHeure = 0;
  TShortString<255> Texte{};
  std::int32_t Valeur = 0;
  std::uint8_t Reserve4[4] = {};
};
static_assert(sizeof(TypeMessageStr) == 296);

// CM_ENVOYER_STREAM (4108 bytes): the first Nombre bytes of Donnees are data;
// the four bytes after them are written as zero and never read.
struct TypeEnvoiStream {
  std::uint8_t Genre = 0;
  std::uint8_t Reserve[3] = {};
  std::int32_t Nombre = 0;
  std::uint8_t Donnees[kTailleMorceauStream] = {};
  std::uint8_t Fin[4] = {};
};
static_assert(sizeof(TypeEnvoiStream) == 4108);
#pragma pack(pop)

// One direction of a connection, as the slots give it.
enum TypeSensConnexion : std::uint8_t { SensEnvoi = 0, SensReception = 1 };

struct TDonneesConnexion {
  std::int32_t Numero = 0;
  TypeReglageCryptage Reglage;
  TBufferDynamique* Buffer = nullptr;  // the connection's, not owned
};

// A stream transfer in progress: the stream (owned by the connection's
// record), the position reached and the whole size; a reception read from a
// server connection also carries that connection's user code.
struct TEtatStream {
  TMemoryStream* Stream = nullptr;
  std::int32_t Position = 0;
  std::int32_t Taille = 0;
  TypeCodeUtilisateur CodeUtilisateur{};
};

// What a peer may cost on the receive side. Settings, not constants: each
// starts at a value no legitimate peer comes near.
struct TLimitesReception {
  // The share of one connection per pass of the loop: one backlog never holds
  // the other connections.
  TPartLecture Part{std::size_t(1) << 20, 256};
  // Server side, before the connection has logged in: the largest message
  // data a frame may inflate to (every message sent before login is far
  // smaller).
  std::int32_t TailleAvantLogin = 64 * 1024;
  // Server side: the bytes held for unfinished frames across all connections;
  // past it the connection holding the most is closed first.
  std::size_t RetenuMaximum = std::size_t(256) << 20;
  // An unfinished frame that has not grown for this long (ms, on the loop's
  // clock) closes its connection.
  std::int64_t DelaiTrameFigee = 60000;
  // Server side: frames dropped without a report (ciphered frames that do not
  // decipher) allowed per minute; past it each one counts as a fault of the
  // sender.
  std::int32_t IgnoreesParMinute = 10;
  // Server side: dropped bytes past which the connection is closed as a
  // black-listed peer's.
  std::size_t OctetsIgnoresMaximum = std::size_t(1) << 20;
};

class TCommunicationTcp : public TCommunicationIp {
  VR_CLASSE_DECLARER(TCommunicationTcp, TCommunicationIp)
  explicit TCommunicationTcp(TVierge v);
  // The loop runs the sockets and the timers; none given: the current loop.
  explicit TCommunicationTcp(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TCommunicationTcp() override;

  using TSurConnexionDeconnexion = void (*)(void* donnee, TCommunicationTcp* emetteur, std::int32_t identConnexion,
                                            std::int32_t identConnexionServeur);
  using TSurCommunicationPrete = void (*)(void* donnee, TCommunicationTcp* emetteur, std::int32_t premier,
                                          std::int32_t second);
  using TSurDeconnexionApplicatif = void (*)(void* donnee, TCommunicationTcp* emetteur, std::int32_t identConnexion,
                                             TypeModeDeconnexionApplicatif cause, TDateTime parametre);
  using TOnExecutionRequete = void (*)(void* donnee, TCommunicationTcp* emetteur, std::int32_t identConnexion,
                                       std::uint32_t requete, std::uint32_t valeur, const std::uint8_t* parametre,
                                       std::uint32_t taille);
  using TOnExecutionOrdreReseau = void (*)(void* donnee, TCommunicationTcp* emetteur,
                                           const TypeInfosEchange& infosEchange, const TypeNomOrdreReseau& nomOrdre,
                                           const std::uint8_t* parametre, std::uint32_t taille);
  using TOnReceptionReponseRequete = void (*)(void* donnee, std::int32_t identConnexion,
                                              const std::uint8_t* parametre, std::int32_t taille);
  using TOnReceptionReponseOrdre = void (*)(void* donnee, const TypeInfosEchange& infosEchange,
                                            const TypeNomOrdreReseau& nomOrdre, const std::uint8_t* parametre,
                                            std::uint32_t taille);
  using TSurErreurSocket = void (*)(void* donnee, TCommunicationTcp* emetteur, net::TSocketTcp* socket,
                                    net::TEvenementErreur evenement, int code);
  using TOnChangementModeExclusif = void (*)(void* donnee, TCommunicationTcp* emetteur, bool modeExclusif,
                                             TypeGenreProcess genre, std::int32_t identConnexion, bool valider,
                                             TypeActionExclusive action, std::int32_t identDemandeur,
                                             const String& infosDemandeur);
  using TOnChangementValeur = void (*)(void* donnee, TCommunicationTcp* emetteur, bool valeur,
                                       TypeGenreProcess genre, std::int32_t identConnexion);

  TBoucleMessages* Boucle() const { return boucle_; }

  // The users base this transport keeps in step; not owned, null for none.
  IBaseUtilisateursTransport* BaseUtilisateurs = nullptr;

  // Events, set by the session.
  TEvenement<TSurConnexionDeconnexion> SurConnexion, SurDeconnexion;
  TEvenement<TSurCommunicationPrete> SurCommunicationPrete;

  // This side's own shared state.
  bool ModeExclusif = false;
  bool VerrouModeExclusif = false;
  TypeActionExclusive ActionDemandeur = AE_ChangementManuelMode;
  std::int32_t IdentDemandeur = 0;
  TypeInfosDemandeur InfosDemandeur{};
  bool ValiderModeExclusif = false;
  bool TraitementLong = false;

  TEvenement<TSurDeconnexionApplicatif> OnDeconnexionApplicatif;
  std::int32_t CodeErreur = 0;
  net::TEvenementErreur ErreurEvenement = net::TEvenementErreur::Generale;
  TEvenement<TOnExecutionRequete> ExecuterRequete;
  TEvenement<TOnExecutionOrdreReseau> ExecuterOrdreReseau;
  TEvenement<TOnReceptionReponseRequete> OnReceptionReponseRequete;
  TEvenement<TOnReceptionReponseOrdre> OnReceptionReponseOrdre;
  TEvenement<TSurErreurSocket> SurErreurSocket;
  TEvenement<TOnChangementModeExclusif> SurChangementModeExclusif;
  TEvenement<TOnChangementValeur> SurChangementVerrouModeExclusif;
  TEvenement<TOnChangementValeur> SurChangementTraitementLong;

  // Whether the inactivity timer runs (keep-alives).
  bool KeepSocketTcpAlive = false;
  TLimitesReception LimitesReception;
  // Peers are named by their dotted address in error texts; a reverse name
  // lookup blocks the loop on the resolver, so it is used only when asked.
  bool ResolutionNomsDistants = false;

  // The bytes of the identification exchange this side drew, kept to read
  // the answers.
  std::array<std::uint8_t, 16> PositionsIdentification{};
  std::array<std::uint8_t, 16> AleatoireAuthentification{};

  // --- virtual operations, in the order the subclasses override them
  virtual bool AffecterModeExclusifClient(bool valeur, std::int32_t connexion) = 0;
  virtual bool AffecterModeExclusifServeur(bool valeur) = 0;
  virtual void SignalerModeExclusif(std::int32_t numero, bool valeur, const String& infosDemandeur,
                                    std::int32_t identDemandeur, TypeActionExclusive action, bool valider,
                                    TypeGenreProcess genre);
  virtual void DiffuserModeExclusif(const TypeInfosEchange& destinataire, bool valeur, const String& infosDemandeur,
                                    std::int32_t identDemandeur, TypeActionExclusive action, bool valider,
                                    TypeGenreProcess genre);
  virtual bool AffecterVerrouClient(bool valeur, std::int32_t connexion) = 0;
  virtual bool AffecterVerrouServeur(bool valeur) = 0;
  virtual void SignalerVerrou(std::int32_t numero, bool valeur, TypeGenreProcess genre);
  virtual void DiffuserVerrou(const TypeInfosEchange& destinataire, bool valeur, TypeGenreProcess genre);
  virtual bool AffecterTraitementLongClient(bool valeur, std::int32_t connexion) = 0;
  virtual bool AffecterTraitementLongServeur(bool valeur) = 0;
  virtual void SignalerTraitementLong(std::int32_t numero, bool valeur, TypeGenreProcess genre);
  virtual void DiffuserTraitementLong(const TypeInfosEchange& destinataire, bool valeur, TypeGenreProcess genre);
  // The connection of a socket: its number, and the setting and buffer of one
  // direction. False when the socket carries no connection.
  virtual bool DonneesConnexion(net::TSocketTcp* socket, TypeSensConnexion sens, TDonneesConnexion& donnees);
  virtual bool RequeteAutorisee(std::int32_t connexion, std::uint32_t requete);
  virtual bool OrdreReseauAutorise(std::int32_t connexion, const TypeNomOrdreReseau& nomOrdre);
  // Whether the peer of the socket being read may go on; when not, the
  // connection has been closed and nothing more is read.
  virtual bool AdresseAutorisee(net::TSocketTcp* socket, const sockaddr_in& adresse) = 0;
  virtual void ConnexionSocket(net::TSocketTcp* socket);
  virtual void DeconnexionSocket(net::TSocketTcp* socket);
  virtual void FermerConnexion(net::TSocketTcp* socket, TypeModeDeconnexionApplicatif cause);
  virtual void SurTimerInactivite();
  // The write event emptied the connection's send buffer.
  virtual void EnvoiTermine(net::TSocketTcp* socket);
  // The largest message data a frame read on the socket may inflate to.
  virtual std::int32_t TailleMessageMaximum(net::TSocketTcp* socket);
  // Whether `buffer` is still the send buffer of the socket's connection
  // (the connection and its socket are still there). Every gathered send
  // asks it: a subclass whose buffers go with their sockets answers without
  // a search.
  virtual bool BufferEnvoiActuel(net::TSocketTcp* socket, TBufferDynamique* buffer);
  // The socket of a connection number as DonneesConnexion gives it; null when
  // gone.
  virtual net::TSocketTcp* SocketConnexion(std::int32_t connexion);
  // After a reading of the connection's buffer (the connection may be gone):
  // what it dropped, for the subclass to weigh.
  virtual void ApresLecture(std::int32_t connexion, const sockaddr_in& adresse, const TBilanLecture& bilan);
  // The periodic check of unfinished frames that stopped growing.
  virtual void VerifierTramesFigees();
  virtual TypeInfosEchange DestinataireChangement(std::int32_t connexion) = 0;
  virtual TypeInfosEchange DestinataireDiffusion(std::int32_t connexion) = 0;
  virtual TypeInfosEchange DestinataireConnexion(std::int32_t connexion) = 0;
  // Both settings of the socket's connection, send first; False when none.
  virtual bool LireReglagesCryptage(net::TSocketTcp* socket, TypeReglageCryptage& envoi,
                                    TypeReglageCryptage& reception);
  virtual void EcrireReglagesCryptage(net::TSocketTcp* socket, const TypeReglageCryptage& envoi,
                                      const TypeReglageCryptage& reception);
  virtual void DemanderStream(const TypeInfosEchange& destinataire, TypeGenreStream genre);
  virtual void CreerStreamReception(std::int32_t connexion);
  virtual bool LireStreamReception(std::int32_t connexion, TEtatStream& etat);
  virtual void EcrireStreamReception(std::int32_t connexion, const TEtatStream& etat);
  virtual void LibererStreamReception(std::int32_t connexion);
  virtual void CreerStreamEmission(std::int32_t connexion);
  virtual bool LireStreamEmission(std::int32_t connexion, TEtatStream& etat);
  virtual void EcrireStreamEmission(std::int32_t connexion, const TEtatStream& etat);
  virtual void LibererStreamEmission(std::int32_t connexion);
  virtual void DebuterReceptionStream();
  virtual void TerminerReceptionStream();

  bool ActiverCommunication() override;
  bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;
  bool TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;

  // --- shared states: genre GP_Serveur changes the server's value, GP_Client
  // a client's; any other genre changes nothing. Answer whether it changed.
  bool ChangerModeExclusif(bool valeur, TypeGenreProcess genre, std::int32_t connexion);
  bool ChangerVerrouModeExclusif(bool valeur, TypeGenreProcess genre, std::int32_t connexion);
  bool ChangerTraitementLong(bool valeur, TypeGenreProcess genre, std::int32_t connexion);

  // --- socket events; the subclasses hand them their sockets with
  // BrancherSocket. A read event takes what the socket holds, up to one
  // buffer's read, and handles at most the connection's share of it; the
  // rest is handled at the next passes of the loop, after the other
  // connections' events.
  void LectureSocket(net::TSocketTcp& socket);
  // Whether the connection has frames waiting for its next share.
  bool EnAttenteDePart(std::int32_t connexion) const;
  void EcritureSocket(net::TSocketTcp& socket);
  // Puts the bytes behind what waits in the connection's send buffer. They
  // leave as the loop is about to wait: what one pass of the loop writes to a
  // connection (a request's beginning, its changes, its answer and its end)
  // goes in one send. Large writes, and writes on a communication without a
  // loop, leave at once. What the socket does not take waits for its write
  // event; more than 10 MiB waiting closes the connection.
  void EcrireSocket(net::TSocketTcp* socket, const std::uint8_t* octets, std::size_t n);
  // Sends now what waits for the socket's connection, as much as the socket
  // takes: before the connection is closed, or as the loop is about to wait.
  void EnvoyerEnAttente(net::TSocketTcp* socket);
  void TraiterErreurSocket(net::TSocketTcp* socket, net::TEvenementErreur evenement, int code);

  // --- answers and orders
  void EnvoyerReponseRequete(const TypeInfosEchange& destinataire, std::span<const std::uint8_t> reponse);
  // CM_REPONDRE_OrdreReseau: the class name (129 bytes), uint32 n, n bytes.
  void EnvoyerReponseOrdreReseau(const TypeInfosEchange& destinataire, const String& nomOrdre,
                                 std::span<const std::uint8_t> reponse);
  // The empty code-0 message that keeps an idle connection alive.
  void EnvoyerMessageVide(std::int32_t connexion);

  // --- send operations of the sessions. The users-base records are given
  // as the bytes the users base makes of them.
  void EnvoyerMessageTexte(const TypeInfosEchange& destinataire, const TypeMessageStr& message);
  void EnvoyerProfilServeur(const TypeInfosEchange& destinataire,
                            std::span<const std::uint8_t, kTailleProfilServeur> profil);
  void TerminerEnvoiProfilsServeurs(const TypeInfosEchange& destinataire);
  void EnvoyerGroupeUtilisateurs(const TypeInfosEchange& destinataire, std::span<const std::uint8_t> groupe);
  void EnvoyerUtilisateur(const TypeInfosEchange& destinataire, std::span<const std::uint8_t> utilisateur);
  void EnvoyerAffectation(const TypeInfosEchange& destinataire,
                          std::span<const std::uint8_t, kTailleAffectation> affectation);
  void TerminerEnvoiInfosUtilisateurs(const TypeInfosEchange& destinataire);
  void RepondreOrdreUtilisateur(const TypeInfosEchange& destinataire, std::uint8_t resultat,
                                std::int32_t identifiant);
  void SignalerStreamPret(const TypeInfosEchange& destinataire, TypeGenreStream genre, std::int32_t taille);
  void SignalerStreamRefuse(const TypeInfosEchange& destinataire, TypeGenreStream genre);
  void DemanderStreamSuivant(const TypeInfosEchange& destinataire, TypeGenreStream genre, std::int32_t position);
  // Reads at most 4096 bytes (the count asked) from the position and sends
  // the count actually read.
  void EnvoyerStream(const TypeInfosEchange& destinataire, TypeGenreStream genre, std::int32_t nombre,
                     std::int32_t position, TStream& stream);
  void EnvoyerStream(const TypeInfosEchange& destinataire, const TypeEnvoiStream& piece);
  void SignalerStreamBienRecu(const TypeInfosEchange& destinataire, std::uint8_t octet);

  // --- the identification exchange that precedes ciphered frames
  void DemanderIdentification(std::int32_t connexion, const String& code, const String& nom);
  void DemanderAuthentification(std::int32_t connexion, const std::array<std::uint8_t, 32>& melange,
                                const String& texte1, const String& texte2, const String& texte3,
                                const String& code);
  void RelayerIdentification(std::int32_t connexion, std::span<const std::uint8_t> octets);
  void RelayerAuthentification(std::int32_t connexion, std::span<const std::uint8_t> octets);

  // --- the inactivity timer
  bool TimerInactiviteArme() const { return timerArme_; }

  // The text shown for a socket error, and the name of a peer in it.
  String TexteErreurSocket(net::TEvenementErreur evenement, const sockaddr_in& adresse) const;
  String NomDistant(const sockaddr_in& adresse) const;

 protected:
  // Routes the socket's events to this communication.
  void BrancherSocket(net::TSocketTcp& socket);
  // EcrireSocket, for a caller that holds the connection's send buffer.
  void EcrireConnexion(net::TSocketTcp* socket, TBufferDynamique& attente, const std::uint8_t* octets,
                       std::size_t n);
  void ArreterTimerInactivite();
  void RelancerTimerInactivite();
  // The loop's time in ms (0 without a loop).
  std::int64_t Maintenant() const;
  // Runs or stops the periodic check of unfinished frames.
  void SurveillerTramesFigees(bool active);

  // Handlers of the request, answer and order messages.
  bool SurEnvoyerRequete(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                         const std::uint8_t* donnees, std::int32_t code);
  bool SurRepondreRequete(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code);
  bool SurEnvoyerOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                             const std::uint8_t* donnees, std::int32_t code);
  bool SurRepondreOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                              const std::uint8_t* donnees, std::int32_t code);

 private:
  // Reads the connection's buffer for one share; `recevoir`: first take what
  // the socket holds.
  void TraiterReception(net::TSocketTcp& socket, bool recevoir);
  // One share for each connection left waiting, in turn.
  void TraiterParts();
  // The connections written to during this pass, each once.
  void EnvoyerRassembles();

  TBoucleMessages* boucle_ = nullptr;
  HWND fenetre_ = 0;  // the hidden window of the timers
  bool timerArme_ = false;
  // Connections with complete frames left for their next share, in the order
  // they are served; the 0 ms timer that serves them runs only when the loop
  // has nothing else to do, so every other socket event goes first.
  std::vector<std::int32_t> enAttente_;
  // Connections whose buffer took bytes while empty in this pass, to send as
  // the loop is about to wait. Each holds a reference to its buffer, so the
  // buffer outlives its connection; BufferEnvoiActuel says whether the
  // connection is still there before its socket is followed.
  struct TEnvoiRassemble {
    net::TSocketTcp* Socket = nullptr;
    TBufferDynamique* Buffer = nullptr;
  };
  std::vector<TEnvoiRassemble> aEnvoyer_;
  void EnvoyerRassemble(const TEnvoiRassemble& envoi);
  std::size_t rotation_ = 0;  // where the next pass's sends start
  std::int32_t avantAttente_ = 0;
};
