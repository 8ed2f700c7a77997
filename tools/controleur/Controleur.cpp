/*
 * Runs a controller on top of the session server: it identifies and authenticates connections,
 * accepts or refuses their logins, hands out the users base and applies orders that change it. A
 * connection first sends an identification, which draws a challenge, then an authentication that
 * spends it, then a login; base contents and orders depend on the login state these steps leave in
 * the client table. What passes between the first two steps is kept in etats_, by connection
 * number, and dropped when the connection ends. Changes to the base come back through
 * NotifierChangementUtilisateurs, which sends them to the logged-in direct connections. The Mal
 * setting makes it misbehave on purpose: wrong version, invalid frame, silence or refusal of
 * logins.
 */
#include "controleur/Controleur.h"

#include <openssl/rand.h>

#include <cstring>
#include <vector>

#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CryptageClientServeur.h"
#include "network/sessions/FileModificationsEnAttente.h"
#include "network/sessions/SvClient.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TSvControleur)

namespace {

using Octets = std::vector<std::uint8_t>;

// Sizes of the answers of the identification exchange: a refusal carries no
// block, but the client reads only answers longer than 40 bytes.
constexpr std::size_t kTailleRefusIdentification = 41;
constexpr std::size_t kTailleRefusAuthentification = 59;
// Bytes after the challenge block of an accepted identification.
constexpr std::size_t kFinIdentification = 2;

// Session keys and challenges come from the system's generator: a peer must
// not guess them from earlier ones.
template <std::size_t N>
std::array<std::uint8_t, N> OctetsAleatoires() {
  std::array<std::uint8_t, N> o{};
  // RAND_bytes returns 1 on success only. Any other result throws, so a caller can never take the
  // zero-filled array for a key or a challenge.
  if (RAND_bytes(o.data(), int(N)) != 1) throw Exception("RAND_bytes");
  return o;
}

// Built from the iterator range, so the 16 bytes are kept whole; a zero byte among them does not
// end the text.
String Texte(const std::array<std::uint8_t, 16>& o) { return String(o.begin(), o.end()); }

// A frame whose body is no compressed message: marker 1, plain mode, 8 bytes.
constexpr std::uint8_t kTrameInvalide[] = {1, 1, 8, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 0, 1, 2, 3};

}  // namespace

TypeVersion VersionControleurParDefaut() { return TypeVersion::De("", 6, 0, 7, 2); }

// --- the users base as it goes to a peer: users carry their coded password
// only when not masked.

class TSvControleur::TParcours : public IParcoursBaseUtilisateurs {
 public:
  // Keeps a reference only: the base must outlive this object, and so the controller that owns it.
  explicit TParcours(TBaseUtilisateurs& base) : base_(base) {}

  void ParcourirProfilsServeurs(const TRoutineArticle& routine) override {
    // The inner routine returns false to go on to the next record and would return true to stop,
    // as TraiterIdentification does on a match. The walks of this class return false throughout,
    // so the peer gets the complete list.
    base_.ParcourirProfilsServeurs([&](const TypeProfilServeur& p) {
      routine(OctetsArticle(p));
      return false;
    });
  }
  void ParcourirGroupesUtilisateurs(const TRoutineArticle& routine) override {
    base_.ParcourirGroupesUtilisateurs([&](const TypeGroupeUtilisateurs& g) {
      routine(OctetsFormeCryptee(g));
      return false;
    });
  }
  // The unnamed String, the code of the asking user, is not used: the same users go out whoever
  // asks, and only the masking changes what is in them.
  void ParcourirUtilisateurs(bool masquerMotsDePasse, const String&, const TRoutineArticle& routine) override {
    base_.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
      TSerializationTypeUtilisateurCrypte forme;
      UtilisateurEnFormeCryptee(u, forme);
      // When masked, the password field stays as UtilisateurEnFormeCryptee left it. Otherwise the
      // stored code is copied in, and a user without a password object is still sent.
      if (!masquerMotsDePasse)
        if (const TMotDePasse* m = base_.MotDePasse(u)) forme.MotDePasse.SetCode(m->Code());
      TFormatterUtilisateur ecrivain;
      forme.Ecrire(ecrivain);
      routine(ecrivain.Octets());
      return false;
    });
  }
  void ParcourirAffectations(const TRoutineArticle& routine) override {
    base_.ParcourirAffectations([&](const TypeAffectationUtilisateur& a) {
      routine(OctetsArticle(a));
      return false;
    });
  }

 private:
  TBaseUtilisateurs& base_;
};

// --- construction

TSvControleur::TSvControleur(TBaseUtilisateurs& base, TBoucleMessages* boucle)
    : TSvServeur(nullptr, boucle), base_(base), parcours_(std::make_unique<TParcours>(base)) {
  SetGenreApplication(GP_Controleur);
  SetNomApplication("VR");
  BaseUtilisateurs = parcours_.get();
  DefinirBaseLocale(&base);
  UdpVoulu = false;
  Tcp()->AdresseLocale = "127.0.0.1";
  Udp()->AdresseLocale = "127.0.0.1";
  // A lambda without capture, so that it can serve as a plain callback; the controller comes back
  // through the void pointer, which is the this given beside it. The host record is therefore
  // filled at the time of the call, with the port and version of that moment.
  auto remplir = [](void* d, TypeEnvoiHostServeur& host) { static_cast<TSvControleur*>(d)->RemplirHost(host); };
  Tcp()->RemplirHostServeur = {remplir, this};
  Udp()->RemplirHostServeur = {remplir, this};

  // The server session registered its own handlers of these codes (relays
  // to a controller, users-base requests of its clients): the controller's
  // take their place.
  using C = TSvControleur;
  TCommunicationTcp& tcp = *Tcp();
  constexpr std::int64_t kSansLimite = kTailleMaximumTrame;
  // The last two arguments are the smallest and largest body accepted, here 0 to 500 bytes.
  // Replacing, not adding, matters because the session already holds handlers for these codes.
  tcp.RemplacerMessage(CM_DEMANDER_IDENTIFICATION, "CM_DEMANDER_IDENTIFICATION",
                       Methode<&C::TraiterIdentification>(), this, 0, 500);
  tcp.RemplacerMessage(CM_DEMANDER_AUTHENTIFICATION, "CM_DEMANDER_AUTHENTIFICATION",
                       Methode<&C::TraiterAuthentification>(), this, 0, 800);
  tcp.RemplacerMessage(CM_DEMANDER_LOGIN, "CM_DEMANDER_LOGIN", Methode<&C::TraiterLogin>(), this, 8, 8);
  tcp.RemplacerMessage(CM_DEMANDER_INFOS_UTILISATEURS, "CM_DEMANDER_INFOS_UTILISATEURS",
                       Methode<&C::TraiterDemandeInfosUtilisateurs>(), this, 0, 0);
  tcp.RemplacerMessage(CM_DEMANDER_PROFILS_SRV, "CM_DEMANDER_PROFILS_SRV",
                       Methode<&C::TraiterDemandeProfilsServeurs>(), this, 0, 0);
  // The sizes are part of the contract with AppliquerOrdre. Its Lire copies a whole record without
  // looking at the length, so the orders read that way have equal bounds, such as 33 bytes for a
  // TShortString<32>. The orders open up to the frame limit go through a formatter instead, whose
  // exception on a bad body is caught there. A change to a record's layout must be carried over
  // here.
  const struct {
    std::int32_t code;
    const char* nom;
    std::int64_t minimum, maximum;
  } ordres[] = {
      {CM_CREER_UTILISATEUR, "CM_CREER_UTILISATEUR", 4, 4},
      {CM_MODIFIER_UTILISATEUR, "CM_MODIFIER_UTILISATEUR", 0, kSansLimite},
      {CM_SUPPRIMER_UTILISATEUR, "CM_SUPPRIMER_UTILISATEUR", 4, 4},
      {CM_CREER_PROFIL_UTIL, "CM_CREER_PROFIL_UTIL", 33, 33},
      {CM_MODIFIER_PROFIL_UTIL, "CM_MODIFIER_PROFIL_UTIL", 0, kSansLimite},
      {CM_SUPPRIMER_PROFIL_UTIL, "CM_SUPPRIMER_PROFIL_UTIL", 4, 4},
      {CM_CREER_PROFIL_SRV, "CM_CREER_PROFIL_SRV", kTailleProfilServeur, kTailleProfilServeur},
      {CM_MODIFIER_PROFIL_SRV, "CM_MODIFIER_PROFIL_SRV", kTailleProfilServeur, kTailleProfilServeur},
      {CM_SUPPRIMER_PROFIL_SRV, "CM_SUPPRIMER_PROFIL_SRV", 4, 4},
      {CM_CREER_AFFECTATION_UTIL, "CM_CREER_AFFECTATION_UTIL", kTailleAffectation, kTailleAffectation},
      {CM_MODIFIER_AFFECTATION_UTIL, "CM_MODIFIER_AFFECTATION_UTIL", kTailleAffectation, kTailleAffectation},
      {CM_SUPPRIMER_AFFECTATION_UTIL, "CM_SUPPRIMER_AFFECTATION_UTIL", 4, 4},
  };
  for (const auto& o : ordres)
    tcp.RemplacerMessage(o.code, o.nom, Methode<&C::TraiterOrdreBase>(), this, o.minimum, o.maximum);
}

TSvControleur::~TSvControleur() {
  // The connections close before the parts they call back into go.
  Desactiver(MDA_Aucun, kGenresUdpTcp, false);
}

void TSvControleur::Noter(const String& ligne) {
  if (Journal) Journal(ligne);
}

// Works on a copy: in the Version mode the first part announced is one higher than the configured
// one, while Version itself does not change.
TypeVersion TSvControleur::VersionAnnoncee() const {
  TypeVersion v = Version;
  if (Mal == TMalControleur::Version) ++v.Partie1;
  return v;
}

// Called through the pointers set in the constructor, for TCP and UDP alike; in both cases the
// port given is the one the TCP server listens on.
void TSvControleur::RemplirHost(TypeEnvoiHostServeur& host) {
  host.Port = TcpServeur()->PortEcoute();
  const TypeVersion v = VersionAnnoncee();
  std::memcpy(&host.Version, &v, sizeof v);  // unaligned in the packed record
  host.Session = IdentProfil;
}

// --- connections

void TSvControleur::SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) {
  Noter(Format("connexion #%d", {identConnexion}));
  // ChercherClient leaves the client table on the connection it finds, and ClientCourant reads the
  // record at that position. This pairing recurs below: a successful search must come just before
  // the read, and anything that moves the table in between calls for a new search.
  if (Mal == TMalControleur::Trames && TcpServeur()->ChercherClient(identConnexion)) {
    net::TSocketTcp* socket = ClientCourant(TableClients()).Socket;
    Tcp()->EcrireSocket(socket, kTrameInvalide, sizeof kTrameInvalide);
    Noter(Format("trame invalide envoyee a #%d", {identConnexion}));
  }
  TSvServeur::SurConnexion(identConnexion, identConnexionServeur);
}

// The first number is the client's ident on the server that relays it, or 0 for a direct
// connection; the second is its ident here. With (0, 7) connection 7 is told that it is 7; with
// (3, 9) the message goes out for 9 and pairs the server's client 3 with 9.
void TSvControleur::SurCommunicationPreteCS(std::int32_t premier, std::int32_t second) {
  if (premier == 0) {
    // A direct connection learns its number, unless this side sent it a
    // frame that is none in its place.
    if (Mal != TMalControleur::Trames) TcpServeur()->EnvoyerIdentConnexion(second, 0, second);
  } else {
    // A server's client: the server learns the ident it has here.
    TcpServeur()->EnvoyerIdentConnexion(second, premier, second);
    Noter(Format("client relaye #%d (client #%d de son serveur)", {second, premier}));
  }
  TSvServeur::SurCommunicationPreteCS(premier, second);
}

void TSvControleur::SurDeconnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) {
  // The challenge state goes with the connection, so a later one under the same number could not
  // answer a challenge drawn for this one.
  etats_.erase(identConnexion);
  Noter(Format("deconnexion #%d", {identConnexion}));
  TSvServeur::SurDeconnexion(identConnexion, identConnexionServeur);
}

void TSvControleur::SurPerteDistant(std::int32_t numero, std::int32_t identPartenaire) {
  etats_.erase(numero);
  TSvServeur::SurPerteDistant(numero, identPartenaire);
}

// --- identification and authentication

namespace {

// The password as the key texts take it: a user without one proves the
// empty-password marker, as the client sends it for an empty password.
String MotDePasseDeCle(const TMotDePasse& motDePasse) {
  const String valeur = motDePasse.GetValeur();
  return valeur.empty() ? ReglagesBaseUtilisateurs().MarqueurMotDePasseVide : valeur;
}

// The key of the challenge and of the session key: the user's credentials.
// The second password of the exchange is the empty one: the users base keeps
// one password per user.
String CleUtilisateur(const TypeUtilisateur& u, const TMotDePasse& motDePasse, bool invite) {
  // A guest puts the guest code where the user's code goes, and the user's code where the login
  // goes. The password is still that of the user named, so a guest proves the same secret as the
  // user would.
  if (invite)
    return CleAuthentification(kCodeInvite, MotDePasseDeCle(motDePasse), u.Code.Chaine(),
                               ReglagesBaseUtilisateurs().MarqueurMotDePasseVide);
  return CleAuthentification(u.Code.Chaine(), MotDePasseDeCle(motDePasse), u.Login.Chaine(),
                             ReglagesBaseUtilisateurs().MarqueurMotDePasseVide);
}

}  // namespace

bool TSvControleur::TraiterIdentification(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                          const std::uint8_t* donnees, std::int32_t) {
  const std::int32_t n = origine.Numero;
  TCommunicationTcpServeur& tcp = *TcpServeur();
  // The connection may be gone by the time its message is handled; there is then nobody to answer.
  // Returning true marks the message as dealt with.
  if (!tcp.ChercherClient(n)) return true;
  // The connection starts over: nothing it proved before holds.
  TypeClient& client = ClientCourant(TableClients());
  client.CodeUtilisateur = std::string_view();
  client.Login = std::string_view();
  client.EtatLogin = kEtatLoginInitial;
  tcp.ModifierClientCourant(false);
  // The entry is created or reset before the walk. If no user matches, Utilisateur stays 0, which
  // TraiterAuthentification takes as a refusal.
  TEtatConnexion& etat = etats_[n];
  etat = TEtatConnexion{};
  // Tested after the reset, so even without an answer the connection has lost its earlier identity
  // and challenge.
  if (Mal == TMalControleur::Silence) {
    Noter(Format("identification #%d sans reponse", {n}));
    return true;
  }

  const std::span<const std::uint8_t> bloc(donnees, std::size_t(taille));
  Octets reponse;
  // The block does not say in clear who sent it. Each user with a password is tried in turn, by
  // deriving the key its client would have used, until one key deciphers the block; the cost grows
  // with the number of users.
  base_.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
    const TMotDePasse* motDePasse = base_.MotDePasse(u);
    if (!motDePasse) return false;  // a user without a password object never logs in
    // The user by its code and login, or the guest naming it by its code.
    bool invite = false;
    Octets positions;
    for (const bool commeInvite : {false, true}) {
      TClassCryptageClientServeur lecteur;
      lecteur.Cle = commeInvite ? CleIdentification(kCodeInvite, u.Code.Chaine())
                                : CleIdentification(u.Code.Chaine(), u.Login.Chaine());
      // Both tests count: the block must decipher, and the result must have exactly the length of
      // the positions table, since it is copied into it below.
      if (lecteur.Dechiffrer(bloc, positions) && positions.size() == etat.Positions.size()) {
        invite = commeInvite;
        break;
      }
      // Clears what a failed attempt may have left; otherwise the length test after the loop could
      // take it for a match.
      positions.clear();
    }
    if (positions.size() != etat.Positions.size()) return false;
    etat.Utilisateur = u.Numero;
    etat.Invite = invite;
    std::memcpy(etat.Positions.data(), positions.data(), positions.size());
    // Drawn anew at each identification and kept here to be compared later. It leaves only
    // ciphered under the user's credentials, so the client must know the password to read it.
    etat.Defi = OctetsAleatoires<16>();
    TClassCryptageClientServeur chiffreur;
    chiffreur.Cle = CleUtilisateur(u, *motDePasse, invite);
    const Octets defi = chiffreur.Chiffrer(etat.Defi);
    // The answer is a zeroed header of kIdentificationDefi bytes holding the user code, the
    // connection's ident and the status, then the ciphered challenge, then two zero bytes. The
    // header is filled before the insertion, at offsets counted from the start.
    reponse.assign(std::size_t(kIdentificationDefi), 0);
    TypeCodeUtilisateur code = u.Code;
    // A guest is answered with the guest code it presented, not with the code of the user it
    // named.
    if (invite) code = std::string_view(kCodeInvite);
    std::memcpy(reponse.data(), &code, sizeof code);
    EcrirePetitBoutiste<std::int32_t>(reponse.data() + kIdentificationIdentEtendu, n);
    reponse[kIdentificationStatut] = 0;
    reponse.insert(reponse.end(), defi.begin(), defi.end());
    reponse.resize(reponse.size() + kFinIdentification, 0);
    Noter(Format(invite ? "identification #%d : INV pour %s" : "identification #%d : %s", {n, u.Code.Chaine()}));
    return true;
  });
  // An empty answer means that the walk ended without a match. The refusal needs its 41 bytes: at
  // 40 or fewer the client would not read it.
  if (reponse.empty()) {
    reponse.assign(kTailleRefusIdentification, 0);
    reponse[kIdentificationStatut] = LoginInconnu;
    Noter(Format("identification #%d refusee", {n}));
  }
  tcp.EnvoyerOrdre(TCommunicationTcpServeur::DestinataireClient(n), CM_REPONDRE_IDENTIFICATION,
                   std::int32_t(reponse.size()), reponse.data());
  return true;
}

bool TSvControleur::TraiterAuthentification(const sockaddr_in&, const TypeInfosEchange& origine,
                                            std::int32_t taille, const std::uint8_t* donnees, std::int32_t) {
  const std::int32_t n = origine.Numero;
  TCommunicationTcpServeur& tcp = *TcpServeur();
  const auto destinataire = TCommunicationTcpServeur::DestinataireClient(n);
  if (!tcp.ChercherClient(n)) return true;
  // A challenge answers one attempt: right or wrong, it is spent.
  TEtatConnexion etat;
  // The state is copied out and reset before anything is checked, so no path below can leave the
  // challenge usable again. A connection that never identified itself has no entry and keeps the
  // default state, with user 0.
  if (auto e = etats_.find(n); e != etats_.end()) {
    etat = e->second;
    e->second = TEtatConnexion{};
  }
  String cle;
  TypeUtilisateur utilisateur{};
  bool prouve = false;
  // The user is looked up again by number instead of being kept from the identification: one
  // deleted in the meantime is refused, and a password changed since then gives another key.
  if (etat.Utilisateur != 0 && base_.ChercherUtilisateur(etat.Utilisateur)) {
    utilisateur = base_.UtilisateurCourant();
    if (const TMotDePasse* motDePasse = base_.MotDePasse(utilisateur)) {
      cle = CleUtilisateur(utilisateur, *motDePasse, etat.Invite);
      TClassCryptageClientServeur lecteur;
      lecteur.Cle = cle;
      Octets clair;
      // The 32 bytes hold the challenge at the positions the identification
      // drew; the 16 after them are the client's own.
      if (lecteur.Dechiffrer({donnees, std::size_t(taille)}, clair) && clair.size() == 48) {
        prouve = true;
        // The client placed each challenge byte at a drawn position. The mask with 31 keeps the
        // index within the first 32 bytes: a position of 37 gives 5, so clair[5] is compared. All
        // 16 bytes must agree, and one difference makes the proof fail.
        for (std::size_t i = 0; i < etat.Defi.size(); ++i)
          prouve = prouve && clair[etat.Positions[i] & 31] == etat.Defi[i];
      }
    }
  }
  // One refusal covers every cause: no identification, user gone, no password object,
  // undecipherable block or wrong bytes. The client has to start again from the identification,
  // since its challenge is spent.
  if (!prouve) {
    Octets refus(kTailleRefusAuthentification, 0);
    refus[0] = MotDePasseIncorrect;
    tcp.EnvoyerOrdre(destinataire, CM_REPONDRE_AUTHENTIFICATION, std::int32_t(refus.size()), refus.data());
    Noter(Format("authentification #%d refusee", {n}));
    return true;
  }

  const auto cleSession = OctetsAleatoires<16>();
  // The key in plain is for a server that installs it for its client, and
  // only over a link that a third party cannot read.
  bool enClair = false;
  if (tcp.ChercherClient(n)) {
    const TypeClient& c = ClientCourant(TableClients());
    // Worked out before ConnexionPhysique is called, because that call moves the table from the
    // client to the connection that carries it, which is the record read next.
    const bool relaye = c.IdentConnexionPorteuse != c.IdentConnexion;
    if (relaye && tcp.ConnexionPhysique(n)) {
      const TypeClient& porteuse = ClientCourant(TableClients());
      // Mode 2 is the ciphered setting installed at the end of this method. The carrying link must
      // have it in both directions before the key may travel in plain inside it.
      enClair = porteuse.CryptageEnvoi.Mode == 2 && porteuse.CryptageReception.Mode == 2;
    }
  }
  Octets reponse(std::size_t(kAuthentificationCle), 0);
  reponse[0] = 0;
  // When the key must not be shown, the field holds fresh random bytes unrelated to it, so the
  // answer keeps the same layout either way.
  const auto clair = enClair ? cleSession : OctetsAleatoires<16>();
  std::memcpy(reponse.data() + kAuthentificationCleClaire, clair.data(), clair.size());
  TClassCryptageClientServeur chiffreur;
  chiffreur.Cle = cle;
  // The client itself gets the session key from this block, ciphered under the credentials it has
  // just proved. Its length is written ahead of it, as a 32-bit little-endian number.
  const Octets bloc = chiffreur.Chiffrer(cleSession);
  EcrirePetitBoutiste<std::int32_t>(reponse.data() + kAuthentificationLongueurCle, std::int32_t(bloc.size()));
  reponse.insert(reponse.end(), bloc.begin(), bloc.end());

  // Searched again because the table may now stand on the carrying connection; without this the
  // identity below would be written to the wrong record.
  if (!tcp.ChercherClient(n)) return true;
  // A guest logs in by the login, which names the user's code.
  if (etat.Invite) {
    ClientCourant(TableClients()).CodeUtilisateur = std::string_view(kCodeInvite);
    ClientCourant(TableClients()).Login = utilisateur.Code.Vue();
  } else {
    ClientCourant(TableClients()).CodeUtilisateur = utilisateur.Code;
    ClientCourant(TableClients()).Login = utilisateur.Login;
  }
  tcp.ModifierClientCourant(false);
  // The answer goes in the setting it was asked in; a direct connection is
  // ciphered from the next frame on, both ways.
  tcp.EnvoyerOrdre(destinataire, CM_REPONDRE_AUTHENTIFICATION, std::int32_t(reponse.size()), reponse.data());
  if (tcp.ChercherClient(n)) {
    TypeClient& c = ClientCourant(TableClients());
    // Only a record with a socket of its own changes its setting. For a relayed client it is the
    // server in between that installs the key.
    if (c.Socket) {
      c.CryptageEnvoi.Mode = 2;
      c.CryptageEnvoi.DefinirCle(Texte(cleSession));
      // Copies mode and key together, so both directions start from the same setting.
      c.CryptageReception = c.CryptageEnvoi;
      tcp.ModifierClientCourant(false);
    }
  }
  Noter(Format("authentification #%d : %s", {n, utilisateur.Code.Chaine()}));
  return true;
}

// --- login: the session's rule without partner

bool TSvControleur::TraiterLogin(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                 const std::uint8_t* donnees, std::int32_t code) {
  const std::int32_t n = origine.Numero;
  // In the Refus mode the request is not even decoded: the login state does not change, and the
  // refusal is sent only if the connection still exists.
  if (Mal == TMalControleur::Refus) {
    if (TcpServeur()->ChercherClient(n)) EnvoyerReponseLogin(n, NonAutorise, ConnexionRefusee);
    Noter(Format("login #%d refuse (tous le sont)", {n}));
    return true;
  }
  DecoderLogin(adresse, origine, taille, donnees, code);
  TypeClient client;
  // The state is read back after DecoderLogin to log the outcome; if the connection is gone by
  // then, no line is written.
  if (LireClient(n, client)) Noter(Format("login #%d : statut %d", {n, int(client.EtatLogin)}));
  return true;
}

// --- the users base

String TSvControleur::CodeDeConnexion(const TypeClient& client) {
  // A guest's login names the user it logged in as.
  const String code = client.CodeUtilisateur.Chaine();
  // TraiterAuthentification stores the user's code as a guest's login, and the first three
  // characters are taken from it: a login ABCxyz would give ABC. A shorter login is returned
  // whole.
  return code == kCodeInvite ? client.Login.Chaine().substr(0, 3) : code;
}

bool TSvControleur::EstAdministrateur(const String& code) {
  if (code.empty()) return false;
  // The search below moves the users table. The saved position is put back on return, so a caller
  // in the middle of using the current user does not find another one.
  const TPositionSauvee position(base_.TableUtilisateurs());
  // The order matters: UtilisateurAdminDUnProfil takes no argument and judges the current user,
  // which the search has just set. An unknown code stops at the search and gives false.
  return base_.ChercherUtilisateurParCode(code) && base_.UtilisateurAdminDUnProfil();
}

bool TSvControleur::ConnexionAdministrateur(std::int32_t identConnexion) {
  TypeClient client;
  // Login states compare the opposite way to what one may expect: values below kEtatLoginConnecte
  // are logged in, that value and those above are not. The same test guards the lists and the
  // broadcast below.
  return LireClient(identConnexion, client) && client.EtatLogin < kEtatLoginConnecte &&
         EstAdministrateur(CodeDeConnexion(client));
}

bool TSvControleur::TraiterDemandeInfosUtilisateurs(const sockaddr_in&, const TypeInfosEchange& origine,
                                                    std::int32_t, const std::uint8_t*, std::int32_t) {
  TypeClient client;
  if (!LireClient(origine.Numero, client)) return true;
  const auto destinataire = TCommunicationTcpServeur::DestinataireClient(origine.Numero);
  // Before its login a connection learns nothing of the base, but its wait
  // for the end of the list ends.
  if (client.EtatLogin >= kEtatLoginConnecte) {
    Tcp()->TerminerEnvoiInfosUtilisateurs(destinataire);
    return true;
  }
  const String code = CodeDeConnexion(client);
  // The second argument asks for masking, hence the negation: only an administrator receives the
  // coded passwords.
  EnvoyerInfosUtilisateurs(destinataire, !EstAdministrateur(code), code);
  Noter(Format("base des utilisateurs envoyee a #%d", {origine.Numero}));
  return true;
}

bool TSvControleur::TraiterDemandeProfilsServeurs(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                                  const std::uint8_t*, std::int32_t) {
  TypeClient client;
  if (!LireClient(origine.Numero, client)) return true;
  const auto destinataire = TCommunicationTcpServeur::DestinataireClient(origine.Numero);
  // Here no administrator's right is looked at: any logged-in connection gets the profiles, and
  // the others get just the end of the list.
  if (client.EtatLogin >= kEtatLoginConnecte)
    Tcp()->TerminerEnvoiProfilsServeurs(destinataire);
  else
    EnvoyerProfilsServeurs(destinataire);
  return true;
}

// --- users-base orders

namespace {

// Finds the highest number in use and adds one: numbers 1 and 4 give 5, leaving the gap alone, and
// an empty base gives 1. If record 4 is then deleted the next one is 2, so a number can come back.
template <class Article, class Parcourir>
std::int32_t NumeroSuivant(Parcourir parcourir) {
  std::int32_t plusGrand = 0;
  parcourir([&](const Article& a) {
    plusGrand = std::max(plusGrand, a.Numero);
    return false;
  });
  return plusGrand + 1;
}

template <class Article>
Article Lire(std::span<const std::uint8_t> donnees) {
  Article a;
  // Copied byte by byte because the message body need not be aligned for the record. The caller
  // must have made sure that at least sizeof a bytes are there; the handlers' size bounds do so.
  std::memcpy(&a, donnees.data(), sizeof a);
  return a;
}

}  // namespace

// Returns whether the base accepted the change and sets numero to the record concerned. Since
// numero may be set before the step that fails, it means something only when the result is true.
bool TSvControleur::AppliquerOrdre(std::int32_t code, std::span<const std::uint8_t> donnees, std::int32_t& numero) {
  TBaseUtilisateurs& b = base_;
  // Used by the deletions, whose body is a bare number. A user creation also has 4 bytes, but
  // there they are a user code and this value is ignored.
  const std::int32_t numeroLu = donnees.size() == 4 ? LirePetitBoutiste<std::int32_t>(donnees.data()) : 0;
  // The assignments that name a record go with it.
  auto supprimerAffectations = [&](auto nomme) {
    // Numbers are gathered first and the deletions done afterwards, so the assignments table does
    // not change under its own walk. Each one is then searched again to make it the current
    // record.
    std::vector<std::int32_t> numeros;
    b.ParcourirAffectations([&](const TypeAffectationUtilisateur& a) {
      if (nomme(a)) numeros.push_back(a.Numero);
      return false;
    });
    for (std::int32_t a : numeros)
      if (b.ChercherAffectation(a)) b.SupprimerAffectationCourante();
  };
  switch (code) {
    case CM_CREER_UTILISATEUR: {
      const auto codeUtilisateur = Lire<TypeCodeUtilisateur>(donnees);
      if (codeUtilisateur.Chaine().empty()) return false;
      TypeUtilisateur u;
      InitialiserUtilisateur(u);
      u.Numero = numero = NumeroSuivant<TypeUtilisateur>(
          [&](const auto& r) { return b.ParcourirUtilisateurs(r); });
      u.Code = codeUtilisateur;
      // Name and login both start out as the code, until a modification gives others.
      u.Nom = codeUtilisateur.Chaine();
      u.Login = codeUtilisateur.Chaine();
      // A new user has no password until one is given.
      return b.InsererUtilisateur(u, TMotDePasse(ReglagesBaseUtilisateurs().MarqueurMotDePasseVide));
    }
    case CM_MODIFIER_UTILISATEUR: {
      TSerializationTypeUtilisateurCrypte forme;
      try {
        TFormatterUtilisateur lecteur(donnees.data(), donnees.size());
        forme.Lire(lecteur);
      } catch (const Exception&) {
        return false;
      }
      TypeUtilisateur image;
      FormeCrypteeEnUtilisateur(forme, image);
      numero = image.Numero;
      // A modification never creates a user. The search also makes the stored user current, which
      // the password lookup just below relies on.
      if (!b.ChercherUtilisateur(image.Numero)) return false;
      // A modification without a password keeps the stored one.
      String motDePasse = forme.MotDePasse.Code();
      if (motDePasse.empty())
        if (const TMotDePasse* stocke = b.MotDePasse(b.UtilisateurCourant())) motDePasse = stocke->Code();
      return b.ModifierUtilisateurLocal(image, motDePasse);
    }
    case CM_SUPPRIMER_UTILISATEUR:
      numero = numeroLu;
      if (!b.ChercherUtilisateur(numeroLu)) return false;
      // The assignments go first because NumeroSuivant can give this number out again: one left
      // behind would then apply to a different user.
      supprimerAffectations([&](const TypeAffectationUtilisateur& a) { return a.Utilisateur == numeroLu; });
      // Removing the assignments may have moved the current record, so the user is searched again
      // before the deletion, which acts on the current one. Profiles and groups below follow the
      // same pattern.
      return b.ChercherUtilisateur(numeroLu) && b.SupprimerUtilisateurCourant();
    case CM_CREER_PROFIL_UTIL: {
      const auto nom = Lire<TShortString<32>>(donnees);
      if (nom.Chaine().empty()) return false;
      TypeGroupeUtilisateurs g;
      InitialiserGroupeUtilisateurs(g);
      g.Numero = numero = NumeroSuivant<TypeGroupeUtilisateurs>(
          [&](const auto& r) { return b.ParcourirGroupesUtilisateurs(r); });
      g.Nom = nom;
      return b.InsererGroupeUtilisateurs(g);
    }
    case CM_MODIFIER_PROFIL_UTIL: {
      TSerializationTypeGroupeUtilisateursCrypte forme;
      try {
        TFormatterGroupeUtilisateursCrypte lecteur(donnees.data(), donnees.size());
        forme.Lire(lecteur);
      } catch (const Exception&) {
        return false;
      }
      TypeGroupeUtilisateurs g;
      FormeCrypteeEnGroupe(forme, g);
      numero = g.Numero;
      return b.TrouverGroupeUtilisateurs(g.Numero) && b.ModifierGroupeUtilisateursLocal(g);
    }
    case CM_SUPPRIMER_PROFIL_UTIL:
      numero = numeroLu;
      if (!b.TrouverGroupeUtilisateurs(numeroLu)) return false;
      supprimerAffectations([&](const TypeAffectationUtilisateur& a) { return a.GroupeUtilisateurs == numeroLu; });
      return b.TrouverGroupeUtilisateurs(numeroLu) && b.SupprimerGroupeUtilisateursCourant();
    case CM_CREER_PROFIL_SRV: {
      auto p = Lire<TypeProfilServeur>(donnees);
      // The number sent in the record is overwritten: on creation it is the controller that
      // numbers, and the answer tells the client which number was given.
      p.Numero = numero = NumeroSuivant<TypeProfilServeur>(
          [&](const auto& r) { return b.ParcourirProfilsServeurs(r); });
      return b.InsererProfilServeur(p);
    }
    case CM_MODIFIER_PROFIL_SRV: {
      const auto p = Lire<TypeProfilServeur>(donnees);
      numero = p.Numero;
      return b.ChercherProfilServeur(p.Numero) && b.ModifierProfilServeurLocal(p);
    }
    case CM_SUPPRIMER_PROFIL_SRV:
      numero = numeroLu;
      if (!b.ChercherProfilServeur(numeroLu)) return false;
      supprimerAffectations([&](const TypeAffectationUtilisateur& a) { return a.ProfilServeur == numeroLu; });
      return b.ChercherProfilServeur(numeroLu) && b.SupprimerProfilServeurCourant();
    case CM_CREER_AFFECTATION_UTIL: {
      auto a = Lire<TypeAffectationUtilisateur>(donnees);
      a.Numero = numero = NumeroSuivant<TypeAffectationUtilisateur>(
          [&](const auto& r) { return b.ParcourirAffectations(r); });
      a.Present = 1;
      return b.InsererAffectation(a);
    }
    case CM_MODIFIER_AFFECTATION_UTIL: {
      auto a = Lire<TypeAffectationUtilisateur>(donnees);
      // Set whatever the sender put there, on modification as on creation.
      a.Present = 1;
      numero = a.Numero;
      // The search comes first in the condition: it refuses an unknown number and puts the table
      // on the record to change.
      return b.ChercherAffectation(a.Numero) && b.ModifierAffectationLocale(a);
    }
    case CM_SUPPRIMER_AFFECTATION_UTIL:
      numero = numeroLu;
      return b.ChercherAffectation(numeroLu) && b.SupprimerAffectationCourante();
    default:
      return false;
  }
}

bool TSvControleur::TraiterOrdreBase(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                     const std::uint8_t* donnees, std::int32_t code) {
  std::int32_t numero = 0;
  bool fait = false;
  // The users base changes for an administrator only.
  if (ConnexionAdministrateur(origine.Numero))
    fait = AppliquerOrdre(code, std::span<const std::uint8_t>(donnees, std::size_t(taille)), numero);
  // A failed order may already have filled in a number; it is cleared so that a refusal names no
  // record.
  if (!fait) numero = 0;
  Noter(Format("ordre %x de #%d : %s", {code, origine.Numero, String(fait ? "applique" : "refuse")}));
  // An answer goes out in both cases, 1 with the record's number or 0 with 0, so a sender without
  // the right is refused and not left waiting.
  Tcp()->RepondreOrdreUtilisateur(TCommunicationTcpServeur::DestinataireClient(origine.Numero), fait ? 1 : 0,
                                  numero);
  return true;
}

// --- broadcast of the changes

// The session broadcasts the changes of its base, users always without
// password; the controller gives an administrator the coded password with
// them.
void TSvControleur::NotifierChangementUtilisateurs(TypeGenreModif genre, std::int32_t numero,
                                                   const TypeUtilisateur* utilisateur) {
  DiffuserUtilisateur(genre, numero, utilisateur);
  // Names TSvClientServeur, not TSvServeur as the other overrides here do, so an override in
  // TSvServeur is passed over: the sending to clients has just been done above.
  TSvClientServeur::NotifierChangementUtilisateurs(genre, numero, utilisateur);
}

void TSvControleur::DiffuserUtilisateur(TypeGenreModif genre, std::int32_t numero, const TypeUtilisateur* u) {
  if (!TcpActif()) return;
  // The plain form, once with the coded password and once without.
  Octets avec, sans;
  // Without a user record both forms stay empty, and the order carries only the kind of change and
  // the number.
  if (u) {
    sans = OctetsForme(*u);
    avec = OctetsForme(*u, base_.MotDePasse(*u));
  }
  const Octets ordreAvec = DonneesModificationArticle(genre, TBU_Utilisateurs, numero, avec);
  const Octets ordreSans = DonneesModificationArticle(genre, TBU_Utilisateurs, numero, sans);
  // Every logged-in direct connection, each with what its user may see.
  struct TDestinataire {
    std::int32_t Numero;
    String Code;
  };
  std::vector<TDestinataire> destinataires;
  {
    TypeTableXi table = TableClients();
    // The lock covers only the collecting of numbers and codes; the rights lookups and the sending
    // come after its release. The saved position is declared after the lock and so is restored
    // before the lock is let go.
    std::lock_guard<std::mutex> verrou(VerrouTableClients());
    TPositionSauvee position(table);
    for (bool b = XiAccederAuPremier(table, CLE_CLIENT_IDENT); b; b = XiAccederAuSuivant(table, CLE_CLIENT_IDENT)) {
      const TypeClient& c = ClientCourant(table);
      // A relayed client is carried by a connection other than its own and is left out here, as
      // are connections that have not logged in.
      if (c.IdentConnexionPorteuse == c.IdentConnexion && c.EtatLogin < kEtatLoginConnecte)
        destinataires.push_back({c.IdentConnexion, CodeDeConnexion(c)});
    }
  }
  for (const TDestinataire& d : destinataires) {
    // The right is checked for each recipient at the time of sending, against the base as it now
    // stands, so a user who has just lost the administrator's right gets the form without
    // password.
    const Octets& ordre = EstAdministrateur(d.Code) ? ordreAvec : ordreSans;
    Tcp()->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireClient(d.Numero), CM_ENVOYER_ORDRE_MODIF_UTIL,
                        std::int32_t(ordre.size()), ordre.data());
  }
}
