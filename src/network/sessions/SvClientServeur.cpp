/*
 * Holds the part of a network session that owns one UDP and one TCP communication and turns their
 * callbacks into the session's own events. DefinirCommunicationUdp and DefinirCommunicationTcp
 * take a communication over and wire it; Activer then starts UDP before TCP. In relay mode, text
 * messages, requests and answers are passed on through the partner session's TCP communication
 * instead of being handled here. The session also subscribes to a users base and republishes its
 * change notices. Two pieces of shared state need care: the process-wide list of live sessions,
 * used to clear dangling partner links, and the set of transfers, which keeps the verification
 * service suspended until it empties.
 */
#include "network/sessions/SvClientServeur.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "database/translation/Dictionnaire.h"
#include "kernel/parameters/Verification.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/TraceSimple.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TSvClientServeur, VR_INTERFACE(TSvClientServeur, IInterlocuteurReseau))

TypeMessageStr ConstruireMessageStr(std::uint8_t genre, std::int32_t valeur, const String& texte) {
  TypeMessageStr message{};
  message.Genre = genre;
  message.DateHeure = Now();
  // Cut to 255 characters: a text of 300 keeps its first 255. Starting at position 0, substr
  // accepts an empty text too.
  message.Texte = std::string_view(texte).substr(0, 255);
  message.Valeur = valeur;
  return message;
}

namespace {

// The live sessions, so that one destroyed is forgotten by its partners.
// Never freed: a session may outlive the end of main.
std::vector<TSvClientServeur*>& Sessions() {
  // Built on the first call, so a session constructed during static initialisation already finds
  // the list. Nothing here locks it: sessions must not be created and destroyed concurrently.
  static auto* sessions = new std::vector<TSvClientServeur*>;
  return *sessions;
}

}  // namespace

// The session is listed from construction on, and follows the process users base if there is one:
// a null base leaves it without a subscription.
TSvClientServeur::TSvClientServeur(TObject* proprietaire) : Proprietaire(proprietaire) {
  Sessions().push_back(this);
  AbonnerBaseUtilisateurs(BaseUtilisateursProcessus());
}

// The order matters. Outside parties forget the session first (window, users base, partners), then
// the communications are stopped while their events are still wired, so the application can still
// hear of it; the events are cut and the communications freed after that.
TSvClientServeur::~TSvClientServeur() {
  if (boucleTravaux_ && fenetreTravaux_) boucleTravaux_->DetruireFenetre(fenetreTravaux_);
  DesabonnerBaseUtilisateurs();
  auto& sessions = Sessions();
  // Removed before the loop below, which therefore visits the other sessions and leaves this one
  // aside.
  sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
  for (TSvClientServeur* s : sessions)
    if (s->Partenaire == this) s->Partenaire = nullptr;
  // Cut before the communications are stopped, so that a callback fired by the stop has no partner
  // to forward to.
  Partenaire = nullptr;
  if (udp_ && udp_->Actif) udp_->Desactiver(MDA_Aucun, false);
  if (tcp_ && tcp_->Actif) tcp_->Desactiver(MDA_Aucun, false);
  // Their events point at this session: nothing may fire them from now on.
  if (tcp_) {
    tcp_->SurDesactivation = {};
    tcp_->SurRequeteDesactivation = {};
  }
  if (udp_) {
    udp_->SurDesactivation = {};
    udp_->SurRequeteDesactivation = {};
  }
  tcp_.reset();
  udp_.reset();
  // Catches transfers that no TCP deactivation has withdrawn, so that the verification service
  // does not stay suspended on behalf of a dead session.
  RetirerTransferts();
}

// --- the users base

void TSvClientServeur::AbonnerBaseUtilisateurs(TBaseUtilisateurs* base) {
  // One base at a time: the former subscription is withdrawn first, otherwise its changes would be
  // reported as well. Passing null therefore amounts to unsubscribing.
  DesabonnerBaseUtilisateurs();
  if (!base) return;
  baseAbonnee_ = base;
  // Remembered because the process base can vanish on its own, and its disappearance can be
  // detected later. Another base gives no such sign, so it must stay alive until the session has
  // unsubscribed.
  baseAbonneeProcessus_ = base == BaseUtilisateursProcessus();
  // The session pointer is the key of the four subscriptions: DesabonnerBaseUtilisateurs withdraws
  // them with the same pointer. A list added here needs its counterpart there, or it keeps a
  // callback into a destroyed session.
  base->NotificationsProfilsServeurs.Ajouter(
      this, [this](TypeGenreModif g, std::int32_t n, const TypeProfilServeur* a) {
        NotifierChangementProfilsServeurs(g, n, a);
      });
  base->NotificationsUtilisateurs.Ajouter(this, [this](TypeGenreModif g, std::int32_t n, const TypeUtilisateur* a) {
    NotifierChangementUtilisateurs(g, n, a);
  });
  base->NotificationsGroupesUtilisateurs.Ajouter(
      this, [this](TypeGenreModif g, std::int32_t n, const TypeGroupeUtilisateurs* a) {
        NotifierChangementGroupesUtilisateurs(g, n, a);
      });
  base->NotificationsAffectationsUtilisateurs.Ajouter(
      this, [this](TypeGenreModif g, std::int32_t n, const TypeAffectationUtilisateur* a) {
        NotifierChangementAffectations(g, n, a);
      });
}

void TSvClientServeur::DesabonnerBaseUtilisateurs() {
  // The pointer is cleared as it is read, so a second call finds null and does nothing. The
  // destructor can thus call this whatever happened before.
  TBaseUtilisateurs* base = std::exchange(baseAbonnee_, nullptr);
  // The process base may have gone first (its module ended): then nothing
  // is left to withdraw from.
  if (!base || (baseAbonneeProcessus_ && BaseUtilisateursProcessus() != base)) return;
  base->NotificationsProfilsServeurs.Retirer(this);
  base->NotificationsUtilisateurs.Retirer(this);
  base->NotificationsGroupesUtilisateurs.Retirer(this);
  base->NotificationsAffectationsUtilisateurs.Retirer(this);
}

// This notice and the three that follow work alike: the changed record is not passed on, just the
// kind of change and the number, converted to unsigned, so -1 would arrive as 4294967295. With no
// handler set, the notice is dropped.
void TSvClientServeur::NotifierChangementProfilsServeurs(TypeGenreModif genre, std::int32_t numero,
                                                         const TypeProfilServeur*) {
  if (SurChangementProfilsServeurs) SurChangementProfilsServeurs(genre, std::uint32_t(numero));
}

void TSvClientServeur::NotifierChangementUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                                      const TypeUtilisateur*) {
  if (SurChangementUtilisateurs) SurChangementUtilisateurs(genre, std::uint32_t(numero));
}

void TSvClientServeur::NotifierChangementGroupesUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                                             const TypeGroupeUtilisateurs*) {
  if (SurChangementGroupesUtilisateurs) SurChangementGroupesUtilisateurs(genre, std::uint32_t(numero));
}

void TSvClientServeur::NotifierChangementAffectations(TypeGenreModif genre, std::int32_t numero,
                                                      const TypeAffectationUtilisateur*) {
  if (SurChangementAffectationsUtilisateurs) SurChangementAffectationsUtilisateurs(genre, std::uint32_t(numero));
}

// --- settings

void TSvClientServeur::Loaded() {
  // Keeps the ports as they stand at loading, apart from later changes. They are read through the
  // accessors, so an override decides the value, and a communication not yet supplied gives an
  // empty string.
  portUdpCharge_ = PortUdpServeur();
  portTcpCharge_ = PortTcpServeur();
}

// The handler is stored in the TCP communication and not in the session: it reads as unset while
// there is none, and it goes away with the communication when that is replaced.
TSvClientServeur::TEvenementErreurSocket TSvClientServeur::SurErreurSocketTcp() const {
  return tcp_ ? tcp_->SurErreurSocket : TEvenementErreurSocket{};
}

void TSvClientServeur::SetSurErreurSocketTcp(TEvenementErreurSocket evenement) {
  if (tcp_) tcp_->SurErreurSocket = evenement;
}

// Kept in the session as well as pushed to the communications, so it may be set before they exist:
// the Definir methods copy it into one supplied later.
void TSvClientServeur::SetGenreApplication(TypeGenreProcess genre) {
  genreApplication_ = genre;
  if (udp_) udp_->GenreApplication = genre;
  if (tcp_) tcp_->GenreApplication = genre;
}

void TSvClientServeur::SetNomApplication(const String& nom) {
  // Cut to 10 characters before being stored, so the session and both communications hold the same
  // name: "Comptabilite" becomes "Comptabili" in all three.
  nomApplication_ = std::string_view(nom).substr(0, 10);
  if (udp_) udp_->NomApplication = nomApplication_;
  if (tcp_) tcp_->NomApplication = nomApplication_;
}

// Unlike the application name, this has no copy in the session: call it once the TCP communication
// has been supplied, since without one the value is not retained.
void TSvClientServeur::SetKeepSocketTcpAlive(bool valeur) {
  if (tcp_) tcp_->KeepSocketTcpAlive = valeur;
}

void TSvClientServeur::SetIdentProfil(std::int32_t ident) {
  // Stored before the call, so that IdentProfilChange already sees the new value.
  IdentProfil = ident;
  IdentProfilChange();
}

// The ports belong to the communications. Without the matching one, reading gives an empty string
// and writing has no effect, which lets callers skip the check.
String TSvClientServeur::PortUdpServeur() { return udp_ ? udp_->PortServeur : String(); }
void TSvClientServeur::SetPortUdpServeur(const String& port) {
  if (udp_) udp_->PortServeur = port;
}
String TSvClientServeur::PortTcpServeur() { return tcp_ ? tcp_->PortServeur : String(); }
void TSvClientServeur::SetPortTcpServeur(const String& port) {
  if (tcp_) tcp_->PortServeur = port;
}

void TSvClientServeur::InitialiserPorts() {
  // The casts bring both pointers to their common base, as a braced list needs a single element
  // type. Either may be null, hence the test in the loop.
  for (TCommunicationIp* c : {static_cast<TCommunicationIp*>(udp_.get()), static_cast<TCommunicationIp*>(tcp_.get())}) {
    if (!c) continue;
    c->PortLocal = "0";
    c->PortServeur = "0";
  }
}

// --- the communications and their callbacks

void TSvClientServeur::DefinirCommunicationUdp(std::unique_ptr<TCommunicationUdp> udp) {
  // Takes ownership, and the communication held until now is destroyed by the assignment. Null is
  // accepted and leaves the session without UDP. The stored settings are copied before the events
  // are wired.
  udp_ = std::move(udp);
  if (!udp_) return;
  udp_->GenreApplication = genreApplication_;
  udp_->NomApplication = nomApplication_;
  InitialiserUdp();
}

void TSvClientServeur::DefinirCommunicationTcp(std::unique_ptr<TCommunicationTcp> tcp) {
  // Same ownership rule as for UDP. What lives in the communication itself (ports,
  // KeepSocketTcpAlive, socket error handler) is not carried over from the former one and must be
  // set again after a replacement.
  tcp_ = std::move(tcp);
  if (!tcp_) return;
  tcp_->GenreApplication = genreApplication_;
  tcp_->NomApplication = nomApplication_;
  InitialiserTcp();
}

namespace {

// The data pointer must have been stored as a TSvClientServeur*, as the wiring below does: a cast
// back from void* adjusts nothing, so storing a pointer to another base or derived type could give
// a wrong address.
TSvClientServeur* Session(void* donnee) { return static_cast<TSvClientServeur*>(donnee); }

// The activation events of one communication, each to the session's event
// of that communication: unset, a request is granted.
template <TSvClientServeur::TSurRequeteActivation TSvClientServeur::*Requete,
          TSvClientServeur::TSurRequeteActivation TSvClientServeur::*RequeteDesactivation,
          TSvClientServeur::TSurActivation TSvClientServeur::*Activation>
void BrancherActivation(TCommunicationIp& communication, TSvClientServeur* session) {
  // The lambda captures nothing: the session travels as the data pointer and the event as a
  // template argument. The event is looked up at each call, so a handler set or changed after the
  // wiring takes effect without wiring again.
  communication.SurRequeteActivation = {[](void* d, TCommunicationIp*) {
                                          auto* s = Session(d);
                                          return !(s->*Requete) || (s->*Requete)(s);
                                        },
                                        session};
  communication.SurRequeteDesactivation = {[](void* d, TCommunicationIp*) {
                                             auto* s = Session(d);
                                             return !(s->*RequeteDesactivation) || (s->*RequeteDesactivation)(s);
                                           },
                                           session};
  communication.SurActivation = {[](void* d, TCommunicationIp*) {
                                   auto* s = Session(d);
                                   if (s->*Activation) (s->*Activation)(s);
                                 },
                                 session};
}

}  // namespace

void TSvClientServeur::InitialiserUdp() {
  TCommunicationUdp& udp = *udp_;
  BrancherActivation<&TSvClientServeur::SurRequeteActivationUdp, &TSvClientServeur::SurRequeteDesactivationUdp,
                     &TSvClientServeur::SurActivationUdp>(udp, this);
  // Wired apart from the three activation events because the two communications differ here: UDP
  // just reports its deactivation, while TCP has waits and transfers to clean up first.
  udp.SurDesactivation = {[](void* d, TCommunicationIp*) {
                            auto* s = Session(d);
                            if (s->SurDesactivationUdp) s->SurDesactivationUdp(s);
                          },
                          this};
}

void TSvClientServeur::InitialiserTcp() {
  TCommunicationTcp& tcp = *tcp_;
  BrancherActivation<&TSvClientServeur::SurRequeteActivationTcp, &TSvClientServeur::SurRequeteDesactivationTcp,
                     &TSvClientServeur::SurActivationTcp>(tcp, this);
  // Goes through a method of the session and not straight to the event, so that the cleanup runs
  // even when no handler is set.
  tcp.SurDesactivation = {[](void* d, TCommunicationIp*) { Session(d)->SurDesactivationTcpCS(); }, this};
  tcp.SurConnexion = {[](void* d, TCommunicationTcp*, std::int32_t n, std::int32_t serveur) {
                        Session(d)->SurConnexion(n, serveur);
                      },
                      this};
  tcp.SurDeconnexion = {[](void* d, TCommunicationTcp*, std::int32_t n, std::int32_t serveur) {
                          // The transfer is withdrawn before the event is raised: a handler then
                          // sees the connection without a transfer, and if it was the last one,
                          // the verification service has already been restored.
                          Session(d)->RetirerTransfert(n);
                          Session(d)->SurDeconnexion(n, serveur);
                        },
                        this};
  tcp.SurCommunicationPrete = {[](void* d, TCommunicationTcp*, std::int32_t premier, std::int32_t second) {
                                 Session(d)->SurCommunicationPreteCS(premier, second);
                               },
                               this};
  tcp.OnDeconnexionApplicatif = {[](void* d, TCommunicationTcp*, std::int32_t n, TypeModeDeconnexionApplicatif cause,
                                    TDateTime parametre) { Session(d)->SurDeconnexionApplicatif(n, cause, parametre); },
                                 this};
  // A lost peer ends its transfer just as a regular disconnection does. Without this the set would
  // keep its number and the verification service would stay off.
  tcp.SurPerteDistant = {[](void* d, std::int32_t n, std::int32_t identPartenaire) {
                           Session(d)->RetirerTransfert(n);
                           Session(d)->SurPerteDistant(n, identPartenaire);
                         },
                         this};
  tcp.ExecuterRequete = {[](void* d, TCommunicationTcp*, std::int32_t n, std::uint32_t requete, std::uint32_t valeur,
                            const std::uint8_t* parametre,
                            std::uint32_t taille) { Session(d)->ExecuterRequete(n, requete, valeur, parametre, taille); },
                         this};
  tcp.OnReceptionReponseRequete = {[](void* d, std::int32_t n, const std::uint8_t* donnees, std::int32_t taille) {
                                     Session(d)->SurReponseRequete(n, donnees, taille);
                                   },
                                   this};
  tcp.ExecuterOrdreReseau = {[](void* d, TCommunicationTcp*, const TypeInfosEchange& origine,
                                const TypeNomOrdreReseau& nom, const std::uint8_t* donnees,
                                std::uint32_t taille) { Session(d)->SurOrdreReseau(origine, nom, donnees, taille); },
                             this};
  tcp.OnReceptionReponseOrdre = {[](void* d, const TypeInfosEchange& origine, const TypeNomOrdreReseau& nom,
                                    const std::uint8_t* donnees,
                                    std::uint32_t taille) { Session(d)->SurReponseOrdre(origine, nom, donnees, taille); },
                                 this};
  tcp.SurChangementModeExclusif = {
      [](void* d, TCommunicationTcp*, bool valeur, TypeGenreProcess genre, std::int32_t n, bool valider,
         TypeActionExclusive action, std::int32_t demandeur, const String& infos) {
        auto* s = Session(d);
        // The handler gets the information text cut to 200 characters, whatever length the
        // communication delivers.
        if (s->SurChangementModeExclusif)
          s->SurChangementModeExclusif(s, valeur, genre, n, valider, action, demandeur,
                                       String(std::string_view(infos).substr(0, 200)));
      },
      this};
  tcp.SurChangementVerrouModeExclusif = {
      [](void* d, TCommunicationTcp*, bool valeur, TypeGenreProcess genre, std::int32_t n) {
        auto* s = Session(d);
        if (s->SurChangementVerrouModeExclusif) s->SurChangementVerrouModeExclusif(s, valeur, genre, n);
      },
      this};
  tcp.SurChangementTraitementLong = {
      [](void* d, TCommunicationTcp*, bool valeur, TypeGenreProcess genre, std::int32_t n) {
        auto* s = Session(d);
        if (s->SurChangementTraitementLongEnCours) s->SurChangementTraitementLongEnCours(s, valeur, genre, n);
      },
      this};

  // The closing pair of numbers is a size, given twice because these messages have a fixed length.
  // Where the data is a record it comes from sizeof, so a change to the record's layout changes
  // the registration with it.
  tcp.EnregistrerMessage(CM_DEMANDER_STREAM, "CM_DEMANDER_STREAM", Methode<&TSvClientServeur::TraiterDemanderStream>(),
                         this, 1, 1);
  tcp.EnregistrerMessage(CM_STREAM_PRET, "CM_STREAM_PRET", Methode<&TSvClientServeur::TraiterStreamPret>(), this, 8, 8);
  tcp.EnregistrerMessage(CM_STREAM_REFUSE, "CM_STREAM_REFUSE", Methode<&TSvClientServeur::TraiterStreamRefuse>(), this,
                         8, 8);
  tcp.EnregistrerMessage(CM_DEMANDER_STREAM_SUIVANT, "CM_DEMANDER_STREAM_SUIVANT",
                         Methode<&TSvClientServeur::TraiterDemanderStreamSuivant>(), this, 12, 12);
  tcp.EnregistrerMessage(CM_ENVOYER_STREAM, "CM_ENVOYER_STREAM", Methode<&TSvClientServeur::TraiterEnvoyerStream>(),
                         this, sizeof(TypeEnvoiStream), sizeof(TypeEnvoiStream));
  tcp.EnregistrerMessage(CM_STREAM_BIEN_RECU, "CM_STREAM_BIEN_RECU", Methode<&TSvClientServeur::TraiterStreamBienRecu>(),
                         this, 1, 1);
  tcp.EnregistrerMessage(CM_ENVOYER_MESSAGE, "CM_ENVOYER_MESSAGE", Methode<&TSvClientServeur::TraiterMessageTexte>(),
                         this, sizeof(TypeMessageStr), sizeof(TypeMessageStr));
}

void TSvClientServeur::SurDesactivationTcpCS() {
  // A wait in progress is marked as answered although no data was stored, because no answer can
  // come over a closed connection.
  if (attente_) reponseRecue_ = true;
  // The connection that owed late answers is gone with them.
  reponsesEnRetard_.clear();
  // Done before the event, so the handler finds no transfer left and can activate again from a
  // clean count.
  RetirerTransferts();
  if (SurDesactivationTcp) SurDesactivationTcp(this);
}

void TSvClientServeur::SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) {
  if (SurConnexionServeur) SurConnexionServeur(this, identConnexion, identConnexionServeur);
}

void TSvClientServeur::SurDeconnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) {
  if (SurDeconnexionServeur) SurDeconnexionServeur(this, identConnexion, identConnexionServeur);
}

void TSvClientServeur::SurDeconnexionApplicatif(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause,
                                                TDateTime parametre) {
  if (DeconnexionApplicatif) DeconnexionApplicatif(this, identConnexion, cause, parametre);
}

// The second number stops here: the published event carries just the first.
void TSvClientServeur::SurCommunicationPreteCS(std::int32_t premier, std::int32_t) {
  if (SurCommunicationPrete) SurCommunicationPrete(this, premier);
}

// --- activation

void TSvClientServeur::Activer(std::uint8_t genres) {
  // "Fails" is judged on the state reached: a communication already active
  // counts as activated.
  if (genres & kGenreUdp) {
    // Leaves the whole method: when both kinds are asked for, TCP is not attempted if UDP is
    // missing or did not become active.
    if (!udp_) return;
    udp_->Activer();
    if (!udp_->Actif) return;
  }
  if (genres & kGenreTcp) {
    if (!tcp_) return;
    tcp_->Activer();
    // Avoids a session half started: if TCP does not come up, UDP is taken down again. This looks
    // at the result and not at the request, so it also applies when kGenreTcp alone was asked for.
    if (!tcp_->Actif && udp_) udp_->Desactiver(MDA_Aucun, false);
  }
}

void TSvClientServeur::Desactiver(TypeModeDeconnexionApplicatif cause, std::uint8_t genres, bool forcer) {
  // Zero stands for both communications, so a caller need not know which are in use.
  if (genres == 0) genres = kGenresUdpTcp;
  if ((genres & kGenreUdp) && udp_) udp_->Desactiver(cause, forcer);
  if (genres & kGenreTcp) {
    // When both are to stop and UDP is still active, its stop did not go through, for instance
    // because a handler refused it. TCP is then left running, so that the session stays whole. A
    // request for TCP alone skips this test.
    if ((genres & kGenreUdp) && udp_ && udp_->Actif) return;
    if (tcp_) tcp_->Desactiver(cause, forcer);
  }
}

// One active communication is enough, so a session with UDP stopped and TCP running still counts
// as active.
bool TSvClientServeur::Actif() { return (tcp_ && tcp_->Actif) || (udp_ && udp_->Actif); }

// --- sending

void TSvClientServeur::EnvoyerMessage(const TypeInfosEchange& destinataire, std::uint8_t genre, std::int32_t valeur,
                                      const String& texte) {
  EnvoyerMessageA(destinataire, ConstruireMessageStr(genre, valeur, texte));
}

void TSvClientServeur::EnvoyerMessageA(const TypeInfosEchange& destinataire, const TypeMessageStr& message) {
  // Without a TCP communication the message is dropped and the caller is not told.
  if (tcp_) tcp_->EnvoyerMessageTexte(destinataire, message);
}

void TSvClientServeur::EnvoyerDeconnexion(const TypeInfosEchange& destinataire, TypeModeDeconnexionApplicatif cause) {
  if (tcp_) tcp_->EnvoyerDeconnexion(destinataire, cause, 0);
}

void TSvClientServeur::EnvoyerProfilsServeurs(const TypeInfosEchange& destinataire) {
  if (!tcp_) return;
  if (BaseUtilisateurs)
    BaseUtilisateurs->ParcourirProfilsServeurs([&](std::span<const std::uint8_t> profil) {
      // A record of another size is not a server profile of this protocol.
      if (profil.size() == kTailleProfilServeur)
        tcp_->EnvoyerProfilServeur(destinataire, std::span<const std::uint8_t, kTailleProfilServeur>(profil));
    });
  // Sent even when there is no base or no profile matched, so that the receiver learns the list is
  // over and does not wait for more.
  tcp_->TerminerEnvoiProfilsServeurs(destinataire);
}

void TSvClientServeur::EnvoyerInfosUtilisateurs(const TypeInfosEchange& destinataire, bool masquerMotsDePasse,
                                                const String& code) {
  if (!tcp_) return;
  // Groups go first, then users, then assignments. The masking of passwords and the code are
  // handed to the base, which supplies the user records; nothing is altered here before sending.
  if (BaseUtilisateurs) {
    BaseUtilisateurs->ParcourirGroupesUtilisateurs(
        [&](std::span<const std::uint8_t> groupe) { tcp_->EnvoyerGroupeUtilisateurs(destinataire, groupe); });
    BaseUtilisateurs->ParcourirUtilisateurs(masquerMotsDePasse, code, [&](std::span<const std::uint8_t> utilisateur) {
      tcp_->EnvoyerUtilisateur(destinataire, utilisateur);
    });
    BaseUtilisateurs->ParcourirAffectations([&](std::span<const std::uint8_t> affectation) {
      // The fixed-size span below may be built just from exactly kTailleAffectation bytes, so the
      // test is a precondition as well as a filter. Groups and users are passed on at whatever
      // size the base gives.
      if (affectation.size() == kTailleAffectation)
        tcp_->EnvoyerAffectation(destinataire, std::span<const std::uint8_t, kTailleAffectation>(affectation));
    });
  }
  // Closes the sequence in each case where TCP exists, including an absent or empty base.
  tcp_->TerminerEnvoiInfosUtilisateurs(destinataire);
}

// --- text messages

bool TSvClientServeur::TraiterMessageTexte(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                           const std::uint8_t* donnees, std::int32_t code) {
  // Must come before the copy below, which reads a full TypeMessageStr from the buffer. A message
  // of another size is ignored.
  if (taille != std::int32_t(sizeof(TypeMessageStr))) return true;
  // Tested before the message is interpreted: in relay mode it is meant for the partner's side,
  // and must neither reach the local handler nor open a box here.
  if (RelayerMessage(origine, code, taille, donnees)) return true;
  TypeMessageStr message;
  // Copied and not read in place, because a byte buffer carries no promise of the alignment the
  // record may need.
  std::memcpy(&message, donnees, sizeof message);
  // The handler returns true to say it has dealt with the message. With no handler, or one
  // returning false, the text is shown in a dialogue box, so it is not lost.
  if (!SurReceptionMessage || !SurReceptionMessage(message))
    AfficherMessage(true, message.Texte.Chaine(), Traduire("VclCommIpMessageDuServeur", 0), GenreMessageInformation2,
                    BoutonOk);
  return true;
}

bool TSvClientServeur::RelayerMessage(const TypeInfosEchange& origine, std::int32_t code, std::int32_t taille,
                                      const std::uint8_t* donnees) {
  // False tells the caller to handle the message itself; true means it must stop there, whether
  // the message was forwarded or dropped.
  if (ModeRelais != kModeRelaisRelais) return false;
  // Nothing runs here in relay mode, also while the partner is away.
  if (!PartenaireActif()) return true;
  TCommunicationTcp* tcp = Partenaire->Tcp();
  // The two sessions number their connections separately, so the origin's number is translated
  // into the partner's before a recipient is built from it.
  const TypeInfosEchange destinataire = tcp->DestinataireConnexion(IdentPartenaire(origine.Numero));
  // A stream request is issued anew through DemanderStream, while the other codes are forwarded
  // with their bytes unchanged. Its first byte gives the kind of stream, so at least one byte must
  // be present, as in its registration.
  if (code == CM_DEMANDER_STREAM)
    tcp->DemanderStream(destinataire, TypeGenreStream(donnees[0]));
  else
    tcp->EnvoyerOrdre(destinataire, code, taille, donnees);
  return true;
}

// --- requests and their answers

void TSvClientServeur::ExecuterRequete(std::int32_t identConnexion, std::uint32_t requete, std::uint32_t valeur,
                                       const std::uint8_t* parametre, std::uint32_t taille) {
  // In relay mode the request is forwarded under the partner's connection number and the local
  // handler is not called. If the partner is away, the request is dropped.
  if (ModeRelais == kModeRelaisRelais) {
    if (!PartenaireActif()) return;
    TCommunicationTcp* tcp = Partenaire->Tcp();
    // A null parameter is sent as an empty span whatever size came with it, so the sender is not
    // given a length over a null pointer.
    tcp->EnvoyerRequete(tcp->DestinataireConnexion(IdentPartenaire(identConnexion)), requete, valeur,
                        std::span<const std::uint8_t>(parametre, parametre ? taille : 0));
    return;
  }
  if (OnExecutionRequete) OnExecutionRequete(this, identConnexion, requete, valeur, parametre, taille);
}

void TSvClientServeur::SurReponseRequete(std::int32_t identConnexion, const std::uint8_t* donnees,
                                         std::int32_t taille) {
  // The way back of ExecuterRequete: the answer goes to the partner under its own connection
  // number, and neither a local wait nor the local event is touched.
  if (ModeRelais == kModeRelaisRelais) {
    if (!PartenaireActif()) return;
    TCommunicationTcp* tcp = Partenaire->Tcp();
    tcp->EnvoyerReponseRequete(tcp->DestinataireConnexion(IdentPartenaire(identConnexion)),
                               std::span<const std::uint8_t>(donnees, donnees ? std::size_t(taille) : 0));
    return;
  }
  // The wait is served before the event is raised, so a handler runs with the answer already
  // stored. The event fires for an answer that was waited for as well as for one that was not.
  RecevoirReponseRequete(identConnexion, donnees, taille);
  if (TraiterReponseRequete) TraiterReponseRequete(identConnexion, donnees, taille);
}

void TSvClientServeur::RecevoirReponseRequete(std::int32_t, const std::uint8_t* donnees, std::int32_t taille) {
  // Without a wait in progress the stored answer is left as it is.
  if (!attente_) return;
  if (taille > 0 && donnees) {
    // The first byte is the status and the rest the content: the five bytes 2, 10, 11, 12, 13 give
    // status 2 and a four-byte answer, and a single byte gives a status with an empty answer. An
    // answer without data counts as status 0.
    statutReponse_ = donnees[0];
    reponse_.assign(donnees + 1, donnees + taille);
  } else {
    statutReponse_ = 0;
    reponse_.clear();
  }
  reponsePresente_ = false;
  // Set last, once the status and content are in place, since it is what declares the wait over.
  reponseRecue_ = true;
}

// --- peers and partners

void TSvClientServeur::SurPerteDistant(std::int32_t numero, std::int32_t identPartenaire) {
  // The partner is told by the number it knows the peer by: this session's
  // own number for it names another of its clients there (or nobody), and
  // the partner would drop that one.
  if (ModeRelais == kModeRelaisControleur || numero == 0 || identPartenaire == 0 || !PartenaireActif()) return;
  // The number received is already the partner's, so it is used as it is, without the
  // IdentPartenaire translation of the relay methods. The guard above excludes the controller mode
  // alone, so this is not limited to relaying.
  TCommunicationTcp* tcp = Partenaire->Tcp();
  tcp->EnvoyerDeconnexion(tcp->DestinataireConnexion(identPartenaire), MDA_Silencieux, 0);
}

// This class grants no stream, whatever the connection or kind: serving one takes a class that
// answers otherwise.
bool TSvClientServeur::StreamAutorise(std::int32_t, TypeGenreStream) { return false; }

// Zero means no counterpart, the value SurPerteDistant also treats as nobody. Relaying to a given
// client needs a class that knows the pairing of the two numberings.
std::int32_t TSvClientServeur::IdentPartenaire(std::int32_t) { return 0; }

void TSvClientServeur::EnvoyerMessageClient(std::int32_t, std::uint8_t, std::int32_t, const String&) {}
void TSvClientServeur::EnvoyerMessageClientSansTexte(std::int32_t, std::uint8_t, std::int32_t) {}
void TSvClientServeur::EnvoyerMessageUtilisateur(const String&, const String&) {}

// Both hooks do nothing here and leave the flag as the caller set it; it is passed by reference so
// that another implementation can change it.
void TSvClientServeur::AvantOrdreSynchrone(bool&) {}
void TSvClientServeur::ApresOrdreSynchrone(bool&) {}

// --- transfers in progress

void TSvClientServeur::AjouterTransfert(std::int32_t identConnexion) {
  // Just the first transfer saves the service's state and suspends it. A second one would read the
  // suspended state and lose the fact that it was active.
  if (transferts_.empty()) {
    TServiceVerifiables* service = TSingletonVerifiables::Service();
    // Without a service the saved state is false, so the end of the transfers will switch nothing
    // on.
    verificationActiveAvant_ = service && service->GetActif();
    if (service) service->SetActif(false);
  }
  // The set holds connections and not a count of transfers: one withdrawal ends a connection's
  // entry even if it was added twice.
  transferts_.insert(identConnexion);
}

void TSvClientServeur::RetirerTransfert(std::int32_t identConnexion) {
  // Callers need not know whether the connection had a transfer: an unknown number changes
  // nothing. With 3 and 7 in progress, removing 3 returns here because 7 remains, and removing 7
  // goes on to restore the service.
  if (transferts_.erase(identConnexion) == 0 || !transferts_.empty()) return;
  if (verificationActiveAvant_) {
    verificationActiveAvant_ = false;
    // Service is reached just if the singleton exists, as it may no longer be there when the last
    // transfers are withdrawn, for instance from a destructor late in the process.
    if (TSingletonVerifiables::Existe()) TSingletonVerifiables::Service()->SetActif(true);
  }
}

// Goes through RetirerTransfert and not a plain clear, so that the last removal restores the
// service. The number is passed by value, so erasing its own element from the set does not disturb
// it.
void TSvClientServeur::RetirerTransferts() {
  while (!transferts_.empty()) RetirerTransfert(*transferts_.begin());
}

// --- published properties

namespace {

// Nothing checks the cast: these helpers suit the accessors below because the properties are
// declared on this class, so the object received must be a session.
TSvClientServeur& De(TObject* objet) { return *static_cast<TSvClientServeur*>(objet); }
const TSvClientServeur& De(const TObject* objet) { return *static_cast<const TSvClientServeur*>(objet); }

}  // namespace

// Each property gets a pair of lambdas working on an untyped pointer. The type each one casts to
// is a contract with whoever reads or writes the property, and must be the same in Lire and
// Ecrire.
void TSvClientServeur::DeclarerProprietes() {
  using S = TSvClientServeur;
  const TClass& c = Classe();
  // The two ports are read through the accessors a subclass may override.
  TInfoPropriete p = DecrirePropriete("PortUdpServeur", "string", TTypeKind::tkLString);
  // The accessor is not const, so constness is cast away to call it from a reader that receives a
  // const object.
  p.Lire = [](const TObject* o, void* v) { *static_cast<String*>(v) = const_cast<S&>(De(o)).PortUdpServeur(); };
  p.Ecrire = [](TObject* o, const void* v) { De(o).SetPortUdpServeur(*static_cast<const String*>(v)); };
  c.DeclarerPropriete(std::move(p));
  // Reusing p after the move is fine because the assignment replaces it entirely, leaving nothing
  // of the former property.
  p = DecrirePropriete("PortTcpServeur", "string", TTypeKind::tkLString);
  p.Lire = [](const TObject* o, void* v) { *static_cast<String*>(v) = const_cast<S&>(De(o)).PortTcpServeur(); };
  p.Ecrire = [](TObject* o, const void* v) { De(o).SetPortTcpServeur(*static_cast<const String*>(v)); };
  c.DeclarerPropriete(std::move(p));
  p = DecrirePropriete("GenreApplication", "TypeGenreProcess", TTypeKind::tkEnumeration);
  p.Lire = [](const TObject* o, void* v) { *static_cast<TypeGenreProcess*>(v) = De(o).GenreApplication(); };
  p.Ecrire = [](TObject* o, const void* v) { De(o).SetGenreApplication(*static_cast<const TypeGenreProcess*>(v)); };
  c.DeclarerPropriete(std::move(p));
  p = DecrirePropriete("NomApplication", "TypeNomApplication", TTypeKind::tkString);
  // The short string is exchanged as a full String in both directions. Writing goes through the
  // setter, so the 10-character limit holds for published values too.
  p.Lire = [](const TObject* o, void* v) { *static_cast<String*>(v) = De(o).NomApplication().Chaine(); };
  p.Ecrire = [](TObject* o, const void* v) { De(o).SetNomApplication(*static_cast<const String*>(v)); };
  c.DeclarerPropriete(std::move(p));
  // Declared as an enumeration, the way Delphi's type information describes Boolean, while the
  // value exchanged is a plain bool.
  p = DecrirePropriete("KeepSocketTcpAlive", "Boolean", TTypeKind::tkEnumeration);
  p.Lire = [](const TObject* o, void* v) { *static_cast<bool*>(v) = De(o).KeepSocketTcpAlive(); };
  p.Ecrire = [](TObject* o, const void* v) { De(o).SetKeepSocketTcpAlive(*static_cast<const bool*>(v)); };
  c.DeclarerPropriete(std::move(p));

  // Taken by value on purpose: the elements of a braced list are const and could not be moved
  // from, whereas the copy can. The published name is independent of the member's:
  // OnExecutionRequete appears as "ExecuterRequete", so renaming a member must leave the string
  // alone.
  for (TInfoPropriete e : {
           EvenementPublie<S, &S::SurRequeteActivationUdp>("SurRequeteActivationUdp", "TSurRequeteActivation"),
           EvenementPublie<S, &S::SurRequeteDesactivationUdp>("SurRequeteDesactivationUdp", "TSurRequeteActivation"),
           EvenementPublie<S, &S::SurActivationUdp>("SurActivationUdp", "TSurActivation"),
           EvenementPublie<S, &S::SurDesactivationUdp>("SurDesactivationUdp", "TSurActivation"),
           EvenementPublie<S, &S::SurRequeteActivationTcp>("SurRequeteActivationTcp", "TSurRequeteActivation"),
           EvenementPublie<S, &S::SurRequeteDesactivationTcp>("SurRequeteDesactivationTcp", "TSurRequeteActivation"),
           EvenementPublie<S, &S::SurActivationTcp>("SurActivationTcp", "TSurActivation"),
           EvenementPublie<S, &S::SurDesactivationTcp>("SurDesactivationTcp", "TSurActivation"),
           EvenementPublie<S, &S::SurRequeteConnexionServeur>("SurRequeteConnexionServeur", "TSurRequeteConnexion"),
           EvenementPublie<S, &S::SurRequeteDeconnexionServeur>("SurRequeteDeconnexionServeur", "TSurRequeteConnexion"),
           EvenementPublie<S, &S::SurConnexionServeur>("SurConnexionServeur", "TSurConnexionDeconnexion"),
           EvenementPublie<S, &S::SurDeconnexionServeur>("SurDeconnexionServeur", "TSurConnexionDeconnexion"),
           EvenementPublie<S, &S::SurCommunicationPrete>("SurCommunicationPrete", "TSurCommunicationPreteCS"),
           EvenementPublie<S, &S::SurPreparerStream>("SurPreparerStream", "TOnStreamEvent"),
           EvenementPublie<S, &S::SurLireStream>("SurLireStream", "TOnStreamEvent"),
           EvenementPublie<S, &S::SurProgressionStream>("SurProgressionStream", "TOnProgressEvent"),
           EvenementPublie<S, &S::SurStreamRefuse>("SurStreamRefuse", "TOnStreamEvent"),
           EvenementPublie<S, &S::SurReceptionStream>("SurReceptionStream", "TOnStreamEvent"),
           EvenementPublie<S, &S::SurChangementUtilisateurs>("SurChangementUtilisateurs", "TOnModificationBaseUtilisateurs"),
           EvenementPublie<S, &S::SurChangementGroupesUtilisateurs>("SurChangementGroupesUtilisateurs",
                                                           "TOnModificationBaseUtilisateurs"),
           EvenementPublie<S, &S::SurChangementProfilsServeurs>("SurChangementProfilsServeurs",
                                                       "TOnModificationBaseUtilisateurs"),
           EvenementPublie<S, &S::SurChangementAffectationsUtilisateurs>("SurChangementAffectationsUtilisateurs",
                                                                "TOnModificationBaseUtilisateurs"),
           EvenementPublie<S, &S::SurChangementModeExclusif>("SurChangementModeExclusif", "TOnChangementModeExclusif"),
           EvenementPublie<S, &S::SurChangementVerrouModeExclusif>("SurChangementVerrouModeExclusif",
                                                          "TOnChangementVerrouModeExclusif"),
           EvenementPublie<S, &S::SurChangementTraitementLongEnCours>("SurChangementTraitementLongEnCours",
                                                             "TOnChangementTraitementLongEnCours"),
           EvenementPublie<S, &S::DeconnexionApplicatif>("DeconnexionApplicatif", "TSurDeconnexionApplicatif"),
           EvenementPublie<S, &S::OnExecutionRequete>("ExecuterRequete", "TOnExecutionRequete"),
           EvenementPublie<S, &S::TraiterReponseRequete>("TraiterReponseRequete", "TOnReceptionReponseRequete"),
       })
    c.DeclarerPropriete(std::move(e));

  // Described by hand because this event is not a member of the session: it must go through the
  // accessors that reach into the TCP communication, which a member pointer could not do.
  p = DecrirePropriete("SurErreurSocketTcp", "TSurErreurSocket", TTypeKind::tkMethod);
  p.Lire = [](const TObject* o, void* v) { *static_cast<TEvenementErreurSocket*>(v) = De(o).SurErreurSocketTcp(); };
  p.Ecrire = [](TObject* o, const void* v) {
    De(o).SetSurErreurSocketTcp(*static_cast<const TEvenementErreurSocket*>(v));
  };
  c.DeclarerPropriete(std::move(p));
  c.DeclarerPropriete(EvenementPublie<S, &S::SurReceptionMessage>("SurReceptionMessage", "TSurReceptionMessage"));
}
