/*
 * Plays a list of steps against a server as a client and writes what happens as lines of text.
 * Executer connects, runs the steps in order until one fails, then closes and writes the verdict.
 * The handlers that Brancher installs on the session print what arrives, note its values and raise
 * a counter; a typical step notes the counter, sends its order and lets Attendre turn the message
 * loop until the counter grows. The session and its TCP communication are subclassed to choose the
 * announced version, answer an unreadable challenge and allow one extra stream. A second road
 * opens a bare socket that never speaks.
 */
#include "client/ClientScripte.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>

#include "client/ElevesReseau.h"
#include "network/sessions/SvServeur.h"
#include "network/transport/CommunicationTcp.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CryptageClientServeur.h"
#include "network/transport/ReglagesBaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// The texts of the session's records are in code page 1252, while the lines written out are UTF-8.
std::string Utf8(const String& texte) { return Cp1252VersUtf8(texte); }

std::string TexteVersion(const TypeVersion& v) {
  return std::to_string(v.Partie1) + "." + std::to_string(v.Partie2) + "." + std::to_string(v.Partie3) + "." +
         std::to_string(v.Partie4);
}

// Fixed width of eight digits, padded with zeros: 26 gives "0x0000001a". With the prefix and the
// final zero that is 11 characters, within the 16 of the buffer.
std::string Hex32(std::uint32_t valeur) {
  char t[16];
  std::snprintf(t, sizeof t, "0x%08x", valeur);
  return t;
}

}  // namespace

// The client's TCP communication: sees the identification answer before the
// session does.
class TTcpClientScripte : public TCommunicationTcpClient {
 public:
  using TCommunicationTcpClient::TCommunicationTcpClient;
  // Answers True when it took the message, which the session then never sees.
  std::function<bool(const TypeInfosEchange& origine, std::int32_t taille, const std::uint8_t* donnees)>
      AvantIdentification;

  // The hook sees one order code only. Without a hook, or when it answers false, the message takes
  // the inherited road unchanged.
  bool TraiterOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override {
    if (code == CM_REPONDRE_IDENTIFICATION && AvantIdentification && AvantIdentification(origine, taille, donnees))
      return true;
    return TCommunicationTcpClient::TraiterOrdreReseau(adresse, origine, taille, donnees, code);
  }
};

// The session: the steps of the road it only reports are reached through its
// protected virtuals.
class TClientScripte::TSession : public TSvClient {
 public:
  // The hook is set while the communication is still held here, because the next call takes it
  // over by move. The hook keeps a bare pointer to this session, so the communication must not
  // call it once the session is gone.
  TSession(TBoucleMessages& boucle, std::function<void()> finUtilisateurs, bool autreVersion)
      : TSvClient(nullptr, &boucle), finUtilisateurs_(std::move(finUtilisateurs)), autreVersion_(autreVersion) {
    auto tcp = std::make_unique<TTcpClientScripte>(nullptr, &boucle);
    tcp->AvantIdentification = [this](const TypeInfosEchange& origine, std::int32_t taille,
                                      const std::uint8_t* donnees) {
      return ChallengeIndechiffrable(origine, taille, donnees);
    };
    DefinirCommunicationTcp(std::move(tcp));
    InitialiserPorts();
  }

  void RemplirHostClient(TypeEnvoiHostClient& host) override {
    TSvClient::RemplirHostClient(host);
    const TypeVersion version =
        autreVersion_ ? TypeVersion::De("vr-client", 1, 0, 0, 0) : TypeVersion::De("vr-client", 6, 0, 7, 2);
    // The version sits unaligned in the packed record.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&host) + offsetof(TypeEnvoiHostClient, Version), &version,
                sizeof version);
  }

  // Keeps a second copy of the credentials for ChallengeIndechiffrable, which has to answer in the
  // session's place. Identities of connections other than the client's own are not copied, and an
  // empty password is held as the configured marker for "empty".
  void MemoriserIdentite(std::int32_t identConnexion, const String& code, const String& motDePasse,
                         const String& login, const String& motDePasse2) override {
    TSvClient::MemoriserIdentite(identConnexion, code, motDePasse, login, motDePasse2);
    if (!EstPropre(identConnexion)) return;
    const String& vide = ReglagesBaseUtilisateurs().MarqueurMotDePasseVide;
    code_ = code;
    motDePasse_ = motDePasse.empty() ? vide : motDePasse;
    login_ = login;
    motDePasse2_ = motDePasse2.empty() ? vide : motDePasse2;
  }

  // While the step "annexe" runs, the server's demand for the user's side
  // file is answered: a desktop client's session sends no stream of its own.
  bool AnnexeAutorisee = false;

 protected:
  // The callback runs after the inherited handling, because it reads the local base to print the
  // users. The answer returned is the inherited one, untouched by the callback.
  bool FinInfosUtilisateurs() override {
    const bool r = TSvClient::FinInfosUtilisateurs();
    finUtilisateurs_();
    return r;
  }
  // The flag opens a single kind of stream; for other kinds, or with the flag down, the inherited
  // rule decides.
  bool StreamAutorise(std::int32_t connexion, TypeGenreStream genre) override {
    return (AnnexeAutorisee && genre == StreamInfosUtilisateur) || TSvClient::StreamAutorise(connexion, genre);
  }

 private:
  // A challenge that the remembered password cannot decipher would end the
  // road in silence. A person at a desktop client is told instead that the
  // password is wrong: the challenge is answered all the same, with a proof
  // that cannot match, and the controller refuses the authentication (the
  // login answer then says 6, 3).
  bool ChallengeIndechiffrable(const TypeInfosEchange& origine, std::int32_t taille, const std::uint8_t* donnees) {
    // The length is tested before the content: the challenge is taken below as taille - 39 bytes,
    // so the shortest message accepted, 41 bytes, leaves 2. A message for another connection or
    // with a status other than 0 is left to the session.
    if (taille <= 40 || !EstPropre(origine.Numero) || donnees[kIdentificationStatut] != 0) return false;
    TClassCryptageClientServeur cryptage;
    cryptage.Cle = CleCredits();
    std::vector<std::uint8_t> defi;
    // Deciphering without an error is not enough: the plain challenge must also be exactly 16
    // bytes. When both hold, false hands the message to the session, which answers it in the
    // normal way.
    if (cryptage.Dechiffrer({donnees + kIdentificationDefi, std::size_t(taille - 39)}, defi) && defi.size() == 16)
      return false;
    // Empty bytes take the place of the challenge that could not be read, and the remembered
    // credentials go with them. Returning true afterwards keeps the session from handling the same
    // message again.
    Tcp()->DemanderAuthentification(IdentConnexion(), PlacerOctets({}, Tcp()->PositionsIdentification), motDePasse_,
                                    login_, motDePasse2_, code_);
    return true;
  }

  std::function<void()> finUtilisateurs_;
  bool autreVersion_;
  String code_, motDePasse_, login_, motDePasse2_;
};

// The callback given to the session prints the groups, users and assignments of the local base,
// then a line of totals: 5 users, 2 groups and 7 assignments give "utilisateurs 5 2 7". Its
// visitors return false so that the walk goes on to the next entry. The counter raised at the end
// is what the step Utilisateurs waits for.
TClientScripte::TClientScripte(TBoucleMessages& boucle, TReglagesClient reglages, TSortie sortie)
    : boucle_(boucle), reglages_(std::move(reglages)), sortie_(std::move(sortie)) {
  clientBase_ = std::make_unique<TClientBaseUtilisateurs>(base_);
  session_ = std::make_unique<TSession>(boucle_, [this] {
    int utilisateurs = 0, groupes = 0, affectations = 0;
    base_.ParcourirGroupesUtilisateurs([&](const TypeGroupeUtilisateurs& g) {
      Ecrire("groupe " + std::to_string(g.Numero) + " " + Utf8(g.Nom.Chaine()));
      ++groupes;
      return false;
    });
    base_.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
      Ecrire("utilisateur " + std::to_string(u.Numero) + " " + Utf8(u.Code.Chaine()));
      ++utilisateurs;
      return false;
    });
    base_.ParcourirAffectations([&](const TypeAffectationUtilisateur& a) {
      Ecrire("affectation " + std::to_string(a.Numero) + " " + std::to_string(a.Utilisateur) + " " +
             std::to_string(a.GroupeUtilisateurs) + " " + std::to_string(a.ProfilServeur));
      ++affectations;
      return false;
    });
    Ecrire("utilisateurs " + std::to_string(utilisateurs) + " " + std::to_string(groupes) + " " +
           std::to_string(affectations));
    ++finsUtilisateurs_;
  }, reglages_.Mal == TMalfacon::Version);
  // The session receives plain pointers to objects owned here, so both must outlive it; the
  // destructor sees to that by releasing the session first.
  session_->DefinirBaseLocale(&base_, clientBase_.get());
  Brancher();
}

TSvClient& TClientScripte::Session() { return *session_; }

// The silent socket and the session go before the other members, since their handlers point to
// this object and the session also uses the local base and its client.
TClientScripte::~TClientScripte() {
  if (silencieux_) silencieux_->Fermer();
  silencieux_.reset();
  session_.reset();
}

// The flag goes up before the inner wait is ended, so that the code which resumes finds it set and
// Attendre gives up. Executer then reports an interruption, even if the current step had just
// succeeded.
void TClientScripte::Arreter() {
  arrete_ = true;
  // A users-base order waits inside the transport: its wait ends too.
  session_->TcpClient()->ReponseEchouee();
}

// Must run once only for a session: the handler of the users-base orders chains to the one found
// in place, and on a second run it would find itself and call itself without end. The handlers
// hold a pointer to this object, which therefore must stay where it is.
void TClientScripte::Brancher() {
  TSvClient& s = *session_;
  s.SetGenreApplication(TypeGenreProcess(reglages_.Genre));
  s.SetIdentProfil(reglages_.Profil);
  s.StatutDemande = reglages_.Statut;
  s.SetAdresseIpServeur(reglages_.Adresse);
  s.SetPortTcpServeur(IntToStr(reglages_.Port));
  s.TcpClient()->DelaiAttenteSansLimite = reglages_.DelaiMs;
  s.SurCommunicationPrete = [this](TSvClientServeur*, std::int32_t premier) {
    if (premier == 0) Ecrire("connexion " + std::to_string(session_->IdentConnexion()));
  };
  s.SurReceptionHostServeur = [this](TSvClient*, std::int32_t, const TypeEnvoiHostServeur& host) {
    // The version sits unaligned in the packed record: it is copied out.
    TypeVersion version;
    std::memcpy(&version, reinterpret_cast<const std::uint8_t*>(&host) + offsetof(TypeEnvoiHostServeur, Version),
                sizeof version);
    Ecrire("serveur " + Utf8(host.Nom.Chaine()) + " " + TexteVersion(version));
    return true;
  };
  // Both values are stored before the counter rises, because Login reads them as soon as it sees
  // the counter grow.
  s.SurReponseLogin = [this](std::int32_t, std::int32_t, std::uint8_t statut, std::uint8_t resultat) {
    Ecrire("login " + std::to_string(statut) + " " + std::to_string(resultat));
    statutLogin_ = statut;
    resultatLogin_ = resultat;
    ++reponsesLogin_;
  };
  // They go to every logged-in connection and name none.
  s.TraiterDebutRequete = [this](TSvClient*, std::int32_t) {
    Ecrire("debut");
    ++debuts_;
  };
  s.TraiterFinRequete = [this](TSvClient*, std::int32_t) {
    Ecrire("fin");
    ++fins_;
  };
  // A null pointer gives an empty answer whatever length comes with it. The copy replaces the
  // previous one, so the step Reponse compares with the latest answer only.
  s.TraiterReponseRequete = [this](std::int32_t, const std::uint8_t* o, std::int32_t n) {
    derniereReponse_.assign(o, o + (o ? n : 0));
    Ecrire("reponse " + TexteHex(derniereReponse_.data(), derniereReponse_.size()));
    ++reponses_;
  };
  s.TraiterOrdreModif = [this](TSvClient*, const std::uint8_t* o, std::int32_t n) {
    // Kind, table, identifier, then the record (a shorter entry is shown whole).
    if (n >= 9)
      Ecrire("diffusion modif " + std::to_string(o[0]) + " " + std::to_string(LirePetitBoutiste<std::int32_t>(o + 1)) +
             " " + std::to_string(LirePetitBoutiste<std::int32_t>(o + 5)) + " " + TexteHex(o + 9, std::size_t(n - 9)));
    else
      Ecrire("diffusion modif " + TexteHex(o, std::size_t(n)));
    ++diffusions_;
  };
  // Same fixed part as a change of data, but bytes after the ninth are not printed. Data changes,
  // user changes and broadcast requests share one counter, so a step waiting for broadcasts counts
  // the three kinds together.
  s.TraiterOrdreModifUtilisateur = [this](TSvClient*, const std::uint8_t* o, std::int32_t n) {
    if (n >= 9)
      Ecrire("diffusion utilisateurs " + std::to_string(o[0]) + " " +
             std::to_string(LirePetitBoutiste<std::int32_t>(o + 1)) + " " +
             std::to_string(LirePetitBoutiste<std::int32_t>(o + 5)));
    else
      Ecrire("diffusion utilisateurs " + TexteHex(o, std::size_t(n)));
    ++diffusions_;
  };
  s.OnExecutionRequete = [this](TSvClientServeur*, std::int32_t, std::uint32_t requete, std::uint32_t valeur,
                                const std::uint8_t* p, std::uint32_t taille) {
    Ecrire("diffusion requete " + Hex32(requete) + " " + std::to_string(valeur) + " " +
           TexteHex(p, p ? taille : 0));
    ++diffusions_;
  };
  s.SurReponseDemandeModeExclusif = [this](TSvClient*, std::uint8_t retour) {
    Ecrire("exclusif " + std::to_string(retour));
    reponseExclusif_ = retour;
    ++reponsesExclusif_;
  };
  // The value is printed but not kept: the step that leaves the exclusive mode waits for an answer
  // and does not judge it, unlike the one that asks for the mode.
  s.SurReponseLiberationModeExclusif = [this](TSvClient*, std::uint8_t retour) {
    Ecrire("libere " + std::to_string(retour));
    ++liberationsExclusif_;
  };
  // A stop warning also raises the message counter, so it can satisfy a step that waits for
  // messages.
  s.SurReceptionMessage = [this](const TypeMessageStr& m) {
    // Kind 1 warns of the server's stop: its value is the minutes left.
    if (m.Genre == 1)
      Ecrire("arret " + std::to_string(m.Valeur));
    else
      Ecrire("message " + Utf8(m.CodeUtilisateur.Chaine()) + " " + Utf8(m.Texte.Chaine()));
    ++messages_;
    return true;
  };
  // The stream is read to its end even when no file is wanted, since its size is one of the
  // printed results. A file that cannot be opened does not stop the reading; it only changes the
  // line written afterwards.
  s.SurLireStream = [this](TSvClientServeur*, TStream* stream, TypeGenreStream genre, const TypeCodeUtilisateur&) {
    // An inflating stream: its size is known once read.
    std::int64_t taille = 0;
    std::uint8_t morceau[4096];
    std::ofstream fichier;
    if (!fichierBase_.empty()) fichier.open(fichierBase_, std::ios::binary | std::ios::trunc);
    for (std::int32_t n; (n = stream->Read(morceau, sizeof morceau)) > 0;) {
      taille += n;
      if (fichier) fichier.write(reinterpret_cast<const char*>(morceau), n);
    }
    Ecrire("stream " + std::to_string(int(genre)) + " " + std::to_string(taille));
    if (!fichierBase_.empty()) Ecrire(fichier ? "stream ecrit " + fichierBase_ : "echec ecriture " + fichierBase_);
    // The path serves one stream: cleared here, it keeps the next stream received from being
    // written over the same file.
    fichierBase_.clear();
    ++streams_;
    return true;
  };
  // A refusal raises the same counter as a received stream, so a step waiting for either ends at
  // once instead of using up its delay. The printed line tells the two outcomes apart.
  s.SurStreamRefuse = [this](TSvClientServeur*, TStream*, TypeGenreStream genre, const TypeCodeUtilisateur&) {
    Ecrire("stream-refuse " + std::to_string(int(genre)));
    ++streams_;
    return true;
  };
  s.DeconnexionApplicatif = [this](TSvClientServeur*, std::int32_t, TypeModeDeconnexionApplicatif cause, TDateTime) {
    Ecrire("deconnexion " + std::to_string(int(cause)));
  };
  // Several events can report the end of the same connection. The flag, tested before it is set,
  // keeps "ferme" to one line whichever of them comes first.
  s.SurDesactivationTcp = [this](TSvClientServeur*) {
    if (!deconnecte_) Ecrire("ferme");
    deconnecte_ = true;
  };
  TCommunicationTcpClient& tcp = *s.TcpClient();
  // A refused connection or a broken socket is a line of its own, never a
  // message box that nobody reads.
  tcp.SurErreurSocket = {[](void* d, TCommunicationTcp*, net::TSocketTcp* socket, net::TEvenementErreur evenement,
                            int code) {
                           auto* c = static_cast<TClientScripte*>(d);
                           c->Ecrire("erreur-socket " + std::to_string(int(evenement)) + " " + std::to_string(code));
                           // A failed send is reported and nothing more: the socket stays open and
                           // the steps go on. Other errors close the socket and mark the
                           // connection as lost.
                           if (evenement == net::TEvenementErreur::Envoi) return;
                           if (socket) socket->Fermer();
                           if (!c->deconnecte_) c->Ecrire("ferme");
                           c->deconnecte_ = true;
                         },
                         this};
  // The routine already in place is saved before it is replaced and is called first at each
  // answer, so whatever relies on it keeps working. The counter rises after that call.
  reponseOrdreAvant_ = tcp.SurReponseOrdreUtilisateur;
  tcp.SurReponseOrdreUtilisateur = {[](void* d, std::int32_t connexion, std::uint8_t resultat, std::int32_t ident) {
                                      auto* c = static_cast<TClientScripte*>(d);
                                      if (c->reponseOrdreAvant_)
                                        c->reponseOrdreAvant_.Routine(c->reponseOrdreAvant_.Donnee, connexion,
                                                                      resultat, ident);
                                      c->Ecrire("ordre-util " + std::to_string(resultat) + " " +
                                                std::to_string(ident));
                                      ++c->reponsesOrdres_;
                                    },
                                    this};
}

// Turns the message loop until the condition holds. The condition is tested before the stop, the
// loss and the delay, so an answer that arrives together with the closing still counts as a
// success. deconnexionAdmise is for waits that a closed connection may end normally; elsewhere the
// loss fails the step at once.
bool TClientScripte::Attendre(const std::function<bool()>& condition, const std::string& etape,
                              bool deconnexionAdmise) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(reglages_.DelaiMs);
  while (!condition()) {
    if (arrete_) return false;
    if (deconnecte_ && !deconnexionAdmise) {
      Ecrire("echec " + etape + " : connexion perdue");
      return false;
    }
    if (std::chrono::steady_clock::now() > fin) {
      Ecrire("echec " + etape + " : delai depasse");
      return false;
    }
    // It sleeps only when there was nothing to process, and for a bounded time, so that the stop
    // flag and the delay are looked at again even if the server stays mute.
    if (boucle_.TraiterMessages() == 0) boucle_.AttendreEvenement(20);
  }
  return true;
}

// The result of the first attempt is kept, failure included. A caller may thus connect ahead of
// Executer, which calls this again and neither opens a second connection nor retries a failed one.
bool TClientScripte::Connecter() {
  if (!connexion_) connexion_ = reglages_.Mal == TMalfacon::Silence ? ConnecterEnSilence() : ConnecterSession();
  return *connexion_;
}

bool TClientScripte::ConnecterSession() {
  session_->Activer(kGenreTcp);
  if (!session_->TcpActif()) {
    Ecrire("echec connexion : " + reglages_.Adresse + ":" + std::to_string(reglages_.Port));
    // Marking the loss here keeps a later closing event from adding "ferme" for a connection that
    // was never made.
    deconnecte_ = true;
    return false;
  }
  // A connection the server closes at once is reported by the first step
  // that waits for it.
  if (!Attendre([this] { return session_->IdentConnexion() != 0 || deconnecte_; }, "connexion", true)) return false;
  if (reglages_.Mal == TMalfacon::Trames && !deconnecte_) EnvoyerMauvaiseTrame();
  return true;
}

// Sends a frame whose length field, read as little-endian, is 0x7FFFFFFF or 2147483647, then
// watches what the server does. Nothing is returned: a closed connection shows in deconnecte_ and
// is judged by the steps that follow.
void TClientScripte::EnvoyerMauvaiseTrame() {
  // Marker and mode of a plain frame, then a length no frame may have.
  static const std::uint8_t kTrame[] = {1, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
  Ecrire("mal trame");
  TCommunicationTcpClient& tcp = *session_->TcpClient();
  tcp.Socket->Envoyer(kTrame, sizeof kTrame);
  // A server drops what came in the same read as a bad frame, and judges the
  // connection at its next read: the connection is probed (the server's
  // version asked) until the server answers or closes it.
  tcp.VersionServeur = TypeVersion{};
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(reglages_.DelaiMs);
  // The stored version has just been emptied, so a part or a name found in it can only come from
  // an answer received since.
  auto repondu = [&] { return tcp.VersionServeur.Partie1 != 0 || !tcp.VersionServeur.Nom.Chaine().empty(); };
  // One probe is sent about every 100 ms for as long as the delay allows: with 1000 ms, some ten
  // probes. The inner loop does not look at the stop flag, which is therefore noticed at the next
  // probe at the latest.
  while (!repondu() && !deconnecte_ && !arrete_ && std::chrono::steady_clock::now() < fin) {
    tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), CM_DEMANDER_INFOS_VERSION);
    const auto sonde = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (!repondu() && !deconnecte_ && std::chrono::steady_clock::now() < sonde)
      if (boucle_.TraiterMessages() == 0) boucle_.AttendreEvenement(10);
  }
  if (repondu()) Ecrire("mal trame toleree");
}

// Opens a socket outside the session, which stays inactive, and sends nothing on it. The address
// must be a numeric IPv4 one: inet_pton resolves no host name, and such a name ends here as a
// failed connection.
bool TClientScripte::ConnecterEnSilence() {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(reglages_.Port);
  if (::inet_pton(AF_INET, reglages_.Adresse.c_str(), &adresse.sin_addr) != 1) {
    Ecrire("echec connexion : adresse " + reglages_.Adresse);
    return false;
  }
  silencieux_ = std::make_unique<net::TSocketTcp>(boucle_);
  bool connecte = false;
  // This handler writes to a local variable by reference, so it is removed as soon as the wait is
  // over; left in place, it would refer to a variable that no longer exists.
  silencieux_->SurConnexion = [&](net::TSocketTcp&) { connecte = true; };
  silencieux_->SurLecture = [](net::TSocketTcp& s) {
    // Read and forgotten: a full receive window would only slow the server.
    std::uint8_t tampon[4096];
    while (s.Recevoir(tampon, sizeof tampon) > 0) {
    }
  };
  silencieux_->SurDeconnexion = [this](net::TSocketTcp&) {
    if (!deconnecte_) Ecrire("ferme");
    deconnecte_ = true;
  };
  silencieux_->SurErreur = [this](net::TSocketTcp&, net::TEvenementErreur, int) {
    if (!deconnecte_) Ecrire("ferme");
    deconnecte_ = true;
  };
  const bool attendu =
      silencieux_->Connecter(adresse) && Attendre([&] { return connecte || deconnecte_; }, "connexion", true);
  silencieux_->SurConnexion = nullptr;
  // The wait also ends on a refusal, so connecte has the last word. A connection made and closed
  // at once still counts as made, and the following steps see the loss. After a stop no failure is
  // written, since Executer writes its own line for that.
  if (!attendu || !connecte) {
    if (!arrete_) Ecrire("echec connexion : " + reglages_.Adresse + ":" + std::to_string(reglages_.Port));
    return false;
  }
  Ecrire("connecte");
  return true;
}

// The first failure ends the script: if the second of three steps fails, the third is neither
// announced nor run. Closing takes place on every outcome, and an interruption takes precedence
// over success or failure.
TIssueScript TClientScripte::Executer(const std::vector<TEtape>& etapes) {
  bool reussi = Connecter();
  for (std::size_t i = 0; reussi && i < etapes.size(); ++i) reussi = Etape(etapes[i]);
  if (silencieux_) silencieux_->Fermer();
  if (session_->TcpActif()) session_->Desactiver(MDA_Aucun, kGenreTcp, false);
  // One last turn of the loop lets the events of the closing write their lines before the verdict.
  boucle_.TraiterMessages();
  if (arrete_) {
    Ecrire("script interrompu");
    return TIssueScript::Interrompu;
  }
  Ecrire(reussi ? "script reussi" : "script echoue");
  return reussi ? TIssueScript::Reussi : TIssueScript::Echoue;
}

// Serves both the login that must be granted and the one that must be refused. For a grant, any
// status up to AutoriseConsult will do; for a refusal, the reason must also be the expected one:
// with Nombre at 3, a refusal for another reason fails the step.
bool TClientScripte::Login(const TEtape& etape) {
  const int avant = reponsesLogin_;
  session_->Identifier(0, reglages_.Code, reglages_.MotDePasse, reglages_.Login, "");
  if (!Attendre([&] { return reponsesLogin_ > avant; }, etape.Texte)) return false;
  if (etape.Genre == TGenreEtape::Login) {
    if (resultatLogin_ == LoginOk && statutLogin_ <= AutoriseConsult) return true;
  } else if (statutLogin_ == NonAutorise && resultatLogin_ == etape.Nombre) {
    return true;
  }
  Ecrire("echec " + etape.Texte + " : statut " + std::to_string(statutLogin_) + " resultat " +
         std::to_string(resultatLogin_));
  return false;
}

// The counter is read before the order leaves because the call itself waits for the answer inside
// the transport: the answer may already be counted on return, and Attendre then ends at once. A
// result of 0 means that the server refused.
bool TClientScripte::OrdreUtilisateur(const TEtape& etape) {
  const int avant = reponsesOrdres_;
  TCommunicationTcpClient& tcp = *session_->TcpClient();
  if (etape.Genre == TGenreEtape::CreerUtilisateur)
    tcp.CreerUtilisateur(0, String(etape.Octets.begin(), etape.Octets.end()), false);
  else
    tcp.SupprimerUtilisateur(0, etape.Nombre, false);
  if (!Attendre([&] { return reponsesOrdres_ > avant; }, etape.Texte)) return false;
  if (tcp.ResultatOrdreUtilisateur != 0) return true;
  Ecrire("echec " + etape.Texte + " : refuse");
  return false;
}

bool TClientScripte::Eleve(const TEtape& etape) {
  DeclarerElevesReseau();
  // The client's copy of the pupils' table holds rows, not names: a name
  // printed can only be the server's.
  TBaseEleves copie("Copie", std::vector<String>(std::size_t(etape.Nombre), "?"));
  auto ordre = std::make_unique<TRequeteEleve>();
  ordre->SetParametreObjet(TRequeteEleve::kEleve, copie.Table().Article(etape.Nombre, false));
  // The call waits for the answer itself, so Attendre is not used. A null result and an error
  // result both fail the step, but with different texts.
  TResultat* resultat = session_->EnvoyerOrdreReseauSynchrone(ordre.get(), false);
  if (!resultat || resultat->EstErreur()) {
    Ecrire("echec " + etape.Texte + " : " + (resultat ? Utf8(resultat->GetLibelle()) : std::string("sans reponse")));
    return false;
  }
  // The server's answer is read back from the parameters of the order. The cast gives null for a
  // missing or different object, printed as "aucune"; the table is compared by address, so
  // "locale" means the client's own table object and not merely an equal one.
  auto* base = dynamic_cast<TBaseReseau*>(ordre->GetParametreObjet(TRequeteEleve::kBase));
  const bool locale = ordre->GetParametreObjet(TRequeteEleve::kTable) == &copie.Table();
  Ecrire("eleve " + std::to_string(etape.Nombre) + " " + Utf8(ordre->GetParametreChaine(TRequeteEleve::kNom)) +
         " base " + (base ? Utf8(base->Nom) : std::string("aucune")) + " table " + (locale ? "locale" : "inconnue"));
  return true;
}

// The side file is asked to be saved: the server then asks for its stream,
// which the session prepares (its size and its bytes, deflated), announces
// and sends piece by piece as the server asks; the server acknowledges the
// last, which ends the transfer.
bool TClientScripte::Annexe(const TEtape& etape) {
  bool prepare = false;
  // The handler sets a local variable by reference and must not outlive this call, hence its
  // removal below. It declines streams of another kind.
  session_->SurPreparerStream = [&, n = etape.Nombre](TSvClientServeur*, TStream* flux, TypeGenreStream genre,
                                                      const TypeCodeUtilisateur&) {
    if (!flux || genre != StreamInfosUtilisateur) return false;
    // The size comes first as four little-endian bytes, 300 being 2C 01 00 00, then that many
    // zeros in blocks of 1 MiB. For 2500000 the blocks are 1048576, 1048576 and 402848 bytes; for
    // 0 only the size is written.
    std::uint8_t taille[4];
    EcrirePetitBoutiste<std::int32_t>(taille, n);
    flux->Write(taille, sizeof taille);
    const std::vector<std::uint8_t> zeros(std::size_t(1) << 20, 0);
    for (std::int64_t reste = n; reste > 0; reste -= std::int64_t(zeros.size()))
      flux->Write(zeros.data(), std::int32_t(std::min<std::int64_t>(reste, std::int64_t(zeros.size()))));
    prepare = true;
    return true;
  };
  const int avant = streams_;
  const std::uint8_t genre[1] = {StreamInfosUtilisateur};
  session_->AnnexeAutorisee = true;
  session_->Tcp()->EnvoyerOrdre(session_->Tcp()->DestinataireConnexion(0), CM_SAUVER_STREAM, 1, genre);
  // No transfer is running before the server has asked for the stream either, so the absence of
  // transfers means the end only once prepare is set. A stream received or refused ends the wait
  // as well, and then "annexe envoyee" is not written.
  const bool fini =
      Attendre([&] { return streams_ > avant || (prepare && session_->TransfertsEnCours() == 0); }, etape.Texte);
  // Permission and handler are withdrawn whether the wait succeeded or not, so that a later demand
  // of the server gets the usual treatment.
  session_->AnnexeAutorisee = false;
  session_->SurPreparerStream = nullptr;
  if (fini && streams_ == avant) Ecrire("annexe envoyee");
  return fini;
}

bool TClientScripte::Etape(const TEtape& etape) {
  Ecrire("etape " + etape.Texte);
  switch (etape.Genre) {
    case TGenreEtape::Login:
    case TGenreEtape::LoginRefuse:
      return Login(etape);
    // Compared with zero and not with a count taken now, since the users may already have arrived
    // during an earlier step.
    case TGenreEtape::Utilisateurs: {
      // Asked by the session itself once the login is granted.
      return Attendre([this] { return finsUtilisateurs_ > 0; }, etape.Texte);
    }
    case TGenreEtape::Base: {
      const int avant = streams_;
      // Set before the stream is asked for, because the receiving handler looks at it. When it is
      // empty the stream is measured but not saved.
      fichierBase_ = etape.Fichier;
      session_->Tcp()->DemanderStream(session_->Tcp()->DestinataireConnexion(0), StreamBase);
      return Attendre([&] { return streams_ > avant; }, etape.Texte);
    }
    case TGenreEtape::Requete: {
      const int avant = reponses_;
      session_->Tcp()->EnvoyerRequete(session_->Tcp()->DestinataireConnexion(0), etape.Code, etape.Valeur,
                                      etape.Octets);
      return Attendre([&] { return reponses_ > avant; }, etape.Texte);
    }
    // Sends the same kind of request as Requete without waiting. The answer can be awaited later
    // through the count of answers.
    case TGenreEtape::Envoyer:
      session_->Tcp()->EnvoyerRequete(session_->Tcp()->DestinataireConnexion(0), etape.Code, etape.Valeur,
                                      etape.Octets);
      return true;
    case TGenreEtape::Reponse:
      // Looks at what has already arrived and does not wait: a step that waits for the answer has
      // to come before this one.
      if (reponses_ > 0 && derniereReponse_ == etape.Octets) return true;
      Ecrire("echec " + etape.Texte + " : derniere reponse " +
             (reponses_ ? TexteHex(derniereReponse_.data(), derniereReponse_.size()) : std::string("aucune")));
      return false;
    case TGenreEtape::Attendre: {
      const int* compte = nullptr;
      switch (etape.Evenement) {
        case TEvenementAttendu::Deconnexion:
          return Attendre([this] { return deconnecte_; }, etape.Texte, true);
        case TEvenementAttendu::Diffusion:
          compte = &diffusions_;
          break;
        case TEvenementAttendu::Debut:
          compte = &debuts_;
          break;
        case TEvenementAttendu::Fin:
          compte = &fins_;
          break;
        case TEvenementAttendu::Message:
          compte = &messages_;
          break;
        case TEvenementAttendu::Reponses:
          compte = &reponses_;
          break;
      }
      // The counts run from the start of the client, not from this step: with two broadcasts
      // already seen, waiting for 2 succeeds at once and waiting for 3 needs one more. The loss of
      // the connection has no counter and returned above.
      return Attendre([&] { return *compte >= etape.Nombre; }, etape.Texte);
    }
    case TGenreEtape::CreerUtilisateur:
    case TGenreEtape::SupprimerUtilisateur:
      return OrdreUtilisateur(etape);
    case TGenreEtape::Eleve:
      return Eleve(etape);
    case TGenreEtape::Exclusif: {
      const int avant = reponsesExclusif_;
      // What the request is for, then a named requester: the test client.
      std::vector<std::uint8_t> demande(kTailleDemandeModeExclusif, 0);
      // Byte 0 holds the purpose, byte 1 the length of the name, 9 here, and the name follows
      // without its final zero. The rest of the record stays at zero.
      demande[0] = AE_CopieDeBase;
      static constexpr char kPoste[] = "vr-client";
      demande[1] = std::uint8_t(sizeof kPoste - 1);
      std::memcpy(demande.data() + 2, kPoste, sizeof kPoste - 1);
      session_->Tcp()->EnvoyerOrdre(session_->Tcp()->DestinataireConnexion(0), CM_DEMANDER_MODE_EXCLUSIF,
                                    std::int32_t(demande.size()), demande.data());
      if (!Attendre([&] { return reponsesExclusif_ > avant; }, etape.Texte)) return false;
      // The expected answer comes from the script, so a refusal can be the success of this step.
      if (reponseExclusif_ == etape.Nombre) return true;
      Ecrire("echec " + etape.Texte + " : reponse " + std::to_string(reponseExclusif_));
      return false;
    }
    case TGenreEtape::QuitterExclusif: {
      const int avant = liberationsExclusif_;
      const std::uint8_t quitter[kTailleQuitterModeExclusif] = {std::uint8_t(etape.Nombre), 0};
      session_->Tcp()->EnvoyerOrdre(session_->Tcp()->DestinataireConnexion(0), CM_QUITTER_MODE_EXCLUSIF,
                                    std::int32_t(sizeof quitter), quitter);
      return Attendre([&] { return liberationsExclusif_ > avant; }, etape.Texte);
    }
    case TGenreEtape::Annexe:
      return Annexe(etape);
    case TGenreEtape::AnnulerLogin:
      session_->AnnulerLogin(0);
      return true;
    // Closing may be reported by an event or may simply leave TCP inactive; either one ends the
    // wait, and the loss of the connection is no failure here.
    case TGenreEtape::Quitter:
      session_->Desactiver(MDA_Aucun, kGenreTcp, false);
      return Attendre([this] { return deconnecte_ || !session_->TcpActif(); }, etape.Texte, true);
  }
  return false;
}
