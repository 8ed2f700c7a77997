#pragma once
// The server's table of connected clients: one fixed record per connection,
// direct (a socket the server accepted) or relayed (a client that a relay
// connection carries), kept in the record engine so that the sessions read
// and change the current record directly.
//
// Invariants, between any two calls:
//  1. IdentConnexion is unique (key 1) and never 0.
//  2. A direct connection carries itself (IdentConnexionPorteuse ==
//     IdentConnexion) and has a socket; a relayed client has neither socket
//     nor address and names the connection that carries it, which may itself
//     be relayed: following IdentConnexionPorteuse ends on a direct one, or
//     on a number no longer in the table while a relay is being removed.
//  3. The buffers, passwords and streams of a record are owned by it and are
//     freed only by LibererClient, just before the record is deleted; a copy
//     of a record (a read into a local) owns nothing. The socket is the
//     server's, which frees it with the record.
//
// States of a record: accepted (EtatLogin 6, not logged in), logged in
// (EtatLogin below 3, set by the session), gone (deleted with its carried
// clients, deepest first).
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "database/TableXi.h"
#include "kernel/system/GenreProcess.h"
#include "kernel/values/ShortString.h"
#include "kernel/values/Version.h"
#include "network/transport/CommunicationIp.h"
#include "network/transport/CryptageClientServeur.h"
#include "platform/rtl/DateHeure.h"

class TBufferDynamique;
class TMemoryStream;
class TMotDePasse;
namespace net {
class TSocketTcp;
}

// A stream being received or sent over one connection.
struct TypeEtatStreamClient {
  TMemoryStream* Stream = nullptr;  // owned by the record
  std::int32_t Position = 0;
  std::int32_t Taille = 0;
};

// The login state below which a connection counts as logged in.
inline constexpr std::uint8_t kEtatLoginConnecte = 3;
// The login state of a connection that has not logged in yet.
inline constexpr std::uint8_t kEtatLoginInitial = 6;

struct TypeClient {
  sockaddr_in Adresse;                   // zero for a relayed client
  std::uint8_t GenreProcess;             // TypeGenreProcess from the peer's host record
  TShortString<40> NomHote;
  TypeVersion Version;
  net::TSocketTcp* Socket;               // the server's; none for a relayed client
  std::int32_t IdentConnexion;
  std::int32_t IdentConnexionPorteuse;   // itself for a direct connection
  std::int32_t IdentEtendu;              // the session's (key 5; handed to SurDeconnexion)
  std::int32_t ProfilServeur;            // the session's server profile
  std::uint8_t ConnexionTcp;             // 1 over TCP
  std::uint8_t EtatLogin;                // below 3: logged in
  std::uint8_t OctetSession;
  TShortString<3> CodeUtilisateur;
  TMotDePasse* MotDePasse;               // owned
  TMotDePasse* MotDePasseSecondaire;     // owned
  TDateTime HeureConnexion;
  TypeEtatStreamClient Reception;
  TypeEtatStreamClient Emission;
  bool ModeExclusif;
  bool VerrouModeExclusif;
  bool TraitementLong;
  std::uint8_t OctetSessionEtat;
  TShortString<100> InfosClient;
  TBufferDynamique* BufferEnvoi;         // owned (one reference)
  TBufferDynamique* BufferReception;     // owned (one reference)
  void* Timer;                           // used by the UDP server's records only
  std::uint8_t IndicateurConnexion;      // 1 when accepted; a relayed client's comes from its carrier
  std::uint8_t IndicateurPorteur;        // always 1
  TypeReglageCryptage CryptageEnvoi;
  TypeReglageCryptage CryptageReception;
  // The login the connection identified with, set by whoever answers its
  // identification; a server-kind guest is looked up by it at login.
  TShortString<30> Login;
  // Frames the connection sent that were dropped without a report: those of
  // the minute begun at DebutIgnorees (loop time, ms), and all their bytes.
  std::int64_t DebutIgnorees;
  std::int32_t IgnoreesMinute;
  std::uint64_t OctetsIgnores;
};
static_assert(std::is_trivially_copyable_v<TypeClient> && std::is_standard_layout_v<TypeClient>);

// Keys of the table.
enum : std::int32_t {
  CLE_CLIENT_IDENT = 1,       // unique: IdentConnexion
  CLE_CLIENT_UTILISATEUR = 2,  // CodeUtilisateur
  CLE_CLIENT_INDICATEUR = 3,   // IndicateurConnexion, IdentConnexionPorteuse, IdentConnexion
  CLE_CLIENT_SOCKET = 4,       // Socket, IdentConnexion
  CLE_CLIENT_ETENDU = 5,       // IdentEtendu
  CLE_CLIENT_PORTEUSE = 6,     // IdentConnexionPorteuse, IdentConnexion
  CLE_CLIENT_ADRESSE = 7,      // Adresse as memory
  CLE_CLIENT_PROFIL = 8,       // GenreProcess, ProfilServeur
  // The server's shared values are recomputed at every change of a record:
  // a key finds a logged-in holder without a walk of every record.
  CLE_CLIENT_EXCLUSIF = 9,        // ModeExclusif, EtatLogin
  CLE_CLIENT_TRAITEMENT_LONG = 10,  // TraitementLong, EtatLogin
  CLE_CLIENT_VERROU = 11,         // VerrouModeExclusif
};

// The process-wide lock taken while the handle of a server's table is read.
std::mutex& VerrouTableClients();

// An empty table with its eight keys. Destroying it frees what each record owns.
void CreerTableClients(TypeTableXi& table);
void DetruireTableClients(TypeTableXi& table);

// The record buffer: the current record after a move, the record to insert
// or the key to search before one.
inline TypeClient& ClientCourant(TypeTableXi table) { return *reinterpret_cast<TypeClient*>(table); }

// Fills the buffer with a fresh record: zeroed, not logged in (6), both
// cipher settings in clear mode with an empty key. Owns nothing yet.
void PreparerClient(TypeTableXi table);
// Frees what the record owns (buffers, passwords, streams) and clears those
// pointers; the socket is left to the server.
void LibererClient(TypeClient& client);

// Calls the visitor with the engine number and a copy of every record, in
// connection-number order. The cursor never moves.
template <class F>
void ParcourirClients(TypeTableXi table, F&& visiteur) {
  TypeParcoursXi parcours;
  TypeClient depart{};
  depart.IdentConnexion = INT32_MIN;
  XiInitialiserParcours(parcours, table, CLE_CLIENT_IDENT, &depart);
  TypeClient client;
  while (XiLireSuivant(parcours, &client)) visiteur(parcours.Numero, client);
}

// Lookups: each makes the found record current and answers whether found.
bool ChercherClient(TypeTableXi table, std::int32_t numero);
bool ChercherClientSocket(TypeTableXi table, const net::TSocketTcp* socket);
bool ChercherClientAdresse(TypeTableXi table, const sockaddr_in& adresse);
bool ChercherClientEtendu(TypeTableXi table, std::int32_t valeur);
// From the numbered record, follows the carriers until a record carries
// itself, and leaves that one current. False when a number of the chain is
// missing (or the chain loops).
bool ConnexionPhysique(TypeTableXi table, std::int32_t numero);

// The record numbers (engine numbers) of the connections a message to the
// addressee goes out on. Kinds 0 and 3: every direct connection but the one
// numbered; 1 and 4: the same, logged in only; 2: the direct connection that
// carries the one numbered; 5 and above: none. The current record is kept.
std::vector<std::uint32_t> ArticlesDestinataires(TypeTableXi table, const TypeInfosEchange& destinataire);
// The same connections, each handed to the visitor as a copy of its record
// (one walk, no second read of each record). The current record is kept.
void ParcourirDestinataires(TypeTableXi table, const TypeInfosEchange& destinataire,
                           const std::function<void(const TypeClient&)>& visiteur);

// The record numbers of the clients carried by the numbered connection (not
// itself), in key 6 order. The current record is kept.
std::vector<std::uint32_t> ArticlesPortes(TypeTableXi table, std::int32_t porteuse);

// Whether a message read on direct connection `connexion` may claim this
// origin number: 0, the connection itself, or a client it carries.
bool OrigineAdmise(TypeTableXi table, std::int32_t connexion, std::int32_t origine);

// Whether any logged-in record holds the flag. The current record is kept.
bool UnConnecteAvec(TypeTableXi table, bool TypeClient::*drapeau);
// Whether any record at all holds the flag. The current record is kept.
bool UnClientAvec(TypeTableXi table, bool TypeClient::*drapeau);
// How many clients the numbered connection carries (not itself).
std::size_t NombrePortes(TypeTableXi table, std::int32_t porteuse);
