/*
 * Runs the server side of a session over UDP and TCP: it admits connections, decides logins,
 * settles which requests, orders and streams a client may use, and sends changes of the users base
 * on to the clients. InitialiserUdp and InitialiserTcp hang the session's methods on the two
 * communications, so work arrives as callbacks carrying a connection number, looked up in the
 * transport's table of clients. That table has one current record, which a search moves and
 * ClientCourant reads. An EtatLogin of kEtatLoginConnecte or more counts as not logged in.
 * TSvServeurDonnees adds the exclusive mode, reloading of the base, and relaying to a controller
 * through a partner client session.
 */
#include "network/sessions/SvServeur.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "database/ReferenceArticle.h"
#include "network/transport/BlackListe.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "network/sessions/SvClient.h"
#include "network/transport/TraceProtocole.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TSvServeur)
VR_CLASSE_IMPL(TSvServeurDonnees, VR_INTERFACE(TSvServeurDonnees, IAbonne))

namespace {

// The TCP server of a session: it tells the session which streams it asked
// its clients for, so that only those are taken.
class TCommunicationTcpServeurSession : public TCommunicationTcpServeur {
 public:
  TCommunicationTcpServeurSession(TSvServeur* session, TBoucleMessages* boucle)
      : TCommunicationTcpServeur(session, boucle), session_(session) {}

  // The request is noted before it is sent, so the announcement that answers it finds its entry.
  // Only a destination of kind 2 is noted, its Numero then being a connection number; a stream
  // asked of another kind leaves no entry for TraiterStreamPretAdmis to find.
  void DemanderStream(const TypeInfosEchange& destinataire, TypeGenreStream genre) override {
    if (destinataire.Genre == 2) session_->StreamDemande(destinataire.Numero, genre);
    TCommunicationTcpServeur::DemanderStream(destinataire, genre);
  }

 private:
  // Not owned: the session creates this server and must outlive its use of the pointer.
  TSvServeur* session_;
};

}  // namespace

// The black-list is built in the initialiser list because both communications receive a bare
// pointer to it further down. Its clock comes from the loop given, else from the current loop,
// else it is null.
TSvServeur::TSvServeur(TObject* proprietaire, TBoucleMessages* boucle)
    : TSvClientServeur(proprietaire),
      blackListe_(std::make_unique<TClassBlackListageClientServeur>(
          boucle ? &boucle->HorlogeBoucle() : (BoucleCourante() ? &BoucleCourante()->HorlogeBoucle() : nullptr))) {
  SetGenreApplication(GP_Serveur);
  // The security level applied at start-up replaces these points.
  blackListe_->DeclarerCategorie(CategorieConnexion(), 25, 0);
  blackListe_->DeclarerCategorie(CategorieIdentification(), 100, 0);
  blackListe_->DeclarerCategorie(CategorieAuthentification(), 330, 25);
  blackListe_->DeclarerCategorie(CategorieEchangeDonnees(), 500, 0);
  DefinirCommunicationUdp(std::make_unique<TCommunicationUdpServeur>(this, boucle));
  DefinirCommunicationTcp(std::make_unique<TCommunicationTcpServeurSession>(this, boucle));
  // Both communications share the one list, so what UDP and TCP report about an address adds up in
  // the same place. The session keeps the ownership.
  Udp()->BlackListe = blackListe_.get();
  Tcp()->BlackListe = blackListe_.get();
  // Called from a constructor, this runs TSvServeur's own version even when a TSvServeurDonnees is
  // being built. It stays last because the ports live in the communications set just above.
  InitialiserPorts();
}

TSvServeur::~TSvServeur() {
  // The communications report to the black-list until they are closed.
  Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  // blackListe_ is a member of this class and is destroyed before the base class part, through
  // which the communications are reached; clearing the pointers keeps them from using a freed
  // list.
  if (Udp()) Udp()->BlackListe = nullptr;
  if (Tcp()) Tcp()->BlackListe = nullptr;
  // The context would otherwise keep the address of a destroyed server. The comparison leaves
  // alone a context that names another server.
  if (ContexteRequete().ServeurDonneesCourant == this) ContexteRequete().ServeurDonneesCourant = nullptr;
  ::FermerTraceProtocole();
}

// The cast is unchecked. It holds because the constructor installs a
// TCommunicationTcpServeurSession; a replacement must derive from TCommunicationTcpServeur too.
// The same goes for the UDP side.
TCommunicationTcpServeur* TSvServeur::TcpServeur() const { return static_cast<TCommunicationTcpServeur*>(Tcp()); }
TCommunicationUdpServeur* TSvServeur::UdpServeur() const { return static_cast<TCommunicationUdpServeur*>(Udp()); }

// The methods that walk this table test it for null first and take null as having no clients.
TypeTableXi TSvServeur::TableClients() const { return TcpServeur()->TableClients(); }

TClassLimitationDemandeDePresence* TSvServeur::LimiteurPresence() const { return UdpServeur()->Limiteur.get(); }

// The settings receive the live black-list and limiter, not copies, so they act on the running
// server and must not use the pointers once it is gone.
void TSvServeur::AttacherParametresSecurite(TClassParametreSecuriteClientServeur& parametres) {
  parametres.Attacher(blackListe_.get(), LimiteurPresence());
}

// --- settings

void TSvServeur::SetNomBase(const String& nom) {
  // The event is raised even when the name is the same as before, unlike SetBaseChargee, which
  // ignores an equal value.
  nomBase_ = nom;
  if (OnNomBaseChange) OnNomBaseChange(this);
}

void TSvServeur::SetBaseChargee(bool valeur) {
  if (valeur == baseChargee_) return;
  baseChargee_ = valeur;
  // Losing the base stops UDP only; TCP connections are left open. Setting the property back to
  // true restarts nothing here: Activer has to be called. The field is already up to date when the
  // event below is raised.
  if (!valeur) Desactiver(MDA_Aucun, kGenreUdp, false);
  if (OnBaseChargeeChange) OnBaseChargeeChange(this);
}

// A port is kept as text, in the communication itself. RemplirHostServeur turns the TCP one into a
// number when no listening port is known.
String TSvServeur::PortUdpServeur() { return Udp()->PortLocal; }
void TSvServeur::SetPortUdpServeur(const String& port) { Udp()->PortLocal = port; }
String TSvServeur::PortTcpServeur() { return Tcp()->PortLocal; }
void TSvServeur::SetPortTcpServeur(const String& port) { Tcp()->PortLocal = port; }

// The event comes last, so a handler can replace both the cleared options and the ports the base
// class has just set.
void TSvServeur::InitialiserPorts() {
  Options = 0;
  TSvClientServeur::InitialiserPorts();
  if (OnEntreeParametres) OnEntreeParametres(this);
}

void TSvServeur::SetSurDetectionServeurPresent(TSurDetectionServeurPresent evenement) {
  surDetectionServeurPresent_ = std::move(evenement);
  // The UDP server looks for other servers only while someone listens.
  if (!surDetectionServeurPresent_) {
    UdpServeur()->SurDetectionServeurPresent = {};
    return;
  }
  // The transport stores a plain routine with this as its data. The routine reads the handler from
  // the member at the time of the call and tests it again, so it copes with a handler emptied
  // since.
  UdpServeur()->SurDetectionServeurPresent = {
      [](void* d, const sockaddr_in& adresse, const TypeClient& serveur) {
        auto* s = static_cast<TSvServeur*>(d);
        if (s->surDetectionServeurPresent_) s->surDetectionServeurPresent_(s, adresse, serveur);
      },
      this};
}

void TSvServeur::ClientEtenduIdentifie(std::int32_t identConnexion, std::uint32_t identEtendu) {
  if (SurIdentifierClientEtendu) SurIdentifierClientEtendu(this, identConnexion, identEtendu);
}

// Works in two passes: the numbers of the clients that carry an extended number are gathered while
// walking the table, then each client is searched and changed on its own. Searching during the
// walk would move the very record the walk steps from.
void TSvServeur::OublierIdentsEtendus() {
  TCommunicationTcpServeur* tcp = TcpServeur();
  TypeTableXi table = TableClients();
  if (!tcp || !table) return;
  std::vector<std::int32_t> nommes;
  {
    std::lock_guard<std::mutex> verrou(VerrouTableClients());
    // The walk shifts the table's current record, on which a caller may still be standing, hence
    // the saved position. It is declared after the lock, so it is undone while the lock is still
    // held.
    TPositionSauvee position(table);
    for (bool b = XiAccederAuPremier(table, CLE_CLIENT_IDENT); b; b = XiAccederAuSuivant(table, CLE_CLIENT_IDENT))
      if (ClientCourant(table).IdentEtendu != 0) nommes.push_back(ClientCourant(table).IdentConnexion);
  }
  for (std::int32_t n : nommes) {
    // A client may have left between the two passes; its number is then skipped.
    if (!tcp->ChercherClient(n)) continue;
    ClientCourant(table).IdentEtendu = 0;
    // This call acts on the current record, so nothing may search the table between the change
    // above and it.
    tcp->ModifierClientCourant(false);
  }
}

void TSvServeur::InfoClientModifiee(std::int32_t identConnexion) {
  if (OnPostModificationInfoClientConnecte) OnPostModificationInfoClientConnecte(this, identConnexion);
}

// PreparerStreamDemande calls this before it creates the sending stream and before it asks for the
// version, so what a handler changes here can still count in the version compared with the kept
// preparation.
void TSvServeur::AvantPreparerStream(std::int32_t identConnexion, TypeGenreStream genre) {
  if (OnPreparerEnvoiStream) OnPreparerEnvoiStream(this, identConnexion, genre);
}

// The success flag is ignored at this level: OnStreamRecu is raised for a stream that could not be
// read as well. TSvServeurDonnees looks at the flag before it has the base loaded.
void TSvServeur::StreamLu(std::int32_t identConnexion, TypeGenreStream genre, bool) {
  if (OnStreamRecu) OnStreamRecu(this, identConnexion, genre);
}

// Only a change made in the name of the server raises the event. Those made for a client, which
// TraiterDemandeModeExclusif passes as GP_Client, do not.
void TSvServeur::ModeExclusifChange(bool, TypeGenreProcess genre) {
  if (genre == GP_Serveur && OnModeFonctionnementChange) OnModeFonctionnementChange(this);
}

// --- activation

void TSvServeur::Activer() {
  // A side is started only if it is wanted and not active yet, so a second call starts just what
  // is missing. UDP goes first, and its failure ends the attempt before TCP is tried.
  try {
    if (UdpVoulu && !Udp()->Actif && !Udp()->Activer()) return;
    // When TCP does not start, UDP is closed again, even if it was active before this call: the
    // server is not left present on UDP with its wanted TCP side down.
    if (TcpVoulu && !Tcp()->Actif && !Tcp()->Activer()) Udp()->Desactiver(MDA_Aucun, false);
  } catch (...) {
    // An exception closes both sides and goes no further. The caller learns the outcome from the
    // active state, not from an error.
    Udp()->Desactiver(MDA_Aucun, false);
    Tcp()->Desactiver(MDA_Aucun, false);
  }
}

// --- the clients

bool TSvServeur::LireClient(std::int32_t identConnexion, TypeClient& client) const {
  // The record is copied out, so the caller keeps steady values while later searches move the
  // current record. The search leaves the table on this client, which counts for code that goes on
  // with ClientCourant. With no table or an unknown number the answer is false and client is not
  // written.
  TCommunicationTcpServeur* tcp = TcpServeur();
  if (!tcp->TableClients() || !tcp->ChercherClient(identConnexion)) return false;
  client = ClientCourant(tcp->TableClients());
  return true;
}

TypeGenreProcess TSvServeur::GenreDistant(std::int32_t identConnexion) {
  TypeClient client;
  return LireClient(identConnexion, client) ? TypeGenreProcess(client.GenreProcess) : GP_Inconnu;
}

void TSvServeur::DemanderReconnexion(std::int32_t identConnexion) { TcpServeur()->EnvoyerReconnexion(identConnexion); }

void TSvServeur::AfficherTraceProtocole() { ::AfficherTraceProtocole(); }

void TSvServeur::DeconnecterClient(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause) {
  TcpServeur()->FermerClientNumero(identConnexion, cause, 0);
}

void TSvServeur::EnvoyerReponseLogin(std::int32_t identConnexion, std::uint8_t statut, std::uint8_t resultat) {
  TcpServeur()->RepondreLogin(identConnexion, statut, resultat);
}

void TSvServeur::EnvoyerMessageClient(std::int32_t identConnexion, std::uint8_t genre, std::int32_t valeur,
                                      const String& texte) {
  TypeMessageStr message = ConstruireMessageStr(genre, valeur, texte);
  message.IdentConnexion = identConnexion;
  EnvoyerMessageA(TCommunicationTcpServeur::DestinataireClient(identConnexion), message);
}

// A user may have several connections and each gets the message; with none, nothing is sent. The
// list is complete before the first send, so the lock on the table is not held while sending.
void TSvServeur::EnvoyerMessageUtilisateur(const String& code, const String& texte) {
  TypeMessageStr message = ConstruireMessageStr(0, 0, texte);
  message.CodeUtilisateur = std::string_view(code);
  for (std::int32_t n : ConnexionsUtilisateur(message.CodeUtilisateur.Vue()))
    EnvoyerMessageA(TCommunicationTcpServeur::DestinataireClient(n), message);
}

// exclue leaves out the connection of that number and the ones it carries directly. With exclue at
// 5, connection 5 is skipped, and so is connection 8 if its IdentConnexionPorteuse is 5. The
// numbers are returned, not the records, because the records may change once the lock is released.
std::vector<std::int32_t> TSvServeur::ConnexionsUtilisateur(std::string_view code, std::int32_t exclue) const {
  std::vector<std::int32_t> connexions;
  TypeTableXi table = TableClients();
  if (!table) return connexions;
  std::lock_guard<std::mutex> verrou(VerrouTableClients());
  TPositionSauvee position(table);
  for (bool b = XiAccederAuPremier(table, CLE_CLIENT_IDENT); b; b = XiAccederAuSuivant(table, CLE_CLIENT_IDENT)) {
    const TypeClient& c = ClientCourant(table);
    if (c.IdentConnexion != exclue && c.IdentConnexionPorteuse != exclue && c.CodeUtilisateur.Vue() == code)
      connexions.push_back(c.IdentConnexion);
  }
  return connexions;
}

// table tells the clients which part of the users base changed: the Notifier methods below pass 1
// for server profiles, 2 for users, 3 for groups and 4 for assignments. octets may be empty, ident
// then being all that names the record. With TCP down the change is dropped, not kept for later.
void TSvServeur::DiffuserModificationUtilisateurs(std::uint8_t genre, std::int32_t table, bool avecTous,
                                                  std::span<const std::uint8_t> octets, std::int32_t ident) {
  if (!TcpActif()) return;
  TcpServeur()->EnvoyerModificationUtilisateursAuxClients(DonneesModificationArticle(genre, table, ident, octets),
                                                          avecTous);
}

// --- admission

TSvServeur::TCodeDuClient::TCodeDuClient(TSvServeur& serveur, std::int32_t identConnexion)
    : garde_(ContexteRequete().CodeUtilisateurCourant) {
  // Puts the client's user code in the request context for the life of this object. An unknown
  // connection gets an empty code: keeping the one in force would run its work under somebody
  // else's rights.
  TypeClient client;
  if (serveur.LireClient(identConnexion, client))
    ContexteRequete().CodeUtilisateurCourant = client.CodeUtilisateur;
  else
    ContexteRequete().CodeUtilisateurCourant = std::string_view("");
}

// Restoring in the destructor covers an exception too, and lets these objects nest, the innermost
// giving back the code it found.
TSvServeur::TCodeDuClient::~TCodeDuClient() { ContexteRequete().CodeUtilisateurCourant = garde_; }

bool TSvServeur::RequeteAutorisee(std::int32_t identConnexion, std::uint32_t requete) {
  TypeClient client;
  if (!LireClient(identConnexion, client) || client.EtatLogin >= kEtatLoginConnecte) return false;
  // A login granted for consultation stops here for any modifying command, before the handler is
  // asked, so a handler cannot grant what the login excludes.
  if (client.EtatLogin == AutoriseConsult && EstCommandeModification(requete)) return false;
  // A handler has the last word, exclusive mode included: the test of EnModeExclusif below is made
  // only when no handler is set.
  if (SurTraitementRequeteAutorise) return SurTraitementRequeteAutorise(identConnexion, requete);
  return !EnModeExclusif();
}

bool TSvServeur::OrdreAutorise(std::int32_t identConnexion, const String& nomClasse) {
  const bool requete = EstRequeteReseau(nomClasse);
  if (requete) {
    // A request-class order runs here as a request does: only for a
    // logged-in connection whose link is ciphered both ways.
    TypeClient client;
    if (!LireClient(identConnexion, client) || client.EtatLogin >= kEtatLoginConnecte || !Authentifie(client))
      return false;
  }
  // The handler replaces the exclusive-mode test but not the login and cipher tests above, which
  // have already turned a request-class order away. Without a handler, exclusive mode holds back
  // request-class orders and lets the others through.
  if (SurOrdreAutorise) return SurOrdreAutorise(identConnexion, nomClasse);
  return !(requete && EnModeExclusif());
}

// --- requests

void TSvServeur::ExecuterRequete(std::int32_t identConnexion, std::uint32_t requete, std::uint32_t valeur,
                                 const std::uint8_t* parametre, std::uint32_t taille) {
  // This must stay a named variable: an unnamed temporary would give the old code back at the end
  // of its own statement, before the request runs. It lasts until the clients have been told of
  // the end of the request.
  const TCodeDuClient code(*this, identConnexion);
  TcpServeur()->EnvoyerDebutRequeteAuxClients();
  TSvClientServeur::ExecuterRequete(identConnexion, requete, valeur, parametre, taille);
  TcpServeur()->EnvoyerFinRequeteAuxClients();
}

void TSvServeur::EnvoyerReponseRequete(std::int32_t connexion, std::span<const std::uint8_t> reponse) {
  TcpServeur()->EnvoyerReponseRequete(TCommunicationTcpServeur::DestinataireClient(connexion), reponse);
}

bool TSvServeur::ClientsConnectes() {
  TypeTableXi table = TableClients();
  if (!Actif() || !table) return false;
  std::lock_guard<std::mutex> verrou(VerrouTableClients());
  // Any record counts, whatever its login state: a connection that has not logged in is enough for
  // true.
  return XiNombreArticles(table) > 0;
}

void TSvServeur::EnvoyerModificationAuxClients(std::span<const std::uint8_t> octets) {
  TcpServeur()->EnvoyerModificationAuxClients(octets);
}

void TSvServeur::EnvoyerModificationsAuxClients(std::span<const std::uint8_t> octets) {
  TcpServeur()->EnvoyerModificationsAuxClients(octets);
}

void TSvServeur::EnvoyerRequeteAuxClients(std::uint32_t code, std::uint32_t valeur,
                                          std::span<const std::uint8_t> parametres) {
  TcpServeur()->EnvoyerRequete(TCommunicationTcpServeur::DestinataireTous(), code, valeur, parametres);
}

// --- network orders: the server runs the orders addressed to it; answers to
// orders are not its concern.

void TSvServeur::SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                                const std::uint8_t* donnees, std::uint32_t taille) {
  if (origine.Genre != 2) return;
  // A request-class order checks the rights of the client that sent it, as
  // a request does; any other order runs as the server.
  std::optional<TCodeDuClient> code;
  // The optional outlives the call below, so the client's code stays in force while the order
  // runs. Left empty, it touches nothing and the order runs under the code already there.
  if (EstRequeteReseau(nomOrdre.Chaine())) code.emplace(*this, origine.Numero);
  ExecuterOrdreRecu(origine, std::span<const std::uint8_t>(donnees, taille), nomOrdre.Chaine());
}

void TSvServeur::SurReponseOrdre(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                                 std::uint32_t) {}

// --- streams

bool TSvServeur::StreamPermis(std::int32_t identConnexion, TypeGenreStream genre, bool reception) {
  // One rule serves both directions: reception is true for a stream the client sends here and
  // false for one it asks to load. A kind without a case in the switch is refused.
  TypeClient client;
  if (!LireClient(identConnexion, client) || client.EtatLogin >= kEtatLoginConnecte) return false;
  switch (genre) {
    case StreamBase: {
      // Every logged-in client loads the base it works on; only an
      // administrator may replace it with one of its own, and only while
      // nobody else works on the base: in the exclusive use it asked for.
      if (!reception) return true;
      // Both tests are needed: IdentDemandeur says who asked for the exclusive mode, not that it
      // still holds.
      const bool exclusif = EnModeExclusif() && Tcp()->IdentDemandeur == identConnexion;
      // Without a handler to confirm the administrator, the base cannot be replaced: a missing
      // handler means no.
      return exclusif && SurVerifierAdministrateur && SurVerifierAdministrateur(identConnexion);
    }
    case StreamInfosUtilisateur: {
      // A side file received replaces the one beside the base: only a user
      // who may change the base sends one.
      if (reception && client.EtatLogin != 0 && client.EtatLogin != 1) return false;
      // The connection's code names the side file: it must be one the base declares.
      const String extension = client.CodeUtilisateur.Chaine();
      // A handler replaces the list altogether. Without one, the code must be in
      // ExtensionsAnnexes, compared without regard to case, and an empty list refuses everything.
      if (SurVerifierExtensionAnnexe) return SurVerifierExtensionAnnexe(extension);
      return std::any_of(ExtensionsAnnexes.begin(), ExtensionsAnnexes.end(),
                         [&](const String& e) { return ComparerNomsSansCasse(e, extension) == 0; });
    }
  }
  return false;
}

bool TSvServeur::StreamAutorise(std::int32_t identConnexion, TypeGenreStream genre) {
  return StreamPermis(identConnexion, genre, false);
}

void TSvServeur::StreamDemande(std::int32_t identConnexion, TypeGenreStream genre) {
  // One entry per connection and kind: a stream asked twice before it is announced still admits a
  // single announcement. If connection 7 is asked twice for StreamBase, its first announcement
  // uses the entry up and a second one is dropped.
  for (const TStreamDemande& d : streamsDemandes_)
    if (d.Connexion == identConnexion && d.Genre == genre) return;
  streamsDemandes_.push_back({identConnexion, genre});
}

bool TSvServeur::TraiterStreamPretAdmis(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                        std::int32_t taille, const std::uint8_t* donnees, std::int32_t code) {
  if (taille != 8) return true;
  // The list of requests is consulted only when this server handles the message itself. In the
  // other modes the announcement goes straight to TraiterStreamPret, which sees to relaying.
  if (ModeRelais == kModeRelaisLocal) {
    const auto genre = TypeGenreStream(donnees[0]);
    const auto demande = std::find_if(streamsDemandes_.begin(), streamsDemandes_.end(), [&](const TStreamDemande& d) {
      return d.Connexion == origine.Numero && d.Genre == genre;
    });
    if (demande == streamsDemandes_.end()) return true;
    // The entry is used up before the rights are tested, so an announcement turned down for lack
    // of rights also spends the request, and the server has to ask again.
    streamsDemandes_.erase(demande);
    if (!StreamPermis(origine.Numero, genre, true)) return true;
  }
  return TraiterStreamPret(adresse, origine, taille, donnees, code);
}

void TSvServeur::SurDeconnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) {
  // Without this, a connection given the same number later could have a stream taken on the
  // strength of a request made to the one that left.
  std::erase_if(streamsDemandes_, [&](const TStreamDemande& d) { return d.Connexion == identConnexion; });
  TSvClientServeur::SurDeconnexion(identConnexion, identConnexionServeur);
}

// --- text messages: one addressed to no connection goes to the other
// connections of the user code it names; nothing is shown on the server.

bool TSvServeur::TraiterMessageTexte(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                     const std::uint8_t* donnees, std::int32_t code) {
  // The exact size is what allows the fixed copy below to read sizeof message bytes from the
  // frame.
  if (taille != std::int32_t(sizeof(TypeMessageStr))) return true;
  if (ModeRelais != kModeRelaisLocal) return TSvClientServeur::TraiterMessageTexte(adresse, origine, taille, donnees, code);
  TypeClient expediteur;
  if (!LireClient(origine.Numero, expediteur) || expediteur.EtatLogin >= kEtatLoginConnecte) return true;
  TypeMessageStr message;
  // A copy rather than a cast: the bytes of a frame carry no promise of alignment for the
  // structure.
  std::memcpy(&message, donnees, sizeof message);
  if (message.IdentConnexion != 0) return true;
  // The sender is left out together with the connections it carries, so its message does not come
  // back to it when it uses the same code.
  for (std::int32_t n : ConnexionsUtilisateur(message.CodeUtilisateur.Vue(), origine.Numero))
    EnvoyerMessageA(TCommunicationTcpServeur::DestinataireClient(n), message);
  return true;
}

// --- the partner

TSvClient* TSvServeur::ClientPartenaire() const { return dynamic_cast<TSvClient*>(Partenaire); }

std::int32_t TSvServeur::IdentPartenaire(std::int32_t identConnexion) {
  TypeClient client;
  // Zero covers both an unknown connection and one not yet given an extended number. Unlike
  // IdentControleur, this does not ask whether the partner is active.
  return LireClient(identConnexion, client) ? client.IdentEtendu : 0;
}

std::int32_t TSvServeur::IdentControleur(std::int32_t identConnexion) const {
  // Number 0 at the controller is the controller connection itself: a
  // client the controller has not named yet must not speak as this server.
  TypeClient client;
  // The three obstacles, no active partner, unknown connection and client not yet named, all come
  // out as 0, so callers have a single value to test before they speak to the controller.
  if (!PartenaireActif() || !LireClient(identConnexion, client)) return 0;
  return client.IdentEtendu;
}

// --- login

bool TSvServeur::Authentifie(const TypeClient& client) {
  // A relayed client's frames travel inside its carriers' links: the direct
  // connection at the end of them is the one that must be ciphered.
  TCommunicationTcpServeur* tcp = TcpServeur();
  // Climbs from carrier to carrier until a connection that carries itself. For client 12 carried
  // by 8, itself carried by 3, the loop reads 8, then 3, and stops: the ciphers tested are those
  // of 3. A direct connection does not enter the loop.
  TypeClient c = client;
  for (int sauts = 0; c.IdentConnexionPorteuse != c.IdentConnexion; ++sauts) {
    // Ends a chain of carriers that closes on itself: after 17 hops the answer is false instead of
    // an endless loop.
    if (sauts > 16) return false;
    if (!LireClient(c.IdentConnexionPorteuse, c)) return false;
  }
  // Both directions must be in mode 2; a link ciphered one way only does not pass.
  const bool chiffre = c.CryptageEnvoi.Mode == 2 && c.CryptageReception.Mode == 2;
  // Reading the carriers moved the current record. It is brought back to the client asked about,
  // for callers that go on with ClientCourant.
  tcp->ChercherClient(client.IdentConnexion);
  return chiffre;
}

namespace {

// A guest login from one of these kinds needs a user marked AdministrateurPotentiel, as
// DeciderLogin checks.
bool GenreServeur(std::uint8_t genre) {
  return genre == GP_Serveur || genre == GP_ServeurHttp || genre == GP_Relais || genre == GP_ServiceWeb;
}

}  // namespace

// s starts as the status asked for and is turned step by step into the one granted. Each way out
// sets both results: refuser gives NonAutorise with a reason, the normal end gives s with LoginOk.
// An automatic request is treated as DemandeModif, but statutDemande keeps the original value
// because the group test needs to tell the two apart. The order of the tests decides which reason
// the client is given.
void TSvServeur::DeciderLogin(const TypeClient& client, std::int32_t profil, std::uint8_t statutDemande,
                              std::uint8_t& statut, std::uint8_t& resultat) {
  std::uint8_t s = statutDemande == DemandeAutomatique ? std::uint8_t(DemandeModif) : statutDemande;
  resultat = LoginOk;
  const String code = client.CodeUtilisateur.Chaine();
  const bool invite = code == kCodeInvite;
  const auto refuser = [&](TypeResultatReponseLogin r) {
    statut = NonAutorise;
    resultat = r;
  };
  if (s < DemandeModif) return refuser(UtilisateurDejaLogue);
  // The guest code is accepted only with a guest request; with any other it is answered as a wrong
  // password.
  if (invite && s != DemandeInvite) {
    // Only a direct connection, one that carries itself, is reported against its address. A
    // relayed client is refused all the same, without a report.
    if (client.IdentConnexionPorteuse == client.IdentConnexion && blackListe_)
      blackListe_->Signaler(CategorieIdentification(), TexteAdresse(client.Adresse), true);
    return refuser(MotDePasseIncorrect);
  }
  // Only a connection that proved its password gets further.
  if (!Authentifie(client)) return refuser(MotDePasseIncorrect);
  TBaseUtilisateurs* base = baseLocale_;
  // A guest that is no desktop client names the user it stands for by that
  // user's code, in its login.
  const bool parLogin = s == DemandeInvite && client.GenreProcess != GP_Client;
  // The first three characters of the login are the user code: a login of "ABCDEF" searches for
  // "ABC", a shorter one is used whole. An empty login gives an empty key, refused just below.
  const String cle = parLogin ? client.Login.Chaine().substr(0, 3) : code;
  // The search also places the base on the user found, which UtilisateurCourant and
  // ChercherAffectationUtilisateurCourant then work on, so no other user may be searched before
  // they are called. A server without a local base answers as for an unknown user.
  if (!base || cle.empty() || !base->ChercherUtilisateurParCode(cle)) return refuser(LoginInconnu);
  // 0xFF stands for no group read. It equals none of the kinds compared further down.
  std::uint8_t genreGroupe = 0xFF;
  if (s == DemandeInvite) {
    if (GenreServeur(client.GenreProcess) && !base->UtilisateurCourant().AdministrateurPotentiel)
      return refuser(GroupeInconnu);
  } else if (profil != 0) {
    if (!base->ChercherAffectationUtilisateurCourant(profil)) return refuser(GroupeInconnu);
    genreGroupe = base->GroupeCourant().Genre;
    // Kind 2 imposes the restricted status whatever was asked; kind 3 only redirects an automatic
    // request. With kind 3, an automatic request becomes DemandeConsult and ends as
    // AutoriseConsult, while an explicit DemandeModif is refused below unless the peer is a
    // GP_ServiceWeb.
    if (genreGroupe == 2)
      s = DemandeModifRestreinte;
    else if (genreGroupe == 3 && statutDemande == DemandeAutomatique)
      s = DemandeConsult;
  } else {
    // Profile 0 means no assignment is looked up and no group applies: the status is settled here,
    // and none of the request cases below changes it.
    s = AutoriseModif;
  }
  if (s == DemandeModif) {
    if (client.GenreProcess == GP_ServiceWeb)
      s = AutoriseModif;
    else if (genreGroupe == 3)
      return refuser(MotDePasseIncorrect);
    else
      s = AutoriseModif;
  } else if (s == DemandeModifRestreinte) {
    // A client that asks for the restricted status itself must belong to a group of kind 2, the
    // kind that is led here in any case.
    if (genreGroupe != 2) return refuser(ConnexionRefusee);
    s = AutoriseModifRestreinte;
  } else if (s == DemandeConsult) {
    // Kind 2 never comes this far with DemandeConsult, having been turned into a restricted
    // request above.
    if (genreGroupe != 0 && genreGroupe != 1 && genreGroupe != 3) return refuser(GroupeRefuse);
    s = AutoriseConsult;
  } else if (s == DemandeInvite && invite) {
    // A pointer to the event, not a copy: the kind of the peer picks which of the four handlers is
    // asked, and a kind outside the switch leaves it null.
    TOnVerifierAccesInvite* verifier = nullptr;
    switch (client.GenreProcess) {
      case GP_Serveur: verifier = &SurVerifierAccesServeur; break;
      case GP_Client: verifier = &SurVerifierAccesEtendu; break;
      case GP_ServeurHttp:
      case GP_ServiceWeb: verifier = &SurVerifierAccesServeurHttp; break;
      case GP_Relais: verifier = &SurVerifierAccesRelais; break;
      default: break;
    }
    if (verifier) {
      TypeResultatReponseLogin r = LoginOk;
      // Two levels are tested: the event chosen for the kind, then whether a handler is set on it.
      // A handler that returns false refuses with the reason it left in r; an unset event lets the
      // guest through.
      if (*verifier && !(*verifier)(std::uint32_t(client.IdentEtendu), r)) return refuser(r);
      s = AutoriseModif;
    }
  }
  statut = s;
}

bool TSvServeur::DecoderLogin(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                              const std::uint8_t* donnees, std::int32_t) {
  TypeClient client;
  // The data holds the profile in bytes 0 to 3, little-endian, and the status asked for in byte 4:
  // bytes 3, 0, 0, 0 make profile 3. A wrong size or an unknown connection is dropped without an
  // answer.
  if (taille != 8 || !LireClient(origine.Numero, client)) return true;
  const std::uint8_t statutDemande = donnees[4];
  if (Partenaire) {
    // The controller decides, for the profile this server serves (the
    // partner's, whatever the client sent), and the partner relays its answer.
    TSvClient* controle = ClientPartenaire();
    const std::int32_t ident = IdentControleur(origine.Numero);
    // A link that is not ciphered is refused here, so the controller is not asked about it. A
    // client the controller has not named gets ConnexionRefusee, since there is no number to ask
    // under. In the last case nothing is answered yet: the reply comes with the controller's.
    if (!Authentifie(client))
      EnvoyerReponseLogin(origine.Numero, NonAutorise, MotDePasseIncorrect);
    else if (!controle || ident == 0)
      EnvoyerReponseLogin(origine.Numero, NonAutorise, ConnexionRefusee);
    else
      controle->DemanderLogin(ident, statutDemande);
    return true;
  }
  std::uint8_t statut = NonAutorise, resultat = LoginOk;
  DeciderLogin(client, LirePetitBoutiste<std::int32_t>(donnees), statutDemande, statut, resultat);
  TCommunicationTcpServeur* tcp = TcpServeur();
  // Searched again: the decision worked on a copy, and the carriers it read or the handlers it
  // called may have moved the current record. The client may also have gone, and there is then
  // nobody to answer.
  if (!tcp->ChercherClient(origine.Numero)) return true;
  TypeClient& courant = ClientCourant(TableClients());
  courant.EtatLogin = statut;
  // A refused connection loses its user code, so it no longer receives what ConnexionsUtilisateur
  // addresses to that user.
  if (statut >= kEtatLoginConnecte) courant.CodeUtilisateur = std::string_view("");
  tcp->ModifierClientCourant(true);
  // The answer leaves once the record is up to date, so a request sent as soon as it is read
  // already finds the new login state.
  EnvoyerReponseLogin(origine.Numero, statut, resultat);
  // The copy taken at the start is tested because the record's own code may just have been
  // cleared. The event is therefore raised for a refused guest as well.
  if (client.CodeUtilisateur.Vue() == kCodeInvite && statutDemande == DemandeInvite && OnConnectionInternetChange)
    OnConnectionInternetChange(this, origine.Numero);
  return true;
}

bool TSvServeur::AnnulerLogin(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t, const std::uint8_t*,
                              std::int32_t) {
  TCommunicationTcpServeur* tcp = TcpServeur();
  if (!tcp->TableClients() || !tcp->ChercherClient(origine.Numero)) return true;
  const std::int32_t ident = IdentControleur(origine.Numero);
  // IdentControleur reads through the table itself, so the record is searched again just before a
  // reference to it is taken.
  tcp->ChercherClient(origine.Numero);
  TypeClient& client = ClientCourant(TableClients());
  client.CodeUtilisateur = std::string_view("");
  client.Login = std::string_view("");
  client.EtatLogin = NonAutorise;
  // Authentifie judges a connection by these two settings, so they are reset together with the
  // login they served.
  client.CryptageEnvoi = TypeReglageCryptage{};
  client.CryptageReception = TypeReglageCryptage{};
  tcp->ModifierClientCourant(false);
  // The controller is told last, under the number read before the record was changed; a client it
  // never named has nothing to cancel there.
  if (TSvClient* controle = ClientPartenaire(); controle && ident != 0) controle->AnnulerLogin(ident);
  return true;
}

bool TSvServeur::RelayerIdentificationControleur(const sockaddr_in&, const TypeInfosEchange& origine,
                                                 std::int32_t taille, const std::uint8_t* donnees,
                                                 std::int32_t code) {
  // One handler serves both messages, code telling them apart at the end. A number other than 0
  // means PartenaireActif() held, which is why Partenaire is then used without another test. With
  // 0 the frame is dropped without an answer.
  const std::int32_t ident = IdentControleur(origine.Numero);
  if (ident == 0) return true;
  const std::span<const std::uint8_t> octets(donnees, donnees ? std::size_t(taille) : 0);
  if (code == CM_DEMANDER_IDENTIFICATION)
    Partenaire->Tcp()->RelayerIdentification(ident, octets);
  else
    Partenaire->Tcp()->RelayerAuthentification(ident, octets);
  return true;
}

// --- the users base towards the clients

bool TSvServeur::TraiterDemandeProfilsServeurs(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                               const std::uint8_t*, std::int32_t) {
  TypeClient client;
  // The test relies on the order of TypeGenreProcess: kinds from GP_Serveur to GP_ServiceWeb pass.
  // Others get no answer at all, unlike a peer that is not logged in, which gets an empty list.
  if (!LireClient(origine.Numero, client) || client.GenreProcess < GP_Serveur || client.GenreProcess > GP_ServiceWeb)
    return true;
  // The kind is what the peer says of itself: the profiles, which name the
  // bases and hosts of the installation, go only to a logged-in peer; any
  // other gets the end of an empty list.
  const auto destinataire = TCommunicationTcpServeur::DestinataireClient(origine.Numero);
  if (client.EtatLogin >= kEtatLoginConnecte)
    TcpServeur()->TerminerEnvoiProfilsServeurs(destinataire);
  else
    EnvoyerProfilsServeurs(destinataire);
  return true;
}

bool TSvServeur::TraiterDemandeInfosUtilisateurs(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                                 const std::uint8_t*, std::int32_t) {
  TypeClient client;
  if (!LireClient(origine.Numero, client) || client.EtatLogin >= kEtatLoginConnecte) return true;
  // Another user's password goes only to an administrator; the requester's
  // own always goes.
  const String code = client.CodeUtilisateur.Chaine();
  bool administrateur = false;
  // Without a local base, a code or a matching user, the requester counts as no administrator. The
  // search also places the base on the user that UtilisateurAdminDUnProfil is asked about.
  if (baseLocale_ && !code.empty() && baseLocale_->ChercherUtilisateurParCode(code))
    administrateur = baseLocale_->UtilisateurAdminDUnProfil();
  EnvoyerInfosUtilisateurs(TCommunicationTcpServeur::DestinataireClient(origine.Numero), !administrateur, code);
  return true;
}

bool TSvServeur::TraiterOrdreUtilisateurs(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                          const std::uint8_t*, std::int32_t) {
  // The plain server takes these messages and does nothing with them; TSvServeurDonnees relays
  // them to the controller.
  return true;
}

void TSvServeur::HostClientRecu(std::int32_t identConnexion, const TypeEnvoiHostClient& host) {
  if (SurReceptionHostClient) SurReceptionHostClient(this, identConnexion, host);
}

// --- changes of the users base, to the clients

void TSvServeur::DefinirBaseLocale(TBaseUtilisateurs* base) {
  // The base is not owned. Given null, the session still follows the changes of the process-wide
  // base, but baseLocale_ stays null, so DeciderLogin finds no user and refuses.
  baseLocale_ = base;
  AbonnerBaseUtilisateurs(base ? base : BaseUtilisateursProcessus());
}

namespace {

// A null article gives no bytes, and the number sent with the change is then all that identifies
// the record.
std::vector<std::uint8_t> OctetsOuRien(const auto* article) {
  std::vector<std::uint8_t> o;
  if (article) {
    const auto vue = OctetsArticle(*article);
    o.assign(vue.begin(), vue.end());
  }
  return o;
}

}  // namespace

void TSvServeur::NotifierChangementProfilsServeurs(TypeGenreModif genre, std::int32_t numero,
                                                   const TypeProfilServeur* profil) {
  // To logged-in connections only, as every other change of the users base:
  // a connection that has not logged in learns nothing of the profiles.
  DiffuserModificationUtilisateurs(std::uint8_t(genre), 1, false, OctetsOuRien(profil), numero);
  TSvClientServeur::NotifierChangementProfilsServeurs(genre, numero, profil);
}

void TSvServeur::NotifierChangementUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                                const TypeUtilisateur* utilisateur) {
  // A user travels in its serialised form, where the three other tables send the bytes of their
  // record as they are. Without a user the form stays empty.
  std::vector<std::uint8_t> forme;
  if (utilisateur) forme = OctetsForme(*utilisateur);
  DiffuserModificationUtilisateurs(std::uint8_t(genre), 2, false, forme, numero);
  TSvClientServeur::NotifierChangementUtilisateurs(genre, numero, utilisateur);
}

void TSvServeur::NotifierChangementGroupesUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                                       const TypeGroupeUtilisateurs* groupe) {
  DiffuserModificationUtilisateurs(std::uint8_t(genre), 3, false, OctetsOuRien(groupe), numero);
  TSvClientServeur::NotifierChangementGroupesUtilisateurs(genre, numero, groupe);
}

void TSvServeur::NotifierChangementAffectations(TypeGenreModif genre, std::int32_t numero,
                                                const TypeAffectationUtilisateur* affectation) {
  DiffuserModificationUtilisateurs(std::uint8_t(genre), 4, false, OctetsOuRien(affectation), numero);
  TSvClientServeur::NotifierChangementAffectations(genre, numero, affectation);
}

// --- set-up of the communications

void TSvServeur::RemplirHostServeur(TypeEnvoiHostServeur& host) {
  const std::uint16_t ecoute = TcpServeur()->PortEcoute();
  // The port really listened on comes first. When there is none, the configured text is resolved
  // as a TCP port, and 0 is announced if that fails.
  host.Port = ecoute ? ecoute : net::ResoudrePort(Tcp()->PortLocal, "tcp").value_or(0);
  // A handler may replace what is set above, but not the version name or the session, which are
  // written after it.
  if (RemplirHost) RemplirHost(this, host);
  // An empty version name: a client reads the server's version from its numbers.
  host.Version.Nom.Longueur = 0;
  host.Session = IdentProfil;
}

void TSvServeur::InitialiserUdp() {
  TSvClientServeur::InitialiserUdp();
  TCommunicationUdpServeur& udp = *UdpServeur();
  // These callbacks are plain routines with this as bare data, and nothing tells them that the
  // session has gone: the communications must not call them after it is destroyed.
  udp.RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& host) {
                              static_cast<TSvServeur*>(d)->RemplirHostServeur(host);
                            },
                            this};
  // With no handler set, a new peer is accepted; only a handler that returns false keeps it out.
  // The TCP side follows the same rule.
  udp.SurDemandeCreationInfosDistant = {[](void* d, const sockaddr_in& adresse) {
                                          auto* s = static_cast<TSvServeur*>(d);
                                          return !s->SurDemandeCreationClientPresent ||
                                                 s->SurDemandeCreationClientPresent(s, adresse);
                                        },
                                        this};
  udp.SurChangementClientsPresents = {[](void* d, TCommunicationUdp*) {
                                        auto* s = static_cast<TSvServeur*>(d);
                                        if (s->SurChangementClientsPresents) s->SurChangementClientsPresents(s);
                                      },
                                      this};
  // Installs on the UDP server a handler that was set beforehand. The setter takes its argument by
  // value, so it moves from a copy and passing the member to its own setter does not empty it.
  if (surDetectionServeurPresent_) SetSurDetectionServeurPresent(surDetectionServeurPresent_);
}

void TSvServeur::InitialiserTcp() {
  TCommunicationTcpServeur& tcp = *TcpServeur();
  // Registered before the common stream messages: the first registration of
  // a code is the one that stays.
  tcp.EnregistrerMessage(CM_STREAM_PRET, "CM_STREAM_PRET", Methode<&TSvServeur::TraiterStreamPretAdmis>(), this, 8, 8);
  TSvClientServeur::InitialiserTcp();
  // A desktop client reads the server's name and version from this record.
  tcp.RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& host) {
                              static_cast<TSvServeur*>(d)->RemplirHostServeur(host);
                            },
                            this};
  using S = TSvServeur;
  // The two closing numbers bound the size of the data a message may carry, here 0 to 500 bytes.
  // One handler takes both identification messages and tells them apart by their code.
  tcp.EnregistrerMessage(CM_DEMANDER_IDENTIFICATION, "CM_DEMANDER_IDENTIFICATION",
                         Methode<&S::RelayerIdentificationControleur>(), this, 0, 500);
  tcp.EnregistrerMessage(CM_DEMANDER_AUTHENTIFICATION, "CM_DEMANDER_AUTHENTIFICATION",
                         Methode<&S::RelayerIdentificationControleur>(), this, 0, 800);
  tcp.EnregistrerMessage(CM_DEMANDER_LOGIN, "CM_DEMANDER_LOGIN", Methode<&S::DecoderLogin>(), this, 8, 8);
  tcp.EnregistrerMessage(CM_ANNULER_LOGIN, "CM_ANNULER_LOGIN", Methode<&S::AnnulerLogin>(), this, 0, 0);
  tcp.EnregistrerMessage(CM_DEMANDER_MODE_EXCLUSIF, "CM_DEMANDER_MODE_EXCLUSIF",
                         Methode<&TSvServeur::TraiterDemandeModeExclusif>(), this, kTailleDemandeModeExclusif,
                         kTailleDemandeModeExclusif);
  tcp.EnregistrerMessage(CM_QUITTER_MODE_EXCLUSIF, "CM_QUITTER_MODE_EXCLUSIF",
                         Methode<&TSvServeur::TraiterQuitterModeExclusif>(), this, kTailleQuitterModeExclusif,
                         kTailleQuitterModeExclusif);
  constexpr std::int64_t kSansLimite = kTailleMaximumTrame;
  tcp.EnregistrerMessage(CM_DEMANDER_INFOS_UTILISATEURS, "CM_DEMANDER_INFOS_UTILISATEURS",
                         Methode<&S::TraiterDemandeInfosUtilisateurs>(), this, 0, 0);
  // One handler serves all the changes to users, groups, profiles and assignments. It copies fixed
  // records without testing the size again, so the exact sizes given below, such as 4, 20, 33 and
  // 664, must stay in step with what it reads.
  const auto ordre = Methode<&S::TraiterOrdreUtilisateurs>();
  tcp.EnregistrerMessage(CM_CREER_UTILISATEUR, "CM_CREER_UTILISATEUR", ordre, this, 4, 4);
  tcp.EnregistrerMessage(CM_MODIFIER_UTILISATEUR, "CM_MODIFIER_UTILISATEUR", ordre, this, 0, kSansLimite);
  tcp.EnregistrerMessage(CM_SUPPRIMER_UTILISATEUR, "CM_SUPPRIMER_UTILISATEUR", ordre, this, 4, 4);
  tcp.EnregistrerMessage(CM_CREER_PROFIL_UTIL, "CM_CREER_PROFIL_UTIL", ordre, this, 33, 33);
  tcp.EnregistrerMessage(CM_MODIFIER_PROFIL_UTIL, "CM_MODIFIER_PROFIL_UTIL", ordre, this, 0, kSansLimite);
  tcp.EnregistrerMessage(CM_SUPPRIMER_PROFIL_UTIL, "CM_SUPPRIMER_PROFIL_UTIL", ordre, this, 4, 4);
  tcp.EnregistrerMessage(CM_DEMANDER_PROFILS_SRV, "CM_DEMANDER_PROFILS_SRV",
                         Methode<&S::TraiterDemandeProfilsServeurs>(), this, 0, 0);
  tcp.EnregistrerMessage(CM_CREER_PROFIL_SRV, "CM_CREER_PROFIL_SRV", ordre, this, 664, 664);
  tcp.EnregistrerMessage(CM_MODIFIER_PROFIL_SRV, "CM_MODIFIER_PROFIL_SRV", ordre, this, 664, 664);
  tcp.EnregistrerMessage(CM_SUPPRIMER_PROFIL_SRV, "CM_SUPPRIMER_PROFIL_SRV", ordre, this, 4, 4);
  tcp.EnregistrerMessage(CM_CREER_AFFECTATION_UTIL, "CM_CREER_AFFECTATION_UTIL", ordre, this, 20, 20);
  tcp.EnregistrerMessage(CM_MODIFIER_AFFECTATION_UTIL, "CM_MODIFIER_AFFECTATION_UTIL", ordre, this, 20, 20);
  tcp.EnregistrerMessage(CM_SUPPRIMER_AFFECTATION_UTIL, "CM_SUPPRIMER_AFFECTATION_UTIL", ordre, this, 4, 4);
  tcp.SurReceptionHostClient = {[](void* d, std::int32_t n, const TypeEnvoiHostClient& host) {
                                  static_cast<TSvServeur*>(d)->HostClientRecu(n, host);
                                },
                                this};
  tcp.SurRequeteAutorisee = {[](void* d, std::int32_t n, std::uint32_t requete) {
                               return static_cast<TSvServeur*>(d)->RequeteAutorisee(n, requete);
                             },
                             this};
  tcp.SurOrdreReseauAutorise = {[](void* d, std::int32_t n, const String& nom) {
                                  return static_cast<TSvServeur*>(d)->OrdreAutorise(n, nom);
                                },
                                this};
  tcp.SurChangementClients = {[](void* d, std::int32_t profil) {
                                auto* s = static_cast<TSvServeur*>(d);
                                if (s->SurChangementClientsConnectes)
                                  s->SurChangementClientsConnectes(std::uint32_t(profil));
                              },
                              this};
  tcp.SurClientModifie = {[](void* d, std::int32_t n) { static_cast<TSvServeur*>(d)->InfoClientModifiee(n); }, this};
  tcp.SurDemandeCreationInfosDistant = {[](void* d, const sockaddr_in& adresse) {
                                          auto* s = static_cast<TSvServeur*>(d);
                                          return !s->SurDemandeCreationClientConnecte ||
                                                 s->SurDemandeCreationClientConnecte(s, adresse);
                                        },
                                        this};
  // The session's own forwarding of exclusive-mode changes runs first.
  modeExclusifSession_ = tcp.SurChangementModeExclusif;
  // The routine found in place has been kept aside and is chained from here, so this must stay
  // after TSvClientServeur::InitialiserTcp: run earlier, it would miss what that call installs and
  // could be overwritten by it.
  tcp.SurChangementModeExclusif = {
      [](void* d, TCommunicationTcp* emetteur, bool valeur, TypeGenreProcess genre, std::int32_t n, bool valider,
         TypeActionExclusive action, std::int32_t demandeur, const String& infos) {
        auto* s = static_cast<TSvServeur*>(d);
        if (s->modeExclusifSession_)
          s->modeExclusifSession_.Routine(s->modeExclusifSession_.Donnee, emetteur, valeur, genre, n, valider, action,
                                          demandeur, infos);
        s->ModeExclusifChange(valeur, genre);
      },
      this};
}

// --- exclusive mode

bool TSvServeur::TraiterDemandeModeExclusif(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                            const std::uint8_t*, std::int32_t) {
  // The plain server ignores the request and sends no answer; TSvServeurDonnees has the working
  // version.
  return true;
}

bool TSvServeur::TraiterQuitterModeExclusif(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                            const std::uint8_t*, std::int32_t) {
  return true;
}

bool TSvServeurDonnees::TraiterDemandeModeExclusif(const sockaddr_in&, const TypeInfosEchange& origine,
                                                   std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  TypeClient client;
  // The exact size covers the reads at fixed places below: the action in byte 0, the length of a
  // text in byte 1, the text from byte 2.
  if (taille != std::int32_t(kTailleDemandeModeExclusif) || !LireClient(origine.Numero, client)) return true;
  TCommunicationTcpServeur& tcp = *TcpServeur();
  const auto destinataire = TCommunicationTcpServeur::DestinataireClient(origine.Numero);
  // Holding every other client up is for logged-in clients only, and among
  // them for those whose rights allow it.
  if (client.EtatLogin >= kEtatLoginConnecte || !SurAutoriserModeExclusif || !SurAutoriserModeExclusif(client)) {
    tcp.RepondreDemandeModeExclusif(destinataire, 0);
    return true;
  }
  // There is one holder at a time, and a new one has to wait until the lock that follows an
  // earlier exclusive use has been lifted.
  const bool accepte = !tcp.ModeExclusif && !tcp.VerrouModeExclusif;
  BaseModifiee = false;
  if (accepte) {
    // The requester's details are set before the mode changes, because the callback for that
    // change reports an action, a requester and its text.
    tcp.ActionDemandeur = TypeActionExclusive(donnees[0]);
    tcp.IdentDemandeur = origine.Numero;
    // The length byte is cut to 200: a value of 230 takes 200 characters, a value of 12 takes 12.
    const std::size_t longueur = std::min<std::size_t>(donnees[1], 200);
    tcp.InfosDemandeur = std::string_view(reinterpret_cast<const char*>(donnees + 2), longueur);
    tcp.ChangerModeExclusif(true, GP_Client, origine.Numero);
  }
  // A refusal is answered too, with 0, so the client is not left waiting for the mode.
  tcp.RepondreDemandeModeExclusif(destinataire, accepte ? 1 : 0);
  return true;
}

bool TSvServeurDonnees::TraiterQuitterModeExclusif(const sockaddr_in&, const TypeInfosEchange& origine,
                                                   std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  TypeClient client;
  if (taille != std::int32_t(kTailleQuitterModeExclusif) || !LireClient(origine.Numero, client) ||
      client.EtatLogin >= kEtatLoginConnecte)
    return true;
  TCommunicationTcpServeur& tcp = *TcpServeur();
  // The client's word can only set the flag, not clear it: LireStream may already have set it for
  // a base received during the exclusive use.
  if (donnees[0] != 0) BaseModifiee = true;
  tcp.ChangerModeExclusif(false, GP_Client, origine.Numero);
  if (BaseModifiee) {
    // Every other desktop client must reload the base before it goes on.
    tcp.ChangerVerrouModeExclusif(true, GP_Client, 0);
    // The client that made the change already has the new base, so the lock is lifted for it at
    // once. For another client, TraiterStreamBienRecu lifts it when the stream is acknowledged.
    tcp.ChangerVerrouModeExclusif(false, GP_Client, origine.Numero);
  } else {
    tcp.ChangerVerrouModeExclusif(true, GP_Client, origine.Numero);
  }
  tcp.RepondreLiberationModeExclusif(TCommunicationTcpServeur::DestinataireClient(origine.Numero), 1);
  // Saving comes after the answer, so the client does not wait for the base to be written to learn
  // that it was released.
  if (BaseModifiee && OnSauverBaseCourante) OnSauverBaseCourante(this);
  return true;
}

bool TSvServeurDonnees::LireStream(TStream& stream, const TypeCodeUtilisateur& code, TypeGenreStream genre) {
  // The base class hands the stream to SurLireStream. The result serves twice: here it marks the
  // base as changed for TraiterQuitterModeExclusif, and StreamLu then receives it to decide on
  // loading.
  const bool lu = TSvServeur::LireStream(stream, code, genre);
  // A base refused left the open base as it was: nobody has to reload it.
  if (genre == StreamBase && lu) BaseModifiee = true;
  return lu;
}

void TSvServeurDonnees::StreamLu(std::int32_t identConnexion, TypeGenreStream genre, bool lu) {
  // OnChargerBase comes before the base class raises OnStreamRecu, so a handler of the latter runs
  // after the new base has been offered for loading.
  if (genre == StreamBase && lu && OnChargerBase) OnChargerBase(this);
  TSvServeur::StreamLu(identConnexion, genre, lu);
}

bool TSvServeurDonnees::TraiterStreamBienRecu(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                              std::int32_t taille, const std::uint8_t* donnees, std::int32_t code) {
  // The sending stream is released first, then the lock placed on this client when the exclusive
  // mode ended. In another relay mode the acknowledgement is not this server's to act on, and no
  // lock is touched.
  TSvServeur::TraiterStreamBienRecu(adresse, origine, taille, donnees, code);
  if (taille == 1 && ModeRelais == kModeRelaisLocal) TcpServeur()->ChangerVerrouModeExclusif(false, GP_Client, origine.Numero);
  return true;
}

// --- the data server as a subscriber

TSvServeurDonnees::~TSvServeurDonnees() { QuitterEmetteurs(this); }

void TSvServeurDonnees::SAbonner(IAbonnant* emetteur) {
  // An EvenementSuivi of 0 means no event is followed, and nothing is subscribed.
  if (EvenementSuivi != 0) SAbonnerA(emetteur, {EvenementSuivi});
}

void TSvServeurDonnees::SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) {
  if (emetteur) emetteur->Abonner(this, ids);
}

void TSvServeurDonnees::SeDesabonner(IAbonnant* emetteur) {
  if (emetteur) emetteur->Desabonner(this);
}

bool TSvServeurDonnees::RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) {
  return TraiterEvenement(emetteur, id, parametre);
}

bool TSvServeurDonnees::TraiterEvenement(TObject*, TypeEventId, TObject* parametre) {
  // The event serves to carry an order: a parameter of another type, or none, is ignored and still
  // reported as handled.
  if (auto* ordre = dynamic_cast<TOrdreReseau*>(parametre)) {
    // What the behaviour answers (an error when the order cannot be posted)
    // is this caller's; the publisher is not told.
    TResultat* resultat = ordre->Executer(&TComportementAsynchrone::Classe());
    // Executer may give back the order's own Resultat, which stays with the order; only a
    // different object is this caller's to free. Deleting a null result does nothing.
    if (resultat != ordre->Resultat) delete resultat;
  }
  return true;
}

// --- the data server and its partner

void TSvServeurDonnees::SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) {
  TCommunicationTcpServeur* tcp = TcpServeur();
  if (tcp->ChercherClient(identConnexion)) {
    // The profile is this server's own, written in the record as soon as the client connects, not
    // taken from anything the client sends.
    ClientCourant(TableClients()).ProfilServeur = IdentProfil;
    tcp->ModifierClientCourant(false);
  }
  if (Partenaire) {
    TSvClient* controle = ClientPartenaire();
    // With a partner set but not usable, the connection is closed and the base class is not told
    // of it. A server without a partner skips this and decides logins itself.
    if (!PartenaireActif() || !controle) {
      // Nobody could log this client in.
      DeconnecterClient(identConnexion, MDA_ArretFonctionServeur);
      return;
    }
    // Asks the controller to name this connection. Until its number is in the record,
    // IdentControleur gives 0 and nothing is relayed for the client.
    controle->DemanderIdentConnexion(identConnexion);
  }
  TSvServeur::SurConnexion(identConnexion, identConnexionServeur);
}

void TSvServeurDonnees::SurDeconnexionApplicatif(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause,
                                                 TDateTime parametre) {
  TCommunicationTcpServeur* tcp = TcpServeur();
  if (tcp->ChercherClient(identConnexion)) {
    const TypeClient& client = ClientCourant(TableClients());
    // A connection that carries itself has a link of its own, which is closed. A relayed client
    // shares its carrier's link, so only its own entry is dealt with: closing the link would cut
    // off the carrier too. The reference must not be used after either call.
    if (client.IdentConnexionPorteuse == client.IdentConnexion)
      tcp->FermerClient(MDA_Aucun, 0);
    else
      tcp->ClientCourantDeconnecte(true);
  }
  TSvServeur::SurDeconnexionApplicatif(identConnexion, cause, parametre);
}

void TSvServeurDonnees::SurCommunicationPreteCS(std::int32_t premier, std::int32_t second) {
  // The connection learns its number: a direct one as [0][number]; a client
  // relayed by a server as [the server's number for it][number], which tells
  // that server whom it names. With a partner the controller's number comes
  // first: the partner numbers the client once the controller named it.
  if (!Partenaire) TcpServeur()->EnvoyerIdentConnexion(second, premier, second);
  TSvServeur::SurCommunicationPreteCS(premier, second);
}

void TSvServeurDonnees::HostClientRecu(std::int32_t identConnexion, const TypeEnvoiHostClient& host) {
  // The client's host record is passed to the controller under the number the controller gave it.
  // A client not named yet is handled here only.
  if (const std::int32_t ident = IdentControleur(identConnexion)) {
    std::uint8_t octets[sizeof(TypeEnvoiHostClient)];
    std::memcpy(octets, &host, sizeof octets);
    Partenaire->Tcp()->EnvoyerOrdre(Partenaire->Tcp()->DestinataireConnexion(ident), CM_ENVOYER_HOST,
                                    std::int32_t(sizeof octets), octets);
  }
  TSvServeur::HostClientRecu(identConnexion, host);
}

void TSvServeurDonnees::SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                                       const std::uint8_t* donnees, std::uint32_t taille) {
  if (origine.Genre != 2) return;
  // With a partner, orders divide in two: a request-class order runs here, on the base this server
  // serves, and any other goes to the controller and is not run here.
  if (Partenaire) {
    if (!EstRequeteReseau(nomOrdre.Chaine())) {
      // The users' matters are the controller's.
      if (const std::int32_t ident = IdentControleur(origine.Numero))
        Partenaire->Tcp()->EnvoyerOrdreReseau(Partenaire->Tcp()->DestinataireConnexion(ident), nomOrdre.Chaine(),
                                              std::span<const std::uint8_t>(donnees, donnees ? taille : 0));
      // This return stands outside the test on the number, so an order from a client the
      // controller has not named is dropped rather than run locally.
      return;
    }
  }
  TSvServeur::SurOrdreReseau(origine, nomOrdre, donnees, taille);
}

bool TSvServeurDonnees::TraiterOrdreUtilisateurs(const sockaddr_in&, const TypeInfosEchange& origine,
                                                 std::int32_t taille, const std::uint8_t* donnees,
                                                 std::int32_t code) {
  TSvClient* controle = ClientPartenaire();
  // These orders are relayed, not carried out here. Without a partner, or before the controller
  // has named the client, they are dropped without an answer.
  const std::int32_t ident = IdentControleur(origine.Numero);
  if (!controle || ident == 0) return true;
  // The partner sends it only for a logged-in administrator of the profile
  // this server serves. A refusal still answers "handled": the frames behind
  // this one are read on.
  const std::size_t n = donnees ? std::size_t(taille) : 0;
  // Kept as a function so that the four bytes are read only by the deletion cases, whose messages
  // are registered with a size of exactly 4. Other messages may carry less, or no data at all.
  const auto entier = [&] { return LirePetitBoutiste<std::int32_t>(donnees); };
  try {
    switch (code) {
      case CM_CREER_UTILISATEUR: {
        // TShortString<3> is filled straight from the frame, so its size must match the 4 bytes
        // registered for this message.
        TShortString<3> texte;
        std::memcpy(&texte, donnees, sizeof texte);
        controle->EnvoyerCreationUtilisateur(ident, texte.Chaine(), false);
        break;
      }
      case CM_MODIFIER_UTILISATEUR: {
        // A modified user comes as a serialised form of variable length: the reader gets n as its
        // bound, and the form is turned into a record before the partner sends it. A form that
        // throws on reading ends in the catch below.
        TSerializationTypeUtilisateurCrypte forme;
        TFormatterUtilisateur lecteur(donnees, n);
        forme.Lire(lecteur);
        TypeUtilisateur utilisateur{};
        FormeCrypteeEnUtilisateur(forme, utilisateur);
        controle->EnvoyerModificationUtilisateur(ident, utilisateur, false);
        break;
      }
      case CM_SUPPRIMER_UTILISATEUR:
        controle->EnvoyerSuppressionUtilisateur(ident, entier(), false);
        break;
      case CM_CREER_PROFIL_UTIL:
        // A span of fixed size takes its length on trust, so kTailleGroupeUtilisateurs must equal
        // the 33 bytes registered for this message.
        controle->EnvoyerCreationGroupe(
            ident, std::span<const std::uint8_t, kTailleGroupeUtilisateurs>(donnees, kTailleGroupeUtilisateurs), false);
        break;
      case CM_MODIFIER_PROFIL_UTIL: {
        TSerializationTypeGroupeUtilisateursCrypte forme;
        TFormatterGroupeUtilisateursCrypte lecteur(donnees, n);
        forme.Lire(lecteur);
        TypeGroupeUtilisateurs groupe{};
        FormeCrypteeEnGroupe(forme, groupe);
        controle->EnvoyerModificationGroupe(ident, groupe, false);
        break;
      }
      case CM_SUPPRIMER_PROFIL_UTIL:
        controle->EnvoyerSuppressionGroupe(ident, entier(), false);
        break;
      case CM_CREER_PROFIL_SRV:
      // Creation and modification carry the same record, so both share the copy and the code picks
      // the call. The 664 bytes registered must match sizeof profil.
      case CM_MODIFIER_PROFIL_SRV: {
        TypeProfilServeur profil;
        std::memcpy(&profil, donnees, sizeof profil);
        (void)(code == CM_CREER_PROFIL_SRV ? controle->EnvoyerCreationProfilServeur(ident, profil, false)
                                           : controle->EnvoyerModificationProfilServeur(ident, profil, false));
        break;
      }
      case CM_SUPPRIMER_PROFIL_SRV:
        controle->EnvoyerSuppressionProfilServeur(ident, entier(), false);
        break;
      case CM_CREER_AFFECTATION_UTIL:
      // As for the profiles, one layout serves both messages; here the registered size is 20
      // bytes.
      case CM_MODIFIER_AFFECTATION_UTIL: {
        TypeAffectationUtilisateur affectation;
        std::memcpy(&affectation, donnees, sizeof affectation);
        (void)(code == CM_CREER_AFFECTATION_UTIL ? controle->EnvoyerCreationAffectation(ident, affectation, false)
                                                 : controle->EnvoyerModificationAffectation(ident, affectation, false));
        break;
      }
      case CM_SUPPRIMER_AFFECTATION_UTIL:
        controle->EnvoyerSuppressionAffectation(ident, entier(), false);
        break;
    }
  } catch (const Exception&) {
    // A form that does not read is not relayed.
  }
  return true;
}

// --- published properties

namespace {

// The cast is unchecked: these helpers serve the accessors below, which must be given a
// TSvServeur.
TSvServeur& Serveur(TObject* objet) { return *static_cast<TSvServeur*>(objet); }
const TSvServeur& Serveur(const TObject* objet) { return *static_cast<const TSvServeur*>(objet); }

}  // namespace

void TSvServeur::DeclarerProprietes() {
  using S = TSvServeur;
  // p is moved into the class by each DeclarerPropriete and is given a new value before it is used
  // again; setting a field on it between the two would work on a moved-from object.
  const TClass& c = Classe();
  TInfoPropriete p = DecrirePropriete("NomBase", "string", TTypeKind::tkLString);
  // Values pass through untyped pointers, so the caller must supply storage of the type used here:
  // a String for NomBase, one byte for Options.
  p.Lire = [](const TObject* o, void* v) { *static_cast<String*>(v) = Serveur(o).NomBase(); };
  // Goes through the setter, so writing the property raises OnNomBaseChange. Options below is
  // written straight to the field, with no event.
  p.Ecrire = [](TObject* o, const void* v) { Serveur(o).SetNomBase(*static_cast<const String*>(v)); };
  c.DeclarerPropriete(std::move(p));
  p = DecrirePropriete("Options", "TOptions", TTypeKind::tkSet);
  p.Lire = [](const TObject* o, void* v) { *static_cast<std::uint8_t*>(v) = Serveur(o).Options; };
  p.Ecrire = [](TObject* o, const void* v) { Serveur(o).Options = *static_cast<const std::uint8_t*>(v); };
  c.DeclarerPropriete(std::move(p));
  // The elements of the list are constant, so the loop takes each by value; the std::move at the
  // end then moves that copy and not the element.
  for (TInfoPropriete e : {
           EvenementPublie<S, &S::OnNomBaseChange>("OnNomBaseChange", "TNotifyEvent"),
           EvenementPublie<S, &S::OnPostModificationInfoClientConnecte>("OnPostModificationInfoClientConnecte",
                                                                     "TOnPostModificationInfoClientConnecte"),
           EvenementPublie<S, &S::OnChargerBase>("OnChargerBase", "TNotifyEvent"),
           EvenementPublie<S, &S::OnBaseChargeeChange>("OnBaseChargeeChange", "TNotifyEvent"),
           EvenementPublie<S, &S::OnConnectionInternetChange>("OnConnectionInternetChange",
                                                           "TOnConnectionInternetChange"),
           EvenementPublie<S, &S::OnModeFonctionnementChange>("OnModeFonctionnementChange", "TNotifyEvent"),
           EvenementPublie<S, &S::OnPreparerEnvoiStream>("OnPreparerEnvoiStream", "TOnStreamServeur"),
           EvenementPublie<S, &S::OnStreamRecu>("OnStreamRecu", "TOnStreamServeur"),
           EvenementPublie<S, &S::OnEntreeParametres>("OnEntreeParametres", "TNotifyEvent"),
           EvenementPublie<S, &S::OnSauverBaseCourante>("OnSauverBaseCourante", "TNotifyEvent"),
           EvenementPublie<S, &S::SurVerifierAccesServeur>("SurVerifierAccesServeur", "TOnVerifierAccesInvite"),
           EvenementPublie<S, &S::SurVerifierAccesServeurHttp>("SurVerifierAccesServeurHttp", "TOnVerifierAccesInvite"),
           EvenementPublie<S, &S::SurVerifierAccesRelais>("SurVerifierAccesRelais", "TOnVerifierAccesInvite"),
           EvenementPublie<S, &S::SurVerifierAccesEtendu>("SurVerifierAccesEtendu", "TOnVerifierAccesInvite"),
           EvenementPublie<S, &S::SurIdentifierClientEtendu>("SurIdentifierClientEtendu",
                                                          "TSurIdentifierClientEtendu"),
           EvenementPublie<S, &S::SurChangementClientsPresents>("SurChangementClientsPresents", "TNotifyEvent"),
           EvenementPublie<S, &S::SurChangementClientsConnectes>("SurChangementClientsConnectes",
                                                              "TSurChangementClientsConnectes"),
           EvenementPublie<S, &S::SurChangementClientsAContacter>("SurChangementClientsAContacter", "TNotifyEvent"),
           EvenementPublie<S, &S::RemplirHost>("RemplirHost", "TRemplirHostServeur"),
           EvenementPublie<S, &S::SurReceptionHostClient>("SurReceptionHostClient", "TSurReceptionHostClient"),
           EvenementPublie<S, &S::SurTraitementRequeteAutorise>("SurTraitementRequeteAutorise",
                                                             "TSurTraitementRequeteAutorise"),
           EvenementPublie<S, &S::SurDemandeCreationClientPresent>("SurDemandeCreationClientPresent",
                                                                "TSurDemandeCreationClient"),
           EvenementPublie<S, &S::SurDemandeCreationClientConnecte>("SurDemandeCreationClientConnecte",
                                                                 "TSurDemandeCreationClient"),
       })
    c.DeclarerPropriete(std::move(e));
  // Kept out of the list above, which binds events directly to members: writing this one must go
  // through its setter, which also installs or removes the callback on the UDP server.
  p = DecrirePropriete("SurDetectionServeurPresent", "TSurDetectionServeurPresent", TTypeKind::tkMethod);
  p.Lire = [](const TObject* o, void* v) {
    *static_cast<TSurDetectionServeurPresent*>(v) = Serveur(o).SurDetectionServeurPresent();
  };
  p.Ecrire = [](TObject* o, const void* v) {
    Serveur(o).SetSurDetectionServeurPresent(*static_cast<const TSurDetectionServeurPresent*>(v));
  };
  c.DeclarerPropriete(std::move(p));
}
