#pragma once
// Discovery over UDP: peers find each other on the local network before they
// connect over TCP. The client asks for presence every 5 seconds, by
// broadcast, and keeps the servers that answer with their host records; the
// server answers the requests that carry its application name, keeps the
// clients it heard from and limits the rate of the datagrams it accepts.
// Every datagram carries whole frames of the common format, always in clear
// (mode 1).
//
// Invariants:
//  1. A peer has a record from its first accepted datagram until 20,000 ms
//     after its last one, its CM_DECONNEXION or the closing of the
//     communication; its expiry timer, named by its number, runs exactly as
//     long as its record lives.
//  2. Numbers come from NumeroSuivant and are never given twice while the
//     component lives.
//  3. A datagram is read on its own: what is left of it once its whole frames
//     are read is dropped, so that a cut or damaged datagram never spoils the
//     next one from the same peer.
//  4. The datagrams this socket broadcast itself come back to it and are
//     ignored.
// States: inactive (no peer, socket closed), active (socket open; for the
// client, the discovery timer running).
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "database/TableXi.h"
#include "network/transport/CommunicationIp.h"
#include "network/transport/CommunicationTcp.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/transport/TableClients.h"
#include "platform/loop/BoucleMessages.h"

namespace net {
class TSocketUdp;
}

inline constexpr std::uint32_t kIntervalleDecouverte = 5000;   // ms between two presence requests
inline constexpr std::uint32_t kDureeVieDistant = 20000;       // ms a silent peer is kept
inline constexpr std::int32_t kTailleMaximumDatagramme = 10241;
inline constexpr std::int32_t kTailleDemandePresence = 12;

#pragma pack(push, 1)
// CM_DEMANDER_PRESENCE data (12 bytes).
struct TypeDemandePresence {
  std::uint8_t GenreApplication = 0;
  TypeNomApplication NomApplication{};
};
static_assert(sizeof(TypeDemandePresence) == kTailleDemandePresence);
#pragma pack(pop)

// One server the UDP client found.
struct TypeServeurPresent {
  sockaddr_in Adresse;
  std::int32_t Numero;
  std::int16_t Port;                  // from its host record
  TShortString<30> NomOrdinateur;
  TShortString<50> Nom;
  TBufferDynamique* BufferEnvoi;      // owned (one reference)
  TBufferDynamique* BufferReception;  // owned (one reference)
  TypeVersion Version;
  void* Timer;                        // unused: the expiry timer is the loop's, named by Numero
  std::uint8_t HostRecu;              // 1 once its host record came
};
static_assert(std::is_trivially_copyable_v<TypeServeurPresent> && std::is_standard_layout_v<TypeServeurPresent>);

// Keys of the UDP client's table of servers.
enum : std::int32_t {
  CLE_SERVEUR_ADRESSE = 1,  // unique: Adresse as memory
  CLE_SERVEUR_NUMERO = 2,   // unique: Numero
  CLE_SERVEUR_HOST = 3,     // HostRecu, Nom
};

// Keys of the UDP server's table of present clients.
enum : std::int32_t {
  CLE_PRESENT_ADRESSE = 1,     // unique: Adresse as memory
  CLE_PRESENT_IDENT = 2,       // unique: IdentConnexion
  CLE_PRESENT_INDICATEUR = 3,  // IndicateurConnexion, IdentConnexionPorteuse, IdentConnexion
};

class TCommunicationUdp : public TCommunicationIp {
  VR_CLASSE_DECLARER(TCommunicationUdp, TCommunicationIp)
  explicit TCommunicationUdp(TVierge v);
  // The loop runs the socket and the timers; none given: the current loop.
  explicit TCommunicationUdp(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TCommunicationUdp() override;

  TBoucleMessages* Boucle() const { return boucle_; }

  // The next peer number; starts at 1.
  std::int32_t NumeroSuivant = 1;
  // Both directions always in clear.
  TypeReglageCryptage CryptageEnvoi;
  TypeReglageCryptage CryptageReception;
  // The last socket error (errno), 0 when none.
  std::int32_t DerniereErreur = 0;
  // Where a presence request goes: the local network's broadcast unless set
  // otherwise. Under the loopback guard it goes to 127.0.0.1 whatever this says.
  String AdresseDiffusion = "255.255.255.255";

  static TypeInfosEchange DestinatairePresence() { return {0, 5}; }
  static TypeInfosEchange DestinataireDistant(std::int32_t n) { return {n, 2}; }

  // --- virtual operations, in the order the subclasses override them
  virtual bool ReceptionAutorisee() = 0;
  // The peer of the sender, found or created: its number, its buffer and a
  // copy of the setting of the direction. False when it has no record.
  virtual bool DonneesDistant(const sockaddr_in& expediteur, TypeSensConnexion sens, TDonneesConnexion& donnees);
  virtual bool TraiterSignalerPresence(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                       std::int32_t taille, const std::uint8_t* donnees, std::int32_t code);

  // CM_DEMANDER_PRESENCE with this program's kind and name, by broadcast.
  void EnvoyerDemandePresence();
  // The port the socket is bound to (host order), 0 while inactive.
  std::uint16_t PortEcoute() const;

  // TCommunicationIp.
  // Kind 0: every peer in address order; 2: the peer numbered; 5: the
  // broadcast address on PortServeur; any other: nothing.
  void EnvoyerTrame(const TypeInfosEchange& destinataire, std::vector<std::uint8_t>& trame) override;
  bool ActiverCommunication() override;
  bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;

  // The text shown for a socket error; empty when none is shown.
  String TexteErreurSocket(int code) const;

 protected:
  // The addresses a message to the addressee goes to, for kinds 0 and 2.
  virtual std::vector<sockaddr_in> AdressesDistants(const TypeInfosEchange& destinataire) = 0;
  // The expiry timer of a peer fired.
  virtual void DistantExpire(std::int32_t numero) = 0;
  virtual void TimerDecouverte() {}

  // The socket's data-available event.
  void LectureSocket();
  void ErreurSocket(int code);
  // Peer expiry timers, named by the peer's number.
  void ArmerTimerDistant(std::int32_t numero);
  void ArreterTimerDistant(std::int32_t numero);
  void ArmerTimerDecouverte();
  void ArreterTimerDecouverte();

 private:
  void Envoyer(const std::vector<std::uint8_t>& trame, const sockaddr_in& adresse);

  TBoucleMessages* boucle_ = nullptr;
  HWND fenetre_ = 0;  // the hidden window of the timers
  std::unique_ptr<net::TSocketUdp> socket_;
};

class TCommunicationUdpClient : public TCommunicationUdp {
  VR_CLASSE_DECLARER(TCommunicationUdpClient, TCommunicationUdp)
  explicit TCommunicationUdpClient(TVierge v);
  explicit TCommunicationUdpClient(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TCommunicationUdpClient() override;

  using TSurChangement = void (*)(void* donnee, TCommunicationUdp* emetteur);
  TEvenement<TSurChangement> SurChangementServeursPresents;

  // The table of the servers found, emptied at each opening and closing. Its
  // record buffer holds the current server.
  TypeTableXi TableServeurs = nullptr;
  TypeServeurPresent& ServeurCourant() { return *reinterpret_cast<TypeServeurPresent*>(TableServeurs); }

  // Each makes the found server current.
  bool ChercherServeur(const sockaddr_in& adresse);
  bool ChercherServeurNumero(std::int32_t numero);
  // Removes the current server: the loss is told, its buffers are released
  // and its timer stopped; the list event fires when notifier is set.
  void OublierServeur(bool notifier);
  std::uint32_t NombreServeurs() const;

  String PortCommunication() override { return PortServeur; }
  bool ReceptionAutorisee() override { return true; }
  bool DonneesDistant(const sockaddr_in& expediteur, TypeSensConnexion sens, TDonneesConnexion& donnees) override;
  bool TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                        const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDemandeHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  bool ActiverCommunication() override;
  bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;

 protected:
  std::vector<sockaddr_in> AdressesDistants(const TypeInfosEchange& destinataire) override;
  void DistantExpire(std::int32_t numero) override;
  void TimerDecouverte() override;

 private:
  void ChangementServeurs();
  void CreerTable();
  void DetruireTable();
};

class TCommunicationUdpServeur : public TCommunicationUdp {
  VR_CLASSE_DECLARER(TCommunicationUdpServeur, TCommunicationUdp)
  explicit TCommunicationUdpServeur(TVierge v);
  explicit TCommunicationUdpServeur(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TCommunicationUdpServeur() override;

  using TSurChangement = void (*)(void* donnee, TCommunicationUdp* emetteur);
  using TSurDetectionServeurPresent = void (*)(void* donnee, const sockaddr_in& adresse, const TypeClient& serveur);
  TEvenement<TSurChangement> SurChangementClientsPresents;
  TEvenement<TSurDetectionServeurPresent> SurDetectionServeurPresent;

  // Owned; reads the loop's clock. The security settings adjust it.
  std::unique_ptr<TClassLimitationDemandeDePresence> Limiteur;

  // The table of the clients heard from, emptied at each opening and closing.
  // Its record buffer holds the current client.
  TypeTableXi TableClientsPresents = nullptr;

  // Each makes the found client current.
  bool ChercherClient(const sockaddr_in& adresse);
  bool ChercherClientNumero(std::int32_t numero);
  // Removes the current client, as OublierServeur does for the client.
  void OublierClient(bool notifier);
  std::uint32_t NombreClients() const;

  String PortCommunication() override { return PortLocal; }
  bool ReceptionAutorisee() override;
  bool DonneesDistant(const sockaddr_in& expediteur, TypeSensConnexion sens, TDonneesConnexion& donnees) override;
  bool TraiterSignalerPresence(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                               const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                        const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDemandeHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  bool ActiverCommunication() override;
  bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;

 protected:
  bool TraiterDemandePresence(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                              const std::uint8_t* donnees, std::int32_t code);
  std::vector<sockaddr_in> AdressesDistants(const TypeInfosEchange& destinataire) override;
  void DistantExpire(std::int32_t numero) override;

 private:
  void ChangementClients();
  void CreerTable();
  void DetruireTable();
};
