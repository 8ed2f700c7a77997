#pragma once
// The base of every communication: what a peer puts on the wire and how the
// messages it receives are checked and dispatched.
//
// Frame (little-endian): byte 1, byte mode (0/1 zlib message, 2 cipher block
// whose plain text is a whole mode-1 frame), int32 payload length L in
// 0..0xA00000, L payload bytes.
// Message (the inflated payload): byte 1, byte 0, int32 code, int32 origin
// number, byte origin kind, int32 data length n, n data bytes.
//
// Invariants of the reader:
//  1. A frame is taken from the receive buffer only once it is complete; a
//     partial frame stays in place for the next read.
//  2. A frame-level fault (marker, mode, length, inflation, inner lengths)
//     reports the peer and empties the whole buffer: there is no resync.
//  3. Nothing is read past the inflated bytes; the inflated size is bounded by
//     15 + 0xA00000 and equals 15 + the header's data length.
//  4. Once a connection receives in cipher mode 2, a plain frame is a fault.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "database/TableXi.h"
#include "kernel/objects/Objet.h"
#include "kernel/system/GenreProcess.h"
#include "kernel/values/ShortString.h"
#include "kernel/values/Version.h"
#include "network/transport/CryptageClientServeur.h"
#include "platform/rtl/DateHeure.h"

class TBufferDynamique;
class TClassBlackListageClientServeur;
class TCompressionTrame;

inline constexpr std::int32_t kTailleMaximumTrame = 0xA00000;
inline constexpr std::int32_t kTailleEnteteTrame = 6;
inline constexpr std::int32_t kTailleEnteteMessage = 15;

// The addressee of a message sent, and the origin of a message received.
// Kinds: 0 and 3 every connection but the one numbered; 1 and 4 every
// logged-in connection but the one numbered; 2 the one numbered; 5 UDP broadcast.
struct TypeInfosEchange {
  std::int32_t Numero = 0;
  std::uint8_t Genre = 0;
  bool operator==(const TypeInfosEchange&) const = default;
};

enum TypeModeDeconnexionApplicatif : std::uint8_t {
  MDA_Aucun,
  MDA_Silencieux,
  MDA_DeconnexionParAdministrateur,
  MDA_ArretFonctionServeur,
  MDA_VersionsIncompatibles,
  MDA_AdresseIpInterdite,
  MDA_AdresseIpInterditeACeTypeDeClient,
  MDA_AdresseIpBlacklistee,
};

// Message codes of the transport.
inline constexpr std::int32_t CM_DEMANDER_PRESENCE = 0x1;
inline constexpr std::int32_t CM_SIGNALER_PRESENCE = 0x2;
inline constexpr std::int32_t CM_DEMANDER_HOST = 0x3;
inline constexpr std::int32_t CM_ENVOYER_HOST = 0x6;
inline constexpr std::int32_t CM_ENVOYER_INFO_CLIENT_CONNECTE = 0x10006;
inline constexpr std::int32_t CM_ENVOYER_REQUETE = 0x70001;
inline constexpr std::int32_t CM_REPONDRE_REQUETE = 0x70002;
inline constexpr std::int32_t CM_ENVOYER_OrdreReseau = 0x70003;
inline constexpr std::int32_t CM_REPONDRE_OrdreReseau = 0x70004;
inline constexpr std::int32_t CM_DEBUT_REQUETE = 0x70010;
inline constexpr std::int32_t CM_FIN_REQUETE = 0x70011;
inline constexpr std::int32_t CM_SAUVER_STREAM = 0x80001;
inline constexpr std::int32_t CM_REPONDRE_ORDRE_UTIL = 0x90004;
inline constexpr std::int32_t CM_DECONNEXION = 0xA0001;
inline constexpr std::int32_t CM_ENVOYER_TRAITEMENT_LONG = 0xC0001;
inline constexpr std::int32_t CM_REPONDRE_TRAITEMENT_LONG = 0xC0002;
inline constexpr std::int32_t CM_TRAITEMENT_LONG_MODIFIE = 0xC0003;
inline constexpr std::int32_t CM_DEMANDER_INFOS_VERSION = 0x100001;
inline constexpr std::int32_t CM_ENVOYER_INFOS_VERSION = 0x100002;
inline constexpr std::int32_t CM_DEMANDER_IDENT_CONNEXION = 0x110001;
inline constexpr std::int32_t CM_ENVOYER_IDENT_CONNEXION = 0x110002;
inline constexpr std::int32_t CM_REQUETE_HTTP_VIDE = 0x120001;
inline constexpr std::int32_t CM_REPONSE_HTTP_VIDE = 0x120002;

#pragma pack(push, 1)
// CM_DECONNEXION data (16 bytes).
struct TypeDeconnexion {
  std::uint8_t Cause = MDA_Aucun;
  std::uint8_t Reserve[7] = {};
  TDateTime Parametre = 0;
};
static_assert(sizeof(TypeDeconnexion) == 16);

// The class name of a network order as the order messages carry it.
using TypeNomOrdreReseau = TShortString<128>;

// CM_ENVOYER_HOST from a client (305 bytes).
struct TypeEnvoiHostClient {
  std::uint8_t GenreProcess = 0;
  TShortString<31> Nom{};
  TypeVersion Version{};
};
static_assert(sizeof(TypeEnvoiHostClient) == 305);

// CM_ENVOYER_HOST from a server (361 bytes; an older 360-byte form has the
// port at offset 84 and no version).
struct TypeEnvoiHostServeur {
  TShortString<50> Nom{};
  TShortString<31> NomHote{};
  std::uint16_t Port = 0;
  TypeVersion Version{};
  std::int32_t Session = 0;
};
static_assert(sizeof(TypeEnvoiHostServeur) == 361);
#pragma pack(pop)

// Handler of a registered code: (owner, peer address, origin, data size, data, code).
using TTraiterMessage = bool (*)(void* proprietaire, const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                 std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);

// One record of a message table: plain data, kept in a fixed-record table.
struct TypeInfosMessage {
  std::int32_t Code = 0;
  TShortString<50> Nom{};
  std::uint32_t Minimum = 0;
  std::uint32_t Maximum = 0;
  TTraiterMessage Traiter = nullptr;
  void* Proprietaire = nullptr;
};

// A handler that is a member function: Methode<&TClasse::Traiter>.
template <auto M, class C>
bool AppelerMethode(void* proprietaire, const sockaddr_in& adresse, const TypeInfosEchange& origine,
                    std::int32_t taille, const std::uint8_t* donnees, std::int32_t code) {
  return (static_cast<C*>(proprietaire)->*M)(adresse, origine, taille, donnees, code);
}
template <class C>
struct TMethodeDe;
template <class C>
struct TMethodeDe<bool (C::*)(const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*,
                              std::int32_t)> {
  using Classe = C;
};
template <auto M>
constexpr TTraiterMessage Methode() {
  return &AppelerMethode<M, typename TMethodeDe<decltype(M)>::Classe>;
}

// A message taken out of a frame.
struct TMessageRecu {
  std::int32_t Code = 0;
  TypeInfosEchange Origine;
  std::vector<std::uint8_t> Donnees;
};

// What the connection being read allows, asked again before each frame: a
// handler may change the setting (a switch to ciphered frames) or the bound
// (a login) for the frames that follow.
struct TEtatReception {
  TypeReglageCryptage Reglage;
  // The largest message data a frame may inflate to; a frame that announces
  // more is a fault, found before its data is inflated.
  std::int32_t TailleMaximum = kTailleMaximumTrame;
};

// The share of work one reading of a buffer may take before it yields to the
// other connections: the inflated bytes handed to handlers, and the messages.
struct TPartLecture {
  std::size_t Octets = SIZE_MAX;
  std::int32_t Messages = INT32_MAX;
};

// What a reading left behind.
struct TBilanLecture {
  bool Reste = false;             // the share ran out: complete frames may wait in the buffer
  std::int32_t TramesIgnorees = 0;  // frames dropped without a report (ciphered frames that failed)
  std::size_t OctetsIgnores = 0;    // their bytes on the wire
};

enum class TLectureTrame {
  Incomplete,  // nothing taken; wait for more bytes
  Message,     // one message read
  Ignoree,     // a frame consumed without a message (a ciphered frame that failed)
  Mauvaise,    // a fault: the peer was reported and the buffer emptied
};

class TCommunicationIp : public TObject {
  VR_CLASSE_DECLARER(TCommunicationIp, TObject)
  explicit TCommunicationIp(TVierge v);
  explicit TCommunicationIp(TObject* proprietaire = nullptr);
  ~TCommunicationIp() override;

  using TSurRequeteActivation = bool (*)(void* donnee, TCommunicationIp* emetteur);
  using TSurActivation = void (*)(void* donnee, TCommunicationIp* emetteur);
  using TDemandeCreationInfosDistant = bool (*)(void* donnee, const sockaddr_in& adresse);
  using TSurPerteDistant = void (*)(void* donnee, std::int32_t numero, std::int32_t zero);
  using TRemplirHostClient = void (*)(void* donnee, TypeEnvoiHostClient& host);
  using TRemplirHostServeur = void (*)(void* donnee, TypeEnvoiHostServeur& host);
  using TSurReceptionHostClient = void (*)(void* donnee, std::int32_t numero, const TypeEnvoiHostClient& host);
  using TSurReceptionHostServeur = bool (*)(void* donnee, std::int32_t numero, const TypeEnvoiHostServeur& host);
  template <class F>
  struct TEvenement {
    F Routine = nullptr;
    void* Donnee = nullptr;
    explicit operator bool() const { return Routine != nullptr; }
  };

  TObject* Proprietaire = nullptr;
  bool Actif = false;
  String AdresseLocale = "0.0.0.0";
  String AdresseServeur = "127.0.0.1";
  String PortLocal = "0";
  String PortServeur = "0";
  std::unique_ptr<TClassCryptageClientServeur> Cryptage;
  TypeGenreProcess GenreApplication = GP_Client;
  TypeNomApplication NomApplication{};
  TEvenement<TSurRequeteActivation> SurRequeteActivation, SurRequeteDesactivation;
  TEvenement<TSurActivation> SurActivation, SurDesactivation;
  TEvenement<TDemandeCreationInfosDistant> SurDemandeCreationInfosDistant;
  TEvenement<TSurPerteDistant> SurPerteDistant;
  TEvenement<TRemplirHostClient> RemplirHostClient;
  TEvenement<TRemplirHostServeur> RemplirHostServeur;
  TEvenement<TSurReceptionHostClient> SurReceptionHostClient;
  TEvenement<TSurReceptionHostServeur> SurReceptionHostServeur;
  TypeTableXi TableMessages = nullptr;
  TClassBlackListageClientServeur* BlackListe = nullptr;  // the session's, not owned
  std::uint8_t Protocole = 0;                            // 0 UDP, 1 TCP

  String NomProtocole() const;

  // Virtual operations, in the order the subclasses override them.
  virtual String PortCommunication() = 0;
  virtual void EnvoyerTrame(const TypeInfosEchange& destinataire, std::vector<std::uint8_t>& trame);
  virtual bool TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                const std::uint8_t* donnees, std::int32_t code);
  virtual bool TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                  const std::uint8_t* donnees, std::int32_t code);
  virtual bool TraiterDemandeHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                  const std::uint8_t* donnees, std::int32_t code);
  virtual bool ActiverCommunication();
  virtual bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause);
  virtual TypeInfosEchange DestinataireParDefaut();

  // The message table. A code already present keeps its first handler; a name
  // is cut to 50 characters; both bounds are capped at 0xA00000.
  bool EnregistrerMessage(std::int32_t code, const String& nom, TTraiterMessage traiter, void* proprietaire,
                          std::int64_t minimum, std::int64_t maximum);
  // Puts this handler in place of the one the code has (or registers it): a
  // session built over another, whose constructor registered the base's
  // handlers first, takes over a code this way.
  bool RemplacerMessage(std::int32_t code, const String& nom, TTraiterMessage traiter, void* proprietaire,
                        std::int64_t minimum, std::int64_t maximum);
  bool MessageConnu(std::int32_t code);
  String NomMessage(std::int32_t code);
  std::optional<TypeInfosMessage> InfosMessage(std::int32_t code);

  // Sending.
  void EnvoyerOrdre(const TypeInfosEchange& destinataire, std::int32_t code, std::int32_t n = 0,
                    const void* donnees = nullptr);
  void EnvoyerMessage(const TypeInfosEchange& destinataire, const std::uint8_t* message, std::size_t taille);
  void EnvoyerDeconnexion(const TypeInfosEchange& destinataire, TypeModeDeconnexionApplicatif cause,
                          TDateTime parametre);
  // CM_ENVOYER_REQUETE: 2 zero bytes, uint32 request, int32 addressee number,
  // byte addressee kind, uint32 value, uint32 n, n parameter bytes.
  void EnvoyerRequete(const TypeInfosEchange& destinataire, std::uint32_t requete, std::uint32_t valeur,
                      std::span<const std::uint8_t> parametre);
  // CM_ENVOYER_OrdreReseau: 2 zero bytes, int32 addressee number, byte kind,
  // the class name (length byte, 128 bytes; cut to 128), uint32 n, n bytes.
  void EnvoyerOrdreReseau(const TypeInfosEchange& destinataire, const String& nomOrdre,
                          std::span<const std::uint8_t> ordre);
  void DemanderHost(const TypeInfosEchange& destinataire);
  void EnvoyerHostClient(const TypeInfosEchange& destinataire);
  void EnvoyerHostServeur(const TypeInfosEchange& destinataire);
  void SignalerHostClient(std::int32_t numero, const TypeEnvoiHostClient& host);
  bool SignalerHostServeur(std::int32_t numero, const TypeEnvoiHostServeur& host);
  bool DemandeCreationInfosDistant(const sockaddr_in& adresse);
  // The second number is the one a partner session knows the peer by (0
  // when none does).
  void SignalerPerteDistant(std::int32_t numero, std::int32_t identPartenaire = 0);

  // A whole message, header and data, as EnvoyerOrdre builds it.
  static std::vector<std::uint8_t> ConstruireMessage(const TypeInfosEchange& destinataire, std::int32_t code,
                                                     std::span<const std::uint8_t> donnees);
  // A mode-1 frame of the message; False on a compression failure.
  bool ConstruireTrame(std::span<const std::uint8_t> message, std::vector<std::uint8_t>& trame);
  // Mode 1: the frame as it is. Mode 2: the whole frame enciphered under the
  // setting's key, wrapped as a mode-2 frame. Any other mode: False, not sent.
  bool ChiffrerTrame(std::vector<std::uint8_t>& trame, const TypeReglageCryptage& reglage);
  // The same with the plain frame's digest already known (one frame sent
  // under many keys): it must be the digest of `trame` as it stands.
  bool ChiffrerTrame(std::vector<std::uint8_t>& trame, const TypeReglageCryptage& reglage,
                     const crypto::TDigestMd5& empreinte);
  // The same under a mode-2 setting whose key's AES set-up the caller kept
  // (AesDeLaCle of the cipher, with the setting's key text).
  bool ChiffrerTrame(std::vector<std::uint8_t>& trame, const crypto::TDigestMd5& empreinte,
                     TClassCryptageClientServeur::TAesPrepare& aes);
  // The inner mode-1 frame of a mode-2 frame; False when the setting is not
  // mode 2 or the block fails its checks.
  bool DechiffrerTrame(std::span<const std::uint8_t> charge, const TypeReglageCryptage& reglage,
                       std::vector<std::uint8_t>& interne);

  // Receiving.
  TLectureTrame LireTrame(TBufferDynamique& buffer, const sockaddr_in& adresse,
                          const TypeReglageCryptage& reception, TMessageRecu& message,
                          std::int32_t tailleMaximum = kTailleMaximumTrame);
  // Each frame is read under the state the connection has when the frame is
  // reached, so frames read in one go follow a switch to ciphered frames made
  // by the handler of an earlier one. The source answers False once the
  // connection is gone: the reading stops. The reading also stops once the
  // share is spent, with Reste set: the frames left wait for the next pass.
  using TEtatCourant = std::function<bool(TEtatReception& etat)>;
  TBilanLecture LireMessages(TBufferDynamique& buffer, const sockaddr_in& adresse, const TEtatCourant& etatCourant,
                             const TPartLecture& part = {});
  // The setting is read again before each frame, so a handler may change it.
  void LireMessages(TBufferDynamique& buffer, const sockaddr_in& adresse, const TypeReglageCryptage& reception);
  virtual bool TraiterOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                  const std::uint8_t* donnees, std::int32_t code);

  bool Activer();
  bool Desactiver(TypeModeDeconnexionApplicatif cause, bool force);

 protected:
  // Reports the peer under "EchangeDonnées".
  void SignalerFaute(const sockaddr_in& adresse);
  // The handler of a registered code, after the protocol trace. A handler that
  // raises a base exception has its fault traced and the reading goes on.
  bool ExecuterMessage(const TypeInfosMessage& infos, const sockaddr_in& adresse, const TypeInfosEchange& origine,
                       std::int32_t taille, const std::uint8_t* donnees);

 private:
  bool LireMessageCompresse(std::span<const std::uint8_t> charge, TMessageRecu& message, std::int32_t tailleMaximum);

  std::unique_ptr<TCompressionTrame> compression_;
  // The inner frame of the last mode-2 frame read, kept between frames so
  // that small frames do not allocate; a large one is not kept.
  std::vector<std::uint8_t> interne_;
  // The descriptions found in the messages table, by code: every frame
  // received looks its code up, and a search of the table costs more than
  // the frame's own handling. Only the two routines that write the table
  // change it, and both empty it; codes not found are not kept (a peer may
  // send any).
  std::unordered_map<std::int32_t, TypeInfosMessage> infosTrouvees_;
};

// The dotted text of a socket address.
String TexteAdresse(const sockaddr_in& adresse);
