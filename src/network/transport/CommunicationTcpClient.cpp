/*
 * Runs the client end of one TCP link: it opens the socket, learns its number from the server,
 * exchanges host and version records, and turns requests into either plain sends or sends that
 * wait for their answer. Outgoing frames pass through EnvoyerTrame, which ciphers them with the
 * sending settings before the socket write. Incoming messages reach the handlers registered in the
 * constructor; these store the answer in fields and then call ReponseRecue or ReponseEchouee.
 * Waiting blocks no thread primitive: Attendre keeps running the message loop, so handlers, and
 * even further waits, run inside a waiting call. Closing resets settings and buffers and fails a
 * pending wait.
 */
#include "network/transport/CommunicationTcpClient.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <utility>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/IPAddress.h"
#include "network/transport/TraceSimple.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TCommunicationTcpClient)

namespace {

// One fixed identifier is enough because each wait creates its own window for its timer.
constexpr WPARAM kTimerAttente = 1;


// An all-zero version stands for "not fetched yet", which is the test LireVersionServeur uses to
// decide whether to ask the server. One non-zero part is enough to count as known: 0.0.1 is a
// version, 0.0.0 is not.
bool VersionNulle(const TypeVersion& v) { return v.Partie1 == 0 && v.Partie2 == 0 && v.Partie3 == 0; }

}  // namespace

// This form allocates no buffers and registers no messages, so both buffer pointers stay null; the
// destructor tests them for that reason.
TCommunicationTcpClient::TCommunicationTcpClient(TVierge v) : TCommunicationTcp(v) {}

TCommunicationTcpClient::TCommunicationTcpClient(TObject* proprietaire, TBoucleMessages* boucle)
    : TCommunicationTcp(proprietaire, boucle),
      BufferEnvoi(new TBufferDynamique),
      BufferReception(new TBufferDynamique) {
  EnregistrerMessage(CM_ENVOYER_INFOS_VERSION, "CM_ENVOYER_INFOS_VERSION",
                     Methode<&TCommunicationTcpClient::SurEnvoyerInfosVersion>(), this, sizeof(TypeVersion),
                     sizeof(TypeVersion));
  // The 8 bytes are two 32-bit integers, read at offsets 0 and 4 by the handler.
  EnregistrerMessage(CM_ENVOYER_IDENT_CONNEXION, "CM_ENVOYER_IDENT_CONNEXION",
                     Methode<&TCommunicationTcpClient::SurEnvoyerIdentConnexion>(), this, 8, 8);
  // Start and end of a request share one handler, which tells them apart by the message code.
  EnregistrerMessage(CM_DEBUT_REQUETE, "CM_DEBUT_REQUETE", Methode<&TCommunicationTcpClient::SurDebutFinRequete>(),
                     this, 0, 0);
  EnregistrerMessage(CM_FIN_REQUETE, "CM_FIN_REQUETE", Methode<&TCommunicationTcpClient::SurDebutFinRequete>(), this,
                     0, 0);
  // The 5 bytes are one result byte followed by a 32-bit identifier.
  EnregistrerMessage(CM_REPONDRE_ORDRE_UTIL, "CM_REPONDRE_ORDRE_UTIL",
                     Methode<&TCommunicationTcpClient::SurRepondreOrdreUtil>(), this, 5, 5);
  EnregistrerMessage(CM_REPONDRE_TRAITEMENT_LONG, "CM_REPONDRE_TRAITEMENT_LONG",
                     Methode<&TCommunicationTcpClient::SurRepondreTraitementLong>(), this, 1, 1);
  // Of this record the handler reads only the first byte.
  EnregistrerMessage(CM_TRAITEMENT_LONG_MODIFIE, "CM_TRAITEMENT_LONG_MODIFIE",
                     Methode<&TCommunicationTcpClient::SurTraitementLongModifie>(), this, 202, 202);
  EnregistrerMessage(CM_REPONSE_HTTP_VIDE, "CM_REPONSE_HTTP_VIDE",
                     Methode<&TCommunicationTcpClient::SurReponseHttpVide>(), this, 0, 0);
}

// Closing comes first because it still writes pending bytes through Socket and empties both
// buffers; destroying either earlier would break it. The buffers are then given up through their
// reference count rather than deleted, since DonneesConnexion hands the same pointers out.
TCommunicationTcpClient::~TCommunicationTcpClient() {
  if (Actif) TCommunicationTcpClient::DesactiverCommunication(MDA_Aucun);
  Socket.reset();
  if (BufferEnvoi) BufferEnvoi->Liberer();
  if (BufferReception) BufferReception->Liberer();
}

// --- opening and closing

bool TCommunicationTcpClient::ActiverCommunication() {
  TTraceSimple::TracerFormat(TraceReseau(),
                             "TCommunicationTcpClient(%x).ActiverCommunication (port serveur = \"%s\", adresse "
                             "serveur = \"%s\") --->",
                             {IdTrace(this), PortServeur, AdresseServeur}, 1);
  // The number belongs to one connection only. It stays 0 until SurEnvoyerIdentConnexion stores
  // the one the server gives.
  IdentConnexion = 0;
  bool ouvert = false;
  try {
    const std::optional<std::uint16_t> port = net::ResoudrePort(PortServeur, "tcp");
    std::optional<std::uint32_t> ip;
    // A numeric address is tried first, so the host name lookup happens only when the text does
    // not parse as an address.
    if (auto numerique = TIPAddress::Analyser(AdresseServeur))
      ip = numerique->Adresse;
    else if (auto resolue = net::ResoudreNomHote(AdresseServeur))
      ip = resolue->s_addr;
    // Without a port, an address and a message loop no socket is created and the method answers
    // false. An exception thrown in this block ends the same way.
    if (port && ip && Boucle()) {
      sockaddr_in serveur{};
      serveur.sin_family = AF_INET;
      serveur.sin_port = htons(*port);
      // The address is copied without conversion while the port goes through htons, so both
      // sources of the address must already give it in network byte order.
      serveur.sin_addr.s_addr = *ip;
      // Assigning here destroys the socket of an earlier connection, which closing leaves
      // allocated.
      Socket = std::make_unique<net::TSocketTcp>(*Boucle());
      BrancherSocket(*Socket);
      // Switched back on in ConnexionSocket, once the connection is reported.
      Socket->DefinirLectureEcriture(false);
      // The base class is activated only after Connecter succeeds, so a refused connect leaves the
      // base part untouched.
      if (Socket->Connecter(serveur)) ouvert = TCommunicationTcp::ActiverCommunication();
    }
  } catch (const std::exception&) {
    ouvert = false;
  }
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpClient(%x).ActiverCommunication () <---",
                             {IdTrace(this)}, 1);
  return ouvert;
}

bool TCommunicationTcpClient::DesactiverCommunication(TypeModeDeconnexionApplicatif cause) {
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpClient(%x).DesactiverCommunication () --->",
                             {IdTrace(this)}, 1);
  // The base part runs first, while the socket is still open and the cipher settings are still
  // those of this connection; what it queues is flushed below.
  const bool ferme = TCommunicationTcp::DesactiverCommunication(cause);
  // What this connection was told last (its disconnection message) leaves
  // before the socket closes.
  if (Socket) EnvoyerEnAttente(Socket.get());
  // The socket is closed but not destroyed: the object stays until the next opening or the
  // destructor. A non-null Socket therefore does not mean an open connection.
  if (Socket) Socket->Fermer();
  ReglageEnvoi.Reinitialiser();
  ReglageReception.Reinitialiser();
  // Bytes of this connection must not reach the next one: a reopened
  // connection starts from an empty frame stream.
  BufferEnvoi->Vider();
  BufferReception->Vider();
  // Code 0 matches whatever answer is awaited, so a caller blocked in EnvoyerEtAttendre gets false
  // now instead of sitting out its time limit. With no wait under way this does nothing.
  ReponseEchouee();
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationTcpClient(%x).DesactiverCommunication () <---",
                             {IdTrace(this)}, 1);
  return ferme;
}

void TCommunicationTcpClient::ConnexionSocket(net::TSocketTcp* socket) {
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpClient.ConnexionSocket() --->", 2);
  TTraceSimple::Indenter(TraceReseau());
  // At this point the link is up but unnumbered: after a normal opening the event below receives
  // 0, and the real number comes later with CM_ENVOYER_IDENT_CONNEXION.
  CodeErreur = 0;
  if (socket) socket->DefinirLectureEcriture(true);
  if (SurConnexion) SurConnexion.Routine(SurConnexion.Donnee, this, IdentConnexion, 0);
  RelancerTimerInactivite();
  TTraceSimple::Desindenter(TraceReseau());
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpClient.ConnexionSocket() <---", 2);
}

void TCommunicationTcpClient::DeconnexionSocket(net::TSocketTcp*) {
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpClient.DeconnexionSocket() --->", 2);
  // The test avoids deactivating again when the communication is already inactive. The event below
  // is raised in both cases.
  if (Actif) Desactiver(MDA_Aucun, false);
  if (SurDeconnexion) SurDeconnexion.Routine(SurDeconnexion.Donnee, this, IdentConnexion, 0);
  TTraceSimple::Tracer(TraceReseau(), "TCommunicationTcpClient.DeconnexionSocket() <---", 2);
}

// The socket argument is ignored because a client has a single link: closing a connection means
// deactivating the whole communication.
void TCommunicationTcpClient::FermerConnexion(net::TSocketTcp*, TypeModeDeconnexionApplicatif cause) {
  Desactiver(cause, false);
}

void TCommunicationTcpClient::EnvoyerTrame(const TypeInfosEchange& destinataire, std::vector<std::uint8_t>& trame) {
  // A client has one connection: whatever the number, only kind 2 goes.
  if (destinataire.Genre != 2) return;
  // If ciphering fails the frame is dropped; nothing of it is written, and the caller is not told.
  if (!ChiffrerTrame(trame, ReglageEnvoi)) return;
  EcrireSocket(Socket.get(), trame.data(), trame.size());
}

void TCommunicationTcpClient::SurTimerInactivite() { EnvoyerMessageVide(0); }

// --- slots

bool TCommunicationTcpClient::AffecterModeExclusifClient(bool valeur, std::int32_t) {
  // std::exchange returns the old value, so the answer says whether the flag really changed: false
  // to true answers true, true to true answers false. The five methods below follow the same rule.
  return std::exchange(ModeExclusif, valeur) != valeur;
}
bool TCommunicationTcpClient::AffecterModeExclusifServeur(bool valeur) {
  return std::exchange(ModeExclusifServeur, valeur) != valeur;
}
bool TCommunicationTcpClient::AffecterVerrouClient(bool valeur, std::int32_t) {
  return std::exchange(VerrouModeExclusif, valeur) != valeur;
}
bool TCommunicationTcpClient::AffecterVerrouServeur(bool valeur) {
  return std::exchange(VerrouServeur, valeur) != valeur;
}
bool TCommunicationTcpClient::AffecterTraitementLongClient(bool valeur, std::int32_t) {
  return std::exchange(TraitementLong, valeur) != valeur;
}
bool TCommunicationTcpClient::AffecterTraitementLongServeur(bool valeur) {
  return std::exchange(TraitementLongServeur, valeur) != valeur;
}

// Gives the settings and buffer for one direction of the link. A null socket is accepted and means
// the current connection; a socket other than the current one is refused, so late data from an old
// link cannot enter the new buffers.
bool TCommunicationTcpClient::DonneesConnexion(net::TSocketTcp* socket, TypeSensConnexion sens,
                                               TDonneesConnexion& donnees) {
  // A socket of an earlier connection carries none now.
  if (socket && socket != Socket.get()) return false;
  // Slot 0 is always this link, whatever number the server gave it; SocketConnexion accepts that
  // same 0.
  donnees.Numero = 0;
  donnees.Reglage = sens == SensEnvoi ? ReglageEnvoi : ReglageReception;
  donnees.Buffer = sens == SensEnvoi ? BufferEnvoi : BufferReception;
  return true;
}

net::TSocketTcp* TCommunicationTcpClient::SocketConnexion(std::int32_t connexion) {
  // Connecte() must be tested as well as the pointer, because a closed socket object stays in
  // place. Any connection other than 0, even this link's own number, gets null.
  return connexion == 0 && Socket && Socket->Connecte() ? Socket.get() : nullptr;
}

bool TCommunicationTcpClient::LireReglagesCryptage(net::TSocketTcp*, TypeReglageCryptage& envoi,
                                                   TypeReglageCryptage& reception) {
  // One pair of settings serves the whole client, so the socket is not looked at here nor in
  // EcrireReglagesCryptage.
  envoi = ReglageEnvoi;
  reception = ReglageReception;
  return true;
}

void TCommunicationTcpClient::EcrireReglagesCryptage(net::TSocketTcp*, const TypeReglageCryptage& envoi,
                                                     const TypeReglageCryptage& reception) {
  ReglageEnvoi = envoi;
  ReglageReception = reception;
}

void TCommunicationTcpClient::DemanderStream(const TypeInfosEchange& destinataire, TypeGenreStream genre) {
  // Only a StreamBase request marks the reception as started. The mark and the event come before
  // the request is sent, so the listener is ready before the first data can arrive.
  if (genre == StreamBase) {
    ReceptionDebutee = true;
    if (SurDebutReceptionStream) SurDebutReceptionStream.Routine(SurDebutReceptionStream.Donnee, this);
  }
  TCommunicationTcp::DemanderStream(destinataire, genre);
}

void TCommunicationTcpClient::TerminerReceptionStream() {
  // During the event both marks are true, which lets the listener, or code it calls, see that a
  // reception is ending. They are cleared only after it returns.
  FinReceptionEnCours = true;
  if (SurFinReceptionStream) SurFinReceptionStream.Routine(SurFinReceptionStream.Donnee, this);
  ReceptionDebutee = false;
  FinReceptionEnCours = false;
}

void TCommunicationTcpClient::CreerStreamReception(std::int32_t) {
  // A stream left from an earlier reception is destroyed here, and the position and size restart
  // at 0 with the new one.
  StreamReception = std::make_unique<TMemoryStream>();
  PositionReception = 0;
  TailleReception = 0;
}

bool TCommunicationTcpClient::LireStreamReception(std::int32_t, TEtatStream& etat) {
  if (!StreamReception) return false;
  // The pointer is only lent: the client keeps ownership, and it becomes invalid once the stream
  // is freed or recreated. Position and size are copies, so progress must be written back with
  // EcrireStreamReception.
  etat.Stream = StreamReception.get();
  etat.Position = PositionReception;
  etat.Taille = TailleReception;
  return true;
}

void TCommunicationTcpClient::EcrireStreamReception(std::int32_t, const TEtatStream& etat) {
  // The stream pointer in etat is ignored; only the progress is taken back.
  PositionReception = etat.Position;
  TailleReception = etat.Taille;
}

void TCommunicationTcpClient::LibererStreamReception(std::int32_t) {
  StreamReception.reset();
  PositionReception = 0;
  TailleReception = 0;
  // Freeing the received stream ends the current wait with success, whatever answer it was waiting
  // for, because code 0 passes the filter in ReponseRecue.
  ReponseRecue();
}

void TCommunicationTcpClient::CreerStreamEmission(std::int32_t) {
  StreamEmission = std::make_unique<TMemoryStream>();
  PositionEmission = 0;
  TailleEmission = 0;
}

bool TCommunicationTcpClient::LireStreamEmission(std::int32_t, TEtatStream& etat) {
  if (!StreamEmission) return false;
  etat.Stream = StreamEmission.get();
  etat.Position = PositionEmission;
  etat.Taille = TailleEmission;
  return true;
}

void TCommunicationTcpClient::EcrireStreamEmission(std::int32_t, const TEtatStream& etat) {
  PositionEmission = etat.Position;
  TailleEmission = etat.Taille;
}

void TCommunicationTcpClient::LibererStreamEmission(std::int32_t) {
  // Unlike the reception side, freeing the emission stream does not end a wait.
  StreamEmission.reset();
  PositionEmission = 0;
  TailleEmission = 0;
}

// --- handlers

bool TCommunicationTcpClient::TraiterDemandeHost(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                                 const std::uint8_t*, std::int32_t) {
  EnvoyerHostClient(DestinataireConnexion(0));
  return true;
}

// The answer tells the reader whether to go on with this connection's bytes. With IdentConnexion
// 7, a message from 9 answers true and reading continues; from 7 or 0 it answers false. While
// IdentConnexion is still 0, it is false for every origin.
bool TCommunicationTcpClient::TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                                 std::int32_t taille, const std::uint8_t* donnees,
                                                 std::int32_t code) {
  TCommunicationTcp::TraiterDeconnexion(adresse, origine, taille, donnees, code);
  // A client this connection carries for its partner is gone, not this
  // connection: what the server sent behind it (the next client's number,
  // typically) is read now rather than when more bytes come.
  return IdentConnexion != 0 && origine.Numero != 0 && origine.Numero != IdentConnexion;
}

bool TCommunicationTcpClient::TraiterEnvoiHost(const sockaddr_in&, const TypeInfosEchange& origine,
                                               std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  // A record of another size is ignored, yet the answer is true, like that of a message handled
  // normally.
  if (taille != std::int32_t(sizeof(TypeEnvoiHostServeur))) return true;
  TypeEnvoiHostServeur host;
  std::memcpy(&host, donnees, sizeof host);
  return SignalerHostServeur(origine.Numero, host);
}

// Takes a connection number. When premier is 0 the number is this link's own: it is stored and the
// host record is sent. Any other premier concerns another connection: the events are raised but
// IdentConnexion is left alone and no host record goes out.
bool TCommunicationTcpClient::SurEnvoyerIdentConnexion(const sockaddr_in&, const TypeInfosEchange& origine,
                                                       std::int32_t taille, const std::uint8_t* donnees,
                                                       std::int32_t) {
  if (taille != 8) return true;
  const auto premier = LirePetitBoutiste<std::int32_t>(donnees);
  const auto second = LirePetitBoutiste<std::int32_t>(donnees + 4);
  if (premier == 0) {
    // Returning here keeps a repeated message from raising the events, resending the host record
    // and checking the version a second time.
    if (second == IdentConnexion) return true;  // a repeat
    IdentConnexion = origine.Numero;
  }
  if (SurIdentConnexion) SurIdentConnexion.Routine(SurIdentConnexion.Donnee, premier, second);
  if (SurCommunicationPrete) SurCommunicationPrete.Routine(SurCommunicationPrete.Donnee, this, premier, second);
  if (premier == 0) EnvoyerHostClient(DestinataireConnexion(0));
  // Without a listener the version is neither asked for nor checked.
  if (SurVerifierVersionServeur) {
    TPatience2 attente(Proprietaire, Traduire("VclTcpRecuperationVersionServeur", 0));
    attente.Show();
    TypeVersion version{};
    // This may wait inside the handler: the nested message loop delivers CM_ENVOYER_INFOS_VERSION
    // to SurEnvoyerInfosVersion while this call is still on the stack. The result is not tested,
    // so after a failed fetch the listener receives an all-zero version and decides on that.
    LireVersionServeur(version);
    if (!SurVerifierVersionServeur.Routine(SurVerifierVersionServeur.Donnee, this, version))
      Desactiver(MDA_VersionsIncompatibles, false);
    attente.Hide();
  }
  return true;
}

bool TCommunicationTcpClient::SurEnvoyerInfosVersion(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                                     const std::uint8_t* donnees, std::int32_t code) {
  if (taille == std::int32_t(sizeof(TypeVersion))) {
    // The version is stored before the wait is released, since LireVersionServeur reads the field
    // as soon as its wait ends.
    std::memcpy(&VersionServeur, donnees, sizeof VersionServeur);
    ReponseRecue(code);
  } else {
    // A wrong size fails the wait at once rather than leaving the caller to reach the 180,000 ms
    // limit.
    ReponseEchouee(code);
  }
  return true;
}

bool TCommunicationTcpClient::SurDebutFinRequete(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                                 const std::uint8_t*, std::int32_t code) {
  // Every code other than CM_DEBUT_REQUETE counts as an end; the constructor registers just the
  // two codes for this handler.
  auto& evenement = code == CM_DEBUT_REQUETE ? SurDebutRequete : SurFinRequete;
  if (evenement) evenement.Routine(evenement.Donnee, this, origine.Numero);
  return true;
}

bool TCommunicationTcpClient::SurRepondreOrdreUtil(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                                   const std::uint8_t* donnees, std::int32_t code) {
  // Both fields are filled before the wait is released, because OrdreUtilisateur reads them
  // afterwards. For example the bytes 01 2A 00 00 00 give result 1 and identifier 42.
  ResultatOrdreUtilisateur = donnees[0];
  IdentifiantOrdreUtilisateur = LirePetitBoutiste<std::int32_t>(donnees + 1);
  ReponseRecue(code);
  // Raised whether or not someone waited, so an order sent without waiting still learns its
  // outcome here.
  if (SurReponseOrdreUtilisateur)
    SurReponseOrdreUtilisateur.Routine(SurReponseOrdreUtilisateur.Donnee, origine.Numero, ResultatOrdreUtilisateur,
                                       IdentifiantOrdreUtilisateur);
  return true;
}

bool TCommunicationTcpClient::SurRepondreTraitementLong(const sockaddr_in&, const TypeInfosEchange&,
                                                        std::int32_t taille, const std::uint8_t* donnees,
                                                        std::int32_t code) {
  if (taille == 1) {
    ReponseTraitementLong = donnees[0];
    ReponseRecue(code);
  } else {
    // Cleared so that the value of an earlier answer is not taken for this one.
    ReponseTraitementLong = 0;
    ReponseEchouee(code);
  }
  return true;
}

bool TCommunicationTcpClient::SurTraitementLongModifie(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                                       const std::uint8_t* donnees, std::int32_t) {
  // Any non-zero byte means true. The change is passed on as coming from the server.
  ChangerTraitementLong(donnees[0] != 0, GP_Serveur, 0);
  return true;
}

bool TCommunicationTcpClient::SurReponseHttpVide(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                                 const std::uint8_t*, std::int32_t) {
  return true;
}

// --- send and wait

void TCommunicationTcpClient::ReponseRecue(std::int32_t code) {
  // The first outcome wins: once the wait is free, a late answer or failure cannot overwrite
  // ResultatAttente.
  if (AttenteLibre) return;
  // An answer is ignored only when both codes are non-zero and differ. While
  // CM_REPONDRE_ORDRE_UTIL is awaited, a CM_ENVOYER_INFOS_VERSION does not end the wait; a call
  // with code 0 does, and so does any code when reponseAttendue_ is 0.
  if (code != 0 && reponseAttendue_ != 0 && code != reponseAttendue_) return;
  AttenteLibre = true;
  ResultatAttente = true;
}

void TCommunicationTcpClient::ReponseEchouee(std::int32_t code) {
  if (AttenteLibre) return;
  // The same filter as in ReponseRecue, so a malformed answer to one request cannot fail the wait
  // of another.
  if (code != 0 && reponseAttendue_ != 0 && code != reponseAttendue_) return;
  AttenteLibre = true;
  ResultatAttente = false;
}

void TCommunicationTcpClient::Attendre(std::int32_t delaiMs) {
  TBoucleMessages* boucle = Boucle();
  // The answer may already have been handled during the send, in which case there is nothing to
  // wait for.
  if (AttenteLibre) return;
  if (!boucle) {
    // With no loop to run, no answer could ever be delivered, so the wait fails immediately.
    ReponseEchouee();
    return;
  }
  // Waits can nest, so each remembers its number. If wait 4 is still on the stack when wait 5
  // starts, the timer of 4 finds attente_ at 5 and leaves the newer wait alone.
  const std::uint64_t numero = attente_;
  // The time limit ends this wait only: a later one has its own.
  const HWND fenetre = boucle->CreerFenetre([this, numero](TMessage& m) {
    if (m.Msg == WM_TIMER && attente_ == numero) ReponseEchouee();
  });
  // Zero or a negative delay selects DelaiAttenteSansLimite: 0 gives 600,000 ms by default, while
  // 180,000 is used as it is.
  boucle->SetTimer(fenetre, kTimerAttente, std::uint32_t(delaiMs > 0 ? delaiMs : DelaiAttenteSansLimite));
  while (!AttenteLibre && !boucle->Termine()) {
    // Sleeps only when the step handled nothing. The two conditions are read again first, since
    // sleeping after the wait or the loop has ended could last until some unrelated event.
    if (boucle->TraiterMessages() == 0 && !AttenteLibre && !boucle->Termine()) boucle->AttendreEvenement(-1);
  }
  // The window's handler captures this object and the wait number, so it must not outlive the
  // wait.
  boucle->DetruireFenetre(fenetre);
  if (!AttenteLibre && attente_ == numero) {
    // The loop ended first: the answer will not come.
    AttenteLibre = true;
    ResultatAttente = false;
  }
}

bool TCommunicationTcpClient::EnvoyerEtAttendre(const TypeInfosEchange& destinataire, std::int32_t code,
                                                std::int32_t delaiMs, std::int32_t n, const void* donnees,
                                                std::int32_t reponse) {
  // Happens when a handler run by an outer wait sends a request of its own. The outer answer is
  // awaited first, because there is only one set of wait fields.
  if (!AttenteLibre) Attendre(0);
  // Tested after the earlier wait, during which the communication may have been closed.
  if (!Actif) return false;
  // The outer caller, still on the stack, has not yet read its result. It is kept here and put
  // back below; otherwise it would return the outcome of this nested wait.
  const bool precedent = ResultatAttente;
  // All the wait state is set before sending: an answer handled during EnvoyerOrdre would be
  // discarded by ReponseRecue if AttenteLibre were still true.
  AttenteLibre = false;
  ResultatAttente = false;
  reponseAttendue_ = reponse;
  ++attente_;
  EnvoyerOrdre(destinataire, code, n, donnees);
  Attendre(delaiMs);
  const bool resultat = ResultatAttente;
  ResultatAttente = precedent;
  reponseAttendue_ = 0;
  return resultat;
}

// --- users-base requests

bool TCommunicationTcpClient::OrdreUtilisateur(std::int32_t connexion, std::int32_t code,
                                               std::span<const std::uint8_t> donnees, bool attendre,
                                               std::int32_t* identifiant) {
  const TypeInfosEchange destinataire = DestinataireConnexion(connexion);
  const auto n = std::int32_t(donnees.size());
  // True here means only that the order was handed over for sending, and identifiant is not
  // written. The outcome comes through SurReponseOrdreUtilisateur.
  if (!attendre) {
    EnvoyerOrdre(destinataire, code, n, donnees.data());
    return true;
  }
  // A delay of 0 applies DelaiAttenteSansLimite. If the wait fails, identifiant keeps the caller's
  // value.
  if (!EnvoyerEtAttendre(destinataire, code, 0, n, donnees.data(), CM_REPONDRE_ORDRE_UTIL)) return false;
  // Written even when the result byte is 0, so the caller must test the returned value before
  // using it.
  if (identifiant) *identifiant = IdentifiantOrdreUtilisateur;
  return ResultatOrdreUtilisateur != 0;
}

bool TCommunicationTcpClient::OrdreUtilisateurIdentifiant(std::int32_t connexion, std::int32_t code,
                                                          std::int32_t identifiant, bool attendre) {
  std::uint8_t d[4];
  EcrirePetitBoutiste<std::int32_t>(d, identifiant);
  return OrdreUtilisateur(connexion, code, d, attendre, nullptr);
}

bool TCommunicationTcpClient::DemanderProfilsServeurs(std::int32_t connexion) {
  // The profiles received are the whole table: none of the old ones stays.
  if (BaseUtilisateurs) BaseUtilisateurs->ViderProfilsServeurs();
  // The wait is for the end marker, not for a profile: the profiles arrive as messages of their
  // own while the loop runs. After a false answer the table, emptied above, may be incomplete.
  return EnvoyerEtAttendre(DestinataireConnexion(connexion), CM_DEMANDER_PROFILS_SRV, 0, 0, nullptr,
                           CM_FIN_ENVOI_PROFILS_SRV);
}

bool TCommunicationTcpClient::DemanderInfosUtilisateurs(std::int32_t connexion) {
  if (BaseUtilisateurs) BaseUtilisateurs->PreparerInfosUtilisateurs();
  const bool recu = EnvoyerEtAttendre(DestinataireConnexion(connexion), CM_DEMANDER_INFOS_UTILISATEURS, 0, 0,
                                      nullptr, CM_FIN_ENVOI_INFOS_UTILISATEURS);
  // Called even when the wait failed, so that each PreparerInfosUtilisateurs is matched by its
  // closing call.
  if (BaseUtilisateurs) BaseUtilisateurs->TerminerInfosUtilisateurs();
  return recu;
}

bool TCommunicationTcpClient::CreerUtilisateur(std::int32_t connexion, const String& codeUtilisateur, bool attendre,
                                               std::int32_t* identifiant) {
  // The whole fixed-size record is sent, not just the text, so it is zeroed before the code is
  // assigned.
  TypeCodeUtilisateur code{};
  code = codeUtilisateur;
  return OrdreUtilisateur(connexion, CM_CREER_UTILISATEUR,
                          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&code), sizeof code),
                          attendre, identifiant);
}

bool TCommunicationTcpClient::ModifierUtilisateur(std::int32_t connexion, std::span<const std::uint8_t> utilisateur,
                                                  bool attendre) {
  return OrdreUtilisateur(connexion, CM_MODIFIER_UTILISATEUR, utilisateur, attendre, nullptr);
}

bool TCommunicationTcpClient::SupprimerUtilisateur(std::int32_t connexion, std::int32_t identifiant, bool attendre) {
  return OrdreUtilisateurIdentifiant(connexion, CM_SUPPRIMER_UTILISATEUR, identifiant, attendre);
}

// The fixed extent of the span makes the length of 33 bytes part of the type, whereas
// ModifierGroupeUtilisateurs accepts any length.
bool TCommunicationTcpClient::CreerGroupeUtilisateurs(std::int32_t connexion,
                                                      std::span<const std::uint8_t, kTailleGroupeUtilisateurs> groupe,
                                                      bool attendre, std::int32_t* identifiant) {
  return OrdreUtilisateur(connexion, CM_CREER_PROFIL_UTIL, groupe, attendre, identifiant);
}

bool TCommunicationTcpClient::ModifierGroupeUtilisateurs(std::int32_t connexion, std::span<const std::uint8_t> groupe,
                                                         bool attendre) {
  return OrdreUtilisateur(connexion, CM_MODIFIER_PROFIL_UTIL, groupe, attendre, nullptr);
}

bool TCommunicationTcpClient::SupprimerGroupeUtilisateurs(std::int32_t connexion, std::int32_t identifiant,
                                                          bool attendre) {
  return OrdreUtilisateurIdentifiant(connexion, CM_SUPPRIMER_PROFIL_UTIL, identifiant, attendre);
}

bool TCommunicationTcpClient::CreerProfilServeur(std::int32_t connexion,
                                                 std::span<const std::uint8_t, kTailleProfilServeur> profil,
                                                 bool attendre, std::int32_t* identifiant) {
  return OrdreUtilisateur(connexion, CM_CREER_PROFIL_SRV, profil, attendre, identifiant);
}

bool TCommunicationTcpClient::ModifierProfilServeur(std::int32_t connexion,
                                                    std::span<const std::uint8_t, kTailleProfilServeur> profil,
                                                    bool attendre) {
  return OrdreUtilisateur(connexion, CM_MODIFIER_PROFIL_SRV, profil, attendre, nullptr);
}

bool TCommunicationTcpClient::SupprimerProfilServeur(std::int32_t connexion, std::int32_t identifiant,
                                                     bool attendre) {
  return OrdreUtilisateurIdentifiant(connexion, CM_SUPPRIMER_PROFIL_SRV, identifiant, attendre);
}

bool TCommunicationTcpClient::CreerAffectation(std::int32_t connexion,
                                               std::span<const std::uint8_t, kTailleAffectation> affectation,
                                               bool attendre, std::int32_t* identifiant) {
  return OrdreUtilisateur(connexion, CM_CREER_AFFECTATION_UTIL, affectation, attendre, identifiant);
}

bool TCommunicationTcpClient::ModifierAffectation(std::int32_t connexion,
                                                  std::span<const std::uint8_t, kTailleAffectation> affectation,
                                                  bool attendre) {
  return OrdreUtilisateur(connexion, CM_MODIFIER_AFFECTATION_UTIL, affectation, attendre, nullptr);
}

bool TCommunicationTcpClient::SupprimerAffectation(std::int32_t connexion, std::int32_t identifiant, bool attendre) {
  return OrdreUtilisateurIdentifiant(connexion, CM_SUPPRIMER_AFFECTATION_UTIL, identifiant, attendre);
}

// --- other operations

bool TCommunicationTcpClient::LireVersionServeur(TypeVersion& version) {
  bool lue = true;
  if (VersionNulle(VersionServeur)) {
    // Asked only while the stored version is all zero; later calls are answered from the field
    // without network traffic.
    lue = EnvoyerEtAttendre(DestinataireParDefaut(), CM_DEMANDER_INFOS_VERSION, kDelaiVersionServeur, 0, nullptr,
                            CM_ENVOYER_INFOS_VERSION);
    // Keeping the field at zero makes the next call ask again.
    if (!lue) VersionServeur = TypeVersion{};
  }
  version = VersionServeur;
  return lue;
}

// Sends without waiting; the number is taken whenever CM_ENVOYER_IDENT_CONNEXION arrives.
void TCommunicationTcpClient::DemanderIdentConnexion(std::int32_t valeur) {
  std::uint8_t d[4];
  EcrirePetitBoutiste<std::int32_t>(d, valeur);
  EnvoyerOrdre(DestinataireParDefaut(), CM_DEMANDER_IDENT_CONNEXION, sizeof d, d);
}

// The two values travel as 8 bytes, premier first. Nothing is waited for, so returning says
// nothing about the login's outcome.
void TCommunicationTcpClient::DemanderLogin(std::int32_t premier, std::int32_t second) {
  std::uint8_t d[8];
  EcrirePetitBoutiste<std::int32_t>(d, premier);
  EcrirePetitBoutiste<std::int32_t>(d + 4, second);
  EnvoyerOrdre(DestinataireParDefaut(), CM_DEMANDER_LOGIN, sizeof d, d);
}

void TCommunicationTcpClient::AnnulerLogin(std::int32_t connexion) {
  // Must come before the resets below, so that the cancel still leaves under the current cipher
  // settings.
  EnvoyerOrdre(DestinataireConnexion(connexion), CM_ANNULER_LOGIN);
  // The server takes the cancel ciphered and goes back to plain for this
  // link: so does this side, or the next identification would be dropped
  // there unread. A cancel relayed for another connection leaves this link
  // as it is.
  if (connexion == 0 || connexion == IdentConnexion) {
    ReglageEnvoi.Reinitialiser();
    ReglageReception.Reinitialiser();
  }
  // The exclusive-mode marks are cleared whichever connection was named; the two lock flags are
  // left as they are.
  ModeExclusif = false;
  ModeExclusifServeur = false;
}
