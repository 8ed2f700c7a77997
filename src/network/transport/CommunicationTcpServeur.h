#pragma once
// The listening side of the TCP transport: it accepts connections, numbers
// them, keeps the table of connected clients (direct connections and clients
// reached through a relay), routes every outgoing message to the connections
// its addressee names, closes connections with a cause, keeps the server's
// exclusive-mode, lock and long-processing values in step with its clients,
// and sends what the session's request road broadcasts.
//
// Invariants:
//  1. NumeroSuivant only grows: a number once given (to an accepted
//     connection or a relayed client) is never given again while the
//     component lives, even after its connection closed.
//  2. Every record of the table is direct (it carries itself, has a socket
//     this component owns) or relayed (carried by another record's number).
//  3. A message read on direct connection C reaches its handler only when its
//     origin number is 0, C or a client C carries.
//  4. A message goes out only on direct connections; one to a relayed client
//     goes once, on the direct connection at the end of its carriers, with
//     that connection's cipher setting and the relayed client's number.
//  5. The server's ModeExclusif and TraitementLong follow their clients': they
//     are recomputed after a client's change and whenever the set of clients
//     changes.
// States: inactive (no table, no listener); active (table and listener).
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "database/TableXi.h"
#include "network/transport/CommunicationTcp.h"
#include "network/transport/TableClients.h"

namespace net {
class TSocketServeurTcp;
}

inline constexpr std::int32_t CM_MODE_EXCLUSIF_MODIFIE = 0x60005;
inline constexpr std::int32_t CM_VERROU_MODE_EXCLUSIF_MODIFIE = 0x60011;
inline constexpr std::int32_t CM_REPONDRE_DEM_MODE_EXCLUSIF = 0x60002;
inline constexpr std::int32_t CM_REPONDRE_LIB_MODE_EXCLUSIF = 0x60004;
inline constexpr std::int32_t CM_ENVOYER_ORDRE_MODIF = 0x90001;
inline constexpr std::int32_t CM_ENVOYER_ORDRES_MODIFS = 0x90002;
inline constexpr std::int32_t CM_ENVOYER_ORDRE_MODIF_UTIL = 0x90003;
inline constexpr std::int32_t CM_RECONNEXION = 0xA0002;
inline constexpr std::int32_t CM_REPONDRE_LOGIN = 0x40003;

// Sizes of the messages the server builds or reads.
inline constexpr std::size_t kTailleModeExclusifModifie = 212;
inline constexpr std::size_t kTailleVerrouModifie = 2;
inline constexpr std::size_t kTailleTraitementLong = 202;
inline constexpr std::size_t kTailleInfosVersion = 272;
inline constexpr std::size_t kTailleInfoClientConnecte = 101;
// How long a connection closed with a cause waits for its peer to take what
// is still queued for it, the disconnection message last.
inline constexpr std::uint32_t kDelaiFermetureDifferee = 5000;

// The data of the state broadcasts, byte for byte.
// CM_MODE_EXCLUSIF_MODIFIE: genre, value, ValiderModeExclusif, action,
// int32 requester's number, the requester's information (length byte and 200
// characters), 3 reserved.
std::vector<std::uint8_t> DonneesModeExclusifModifie(TypeGenreProcess genre, bool valeur, bool valider,
                                                     TypeActionExclusive action, std::int32_t identDemandeur,
                                                     const String& infosDemandeur);
// CM_VERROU_MODE_EXCLUSIF_MODIFIE: genre, value.
std::vector<std::uint8_t> DonneesVerrouModifie(TypeGenreProcess genre, bool valeur);
// CM_TRAITEMENT_LONG_MODIFIE: value, an empty string, reserved up to 202.
std::vector<std::uint8_t> DonneesTraitementLongModifie(bool valeur);

class TCommunicationTcpServeur : public TCommunicationTcp {
  VR_CLASSE_DECLARER(TCommunicationTcpServeur, TCommunicationTcp)
  explicit TCommunicationTcpServeur(TVierge v);
  explicit TCommunicationTcpServeur(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TCommunicationTcpServeur() override;

  using TSurChangementClients = void (*)(void* donnee, std::int32_t profil);
  using TSurRequeteAutorisee = bool (*)(void* donnee, std::int32_t identConnexion, std::uint32_t requete);
  using TSurOrdreReseauAutorise = bool (*)(void* donnee, std::int32_t identConnexion, const String& nomOrdre);
  using TSurInfosClient = void (*)(void* donnee, std::int32_t identConnexion, const String& texte);
  using TSurClientModifie = void (*)(void* donnee, std::int32_t identConnexion);

  // The next connection number; starts at 1.
  std::int32_t NumeroSuivant = 1;
  TEvenement<TSurChangementClients> SurChangementClients;
  // The clients one relay connection may carry at most (a setting).
  std::size_t RelayesMaximum = 1000;
  TEvenement<TSurRequeteAutorisee> SurRequeteAutorisee;
  TEvenement<TSurOrdreReseauAutorise> SurOrdreReseauAutorise;
  TEvenement<TSurInfosClient> SurInfosClient;
  // After ModifierClientCourant rewrote a record, with its connection.
  TEvenement<TSurClientModifie> SurClientModifie;

  // The handle of the table, read under VerrouTableClients; null while
  // inactive. The sessions read and change its current record.
  TypeTableXi TableClients();

  // Addressees.
  static TypeInfosEchange DestinataireTous() { return {0, 1}; }
  static TypeInfosEchange DestinataireToutesConnexions() { return {0, 0}; }
  static TypeInfosEchange DestinataireClient(std::int32_t n) { return {n, 2}; }
  static TypeInfosEchange DestinataireToutesConnexionsSauf(std::int32_t n) { return {n, 3}; }
  static TypeInfosEchange DestinataireTousSauf(std::int32_t n) { return {n, 4}; }

  // Lookups: each makes the found record current.
  bool ChercherClient(std::int32_t numero);
  bool ChercherClientSocket(const net::TSocketTcp* socket);
  bool ChercherClientAdresse(const sockaddr_in& adresse);
  bool ChercherClientEtendu(std::int32_t valeur);
  bool ConnexionPhysique(std::int32_t numero);

  // Rewrites the current record, then ClientsModifies; with notifier, a
  // client told while the server is exclusive is sent that state.
  void ModifierClientCourant(bool notifier);
  void ClientsModifies(std::int32_t profil);
  void RecalculerModeExclusif();
  void RecalculerTraitementLong();

  // Closing. A cause other than MDA_Aucun is first told to the client.
  void FermerClient(TypeModeDeconnexionApplicatif cause, TDateTime parametre);
  void FermerClientNumero(std::int32_t numero, TypeModeDeconnexionApplicatif cause, TDateTime parametre);
  // Removes the current record and, first, every client it carries.
  void ClientCourantDeconnecte(bool notifier);

  // Send operations of the session.
  void EnvoyerDebutRequeteAuxClients();
  void EnvoyerFinRequeteAuxClients();
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> octets);
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t> octets);
  void EnvoyerModificationUtilisateursAuxClients(std::span<const std::uint8_t> octets, bool toutesConnexions);
  void EnvoyerIdentConnexion(std::int32_t n, std::int32_t premier, std::int32_t second);
  void EnvoyerReconnexion(std::int32_t n);
  void RepondreLogin(std::int32_t n, std::uint8_t premier, std::uint8_t second);
  void RepondreTraitementLong(const TypeInfosEchange& destinataire, std::uint8_t octet);
  void RepondreDemandeModeExclusif(const TypeInfosEchange& destinataire, std::uint8_t octet);
  void RepondreLiberationModeExclusif(const TypeInfosEchange& destinataire, std::uint8_t octet);
  // The port listened on (host order), 0 while inactive.
  std::uint16_t PortEcoute() const;

  // TCommunicationIp.
  String PortCommunication() override { return PortLocal; }
  void EnvoyerTrame(const TypeInfosEchange& destinataire, std::vector<std::uint8_t>& trame) override;
  bool TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                        const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDemandeHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  bool ActiverCommunication() override;
  bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;
  TypeInfosEchange DestinataireParDefaut() override { return {0, 0}; }
  bool TraiterOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;

  // TCommunicationTcp.
  bool AffecterModeExclusifClient(bool valeur, std::int32_t connexion) override;
  bool AffecterModeExclusifServeur(bool valeur) override;
  void SignalerModeExclusif(std::int32_t numero, bool valeur, const String& infosDemandeur,
                            std::int32_t identDemandeur, TypeActionExclusive action, bool valider,
                            TypeGenreProcess genre) override;
  void DiffuserModeExclusif(const TypeInfosEchange& destinataire, bool valeur, const String& infosDemandeur,
                            std::int32_t identDemandeur, TypeActionExclusive action, bool valider,
                            TypeGenreProcess genre) override;
  bool AffecterVerrouClient(bool valeur, std::int32_t connexion) override;
  bool AffecterVerrouServeur(bool valeur) override;
  void DiffuserVerrou(const TypeInfosEchange& destinataire, bool valeur, TypeGenreProcess genre) override;
  bool AffecterTraitementLongClient(bool valeur, std::int32_t connexion) override;
  bool AffecterTraitementLongServeur(bool valeur) override;
  void SignalerTraitementLong(std::int32_t numero, bool valeur, TypeGenreProcess genre) override;
  void DiffuserTraitementLong(const TypeInfosEchange& destinataire, bool valeur, TypeGenreProcess genre) override;
  bool DonneesConnexion(net::TSocketTcp* socket, TypeSensConnexion sens, TDonneesConnexion& donnees) override;
  bool RequeteAutorisee(std::int32_t connexion, std::uint32_t requete) override;
  bool OrdreReseauAutorise(std::int32_t connexion, const TypeNomOrdreReseau& nomOrdre) override;
  bool AdresseAutorisee(net::TSocketTcp* socket, const sockaddr_in& adresse) override;
  void ConnexionSocket(net::TSocketTcp* socket) override;
  void DeconnexionSocket(net::TSocketTcp* socket) override;
  void FermerConnexion(net::TSocketTcp* socket, TypeModeDeconnexionApplicatif cause) override;
  void EnvoiTermine(net::TSocketTcp* socket) override;
  TypeInfosEchange DestinataireChangement(std::int32_t) override { return DestinataireTous(); }
  TypeInfosEchange DestinataireDiffusion(std::int32_t) override { return DestinataireToutesConnexions(); }
  TypeInfosEchange DestinataireConnexion(std::int32_t connexion) override { return DestinataireClient(connexion); }
  bool LireReglagesCryptage(net::TSocketTcp* socket, TypeReglageCryptage& envoi,
                            TypeReglageCryptage& reception) override;
  void EcrireReglagesCryptage(net::TSocketTcp* socket, const TypeReglageCryptage& envoi,
                              const TypeReglageCryptage& reception) override;
  void CreerStreamReception(std::int32_t connexion) override;
  bool LireStreamReception(std::int32_t connexion, TEtatStream& etat) override;
  void EcrireStreamReception(std::int32_t connexion, const TEtatStream& etat) override;
  void LibererStreamReception(std::int32_t connexion) override;
  void CreerStreamEmission(std::int32_t connexion) override;
  bool LireStreamEmission(std::int32_t connexion, TEtatStream& etat) override;
  void EcrireStreamEmission(std::int32_t connexion, const TEtatStream& etat) override;
  void LibererStreamEmission(std::int32_t connexion) override;
  std::int32_t TailleMessageMaximum(net::TSocketTcp* socket) override;
  net::TSocketTcp* SocketConnexion(std::int32_t connexion) override;
  // A record keeps its send buffer's reference until it goes, in the same
  // step as its socket: a buffer that another reference than the gathered
  // send's still holds belongs to a connection whose socket is there.
  bool BufferEnvoiActuel(net::TSocketTcp* socket, TBufferDynamique* buffer) override;
  void ApresLecture(std::int32_t connexion, const sockaddr_in& adresse, const TBilanLecture& bilan) override;
  void VerifierTramesFigees() override;

  // The bytes held for unfinished frames across every connection.
  std::size_t OctetsRetenus() const { return octetsRetenus_; }

 protected:
  // Handlers of the codes the server registers.
  bool TraiterDemandeInfosVersion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                  const std::uint8_t* donnees, std::int32_t code);
  bool TraiterDemandeIdentConnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                    std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  bool TraiterInfoClientConnecte(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                 const std::uint8_t* donnees, std::int32_t code);
  bool TraiterEnvoiTraitementLong(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                  std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);
  bool TraiterSauverStream(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                           const std::uint8_t* donnees, std::int32_t code);
  bool TraiterRequeteHttpVide(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                              const std::uint8_t* donnees, std::int32_t code);

 private:
  void Accepter(std::unique_ptr<net::TSocketTcp> socket);
  // A record of the buffer with its owned parts, ready to insert.
  void RemplirNouveauClient(std::int32_t numero, std::int32_t porteuse);
  void LibererTable();
  // The stream state of a direction of a connection; null when unknown.
  TypeEtatStreamClient* EtatStream(std::int32_t connexion, bool reception);
  void CreerStream(std::int32_t connexion, bool reception);
  bool LireStream(std::int32_t connexion, bool reception, TEtatStream& etat);
  void EcrireStream(std::int32_t connexion, bool reception, const TEtatStream& etat);
  void LibererStream(std::int32_t connexion, bool reception);
  bool EnFermeture(std::int32_t numero) const;
  // Closes the current record's socket, after dropping what the peer sent.
  void FermerSocketCourant();
  void OublierFermeture(std::int32_t numero);
  // Weighs the frames a connection had dropped without a report.
  void PeserIgnorees(std::int32_t connexion, const sockaddr_in& adresse, const TBilanLecture& bilan);
  // While the bytes held across connections pass their bound, closes the
  // connection holding the most, its bytes dropped at once.
  void BornerRetenue();
  // Drops what the numbered connection holds and closes it.
  void FermerRetenue(std::int32_t numero, TypeModeDeconnexionApplicatif cause, TDateTime parametre);

  std::unique_ptr<net::TSocketServeurTcp> socketServeur_;
  TypeTableXi table_ = nullptr;
  // The record last found for a socket, good while the table keeps its
  // version: the reads, the deciphering and the sends of one frame each look
  // the same socket up, and going straight to the record spares the index
  // search. Any record added, changed or removed moves the version, so a
  // socket that closes and whose address goes to a new connection is
  // searched again.
  const net::TSocketTcp* socketConnu_ = nullptr;
  std::uint32_t numeroSocketConnu_ = 0;
  std::uint64_t versionSocketConnu_ = 0;
  // A frame's connections and its enciphered copy, kept from frame to frame
  // so that a broadcast allocates nothing.
  struct TCibleEnvoi {
    net::TSocketTcp* Socket;
    TBufferDynamique* Buffer;  // one reference held while listed
    TypeReglageCryptage Reglage;
    // The connection's AES set-up, taken when the list was made; none
    // unless it ciphers with AES.
    std::shared_ptr<TClassCryptageClientServeur::TAesPrepare> Aes;
  };
  std::vector<TCibleEnvoi> cibles_;
  std::vector<std::uint8_t> chiffree_;
  // The connections of each broadcast addressee (all, all logged in), kept
  // while the table keeps its version: every request is begun and ended for
  // every logged-in client, and walking the table and finding each
  // connection's set-up cost a third of each frame's work. Nothing that a
  // list names changes without a new version (a key, a login state, a
  // connection), and the lists let their buffers go before any socket is
  // deleted, so that a departed connection's buffer is never taken for a
  // live one's.
  struct TDiffusionConnue {
    std::int32_t Genre = 0;
    std::uint64_t Version = 0;
    std::int32_t GenreCryptage = 0;
    bool Prete = false;
    std::vector<TCibleEnvoi> Cibles;
  };
  std::vector<TDiffusionConnue> diffusions_;
  // The connections of a frame, each buffer referenced, and the table's
  // version they were found under.
  std::vector<TCibleEnvoi> PrendreCibles(const TypeInfosEchange& destinataire, std::uint64_t& version);
  // Done with a frame's connections: a broadcast's are kept for the next.
  void RendreCibles(const TypeInfosEchange& destinataire, std::uint64_t version, std::vector<TCibleEnvoi>& cibles);
  void OublierDiffusions();
  static bool DiffusionGardee(const TypeInfosEchange& destinataire) {
    return destinataire.Numero == 0 && (destinataire.Genre == 0 || destinataire.Genre == 1);
  }
  // The AES set-up of each connection's sending key, by its socket, with the
  // key text it was taken for: a broadcast ciphers one frame under every
  // connection's key, and finding each set-up by its text costs as much as
  // a fifth of the frame. A socket whose key changed, or a new one on the
  // address of a closed one, takes its set-up again.
  struct TAesConnexion {
    TypeReglageCryptage Reglage;
    std::shared_ptr<TClassCryptageClientServeur::TAesPrepare> Aes;
  };
  std::unordered_map<const net::TSocketTcp*, TAesConnexion> aesConnexions_;
  const std::shared_ptr<TClassCryptageClientServeur::TAesPrepare>& AesConnexion(const net::TSocketTcp* socket,
                                                                                 const TypeReglageCryptage& reglage);
  // The direct connection whose bytes are being read, for the origin check.
  std::int32_t connexionLue_ = 0;
  // Connections told to go whose send buffer is still draining; each has a
  // timer of its number on fenetre_ that closes it at the bound.
  std::vector<std::int32_t> fermeturesDifferees_;
  HWND fenetre_ = 0;
  // Kept by the receive buffers of the records (TBufferDynamique::DefinirCompteur).
  std::size_t octetsRetenus_ = 0;
};
