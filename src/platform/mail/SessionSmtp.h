#pragma once
// One SMTP session over a blocking socket, with OpenSSL for TLS: the steps a
// mail client takes (open with greeting, EHLO and login, MAIL FROM, RCPT TO,
// DATA, RSET, QUIT), each answering whether the server accepted it and
// keeping the text of the server's last reply for the caller's error texts.
//
// Meant for a worker thread (TTransportSmtp): every call blocks up to the
// session's delay. Credentials never cross in clear: STARTTLS is taken
// whenever the server offers it and is required before any login; port 465
// speaks TLS from the first byte. Certificates and host names are checked
// against the system's store (OpenSSL's default paths, which SSL_CERT_FILE
// and SSL_CERT_DIR override).
//
// Under the loopback guard (VR_LOOPBACK_ONLY=1) no address outside
// 127.0.0.0/8 is connected to.
//
// States: 0 closed (no descriptor); 1 connected in clear; 2 connected over
// TLS. A failure of the transport itself (write, read, bad reply) closes the
// session; a refusal by the server leaves it open.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"

namespace courriel {

struct TReglagesSmtp {
  String Hote;  // ASCII name or address
  std::uint16_t Port = 25;
  bool Authentification = false;
  String Identifiant;
  String MotDePasse;  // never traced
  String NomLocal = "localhost";  // the EHLO argument
  std::uint32_t DelaiMs = 60000;   // each read, write and the connection
};

class TSessionSmtp {
 public:
  TSessionSmtp();
  ~TSessionSmtp();
  TSessionSmtp(const TSessionSmtp&) = delete;
  TSessionSmtp& operator=(const TSessionSmtp&) = delete;

  // Connection, greeting, EHLO (HELO when EHLO is refused), STARTTLS when
  // offered or when a login is asked, EHLO again, then the login (PLAIN or
  // LOGIN, as announced). False leaves the session closed.
  bool Ouvrir(const TReglagesSmtp& reglages);
  bool Mail(const String& expediteur);
  bool Rcpt(const String& destinataire);
  // DATA, then the text cut at its CR LF into lines of at most 998
  // characters (a longer line goes out in pieces of 998), a line that
  // begins with "." doubled, then the end mark. The text arrives encoded.
  bool Data(const String& texte);
  bool Rset();
  // QUIT, then the session closes whatever the answer.
  bool Quitter();
  void Fermer();

  bool Connecte() const;
  bool Chiffre() const;
  // The lines of the server's last reply joined by CR LF, or the local
  // cause of a failure (connection refused, certificate rejected...).
  const String& DerniereReponse() const { return reponse_; }
  std::int32_t DernierCode() const { return code_; }

 private:
  struct TEtat;
  bool Commande(const String& ligne, std::int32_t attendu, bool secret = false);
  bool LireReponse();
  bool EcrireTout(const char* donnees, std::size_t taille);
  bool LireLigne(String& ligne);
  bool DemarrerTls();
  bool Ehlo();
  bool Authentifier();
  void Echec(const String& cause);

  std::unique_ptr<TEtat> etat_;
  String reponse_;
  std::int32_t code_ = 0;
};

// The lines of an SMTP message body as they go on the wire: each CR LF
// ended line of the text, cut in pieces of at most 998 characters, dot
// doubled at the start of each piece. For tests and for Data.
std::vector<String> LignesDonneesSmtp(const String& texte);

}  // namespace courriel
