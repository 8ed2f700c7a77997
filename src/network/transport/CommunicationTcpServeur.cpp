/*
 * Keeps the server end of a TCP link: a listening socket, a table with one record for each client,
 * and the frames that go to and from them. An accepted socket gets a record in ConnexionSocket, a
 * client reached through a relay gets one without a socket in TraiterDemandeIdentConnexion, and
 * ClientCourantDeconnecte removes both kinds. Most methods work on the table's current record,
 * which the ChercherClient family selects, so code that has run a callback or a send must search
 * again before it touches a record. Changes to the clients end in ClientsModifies, which derives
 * the server's exclusive mode, long processing and lock from the records left. Outgoing frames
 * pass through EnvoyerTrame, which holds the clients' buffers by reference because a send may
 * close a connection while its list is in use.
 */
#include "network/transport/CommunicationTcpServeur.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "database/translation/Dictionnaire.h"
#include "kernel/coding/Codage.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/BlackListe.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/TraceSimple.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Flux.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TCommunicationTcpServeur)

namespace {


// The four octets of an address, most significant first, for the traces.
std::array<std::int32_t, 4> Octets(const sockaddr_in& adresse) {
  std::uint8_t o[4];
  std::memcpy(o, &adresse.sin_addr.s_addr, 4);
  return {o[0], o[1], o[2], o[3]};
}

// Reads and drops what waits on the socket, up to a bound, so that a peer
// that keeps sending cannot hold the loop.
void JeterReception(net::TSocketTcp& socket) {
  std::uint8_t tampon[16384];
  // At most 64 reads of 16384 bytes, 1 MiB in all; a result of zero or less ends the loop sooner.
  for (int lectures = 0; lectures < 64 && socket.Recevoir(tampon, sizeof tampon) > 0; ++lectures) {
  }
}

// The kinds of process a client may announce in its host record.
bool GenreDeClientConnu(std::uint8_t genre) {
  return genre == GP_Serveur || genre == GP_Client || genre == GP_ServeurHttp || genre == GP_Relais ||
         genre == GP_ServiceWeb;
}

// The version sent when the application gave no identity.
TypeVersion VersionParDefaut() { return TypeVersion::De("VrServeur", 6, 0, 7, 2); }

}  // namespace

// Fixed layout: kind, value, validation and action in bytes 0 to 3, the asker's number in
// little-endian order in bytes 4 to 7, then the asker's text record from byte 8. A number of 258
// is written 02 01 00 00. The constant size has to cover 8 bytes plus the whole
// TypeInfosDemandeur, since the last copy does not check it.
std::vector<std::uint8_t> DonneesModeExclusifModifie(TypeGenreProcess genre, bool valeur, bool valider,
                                                     TypeActionExclusive action, std::int32_t identDemandeur,
                                                     const String& infosDemandeur) {
  std::vector<std::uint8_t> d(kTailleModeExclusifModifie, 0);
  d[0] = genre;
  d[1] = valeur ? 1 : 0;
  d[2] = valider ? 1 : 0;
  d[3] = action;
  EcrirePetitBoutiste<std::int32_t>(d.data() + 4, identDemandeur);
  TypeInfosDemandeur infos;
  infos = infosDemandeur;
  std::memcpy(d.data() + 8, &infos, sizeof infos);
  return d;
}

// Two bytes on the wire: the kind of process, then 1 or 0 for the lock.
std::vector<std::uint8_t> DonneesVerrouModifie(TypeGenreProcess genre, bool valeur) {
  return {std::uint8_t(genre), std::uint8_t(valeur ? 1 : 0)};
}

std::vector<std::uint8_t> DonneesTraitementLongModifie(bool valeur) {
  std::vector<std::uint8_t> d(kTailleTraitementLong, 0);
  d[0] = valeur ? 1 : 0;  // then an empty string: its length byte stays 0
  return d;
}

// Nothing is registered and no timer window is made in this constructor's own body, unlike in the
// one below.
TCommunicationTcpServeur::TCommunicationTcpServeur(TVierge v) : TCommunicationTcp(v) {}

TCommunicationTcpServeur::TCommunicationTcpServeur(TObject* proprietaire, TBoucleMessages* boucle)
    : TCommunicationTcp(proprietaire, boucle) {
  using S = TCommunicationTcpServeur;
  EnregistrerMessage(CM_DEMANDER_INFOS_VERSION, "CM_DEMANDER_INFOS_VERSION,", Methode<&S::TraiterDemandeInfosVersion>(),
                     this, 0, 0);
  // The window carries the timers of deferred closes, each with the connection number as its
  // identifier. Without a loop there is no window, and FermerClient then closes at once instead of
  // waiting.
  if (Boucle())
    fenetre_ = Boucle()->CreerFenetre([this](TMessage& m) {
      if (m.Msg != WM_TIMER) return;
      const auto numero = std::int32_t(m.WParam);
      // Stopped before anything else, so that one SetTimer leads to one close at most.
      Boucle()->KillTimer(fenetre_, m.WParam);
      // The number may have left the waiting list since the timer was set, and its record may be
      // gone, so both are checked. The search also makes the record current, which FermerClient
      // needs; MDA_Aucun closes without a second message to the client.
      if (EnFermeture(numero) && ChercherClient(numero)) FermerClient(MDA_Aucun, 0);
    });
  EnregistrerMessage(CM_DEMANDER_IDENT_CONNEXION, "CM_DEMANDER_IDENT_CONNEXION",
                     Methode<&S::TraiterDemandeIdentConnexion>(), this, 4, 4);
  EnregistrerMessage(CM_ENVOYER_INFO_CLIENT_CONNECTE, "CM_ENVOYER_INFO_CLIENT_CONNECTE",
                     Methode<&S::TraiterInfoClientConnecte>(), this, 101, 101);
  EnregistrerMessage(CM_ENVOYER_TRAITEMENT_LONG, "CM_ENVOYER_TRAITEMENT_LONG",
                     Methode<&S::TraiterEnvoiTraitementLong>(), this, 202, 202);
  EnregistrerMessage(CM_SAUVER_STREAM, "CM_SAUVER_STREAM", Methode<&S::TraiterSauverStream>(), this, 1, 1);
  EnregistrerMessage(CM_REQUETE_HTTP_VIDE, "CM_REQUETE_HTTP_VIDE", Methode<&S::TraiterRequeteHttpVide>(), this, 0,
                     0);
}

TCommunicationTcpServeur::~TCommunicationTcpServeur() {
  // The base's destructor would close through its own slots only.
  if (Actif) DesactiverCommunication(MDA_Aucun);
  LibererTable();
  socketServeur_.reset();
  // The window goes after the clients: closing one that was waiting still stops its timer through
  // OublierFermeture, which uses this window.
  if (Boucle() && fenetre_) Boucle()->DetruireFenetre(fenetre_);
}

TypeTableXi TCommunicationTcpServeur::TableClients() {
  // The same lock surrounds the creation and the destruction of the table, so the handle is not
  // read halfway through either. It covers the read alone and is given back on return.
  std::lock_guard<std::mutex> verrou(VerrouTableClients());
  return table_;
}

// ---------------------------------------------------------------------------
// Lookups

bool TCommunicationTcpServeur::ChercherClient(std::int32_t numero) {
  // On success the record found is also the current one, and callers read it through ClientCourant
  // straight after. Without a table the answer is false.
  return table_ && ::ChercherClient(table_, numero);
}

// Remembers the last socket found with its record number and the table's version, so that repeated
// calls for one connection, as happen during a read, skip the search.
bool TCommunicationTcpServeur::ChercherClientSocket(const net::TSocketTcp* socket) {
  if (!table_ || !socket) return false;
  const std::uint64_t version = XiVersion(table_);
  // The pointer alone proves nothing, since a new socket may be allocated at the address of a
  // deleted one. The version must be unchanged, the record must still be reachable, and it must
  // still name this socket. Reaching the record also makes it current, as the full search would.
  if (socket == socketConnu_ && version == versionSocketConnu_ && XiAccederArticle(table_, numeroSocketConnu_) &&
      ClientCourant(table_).Socket == socket)
    return true;
  if (!::ChercherClientSocket(table_, socket)) return false;
  socketConnu_ = socket;
  numeroSocketConnu_ = XiNumeroCourant(table_);
  versionSocketConnu_ = version;
  return true;
}

bool TCommunicationTcpServeur::ChercherClientAdresse(const sockaddr_in& adresse) {
  return table_ && ::ChercherClientAdresse(table_, adresse);
}

bool TCommunicationTcpServeur::ChercherClientEtendu(std::int32_t valeur) {
  return table_ && ::ChercherClientEtendu(table_, valeur);
}

bool TCommunicationTcpServeur::ConnexionPhysique(std::int32_t numero) {
  return table_ && ::ConnexionPhysique(table_, numero);
}

// ---------------------------------------------------------------------------
// Records

void TCommunicationTcpServeur::ModifierClientCourant(bool notifier) {
  // Declares the changes made to the current record, then lets everything derived from the clients
  // follow. Callers write the fields first and call this after.
  if (!table_) return;
  XiModifier(table_);
  // A copy, because the application's routine called through ClientsModifies may search the table
  // and leave another record current.
  const TypeClient client = ClientCourant(table_);
  ClientsModifies(client.ProfilServeur);
  // With notifier, the client is told of an exclusive mode already in force and of who asked for
  // it. ModeExclusif is read after ClientsModifies, so it is the recalculated value.
  if (notifier && ModeExclusif)
    DiffuserModeExclusif(DestinataireClient(client.IdentConnexion), true, InfosDemandeur.Chaine(), IdentDemandeur,
                         ActionDemandeur, ValiderModeExclusif, GP_Serveur);
  if (SurClientModifie) SurClientModifie.Routine(SurClientModifie.Donnee, client.IdentConnexion);
}

// Called after clients come, go or change. The three shared states are brought up to date before
// the application's routine runs, so that it sees values that match the table. With no table, as
// at the end of DesactiverCommunication, each of them is asked to become false.
void TCommunicationTcpServeur::ClientsModifies(std::int32_t profil) {
  RecalculerModeExclusif();
  RecalculerTraitementLong();
  // The lock waits for the clients that must fetch the changed base: once
  // none of them is left (they left instead), nothing stays locked.
  ChangerVerrouModeExclusif(table_ && UnClientAvec(table_, &TypeClient::VerrouModeExclusif), GP_Serveur, 0);
  if (SurChangementClients) SurChangementClients.Routine(SurChangementClients.Donnee, profil);
}

// The server's value is the "or" of its clients': with two clients holding the exclusive mode, the
// departure of the first leaves it true and that of the second makes it false.
void TCommunicationTcpServeur::RecalculerModeExclusif() {
  const bool valeur = table_ && UnConnecteAvec(table_, &TypeClient::ModeExclusif);
  ChangerModeExclusif(valeur, GP_Serveur, 0);
}

void TCommunicationTcpServeur::RecalculerTraitementLong() {
  const bool valeur = table_ && UnConnecteAvec(table_, &TypeClient::TraitementLong);
  ChangerTraitementLong(valeur, GP_Serveur, 0);
}

// Prepares the current record without inserting it: the caller completes the fields, then calls
// XiInserer. If the insertion fails, the buffers and passwords allocated here belong to nobody
// else, and the caller must release them with LibererClient. A record whose porteuse equals its
// own number is a direct connection; any other value names the connection that carries it.
void TCommunicationTcpServeur::RemplirNouveauClient(std::int32_t numero, std::int32_t porteuse) {
  PreparerClient(table_);
  TypeClient& client = ClientCourant(table_);
  client.IdentConnexion = numero;
  client.IdentConnexionPorteuse = porteuse;
  client.HeureConnexion = Now();
  client.ConnexionTcp = 1;
  client.IndicateurConnexion = 1;
  client.IndicateurPorteur = 1;
  client.BufferEnvoi = new TBufferDynamique;
  client.BufferReception = new TBufferDynamique;
  // Ties the reception buffer to the total that BornerRetenue compares with the server-wide limit
  // on held bytes.
  client.BufferReception->DefinirCompteur(&octetsRetenus_);
  client.MotDePasse = new TMotDePasse("");
  client.MotDePasseSecondaire = new TMotDePasse("");
}

void TCommunicationTcpServeur::LibererTable() {
  // std::mutex is not recursive, so the caller must not hold this lock. ActiverCommunication
  // therefore calls LibererTable before it opens its own locked block.
  std::lock_guard<std::mutex> verrou(VerrouTableClients());
  if (!table_) return;
  // The kept broadcast lists hold references to the clients' buffers and plain pointers to their
  // sockets, so they are given up before either is destroyed.
  OublierDiffusions();
  // The sockets are this component's: they go with their records.
  ParcourirClients(table_, [](std::uint32_t, const TypeClient& client) { delete client.Socket; });
  DetruireTableClients(table_);
}

// ---------------------------------------------------------------------------
// Closing

void TCommunicationTcpServeur::FermerClient(TypeModeDeconnexionApplicatif cause, TDateTime parametre) {
  // Acts on the current record. With a cause, the client is told first and the close may be put
  // off until the message has left; with MDA_Aucun it is closed now, which is how the timer and
  // EnvoiTermine finish a close that was put off. Nothing happens when no record is current.
  if (!table_ || XiNumeroCourant(table_) == 0) return;
  const std::int32_t numero = ClientCourant(table_).IdentConnexion;
  // A relayed client's record goes when its relay's connection closes.
  const auto direct = [&] {
    const TypeClient& c = ClientCourant(table_);
    return c.IdentConnexionPorteuse == c.IdentConnexion && c.Socket;
  };
  if (cause != MDA_Aucun) {
    // Already told: its bound or its emptied buffer closes it.
    if (EnFermeture(numero)) return;
    EnvoyerDeconnexion(DestinataireClient(numero), cause, parametre);
    // The send may have closed the connection or moved the current record, so the record is found
    // again by its number before it is read.
    if (!ChercherClient(numero)) return;
    // Closing now would drop what is still queued, the disconnection message
    // last: the socket takes what it can, and the rest gets a bounded wait.
    const TypeClient& client = ClientCourant(table_);
    if (direct() && client.BufferEnvoi && !client.BufferEnvoi->EstVide() && client.Socket->Connecte()) {
      // One direct attempt to empty the buffer. If all of it leaves, the close goes on below
      // without any wait.
      client.BufferEnvoi->EnvoyerVers(*client.Socket);
      if (!client.BufferEnvoi->EstVide() && Boucle() && fenetre_ &&
          Boucle()->SetTimer(fenetre_, WPARAM(numero), kDelaiFermetureDifferee)) {
        // From here until the close, AdresseAutorisee drops what the client sends, and a further
        // close with a cause returns early. The wait ends when the buffer is emptied
        // (EnvoiTermine) or when the timer fires, whichever comes first. The number is listed only
        // once the timer is set, so that no entry waits without a bound.
        fermeturesDifferees_.push_back(numero);
        return;
      }
    }
  }
  // Off the waiting list and its timer stopped before the socket closes, so that a late timer
  // cannot act on this number.
  OublierFermeture(numero);
  if (direct()) FermerSocketCourant();
}

// Expects a current record with a socket. The order counts: send what is queued, drop what was
// received, then close. The pointer is read first because the sending may move the current record.
// The socket is closed here but not deleted; that falls to ClientCourantDeconnecte or
// LibererTable.
void TCommunicationTcpServeur::FermerSocketCourant() {
  net::TSocketTcp* socket = ClientCourant(table_).Socket;
  // What the connection was told last leaves before it closes.
  EnvoyerEnAttente(socket);
  // Bytes left unread would make the close a reset, and the peer would lose
  // the disconnection message with it: what the peer sent last is dropped
  // here instead.
  JeterReception(*socket);
  socket->Fermer();
}

bool TCommunicationTcpServeur::EnFermeture(std::int32_t numero) const {
  return std::find(fermeturesDifferees_.begin(), fermeturesDifferees_.end(), numero) != fermeturesDifferees_.end();
}

// A number that is not waiting is simply left alone, so callers need not test for it first.
void TCommunicationTcpServeur::OublierFermeture(std::int32_t numero) {
  const auto it = std::find(fermeturesDifferees_.begin(), fermeturesDifferees_.end(), numero);
  if (it == fermeturesDifferees_.end()) return;
  fermeturesDifferees_.erase(it);
  if (Boucle() && fenetre_) Boucle()->KillTimer(fenetre_, WPARAM(numero));
}

// The other end of a deferred close: once the send buffer of a waiting client is empty, it is
// closed without waiting for its timer. For a client that is not waiting, nothing is done.
void TCommunicationTcpServeur::EnvoiTermine(net::TSocketTcp* socket) {
  if (!ChercherClientSocket(socket)) return;
  if (EnFermeture(ClientCourant(table_).IdentConnexion)) FermerClient(MDA_Aucun, 0);
}

void TCommunicationTcpServeur::FermerClientNumero(std::int32_t numero, TypeModeDeconnexionApplicatif cause,
                                                  TDateTime parametre) {
  if (ChercherClient(numero)) FermerClient(cause, parametre);
}

void TCommunicationTcpServeur::FermerConnexion(net::TSocketTcp* socket, TypeModeDeconnexionApplicatif cause) {
  if (ChercherClientSocket(socket)) FermerClient(cause, 0);
}

void TCommunicationTcpServeur::ClientCourantDeconnecte(bool notifier) {
  // Removes the current record and, before it, those of the clients it carries. The carried ones
  // are removed with notifier false, so that the shared states are recalculated once, after the
  // last removal, and not for each record.
  if (!table_ || XiNumeroCourant(table_) == 0) return;
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.ClientCourantDeconnecte() --->", 2);
  // Copied because the record is deleted below while its number, profile and kind are still needed
  // afterwards.
  const TypeClient client = ClientCourant(table_);
  // The clients it carries go first, theirs before them.
  XiEmpilerPosition(table_);
  // Each number is tried again, since an earlier removal may already have taken that record.
  // ArticlesPortes has to leave the bearer itself out: a direct record names itself as its own
  // bearer, and the recursion would not end.
  for (std::uint32_t article : ArticlesPortes(table_, client.IdentConnexion))
    if (XiAccederArticle(table_, article)) ClientCourantDeconnecte(false);
  XiDepilerPosition(table_);

  // Found again by number: the removals and the callbacks they run may have changed the table
  // since the position was saved.
  if (ChercherClient(client.IdentConnexion)) {
    // Its buffer must not outlive its socket in a kept list.
    OublierDiffusions();
    TypeClient& courant = ClientCourant(table_);
    LibererClient(courant);
    net::TSocketTcp* socket = courant.Socket;
    // The field is cleared and the record deleted before the socket itself goes, so that at no
    // moment does the table lead to a deleted socket.
    courant.Socket = nullptr;
    TTraceSimple::TracerFormat(TraceReseau(), "Suppression du client #%d --->", {client.IdentConnexion}, 2);
    XiSupprimer(table_);
    delete socket;
  }
  // A server peer held its profile as served; the profile is free again.
  if (BaseUtilisateurs && client.GenreProcess == GP_Serveur)
    BaseUtilisateurs->LibererProfilServeurServi(client.ProfilServeur);
  // Needed for a client that leaves by itself during a deferred close: its timer would otherwise
  // stay set for a connection that is gone.
  OublierFermeture(client.IdentConnexion);
  SignalerPerteDistant(client.IdentConnexion, client.IdentEtendu);
  if (notifier) ClientsModifies(client.ProfilServeur);
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.ClientCourantDeconnecte() <---", 2);
}

// ---------------------------------------------------------------------------
// Opening and closing of the component

bool TCommunicationTcpServeur::ActiverCommunication() {
  const auto moi = IdTrace(this);
  TTraceSimple::TracerFormat(
      TraceReseau(), "TCommunicationTcpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->",
      {moi, PortLocal, AdresseLocale}, 1);
  // Each activation starts from an empty table; records left by an earlier one go with their
  // sockets.
  LibererTable();
  {
    std::lock_guard<std::mutex> verrou(VerrouTableClients());
    CreerTableClients(table_);
  }
  // The steps sit in one lambda so that each failure returns false to the same place, where the
  // listener is closed and the table freed.
  const bool actif = [&] {
    const std::optional<std::uint16_t> resolu = net::ResoudrePort(PortLocal, "tcp");
    if (!resolu) {
      AfficherMessage(true, Format(TraduireCle("VclCommTcpErreurConversionPortTcp"), {PortLocal}), "",
                      GenreMessageAlerte, BoutonOk);
      return false;
    }
    const std::uint16_t port = *resolu;
    try {
      sockaddr_in locale{};
      locale.sin_family = AF_INET;
      locale.sin_port = htons(port);
      if (inet_pton(AF_INET, AdresseLocale.c_str(), &locale.sin_addr) != 1)
        locale.sin_addr.s_addr = htonl(INADDR_ANY);
      if (!Boucle()) throw Exception("pas de boucle de messages");
      // The listener and its two callbacks are made once. DesactiverCommunication only closes it,
      // and a later activation listens again with the same object, possibly on another port.
      if (!socketServeur_) {
        socketServeur_ = std::make_unique<net::TSocketServeurTcp>(*Boucle());
        socketServeur_->SurAcceptation = [this](std::unique_ptr<net::TSocketTcp> socket) {
          Accepter(std::move(socket));
        };
        // Told once per episode: the listener waits and takes the queued
        // connections when descriptors come back.
        socketServeur_->SurErreur = [this](net::TEvenementErreur, int code) {
          TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur(%x) : acceptation impossible (errno %d)",
                                     {IdTrace(this), code}, 1);
        };
      }
      // The exception is caught just below, so that a refused port and an error raised by the base
      // give the user the same message.
      if (!socketServeur_->Ecouter(locale)) throw Exception("Ecouter");
      const bool ouvert = TCommunicationTcp::ActiverCommunication();
      SurveillerTramesFigees(ouvert);
      return ouvert;
    } catch (const std::exception&) {
      AfficherMessage(true, Format(TraduireCle("VclCommTcpErreurActivationTcp"), {PortLocal}), "",
                      GenreMessageAlerte, BoutonOk);
      return false;
    }
  }();
  if (!actif) {
    // Reached also when the base refuses to activate after the port was opened: the port must not
    // stay open for a component that reports itself inactive.
    if (socketServeur_) socketServeur_->Fermer();
    LibererTable();
  }
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur(%x).ActiverCommunication () <---", {moi}, 1);
  return actif;
}

// The base runs first, while the sockets are still open, and it alone receives the cause; the
// clients are then closed without a further message. The table goes before ClientsModifies, so
// that the shared states fall back to false.
bool TCommunicationTcpServeur::DesactiverCommunication(TypeModeDeconnexionApplicatif cause) {
  const auto moi = IdTrace(this);
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur(%x).DesactiverCommunication () --->", {moi}, 1);
  const bool resultat = TCommunicationTcp::DesactiverCommunication(cause);
  if (table_) {
    // The numbers are collected before any close, because closing changes the very table being
    // walked. Each one is searched again by FermerClientNumero, which ignores those already gone.
    std::vector<std::int32_t> numeros;
    ParcourirClients(table_,
                     [&](std::uint32_t, const TypeClient& client) { numeros.push_back(client.IdentConnexion); });
    for (std::int32_t numero : numeros) FermerClientNumero(numero, MDA_Aucun, 0);
  }
  LibererTable();
  ClientsModifies(0);
  if (socketServeur_) socketServeur_->Fermer();
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur(%x).DesactiverCommunication () <---", {moi}, 1);
  return resultat;
}

// The port really bound while the listener is active, and 0 otherwise.
std::uint16_t TCommunicationTcpServeur::PortEcoute() const {
  return socketServeur_ && socketServeur_->Actif() ? socketServeur_->Port() : 0;
}

// ---------------------------------------------------------------------------
// Connections

void TCommunicationTcpServeur::Accepter(std::unique_ptr<net::TSocketTcp> socket) {
  // Ownership passes to a plain pointer here: ConnexionSocket either stores it in a record or
  // deletes it. The callbacks are connected first, so that a socket already in the table is never
  // without them.
  net::TSocketTcp* s = socket.release();
  BrancherSocket(*s);
  ConnexionSocket(s);
}

// Gives an accepted socket its record, number and first notifications. On return the socket
// belongs to a record or has been deleted.
void TCommunicationTcpServeur::ConnexionSocket(net::TSocketTcp* socket) {
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.ConnexionSocket () --->", 2);
  CodeErreur = 0;
  const sockaddr_in adresse = socket->AdresseDistante();
  const String texte = TexteAdresse(adresse);
  auto sansRecord = [&] {
    // A socket without a record would only have its bytes ignored: it is
    // closed rather than kept open for nothing.
    delete socket;
  };
  // Both refusals come before a record is prepared, so the socket is all there is to free.
  if (!table_ || !DemandeCreationInfosDistant(adresse)) {
    sansRecord();
    TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.ConnexionSocket () <---", 2);
    return;
  }
  // The number is only read here, and it moves on once the insertion has succeeded; a refused
  // insertion therefore uses none up. Passing it twice marks the connection as its own bearer,
  // hence direct.
  const std::int32_t numero = NumeroSuivant;
  RemplirNouveauClient(numero, numero);
  ClientCourant(table_).Adresse = adresse;
  ClientCourant(table_).Socket = socket;
  if (XiInserer(table_)) {
    const auto o = Octets(adresse);
    TTraceSimple::TracerFormat(TraceReseau(), "Connexion tcp acceptée (cnx #%d, adresse:%d.%d.%d.%d)"_cp,
                               {numero, o[0], o[1], o[2], o[3]}, 2);
    NumeroSuivant += 1;
    // The address is checked after the insertion because the refusal has to be sent: FermerClient
    // reaches the client through its record. Such a connection does not set off the connection
    // routines below.
    if (BlackListe && !BlackListe->AdresseAutorisee(texte)) {
      FermerClient(MDA_AdresseIpInterdite, 0);
    } else {
      // Each accepted connection is counted against its address; RepondreLogin gives the point
      // back when the client logs in.
      if (BlackListe) BlackListe->Signaler(CategorieConnexion(), texte, true);
      if (SurConnexion) SurConnexion.Routine(SurConnexion.Donnee, this, numero, 0);
      if (SurCommunicationPrete) SurCommunicationPrete.Routine(SurCommunicationPrete.Donnee, this, 0, numero);
      ClientsModifies(0);
    }
  } else {
    if (BlackListe) BlackListe->Signaler(CategorieConnexion(), texte, true);
    // The record was prepared but never entered the table, so no later removal would free its
    // buffers and passwords.
    TypeClient refuse = ClientCourant(table_);
    LibererClient(refuse);
    sansRecord();
  }
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.ConnexionSocket () <---", 2);
}

void TCommunicationTcpServeur::DeconnexionSocket(net::TSocketTcp* socket) {
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.DeconnexionSocket() --->", 2);
  if (ChercherClientSocket(socket)) {
    // Both numbers are read first: ClientCourantDeconnecte deletes the record and the socket too,
    // so neither may be used after it. The application is told last, when the table no longer
    // holds the client.
    const std::int32_t numero = ClientCourant(table_).IdentConnexion;
    const std::int32_t etendu = ClientCourant(table_).IdentEtendu;
    ClientCourantDeconnecte(true);
    if (SurDeconnexion) SurDeconnexion.Routine(SurDeconnexion.Donnee, this, numero, etendu);
  }
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.DeconnexionSocket() <---", 2);
}

// Gives the session what it needs to read or write on a socket. The buffer remains the record's
// and no reference is taken here, so the pointer is good only as long as the record lives.
bool TCommunicationTcpServeur::DonneesConnexion(net::TSocketTcp* socket, TypeSensConnexion sens,
                                                TDonneesConnexion& donnees) {
  if (!ChercherClientSocket(socket)) return false;
  const TypeClient& client = ClientCourant(table_);
  donnees.Numero = client.IdentConnexion;
  donnees.Reglage = sens == SensEnvoi ? client.CryptageEnvoi : client.CryptageReception;
  donnees.Buffer = sens == SensEnvoi ? client.BufferEnvoi : client.BufferReception;
  return true;
}

bool TCommunicationTcpServeur::AdresseAutorisee(net::TSocketTcp* socket, const sockaddr_in& adresse) {
  // A connection told to go reads nothing more; its bytes are dropped so that
  // they neither reach a handler nor signal again.
  // One search of the socket's record serves both checks.
  const std::int32_t numero = ChercherClientSocket(socket) ? ClientCourant(table_).IdentConnexion : 0;
  if (numero != 0 && EnFermeture(numero)) {
    JeterReception(*socket);
    return false;
  }
  if (!BlackListe || BlackListe->AdresseNumeriqueAutorisee(ntohl(adresse.sin_addr.s_addr))) {
    // Noted for the orders about to be read: TraiterOrdreReseau and TraiterDeconnexion compare it
    // with the number the peer writes in its header.
    connexionLue_ = numero;
    return true;
  }
  // FermerClient works on the current record, so the socket's own is made current again. The time
  // for which the address is shut out goes along with the disconnection message.
  if (ChercherClientSocket(socket)) FermerClient(MDA_AdresseIpBlacklistee, BlackListe->DureeBlackListageDistant);
  return false;
}

bool TCommunicationTcpServeur::TraiterOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                                  std::int32_t taille, const std::uint8_t* donnees,
                                                  std::int32_t code) {
  // A handler may run the loop and read another connection meanwhile.
  const std::int32_t connexion = connexionLue_;
  // The origin number is written by the peer. An order whose origin is not admitted on the
  // connection it arrived by is dropped before any handler sees it, yet reported as handled.
  if (connexion != 0 && table_ && !OrigineAdmise(table_, connexion, origine.Numero)) {
    TTraceSimple::TracerFormat(TraceReseau(),
                               "TCommunicationTcpServeur(%x).TraiterOrdreReseau : origine #%d refusée sur la cnx #%d"_cp,
                               {IdTrace(this), origine.Numero, connexion}, 2);
    return true;
  }
  const bool resultat = TCommunicationTcp::TraiterOrdreReseau(adresse, origine, taille, donnees, code);
  // A nested read may have left another connection's number here; the orders that follow in the
  // same read must be checked against this one.
  connexionLue_ = connexion;
  return resultat;
}

// Sends one plain frame to each connection the destination covers. PrendreCibles gives the list
// with a reference on each buffer, and RendreCibles takes it back; each path after the first must
// go through both, or the buffers would stay held. The frame itself is left as it was.
void TCommunicationTcpServeur::EnvoyerTrame(const TypeInfosEchange& destinataire, std::vector<std::uint8_t>& trame) {
  if (!table_) return;
  std::uint64_t version = 0;
  std::vector<TCibleEnvoi> cibles = PrendreCibles(destinataire, version);
  if (cibles.empty()) {
    // An empty list is handed back too, so that a broadcast with nobody to reach can be kept and
    // found again without another walk.
    RendreCibles(destinataire, version, cibles);
    return;
  }
  ArreterTimerInactivite();
  // One digest of the plain frame for every connection, and one buffer
  // enciphered again for each.
  std::optional<crypto::TDigestMd5> empreinte;
  // A send that closes its connection moves the current record: the
  // caller's is kept.
  XiEmpilerPosition(table_);
  for (const TCibleEnvoi& cible : cibles) {
    // A buffer held by nothing else belongs to a connection gone meanwhile,
    // its socket with it.
    net::TSocketTcp* socket = cible.Socket;
    // The list holds one reference and the record another, so a count of one means the record is
    // gone. This test must stay first: in that case the socket pointer may already be dangling and
    // must not be followed.
    if (cible.Buffer->References > 1 && socket->Handle() >= 0 && socket->Connecte()) {
      // Computed at the first connection in mode 2 and reused for the others; a frame that meets
      // none costs no digest.
      if (cible.Reglage.Mode == 2 && !empreinte) empreinte = crypto::Md5(std::span<const std::uint8_t>(trame));
      // Enciphering changes the bytes in place, so each connection starts again from the plain
      // frame. Assigning to the member reuses its storage from one send to the next.
      chiffree_.assign(trame.begin(), trame.end());
      bool pret;
      if (cible.Reglage.Mode == 2 && cible.Aes)
        pret = ChiffrerTrame(chiffree_, *empreinte, *cible.Aes);
      else if (cible.Reglage.Mode == 2)
        pret = ChiffrerTrame(chiffree_, cible.Reglage, *empreinte);
      else
        pret = ChiffrerTrame(chiffree_, cible.Reglage);
      // If the frame could not be enciphered it is skipped for this connection, not sent in clear,
      // and the others still get theirs.
      if (pret) EcrireConnexion(socket, *cible.Buffer, chiffree_.data(), chiffree_.size());
    }
  }
  XiDepilerPosition(table_);
  RendreCibles(destinataire, version, cibles);
  RelancerTimerInactivite();
}

std::vector<TCommunicationTcpServeur::TCibleEnvoi> TCommunicationTcpServeur::PrendreCibles(
    const TypeInfosEchange& destinataire, std::uint64_t& version) {
  // Taken before the walk, so that RendreCibles can tell whether the table changed between the
  // two.
  version = XiVersion(table_);
  const std::int32_t genreCryptage = Cryptage ? std::int32_t(Cryptage->Genre) : -1;
  std::vector<TCibleEnvoi> cibles;
  if (DiffusionGardee(destinataire)) {
    for (TDiffusionConnue& connue : diffusions_) {
      if (connue.Genre != destinataire.Genre || !connue.Prete) continue;
      // Taken out while the frame goes: a send may close a connection, whose
      // handler may broadcast meanwhile.
      connue.Prete = false;
      cibles.swap(connue.Cibles);
      // A kept list holds copies of the settings and the prepared keys, so it serves again only if
      // neither the table nor the kind of encryption has changed. Otherwise its references are
      // returned and the walk below builds a new one.
      if (connue.Version == version && connue.GenreCryptage == genreCryptage) return cibles;
      for (const TCibleEnvoi& cible : cibles) cible.Buffer->Liberer();
      cibles.clear();
      break;
    }
  } else {
    // The list is kept for the next frame, unless a send made one meanwhile.
    cibles.swap(cibles_);
    cibles.clear();
  }
  // The connections are taken in one walk of the table, each with what its
  // send needs: its socket, its buffer (held, so that it outlives a
  // connection closed meanwhile) and its setting. A relayed client has no
  // socket.
  ParcourirDestinataires(table_, destinataire, [&cibles](const TypeClient& client) {
    if (!client.Socket || !client.BufferEnvoi) return;
    // Balanced by one Liberer for each entry, in RendreCibles, in OublierDiffusions, or above when
    // a kept list is out of date.
    client.BufferEnvoi->Referencer();
    cibles.push_back({client.Socket, client.BufferEnvoi, client.CryptageEnvoi, nullptr});
  });
  // The prepared key is fetched while the list is built, so a kept list does not look it up again
  // for each frame.
  if (Cryptage && Cryptage->Genre == Genre_Cryptage_AES)
    for (TCibleEnvoi& cible : cibles)
      if (cible.Reglage.Mode == 2) cible.Aes = AesConnexion(cible.Socket, cible.Reglage);
  return cibles;
}

// Either stores the list for the next broadcast of the same kind or drops its references. In both
// cases the caller's list comes back empty.
void TCommunicationTcpServeur::RendreCibles(const TypeInfosEchange& destinataire, std::uint64_t version,
                                            std::vector<TCibleEnvoi>& cibles) {
  // A list whose table changed during the sends is not kept: a connection
  // that went meanwhile would have its buffer held past its socket.
  if (DiffusionGardee(destinataire) && table_ && XiVersion(table_) == version) {
    auto it = std::find_if(diffusions_.begin(), diffusions_.end(),
                           [&](const TDiffusionConnue& d) { return d.Genre == destinataire.Genre; });
    if (it == diffusions_.end()) {
      it = diffusions_.emplace(diffusions_.end());
      it->Genre = destinataire.Genre;
    }
    // A broadcast sent from a handler meanwhile may have stored its own list already. That one
    // stays, and this one is released below.
    if (!it->Prete) {
      it->Version = version;
      it->GenreCryptage = Cryptage ? std::int32_t(Cryptage->Genre) : -1;
      it->Cibles.swap(cibles);
      it->Prete = true;
      cibles.clear();
      return;
    }
  }
  for (const TCibleEnvoi& cible : cibles) cible.Buffer->Liberer();
  cibles.clear();
  // The list is empty by now: only its storage is kept for the next frame that is not a kept
  // broadcast.
  if (!DiffusionGardee(destinataire) && cibles_.empty()) cibles_.swap(cibles);
}

// Must run before a client's buffer or socket is destroyed. A list that EnvoyerTrame is using at
// that moment was swapped out and is empty here; its references are dropped by RendreCibles.
void TCommunicationTcpServeur::OublierDiffusions() {
  for (TDiffusionConnue& connue : diffusions_) {
    for (const TCibleEnvoi& cible : connue.Cibles) cible.Buffer->Liberer();
    connue.Cibles.clear();
    connue.Prete = false;
  }
}

// Keeps one prepared AES key for each socket, so that the preparation is done once per key and not
// once per frame. Cryptage must exist; PrendreCibles checks it first. The reference returned
// points into the map, and the caller copies the shared pointer at once, so the key outlives a
// later clear.
const std::shared_ptr<TClassCryptageClientServeur::TAesPrepare>& TCommunicationTcpServeur::AesConnexion(
    const net::TSocketTcp* socket, const TypeReglageCryptage& reglage) {
  // The length is cut to the size of the key array, so neither the comparison nor the copy reads
  // past it.
  const std::size_t n = std::min<std::size_t>(reglage.LongueurCle, sizeof reglage.Cle);
  auto it = aesConnexions_.find(socket);
  // The length and the key bytes are both compared, so a renegotiated key, or a new socket at the
  // address of an old one, gets its own preparation.
  if (it != aesConnexions_.end() && it->second.Reglage.LongueurCle == reglage.LongueurCle &&
      std::memcmp(it->second.Reglage.Cle, reglage.Cle, n) == 0)
    return it->second.Aes;
  // Sockets come and go: the table is emptied before it outgrows the
  // connections a server keeps.
  if (it == aesConnexions_.end() && aesConnexions_.size() >= 4096) aesConnexions_.clear();
  Cryptage->Cle.assign(reglage.Cle, n);
  TAesConnexion& entree = aesConnexions_[socket];
  entree.Reglage = reglage;
  entree.Aes = Cryptage->AesDeLaCle();
  return entree.Aes;
}

bool TCommunicationTcpServeur::RequeteAutorisee(std::int32_t connexion, std::uint32_t requete) {
  if (!ChercherClient(connexion)) return false;
  const TypeClient& client = ClientCourant(table_);
  // Both directions have to be in mode 2: a connection that has it one way only is refused before
  // the application is asked.
  if (client.CryptageEnvoi.Mode != 2 || client.CryptageReception.Mode != 2) return false;
  return SurRequeteAutorisee && SurRequeteAutorisee.Routine(SurRequeteAutorisee.Donnee, connexion, requete);
}

bool TCommunicationTcpServeur::OrdreReseauAutorise(std::int32_t connexion, const TypeNomOrdreReseau& nomOrdre) {
  if (!ChercherClient(connexion)) return false;
  // Without a routine set by the application the answer is no, as it is for an unknown connection.
  return SurOrdreReseauAutorise &&
         SurOrdreReseauAutorise.Routine(SurOrdreReseauAutorise.Donnee, connexion, nomOrdre.Chaine());
}

bool TCommunicationTcpServeur::LireReglagesCryptage(net::TSocketTcp* socket, TypeReglageCryptage& envoi,
                                                    TypeReglageCryptage& reception) {
  if (!ChercherClientSocket(socket)) return false;
  envoi = ClientCourant(table_).CryptageEnvoi;
  reception = ClientCourant(table_).CryptageReception;
  return true;
}

void TCommunicationTcpServeur::EcrireReglagesCryptage(net::TSocketTcp* socket, const TypeReglageCryptage& envoi,
                                                      const TypeReglageCryptage& reception) {
  if (!ChercherClientSocket(socket)) return;
  ClientCourant(table_).CryptageEnvoi = envoi;
  ClientCourant(table_).CryptageReception = reception;
  // The kept broadcast lists hold a copy of the sending setting and trust it while the table's
  // version stays the same, so the change has to be declared here.
  XiModifier(table_);
}

// ---------------------------------------------------------------------------
// What a peer may cost on the receive side

std::int32_t TCommunicationTcpServeur::TailleMessageMaximum(net::TSocketTcp* socket) {
  // A state below kEtatLoginConnecte means logged in. Until then, and for a socket without a
  // record, the smaller allowance set for the time before login applies, so that an unknown peer
  // cannot announce a message of full size.
  if (!ChercherClientSocket(socket)) return LimitesReception.TailleAvantLogin;
  return ClientCourant(table_).EtatLogin < kEtatLoginConnecte ? kTailleMaximumTrame
                                                               : LimitesReception.TailleAvantLogin;
}

net::TSocketTcp* TCommunicationTcpServeur::SocketConnexion(std::int32_t connexion) {
  if (!ChercherClient(connexion)) return nullptr;
  const TypeClient& client = ClientCourant(table_);
  // A relayed client has no socket of its own to offer, and null is returned for it as for an
  // unknown number.
  return client.IdentConnexionPorteuse == client.IdentConnexion ? client.Socket : nullptr;
}

bool TCommunicationTcpServeur::BufferEnvoiActuel(net::TSocketTcp*, TBufferDynamique* buffer) {
  // Meaningful only while the caller holds a reference itself, as EnvoyerTrame does: anything
  // above one then shows that another holder, the record, is still there.
  return buffer->References > 1;
}

// The weighing comes first: it may close this connection and empty its buffer, which leaves less
// for the bounding of held bytes to do.
void TCommunicationTcpServeur::ApresLecture(std::int32_t connexion, const sockaddr_in& adresse,
                                            const TBilanLecture& bilan) {
  if (bilan.TramesIgnorees > 0) PeserIgnorees(connexion, adresse, bilan);
  BornerRetenue();
}

// Charges a connection for the frames it made the server drop. Frames beyond the allowance per
// minute count as faults of its address, and too many dropped bytes, or an address refused by
// then, close it.
void TCommunicationTcpServeur::PeserIgnorees(std::int32_t connexion, const sockaddr_in& adresse,
                                             const TBilanLecture& bilan) {
  if (!ChercherClient(connexion) || EnFermeture(connexion)) return;
  TypeClient& client = ClientCourant(table_);
  const std::int64_t maintenant = Maintenant();
  // The minute starts with the first dropped frame and not at fixed times; the first drop 60000 ms
  // or more after that start opens a new one.
  if (client.IgnoreesMinute == 0 || maintenant - client.DebutIgnorees >= 60000) {
    client.DebutIgnorees = maintenant;
    client.IgnoreesMinute = 0;
  }
  // Whatever was already counted raises the base, so each excess frame is charged once. With an
  // allowance of 10 and 8 counted, 5 more make 13 and 3 faults; 2 more make 15 against a base of
  // 13, hence 2 faults and not 5.
  const std::int32_t permises = std::max(client.IgnoreesMinute, LimitesReception.IgnoreesParMinute);
  client.IgnoreesMinute += bilan.TramesIgnorees;
  // Unlike the frame count, this total does not start again each minute: it grows for as long as
  // the record lives.
  client.OctetsIgnores += bilan.OctetsIgnores;
  const std::int32_t fautes = std::max(0, client.IgnoreesMinute - permises);
  const bool trop = client.OctetsIgnores > LimitesReception.OctetsIgnoresMaximum;
  XiModifier(table_);
  // Past the allowance each dropped frame counts as a reported one would; a
  // few reports are enough to reach any threshold, and they cost a lookup
  // each.
  for (std::int32_t i = 0; i < std::min(fautes, 4); ++i) SignalerFaute(adresse);
  // Asked after the faults were reported, since they may be what shut the address out.
  const bool refuse = BlackListe && !BlackListe->AdresseAutorisee(TexteAdresse(adresse));
  if (trop || refuse) {
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur : cnx #%d fermée (%d trames ignorées)"_cp,
                               {connexion, bilan.TramesIgnorees}, 2);
    FermerRetenue(connexion, MDA_AdresseIpBlacklistee, BlackListe ? BlackListe->DureeBlackListageDistant : 0);
  }
}

void TCommunicationTcpServeur::FermerRetenue(std::int32_t numero, TypeModeDeconnexionApplicatif cause,
                                             TDateTime parametre) {
  if (!ChercherClient(numero)) return;
  // Emptied before the close because the record may stay a while, until the disconnection is
  // handled or a deferred close ends. Bytes still held would make BornerRetenue choose the same
  // connection again and again.
  if (TBufferDynamique* buffer = ClientCourant(table_).BufferReception) buffer->Vider();
  FermerClient(cause, parametre);
}

// Closes the connection that holds the most until the total is back under the limit. With a limit
// of 100 and holders of 60, 50 and 10, closing the first brings 120 down to 60 and the loop ends.
void TCommunicationTcpServeur::BornerRetenue() {
  while (table_ && octetsRetenus_ > LimitesReception.RetenuMaximum) {
    std::int32_t plusGrand = 0;
    std::size_t retenu = 0;
    ParcourirClients(table_, [&](std::uint32_t, const TypeClient& client) {
      if (client.BufferReception && client.BufferReception->Conserve() > retenu) {
        retenu = client.BufferReception->Conserve();
        plusGrand = client.IdentConnexion;
      }
    });
    // No connection holds anything, so closing cannot lower the total; without this return the
    // loop would never end.
    if (plusGrand == 0) return;
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur : cnx #%d fermée (%d octets retenus)"_cp,
                               {plusGrand, std::int64_t(retenu)}, 2);
    FermerRetenue(plusGrand, MDA_Aucun, 0);
  }
}

// Closes the connections whose unfinished data has stopped growing. The numbers are collected
// during the walk and the closes come after it, since a close may change the table.
void TCommunicationTcpServeur::VerifierTramesFigees() {
  if (!table_) return;
  const std::int64_t maintenant = Maintenant();
  std::vector<std::int32_t> figees;
  ParcourirClients(table_, [&](std::uint32_t, const TypeClient& client) {
    const TBufferDynamique* buffer = client.BufferReception;
    // An empty buffer does not count, so a client that is merely silent is left alone; it takes
    // bytes held with no growth for DelaiTrameFigee. Connections already about to leave are passed
    // over.
    if (buffer && buffer->Conserve() > 0 && !EnAttenteDePart(client.IdentConnexion) &&
        maintenant - buffer->DerniereCroissance >= LimitesReception.DelaiTrameFigee)
      figees.push_back(client.IdentConnexion);
  });
  for (std::int32_t numero : figees) {
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur : cnx #%d fermée (trame figée)"_cp, {numero},
                               2);
    FermerRetenue(numero, MDA_Aucun, 0);
  }
}

// ---------------------------------------------------------------------------
// Streams of a connection

TypeEtatStreamClient* TCommunicationTcpServeur::EtatStream(std::int32_t connexion, bool reception) {
  // The pointer leads into the current record, which the search has just selected. It must be used
  // before another search, and the writers follow it with ModifierClientCourant, which needs that
  // record still current.
  if (!ChercherClient(connexion)) return nullptr;
  TypeClient& client = ClientCourant(table_);
  return reception ? &client.Reception : &client.Emission;
}

// The reception and emission states live side by side in the record and
// follow the same rules: the record owns its stream, and one replaced or
// released is freed.
void TCommunicationTcpServeur::CreerStream(std::int32_t connexion, bool reception) {
  if (TypeEtatStreamClient* etat = EtatStream(connexion, reception)) {
    delete etat->Stream;
    *etat = TypeEtatStreamClient{new TMemoryStream, 0, 0};
    ModifierClientCourant(false);
  }
}

// Copies the state out, but the stream itself remains the record's: the caller may use it and must
// not delete it.
bool TCommunicationTcpServeur::LireStream(std::int32_t connexion, bool reception, TEtatStream& etat) {
  const TypeEtatStreamClient* lu = EtatStream(connexion, reception);
  if (!lu) return false;
  etat.Stream = lu->Stream;
  etat.Position = lu->Position;
  etat.Taille = lu->Taille;
  etat.CodeUtilisateur = ClientCourant(table_).CodeUtilisateur;
  return true;
}

void TCommunicationTcpServeur::EcrireStream(std::int32_t connexion, bool reception, const TEtatStream& etat) {
  if (TypeEtatStreamClient* ecrit = EtatStream(connexion, reception)) {
    // Writing back the same stream with a new position is the usual case, and the stream must then
    // survive. A different one takes its place and passes to the record, which will free it.
    if (ecrit->Stream != etat.Stream) delete ecrit->Stream;
    *ecrit = TypeEtatStreamClient{etat.Stream, etat.Position, etat.Taille};
    ModifierClientCourant(false);
  }
}

void TCommunicationTcpServeur::LibererStream(std::int32_t connexion, bool reception) {
  if (TypeEtatStreamClient* etat = EtatStream(connexion, reception)) {
    delete etat->Stream;
    *etat = TypeEtatStreamClient{};
    ModifierClientCourant(false);
  }
}

// This and the seven methods below only choose the side: true for the reception state, false for
// the emission state.
void TCommunicationTcpServeur::CreerStreamReception(std::int32_t connexion) { CreerStream(connexion, true); }
bool TCommunicationTcpServeur::LireStreamReception(std::int32_t connexion, TEtatStream& etat) {
  return LireStream(connexion, true, etat);
}
void TCommunicationTcpServeur::EcrireStreamReception(std::int32_t connexion, const TEtatStream& etat) {
  EcrireStream(connexion, true, etat);
}
void TCommunicationTcpServeur::LibererStreamReception(std::int32_t connexion) { LibererStream(connexion, true); }
void TCommunicationTcpServeur::CreerStreamEmission(std::int32_t connexion) { CreerStream(connexion, false); }
bool TCommunicationTcpServeur::LireStreamEmission(std::int32_t connexion, TEtatStream& etat) {
  return LireStream(connexion, false, etat);
}
void TCommunicationTcpServeur::EcrireStreamEmission(std::int32_t connexion, const TEtatStream& etat) {
  EcrireStream(connexion, false, etat);
}
void TCommunicationTcpServeur::LibererStreamEmission(std::int32_t connexion) { LibererStream(connexion, false); }

// ---------------------------------------------------------------------------
// Shared states: the server's values follow its logged-in clients'

bool TCommunicationTcpServeur::AffecterModeExclusifClient(bool valeur, std::int32_t connexion) {
  // Answers true only if the record really changed, so that callers can tell a change from a
  // repetition. While the lock is on, neither entering nor leaving the mode is recorded.
  if (VerrouModeExclusif || !ChercherClient(connexion)) return false;
  TypeClient& client = ClientCourant(table_);
  if (client.ModeExclusif == valeur) return false;
  client.ModeExclusif = valeur;
  return XiModifier(table_);
}

bool TCommunicationTcpServeur::AffecterModeExclusifServeur(bool valeur) {
  if (ModeExclusif == valeur || VerrouModeExclusif) return false;
  ModeExclusif = valeur;
  return true;
}

void TCommunicationTcpServeur::SignalerModeExclusif(std::int32_t numero, bool valeur, const String& infosDemandeur,
                                                    std::int32_t identDemandeur, TypeActionExclusive action,
                                                    bool valider, TypeGenreProcess genre) {
  TCommunicationTcp::SignalerModeExclusif(numero, valeur, infosDemandeur, identDemandeur, action, valider, genre);
  // A client's change may alter the server's derived value. The recalculation works with
  // GP_Serveur, so this test also keeps it from starting itself again.
  if (genre == GP_Client) RecalculerModeExclusif();
}

void TCommunicationTcpServeur::DiffuserModeExclusif(const TypeInfosEchange& destinataire, bool valeur,
                                                    const String& infosDemandeur, std::int32_t identDemandeur,
                                                    TypeActionExclusive action, bool valider,
                                                    TypeGenreProcess genre) {
  if (!Actif) return;
  const auto d = DonneesModeExclusifModifie(genre, valeur, valider, action, identDemandeur, infosDemandeur);
  EnvoyerOrdre(destinataire, CM_MODE_EXCLUSIF_MODIFIE, std::int32_t(d.size()), d.data());
}

// With connexion at 0 the lock is set on the logged-in clients of kind GP_Client; otherwise on the
// one named, whatever its state. The server's own lock is then derived again: it holds as long as
// one record has it.
bool TCommunicationTcpServeur::AffecterVerrouClient(bool valeur, std::int32_t connexion) {
  if (!table_) return false;
  // Record numbers are gathered first because the loop below modifies the records, which must not
  // happen during the walk.
  std::vector<std::uint32_t> articles;
  if (connexion != 0) {
    if (ChercherClient(connexion)) articles.push_back(XiNumeroCourant(table_));
  } else {
    ParcourirClients(table_, [&](std::uint32_t article, const TypeClient& client) {
      if (client.EtatLogin < kEtatLoginConnecte && client.GenreProcess == GP_Client) articles.push_back(article);
    });
  }
  bool change = false;
  for (std::uint32_t article : articles) {
    if (!XiAccederArticle(table_, article)) continue;
    TypeClient& client = ClientCourant(table_);
    if (client.VerrouModeExclusif == valeur) continue;
    client.VerrouModeExclusif = valeur;
    // The call stands on the left of the "or" on purpose: the other way round, the first success
    // would keep the later records from being written.
    change = XiModifier(table_) || change;
  }
  ChangerVerrouModeExclusif(UnClientAvec(table_, &TypeClient::VerrouModeExclusif), GP_Serveur, 0);
  return change;
}

bool TCommunicationTcpServeur::AffecterVerrouServeur(bool valeur) {
  if (VerrouModeExclusif == valeur) return false;
  VerrouModeExclusif = valeur;
  return true;
}

void TCommunicationTcpServeur::DiffuserVerrou(const TypeInfosEchange& destinataire, bool valeur,
                                              TypeGenreProcess genre) {
  if (!Actif) return;
  const auto d = DonneesVerrouModifie(genre, valeur);
  EnvoyerOrdre(destinataire, CM_VERROU_MODE_EXCLUSIF_MODIFIE, std::int32_t(d.size()), d.data());
}

// False means that nothing was changed: unknown connection, or value already in place.
bool TCommunicationTcpServeur::AffecterTraitementLongClient(bool valeur, std::int32_t connexion) {
  if (!ChercherClient(connexion)) return false;
  TypeClient& client = ClientCourant(table_);
  if (client.TraitementLong == valeur) return false;
  client.TraitementLong = valeur;
  return XiModifier(table_);
}

bool TCommunicationTcpServeur::AffecterTraitementLongServeur(bool valeur) {
  if (TraitementLong == valeur) return false;
  TraitementLong = valeur;
  return true;
}

void TCommunicationTcpServeur::SignalerTraitementLong(std::int32_t numero, bool valeur, TypeGenreProcess genre) {
  TCommunicationTcp::SignalerTraitementLong(numero, valeur, genre);
  if (genre == GP_Client) RecalculerTraitementLong();
}

void TCommunicationTcpServeur::DiffuserTraitementLong(const TypeInfosEchange& destinataire, bool valeur,
                                                      TypeGenreProcess genre) {
  // Only the server's own value is broadcast; a client knows its own.
  if (!Actif || genre != GP_Serveur) return;
  const auto d = DonneesTraitementLongModifie(valeur);
  EnvoyerOrdre(destinataire, CM_TRAITEMENT_LONG_MODIFIE, std::int32_t(d.size()), d.data());
}

// ---------------------------------------------------------------------------
// Send operations of the session

void TCommunicationTcpServeur::EnvoyerDebutRequeteAuxClients() { EnvoyerOrdre(DestinataireTous(), CM_DEBUT_REQUETE); }

void TCommunicationTcpServeur::EnvoyerFinRequeteAuxClients() { EnvoyerOrdre(DestinataireTous(), CM_FIN_REQUETE); }

void TCommunicationTcpServeur::EnvoyerModificationAuxClients(std::span<const std::uint8_t> octets) {
  EnvoyerOrdre(DestinataireTous(), CM_ENVOYER_ORDRE_MODIF, std::int32_t(octets.size()), octets.data());
}

void TCommunicationTcpServeur::EnvoyerModificationsAuxClients(std::span<const std::uint8_t> octets) {
  EnvoyerOrdre(DestinataireTous(), CM_ENVOYER_ORDRES_MODIFS, std::int32_t(octets.size()), octets.data());
}

void TCommunicationTcpServeur::EnvoyerModificationUtilisateursAuxClients(std::span<const std::uint8_t> octets,
                                                                         bool toutesConnexions) {
  EnvoyerOrdre(toutesConnexions ? DestinataireToutesConnexions() : DestinataireTous(), CM_ENVOYER_ORDRE_MODIF_UTIL,
               std::int32_t(octets.size()), octets.data());
}

// Two little-endian integers: 5 and 300 go out as 05 00 00 00 2C 01 00 00.
void TCommunicationTcpServeur::EnvoyerIdentConnexion(std::int32_t n, std::int32_t premier, std::int32_t second) {
  std::uint8_t d[8];
  EcrirePetitBoutiste<std::int32_t>(d, premier);
  EcrirePetitBoutiste<std::int32_t>(d + 4, second);
  EnvoyerOrdre(DestinataireClient(n), CM_ENVOYER_IDENT_CONNEXION, sizeof d, d);
}

void TCommunicationTcpServeur::EnvoyerReconnexion(std::int32_t n) { EnvoyerOrdre(DestinataireClient(n), CM_RECONNEXION); }

void TCommunicationTcpServeur::RepondreLogin(std::int32_t n, std::uint8_t premier, std::uint8_t second) {
  // A direct connection that logged in was an honest one: the point its
  // connection cost goes back, so that many users behind one address are not
  // locked out by their own number.
  if (premier < kEtatLoginConnecte && BlackListe && ChercherClient(n)) {
    const TypeClient& client = ClientCourant(table_);
    // A relayed client gives nothing back: ConnexionSocket charged the point to the relay's
    // connection, and none was taken for the clients it carries.
    if (client.Socket && client.IdentConnexionPorteuse == client.IdentConnexion)
      BlackListe->Rendre(CategorieConnexion(), TexteAdresse(client.Adresse));
  }
  const std::uint8_t d[2] = {premier, second};
  EnvoyerOrdre(DestinataireClient(n), CM_REPONDRE_LOGIN, sizeof d, d);
}

void TCommunicationTcpServeur::RepondreTraitementLong(const TypeInfosEchange& destinataire, std::uint8_t octet) {
  EnvoyerOrdre(destinataire, CM_REPONDRE_TRAITEMENT_LONG, 1, &octet);
}

void TCommunicationTcpServeur::RepondreDemandeModeExclusif(const TypeInfosEchange& destinataire, std::uint8_t octet) {
  EnvoyerOrdre(destinataire, CM_REPONDRE_DEM_MODE_EXCLUSIF, 1, &octet);
}

void TCommunicationTcpServeur::RepondreLiberationModeExclusif(const TypeInfosEchange& destinataire,
                                                              std::uint8_t octet) {
  EnvoyerOrdre(destinataire, CM_REPONDRE_LIB_MODE_EXCLUSIF, 1, &octet);
}

// ---------------------------------------------------------------------------
// Handlers

bool TCommunicationTcpServeur::TraiterDemandeInfosVersion(const sockaddr_in&, const TypeInfosEchange& origine,
                                                          std::int32_t, const std::uint8_t*, std::int32_t) {
  // Answers without looking the client up or asking for a login, so a peer can learn the version
  // before it identifies itself.
  TypeVersion version{};
  if (HookIdentiteProduit)
    HookIdentiteProduit(version);
  else
    version = VersionParDefaut();
  std::uint8_t d[kTailleInfosVersion];
  // The name fills the first 256 bytes and the four parts follow at 256, 260, 264 and 268, 272
  // bytes in all. TraiterEnvoiHost reads a client's version in the same layout.
  std::memcpy(d, &version.Nom, sizeof version.Nom);
  EcrirePetitBoutiste<std::uint32_t>(d + 256, version.Partie1);
  EcrirePetitBoutiste<std::uint32_t>(d + 260, version.Partie2);
  EcrirePetitBoutiste<std::uint32_t>(d + 264, version.Partie3);
  EcrirePetitBoutiste<std::uint32_t>(d + 268, version.Partie4);
  EnvoyerOrdre(DestinataireClient(origine.Numero), CM_ENVOYER_INFOS_VERSION, sizeof d, d);
  return true;
}

bool TCommunicationTcpServeur::TraiterDemandeIdentConnexion(const sockaddr_in& adresse,
                                                            const TypeInfosEchange& origine, std::int32_t taille,
                                                            const std::uint8_t* donnees, std::int32_t) {
  // A request of the wrong size is dropped but counted as handled, like the other malformed orders
  // below.
  if (taille != 4 || !table_) return true;
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.TraiterDemandeIdentConnexion () --->", 2);
  const std::int32_t valeur = LirePetitBoutiste<std::int32_t>(donnees);
  const std::int32_t relais = origine.Numero;
  // A relayed client hangs on a connection that exists and has logged in,
  // and that announced itself, if at all, as a server or a relay (a server
  // numbered with its own number sends no host record): anyone else asking
  // would only fill the table. A relay carries a bounded number of clients.
  XiEmpilerPosition(table_);
  const bool relaisConnu = ChercherClient(relais);
  // Copied before the position is restored, since its profile and flag are used afterwards. For an
  // unknown bearer it holds default values, and relaisConnu keeps those from being taken for an
  // admitted one.
  const TypeClient porteur = relaisConnu ? ClientCourant(table_) : TypeClient{};
  const bool genreAdmis = porteur.GenreProcess == GP_Inconnu || porteur.GenreProcess == GP_Serveur ||
                          porteur.GenreProcess == GP_Relais;
  const bool relaisAdmis = relaisConnu && porteur.EtatLogin < kEtatLoginConnecte && genreAdmis &&
                           NombrePortes(table_, relais) < RelayesMaximum;
  const std::int32_t profil = porteur.ProfilServeur;
  const std::uint8_t indicateur = porteur.IndicateurPorteur;
  XiDepilerPosition(table_);
  if (relaisConnu && !relaisAdmis)
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpServeur : client relayé refusé sur la cnx #%d"_cp,
                               {relais}, 2);
  if (relaisAdmis) {
    const std::int32_t numero = NumeroSuivant;
    RemplirNouveauClient(numero, relais);
    ClientCourant(table_).IndicateurConnexion = 0;
    // The relayed client takes over the profile and flag of its bearer: a bearer with profile 3
    // and flag 1 passes both on. When both are 0 the flag stays at the 0 set just above.
    if (profil != 0 || indicateur != 0) {
      ClientCourant(table_).ProfilServeur = profil;
      ClientCourant(table_).IndicateurConnexion = indicateur;
    }
    if (XiInserer(table_)) {
      NumeroSuivant += 1;
      const auto o = Octets(adresse);
      TTraceSimple::TracerFormat(TraceReseau(),
                                 "Client #%d connecté à travers un intermédiaire (adresse:%d.%d.%d.%d)"_cp,
                                 {numero, o[0], o[1], o[2], o[3]}, 2);
      // The value the requester sent goes back to the application unchanged beside the number
      // given, so that the two can be matched. A direct connection reports 0 there.
      if (SurCommunicationPrete) SurCommunicationPrete.Routine(SurCommunicationPrete.Donnee, this, valeur, numero);
      ClientsModifies(profil);
    } else {
      // As in ConnexionSocket, a record that was not inserted has to be released by hand; here
      // there is no socket to free with it.
      TypeClient refuse = ClientCourant(table_);
      LibererClient(refuse);
    }
  }
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpServeur.TraiterDemandeIdentConnexion () <---", 2);
  return true;
}

bool TCommunicationTcpServeur::TraiterInfoClientConnecte(const sockaddr_in&, const TypeInfosEchange& origine,
                                                         std::int32_t taille, const std::uint8_t* donnees,
                                                         std::int32_t) {
  if (taille < std::int32_t(kTailleInfoClientConnecte) || !ChercherClient(origine.Numero)) return true;
  // The first byte is a length written by the peer and is cut to 100: 250 is read as 100, so
  // nothing beyond byte 100 of the record is read.
  const std::size_t longueur = std::min<std::size_t>(donnees[0], 100);
  const String texte(reinterpret_cast<const char*>(donnees + 1), longueur);
  ClientCourant(table_).InfosClient = texte;
  ModifierClientCourant(false);
  if (SurInfosClient) SurInfosClient.Routine(SurInfosClient.Donnee, origine.Numero, texte);
  return true;
}

bool TCommunicationTcpServeur::TraiterEnvoiTraitementLong(const sockaddr_in&, const TypeInfosEchange& origine,
                                                          std::int32_t taille, const std::uint8_t* donnees,
                                                          std::int32_t) {
  if (taille < 1 || !ChercherClient(origine.Numero)) return true;
  const bool demande = donnees[0] != 0;
  std::uint8_t reponse = 0;
  // Only a logged-in client may hold the other clients up; anyone else is
  // answered as if it were already under way.
  if (demande != TraitementLong && ClientCourant(table_).EtatLogin < kEtatLoginConnecte) {
    ChangerTraitementLong(demande, GP_Client, origine.Numero);
    // The answer is non-zero only when a start is granted. Asking to start while nothing runs
    // returns the byte received; asking while one is under way returns 0; asking to stop also
    // returns 0, whether or not it had an effect.
    reponse = donnees[0];
  }
  RepondreTraitementLong(DestinataireClient(origine.Numero), reponse);
  return true;
}

bool TCommunicationTcpServeur::TraiterSauverStream(const sockaddr_in&, const TypeInfosEchange& origine,
                                                   std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  // Asked of the connection the demand came from, whatever kind its header names.
  if (taille >= 1) DemanderStream(DestinataireClient(origine.Numero), TypeGenreStream(donnees[0]));
  return true;
}

bool TCommunicationTcpServeur::TraiterRequeteHttpVide(const sockaddr_in&, const TypeInfosEchange& origine,
                                                      std::int32_t, const std::uint8_t*, std::int32_t) {
  // Only a known client is answered; the reply carries no data.
  if (ChercherClient(origine.Numero)) EnvoyerOrdre(DestinataireClient(origine.Numero), CM_REPONSE_HTTP_VIDE);
  return true;
}

bool TCommunicationTcpServeur::TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                                std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  // The size must match exactly, because the fields are read at fixed offsets: the kind at 0, the
  // name from 1 to 32, the version from 33.
  if (taille != std::int32_t(sizeof(TypeEnvoiHostClient)) || !ChercherClient(origine.Numero)) return true;
  // The version sits unaligned in the packed record: it is read apart.
  TypeVersion version{};
  std::memcpy(&version.Nom, donnees + 33, sizeof version.Nom);
  version.Partie1 = LirePetitBoutiste<std::uint32_t>(donnees + 33 + 256);
  version.Partie2 = LirePetitBoutiste<std::uint32_t>(donnees + 33 + 260);
  version.Partie3 = LirePetitBoutiste<std::uint32_t>(donnees + 33 + 264);
  version.Partie4 = LirePetitBoutiste<std::uint32_t>(donnees + 33 + 268);
  TypeEnvoiHostClient host;
  host.GenreProcess = donnees[0];
  std::memcpy(&host.Nom, donnees + 1, sizeof host.Nom);
  std::memcpy(&host.Version, &version, sizeof version);
  const TypeClient client = ClientCourant(table_);
  const bool direct = client.IdentConnexionPorteuse == client.IdentConnexion;
  // The kind of process and the blacklist are checked for direct connections alone. A relayed
  // client is admitted whatever it announces: its order comes in over its relay's connection, and
  // so does the address seen here.
  const bool admis = !direct || (GenreDeClientConnu(host.GenreProcess) &&
                                 (!BlackListe || BlackListe->AutoriserGenreProcess(
                                                     TexteAdresse(adresse), TypeGenreProcess(host.GenreProcess))));
  if (admis) {
    TypeClient& courant = ClientCourant(table_);
    courant.GenreProcess = host.GenreProcess;
    courant.NomHote = host.Nom.Vue();
    courant.Version = version;
    ModifierClientCourant(false);
    SignalerHostClient(origine.Numero, host);
  } else {
    // Closed by number, which selects the record again. The cause lets the client know that its
    // kind is what was refused.
    FermerClientNumero(origine.Numero, MDA_AdresseIpInterditeACeTypeDeClient, 0);
  }
  // A direct client receives the server's own host record whether or not it was admitted; a
  // relayed one does not get it from here and can ask through TraiterDemandeHost.
  if (direct) EnvoyerHostServeur(DestinataireClient(origine.Numero));
  return admis;
}

bool TCommunicationTcpServeur::TraiterDemandeHost(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                                  const std::uint8_t*, std::int32_t) {
  EnvoyerHostServeur(DestinataireClient(origine.Numero));
  return true;
}

bool TCommunicationTcpServeur::TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                                  std::int32_t taille, const std::uint8_t* donnees,
                                                  std::int32_t code) {
  // Taken before the session's handler, which may read another connection.
  const std::int32_t connexion = connexionLue_;
  // A header without a number is accepted only if the address belongs to a direct client. The
  // search moves the current record, so the position is saved around it.
  bool connu = origine.Numero != 0;
  if (!connu && table_) {
    XiEmpilerPosition(table_);
    connu = ChercherClientAdresse(adresse) &&
            ClientCourant(table_).IdentConnexionPorteuse == ClientCourant(table_).IdentConnexion;
    XiDepilerPosition(table_);
  }
  if (connu) TCommunicationTcp::TraiterDeconnexion(adresse, origine, taille, donnees, code);
  // Only the connection's own leaving ends its reading. A relay that loses a
  // client it carries stays open, and what it sent behind the loss (the next
  // client's number request, typically) would otherwise wait for its next
  // bytes, which may never come.
  return origine.Numero != 0 && origine.Numero != connexion;
}
