/*
 * Runs the server end of a client/server session over one UDP and one TCP communication, which
 * share a black-list owned by the session. Messages and admission questions arrive through the
 * handlers and callbacks set in InitialiserUdp and InitialiserTcp, and are mostly settled by
 * looking the connection up in the TCP client table. Streams follow a request-then-announce path,
 * in which a recorded request is used up by the client's announcement. The data server adds
 * exclusive mode, where a changed base leaves the other clients locked until they confirm a
 * stream.
 */
#include "network/SvServeur.h"

#include <algorithm>
#include <cstring>

#include "database/ReferenceArticle.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/BlackListe.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketTcp.h"

VR_CLASSE_IMPL(TSvServeur)
VR_CLASSE_IMPL(TSvServeurDonnees)

namespace {

// The TCP server of a session: it tells the session which streams it asked
// its clients for, so that only those are taken.
class TCommunicationTcpServeurSession : public TCommunicationTcpServeur {
 public:
  TCommunicationTcpServeurSession(TSvServeur* session, TBoucleMessages* boucle)
      : TCommunicationTcpServeur(session, boucle), session_(session) {}

  // The request is recorded before it is sent, so the client's announcement finds it in place. A
  // destination whose Genre is not 2 names no single connection here: the request is sent but not
  // recorded.
  void DemanderStream(const TypeInfosEchange& destinataire, TypeGenreStream genre) override {
    if (destinataire.Genre == 2) session_->StreamDemande(destinataire.Numero, genre);
    TCommunicationTcpServeur::DemanderStream(destinataire, genre);
  }

 private:
  // The session that created this server; a plain pointer, not owned.
  TSvServeur* session_;
};

}  // namespace

TSvServeur::TSvServeur(TObject* proprietaire, TBoucleMessages* boucle)
    : TSvClientServeur(proprietaire),
      blackListe_(std::make_unique<TClassBlackListageClientServeur>(
          boucle ? &boucle->HorlogeBoucle() : (BoucleCourante() ? &BoucleCourante()->HorlogeBoucle() : nullptr))) {
  // The black-list and its categories come first, since the communications created below are
  // handed a pointer to it. Its clock is that of the given loop, failing that of the current loop,
  // and null when there is neither.
  SetGenreApplication(GP_Serveur);
  // The security level applied at start-up replaces these points.
  blackListe_->DeclarerCategorie(CategorieConnexion(), 25, 0);
  blackListe_->DeclarerCategorie(CategorieIdentification(), 100, 0);
  blackListe_->DeclarerCategorie(CategorieAuthentification(), 330, 25);
  blackListe_->DeclarerCategorie(CategorieEchangeDonnees(), 500, 0);
  DefinirCommunicationUdp(std::make_unique<TCommunicationUdpServeur>(this, boucle));
  DefinirCommunicationTcp(std::make_unique<TCommunicationTcpServeurSession>(this, boucle));
  Udp()->BlackListe = blackListe_.get();
  Tcp()->BlackListe = blackListe_.get();
  InitialiserPorts();
}

TSvServeur::~TSvServeur() {
  // The communications report to the black-list until they are closed.
  Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  // The black-list is a member of this class and is destroyed before what the base class holds, so
  // the communications must not keep pointing at it.
  if (Udp()) Udp()->BlackListe = nullptr;
  if (Tcp()) Tcp()->BlackListe = nullptr;
  // Cleared only when it names this session; another data server made current in the meantime
  // stays so.
  if (ContexteRequete().ServeurDonneesCourant == this) ContexteRequete().ServeurDonneesCourant = nullptr;
}

// The casts are unchecked: they hold because the constructor installs exactly these kinds of
// communication. Installing another kind would make both accessors invalid.
TCommunicationTcpServeur* TSvServeur::TcpServeur() const { return static_cast<TCommunicationTcpServeur*>(Tcp()); }
TCommunicationUdpServeur* TSvServeur::UdpServeur() const { return static_cast<TCommunicationUdpServeur*>(Udp()); }

TypeTableXi TSvServeur::TableClients() const { return TcpServeur()->TableClients(); }

// The limiter belongs to the UDP communication; callers get a borrowed pointer.
TClassLimitationDemandeDePresence* TSvServeur::LimiteurPresence() const { return UdpServeur()->Limiteur.get(); }

void TSvServeur::AttacherParametresSecurite(TClassParametreSecuriteClientServeur& parametres) {
  parametres.Attacher(blackListe_.get(), LimiteurPresence());
}

// --- settings

void TSvServeur::SetNomBase(const String& nom) {
  // Announced even when the name is unchanged, unlike SetBaseChargee, which stays silent then.
  nomBase_ = nom;
  if (OnNomBaseChange) OnNomBaseChange(this);
}

void TSvServeur::SetBaseChargee(bool valeur) {
  if (valeur == baseChargee_) return;
  baseChargee_ = valeur;
  // Unloading the base closes UDP alone, leaving TCP and its connected clients up, and does so
  // before the event is raised.
  if (!valeur) Desactiver(MDA_Aucun, kGenreUdp, false);
  if (OnBaseChargeeChange) OnBaseChargeeChange(this);
}

String TSvServeur::PortUdpServeur() { return Udp()->PortLocal; }
void TSvServeur::SetPortUdpServeur(const String& port) { Udp()->PortLocal = port; }
String TSvServeur::PortTcpServeur() { return Tcp()->PortLocal; }
void TSvServeur::SetPortTcpServeur(const String& port) { Tcp()->PortLocal = port; }

void TSvServeur::InitialiserPorts() {
  Options = 0;
  TSvClientServeur::InitialiserPorts();
}

// --- activation

void TSvServeur::Activer() {
  try {
    // A communication that is already active is left as it is. If UDP fails to open, TCP is not
    // tried.
    if (UdpVoulu && !Udp()->Actif && !Udp()->Activer()) return;
    // UDP does not stay open alone when TCP was wanted and failed.
    if (TcpVoulu && !Tcp()->Actif && !Tcp()->Activer()) Udp()->Desactiver(MDA_Aucun, false);
  } catch (...) {
    // An exception closes both communications and goes no further. Nothing is returned either, so
    // the outcome shows only in their active state.
    Udp()->Desactiver(MDA_Aucun, false);
    Tcp()->Desactiver(MDA_Aucun, false);
  }
}

// --- the clients

bool TSvServeur::LireClient(std::int32_t identConnexion, TypeClient& client) const {
  // ChercherClient places the table on the connection and ClientCourant reads the record found
  // there, so the search must come first. The caller gets a copy, which later moves in the table
  // do not change; on False the caller's record is left untouched.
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

void TSvServeur::EnvoyerMessageUtilisateur(const String& code, const String& texte) {
  TypeMessageStr message = ConstruireMessageStr(0, 0, texte);
  message.CodeUtilisateur = std::string_view(code);
  // The search uses the code as the message holds it, so recipients are chosen by the same text
  // that they will read.
  for (std::int32_t n : ConnexionsUtilisateur(message.CodeUtilisateur.Vue()))
    EnvoyerMessageA(TCommunicationTcpServeur::DestinataireClient(n), message);
}

std::vector<std::int32_t> TSvServeur::ConnexionsUtilisateur(std::string_view code, std::int32_t exclue) const {
  // Collects numbers instead of sending inside the loop, so the table lock is already released
  // when a caller starts to send. No table gives an empty list.
  std::vector<std::int32_t> connexions;
  TypeTableXi table = TableClients();
  if (!table) return connexions;
  std::lock_guard<std::mutex> verrou(VerrouTableClients());
  // Declared after the lock and therefore destroyed before it, so the table's position is restored
  // while the lock is still held.
  TPositionSauvee position(table);
  for (bool b = XiAccederAuPremier(table, CLE_CLIENT_IDENT); b; b = XiAccederAuSuivant(table, CLE_CLIENT_IDENT)) {
    const TypeClient& c = ClientCourant(table);
    // The excluded number also rules out connections carried by it: with exclue = 7, connection 7
    // is skipped and so is connection 12 if its IdentConnexionPorteuse is 7.
    if (c.IdentConnexion != exclue && c.IdentConnexionPorteuse != exclue && c.CodeUtilisateur.Vue() == code)
      connexions.push_back(c.IdentConnexion);
  }
  return connexions;
}

void TSvServeur::DiffuserModificationUtilisateurs(std::uint8_t genre, std::int32_t table, bool avecTous,
                                                  std::span<const std::uint8_t> octets, std::int32_t ident) {
  if (!TcpActif()) return;
  TcpServeur()->EnvoyerModificationUtilisateursAuxClients(DonneesModificationArticle(genre, table, ident, octets),
                                                          avecTous);
}

// --- admission

bool TSvServeur::RequeteAutorisee(std::int32_t identConnexion, std::uint32_t requete) {
  TypeClient client;
  // Login states are ordered: values below kEtatLoginConnecte are logged in, that value and those
  // above are not. An unknown connection is refused in the same way.
  if (!LireClient(identConnexion, client) || client.EtatLogin >= kEtatLoginConnecte) return false;
  // A consultation login may send requests, but not those that modify the base. This test comes
  // before the callback, which therefore cannot lift it.
  if (client.EtatLogin == AutoriseConsult && EstCommandeModification(requete)) return false;
  // Once set, the callback decides alone, exclusive mode included; the line below is only the
  // default rule.
  if (SurTraitementRequeteAutorise) return SurTraitementRequeteAutorise(identConnexion, requete);
  return !EnModeExclusif();
}

bool TSvServeur::OrdreAutorise(std::int32_t identConnexion, const String& nomClasse) {
  // As with requests, a callback that is set takes the whole decision.
  if (SurOrdreAutorise) return SurOrdreAutorise(identConnexion, nomClasse);
  const TClass* classe = TGestionnaireNomsDeClasse::TrouverClasse(nomClasse);
  const TClass* requete = TGestionnaireNomsDeClasse::TrouverClasse("TRequeteReseau");
  // Exclusive mode holds back orders whose class descends from TRequeteReseau; other kinds of
  // order still pass while it lasts.
  if (classe && requete && classe->InheritsFrom(*requete)) return !EnModeExclusif();
  return true;
}

// --- requests

void TSvServeur::ExecuterRequete(std::int32_t identConnexion, std::uint32_t requete, std::uint32_t valeur,
                                 const std::uint8_t* parametre, std::uint32_t taille) {
  TContexteRequete& contexte = ContexteRequete();
  // A copy, not a reference: the context's code is overwritten below, and the previous one must
  // come back afterwards, for instance when this request runs inside another. An unknown
  // connection runs under an empty code rather than under the one left by the previous request.
  const TShortString<3> garde = contexte.CodeUtilisateurCourant;
  TypeClient client;
  if (LireClient(identConnexion, client))
    contexte.CodeUtilisateurCourant = client.CodeUtilisateur;
  else
    contexte.CodeUtilisateurCourant = std::string_view();
  // The start and end notices enclose the execution, so clients see any change the request sends
  // out between the two.
  TcpServeur()->EnvoyerDebutRequeteAuxClients();
  TSvClientServeur::ExecuterRequete(identConnexion, requete, valeur, parametre, taille);
  TcpServeur()->EnvoyerFinRequeteAuxClients();
  ContexteRequete().CodeUtilisateurCourant = garde;
}

void TSvServeur::EnvoyerReponseRequete(std::int32_t connexion, std::span<const std::uint8_t> reponse) {
  TcpServeur()->EnvoyerReponseRequete(TCommunicationTcpServeur::DestinataireClient(connexion), reponse);
}

bool TSvServeur::ClientsConnectes() {
  TypeTableXi table = TableClients();
  if (!Actif() || !table) return false;
  // The lock is taken only once the table is known to exist, and covers the count.
  std::lock_guard<std::mutex> verrou(VerrouTableClients());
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
  // Orders are run only when their origin's Genre is 2, the one whose Numero this class reads as a
  // client connection.
  if (origine.Genre != 2) return;
  ExecuterOrdreRecu(origine, std::span<const std::uint8_t>(donnees, taille), nomOrdre.Chaine());
}

void TSvServeur::SurReponseOrdre(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                                 std::uint32_t) {}

// --- streams

bool TSvServeur::StreamPermis(std::int32_t identConnexion, TypeGenreStream genre, bool reception) {
  // The common rule for both directions: reception is True when the client sends the stream to the
  // server, False when the server sends it out. The connection must be known and logged in
  // whatever the genre.
  TypeClient client;
  if (!LireClient(identConnexion, client) || client.EtatLogin >= kEtatLoginConnecte) return false;
  switch (genre) {
    case StreamBase:
      // Every logged-in client loads the base it works on; only an
      // administrator may replace it with one of its own.
      return !reception || (SurVerifierAdministrateur && SurVerifierAdministrateur(identConnexion));
    case StreamInfosUtilisateur: {
      // The connection's code names the side file: it must be one the base declares.
      const String extension = client.CodeUtilisateur.Chaine();
      // Case is ignored, so code "abc" matches a declared "ABC". With no declared extension, every
      // such stream is refused.
      return std::any_of(ExtensionsAnnexes.begin(), ExtensionsAnnexes.end(),
                         [&](const String& e) { return ComparerNomsSansCasse(e, extension) == 0; });
    }
  }
  // The genre may come straight from a received byte, so a value that matches no case ends here
  // and is refused.
  return false;
}

bool TSvServeur::StreamAutorise(std::int32_t identConnexion, TypeGenreStream genre) {
  return StreamPermis(identConnexion, genre, false);
}

void TSvServeur::StreamDemande(std::int32_t identConnexion, TypeGenreStream genre) {
  // One entry per connection and genre: asking twice before the client answers still admits a
  // single stream.
  for (const TStreamDemande& d : streamsDemandes_)
    if (d.Connexion == identConnexion && d.Genre == genre) return;
  streamsDemandes_.push_back({identConnexion, genre});
}

bool TSvServeur::TraiterStreamPretAdmis(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                        std::int32_t taille, const std::uint8_t* donnees, std::int32_t code) {
  // True without further action means that the announcement is dropped and no transfer starts.
  if (taille != 8) return true;
  // Only a server in local mode applies these tests; in the other modes the announcement goes
  // straight to TraiterStreamPret.
  if (ModeRelais == kModeRelaisLocal) {
    const auto genre = TypeGenreStream(donnees[0]);
    const auto demande = std::find_if(streamsDemandes_.begin(), streamsDemandes_.end(), [&](const TStreamDemande& d) {
      return d.Connexion == origine.Numero && d.Genre == genre;
    });
    if (demande == streamsDemandes_.end()) return true;
    // Used up before the permission test, so a refused announcement consumes the request too. If
    // connection 7 was asked once, its first announcement finds the entry and a second one finds
    // nothing and is dropped.
    streamsDemandes_.erase(demande);
    if (!StreamPermis(origine.Numero, genre, true)) return true;
  }
  return TraiterStreamPret(adresse, origine, taille, donnees, code);
}

void TSvServeur::SurDeconnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) {
  // Pending requests go with the connection; otherwise a later connection given the same number
  // could use them.
  std::erase_if(streamsDemandes_, [&](const TStreamDemande& d) { return d.Connexion == identConnexion; });
  TSvClientServeur::SurDeconnexion(identConnexion, identConnexionServeur);
}

// --- text messages: one addressed to no connection goes to the other
// connections of the user code it names; nothing is shown on the server.

bool TSvServeur::TraiterMessageTexte(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                     const std::uint8_t* donnees, std::int32_t code) {
  // The exact size is required because the bytes are copied whole into a TypeMessageStr below.
  if (taille != std::int32_t(sizeof(TypeMessageStr))) return true;
  if (ModeRelais != kModeRelaisLocal) return TSvClientServeur::TraiterMessageTexte(adresse, origine, taille, donnees, code);
  TypeClient expediteur;
  // The sender must be logged in; otherwise the message is dropped without an answer.
  if (!LireClient(origine.Numero, expediteur) || expediteur.EtatLogin >= kEtatLoginConnecte) return true;
  TypeMessageStr message;
  std::memcpy(&message, donnees, sizeof message);
  if (message.IdentConnexion != 0) return true;
  // The sender's number is passed as the excluded one, so it gets no copy of its own message, even
  // when it is logged in under the code it writes to.
  for (std::int32_t n : ConnexionsUtilisateur(message.CodeUtilisateur.Vue(), origine.Numero))
    EnvoyerMessageA(TCommunicationTcpServeur::DestinataireClient(n), message);
  return true;
}

// --- set-up of the communications

void TSvServeur::RemplirHostServeur(TypeEnvoiHostServeur& host) {
  const std::uint16_t ecoute = TcpServeur()->PortEcoute();
  // The port really listened on comes first; while it is 0, the configured text is resolved
  // instead, and a text that cannot be resolved gives 0.
  host.Port = ecoute ? ecoute : net::ResoudrePort(Tcp()->PortLocal, "tcp").value_or(0);
  // An empty version name: a client reads the server's version from its numbers.
  host.Version.Nom.Longueur = 0;
  host.Session = IdentProfil;
}

void TSvServeur::InitialiserUdp() {
  TSvClientServeur::InitialiserUdp();
  // The callback is a plain function with an untyped pointer, so the lambda captures nothing and
  // finds its session through d. The session must therefore outlive any call made by the
  // communication.
  Udp()->RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& host) {
                                 static_cast<TSvServeur*>(d)->RemplirHostServeur(host);
                               },
                               this};
}

void TSvServeur::InitialiserTcp() {
  TCommunicationTcpServeur& tcp = *TcpServeur();
  // Registered before the common stream messages: the first registration of
  // a code is the one that stays.
  tcp.EnregistrerMessage(CM_STREAM_PRET, "CM_STREAM_PRET", Methode<&TSvServeur::TraiterStreamPretAdmis>(), this, 8, 8);
  TSvClientServeur::InitialiserTcp();
  tcp.EnregistrerMessage(CM_DEMANDER_MODE_EXCLUSIF, "CM_DEMANDER_MODE_EXCLUSIF",
                         Methode<&TSvServeur::TraiterDemandeModeExclusif>(), this, kTailleDemandeModeExclusif,
                         kTailleDemandeModeExclusif);
  tcp.EnregistrerMessage(CM_QUITTER_MODE_EXCLUSIF, "CM_QUITTER_MODE_EXCLUSIF",
                         Methode<&TSvServeur::TraiterQuitterModeExclusif>(), this, kTailleQuitterModeExclusif,
                         kTailleQuitterModeExclusif);
  tcp.RemplirHostServeur = {[](void* d, TypeEnvoiHostServeur& host) {
                              static_cast<TSvServeur*>(d)->RemplirHostServeur(host);
                            },
                            this};
  // These two callbacks let the TCP side ask the session before a client's request or order is
  // run; the rules are in RequeteAutorisee and OrdreAutorise.
  tcp.SurRequeteAutorisee = {[](void* d, std::int32_t n, std::uint32_t requete) {
                               return static_cast<TSvServeur*>(d)->RequeteAutorisee(n, requete);
                             },
                             this};
  tcp.SurOrdreReseauAutorise = {[](void* d, std::int32_t n, const String& nom) {
                                  return static_cast<TSvServeur*>(d)->OrdreAutorise(n, nom);
                                },
                                this};
}

// --- exclusive mode

bool TSvServeur::TraiterDemandeModeExclusif(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                            const std::uint8_t*, std::int32_t) {
  // The plain server takes the two exclusive-mode messages and changes nothing; the handlers that
  // act on them are those of TSvServeurDonnees.
  return true;
}

bool TSvServeur::TraiterQuitterModeExclusif(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                            const std::uint8_t*, std::int32_t) {
  return true;
}

bool TSvServeurDonnees::TraiterDemandeModeExclusif(const sockaddr_in&, const TypeInfosEchange& origine,
                                                   std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  TypeClient client;
  if (taille != std::int32_t(kTailleDemandeModeExclusif) || !LireClient(origine.Numero, client)) return true;
  TCommunicationTcpServeur& tcp = *TcpServeur();
  const auto destinataire = TCommunicationTcpServeur::DestinataireClient(origine.Numero);
  // Holding every other client up is for logged-in clients only.
  if (client.EtatLogin >= kEtatLoginConnecte) {
    // A client that is not logged in gets an explicit refusal, not silence, so it is not left
    // waiting for an answer.
    tcp.RepondreDemandeModeExclusif(destinataire, 0);
    return true;
  }
  // Refused while the mode is held or while its lock is still on, even if the asker is the present
  // holder.
  const bool accepte = !tcp.ModeExclusif && !tcp.VerrouModeExclusif;
  BaseModifiee = false;
  if (accepte) {
    // The asker's details are stored before the mode changes, so they are already right when
    // ChangerModeExclusif runs.
    tcp.ActionDemandeur = TypeActionExclusive(donnees[0]);
    tcp.IdentDemandeur = origine.Numero;
    // Byte 0 is the action, byte 1 the text's length and the text starts at byte 2. The length is
    // capped: a byte of 230 reads 200 characters.
    const std::size_t longueur = std::min<std::size_t>(donnees[1], 200);
    tcp.InfosDemandeur = std::string_view(reinterpret_cast<const char*>(donnees + 2), longueur);
    tcp.ChangerModeExclusif(true, GP_Client, origine.Numero);
  }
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
  // This can set the flag but not clear it: a base received through LireStream may have set it
  // already, and a zero byte here must not hide that.
  if (donnees[0] != 0) BaseModifiee = true;
  tcp.ChangerModeExclusif(false, GP_Client, origine.Numero);
  if (BaseModifiee) {
    // Every other desktop client must reload the base before it goes on.
    tcp.ChangerVerrouModeExclusif(true, GP_Client, 0);
    // The order matters: everyone is locked first, then the client that made the change is let go.
    // The others keep the lock until TraiterStreamBienRecu lifts it for each of them.
    tcp.ChangerVerrouModeExclusif(false, GP_Client, origine.Numero);
  } else {
    tcp.ChangerVerrouModeExclusif(true, GP_Client, origine.Numero);
  }
  tcp.RepondreLiberationModeExclusif(TCommunicationTcpServeur::DestinataireClient(origine.Numero), 1);
  return true;
}

bool TSvServeurDonnees::LireStream(TStream& stream, const TypeCodeUtilisateur& code, TypeGenreStream genre) {
  const bool lu = TSvServeur::LireStream(stream, code, genre);
  // Receiving a base counts as changing it, whatever lu says; TraiterQuitterModeExclusif reads the
  // flag later.
  if (genre == StreamBase) BaseModifiee = true;
  return lu;
}

bool TSvServeurDonnees::TraiterStreamBienRecu(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                              std::int32_t taille, const std::uint8_t* donnees, std::int32_t code) {
  TSvServeur::TraiterStreamBienRecu(adresse, origine, taille, donnees, code);
  // The confirmation ends the wait of this one client: having its stream, it may work again while
  // others stay locked.
  if (taille == 1 && ModeRelais == kModeRelaisLocal) TcpServeur()->ChangerVerrouModeExclusif(false, GP_Client, origine.Numero);
  return true;
}
