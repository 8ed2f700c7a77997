#pragma once
// The client that sends the system's mails: the internet parameters mapped
// onto an SMTP session, the order of its steps, the reset between two mails
// of one session, an optional confirmation for recipients outside the
// internal mail domain, and one error with a French text per failing step,
// the server's last reply appended.
//
// Each step is synchronous for its caller; the network exchange runs on a
// worker thread while the main loop goes on serving (platform/mail).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "services/ParametresInternet.h"

class TErreur;
namespace courriel {
class TTransportSmtp;
}

enum class TypeAuthentificationSmtp : std::uint8_t { smtpAuthNone, smtpAuthAutoSelect };

// The settings of the installation beside the parameters (our own values
// under the parameters' key): the internal mail domain without its
// top-level part (empty: no confirmation is ever asked) and the support
// service's mailbox proposed for a base sent to support.
String DomaineMessagerieInterne();
String AdresseServiceAssistance();

// Whether the text may stand in a header or a command: no CR, LF or NUL.
bool TexteSansSautDeLigne(const String& texte);
// local@domain, with printable ASCII characters, no blank, no angle
// bracket, one "@", both parts not empty, and no CR, LF or NUL.
bool AdresseElectroniqueValide(const String& adresse);

class TClientSmtp {
 public:
  TClientSmtp();
  ~TClientSmtp();
  TClientSmtp(const TClientSmtp&) = delete;
  TClientSmtp& operator=(const TClientSmtp&) = delete;

  void AppliquerParametres(const TypeParametresInternet& parametres);

  TErreur* Ouvrir();
  TErreur* VerifierExpediteur();
  TErreur* Reinitialiser();
  TErreur* Envoyer();
  TErreur* Fermer();
  TErreur* TesterConnexion();

  bool Connecte() const;
  // The session runs over TLS (STARTTLS taken, or port 465).
  bool Chiffre() const;

  String Host;
  String Port = "25";
  String FromName;
  String HdrReplyTo;
  TypeAuthentificationSmtp AuthType = TypeAuthentificationSmtp::smtpAuthNone;
  String Username;
  String Password;  // never traced
  std::vector<String> RcptName;
  String MailMessage;
  bool OwnHeaders = false;
  bool ReinitialiserAvantEnvoi = false;
  // The envelope sender: the parameters' address.
  String AdresseExpediteur;
  // The delay of each read, write and of the connection.
  std::uint32_t DelaiMs = 60000;

  String ErrorMessage() const;

 private:
  TErreur* ErreurServeur(const String& texte) const;
  std::unique_ptr<courriel::TTransportSmtp> transport_;
};
