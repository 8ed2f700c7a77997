/*
 * Runs the client end of a session with a server: it finds servers over UDP, then identifies,
 * authenticates and logs in over TCP. The set-up methods bind the events and message codes of both
 * communications to handlers here, and the login advances from one received answer to the next
 * with the credentials kept in the object. After a successful login the handlers fill the local
 * users base from the records the server sends and pass later changes to the program's hooks. A
 * client may also have a partner, and messages numbered for a connection other than its own are
 * then relayed there, so many handlers first ask EstPropre whose message it is.
 */
#include "network/sessions/SvClient.h"

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/objects/Formatter.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/transport/CommunicationUdp.h"
#include "network/transport/IPAddress.h"
#include "network/transport/TraceSimple.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TSvClient)

namespace {

// Callbacks receive their target as an untyped pointer. The cast holds because the registrations
// below pass this, a TSvClient, as their data; registering another type with these lambdas would
// break it.
TSvClient* Client(void* donnee) { return static_cast<TSvClient*>(donnee); }

}  // namespace

// Both communications must exist before InitialiserPorts, which writes through Udp() and Tcp()
// without testing them. Installing the client variants here is also what the casts in TcpClient()
// and UdpClient() rely on.
TSvClient::TSvClient(TObject* proprietaire, TBoucleMessages* boucle) : TSvClientServeur(proprietaire) {
  DefinirCommunicationUdp(std::make_unique<TCommunicationUdpClient>(nullptr, boucle));
  DefinirCommunicationTcp(std::make_unique<TCommunicationTcpClient>(nullptr, boucle));
  InitialiserPorts();
}

TSvClient::~TSvClient() = default;

TCommunicationTcpClient* TSvClient::TcpClient() const { return static_cast<TCommunicationTcpClient*>(Tcp()); }
TCommunicationUdpClient* TSvClient::UdpClient() const { return static_cast<TCommunicationUdpClient*>(Udp()); }

String TSvClient::AdresseIpServeur() const { return Tcp()->AdresseServeur; }
void TSvClient::SetAdresseIpServeur(const String& adresse) { Tcp()->AdresseServeur = adresse; }

std::int32_t TSvClient::IdentConnexion() const { return TcpClient()->IdentConnexion; }

// Zero designates this client's own connection without having to know its number. With connection
// 7, both 0 and 7 are its own, while 12 belongs to a partner and is relayed or checked for rights.
bool TSvClient::EstPropre(std::int32_t numero) const { return numero == 0 || numero == IdentConnexion(); }

// The TCP communication holds the same base, so change it through this method to keep the two in
// step. A null base is accepted: the handlers that store received records then drop them.
void TSvClient::DefinirBaseLocale(TBaseUtilisateurs* base, TClientBaseUtilisateurs* client) {
  BaseLocale = base;
  ClientBaseLocale = client;
  Tcp()->BaseUtilisateurs = base;
}

// --- ports

String TSvClient::PortUdpServeur() { return Udp()->PortServeur; }
// The port is written twice on purpose: to the communication, where it takes effect, and to
// portUdp_, from which InitialiserPorts restores it. Writing to the communication alone would last
// only until the next InitialiserPorts. The TCP setter works the same way.
void TSvClient::SetPortUdpServeur(const String& port) {
  portUdp_ = port;
  Udp()->PortServeur = port;
}
String TSvClient::PortTcpServeur() { return Tcp()->PortServeur; }
void TSvClient::SetPortTcpServeur(const String& port) {
  portTcp_ = port;
  Tcp()->PortServeur = port;
}

// The base class goes first so that the ports remembered by this client have the last word.
void TSvClient::InitialiserPorts() {
  TSvClientServeur::InitialiserPorts();
  Udp()->PortServeur = portUdp_;
  Tcp()->PortServeur = portTcp_;
}

// --- set-up of the communications

void TSvClient::InitialiserUdp() {
  TSvClientServeur::InitialiserUdp();
  TCommunicationUdpClient& udp = *UdpClient();
  // The false tells ServeurDetecte that the answer came by UDP, the one case in which it may open
  // the TCP connection by itself.
  udp.SurReceptionHostServeur = {[](void* d, std::int32_t numero, const TypeEnvoiHostServeur& host) {
                                   return Client(d)->ServeurDetecte(numero, host, false);
                                 },
                                 this};
  udp.RemplirHostClient = {[](void* d, TypeEnvoiHostClient& host) { Client(d)->RemplirHostClient(host); }, this};
  // The program's hook is read when the event arrives, not when it is wired here, so it may be
  // set, replaced or cleared after the set-up.
  udp.SurChangementServeursPresents = {[](void* d, TCommunicationUdp*) {
                                         auto* c = Client(d);
                                         if (c->SurChangementServeursPresents) c->SurChangementServeursPresents(c);
                                       },
                                       this};
}

void TSvClient::InitialiserTcp() {
  TSvClientServeur::InitialiserTcp();
  TCommunicationTcpClient& tcp = *TcpClient();
  tcp.SurReceptionHostServeur = {[](void* d, std::int32_t numero, const TypeEnvoiHostServeur& host) {
                                   return Client(d)->ServeurDetecte(numero, host, true);
                                 },
                                 this};
  tcp.RemplirHostClient = {[](void* d, TypeEnvoiHostClient& host) { Client(d)->RemplirHostClient(host); }, this};
  tcp.SurIdentConnexion = {[](void* d, std::int32_t premier, std::int32_t second) {
                             // [0][n] numbers this connection; [n][ident] names a partner's connection.
                             if (premier != 0) Client(d)->IdentRecuPartenaire(premier, second);
                           },
                           this};
  // Answers for this client's own connection are filtered out here; those carrying another number
  // belong to the partner that issued the order.
  tcp.SurReponseOrdreUtilisateur = {[](void* d, std::int32_t connexion, std::uint8_t resultat, std::int32_t ident) {
                                      auto* c = Client(d);
                                      if (!c->EstPropre(connexion))
                                        c->ReponseOrdreUtilisateurPartenaire(connexion, resultat, ident);
                                    },
                                    this};
  tcp.SurDebutRequete = {[](void* d, TCommunicationTcpClient*, std::int32_t n) { Client(d)->DebutRequete(n); }, this};
  tcp.SurFinRequete = {[](void* d, TCommunicationTcpClient*, std::int32_t n) { Client(d)->FinRequete(n); }, this};

  using C = TSvClient;
  // Each registration ends with the smallest and largest data size for its code, and kSansLimite
  // leaves only the frame size as a ceiling. Several handlers test the size again before they
  // read, so a change of a record's size has to be made in both places.
  constexpr std::int64_t kSansLimite = kTailleMaximumTrame;
  tcp.EnregistrerMessage(CM_RECONNEXION, "CM_RECONNEXION", Methode<&C::SurReconnexion>(), this, 0, 0);
  tcp.EnregistrerMessage(CM_ENVOYER_PROFIL_SRV, "CM_ENVOYER_PROFIL_SRV", Methode<&C::SurEnvoyerProfilServeur>(), this,
                         kTailleProfilServeur, kTailleProfilServeur);
  // The unary plus turns the captureless lambda into a plain function pointer. An end-of-list
  // message carries no data, so the lambda drops its arguments and calls the matching Fin method.
  tcp.EnregistrerMessage(
      CM_FIN_ENVOI_PROFILS_SRV, "CM_FIN_ENVOI_PROFILS_SRV",
      +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
        return Client(d)->FinProfilsServeurs();
      },
      this, 0, 0);
  tcp.EnregistrerMessage(CM_ENVOYER_PROFIL_UTIL, "CM_ENVOYER_PROFIL_UTIL",
                         Methode<&C::SurEnvoyerGroupeUtilisateurs>(), this, 0, kSansLimite);
  tcp.EnregistrerMessage(CM_ENVOYER_UTILISATEUR, "CM_ENVOYER_UTILISATEUR", Methode<&C::SurEnvoyerUtilisateur>(), this,
                         0, kSansLimite);
  tcp.EnregistrerMessage(CM_ENVOYER_AFFECTATION_UTIL, "CM_ENVOYER_AFFECTATION_UTIL",
                         Methode<&C::SurEnvoyerAffectation>(), this, kTailleAffectation, kTailleAffectation);
  tcp.EnregistrerMessage(
      CM_FIN_ENVOI_INFOS_UTILISATEURS, "CM_FIN_ENVOI_INFOS_UTILISATEURS",
      +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
        return Client(d)->FinInfosUtilisateurs();
      },
      this, 0, 0);
  tcp.EnregistrerMessage(CM_REPONDRE_IDENTIFICATION, "CM_REPONDRE_IDENTIFICATION",
                         Methode<&C::SurRepondreIdentification>(), this, 39, 539);
  tcp.EnregistrerMessage(CM_REPONDRE_AUTHENTIFICATION, "CM_REPONDRE_AUTHENTIFICATION",
                         Methode<&C::SurRepondreAuthentification>(), this, 59, 559);
  tcp.EnregistrerMessage(CM_REPONDRE_LOGIN, "CM_REPONDRE_LOGIN", Methode<&C::SurRepondreLogin>(), this, 2, 2);
  tcp.EnregistrerMessage(CM_ENVOYER_ORDRE_MODIF, "CM_ENVOYER_ORDRE_MODIF", Methode<&C::SurOrdreModifMessage>(), this,
                         0, kSansLimite);
  tcp.EnregistrerMessage(CM_ENVOYER_ORDRES_MODIFS, "CM_ENVOYER_ORDRES_MODIFS", Methode<&C::SurOrdresModifs>(), this, 0,
                         kSansLimite);
  tcp.EnregistrerMessage(CM_ENVOYER_ORDRE_MODIF_UTIL, "CM_ENVOYER_ORDRE_MODIF_UTIL",
                         Methode<&C::SurOrdreModifUtilisateur>(), this, 0, kSansLimite);
  tcp.EnregistrerMessage(CM_REPONDRE_DEM_MODE_EXCLUSIF, "CM_REPONDRE_DEM_MODE_EXCLUSIF",
                         Methode<&C::SurReponseModeExclusif>(), this, 1, 1);
  tcp.EnregistrerMessage(CM_REPONDRE_LIB_MODE_EXCLUSIF, "CM_REPONDRE_LIB_MODE_EXCLUSIF",
                         Methode<&C::SurReponseModeExclusif>(), this, 1, 1);
  tcp.EnregistrerMessage(CM_MODE_EXCLUSIF_MODIFIE, "CM_MODE_EXCLUSIF_MODIFIE", Methode<&C::SurReponseModeExclusif>(),
                         this, kTailleModeExclusifModifie, kTailleModeExclusifModifie);
  tcp.EnregistrerMessage(CM_VERROU_MODE_EXCLUSIF_MODIFIE, "CM_VERROU_MODE_EXCLUSIF_MODIFIE",
                         Methode<&C::SurReponseModeExclusif>(), this, kTailleVerrouModifie, kTailleVerrouModifie);
}

// --- discovery

bool TSvClient::ServeurDetecte(std::int32_t numero, const TypeEnvoiHostServeur& host, bool parTcp) {
  // An answer received over TCP comes on a connection that is already open, so it must not reach
  // the automatic connection below.
  if (parTcp) return ServeurDetecteTcp(numero, host);
  if (ConnexionTcpAutomatique) {
    // The UDP client made the server that answered its current record.
    TCommunicationUdpClient* udp = UdpClient();
    // The port comes from the received record but the address from the UDP client's current
    // server. Both must be in place before Activer, which opens TCP with them; discovery is
    // stopped after that. The port is written past portTcp_, so the configured one returns at the
    // next InitialiserPorts. SurReceptionHostServeur is not consulted on this path.
    Tcp()->PortServeur = IntToStr(host.Port);
    Tcp()->AdresseServeur = TexteAdresse(udp->ServeurCourant().Adresse);
    Activer(kGenreTcp);
    Desactiver(MDA_Aucun, kGenreUdp, false);
    return false;
  }
  // Without a hook the server is accepted; with one, the hook's answer decides. ServeurDetecteTcp
  // follows the same rule.
  return !SurReceptionHostServeur || SurReceptionHostServeur(this, numero, host);
}

bool TSvClient::ServeurDetecteTcp(std::int32_t numero, const TypeEnvoiHostServeur& host) {
  return !SurReceptionHostServeur || SurReceptionHostServeur(this, numero, host);
}

void TSvClient::RemplirHostClient(TypeEnvoiHostClient& host) {
  host.GenreProcess = GenreApplication();
  // At most 31 characters are kept: a name of 40 loses its last 9, and a shorter one passes whole.
  host.Nom = std::string_view(NomHoteLocal()).substr(0, 31);
}

bool TSvClient::VerifierVersionServeur(const TypeVersion& version) {
  // A program that sets this hook takes over the whole decision, and the comparison below does not
  // run. Otherwise the product's own version is compared, and it stays zero-initialised when
  // HookIdentiteProduit is not set.
  if (OnVerifierVersionServeur) return OnVerifierVersionServeur(version);
  TypeVersion propre{};
  if (HookIdentiteProduit) HookIdentiteProduit(propre);
  return VersionsEgales(propre, version, 3);
}

// --- the road of a connection

void TSvClient::MemoriserIdentite(std::int32_t identConnexion, const String& code, const String& motDePasse,
                                  const String& login, const String& motDePasse2) {
  // The stored identity serves this client's own link, for its keys and its reconnection, so a
  // call made for a partner's connection must not overwrite it.
  if (!EstPropre(identConnexion)) return;
  const String& vide = ReglagesBaseUtilisateurs().MarqueurMotDePasseVide;
  code_ = std::string_view(code);
  // An empty password is replaced by the marker from the users base settings, so the key built in
  // CleCredits and the authentication request both use the marker rather than an empty text.
  motDePasse_ = motDePasse.empty() ? vide : motDePasse;
  login_ = std::string_view(login);
  motDePasse2_ = motDePasse2.empty() ? vide : motDePasse2;
}

void TSvClient::Identifier(std::int32_t identConnexion, const String& code, const String& motDePasse,
                           const String& login, const String& motDePasse2) {
  // The credentials are stored before the request leaves, because the handlers of the answers, and
  // the one for CM_RECONNEXION, read them back from the object.
  MemoriserIdentite(identConnexion, code, motDePasse, login, motDePasse2);
  Tcp()->DemanderIdentification(identConnexion, code_.Chaine(), login_.Chaine());
}

// Deciphers both the challenge and the link key, and is rebuilt from the stored credentials at
// each use. Changing those credentials between the two answers would therefore make the second one
// unreadable.
String TSvClient::CleCredits() const {
  return CleAuthentification(code_.Chaine(), motDePasse_, login_.Chaine(), motDePasse2_);
}

void TSvClient::DemanderLogin(std::int32_t identConnexion, std::uint8_t statut) {
  std::uint8_t d[8] = {};
  // Bytes 0 to 3 hold the profile in little-endian order, byte 4 the status, and bytes 5 to 7 stay
  // zero. Profile 258 begins 02 01 00 00.
  EcrirePetitBoutiste<std::int32_t>(d, IdentProfil);
  d[4] = statut;
  Tcp()->EnvoyerOrdre(Tcp()->DestinataireConnexion(identConnexion), CM_DEMANDER_LOGIN, sizeof d, d);
}

void TSvClient::AnnulerLogin(std::int32_t identConnexion) { TcpClient()->AnnulerLogin(identConnexion); }

void TSvClient::DemanderIdentConnexion(std::int32_t identConnexion) {
  TcpClient()->DemanderIdentConnexion(identConnexion);
}

void TSvClient::DemanderProfilsServeurs() {
  // Unlike the users tables, which are marked and swept later, the profiles are emptied at once.
  // Until the answers arrive, a reader finds this table empty or partly filled.
  if (BaseLocale) BaseLocale->ViderProfilsServeurs();
  Tcp()->EnvoyerOrdre(Tcp()->DestinataireConnexion(0), CM_DEMANDER_PROFILS_SRV);
}

void TSvClient::DemanderInfosUtilisateurs() {
  // The records come in later messages: the tables are marked now and swept
  // when the end of the list comes, so that what the server no longer has
  // goes and nothing is swept before it could be received.
  if (BaseLocale) BaseLocale->PreparerInfosUtilisateurs();
  infosEnCours_ = true;
  Tcp()->EnvoyerOrdre(Tcp()->DestinataireConnexion(0), CM_DEMANDER_INFOS_UTILISATEURS);
}

bool TSvClient::FinProfilsServeurs() {
  TcpClient()->ReponseRecue(CM_FIN_ENVOI_PROFILS_SRV);
  return true;
}

bool TSvClient::FinInfosUtilisateurs() {
  // The sweep runs once per request. An end-of-list message that no DemanderInfosUtilisateurs
  // preceded leaves the tables alone, since they were not marked and the sweep would have nothing
  // valid to go by; it is still reported through ReponseRecue.
  if (infosEnCours_) {
    infosEnCours_ = false;
    if (BaseLocale) BaseLocale->TerminerInfosUtilisateurs();
  }
  TcpClient()->ReponseRecue(CM_FIN_ENVOI_INFOS_UTILISATEURS);
  return true;
}

bool TSvClient::SurReconnexion(const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*,
                               std::int32_t) {
  // The road starts again at identification with the credentials kept by MemoriserIdentite, so the
  // user is not asked for them a second time.
  Tcp()->DemanderIdentification(IdentConnexion(), code_.Chaine(), login_.Chaine());
  return true;
}

bool TSvClient::SurRepondreIdentification(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                          const std::uint8_t* donnees, std::int32_t) {
  // Past this test taille is at least 41, so the challenge length computed below, taille - 39, is
  // at least 2 and cannot turn into a huge unsigned size.
  if (taille <= 40) return true;
  if (!EstPropre(origine.Numero)) {
    RelayerIdentification(origine, taille, donnees);
    return true;
  }
  const std::uint8_t statut = donnees[kIdentificationStatut];
  if (statut == 0) {
    // Kept until the login answer, where SurRepondreLogin hands it to the hook. The refusals
    // reported before that pass 0 in its place.
    identEtendu_ = LirePetitBoutiste<std::int32_t>(donnees + kIdentificationIdentEtendu);
    TClassCryptageClientServeur cryptage;
    cryptage.Cle = CleCredits();
    std::vector<std::uint8_t> defi;
    const std::span<const std::uint8_t> bloc(donnees + kIdentificationDefi, std::size_t(taille - 39));
    // A challenge these credentials cannot read is the controller's refusal
    // of them: it waits for a proof that cannot come, so the refusal is told
    // now rather than left to the caller's time limit.
    if (!cryptage.Dechiffrer(bloc, defi) || defi.size() != 16) {
      if (SurReponseLogin) SurReponseLogin(IdentConnexion(), 0, NonAutorise, MotDePasseIncorrect);
      return true;
    }
    // The test above guarantees exactly 16 bytes for this copy. They are then arranged according
    // to PositionsIdentification and handed over with the credentials, which shows the server that
    // this client could read the challenge.
    std::array<std::uint8_t, 16> octets;
    std::memcpy(octets.data(), defi.data(), 16);
    Tcp()->DemanderAuthentification(IdentConnexion(), PlacerOctets(octets, Tcp()->PositionsIdentification),
                                    motDePasse_, login_.Chaine(), motDePasse2_, code_.Chaine());
  } else if (statut == LoginInconnu) {
    // A status other than 0 and LoginInconnu reaches no hook, so a caller that waits for the
    // outcome needs its own time limit.
    if (SurReponseLogin) SurReponseLogin(IdentConnexion(), 0, NonAutorise, LoginInconnu);
  }
  return true;
}

bool TSvClient::SurRepondreAuthentification(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                            const std::uint8_t* donnees, std::int32_t) {
  // Ensures that the status and the key length, which lie ahead of the key, can be read. Without
  // this test a short message would be read past its end.
  if (taille < kAuthentificationCle) return true;
  if (!EstPropre(origine.Numero)) {
    RelayerAuthentification(origine, taille, donnees);
    return true;
  }
  const std::uint8_t statut = donnees[0];
  if (statut == 0) {
    const auto longueur = LirePetitBoutiste<std::int32_t>(donnees + kAuthentificationLongueurCle);
    // The length comes from the message and sizes the span read below, so it must be non-negative
    // and fit behind the header. With 32 bytes left there, 32 is accepted, while 33 or -1 drops
    // the message without calling a hook.
    if (longueur < 0 || longueur > taille - kAuthentificationCle) return true;
    TClassCryptageClientServeur cryptage;
    cryptage.Cle = CleCredits();
    std::vector<std::uint8_t> cle;
    if (!cryptage.Dechiffrer({donnees + kAuthentificationCle, std::size_t(longueur)}, cle) || cle.size() != 16) {
      // No key to cipher the link with: nothing further can be said on it.
      if (SurReponseLogin) SurReponseLogin(IdentConnexion(), 0, NonAutorise, MotDePasseIncorrect);
      return true;
    }
    TypeReglageCryptage reglage;
    reglage.Mode = 2;
    reglage.DefinirCle(String(cle.begin(), cle.end()));
    // The answer was read in plain; every frame from here on, both ways, is
    // ciphered, the login request first.
    TCommunicationTcpClient* tcp = TcpClient();
    tcp->EcrireReglagesCryptage(tcp->Socket.get(), reglage, reglage);
    DemanderLogin(IdentConnexion(), StatutDemande);
  } else if (statut == MotDePasseIncorrect) {
    if (SurReponseLogin) SurReponseLogin(IdentConnexion(), 0, NonAutorise, MotDePasseIncorrect);
  }
  return true;
}

bool TSvClient::SurRepondreLogin(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                 const std::uint8_t* donnees, std::int32_t) {
  if (taille != 2) return true;
  if (!EstPropre(origine.Numero)) {
    RelayerLogin(origine, donnees[0], donnees[1]);
    return true;
  }
  // The users base is requested before the program hears of the login, but its records come in
  // later messages. A hook that reads BaseLocale at once may still see the previous contents.
  if (donnees[1] == LoginOk) DemanderInfosUtilisateurs();
  // The first byte received is the authorisation and the second the reason, the same order in
  // which the local refusals pass NonAutorise and MotDePasseIncorrect.
  if (SurReponseLogin) SurReponseLogin(IdentConnexion(), identEtendu_, donnees[0], donnees[1]);
  return true;
}

// --- the users base received

bool TSvClient::SurEnvoyerUtilisateur(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                      const std::uint8_t* donnees, std::int32_t) {
  if (!BaseLocale) return true;
  TSerializationTypeUtilisateurCrypte forme;
  // A record that cannot be read is traced and dropped on its own. The handler still returns true
  // and the local base is not touched, so the records that follow are handled normally.
  try {
    TFormatterUtilisateur lecteur(donnees, std::size_t(taille));
    forme.Lire(lecteur);
  } catch (const Exception& e) {
    TTraceSimple::TracerFormat(TraceReseau(), "TSvClient(%x).SurEnvoyerUtilisateur : %s", {IdTrace(this), e.Message},
                               1);
    return true;
  }
  TypeUtilisateur image;
  FormeCrypteeEnUtilisateur(forme, image);
  // Numero decides between update and insertion, so receiving the same user twice changes one
  // record instead of adding a second. The password is passed apart from the image, as the
  // received form holds it.
  if (BaseLocale->ChercherUtilisateur(image.Numero))
    BaseLocale->ModifierUtilisateurLocal(image, forme.MotDePasse);
  else
    BaseLocale->InsererUtilisateur(image, forme.MotDePasse);
  if (OnChangementUtilisateur) OnChangementUtilisateur(this);
  return true;
}

bool TSvClient::SurEnvoyerProfilServeur(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                        const std::uint8_t* donnees, std::int32_t) {
  // The record travels as its memory image, so only the exact structure size is accepted: a
  // shorter message would leave fields unset after the copy. Both ends must therefore agree on the
  // layout of TypeProfilServeur.
  if (!BaseLocale || taille != std::int32_t(sizeof(TypeProfilServeur))) return true;
  TypeProfilServeur profil;
  std::memcpy(&profil, donnees, sizeof profil);
  if (BaseLocale->ChercherProfilServeur(profil.Numero))
    BaseLocale->ModifierProfilServeurLocal(profil);
  else
    BaseLocale->InsererProfilServeur(profil);
  // Profiles and assignments are announced through the same hook as users; groups have a hook of
  // their own.
  if (OnChangementUtilisateur) OnChangementUtilisateur(this);
  return true;
}

bool TSvClient::SurEnvoyerGroupeUtilisateurs(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                             const std::uint8_t* donnees, std::int32_t) {
  if (!BaseLocale) return true;
  TSerializationTypeGroupeUtilisateursCrypte forme;
  // Groups follow the road of the users: an unreadable one is traced and dropped before the base
  // is touched, and Numero then chooses between update and insertion.
  try {
    TFormatterGroupeUtilisateursCrypte lecteur(donnees, std::size_t(taille));
    forme.Lire(lecteur);
  } catch (const Exception& e) {
    TTraceSimple::TracerFormat(TraceReseau(), "TSvClient(%x).SurEnvoyerGroupeUtilisateurs : %s",
                               {IdTrace(this), e.Message}, 1);
    return true;
  }
  TypeGroupeUtilisateurs groupe;
  FormeCrypteeEnGroupe(forme, groupe);
  if (BaseLocale->TrouverGroupeUtilisateurs(groupe.Numero))
    BaseLocale->ModifierGroupeUtilisateursLocal(groupe);
  else
    BaseLocale->InsererGroupeUtilisateurs(groupe);
  if (OnChangementGroupeUtilisateurs) OnChangementGroupeUtilisateurs(this);
  return true;
}

bool TSvClient::SurEnvoyerAffectation(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                      const std::uint8_t* donnees, std::int32_t) {
  if (!BaseLocale || taille != std::int32_t(sizeof(TypeAffectationUtilisateur))) return true;
  TypeAffectationUtilisateur affectation;
  std::memcpy(&affectation, donnees, sizeof affectation);
  // Set after the copy, so that a record just received counts as present whatever value the sender
  // left in that field.
  affectation.Present = 1;
  if (BaseLocale->ChercherAffectation(affectation.Numero))
    BaseLocale->ModifierAffectationLocale(affectation);
  else
    BaseLocale->InsererAffectation(affectation);
  if (OnChangementUtilisateur) OnChangementUtilisateur(this);
  return true;
}

// --- modification broadcasts

bool TSvClient::SurOrdreModifMessage(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                     const std::uint8_t* donnees, std::int32_t) {
  OrdreModif(donnees, taille);
  return true;
}

void TSvClient::OrdreModif(const std::uint8_t* donnees, std::int32_t taille) {
  // Lone changes and those unpacked by SurOrdresModifs both end here, so the program's handler
  // need not know how a change travelled. Without a handler the change is dropped.
  if (TraiterOrdreModif) TraiterOrdreModif(this, donnees, taille);
}

bool TSvClient::SurOrdresModifs(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                const std::uint8_t* donnees, std::int32_t) {
  // A pack is a run of entries, each a 4-byte length followed by that many bytes. In a pack of 15
  // bytes, a first length of 3 moves the position to 7, a second of 4 moves it to 15, and the loop
  // ends. A length of 0 passes an empty change and still advances by 4, so the loop cannot stall.
  for (std::int32_t position = 0; taille - position >= 4;) {
    const auto longueur = LirePetitBoutiste<std::int32_t>(donnees + position);
    // An entry longer than what is left ends the pack.
    if (longueur < 0 || longueur > taille - position - 4) break;
    OrdreModif(donnees + position + 4, longueur);
    position += 4 + longueur;
  }
  return true;
}

bool TSvClient::SurOrdreModifUtilisateur(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                         const std::uint8_t* donnees, std::int32_t) {
  // The local base is changed before the hook is called, so a handler that reads the base finds
  // the new state.
  if (ClientBaseLocale) ClientBaseLocale->AppliquerOrdreBaseUtilisateurs({donnees, std::size_t(taille)});
  if (TraiterOrdreModifUtilisateur) TraiterOrdreModifUtilisateur(this, donnees, taille);
  return true;
}

bool TSvClient::SurReponseModeExclusif(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                                       const std::uint8_t* donnees, std::int32_t code) {
  // What a client does with exclusive mode belongs to the client program.
  if (taille != 1) return true;
  // Four codes are registered on this handler and the code tells them apart. Only the answers to a
  // request for, or a release of, exclusive mode reach a hook; the two change notices match
  // neither branch and end here.
  if (code == CM_REPONDRE_DEM_MODE_EXCLUSIF && SurReponseDemandeModeExclusif)
    SurReponseDemandeModeExclusif(this, donnees[0]);
  else if (code == CM_REPONDRE_LIB_MODE_EXCLUSIF && SurReponseLiberationModeExclusif)
    SurReponseLiberationModeExclusif(this, donnees[0]);
  return true;
}

void TSvClient::DebutRequete(std::int32_t identConnexion) {
  if (TraiterDebutRequete) TraiterDebutRequete(this, identConnexion);
}

void TSvClient::FinRequete(std::int32_t identConnexion) {
  if (TraiterFinRequete) TraiterFinRequete(this, identConnexion);
}

// --- network orders

void TSvClient::SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                               const std::uint8_t* donnees, std::uint32_t taille) {
  const String nom = nomOrdre.Chaine();
  // An order whose class is not registered in this program is dropped before the switch, so it is
  // neither executed nor relayed to the partner.
  if (!TGestionnaireNomsDeClasse::TrouverClasse(nom)) return;
  // A null pointer is given length 0, so the span stays valid even when taille is not zero.
  const std::span<const std::uint8_t> octets(donnees, donnees ? taille : 0);
  TCommunicationTcp* partenaire = PartenaireActif() ? Partenaire->Tcp() : nullptr;
  switch (origine.Genre) {
    // Genres 0 and 1 concern everyone: the order runs here and goes on to the partner under the
    // same genre, with no connection number.
    case 0:
    case 1:
      ExecuterOrdreRecu(origine, octets, nom);
      if (partenaire) partenaire->EnvoyerOrdreReseau({0, origine.Genre}, nom, octets);
      break;
    case 2:
      // Genre 2 has a single addressee. If IdentPartenaire turns connection 12 into 5, the order
      // goes to the partner's connection 5 and does not run here; if it gives 0, the partner has
      // no such connection and the order is dropped.
      if (EstPropre(origine.Numero)) {
        ExecuterOrdreRecu(origine, octets, nom);
      } else if (partenaire) {
        if (const std::int32_t n = IdentPartenaire(origine.Numero))
          partenaire->EnvoyerOrdreReseau(partenaire->DestinataireConnexion(n), nom, octets);
      }
      break;
    case 3:
    case 4:
      // In genres 3 and 4 the number names the connection to leave out. The test is not EstPropre,
      // because a number of 0 excludes nobody here and the order must run. The partner knows its
      // connections by other numbers, hence the translation before relaying.
      if (origine.Numero != IdentConnexion()) ExecuterOrdreRecu(origine, octets, nom);
      if (partenaire) partenaire->EnvoyerOrdreReseau({IdentPartenaire(origine.Numero), origine.Genre}, nom, octets);
      break;
    default:
      break;
  }
}

void TSvClient::SurReponseOrdre(const TypeInfosEchange&, const TypeNomOrdreReseau& nomOrdre,
                                const std::uint8_t* donnees, std::uint32_t taille) {
  const std::span<const std::uint8_t> octets(donnees, donnees ? taille : 0);
  // A caller blocked on this order takes the answer here, and the secondary treatment below must
  // then not run as well.
  if (RecevoirReponseOrdre(nomOrdre.Chaine(), octets)) return;
  // Nobody waits: the answer runs its secondary treatment (an exception
  // order raises the remote error).
  TBinaryFormatter lecteur;
  if (!octets.empty()) lecteur.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  // Writing the bytes left the position at their end; without this return to 0, LireObjet would
  // start reading past the data.
  lecteur.DefinirPosition(0);
  std::unique_ptr<TObject> objet;
  try {
    objet.reset(lecteur.LireObjet(TOrdreReseau::Classe()));
  } catch (const Exception& e) {
    TTraceSimple::TracerFormat(TraceReseau(), "TSvClient(%x).SurReponseOrdre (%s) : %s",
                               {IdTrace(this), nomOrdre.Chaine(), e.Message}, 1);
    return;
  }
  if (auto* ordre = dynamic_cast<TOrdreReseau*>(objet.get())) {
    // This runs outside the try above, so an error raised by the treatment reaches the caller
    // instead of being traced. The returned result may be the very object the order holds as
    // Resultat; it is then released here, because the order frees it and a second delete would
    // follow.
    std::unique_ptr<TResultat> resultat(ordre->TraiterSecondaire());
    if (resultat.get() == ordre->Resultat) resultat.release();
  }
}

void TSvClient::AvantOrdreSynchrone(bool& afficherAttente) {
  // The flag is passed by reference, so the hook can change it for the caller; without a hook it
  // keeps its value. ApresOrdreSynchrone does the same after the order.
  if (OnPreRequeteAuServeur) OnPreRequeteAuServeur(this, afficherAttente);
}

void TSvClient::ApresOrdreSynchrone(bool& afficherAttente) {
  if (OnPostRequeteAuServeur) OnPostRequeteAuServeur(this, afficherAttente);
}

// --- text messages

void TSvClient::EnvoyerMessageConnexion(std::int32_t identConnexion, std::uint8_t genre, std::int32_t valeur,
                                        const String& texte) {
  // The frame goes to the server over this client's own link, and the final addressee travels
  // inside the message: a connection number here, a user code in EnvoyerMessageUtilisateur.
  TypeMessageStr message = ConstruireMessageStr(genre, valeur, texte);
  message.IdentConnexion = identConnexion;
  EnvoyerMessageA(Tcp()->DestinataireConnexion(0), message);
}

void TSvClient::EnvoyerMessageUtilisateur(const String& code, const String& texte) {
  TypeMessageStr message = ConstruireMessageStr(0, 0, texte);
  message.CodeUtilisateur = std::string_view(code);
  EnvoyerMessageA(Tcp()->DestinataireConnexion(0), message);
}

bool TSvClient::TraiterMessageTexte(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                    const std::uint8_t* donnees, std::int32_t code) {
  // The exact size is required because the structure is later filled by a plain memory copy.
  if (taille != std::int32_t(sizeof(TypeMessageStr))) return true;
  if (!EstPropre(origine.Numero)) {
    if (!PartenaireActif()) return true;
    if (const std::int32_t n = IdentPartenaire(origine.Numero))
      Partenaire->Tcp()->EnvoyerOrdre(Partenaire->Tcp()->DestinataireConnexion(n), code, taille, donnees);
    return true;
  }
  // Without a partner server the message is for this program and the base class treats it. With
  // one, this client acts as a relay and looks for the addressee among that server's connections.
  TSvServeur* serveur = ServeurPartenaire();
  if (!serveur) return TSvClientServeur::TraiterMessageTexte(adresse, origine, taille, donnees, code);
  TypeMessageStr message;
  std::memcpy(&message, donnees, sizeof message);
  // The relay goes by user code, so a message that names a connection is left out. A user logged
  // in on connections 3 and 8 receives two copies; one who is not connected receives none.
  if (message.IdentConnexion != 0) return true;
  for (std::int32_t n : serveur->ConnexionsUtilisateur(message.CodeUtilisateur.Vue()))
    serveur->Tcp()->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireClient(n), code, taille, donnees);
  return true;
}

// --- users-base orders

namespace {

// Views the record's own memory without copying it, so the span is valid only while the record
// lives. It is the counterpart of the memory copies by which the receiving handlers rebuild
// profiles and assignments, and suits only types that can be copied byte by byte.
template <class T>
std::span<const std::uint8_t, sizeof(T)> Octets(const T& article) {
  return std::span<const std::uint8_t, sizeof(T)>(reinterpret_cast<const std::uint8_t*>(&article), sizeof(T));
}

}  // namespace

bool TSvClient::OrdreUtilisateurPermis(std::int32_t identConnexion) {
  if (EstPropre(identConnexion)) return true;
  // A partner's connection changes the users base only as a logged-in
  // administrator of the profile this server serves.
  if (!ChercherClientPartenaire(identConnexion) || !BaseLocale) return false;
  // ClientCourant reads the record on which the successful search above left the partner server's
  // table, so the search has to come first and nothing may move the table in between.
  const TypeClient& client = ClientCourant(ServeurPartenaire()->TableClients());
  // The test relies on the numeric order of the login states: AutoriseConsult and the values below
  // it pass, those above are refused. Inserting a state in that enumeration can change who gets
  // through.
  if (client.EtatLogin > AutoriseConsult) return false;
  const String code = client.CodeUtilisateur.Chaine();
  // The order of the two calls matters: the search by code makes the user current, and the
  // administrator test takes no user argument. The right is judged from the local copy of the
  // users base, so it is as recent as the last records received.
  return BaseLocale->ChercherUtilisateurParCode(code) && BaseLocale->UtilisateurAdminDuProfil(IdentProfil);
}

bool TSvClient::EnvoyerCreationUtilisateur(std::int32_t identConnexion, const String& code, bool attendre,
                                           std::int32_t* identifiant) {
  // The permission is tested first and a refusal sends nothing, leaving identifiant untouched.
  // False can therefore mean a refusal as well as a failed order. The other Envoyer methods below
  // follow the same pattern.
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->CreerUtilisateur(identConnexion, code, attendre, identifiant);
}

bool TSvClient::EnvoyerModificationUtilisateur(std::int32_t identConnexion, const TypeUtilisateur& utilisateur,
                                               bool attendre) {
  // The user leaves in its ciphered form rather than as a memory image; SurEnvoyerUtilisateur
  // reads such a form on the way in.
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->ModifierUtilisateur(identConnexion, OctetsFormeCryptee(utilisateur), attendre);
}

bool TSvClient::EnvoyerSuppressionUtilisateur(std::int32_t identConnexion, std::int32_t numero, bool attendre) {
  // The number whose right was checked is the one passed on with the order, so keep the two
  // identical when changing these methods.
  return OrdreUtilisateurPermis(identConnexion) && TcpClient()->SupprimerUtilisateur(identConnexion, numero, attendre);
}

bool TSvClient::EnvoyerCreationGroupe(std::int32_t identConnexion,
                                      std::span<const std::uint8_t, kTailleGroupeUtilisateurs> groupe, bool attendre,
                                      std::int32_t* identifiant) {
  // Creation takes the group as ready-made bytes of fixed size, checked by the parameter's type,
  // whereas modification takes the structure and builds the ciphered form itself.
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->CreerGroupeUtilisateurs(identConnexion, groupe, attendre, identifiant);
}

bool TSvClient::EnvoyerModificationGroupe(std::int32_t identConnexion, const TypeGroupeUtilisateurs& groupe,
                                          bool attendre) {
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->ModifierGroupeUtilisateurs(identConnexion, OctetsFormeCryptee(groupe), attendre);
}

bool TSvClient::EnvoyerSuppressionGroupe(std::int32_t identConnexion, std::int32_t numero, bool attendre) {
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->SupprimerGroupeUtilisateurs(identConnexion, numero, attendre);
}

bool TSvClient::EnvoyerCreationProfilServeur(std::int32_t identConnexion, const TypeProfilServeur& profil,
                                             bool attendre, std::int32_t* identifiant) {
  // Profiles and assignments have no ciphered form here: the memory image of the structure is
  // sent, so a change of its layout changes what goes over the network.
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->CreerProfilServeur(identConnexion, Octets(profil), attendre, identifiant);
}

bool TSvClient::EnvoyerModificationProfilServeur(std::int32_t identConnexion, const TypeProfilServeur& profil,
                                                 bool attendre) {
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->ModifierProfilServeur(identConnexion, Octets(profil), attendre);
}

bool TSvClient::EnvoyerSuppressionProfilServeur(std::int32_t identConnexion, std::int32_t numero, bool attendre) {
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->SupprimerProfilServeur(identConnexion, numero, attendre);
}

bool TSvClient::EnvoyerCreationAffectation(std::int32_t identConnexion, const TypeAffectationUtilisateur& affectation,
                                           bool attendre, std::int32_t* identifiant) {
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->CreerAffectation(identConnexion, Octets(affectation), attendre, identifiant);
}

bool TSvClient::EnvoyerModificationAffectation(std::int32_t identConnexion,
                                               const TypeAffectationUtilisateur& affectation, bool attendre) {
  return OrdreUtilisateurPermis(identConnexion) &&
         TcpClient()->ModifierAffectation(identConnexion, Octets(affectation), attendre);
}

bool TSvClient::EnvoyerSuppressionAffectation(std::int32_t identConnexion, std::int32_t numero, bool attendre) {
  // A deletion needs no more than the record's number. The local base is not touched here; it
  // changes when an order from the server reaches SurOrdreModifUtilisateur.
  return OrdreUtilisateurPermis(identConnexion) && TcpClient()->SupprimerAffectation(identConnexion, numero, attendre);
}
