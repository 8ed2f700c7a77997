/*
 * Drives an SMTP session through a transport created at the first opening and kept for later ones.
 * Settings are copied into the client first, the session is opened, one or more mails go out, then
 * it is closed; sending does not open a session by itself. Each step returns null on success or a
 * newly allocated TErreur that passes to the caller. A flag carried from one mail to the next
 * decides whether the session must be reset before a new envelope. Two optional per-user registry
 * values supply the internal domain and the support mailbox.
 */
#include "services/ClientSmtp.h"

#include <charconv>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Dialogues.h"
#include "platform/mail/TransportSmtp.h"
#include "platform/registry/Magasin.h"
#include "platform/rtl/Format.h"

namespace {

String ValeurInstallation(const char* nom) {
  String erreur;
  // An absent value gives an empty string here, so it looks the same to callers as a blank or
  // unreadable one.
  if (!registre::LireValeur(registre::TRuche::Utilisateur, kCleParametresSmtp, nom)) return String();
  auto v = AccesRegistre::LireChaine(registre::TRuche::Utilisateur, kCleParametresSmtp, nom, 1024, erreur);
  return v ? Trim(*v) : String();
}

// "@", the domain and "." in a row.
bool DansDomaine(const String& adresse, const String& domaine) {
  return adresse.find("@" + domaine + ".") != String::npos;
}

}  // namespace

String DomaineMessagerieInterne() { return ValeurInstallation("DomaineMessagerieInterne"); }
String AdresseServiceAssistance() { return ValeurInstallation("AdresseServiceAssistance"); }

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the set
// would end before it.
bool TexteSansSautDeLigne(const String& texte) { return texte.find_first_of(String("\r\n\0", 3)) == String::npos; }

bool AdresseElectroniqueValide(const String& adresse) {
  const auto arobase = adresse.find('@');
  // Refuses an empty local part ("@b", position 0) and an empty domain ("a@", where 1 + 1 reaches
  // the size 2).
  if (arobase == String::npos || arobase == 0 || arobase + 1 >= adresse.size()) return false;
  if (adresse.find('@', arobase + 1) != String::npos) return false;
  for (unsigned char c : adresse)
    if (c <= ' ' || c >= 127 || c == '<' || c == '>' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"' ||
        c == '\\' || c == '[' || c == ']' || c == ':')
      return false;
  return true;
}

TClientSmtp::TClientSmtp() = default;
TClientSmtp::~TClientSmtp() = default;

void TClientSmtp::AppliquerParametres(const TypeParametresInternet& p) {
  Host = p.NomServeur;
  Port = IntToStr(p.PortIpServeur);
  // This is the display form. Envoyer looks for the internal domain in it, while the MAIL command
  // takes the bare AdresseExpediteur.
  FromName = "\"" + p.NomExpediteur + "\" <" + p.AdresseExpediteur + ">";
  HdrReplyTo = p.AdresseReponse;
  AuthType = p.AvecAuthentification ? TypeAuthentificationSmtp::smtpAuthAutoSelect
                                    : TypeAuthentificationSmtp::smtpAuthNone;
  Username = p.Identifiant;
  Password = p.MotDePasse;
  AdresseExpediteur = p.AdresseExpediteur;
}

bool TClientSmtp::Connecte() const { return transport_ && transport_->Session().Connecte(); }
bool TClientSmtp::Chiffre() const { return transport_ && transport_->Session().Chiffre(); }

String TClientSmtp::ErrorMessage() const { return transport_ ? transport_->Session().DerniereReponse() : String(); }

// Reads the session's last reply at the time of the call, so it must run before any further
// exchange replaces that reply.
TErreur* TClientSmtp::ErreurServeur(const String& texte) const {
  return new TErreur(texte + "\r\nMessage du serveur :\r\n" + ErrorMessage());
}

TErreur* TClientSmtp::Ouvrir() {
  // An open session is kept as it is: a changed Host, Port or login takes effect only at the next
  // opening.
  if (Connecte()) return nullptr;
  ReinitialiserAvantEnvoi = false;
  const String impossible = Format("Connexion au serveur \"%s\" impossible."_cp, {Host});
  std::uint32_t port = 0;
  const auto [fin, ec] = std::from_chars(Port.data(), Port.data() + Port.size(), port);
  // The whole text must be a number: "25a" stops before the end, an empty port fails to parse, and
  // 70000 parses but exceeds 65535. The range check also makes the later narrowing to 16 bits
  // lossless.
  if (ec != std::errc() || fin != Port.data() + Port.size() || port == 0 || port > 65535 || Host.empty() ||
      !TexteSansSautDeLigne(Host))
    return new TErreur(impossible + "\r\nMessage du serveur :\r\n" + "Serveur ou port incorrect."_cp);
  if (!transport_) transport_ = std::make_unique<courriel::TTransportSmtp>();
  courriel::TReglagesSmtp r;
  r.Hote = Host;
  r.Port = std::uint16_t(port);
  r.Authentification = AuthType == TypeAuthentificationSmtp::smtpAuthAutoSelect;
  r.Identifiant = Username;
  r.MotDePasse = Password;
  r.DelaiMs = DelaiMs;
  if (!transport_->Executer([&r](courriel::TSessionSmtp& s) { return s.Ouvrir(r); })) return ErreurServeur(impossible);
  return nullptr;
}

TErreur* TClientSmtp::VerifierExpediteur() {
  const String texte = Format("Le serveur a rejeté le nom d'utilisateur \"%s\"."_cp, {FromName});
  if (!AdresseElectroniqueValide(AdresseExpediteur))
    return new TErreur(texte + "\r\nAdresse électronique incorrecte."_cp);
  const String adresse = AdresseExpediteur;
  if (!transport_ || !transport_->Executer([&adresse](courriel::TSessionSmtp& s) { return s.Mail(adresse); }))
    return ErreurServeur(texte);
  return nullptr;
}

TErreur* TClientSmtp::Reinitialiser() {
  const bool ok = transport_ && transport_->Executer([](courriel::TSessionSmtp& s) { return s.Rset(); });
  // A failed reset leaves the flag set, so the next Envoyer tries again before its MAIL command.
  ReinitialiserAvantEnvoi = !ok;
  if (!ok) return ErreurServeur(Format("Le serveur %s a rejeté la demande de réinitialisation."_cp, {Host}));
  return nullptr;
}

TErreur* TClientSmtp::Envoyer() {
  const String domaine = DomaineMessagerieInterne();
  if (!domaine.empty() && DansDomaine(FromName, domaine)) {
    // Runs from last to first because refused recipients are erased on the way: removing index 1
    // of 3 only shifts index 2, which has already been handled.
    for (std::size_t i = RcptName.size(); i-- > 0;) {
      if (DansDomaine(RcptName[i], domaine)) continue;
      const String question =
          Format("Veuillez confirmer ou annuler l'envoi d'un courrier électronique à %s (hors du domaine "_cp,
                 {RcptName[i]}) +
          domaine + ")";
      if (AfficherMessage(true, question, "Message interne : confirmation d'envoi d'un courrier électronique"_cp,
                          GenreMessageAlerte, BoutonOk | BoutonAnnuler) == mrAnnuler)
        RcptName.erase(RcptName.begin() + std::ptrdiff_t(i));
    }
  }
  // Tested after the confirmations, since cancelling them can empty the list.
  if (RcptName.empty()) return new TErreur("Impossible d'envoyer un courrier électronique sans destinataire."_cp);
  // Nothing that could end a command or a header reaches the server.
  for (const String& a : RcptName)
    if (!AdresseElectroniqueValide(a))
      return new TErreur(Format("Adresse électronique incorrecte : \"%s\"."_cp, {TexteSansSautDeLigne(a) ? a : String("?")}));
  if (!AdresseElectroniqueValide(AdresseExpediteur))
    return new TErreur(Format("Le serveur a rejeté le nom d'utilisateur \"%s\"."_cp, {FromName}) +
                       "\r\nAdresse électronique incorrecte."_cp);
  if (ReinitialiserAvantEnvoi)
    if (TErreur* e = Reinitialiser()) return e;
  // The main loop goes on during the exchange, so sender and recipients are copied for the worker.
  // The message is only referenced, and MailMessage must stay unchanged until Executer returns.
  const String expediteur = AdresseExpediteur;
  const std::vector<String> destinataires = RcptName;
  const String& message = MailMessage;
  const bool ok = transport_ && transport_->Executer([&](courriel::TSessionSmtp& s) {
    if (!s.Mail(expediteur)) return false;
    // The first refused recipient stops the sequence before the data, so the mail goes to the
    // whole list or to nobody.
    for (const String& d : destinataires)
      if (!s.Rcpt(d)) return false;
    return s.Data(message);
  });
  // Set after success and failure alike: a half-finished envelope is cleared before the next mail
  // of the session.
  ReinitialiserAvantEnvoi = true;
  if (ok) return nullptr;
  if (RcptName.size() == 1)
    return ErreurServeur(Format("Le courrier électronique n'a pas pu être délivré à %s."_cp, {RcptName[0]}));
  String texte = "Le courrier électronique n'a pas pu être délivré à :"_cp;
  for (const String& d : RcptName) texte += "\r\n\t" + d;
  return ErreurServeur(texte);
}

TErreur* TClientSmtp::Fermer() {
  if (!Connecte()) return nullptr;
  if (!transport_->Executer([](courriel::TSessionSmtp& s) { return s.Quitter(); }))
    return ErreurServeur(Format("La déconnexion du serveur \"%s\" ne s'est pas passée correctement."_cp, {Host}));
  return nullptr;
}

TErreur* TClientSmtp::TesterConnexion() {
  TErreur* erreur = Ouvrir();
  if (erreur) return erreur;
  erreur = VerifierExpediteur();
  // The session is closed even when the sender was refused. That error already holds the server's
  // reply as text, so the closing exchange cannot alter it, and it takes precedence over a closing
  // error.
  TErreur* fermeture = Fermer();
  return erreur ? erreur : fermeture;
}
