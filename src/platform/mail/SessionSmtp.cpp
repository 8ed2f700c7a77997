/*
 * Speaks the client side of SMTP over a blocking socket, in clear or through OpenSSL, one command
 * and one reply at a time. Ouvrir must succeed first: it connects, negotiates TLS and logs in,
 * after which the mail steps go through Commande, which writes a line with EcrireTout and reads
 * the answer with LireReponse and LireLigne. The descriptor, the TLS objects and the unread input
 * live in TEtat, and every read or write picks its path by whether ssl is set. Echec is the common
 * way out of a failure: it records the cause, zeroes the code and frees the connection, so a
 * caller tells a refusal from a broken session by asking Connecte.
 */
#include "platform/mail/SessionSmtp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/SocketTcp.h"

namespace courriel {

namespace {

// Counted without the CR LF and before a leading dot is doubled, so a piece can go out as 999
// characters plus its CR LF.
constexpr std::size_t kLongueurLigneMax = 998;
// A reply line longer than this, or a reply of more lines, is not SMTP.
constexpr std::size_t kLigneReponseMax = 4096;
constexpr std::size_t kLignesReponseMax = 200;

String Base64(const String& octets) {
  // Four characters for each started group of three octets, plus one for the NUL that
  // EVP_EncodeBlock appends: 5 octets need 8 + 1 = 9. The count it returns leaves that NUL out.
  std::vector<unsigned char> sortie(4 * ((octets.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(sortie.data(), reinterpret_cast<const unsigned char*>(octets.data()),
                                int(octets.size()));
  return String(reinterpret_cast<const char*>(sortie.data()), std::size_t(n));
}

String ErreurSsl() {
  const unsigned long e = ERR_get_error();
  // Only the oldest error is reported; the rest of the thread's queue is dropped so that it is not
  // taken for the cause of a later failure.
  ERR_clear_error();
  if (e == 0) return "TLS";
  char tampon[256];
  ERR_error_string_n(e, tampon, sizeof tampon);
  return tampon;
}

String ErreurSysteme(int e) { return Utf8VersCp1252(std::strerror(e)); }

// Why a TLS read or write gave up: the peer's close, the delay, the
// system's error, or the library's.
String ErreurEchangeTls(SSL* ssl, int retour) {
  // Saved before any other call can change it. The callers set errno to 0 before the TLS call, so
  // a 0 here means that the system reported nothing and the peer simply went away.
  const int e = errno;
  switch (SSL_get_error(ssl, retour)) {
    case SSL_ERROR_ZERO_RETURN:
      return "Connexion fermée par le serveur"_cp;
    case SSL_ERROR_SYSCALL:
      if (ERR_peek_error() != 0) return ErreurSsl();
      if (e == EAGAIN || e == EWOULDBLOCK) return ErreurSysteme(ETIMEDOUT);
      return e == 0 ? String("Connexion fermée par le serveur"_cp) : ErreurSysteme(e);
    case SSL_ERROR_WANT_READ:
    // On a blocking socket these appear when SO_RCVTIMEO or SO_SNDTIMEO runs out, since OpenSSL
    // takes the resulting EAGAIN as a request to retry; hence the timeout text.
    case SSL_ERROR_WANT_WRITE:
      return ErreurSysteme(ETIMEDOUT);
    default:
      return ErreurSsl();
  }
}

}  // namespace

// An empty text gives no line, and a final CR LF adds no empty one: "a\r\n.b" gives "a" and "..b".
// An empty line inside the text is kept.
std::vector<String> LignesDonneesSmtp(const String& texte) {
  std::vector<String> lignes;
  std::size_t position = 0;
  while (position < texte.size()) {
    const std::size_t fin = texte.find("\r\n", position);
    const std::size_t bout = fin == String::npos ? texte.size() : fin;
    String ligne;
    // Only the piece is consumed and no CR LF is skipped, so the next turn goes on within the same
    // line: 2000 characters give pieces of 998, 998 and 4. Exactly 998 go out whole.
    if (bout - position > kLongueurLigneMax) {
      ligne = texte.substr(position, kLongueurLigneMax);
      position += kLongueurLigneMax;
    } else {
      ligne = texte.substr(position, bout - position);
      position = fin == String::npos ? texte.size() : fin + 2;
    }
    if (!ligne.empty() && ligne[0] == '.') ligne.insert(ligne.begin(), '.');
    lignes.push_back(std::move(ligne));
  }
  return lignes;
}

struct TSessionSmtp::TEtat {
  int fd = -1;
  SSL_CTX* contexte = nullptr;
  SSL* ssl = nullptr;
  TReglagesSmtp reglages;
  String tampon;  // read but not yet taken
  bool starttls = false;
  String mecanismes;  // of the last EHLO's AUTH line, upper case, framed by blanks

  ~TEtat() { Liberer(); }
  // May be called repeatedly, as each handle is reset once released. SSL_set_fd leaves the
  // descriptor's ownership here, so SSL_free does not close it and it is closed separately. Unread
  // input goes too, or the next connection would take it for its own replies.
  void Liberer() {
    if (ssl) {
      SSL_free(ssl);
      ssl = nullptr;
    }
    if (contexte) {
      SSL_CTX_free(contexte);
      contexte = nullptr;
    }
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
    tampon.clear();
  }
};

TSessionSmtp::TSessionSmtp() : etat_(std::make_unique<TEtat>()) {}
TSessionSmtp::~TSessionSmtp() = default;

// The session's state is not stored apart: it follows from which handles TEtat holds.
bool TSessionSmtp::Connecte() const { return etat_->fd >= 0; }
bool TSessionSmtp::Chiffre() const { return etat_->ssl != nullptr; }

void TSessionSmtp::Fermer() { etat_->Liberer(); }

// A code of 0 therefore marks a session that was closed here, even when the text kept is the
// server's own, as after a greeting that Ouvrir turns down.
void TSessionSmtp::Echec(const String& cause) {
  reponse_ = cause;
  code_ = 0;
  etat_->Liberer();
}

bool TSessionSmtp::EcrireTout(const char* donnees, std::size_t taille) {
  while (taille > 0) {
    if (etat_->ssl) {
      errno = 0;
      // SSL_write takes an int length, so a large block goes out in slices of at most 1 MiB; the
      // loop moves on by what was really written.
      const int n = SSL_write(etat_->ssl, donnees, int(std::min<std::size_t>(taille, 1 << 20)));
      if (n <= 0) {
        Echec(ErreurEchangeTls(etat_->ssl, n));
        return false;
      }
      donnees += n;
      taille -= std::size_t(n);
    } else {
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and
      // could end the process instead of returning an error.
      const ssize_t n = ::send(etat_->fd, donnees, taille, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Echec(ErreurSysteme(n < 0 ? errno : EPIPE));
        return false;
      }
      donnees += n;
      taille -= std::size_t(n);
    }
  }
  return true;
}

// Takes one line from the buffer and reads more only when no line end is there yet. Octets past
// the line stay for the next call, since one read may bring several reply lines. A bare LF ends a
// line too.
bool TSessionSmtp::LireLigne(String& ligne) {
  for (;;) {
    const std::size_t fin = etat_->tampon.find('\n');
    if (fin != String::npos) {
      ligne = etat_->tampon.substr(0, fin);
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      etat_->tampon.erase(0, fin + 1);
      return true;
    }
    // Tested only while no line end is buffered: a read starts with at most 4096 octets held and
    // adds at most 4096, so the buffer stays within 8192 whatever the server sends.
    if (etat_->tampon.size() > kLigneReponseMax) {
      Echec("Réponse du serveur trop longue"_cp);
      return false;
    }
    char bloc[4096];
    int n;
    if (etat_->ssl) {
      errno = 0;
      n = SSL_read(etat_->ssl, bloc, sizeof bloc);
      if (n <= 0) {
        Echec(ErreurEchangeTls(etat_->ssl, n));
        return false;
      }
    } else {
      const ssize_t r = ::recv(etat_->fd, bloc, sizeof bloc, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        Echec(r == 0 ? String("Connexion fermée par le serveur"_cp)
                     : ErreurSysteme(errno == EAGAIN ? ETIMEDOUT : errno));
        return false;
      }
      n = int(r);
    }
    etat_->tampon.append(bloc, std::size_t(n));
  }
}

// Gathers the lines of one reply: "250-" announces another line, while "250 " or a bare "250" is
// the last. The text and code are replaced only once the reply is complete, and the code is that
// of the last line. Anything malformed closes the session, because the place in the exchange is
// then lost.
bool TSessionSmtp::LireReponse() {
  String texte;
  for (std::size_t i = 0; i < kLignesReponseMax; ++i) {
    String ligne;
    if (!LireLigne(ligne)) return false;
    if (ligne.size() < 3 || !std::isdigit(static_cast<unsigned char>(ligne[0])) ||
        !std::isdigit(static_cast<unsigned char>(ligne[1])) || !std::isdigit(static_cast<unsigned char>(ligne[2])) ||
        (ligne.size() > 3 && ligne[3] != ' ' && ligne[3] != '-')) {
      Echec("Réponse du serveur illisible : "_cp + ligne);
      return false;
    }
    if (!texte.empty()) texte += "\r\n";
    texte += ligne;
    if (ligne.size() == 3 || ligne[3] == ' ') {
      reponse_ = texte;
      code_ = std::int32_t(std::stoi(ligne.substr(0, 3)));
      return true;
    }
  }
  Echec("Réponse du serveur trop longue"_cp);
  return false;
}

// False has two meanings: the transport failed and the session is closed, or the server refused
// and it is still open with its reply kept.
bool TSessionSmtp::Commande(const String& ligne, std::int32_t attendu, bool) {
  if (!Connecte()) {
    reponse_ = "Non connecté"_cp;
    code_ = 0;
    return false;
  }
  const String envoi = ligne + "\r\n";
  if (!EcrireTout(envoi.data(), envoi.size())) return false;
  if (!LireReponse()) return false;
  // Only the class of the code counts: with 250 expected, 251 passes (both give 2) and 550 does
  // not.
  return code_ / 100 == attendu / 100;
}

// Needs a connected descriptor and the settings already in TEtat. The checks on the certificate
// and the host must be set before SSL_connect, which applies them during the handshake.
bool TSessionSmtp::DemarrerTls() {
  etat_->contexte = SSL_CTX_new(TLS_client_method());
  if (!etat_->contexte) {
    Echec(ErreurSsl());
    return false;
  }
  SSL_CTX_set_min_proto_version(etat_->contexte, TLS1_2_VERSION);
  SSL_CTX_set_verify(etat_->contexte, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_set_default_verify_paths(etat_->contexte) != 1) {
    Echec(ErreurSsl());
    return false;
  }
  etat_->ssl = SSL_new(etat_->contexte);
  if (!etat_->ssl) {
    Echec(ErreurSsl());
    return false;
  }
  const String& hote = etat_->reglages.Hote;
  in6_addr ip6;
  in_addr ip4;
  const bool ip = inet_pton(AF_INET, hote.c_str(), &ip4) == 1 || inet_pton(AF_INET6, hote.c_str(), &ip6) == 1;
  X509_VERIFY_PARAM* param = SSL_get0_param(etat_->ssl);
  // An address is matched against the addresses in the certificate and sends no server name; a
  // name is sent to the server (SNI) and matched against the certificate's names.
  if (ip) {
    X509_VERIFY_PARAM_set1_ip_asc(param, hote.c_str());
  } else {
    SSL_set_tlsext_host_name(etat_->ssl, hote.c_str());
    SSL_set1_host(etat_->ssl, hote.c_str());
  }
  SSL_set_fd(etat_->ssl, etat_->fd);
  if (SSL_connect(etat_->ssl) != 1) {
    // Asked before Echec frees the SSL object, and preferred to the error queue because it says
    // why the certificate was refused.
    const long verif = SSL_get_verify_result(etat_->ssl);
    String cause = verif != X509_V_OK ? "Certificat du serveur refusé : "_cp + Utf8VersCp1252(X509_verify_cert_error_string(verif))
                                      : ErreurSsl();
    Echec(cause);
    return false;
  }
  // What was read in clear must not count as read over TLS.
  etat_->tampon.clear();
  return true;
}

bool TSessionSmtp::Ehlo() {
  // Forgotten before each EHLO, so what was announced in clear does not survive into the TLS
  // session. After a fallback to HELO both stay empty, and a login then finds no method.
  etat_->starttls = false;
  etat_->mecanismes.clear();
  if (!Commande("EHLO " + etat_->reglages.NomLocal, 250)) {
    if (!Connecte()) return false;
    return Commande("HELO " + etat_->reglages.NomLocal, 250);
  }
  std::size_t debut = 0;
  while (debut <= reponse_.size()) {
    std::size_t fin = reponse_.find("\r\n", debut);
    if (fin == String::npos) fin = reponse_.size();
    // Skips the code and its separator, four characters; a line with nothing after them gives an
    // empty word.
    const String mot = reponse_.size() > debut + 4 ? UpperCaseAscii(reponse_.substr(debut + 4, fin - debut - 4))
                                                   : String();
    if (mot == "STARTTLS") etat_->starttls = true;
    // The blanks around the list let Authentifier look for whole words: "AUTH PLAIN LOGIN" is kept
    // as " PLAIN LOGIN ", where " LOGIN " is found but " LOG " would not be.
    if (mot.rfind("AUTH ", 0) == 0 || mot.rfind("AUTH=", 0) == 0) etat_->mecanismes += " " + mot.substr(5) + " ";
    debut = fin + 2;
  }
  return true;
}

bool TSessionSmtp::Authentifier() {
  const auto& r = etat_->reglages;
  const auto offert = [&](const char* m) { return etat_->mecanismes.find(String(" ") + m + " ") != String::npos; };
  if (offert("PLAIN")) {
    // PLAIN sends everything in one step: an empty authorization identity, the user name and the
    // password, separated by NUL octets.
    return Commande("AUTH PLAIN " + Base64(String(1, '\0') + r.Identifiant + String(1, '\0') + r.MotDePasse), 235,
                    true);
  }
  if (offert("LOGIN")) {
    // LOGIN takes three exchanges; the server asks with a 334 for the name, then for the password.
    if (!Commande("AUTH LOGIN", 334)) return false;
    if (!Commande(Base64(r.Identifiant), 334, true)) return false;
    return Commande(Base64(r.MotDePasse), 235, true);
  }
  reponse_ = "Le serveur ne propose aucune méthode d'authentification connue."_cp;
  code_ = 0;
  return false;
}

bool TSessionSmtp::Ouvrir(const TReglagesSmtp& reglages) {
  Fermer();
  etat_->reglages = reglages;
  addrinfo indices{};
  indices.ai_family = AF_UNSPEC;
  indices.ai_socktype = SOCK_STREAM;
  addrinfo* liste = nullptr;
  const String port = IntToStr(reglages.Port);
  const int g = ::getaddrinfo(reglages.Hote.c_str(), port.c_str(), &indices, &liste);
  if (g != 0) {
    Echec(Utf8VersCp1252(gai_strerror(g)));
    return false;
  }
  // Keeps the last address's failure for the error text; this first value is what is reported when
  // each address was skipped.
  int derniere = ENETUNREACH;
  for (addrinfo* a = liste; a && etat_->fd < 0; a = a->ai_next) {
    if (!net::AdresseAtteignable(a->ai_addr)) continue;
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      derniere = errno;
      continue;
    }
    // A DelaiMs of 1500 becomes 1 s and 500000 µs. Set before connect because on Linux the send
    // delay bounds the connection too, which then fails with EINPROGRESS, reported below as a
    // timeout. The delay applies to each address in turn.
    timeval delai{};
    delai.tv_sec = reglages.DelaiMs / 1000;
    delai.tv_usec = (reglages.DelaiMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &delai, sizeof delai);
    const int un = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      etat_->fd = fd;
    } else {
      derniere = errno == EINPROGRESS ? ETIMEDOUT : errno;
      ::close(fd);
    }
  }
  ::freeaddrinfo(liste);
  if (etat_->fd < 0) {
    Echec(ErreurSysteme(derniere));
    return false;
  }
  const bool implicite = reglages.Port == 465;
  // Must come before the greeting is read: with implicit TLS the server sends nothing until the
  // handshake is done.
  if (implicite && !DemarrerTls()) return false;
  if (!LireReponse()) return false;
  if (code_ != 220) {
    const String r = reponse_;
    Echec(r);
    return false;
  }
  if (!Ehlo()) {
    // A refusal leaves the connection open, so it is closed here with the server's text kept. If
    // the transport failed, Echec has already run and its cause stands.
    if (Connecte()) Echec(reponse_);
    return false;
  }
  if (!Chiffre() && etat_->starttls) {
    if (!Commande("STARTTLS", 220)) {
      if (Connecte()) Echec(reponse_);
      return false;
    }
    if (!DemarrerTls()) return false;
    // The abilities announced before TLS no longer hold, and servers often offer AUTH only once
    // encrypted.
    if (!Ehlo()) {
      if (Connecte()) Echec(reponse_);
      return false;
    }
  }
  if (reglages.Authentification) {
    if (!Chiffre()) {
      Echec("Le serveur ne propose pas de connexion chiffrée (STARTTLS) : "_cp +
            "l'identifiant et le mot de passe ne peuvent lui être transmis."_cp);
      return false;
    }
    if (!Authentifier()) {
      const String r = reponse_;
      Echec(r);
      return false;
    }
  }
  return true;
}

bool TSessionSmtp::Mail(const String& expediteur) { return Commande("MAIL FROM:<" + expediteur + ">", 250); }

bool TSessionSmtp::Rcpt(const String& destinataire) { return Commande("RCPT TO:<" + destinataire + ">", 250); }

bool TSessionSmtp::Data(const String& texte) {
  if (!Commande("DATA", 354)) return false;
  String bloc;
  for (const String& ligne : LignesDonneesSmtp(texte)) {
    bloc += ligne;
    bloc += "\r\n";
    // Lines are gathered so that each does not cost a write: at 1000 octets a line, the block
    // leaves after 66 of them. The server answers only after the end mark, so nothing is read in
    // between.
    if (bloc.size() >= 65536) {
      if (!EcrireTout(bloc.data(), bloc.size())) return false;
      bloc.clear();
    }
  }
  // Each line before it was given its CR LF, so the dot stands alone on its line, even for an
  // empty text.
  bloc += ".\r\n";
  if (!EcrireTout(bloc.data(), bloc.size())) return false;
  if (!LireReponse()) return false;
  return code_ / 100 == 2;
}

bool TSessionSmtp::Rset() { return Commande("RSET", 250); }

bool TSessionSmtp::Quitter() {
  const bool ok = Commande("QUIT", 221);
  // Closing leaves the text and code alone, so the answer to QUIT can still be read afterwards.
  Fermer();
  return ok;
}

}  // namespace courriel
