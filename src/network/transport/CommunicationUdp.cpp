/*
 * Carries the application's messages over UDP, where a peer exists as a table record made for its
 * first accepted datagram and dropped on disconnection, on expiry or at shutdown. The common part
 * owns the socket and a window that receives the timers; client and server each supply the peer
 * table and the message handlers. An arriving datagram goes from LectureSocket to DonneesDistant,
 * which finds or creates the sender's record, then to LireMessages with that peer's buffer. A
 * frame to send goes through EnvoyerTrame, which asks AdressesDistants for the targets and
 * enciphers one copy for each. Both sides rebuild their table before the socket opens, and empty
 * it after the socket has closed.
 */
#include "network/transport/CommunicationUdp.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "kernel/coding/Codage.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/TraceSimple.h"
#include "platform/net/SocketUdp.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TCommunicationUdp)
VR_CLASSE_IMPL(TCommunicationUdpClient)
VR_CLASSE_IMPL(TCommunicationUdpServeur)

namespace {


// The discovery timer's name: outside the range of peer numbers, which name
// the expiry timers.
constexpr WPARAM kTimerDecouverte = ~WPARAM(0);
// Our code for a port text that is neither a number nor a known UDP service.
constexpr int kErreurResolutionPort = 11004;

// A port text as a number or a UDP service name.
bool ResoudrePortUdp(const String& texte, std::uint16_t& port) {
  // On failure port keeps its former value, so callers test the result before using it.
  const auto resolu = net::ResoudrePort(texte, "udp");
  if (resolu) port = *resolu;
  return resolu.has_value();
}

// The table pointer is also the address of its current record, so a field's offset added to it
// gives the field itself. The same fact lets the search methods copy a key straight to the table
// pointer.
void Segment(TypeTableXi table, std::int32_t index, std::int32_t segment, std::size_t decalage, std::int32_t valeur,
             RoutineComparaisonXi routine) {
  XiDefinirSegment(table, index, segment, table + decalage, valeur, routine);
}

// The record numbers of a table in the order of a key, from the key record;
// the cursor never moves.
template <class R>
std::vector<R> Lister(TypeTableXi table, std::int32_t index, const R& depart) {
  // The records are copied out, so a caller may delete records, or destroy the table, while it
  // goes through the list. The pointers inside the copies still lead to the same buffers as the
  // table's.
  std::vector<R> articles;
  TypeParcoursXi parcours;
  XiInitialiserParcours(parcours, table, index, &depart);
  R article;
  while (XiLireSuivant(parcours, &article)) articles.push_back(article);
  return articles;
}

// INT_MIN is the lowest value Numero can hold, so a walk of the number key from here leaves no
// record out.
TypeServeurPresent PremierNumero() {
  TypeServeurPresent cle{};
  cle.Numero = INT_MIN;
  return cle;
}

}  // namespace

// ---------------------------------------------------------------------------
// Common part

TCommunicationUdp::TCommunicationUdp(TVierge v) : TCommunicationIp(v) {}

// Without a loop passed in, the current one is taken. If there is none either, no window is made,
// the timer methods do nothing and ActiverCommunication returns false.
TCommunicationUdp::TCommunicationUdp(TObject* proprietaire, TBoucleMessages* boucle)
    : TCommunicationIp(proprietaire), boucle_(boucle ? boucle : BoucleCourante()) {
  Protocole = 0;
  if (boucle_)
    fenetre_ = boucle_->CreerFenetre([this](TMessage& m) {
      // The window serves for timers alone. The cast back to a signed 32-bit number undoes the one
      // in ArmerTimerDistant, so a timer set for peer 12 arrives here as 12.
      if (m.Msg != WM_TIMER) return;
      if (m.WParam == kTimerDecouverte)
        TimerDecouverte();
      else
        DistantExpire(std::int32_t(std::uint32_t(m.WParam)));
    });
  EnregistrerMessage(CM_SIGNALER_PRESENCE, "CM_SIGNALER_PRESENCE", Methode<&TCommunicationUdp::TraiterSignalerPresence>(),
                     this, 0, 0);
}

// The callbacks of the socket and of the window both capture this, so both must be gone before the
// object is. The derived classes have already stopped the communication and freed their tables by
// now.
TCommunicationUdp::~TCommunicationUdp() {
  socket_.reset();
  if (boucle_ && fenetre_) boucle_->DetruireFenetre(fenetre_);
}

// The common part keeps no peers, so it refuses each sender and LectureSocket then drops the
// datagram. Client and server override this with a lookup in their table.
bool TCommunicationUdp::DonneesDistant(const sockaddr_in&, TypeSensConnexion, TDonneesConnexion&) { return false; }

// Nothing is left to do by default: by the time the message is read, DonneesDistant has recorded
// the sender or renewed its timer. The client relies on this, and its list of servers fills that
// way; only the server overrides it.
bool TCommunicationUdp::TraiterSignalerPresence(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                                const std::uint8_t*, std::int32_t) {
  return true;
}

// The server side compares the name with its own before it answers, so both ends must carry the
// same NomApplication to find each other.
void TCommunicationUdp::EnvoyerDemandePresence() {
  TypeDemandePresence demande;
  demande.GenreApplication = GenreApplication;
  demande.NomApplication = NomApplication.Vue();
  EnvoyerOrdre(DestinatairePresence(), CM_DEMANDER_PRESENCE, sizeof demande, &demande);
}

// Zero means that nothing is listening, whether the socket was never created or is closed.
std::uint16_t TCommunicationUdp::PortEcoute() const { return socket_ && socket_->Actif() ? socket_->Port() : 0; }

void TCommunicationUdp::Envoyer(const std::vector<std::uint8_t>& trame, const sockaddr_in& adresse) {
  // ChiffrerTrame works in place, and EnvoyerTrame passes the same frame here once for each
  // target. Without the copy, the second peer would receive bytes enciphered twice.
  std::vector<std::uint8_t> copie = trame;
  // A frame that cannot be enciphered is not sent at all, rather than sent in clear.
  if (!ChiffrerTrame(copie, CryptageEnvoi)) return;
  // A failure other than a full buffer comes back through ErreurSocket.
  socket_->EnvoyerVers(copie.data(), std::int32_t(copie.size()), adresse);
}

// Genre selects the targets: 5 broadcasts to PortServeur, 0 reaches each peer in the table, 2
// reaches the one peer whose number is in Numero. A frame of another kind is dropped without an
// error.
void TCommunicationUdp::EnvoyerTrame(const TypeInfosEchange& destinataire, std::vector<std::uint8_t>& trame) {
  if (!socket_ || !socket_->Actif()) return;
  if (destinataire.Genre == 5) {
    // Port and broadcast address are resolved again for each frame, so a change to either property
    // holds from the next broadcast on. If one of them does not resolve, the frame is dropped.
    // inet_pton takes a dotted address, not a host name.
    std::uint16_t port = 0;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    if (!ResoudrePortUdp(PortServeur, port) || inet_pton(AF_INET, AdresseDiffusion.c_str(), &adresse.sin_addr) != 1)
      return;
    adresse.sin_port = htons(port);
    Envoyer(trame, adresse);
    return;
  }
  if (destinataire.Genre != 0 && destinataire.Genre != 2) return;
  for (const sockaddr_in& adresse : AdressesDistants(destinataire)) {
    // A failed send can come back through ErreurSocket and lead to the socket being closed, so its
    // state is tested before each target. The addresses are copies, and the loop does not depend
    // on the table staying as it was.
    if (!socket_->Actif()) return;
    Envoyer(trame, adresse);
  }
}

bool TCommunicationUdp::ActiverCommunication() {
  const auto moi = IdTrace(this);
  TTraceSimple::TracerFormat(TraceReseau(),
                             "TCommunicationUdp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->",
                             {moi, PortLocal, AdresseLocale}, 1);
  // The steps sit in a lambda so that a failure at one of them can return early and still reach
  // the single cleanup and the closing trace below.
  const bool actif = [&] {
    std::uint16_t port = 0;
    if (!ResoudrePortUdp(PortLocal, port)) {
      ErreurSocket(kErreurResolutionPort);
      return false;
    }
    if (!boucle_) return false;
    sockaddr_in locale{};
    locale.sin_family = AF_INET;
    locale.sin_port = htons(port);
    // A local address that does not parse as dotted IPv4 is no error: the socket then listens on
    // all the machine's interfaces.
    if (inet_pton(AF_INET, AdresseLocale.c_str(), &locale.sin_addr) != 1) locale.sin_addr.s_addr = htonl(INADDR_ANY);
    // The socket object is made once and kept from one activation to the next; later activations
    // only open it again.
    if (!socket_) {
      socket_ = std::make_unique<net::TSocketUdp>(*boucle_);
      socket_->SurLecture = [this](net::TSocketUdp&) { LectureSocket(); };
      socket_->SurErreur = [this](net::TSocketUdp&, net::TEvenementErreur, int code) { ErreurSocket(code); };
    }
    // Cleared just before opening because the error callback may record a code even when Ouvrir
    // returns true. The return below reads it again, so the base class is activated only if
    // opening raised no error at all.
    DerniereErreur = 0;
    if (!socket_->Ouvrir(locale)) {
      ErreurSocket(errno);
      return false;
    }
    return DerniereErreur == 0 && TCommunicationIp::ActiverCommunication();
  }();
  // This also closes a socket left open by an earlier activation, for example when the port text
  // has since become one that does not resolve.
  if (!actif && socket_) socket_->Fermer();
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationUdp(%x).ActiverCommunication () <---", {moi}, 1);
  return actif;
}

bool TCommunicationUdp::DesactiverCommunication(TypeModeDeconnexionApplicatif cause) {
  const auto moi = IdTrace(this);
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationUdp(%x).DesactiverCommunication () --->", {moi}, 1);
  // The base class goes first, while the socket is still open, so that what it sends to the peers
  // on closing can still leave.
  const bool resultat = TCommunicationIp::DesactiverCommunication(cause);
  if (socket_) socket_->Fermer();
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationUdp(%x).DesactiverCommunication () <---", {moi}, 1);
  return resultat;
}

// An empty text means that there is nothing to show. A full send buffer or an empty receive queue
// is a normal state of a non-blocking socket and must not raise a message box.
String TCommunicationUdp::TexteErreurSocket(int code) const {
  if (code == EAGAIN || code == EWOULDBLOCK) return String();
  if (code == EADDRINUSE)
    return Format("Impossible d'activer le port udp '%s' car il est utilisé par une autre application."_cp,
                  {PortLocal});
  if (code == kErreurResolutionPort)
    return Format("Résolution du port udp '%s' impossible. Vérifier la configuration réseau."_cp, {PortLocal});
  return "Une erreur réseau est survenue sur la communication UDP"_cp;
}

void TCommunicationUdp::ErreurSocket(int code) {
  // The code is stored even when it has no text to show, and before the message appears, since
  // ActiverCommunication judges the opening by it.
  DerniereErreur = code;
  const String texte = TexteErreurSocket(code);
  if (!texte.empty()) AfficherMessage(true, texte, "", GenreMessageAlerte, BoutonOk);
}

// Reads one datagram per call. The filters run from cheapest to most costly: our own broadcast,
// then the reception limit, and only then the peer table.
void TCommunicationUdp::LectureSocket() {
  std::uint8_t tampon[kTailleMaximumDatagramme];
  sockaddr_in expediteur{};
  const std::int32_t n = socket_->RecevoirDe(tampon, sizeof tampon, expediteur);
  if (n < 0) {
    // Having nothing to read is not an error here; ErreurSocket is left for the real failures.
    if (errno != EAGAIN && errno != EWOULDBLOCK) ErreurSocket(errno);
    return;
  }
  // Our own broadcast, come back to us.
  if (ntohs(expediteur.sin_port) == socket_->Port() && net::AdresseDeCetOrdinateur(expediteur.sin_addr)) return;
  // The limit is consulted before the length, so an empty datagram counts against it too, while
  // our own broadcast, dropped above, does not.
  if (!ReceptionAutorisee() || n == 0) return;
  TDonneesConnexion donnees;
  // This call creates an unknown sender's record or renews a known one's timer before a single
  // message is read. What the datagram holds therefore plays no part in keeping a peer alive.
  if (!DonneesDistant(expediteur, SensReception, donnees) || !donnees.Buffer) return;
  // The peer's record, and its buffer with it, may go while its messages are read.
  TBufferDynamique* buffer = donnees.Buffer;
  buffer->Referencer();
  buffer->Ajouter(tampon, std::size_t(n));
  LireMessages(*buffer, expediteur, donnees.Reglage);
  // What LireMessages left unread is thrown away. Each datagram stands alone, and an incomplete
  // frame must not be joined to the start of the next one.
  buffer->Vider();
  buffer->Liberer();
}

void TCommunicationUdp::ArmerTimerDistant(std::int32_t numero) {
  // The number passes through 32 unsigned bits so that a negative one is not sign-extended. With a
  // 64-bit WPARAM, -1 becomes 0xFFFFFFFF, which stays distinct from the all-ones name of the
  // discovery timer.
  if (boucle_ && fenetre_) boucle_->SetTimer(fenetre_, WPARAM(std::uint32_t(numero)), kDureeVieDistant);
}

void TCommunicationUdp::ArreterTimerDistant(std::int32_t numero) {
  if (boucle_ && fenetre_) boucle_->KillTimer(fenetre_, WPARAM(std::uint32_t(numero)));
}

void TCommunicationUdp::ArmerTimerDecouverte() {
  if (boucle_ && fenetre_) boucle_->SetTimer(fenetre_, kTimerDecouverte, kIntervalleDecouverte);
}

void TCommunicationUdp::ArreterTimerDecouverte() {
  if (boucle_ && fenetre_) boucle_->KillTimer(fenetre_, kTimerDecouverte);
}

// ---------------------------------------------------------------------------
// Client

TCommunicationUdpClient::TCommunicationUdpClient(TVierge v) : TCommunicationUdp(v) {}

TCommunicationUdpClient::TCommunicationUdpClient(TObject* proprietaire, TBoucleMessages* boucle)
    : TCommunicationUdp(proprietaire, boucle) {
  CreerTable();
}

// The communication must be stopped here: once this destructor ends, virtual calls no longer reach
// this class, and its records would not be handled.
TCommunicationUdpClient::~TCommunicationUdpClient() {
  if (Actif) DesactiverCommunication(MDA_Aucun);
  DetruireTable();
}

// The address key compares the whole sockaddr_in byte by byte, port included, so two programs on
// one machine count as two servers. The host key sorts first on HostRecu, which keeps servers that
// have sent their name apart from those that have not.
void TCommunicationUdpClient::CreerTable() {
  XiCreerTable(TableServeurs, -1, sizeof(TypeServeurPresent), 3);
  XiDefinirIndex(TableServeurs, CLE_SERVEUR_ADRESSE, 1, true);
  Segment(TableServeurs, CLE_SERVEUR_ADRESSE, 1, offsetof(TypeServeurPresent, Adresse), sizeof(sockaddr_in),
          &ComparerMemoire);
  XiDefinirIndex(TableServeurs, CLE_SERVEUR_NUMERO, 1, true);
  Segment(TableServeurs, CLE_SERVEUR_NUMERO, 1, offsetof(TypeServeurPresent, Numero), 4, &ComparerEntiers);
  XiDefinirIndex(TableServeurs, CLE_SERVEUR_HOST, 2, false);
  Segment(TableServeurs, CLE_SERVEUR_HOST, 1, offsetof(TypeServeurPresent, HostRecu), 1, &ComparerOctets);
  Segment(TableServeurs, CLE_SERVEUR_HOST, 2, offsetof(TypeServeurPresent, Nom), sizeof(TShortString<50>),
          &ComparerChainesCourtes);
}

// Frees everything without telling anyone, unlike OublierServeur. The records hold only pointers
// to their buffers, so these are released before the table goes. The pointer is reset at the end,
// which makes a second call harmless.
void TCommunicationUdpClient::DetruireTable() {
  if (!TableServeurs) return;
  for (const TypeServeurPresent& s : Lister(TableServeurs, CLE_SERVEUR_NUMERO, PremierNumero())) {
    ArreterTimerDistant(s.Numero);
    if (s.BufferEnvoi) s.BufferEnvoi->Liberer();
    if (s.BufferReception) s.BufferReception->Liberer();
  }
  XiDetruireTable(TableServeurs);
  TableServeurs = nullptr;
}

std::uint32_t TCommunicationUdpClient::NombreServeurs() const {
  return TableServeurs ? XiNombreArticles(TableServeurs) : 0;
}

// The key is written over the table's current record, and a match then makes the record found the
// current one. After a failure the current record holds just the key, so ServeurCourant must be
// used only when this returned true.
bool TCommunicationUdpClient::ChercherServeur(const sockaddr_in& adresse) {
  if (!TableServeurs) return false;
  TypeServeurPresent cle{};
  cle.Adresse = adresse;
  std::memcpy(TableServeurs, &cle, sizeof cle);
  return XiRechercher(TableServeurs, CLE_SERVEUR_ADRESSE) > 0 && StatutXi == 1;
}

bool TCommunicationUdpClient::ChercherServeurNumero(std::int32_t numero) {
  if (!TableServeurs) return false;
  TypeServeurPresent cle{};
  cle.Numero = numero;
  std::memcpy(TableServeurs, &cle, sizeof cle);
  return XiRechercher(TableServeurs, CLE_SERVEUR_NUMERO) > 0 && StatutXi == 1;
}

// The handler may close the communication and so empty the table. After this call the current
// record must be looked up again before use, as DonneesDistant does.
void TCommunicationUdpClient::ChangementServeurs() {
  if (SurChangementServeursPresents)
    SurChangementServeursPresents.Routine(SurChangementServeursPresents.Donnee, this);
}

// Works on the current record, so a search or a move to the first record must come before. Pass
// false for notifier when several go in a row and one notice at the end is enough.
void TCommunicationUdpClient::OublierServeur(bool notifier) {
  if (!TableServeurs || XiNumeroCourant(TableServeurs) == 0) return;
  // A copy, because the number and the buffers are still needed after XiSupprimer has taken the
  // record away.
  const TypeServeurPresent serveur = ServeurCourant();
  // The record goes before anyone hears of it, so that a handler that closes
  // the communication does not find it again.
  ArreterTimerDistant(serveur.Numero);
  XiSupprimer(TableServeurs);
  // This gives up the table's own reference. If the removal happens while a datagram is being
  // read, LectureSocket still holds one, and the buffer lives until it is done.
  if (serveur.BufferEnvoi) serveur.BufferEnvoi->Liberer();
  if (serveur.BufferReception) serveur.BufferReception->Liberer();
  SignalerPerteDistant(serveur.Numero);
  if (notifier) ChangementServeurs();
}

// Gives LectureSocket the sender's number, buffer and cipher setting, creating the record on first
// contact. False means that the datagram must be ignored: no table, a refused creation, a failed
// insertion, or a peer that vanished during the notices.
bool TCommunicationUdpClient::DonneesDistant(const sockaddr_in& expediteur, TypeSensConnexion sens,
                                             TDonneesConnexion& donnees) {
  if (!TableServeurs) return false;
  if (ChercherServeur(expediteur)) {
    ArmerTimerDistant(ServeurCourant().Numero);
    XiModifier(TableServeurs);
  } else {
    if (!DemandeCreationInfosDistant(expediteur)) return false;
    const std::int32_t numero = NumeroSuivant;
    TypeServeurPresent serveur{};
    serveur.Adresse = expediteur;
    serveur.Numero = numero;
    serveur.BufferEnvoi = new TBufferDynamique;
    serveur.BufferReception = new TBufferDynamique;
    std::memcpy(TableServeurs, &serveur, sizeof serveur);
    if (!XiInserer(TableServeurs)) {
      // No record points to these buffers after a refused insertion, so nothing else would release
      // them.
      serveur.BufferEnvoi->Liberer();
      serveur.BufferReception->Liberer();
      return false;
    }
    ArmerTimerDistant(numero);
    // The number is used up only once the record is in. With NumeroSuivant at 7, a successful
    // insertion gives the server 7 and leaves 8, while a refused one leaves 7 for the next sender.
    // It moves on before the handlers run, as they may bring in another peer.
    NumeroSuivant += 1;
    ChangementServeurs();
    DemanderHost(DestinataireDistant(numero));
    // The handlers may have closed the communication.
    if (!ChercherServeurNumero(numero)) return false;
  }
  const TypeServeurPresent& serveur = ServeurCourant();
  donnees.Numero = serveur.Numero;
  donnees.Buffer = sens == SensEnvoi ? serveur.BufferEnvoi : serveur.BufferReception;
  donnees.Reglage = sens == SensEnvoi ? CryptageEnvoi : CryptageReception;
  return true;
}

bool TCommunicationUdpClient::TraiterDemandeHost(const sockaddr_in& adresse, const TypeInfosEchange&, std::int32_t,
                                                 const std::uint8_t*, std::int32_t) {
  // The sender was in the table when its datagram was accepted, but may have been removed since;
  // it then gets no answer.
  if (ChercherServeur(adresse)) EnvoyerHostClient(DestinataireDistant(ServeurCourant().Numero));
  return true;
}

bool TCommunicationUdpClient::TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                               std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  if (!ChercherServeur(adresse)) return true;
  TypeEnvoiHostServeur host{};
  // The size tells the two accepted forms apart, and other sizes are ignored, which keeps the
  // reads below within the data received.
  if (taille == std::int32_t(sizeof(TypeEnvoiHostServeur))) {
    std::memcpy(&host, donnees, sizeof host);
    // The port travels in little-endian order, so it is read again from its bytes instead of being
    // trusted to the host's own order after the copy.
    host.Port = LirePetitBoutiste<std::uint16_t>(donnees + offsetof(TypeEnvoiHostServeur, Port));
  } else if (taille == std::int32_t(sizeof(TypeEnvoiHostServeur)) - 1) {
    // The older form: the port one byte further, and no version.
    std::memcpy(&host.Nom, donnees + offsetof(TypeEnvoiHostServeur, Nom), sizeof host.Nom);
    std::memcpy(&host.NomHote, donnees + offsetof(TypeEnvoiHostServeur, NomHote), sizeof host.NomHote);
    // The version is absent from this form and keeps the zeros that host was initialised with.
    host.Port = LirePetitBoutiste<std::uint16_t>(donnees + 84);
  } else {
    return true;
  }
  TypeServeurPresent& serveur = ServeurCourant();
  serveur.NomOrdinateur = host.NomHote.Vue();
  serveur.Nom = host.Nom.Vue();
  std::memcpy(&serveur.Version, &host.Version, sizeof serveur.Version);
  // The record's field is signed, so a port above 32767 is stored as a negative number: 40000
  // becomes -25536. A cast back to std::uint16_t gives 40000 again.
  serveur.Port = std::int16_t(host.Port);
  serveur.HostRecu = 1;
  // The changes were made in the current record only; this call stores them and must come before
  // the handlers, which may search the table and overwrite it.
  XiModifier(TableServeurs);
  const bool resultat = SignalerHostServeur(origine.Numero, host);
  ChangementServeurs();
  return resultat;
}

bool TCommunicationUdpClient::TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange&, std::int32_t,
                                                 const std::uint8_t*, std::int32_t) {
  // The whole record goes while LireMessages is still at work on this server's buffer, which is
  // the case LectureSocket takes its extra reference for.
  if (ChercherServeur(adresse)) OublierServeur(true);
  return false;
}

bool TCommunicationUdpClient::ActiverCommunication() {
  const auto moi = IdTrace(this);
  TTraceSimple::TracerFormat(
      TraceReseau(),
      "TCommunicationUdpClient(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->",
      {moi, PortServeur, AdresseServeur}, 1);
  // Servers left from an earlier activation are dropped without notice, and before the socket
  // opens, so that no datagram meets the old table.
  DetruireTable();
  CreerTable();
  const bool actif = TCommunicationUdp::ActiverCommunication();
  if (actif) {
    // The timer covers the later requests; the one sent at once spares the user a full interval
    // before the first servers appear.
    ArmerTimerDecouverte();
    EnvoyerDemandePresence();
  }
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationUdpClient(%x).ActiverCommunication () <---", {moi}, 1);
  return actif;
}

bool TCommunicationUdpClient::DesactiverCommunication(TypeModeDeconnexionApplicatif cause) {
  const auto moi = IdTrace(this);
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationUdpClient(%x).DesactiverCommunication () --->", {moi}, 1);
  // Stopped first, so that no new presence request goes out while the communication closes.
  ArreterTimerDecouverte();
  const bool resultat = TCommunicationUdp::DesactiverCommunication(cause);
  // Counted before the loop empties the table. With three servers present, SignalerPerteDistant
  // runs three times but the list's change is announced once. The loop tests the table again on
  // each turn because a handler may have destroyed it.
  const bool avaitServeurs = NombreServeurs() > 0;
  while (TableServeurs && XiAccederAuPremier(TableServeurs, CLE_SERVEUR_NUMERO)) OublierServeur(false);
  if (avaitServeurs) ChangementServeurs();
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationUdpClient(%x).DesactiverCommunication () <---", {moi}, 1);
  return resultat;
}

std::vector<sockaddr_in> TCommunicationUdpClient::AdressesDistants(const TypeInfosEchange& destinataire) {
  std::vector<sockaddr_in> adresses;
  if (!TableServeurs) return adresses;
  if (destinataire.Genre == 0) {
    for (const TypeServeurPresent& s : Lister(TableServeurs, CLE_SERVEUR_ADRESSE, TypeServeurPresent{}))
      adresses.push_back(s.Adresse);
  } else {
    TypeServeurPresent cle{};
    cle.Numero = destinataire.Numero;
    TypeParcoursXi parcours;
    XiInitialiserParcours(parcours, TableServeurs, CLE_SERVEUR_NUMERO, &cle);
    TypeServeurPresent s;
    // The walk starts at the first record at or after the key, so the number must be checked.
    // Asked for 5 when the table holds 4 and 7, it yields 7, which is rejected, and the list stays
    // empty.
    if (XiLireSuivant(parcours, &s) && s.Numero == destinataire.Numero) adresses.push_back(s.Adresse);
  }
  return adresses;
}

void TCommunicationUdpClient::DistantExpire(std::int32_t numero) {
  if (ChercherServeurNumero(numero))
    OublierServeur(true);
  else
    ArreterTimerDistant(numero);
}

// Repeating the request finds servers started after us. It also keeps the known ones listed, since
// each answer renews their expiry timer.
void TCommunicationUdpClient::TimerDecouverte() { EnvoyerDemandePresence(); }

// ---------------------------------------------------------------------------
// Server

TCommunicationUdpServeur::TCommunicationUdpServeur(TVierge v) : TCommunicationUdp(v) {}

// The limiter reads time from the loop's clock when there is a loop. Only the server registers
// CM_DEMANDER_PRESENCE, so presence requests are answered on this side alone.
TCommunicationUdpServeur::TCommunicationUdpServeur(TObject* proprietaire, TBoucleMessages* boucle)
    : TCommunicationUdp(proprietaire, boucle),
      Limiteur(std::make_unique<TClassLimitationDemandeDePresence>(Boucle() ? &Boucle()->HorlogeBoucle() : nullptr)) {
  GenreApplication = GP_Serveur;
  CreerTable();
  EnregistrerMessage(CM_DEMANDER_PRESENCE, "CM_DEMANDER_PRESENCE",
                     Methode<&TCommunicationUdpServeur::TraiterDemandePresence>(), this, kTailleDemandePresence,
                     kTailleDemandePresence);
}

TCommunicationUdpServeur::~TCommunicationUdpServeur() {
  if (Actif) DesactiverCommunication(MDA_Aucun);
  DetruireTable();
}

void TCommunicationUdpServeur::CreerTable() {
  XiCreerTable(TableClientsPresents, -1, sizeof(TypeClient), 3);
  XiDefinirIndex(TableClientsPresents, CLE_PRESENT_ADRESSE, 1, true);
  Segment(TableClientsPresents, CLE_PRESENT_ADRESSE, 1, offsetof(TypeClient, Adresse), sizeof(sockaddr_in),
          &ComparerMemoire);
  XiDefinirIndex(TableClientsPresents, CLE_PRESENT_IDENT, 1, true);
  Segment(TableClientsPresents, CLE_PRESENT_IDENT, 1, offsetof(TypeClient, IdentConnexion), 4, &ComparerEntiers);
  // Sorts on the flag, then on the carrying connection's number, then on the client's own. Clients
  // with the same carrier thus stand together: (1, 4, 4), then (1, 4, 6), then (1, 5, 5).
  XiDefinirIndex(TableClientsPresents, CLE_PRESENT_INDICATEUR, 3, false);
  Segment(TableClientsPresents, CLE_PRESENT_INDICATEUR, 1, offsetof(TypeClient, IndicateurConnexion), 1,
          &ComparerOctets);
  Segment(TableClientsPresents, CLE_PRESENT_INDICATEUR, 2, offsetof(TypeClient, IdentConnexionPorteuse), 4,
          &ComparerEntiers);
  Segment(TableClientsPresents, CLE_PRESENT_INDICATEUR, 3, offsetof(TypeClient, IdentConnexion), 4,
          &ComparerEntiers);
}

// As on the client side, nobody is notified. Each record's buffers and passwords are released
// through LibererClient before the table is destroyed.
void TCommunicationUdpServeur::DetruireTable() {
  if (!TableClientsPresents) return;
  TypeClient depart{};
  depart.IdentConnexion = INT_MIN;
  for (TypeClient& c : Lister(TableClientsPresents, CLE_PRESENT_IDENT, depart)) {
    ArreterTimerDistant(c.IdentConnexion);
    LibererClient(c);
  }
  XiDetruireTable(TableClientsPresents);
  TableClientsPresents = nullptr;
}

std::uint32_t TCommunicationUdpServeur::NombreClients() const {
  return TableClientsPresents ? XiNombreArticles(TableClientsPresents) : 0;
}

// Replaces the current record, as on the client side, so references taken earlier from
// ClientCourant no longer show the same client.
bool TCommunicationUdpServeur::ChercherClient(const sockaddr_in& adresse) {
  if (!TableClientsPresents) return false;
  TypeClient cle{};
  cle.Adresse = adresse;
  std::memcpy(TableClientsPresents, &cle, sizeof cle);
  return XiRechercher(TableClientsPresents, CLE_PRESENT_ADRESSE) > 0 && StatutXi == 1;
}

bool TCommunicationUdpServeur::ChercherClientNumero(std::int32_t numero) {
  if (!TableClientsPresents) return false;
  TypeClient cle{};
  cle.IdentConnexion = numero;
  std::memcpy(TableClientsPresents, &cle, sizeof cle);
  return XiRechercher(TableClientsPresents, CLE_PRESENT_IDENT) > 0 && StatutXi == 1;
}

void TCommunicationUdpServeur::ChangementClients() {
  if (SurChangementClientsPresents) SurChangementClientsPresents.Routine(SurChangementClientsPresents.Donnee, this);
}

void TCommunicationUdpServeur::OublierClient(bool notifier) {
  if (!TableClientsPresents || XiNumeroCourant(TableClientsPresents) == 0) return;
  // Copied before the deletion. When SignalerPerteDistant runs, the client's objects are already
  // released, and its number is all that may still be used.
  TypeClient client = ClientCourant(TableClientsPresents);
  ArreterTimerDistant(client.IdentConnexion);
  XiSupprimer(TableClientsPresents);
  LibererClient(client);
  SignalerPerteDistant(client.IdentConnexion);
  if (notifier) ChangementClients();
}

// LectureSocket asks this for known clients as well as new senders. A refused datagram is dropped
// before the table is touched, so it neither creates a client nor renews a timer.
bool TCommunicationUdpServeur::ReceptionAutorisee() { return Limiteur->Autoriser(); }

bool TCommunicationUdpServeur::DonneesDistant(const sockaddr_in& expediteur, TypeSensConnexion sens,
                                              TDonneesConnexion& donnees) {
  if (!TableClientsPresents) return false;
  if (ChercherClient(expediteur)) {
    ArmerTimerDistant(ClientCourant(TableClientsPresents).IdentConnexion);
    XiModifier(TableClientsPresents);
  } else {
    if (!DemandeCreationInfosDistant(expediteur)) return false;
    const std::int32_t numero = NumeroSuivant;
    // Unlike the client side, the new record is filled in directly in the table's current record,
    // so nothing may search the table between here and XiInserer.
    PreparerClient(TableClientsPresents);
    TypeClient& client = ClientCourant(TableClientsPresents);
    client.Adresse = expediteur;
    client.IdentConnexion = numero;
    // A UDP client is its own carrier, hence the same number in both fields and IndicateurPorteur
    // set to 1.
    client.IdentConnexionPorteuse = numero;
    client.ConnexionTcp = 0;
    client.EtatLogin = kEtatLoginInitial;
    client.HeureConnexion = Now();
    client.IndicateurConnexion = 1;
    client.IndicateurPorteur = 1;
    client.BufferEnvoi = new TBufferDynamique;
    client.BufferReception = new TBufferDynamique;
    client.MotDePasse = new TMotDePasse("");
    client.MotDePasseSecondaire = new TMotDePasse("");
    client.CryptageEnvoi = TypeReglageCryptage{};
    client.CryptageReception = TypeReglageCryptage{};
    if (!XiInserer(TableClientsPresents)) {
      // The refused record is still in the current buffer, and its new buffers and passwords are
      // reachable only from there. They are freed through this copy.
      TypeClient refuse = ClientCourant(TableClientsPresents);
      LibererClient(refuse);
      return false;
    }
    ArmerTimerDistant(numero);
    NumeroSuivant += 1;
    ChangementClients();
    DemanderHost(DestinataireDistant(numero));
    // The notices above may have closed the communication or moved the current record. The search
    // settles both: it fails if the client is gone and otherwise makes it current again.
    if (!ChercherClientNumero(numero)) return false;
  }
  const TypeClient& client = ClientCourant(TableClientsPresents);
  donnees.Numero = client.IdentConnexion;
  donnees.Buffer = sens == SensEnvoi ? client.BufferEnvoi : client.BufferReception;
  // The cipher setting comes from this client's own record, so two clients can be read with
  // different settings. The client side uses one setting for all its servers.
  donnees.Reglage = sens == SensEnvoi ? client.CryptageEnvoi : client.CryptageReception;
  return true;
}

bool TCommunicationUdpServeur::TraiterDemandePresence(const sockaddr_in& adresse, const TypeInfosEchange&,
                                                      std::int32_t taille, const std::uint8_t* donnees,
                                                      std::int32_t) {
  // The reads below go up to the name's last byte, so the exact size is checked before them.
  if (taille != kTailleDemandePresence) return true;
  // The name as sent: its length byte, then that many characters.
  const std::uint8_t longueur = donnees[1];
  // The lengths are compared first, which also bounds the memcmp. If our name has 3 characters, a
  // request with 4 is turned down even when the first 3 agree. The bytes must match exactly, case
  // included.
  const bool memeNom = longueur == NomApplication.Longueur && longueur <= NomApplication.Capacite() &&
                       std::memcmp(donnees + 2, NomApplication.Octets, longueur) == 0;
  // The asker's GenreApplication is not examined, so another server is answered just like a
  // client. ActiverCommunication counts on this to detect servers.
  if (memeNom && ChercherClient(adresse))
    EnvoyerOrdre(DestinataireDistant(ClientCourant(TableClientsPresents).IdentConnexion), CM_SIGNALER_PRESENCE);
  return true;
}

bool TCommunicationUdpServeur::TraiterSignalerPresence(const sockaddr_in& adresse, const TypeInfosEchange&,
                                                       std::int32_t taille, const std::uint8_t*, std::int32_t) {
  if (taille != 0 || !ChercherClient(adresse)) return true;
  // A copy, since the handler may search the table or close the communication while it still reads
  // the record passed to it.
  const TypeClient serveur = ClientCourant(TableClientsPresents);
  if (SurDetectionServeurPresent) SurDetectionServeurPresent.Routine(SurDetectionServeurPresent.Donnee, adresse, serveur);
  return true;
}

bool TCommunicationUdpServeur::TraiterDemandeHost(const sockaddr_in& adresse, const TypeInfosEchange&, std::int32_t,
                                                  const std::uint8_t*, std::int32_t) {
  if (ChercherClient(adresse)) EnvoyerHostServeur(DestinataireDistant(ClientCourant(TableClientsPresents).IdentConnexion));
  return true;
}

bool TCommunicationUdpServeur::TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                                std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  // This side accepts a single size, with no older form as on the client.
  if (taille != std::int32_t(sizeof(TypeEnvoiHostClient)) || !ChercherClient(adresse)) return true;
  TypeEnvoiHostClient host;
  std::memcpy(&host, donnees, sizeof host);
  TypeClient& client = ClientCourant(TableClientsPresents);
  client.GenreProcess = donnees[offsetof(TypeEnvoiHostClient, GenreProcess)];
  // The name's length byte, up to the record's 40 characters (all within the record received).
  const std::uint8_t* nom = donnees + offsetof(TypeEnvoiHostClient, Nom);
  // A length byte of 200 gives a name of 40 characters; one of 12 gives 12.
  client.NomHote = std::string_view(reinterpret_cast<const char*>(nom + 1), std::min<std::size_t>(nom[0], 40));
  std::memcpy(&client.Version, donnees + offsetof(TypeEnvoiHostClient, Version), sizeof client.Version);
  // Stored before the handlers run, so that they find the new name and version in the table.
  XiModifier(TableClientsPresents);
  SignalerHostClient(origine.Numero, host);
  ChangementClients();
  return true;
}

bool TCommunicationUdpServeur::TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange&, std::int32_t,
                                                  const std::uint8_t*, std::int32_t) {
  if (ChercherClient(adresse)) OublierClient(true);
  return false;
}

bool TCommunicationUdpServeur::ActiverCommunication() {
  const auto moi = IdTrace(this);
  TTraceSimple::TracerFormat(
      TraceReseau(),
      "TCommunicationUdpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->",
      {moi, PortLocal, AdresseLocale}, 1);
  DetruireTable();
  CreerTable();
  const bool actif = TCommunicationUdp::ActiverCommunication();
  // Without a detection handler the answers would serve no purpose, so nothing is sent. The
  // request goes out once per activation, as the server arms no discovery timer. PortServeur must
  // be set first because EnvoyerTrame aims its broadcasts at it.
  if (actif && SurDetectionServeurPresent) {
    // The other servers of the network answer it.
    PortServeur = PortLocal;
    EnvoyerDemandePresence();
  }
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationUdpServeur(%x).ActiverCommunication () <---", {moi}, 1);
  return actif;
}

bool TCommunicationUdpServeur::DesactiverCommunication(TypeModeDeconnexionApplicatif cause) {
  // The clients are forgotten only after this, so their addresses are still in the table for what
  // the base class sends while closing.
  const bool resultat = TCommunicationUdp::DesactiverCommunication(cause);
  const bool avaitClients = NombreClients() > 0;
  while (TableClientsPresents && XiAccederAuPremier(TableClientsPresents, CLE_PRESENT_IDENT)) OublierClient(false);
  if (avaitClients) ChangementClients();
  return resultat;
}

std::vector<sockaddr_in> TCommunicationUdpServeur::AdressesDistants(const TypeInfosEchange& destinataire) {
  std::vector<sockaddr_in> adresses;
  if (!TableClientsPresents) return adresses;
  if (destinataire.Genre == 0) {
    for (const TypeClient& c : Lister(TableClientsPresents, CLE_PRESENT_ADRESSE, TypeClient{}))
      adresses.push_back(c.Adresse);
  } else {
    TypeClient cle{};
    cle.IdentConnexion = destinataire.Numero;
    TypeParcoursXi parcours;
    XiInitialiserParcours(parcours, TableClientsPresents, CLE_PRESENT_IDENT, &cle);
    TypeClient c;
    // The same check as on the client side: the walk may yield the next higher number when the one
    // asked for is absent.
    if (XiLireSuivant(parcours, &c) && c.IdentConnexion == destinataire.Numero) adresses.push_back(c.Adresse);
  }
  return adresses;
}

// Silence for the whole of kDureeVieDistant is treated like a disconnection, with the same
// notices. If the client is already gone, only its timer is left to stop.
void TCommunicationUdpServeur::DistantExpire(std::int32_t numero) {
  if (ChercherClientNumero(numero))
    OublierClient(true);
  else
    ArreterTimerDistant(numero);
}
