/*
 * Moves messages over TCP connections. Socket events enter through the callbacks that
 * BrancherSocket installs; received bytes collect in the connection's buffer, LireMessages works
 * through them, and the handlers registered in the constructor take the decoded payloads. Reading
 * is shared out: a connection with frames left waits in enAttente_ until a 0 ms timer runs
 * TraiterParts. Writing is gathered: small writes wait in aEnvoyer_ until the loop is about to
 * wait, large ones leave at once. Who a socket belongs to and what it may ask come from slots that
 * answer false here, so nothing is read or sent until DonneesConnexion finds a connection.
 */
#include "network/transport/CommunicationTcp.h"

#include <algorithm>
#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/TraceSimple.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TCommunicationTcp)

namespace {

// The three identifiers share one window, and the constructor's callback tells the timers apart by
// WParam alone, so they must stay distinct.
constexpr WPARAM kTimerInactivite = 1;
constexpr WPARAM kTimerParts = 2;         // 0 ms: the shares left waiting
constexpr WPARAM kTimerTramesFigees = 3;  // the check of unfinished frames
constexpr std::uint32_t kIntervalleTramesFigees = 1000;
constexpr std::int32_t kDelaiMessageErreur = 5000;

const char* CleErreur(net::TEvenementErreur evenement) {
  switch (evenement) {
    case net::TEvenementErreur::Generale: return "VclCommTcpErreurGenerale";
    case net::TEvenementErreur::Envoi: return "VclCommTcpErreurEnvoi";
    case net::TEvenementErreur::Lecture: return "VclCommTcpErreurLecture";
    case net::TEvenementErreur::Connexion: return "VclCommTcpErreurConnexion";
    case net::TEvenementErreur::Deconnexion: return "VclCommTcpErreurFermetureConnexion";
    case net::TEvenementErreur::Acceptation: return "VclCommTcpErreurAcceptationConnexion";
  }
  // Reached only by a value outside the enumeration. Leaving out a default case lets a compiler
  // warn when a new event has no key.
  return "VclCommTcpErreurInconnue";
}

// Copies instead of casting because the name sits at whatever offset the payload gives it, with no
// promise of alignment. It reads sizeof nom bytes without a check, so the caller must already know
// that the payload is long enough.
TypeNomOrdreReseau LireNomOrdre(const std::uint8_t* octets) {
  TypeNomOrdreReseau nom;
  std::memcpy(&nom, octets, sizeof nom);
  return nom;
}

}  // namespace

TCommunicationTcp::TCommunicationTcp(TVierge v) : TCommunicationIp(v) {}

// A null boucle falls back to the current thread's loop. If that is null too, no window or
// before-wait hook is created here: the timers stay off, and EcrireConnexion sends each write
// directly instead of gathering it.
TCommunicationTcp::TCommunicationTcp(TObject* proprietaire, TBoucleMessages* boucle)
    : TCommunicationIp(proprietaire), boucle_(boucle ? boucle : BoucleCourante()) {
  Protocole = 1;
  if (boucle_) {
    fenetre_ = boucle_->CreerFenetre([this](TMessage& m) {
      if (m.Msg != WM_TIMER) return;
      if (m.WParam == kTimerInactivite) SurTimerInactivite();
      if (m.WParam == kTimerParts) TraiterParts();
      if (m.WParam == kTimerTramesFigees) VerifierTramesFigees();
    });
    // The hook runs only when asked for; EcrireConnexion asks when the first entry joins an empty
    // aEnvoyer_.
    avantAttente_ = boucle_->AjouterAvantAttenteSurDemande([this] { EnvoyerRassembles(); });
  }
  // The figures 19, 140 and 133 equal the fixed header lengths that the matching handlers subtract
  // from taille. The handlers read those headers without testing the length themselves, so a
  // change of layout has to be made in both places. A request reply has no header, hence 0.
  EnregistrerMessage(CM_ENVOYER_REQUETE, "CM_ENVOYER_REQUETE", Methode<&TCommunicationTcp::SurEnvoyerRequete>(),
                     this, 19, -1);
  EnregistrerMessage(CM_REPONDRE_REQUETE, "CM_REPONDRE_REQUETE", Methode<&TCommunicationTcp::SurRepondreRequete>(),
                     this, 0, -1);
  EnregistrerMessage(CM_ENVOYER_OrdreReseau, "CM_ENVOYER_OrdreReseau",
                     Methode<&TCommunicationTcp::SurEnvoyerOrdreReseau>(), this, 140, -1);
  EnregistrerMessage(CM_REPONDRE_OrdreReseau, "CM_REPONDRE_OrdreReseau",
                     Methode<&TCommunicationTcp::SurRepondreOrdreReseau>(), this, 133, -1);
}

// Closes first, then removes the hook and the window, whose callbacks both hold this object's
// pointer. Last, it gives back the reference that each entry of aEnvoyer_ holds on its buffer;
// bytes still gathered there are not sent.
TCommunicationTcp::~TCommunicationTcp() {
  // Within a destructor a virtual call no longer reaches a derived override, and the qualified
  // name makes that plain. A derived class that needs its own closing work must do it in its own
  // destructor.
  if (Actif) TCommunicationTcp::DesactiverCommunication(MDA_Aucun);
  if (boucle_ && avantAttente_) boucle_->RetirerAvantAttente(avantAttente_);
  if (boucle_ && fenetre_) boucle_->DetruireFenetre(fenetre_);
  for (const TEnvoiRassemble& envoi : aEnvoyer_) {
    envoi.Buffer->EnvoiRassemble = false;
    envoi.Buffer->Liberer();
  }
}

// --- activation

bool TCommunicationTcp::ActiverCommunication() {
  TTraceSimple::TracerFormat(TraceReseau(),
                             "TCommunicationTcp(%x).ActiverCommunication (port local = \"%s\", adresse locale = "
                             "\"%s\") --->",
                             {IdTrace(this), PortLocal, AdresseLocale}, 1);
  const bool actif = TCommunicationIp::ActiverCommunication();
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcp(%x).ActiverCommunication () <---", {IdTrace(this)}, 1);
  return actif;
}

// The base class closes first and the timers are stopped afterwards, so that anything armed or
// queued by handlers during the close is undone as well. The two states ModeExclusif and
// TraitementLong are reset directly, without the signal and broadcast that the Changer methods
// would make.
bool TCommunicationTcp::DesactiverCommunication(TypeModeDeconnexionApplicatif cause) {
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcp(%x).DesactiverCommunication () --->", {IdTrace(this)},
                             1);
  const bool ferme = TCommunicationIp::DesactiverCommunication(cause);
  ArreterTimerInactivite();
  SurveillerTramesFigees(false);
  enAttente_.clear();
  if (boucle_ && fenetre_) boucle_->KillTimer(fenetre_, kTimerParts);
  ModeExclusif = false;
  TraitementLong = false;
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcp(%x).DesactiverCommunication () <---", {IdTrace(this)},
                             1);
  return ferme;
}

// --- the inactivity timer

void TCommunicationTcp::ArreterTimerInactivite() {
  // Only RelancerTimerInactivite sets the timer: one never armed costs no
  // search of the loop's timers at every socket event.
  if (timerArme_ && boucle_ && fenetre_) boucle_->KillTimer(fenetre_, kTimerInactivite);
  timerArme_ = false;
}

// Restarts the full interval by stopping the timer and setting it anew. The socket event methods
// stop it on entry and call this on the way out, so the time spent inside them does not count as
// inactivity.
void TCommunicationTcp::RelancerTimerInactivite() {
  ArreterTimerInactivite();
  // A closed communication has nothing to keep alive.
  if (!KeepSocketTcpAlive || !Actif || !boucle_ || !fenetre_) return;
  timerArme_ = boucle_->SetTimer(fenetre_, kTimerInactivite, kIntervalleInactivite);
}

// The expiry does nothing at this level; neither do the other empty slots below, which leave the
// reaction to a derived class.
void TCommunicationTcp::SurTimerInactivite() {}

void TCommunicationTcp::EnvoiTermine(net::TSocketTcp*) {}
std::int32_t TCommunicationTcp::TailleMessageMaximum(net::TSocketTcp*) { return kTailleMaximumTrame; }
net::TSocketTcp* TCommunicationTcp::SocketConnexion(std::int32_t) { return nullptr; }
void TCommunicationTcp::ApresLecture(std::int32_t, const sockaddr_in&, const TBilanLecture&) {}
void TCommunicationTcp::VerifierTramesFigees() {}

// Without a loop there is no clock, and 0 is returned; DerniereCroissance then receives 0 as well.
std::int64_t TCommunicationTcp::Maintenant() const { return boucle_ ? boucle_->HorlogeBoucle().Maintenant() : 0; }

// Turns on or off the repeating timer that leads to VerifierTramesFigees. Closing the
// communication turns it off, so it has to be asked for again after a new activation.
void TCommunicationTcp::SurveillerTramesFigees(bool active) {
  if (!boucle_ || !fenetre_) return;
  if (active)
    boucle_->SetTimer(fenetre_, kTimerTramesFigees, kIntervalleTramesFigees);
  else
    boucle_->KillTimer(fenetre_, kTimerTramesFigees);
}

// --- base behaviour of the slots

void TCommunicationTcp::SignalerModeExclusif(std::int32_t numero, bool valeur, const String& infosDemandeur,
                                             std::int32_t identDemandeur, TypeActionExclusive action, bool valider,
                                             TypeGenreProcess genre) {
  if (SurChangementModeExclusif)
    SurChangementModeExclusif.Routine(SurChangementModeExclusif.Donnee, this, valeur, genre, numero, valider, action,
                                      identDemandeur, infosDemandeur);
}

void TCommunicationTcp::DiffuserModeExclusif(const TypeInfosEchange&, bool, const String&, std::int32_t,
                                             TypeActionExclusive, bool, TypeGenreProcess) {}

// Calls the local handler, if one is set, and sends nothing; DiffuserVerrou is the step meant for
// the other side. The mode and long-treatment pairs split the work in the same way.
void TCommunicationTcp::SignalerVerrou(std::int32_t numero, bool valeur, TypeGenreProcess genre) {
  if (SurChangementVerrouModeExclusif)
    SurChangementVerrouModeExclusif.Routine(SurChangementVerrouModeExclusif.Donnee, this, valeur, genre, numero);
}

void TCommunicationTcp::DiffuserVerrou(const TypeInfosEchange&, bool, TypeGenreProcess) {}

void TCommunicationTcp::SignalerTraitementLong(std::int32_t numero, bool valeur, TypeGenreProcess genre) {
  if (SurChangementTraitementLong)
    SurChangementTraitementLong.Routine(SurChangementTraitementLong.Donnee, this, valeur, genre, numero);
}

void TCommunicationTcp::DiffuserTraitementLong(const TypeInfosEchange&, bool, TypeGenreProcess) {}

// These defaults refuse. A false here makes TraiterReception and EcrireSocket return without
// touching data, and a false from RequeteAutorisee gets the caller a one-byte refusal.
bool TCommunicationTcp::DonneesConnexion(net::TSocketTcp*, TypeSensConnexion, TDonneesConnexion&) { return false; }
bool TCommunicationTcp::RequeteAutorisee(std::int32_t, std::uint32_t) { return false; }
bool TCommunicationTcp::OrdreReseauAutorise(std::int32_t, const TypeNomOrdreReseau&) { return false; }
void TCommunicationTcp::ConnexionSocket(net::TSocketTcp*) {}
void TCommunicationTcp::DeconnexionSocket(net::TSocketTcp*) {}
void TCommunicationTcp::FermerConnexion(net::TSocketTcp*, TypeModeDeconnexionApplicatif) {}
bool TCommunicationTcp::LireReglagesCryptage(net::TSocketTcp*, TypeReglageCryptage&, TypeReglageCryptage&) {
  return false;
}
void TCommunicationTcp::EcrireReglagesCryptage(net::TSocketTcp*, const TypeReglageCryptage&,
                                               const TypeReglageCryptage&) {}
void TCommunicationTcp::CreerStreamReception(std::int32_t) {}
bool TCommunicationTcp::LireStreamReception(std::int32_t, TEtatStream&) { return false; }
void TCommunicationTcp::EcrireStreamReception(std::int32_t, const TEtatStream&) {}
void TCommunicationTcp::LibererStreamReception(std::int32_t) {}
void TCommunicationTcp::CreerStreamEmission(std::int32_t) {}
bool TCommunicationTcp::LireStreamEmission(std::int32_t, TEtatStream&) { return false; }
void TCommunicationTcp::EcrireStreamEmission(std::int32_t, const TEtatStream&) {}
void TCommunicationTcp::LibererStreamEmission(std::int32_t) {}
void TCommunicationTcp::DebuterReceptionStream() {}
void TCommunicationTcp::TerminerReceptionStream() {}

// --- shared states

bool TCommunicationTcp::ChangerModeExclusif(bool valeur, TypeGenreProcess genre, std::int32_t connexion) {
  bool change;
  TypeInfosEchange destinataire;
  if (genre == GP_Serveur) {
    change = AffecterModeExclusifServeur(valeur);
    destinataire = DestinataireChangement(connexion);
  } else if (genre == GP_Client) {
    change = AffecterModeExclusifClient(valeur, connexion);
    destinataire = DestinataireConnexion(connexion);
  } else {
    return false;
  }
  if (change) {
    // The requester's text is copied before the local handler runs, so the broadcast carries the
    // same text even if that handler changes InfosDemandeur. The other requester fields are read
    // again for the broadcast.
    const String infos = InfosDemandeur.Chaine();
    SignalerModeExclusif(destinataire.Numero, valeur, infos, IdentDemandeur, ActionDemandeur, ValiderModeExclusif,
                         genre);
    DiffuserModeExclusif(destinataire, valeur, infos, IdentDemandeur, ActionDemandeur, ValiderModeExclusif, genre);
  }
  return change;
}

// Same course as ChangerModeExclusif, for the lock and without the requester's details.
bool TCommunicationTcp::ChangerVerrouModeExclusif(bool valeur, TypeGenreProcess genre, std::int32_t connexion) {
  bool change;
  TypeInfosEchange destinataire;
  if (genre == GP_Serveur) {
    change = AffecterVerrouServeur(valeur);
    destinataire = DestinataireChangement(connexion);
  } else if (genre == GP_Client) {
    change = AffecterVerrouClient(valeur, connexion);
    // Connection 0 stands for no particular connection here and takes the default addressee. The
    // client branches of the other two Changer methods have no such case and look up the
    // connection as given.
    destinataire = connexion == 0 ? DestinataireParDefaut() : DestinataireConnexion(connexion);
  } else {
    return false;
  }
  if (change) {
    SignalerVerrou(destinataire.Numero, valeur, genre);
    DiffuserVerrou(destinataire, valeur, genre);
  }
  return change;
}

// Same course again for the long-treatment state: assign, and only on a change signal locally,
// then broadcast.
bool TCommunicationTcp::ChangerTraitementLong(bool valeur, TypeGenreProcess genre, std::int32_t connexion) {
  bool change;
  TypeInfosEchange destinataire;
  if (genre == GP_Serveur) {
    change = AffecterTraitementLongServeur(valeur);
    destinataire = DestinataireChangement(connexion);
  } else if (genre == GP_Client) {
    change = AffecterTraitementLongClient(valeur, connexion);
    destinataire = DestinataireConnexion(connexion);
  } else {
    return false;
  }
  if (change) {
    SignalerTraitementLong(destinataire.Numero, valeur, genre);
    DiffuserTraitementLong(destinataire, valeur, genre);
  }
  return change;
}

// --- sockets

void TCommunicationTcp::BrancherSocket(net::TSocketTcp& socket) {
  socket.SurConnexion = [this](net::TSocketTcp& s) { ConnexionSocket(&s); };
  socket.SurLecture = [this](net::TSocketTcp& s) { LectureSocket(s); };
  socket.SurEcriture = [this](net::TSocketTcp& s) { EcritureSocket(s); };
  socket.SurDeconnexion = [this](net::TSocketTcp& s) {
    // What the peer sent before it left is still handled, whatever share it
    // had left.
    TDonneesConnexion donnees;
    // Frames already received are waiting only if the connection is queued for a share. This has
    // to run before DeconnexionSocket, since TraiterReception still needs DonneesConnexion to find
    // the connection.
    if (Actif && DonneesConnexion(&s, SensReception, donnees) && EnAttenteDePart(donnees.Numero)) {
      const TPartLecture part = LimitesReception.Part;
      // The share is replaced by a default one for this single pass, then put back, because
      // LimitesReception serves the other connections too.
      LimitesReception.Part = TPartLecture{};
      TraiterReception(s, false);
      LimitesReception.Part = part;
    }
    DeconnexionSocket(&s);
  };
  socket.SurErreur = [this](net::TSocketTcp& s, net::TEvenementErreur e, int code) {
    TraiterErreurSocket(&s, e, code);
  };
}

// A read event takes new bytes from the socket; TraiterParts and the disconnection callback pass
// false and work only on bytes already in the buffer.
void TCommunicationTcp::LectureSocket(net::TSocketTcp& socket) { TraiterReception(socket, true); }

bool TCommunicationTcp::EnAttenteDePart(std::int32_t connexion) const {
  return std::find(enAttente_.begin(), enAttente_.end(), connexion) != enAttente_.end();
}

// Runs one share of reading for one connection: optionally receive, take the connection off the
// waiting list, handle messages up to the share, and queue it again if frames remain. Because the
// entry is removed before it can be added back, a connection number appears at most once in
// enAttente_.
void TCommunicationTcp::TraiterReception(net::TSocketTcp& socket, bool recevoir) {
  ArreterTimerInactivite();
  TDonneesConnexion donnees;
  if (!DonneesConnexion(&socket, SensReception, donnees) || !donnees.Buffer) {
    RelancerTimerInactivite();
    return;
  }
  // The address is copied now because it is still needed for LireMessages and ApresLecture, when
  // the socket may no longer exist.
  const sockaddr_in adresse = socket.AdresseDistante();
  if (!AdresseAutorisee(&socket, adresse)) return;
  // The buffer outlives a handler that removes its connection; the socket
  // may not, and is not touched once the messages are being handled.
  TBufferDynamique* buffer = donnees.Buffer;
  buffer->Referencer();
  // DerniereCroissance moves only when bytes really arrived. A pass over bytes already buffered
  // leaves it alone, so it dates the last growth and not the last handling.
  if (recevoir && buffer->RecevoirDe(socket) > 0) buffer->DerniereCroissance = Maintenant();
  RelancerTimerInactivite();
  const std::int32_t connexion = donnees.Numero;
  const auto attente = std::find(enAttente_.begin(), enAttente_.end(), connexion);
  if (attente != enAttente_.end()) enAttente_.erase(attente);
  // The connection's state is looked up by the socket's address, never
  // through it: a handler may have closed the connection.
  const TBilanLecture bilan = LireMessages(
      *buffer, adresse,
      [this, s = &socket](TEtatReception& etat) {
        // A false return tells LireMessages that the connection can no longer be found. The
        // pointer s serves as the key for the lookup; the settings are fetched through it anew at
        // each call, so a change made by a handler is seen.
        TypeReglageCryptage envoi;
        if (!LireReglagesCryptage(s, envoi, etat.Reglage)) return false;
        etat.TailleMaximum = TailleMessageMaximum(s);
        return true;
      },
      LimitesReception.Part);
  // Actif is tested again because a handler may have closed the communication, which empties the
  // list. EnAttenteDePart is tested again because a handler may have run this method for the same
  // connection in the meantime.
  if (bilan.Reste && Actif && !EnAttenteDePart(connexion)) {
    enAttente_.push_back(connexion);
    if (boucle_ && fenetre_) boucle_->SetTimer(fenetre_, kTimerParts, 0);
  }
  ApresLecture(connexion, adresse, bilan);
  buffer->Liberer();
}

void TCommunicationTcp::TraiterParts() {
  // Each waiting connection gets one share; one that still has frames left
  // queues again behind the others.
  std::vector<std::int32_t> servies;
  // The list is swapped out so that connections queued again during the loop land in a fresh list
  // and wait for the next tick. With 4, 7 and 9 waiting and 4 still holding frames, the pass
  // serves 4, 7, 9 and leaves just 4 for the next one.
  servies.swap(enAttente_);
  for (std::int32_t connexion : servies) {
    if (!Actif) break;
    // The list holds numbers, not pointers, so a connection closed since it was queued can simply
    // fail the lookup and be passed over.
    if (net::TSocketTcp* socket = SocketConnexion(connexion)) TraiterReception(*socket, false);
  }
  // The timer repeats until it is killed, so it is stopped once no connection waits.
  // TraiterReception sets it again when needed.
  if (enAttente_.empty() && boucle_ && fenetre_) boucle_->KillTimer(fenetre_, kTimerParts);
}

namespace {

// A write this large leaves at once: gathering it with others saves nothing.
constexpr std::size_t kTailleRassemblee = 64 * 1024;
// The most one send hands the socket.
constexpr std::size_t kTailleBlocEnvoi = 256 * 1024;

}  // namespace

// Continues a send that the socket could not take whole. Once the buffer is empty, EnvoiTermine is
// told, even when this event found nothing to send.
void TCommunicationTcp::EcritureSocket(net::TSocketTcp& socket) {
  ArreterTimerInactivite();
  TDonneesConnexion donnees;
  if (DonneesConnexion(&socket, SensEnvoi, donnees) && donnees.Buffer) {
    // A failed send keeps what waits: the error event reports the failure.
    donnees.Buffer->EnvoyerEnBlocsVers(socket, kTailleBlocEnvoi);
    // The connection may be gone after this: it is not touched again.
    if (donnees.Buffer->EstVide()) EnvoiTermine(&socket);
  }
  RelancerTimerInactivite();
}

// Looks up the send buffer and checks the socket before handing over to EcrireConnexion, which
// relies on both being present.
void TCommunicationTcp::EcrireSocket(net::TSocketTcp* socket, const std::uint8_t* octets, std::size_t n) {
  ArreterTimerInactivite();
  TDonneesConnexion donnees;
  // Bytes for a socket that is not connected are lost, as a send would lose them.
  if (!socket || !DonneesConnexion(socket, SensEnvoi, donnees) || !donnees.Buffer || socket->Handle() < 0 ||
      !socket->Connecte()) {
    RelancerTimerInactivite();
    return;
  }
  EcrireConnexion(socket, *donnees.Buffer, octets, n);
  RelancerTimerInactivite();
}

// Appends first, then decides how the bytes leave, so order is kept: a large write takes along
// whatever small ones were waiting before it. For example, 100 bytes on an empty buffer are
// gathered, and a following write of 65536 bytes sends all 65636 at once. The list entry then
// stays, and EnvoyerRassemble finds the buffer empty and only releases it.
void TCommunicationTcp::EcrireConnexion(net::TSocketTcp* socket, TBufferDynamique& attente, const std::uint8_t* octets,
                                        std::size_t n) {
  // The buffer is the connection's: it outlives a send, whatever the send does.
  attente.Referencer();
  // Noted before the append. A buffer that already held bytes and is not marked as gathered is in
  // the middle of a partial send: its remainder leaves through EcritureSocket, and the new bytes
  // follow there without joining the list.
  const bool vide = attente.EstVide();
  attente.Ajouter(octets, n);
  if (n >= kTailleRassemblee || !avantAttente_)
    EnvoyerEnAttente(socket);
  else if (vide && !attente.EnvoiRassemble) {
    // The hook is requested once per list, on its first entry. The pointer boucle_ needs no test,
    // as avantAttente_ is only obtained from an existing loop.
    if (aEnvoyer_.empty()) boucle_->DemanderAvantAttente(avantAttente_);
    // This second reference belongs to the list entry and is given back by EnvoyerRassemble or the
    // destructor. The flag keeps a buffer from being listed twice.
    attente.Referencer();
    attente.EnvoiRassemble = true;
    aEnvoyer_.push_back({socket, &attente});
  }
  // Bounds what a slow peer can make this side store: past kTailleMaximumTrame waiting bytes the
  // connection is closed. The result is read before the reference is released, since the buffer
  // may disappear with it.
  const bool deborde = attente.Disponible() > std::size_t(kTailleMaximumTrame);
  attente.Liberer();
  // The socket may be gone after this: it is not touched again.
  if (deborde) FermerConnexion(socket, MDA_Aucun);
}

// Sends what waits in the socket's own buffer, in blocks of at most kTailleBlocEnvoi. An unknown
// socket or an empty buffer ends it quietly.
void TCommunicationTcp::EnvoyerEnAttente(net::TSocketTcp* socket) {
  TDonneesConnexion donnees;
  if (!socket || !DonneesConnexion(socket, SensEnvoi, donnees) || !donnees.Buffer || donnees.Buffer->EstVide()) return;
  TBufferDynamique& attente = *donnees.Buffer;
  // A failed send loses what waits; the error event reports the failure.
  if (socket->Handle() < 0 || !socket->Connecte() || !attente.EnvoyerEnBlocsVers(*socket, kTailleBlocEnvoi))
    attente.Vider();
}

// Tells whether the socket pointer still leads to this very buffer. The list entry's reference
// keeps the buffer alive, so its address cannot have been reused: a new connection whose socket
// took the old address has another buffer and does not match.
bool TCommunicationTcp::BufferEnvoiActuel(net::TSocketTcp* socket, TBufferDynamique* buffer) {
  TDonneesConnexion donnees;
  return DonneesConnexion(socket, SensEnvoi, donnees) && donnees.Buffer == buffer;
}

// Finishes one list entry and releases its reference on every path. The socket pointer is followed
// only after BufferEnvoiActuel has confirmed the pair, since the connection may have closed while
// the entry waited.
void TCommunicationTcp::EnvoyerRassemble(const TEnvoiRassemble& envoi) {
  TBufferDynamique& attente = *envoi.Buffer;
  // Cleared before the send, so that a write made by a handler during the send can list the buffer
  // again.
  attente.EnvoiRassemble = false;
  if (!attente.EstVide() && BufferEnvoiActuel(envoi.Socket, &attente)) {
    net::TSocketTcp& socket = *envoi.Socket;
    // A failed send loses what waits; the error event reports the failure.
    if (socket.Handle() < 0 || !socket.Connecte() || !attente.EnvoyerEnBlocsVers(socket, kTailleBlocEnvoi))
      attente.Vider();
  }
  attente.Liberer();
}

void TCommunicationTcp::EnvoyerRassembles() {
  if (aEnvoyer_.empty()) return;
  std::vector<TEnvoiRassemble> envois;
  envois.swap(aEnvoyer_);
  // A send may close a connection, whose handler may write to others: they
  // join the next list. Each pass starts one connection further, so that a
  // broadcast leaves no connection always last.
  const std::size_t debut = rotation_++ % envois.size();
  for (std::size_t k = 0; k < envois.size(); ++k) EnvoyerRassemble(envois[(debut + k) % envois.size()]);
  // Hands the emptied vector back so that its storage serves the next round. If handlers already
  // filled a new list, that list is kept and the old storage is freed.
  if (aEnvoyer_.empty()) {
    envois.clear();
    aEnvoyer_.swap(envois);
  }
}

String TCommunicationTcp::NomDistant(const sockaddr_in& adresse) const {
  return ResolutionNomsDistants ? net::NomHoteInverse(adresse.sin_addr) : TexteAdresse(adresse);
}

String TCommunicationTcp::TexteErreurSocket(net::TEvenementErreur evenement, const sockaddr_in& adresse) const {
  const String texteEvenement = Traduire(CleErreur(evenement), 0);
  return Format(Traduire("VclCommTcpErreurReseauFormat", 0), {texteEvenement, NomDistant(adresse)}) + "\r\n" +
         Traduire("VclTcpIpV", 0);
}

// Records the error, then leaves everything to SurErreurSocket if it is set: in that case the
// closing and the message below are skipped, and the handler has to see to them.
void TCommunicationTcp::TraiterErreurSocket(net::TSocketTcp* socket, net::TEvenementErreur evenement, int code) {
  CodeErreur = code;
  ErreurEvenement = evenement;
  if (SurErreurSocket) {
    SurErreurSocket.Routine(SurErreurSocket.Donnee, this, socket, evenement, code);
    return;
  }
  // Read before the socket is closed, for use in the message; a missing socket gives a zeroed
  // address.
  const sockaddr_in adresse = socket ? socket->AdresseDistante() : sockaddr_in{};
  // A send error leaves the socket open; the other events close it. A disconnection error stops
  // after that, without a message.
  if (evenement != net::TEvenementErreur::Envoi && socket) socket->Fermer();
  if (evenement == net::TEvenementErreur::Deconnexion) return;
  // A connection that could not be made closes its side, as a lost one does:
  // a client left active without a connection could never be opened again.
  if (evenement == net::TEvenementErreur::Connexion && socket) FermerConnexion(socket, MDA_Aucun);
  AfficherMessageAvecDelai(TexteErreurSocket(evenement, adresse), String(), kDelaiMessageErreur);
}

// --- messages

bool TCommunicationTcp::SurEnvoyerRequete(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                          std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  const auto requete = LirePetitBoutiste<std::uint32_t>(donnees + 2);
  const auto valeur = LirePetitBoutiste<std::uint32_t>(donnees + 11);
  const auto n = LirePetitBoutiste<std::uint32_t>(donnees + 15);
  // The declared length is checked against what arrived: a payload of 25 bytes leaves room for 6,
  // so n = 7 is reported as a fault and the data is not read.
  if (n > std::uint32_t(taille - 19)) {
    SignalerFaute(adresse);
    return true;
  }
  const std::int32_t numero = origine.Numero;
  if (RequeteAutorisee(numero, requete)) {
    if (ExecuterRequete)
      ExecuterRequete.Routine(ExecuterRequete.Donnee, this, numero, requete, valeur, n ? donnees + 19 : nullptr, n);
  } else {
    // A refusal is a reply of a single zero byte, sent back to the connection the request came
    // from.
    const std::uint8_t refus = 0;
    EnvoyerReponseRequete(TypeInfosEchange{numero, 2}, std::span<const std::uint8_t>(&refus, 1));
  }
  return true;
}

// The reply is passed on whole, since it carries no length field of its own.
bool TCommunicationTcp::SurRepondreRequete(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                           const std::uint8_t* donnees, std::int32_t) {
  if (OnReceptionReponseRequete)
    OnReceptionReponseRequete.Routine(OnReceptionReponseRequete.Donnee, origine.Numero, donnees, taille);
  return true;
}

// The name starts at offset 7, the data length is at 136 and the data starts at 140. Unlike a
// refused request, an order that is not allowed is dropped without a reply.
bool TCommunicationTcp::SurEnvoyerOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                              std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  const auto n = LirePetitBoutiste<std::uint32_t>(donnees + 136);
  if (n > std::uint32_t(taille - 140)) {
    SignalerFaute(adresse);
    return true;
  }
  const TypeNomOrdreReseau nom = LireNomOrdre(donnees + 7);
  if (OrdreReseauAutorise(origine.Numero, nom) && ExecuterOrdreReseau)
    ExecuterOrdreReseau.Routine(ExecuterOrdreReseau.Donnee, this, origine, nom, n ? donnees + 140 : nullptr, n);
  return true;
}

// Reads what EnvoyerReponseOrdreReseau writes: name at 0, length at 129, data from 133. There is
// no permission test on replies. Empty data reaches the handler as a null pointer with n at 0.
bool TCommunicationTcp::SurRepondreOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                               std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  const auto n = LirePetitBoutiste<std::uint32_t>(donnees + 129);
  if (n > std::uint32_t(taille - 133)) {
    SignalerFaute(adresse);
    return true;
  }
  const TypeNomOrdreReseau nom = LireNomOrdre(donnees);
  if (OnReceptionReponseOrdre)
    OnReceptionReponseOrdre.Routine(OnReceptionReponseOrdre.Donnee, origine, nom, n ? donnees + 133 : nullptr, n);
  return true;
}

bool TCommunicationTcp::TraiterDeconnexion(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                           const std::uint8_t* donnees, std::int32_t) {
  // Only a payload of exactly the record's size is read: the mode in byte 0 and the date from byte
  // 8. Any other size is ignored. The method returns false in each case, unlike the request and
  // order handlers, which return true.
  if (taille == sizeof(TypeDeconnexion) && OnDeconnexionApplicatif)
    OnDeconnexionApplicatif.Routine(OnDeconnexionApplicatif.Donnee, this, origine.Numero,
                                    TypeModeDeconnexionApplicatif(donnees[0]),
                                    LirePetitBoutiste<TDateTime>(donnees + 8));
  return false;
}

// --- send operations

void TCommunicationTcp::EnvoyerReponseRequete(const TypeInfosEchange& destinataire,
                                              std::span<const std::uint8_t> reponse) {
  EnvoyerOrdre(destinataire, CM_REPONDRE_REQUETE, std::int32_t(reponse.size()), reponse.data());
}

// Builds header and data in one zeroed block, so unused header bytes are sent as zeros. A reply of
// 10 bytes gives a block of 143 with 10 written at offset 129, and the receiver's check 143 - 133
// matches it. An empty reply still sends the 133 header bytes.
void TCommunicationTcp::EnvoyerReponseOrdreReseau(const TypeInfosEchange& destinataire, const String& nomOrdre,
                                                  std::span<const std::uint8_t> reponse) {
  std::vector<std::uint8_t> d(133 + reponse.size(), 0);
  TypeNomOrdreReseau nom;
  nom = nomOrdre;
  std::memcpy(d.data(), &nom, sizeof nom);
  EcrirePetitBoutiste<std::uint32_t>(d.data() + 129, std::uint32_t(reponse.size()));
  if (!reponse.empty()) std::memcpy(d.data() + 133, reponse.data(), reponse.size());
  EnvoyerOrdre(destinataire, CM_REPONDRE_OrdreReseau, std::int32_t(d.size()), d.data());
}

// Sends command 0 without a payload, so only the frame itself travels.
void TCommunicationTcp::EnvoyerMessageVide(std::int32_t connexion) { EnvoyerOrdre(DestinataireConnexion(connexion), 0); }

// Sends the record at its full fixed size, however short the text inside is.
void TCommunicationTcp::EnvoyerMessageTexte(const TypeInfosEchange& destinataire, const TypeMessageStr& message) {
  EnvoyerOrdre(destinataire, CM_ENVOYER_MESSAGE, sizeof message, &message);
}

void TCommunicationTcp::EnvoyerProfilServeur(const TypeInfosEchange& destinataire,
                                             std::span<const std::uint8_t, kTailleProfilServeur> profil) {
  EnvoyerOrdre(destinataire, CM_ENVOYER_PROFIL_SRV, std::int32_t(profil.size()), profil.data());
}

void TCommunicationTcp::TerminerEnvoiProfilsServeurs(const TypeInfosEchange& destinataire) {
  EnvoyerOrdre(destinataire, CM_FIN_ENVOI_PROFILS_SRV);
}

void TCommunicationTcp::EnvoyerGroupeUtilisateurs(const TypeInfosEchange& destinataire,
                                                  std::span<const std::uint8_t> groupe) {
  EnvoyerOrdre(destinataire, CM_ENVOYER_PROFIL_UTIL, std::int32_t(groupe.size()), groupe.data());
}

void TCommunicationTcp::EnvoyerUtilisateur(const TypeInfosEchange& destinataire,
                                           std::span<const std::uint8_t> utilisateur) {
  EnvoyerOrdre(destinataire, CM_ENVOYER_UTILISATEUR, std::int32_t(utilisateur.size()), utilisateur.data());
}

void TCommunicationTcp::EnvoyerAffectation(const TypeInfosEchange& destinataire,
                                           std::span<const std::uint8_t, kTailleAffectation> affectation) {
  EnvoyerOrdre(destinataire, CM_ENVOYER_AFFECTATION_UTIL, std::int32_t(affectation.size()), affectation.data());
}

void TCommunicationTcp::TerminerEnvoiInfosUtilisateurs(const TypeInfosEchange& destinataire) {
  EnvoyerOrdre(destinataire, CM_FIN_ENVOI_INFOS_UTILISATEURS);
}

// Five packed bytes: the result, then the identifier in little-endian order at offset 1. It is
// written bytewise because that offset is not aligned for a 32-bit integer.
void TCommunicationTcp::RepondreOrdreUtilisateur(const TypeInfosEchange& destinataire, std::uint8_t resultat,
                                                 std::int32_t identifiant) {
  std::uint8_t d[5];
  d[0] = resultat;
  EcrirePetitBoutiste<std::int32_t>(d + 1, identifiant);
  EnvoyerOrdre(destinataire, CM_REPONDRE_ORDRE_UTIL, sizeof d, d);
}

void TCommunicationTcp::DemanderStream(const TypeInfosEchange& destinataire, TypeGenreStream genre) {
  const std::uint8_t d = genre;
  EnvoyerOrdre(destinataire, CM_DEMANDER_STREAM, 1, &d);
}

// The kind is in byte 0, bytes 1 to 3 stay zero, and the size follows from byte 4 in little-endian
// order: a size of 300 gives 2C 01 00 00.
void TCommunicationTcp::SignalerStreamPret(const TypeInfosEchange& destinataire, TypeGenreStream genre,
                                           std::int32_t taille) {
  std::uint8_t d[8] = {};
  d[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(d + 4, taille);
  EnvoyerOrdre(destinataire, CM_STREAM_PRET, sizeof d, d);
}

void TCommunicationTcp::SignalerStreamRefuse(const TypeInfosEchange& destinataire, TypeGenreStream genre) {
  std::uint8_t d[8] = {};
  d[0] = genre;
  EnvoyerOrdre(destinataire, CM_STREAM_REFUSE, sizeof d, d);
}

// Asks for the piece that starts at position. The requested count is fixed at
// kTailleMorceauStream, the same limit EnvoyerStream applies to what it is asked for.
void TCommunicationTcp::DemanderStreamSuivant(const TypeInfosEchange& destinataire, TypeGenreStream genre,
                                              std::int32_t position) {
  std::uint8_t d[12] = {};
  d[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(d + 4, position);
  EcrirePetitBoutiste<std::int32_t>(d + 8, kTailleMorceauStream);
  EnvoyerOrdre(destinataire, CM_DEMANDER_STREAM_SUIVANT, sizeof d, d);
}

// Reads one piece from the stream and sends it. The count is clamped to 0..kTailleMorceauStream
// before the read, so a count received from the peer cannot overrun Donnees, and a failed read
// with a negative result becomes an empty piece. Seek moves the caller's stream and its position
// is not restored.
void TCommunicationTcp::EnvoyerStream(const TypeInfosEchange& destinataire, TypeGenreStream genre,
                                      std::int32_t nombre, std::int32_t position, TStream& stream) {
  auto piece = std::make_unique<TypeEnvoiStream>();
  piece->Genre = genre;
  stream.Seek(position, TSeekOrigin::soBeginning);
  const std::int32_t demande = std::clamp(nombre, 0, kTailleMorceauStream);
  piece->Nombre = std::max(stream.Read(piece->Donnees, demande), 0);
  EnvoyerStream(destinataire, *piece);
}

// The record goes out at full size even for a short last piece, so the receiver must go by Nombre
// to know how many bytes count.
void TCommunicationTcp::EnvoyerStream(const TypeInfosEchange& destinataire, const TypeEnvoiStream& piece) {
  EnvoyerOrdre(destinataire, CM_ENVOYER_STREAM, sizeof piece, &piece);
}

void TCommunicationTcp::SignalerStreamBienRecu(const TypeInfosEchange& destinataire, std::uint8_t octet) {
  EnvoyerOrdre(destinataire, CM_STREAM_BIEN_RECU, 1, &octet);
}

// --- identification exchange

void TCommunicationTcp::DemanderIdentification(std::int32_t connexion, const String& code, const String& nom) {
  PositionsIdentification = TirerPositionsDefi();
  const auto bloc = ConstruireDemandeIdentification(PositionsIdentification, code, nom);
  EnvoyerOrdre(DestinataireConnexion(connexion), CM_DEMANDER_IDENTIFICATION, std::int32_t(bloc.size()), bloc.data());
}

void TCommunicationTcp::DemanderAuthentification(std::int32_t connexion, const std::array<std::uint8_t, 32>& melange,
                                                 const String& texte1, const String& texte2, const String& texte3,
                                                 const String& code) {
  const auto bloc =
      ConstruireDemandeAuthentification(melange, code, texte1, texte2, texte3, AleatoireAuthentification);
  EnvoyerOrdre(DestinataireConnexion(connexion), CM_DEMANDER_AUTHENTIFICATION, std::int32_t(bloc.size()),
               bloc.data());
}

// Forwards a block that is already built and leaves PositionsIdentification untouched, so relaying
// does not disturb a request this object made itself.
void TCommunicationTcp::RelayerIdentification(std::int32_t connexion, std::span<const std::uint8_t> octets) {
  EnvoyerOrdre(DestinataireConnexion(connexion), CM_DEMANDER_IDENTIFICATION, std::int32_t(octets.size()),
               octets.data());
}

// Same for the authentication block: the bytes are sent as given, without drawing on
// AleatoireAuthentification.
void TCommunicationTcp::RelayerAuthentification(std::int32_t connexion, std::span<const std::uint8_t> octets) {
  EnvoyerOrdre(DestinataireConnexion(connexion), CM_DEMANDER_AUTHENTIFICATION, std::int32_t(octets.size()),
               octets.data());
}
