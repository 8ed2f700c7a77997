// Mail through a real SMTP server on 127.0.0.1: the order of the commands
// in a session of several mails (STARTTLS before the login, the reset
// between two mails), the lines of the message as they arrive, the error
// texts of each failing step with the server's reply, the confirmation of
// recipients outside the internal domain, the batch's report, and the loop
// that keeps serving while the mail goes out. The scripts of the server
// and of the reader are found under VR_SOURCE_DIR.
#include <sys/socket.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Dialogues.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/registry/Magasin.h"
#include "ServeurSmtpEssai.h"
#include "services/ClientSmtp.h"
#include "services/EnvoiCourriersHtml.h"

namespace {

using essai_smtp::TServeurSmtpEssai;
using V = std::vector<std::string>;

// A real server for each test, and parameters both stored for the batch and kept in the fixture
// for the tests that drive a TClientSmtp directly.
class Smtp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!essai_smtp::AiosmtpdPresent()) GTEST_SKIP() << "python3-aiosmtpd or openssl absent";
  }
  // The hooks are global and the tests' lambdas capture local variables by reference, so they must
  // be gone before the next test.
  void TearDown() override {
    HookAfficherMessage = nullptr;
    HookDemanderParametresInternet = nullptr;
  }
  // The parameters stored for the server, with the account "compte".
  void Stocker(const TServeurSmtpEssai& serveur, bool authentification = true) {
    // The account is filled in even when authentification is false, so a session without AUTH
    // shows that the flag alone decides. Tests may change parametres afterwards: only the copy in
    // memory changes, not what was stored.
    parametres.Renseigne = true;
    parametres.NomServeur = "127.0.0.1";
    parametres.PortIpServeur = serveur.Port();
    parametres.NomExpediteur = "N";
    parametres.AdresseExpediteur = "a@x.test";
    parametres.AvecAuthentification = authentification;
    parametres.Identifiant = "compte";
    parametres.MotDePasse = "mot de passe";
    ASSERT_EQ(EcrireParametresInternet(parametres), nullptr);
  }
  // Sets the internal domain, without which no recipient needs confirming.
  void DefinirDomaine(const char* domaine) {
    String e;
    ASSERT_TRUE(AccesRegistre::Ecrire(registre::TRuche::Utilisateur, kCleParametresSmtp, "DomaineMessagerieInterne",
                                      AccesRegistre::ValeurChaine(domaine), e));
  }
  // Adds a mail to the batch, which keeps it: the pointer is used only to fill it in and is never
  // deleted here.
  static void Ajouter(TEnvoiCourriersHtml& lot, const char* destinataire, const char* sujet) {
    TCourrierHtml* c = lot.NouveauCourrier();
    c->Destinataires(0).push_back(destinataire);
    c->Sujet = sujet;
    c->DefinirCorpsHtml(HtmlPourCourrier(std::string("<html><body>") + sujet + "</body></html>"));
  }

  TRegistreTemporaire registre_;
  TypeParametresInternet parametres;
  // Must stay the same account as in Stocker, or the logins are refused.
  const std::vector<std::string> compte_{"--compte", "compte", "mot de passe"};
};

// The Message-Ids of mails 0 and 1 that arrived differ by the batch's
// counter alone, just before the suffix.
void MessageIdsParLeCompteur(const TServeurSmtpEssai& serveur, char premier, char second) {
  const std::string a = serveur.Entete(0, "Message-Id"), b = serveur.Entete(1, "Message-Id");
  // Compared first, as the loop reads both strings with the same index.
  ASSERT_EQ(a.size(), b.size());
  std::size_t differences = 0, position = 0;
  // Keeps the last differing place and counts them all. With exactly one difference, position is
  // the counter's digit, and the ten characters after it are the start of the suffix. This works
  // with one-digit counters, so with batches of at most ten mails.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      ++differences;
      position = i;
    }
  EXPECT_EQ(differences, 1u) << a << " " << b;
  EXPECT_EQ(a[position], premier);
  EXPECT_EQ(b[position], second);
  EXPECT_EQ(a.substr(position + 1, 10), ".VARDELLO@");
}

TEST_F(Smtp, DeuxCourriersUneSessionTlsAuthentifieeAvecReinitialisationEntreLesDeux) {
  TServeurSmtpEssai serveur(compte_);
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  TEnvoiCourriersHtml lot("VARDELLO", "VARDELLO Version 6.0.7.2");
  Ajouter(lot, "b@x.test", "Premier");
  Ajouter(lot, "c@x.test", "Second");
  TResultat* r = lot.Envoyer();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->EstErreur()) << r->GetLibelle();
  EXPECT_EQ(r->GetLibelle(), "Les 2 courriers \xE9lectroniques ont \xE9t\xE9 envoy\xE9s avec succ\xE8s.");
  // The second EHLO is needed because what was learnt before TLS no longer holds once the session
  // is encrypted. RSET comes before each mail but the first, so there is none after the last one.
  EXPECT_EQ(serveur.Commandes(),
            (V{"EHLO", "STARTTLS", "EHLO", "AUTH", "MAIL", "RCPT", "DATA", "RSET", "MAIL", "RCPT", "DATA", "QUIT"}));
  EXPECT_EQ(serveur.Enveloppe(0), (V{"a@x.test", "b@x.test"}));
  EXPECT_EQ(serveur.Enveloppe(1), (V{"a@x.test", "c@x.test"}));
  MessageIdsParLeCompteur(serveur, '0', '1');
  EXPECT_EQ(serveur.Entete(0, "Date"), serveur.Entete(1, "Date"));
  EXPECT_EQ(lot.NombreCourriers(), 0) << "the mails are freed";
}

TEST_F(Smtp, TroisCourriersLeDeuxiemeRefuseDonnentLeRapportEtLeDetail) {
  TServeurSmtpEssai serveur({"--refuser", "refuse@x.test", "--compte", "compte", "mot de passe"});
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  TEnvoiCourriersHtml lot("VARDELLO", "VARDELLO Version 6.0.7.2");
  Ajouter(lot, "b@x.test", "Objet l'\xE9t\xE9");
  Ajouter(lot, "refuse@x.test", "Deux");
  Ajouter(lot, "c@x.test", "Trois");
  TResultat* r = lot.Envoyer();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->EstErreur());
  // The report gives the mails sent, then the failures, then the recipients concerned, each
  // sentence in the singular or the plural according to its own count.
  EXPECT_EQ(r->GetLibelle(),
            "2 courriers \xE9lectroniques sur 3 ont \xE9t\xE9 envoy\xE9s avec succ\xE8s.\r\n"
            "Un courrier \xE9lectronique sur 3 n'a pas pu \xEAtre envoy\xE9.\r\n"
            "Le destinataire concern\xE9 est refuse@x.test.");
  // Only failures become children of the result; the two mails that went leave no detail.
  ASSERT_EQ(r->NombreFils(), 1);
  EXPECT_EQ(r->Fils(0)->GetLibelle(),
            "Le courrier \xE9lectronique n'a pas pu \xEAtre d\xE9livr\xE9 \xE0 refuse@x.test.\r\n"
            "Message du serveur :\r\n"
            "550 5.1.1 Destinataire inconnu : <refuse@x.test>");
  // The refused mail is not sent; the next one resets the session first.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "STARTTLS", "EHLO", "AUTH", "MAIL", "RCPT", "DATA", "RSET", "MAIL", "RCPT",
                                    "RSET", "MAIL", "RCPT", "DATA", "QUIT"}));
  // What arrived, read by Python's email package.
  ASSERT_TRUE(serveur.Existe(0) && serveur.Existe(1));
  EXPECT_FALSE(serveur.Existe(2));
  EXPECT_EQ(serveur.Entete(0, "Subject"), "Objet l'\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(serveur.Entete(0, "From"), "N <a@x.test>") << "the reader drops quotes it does not need";
  EXPECT_EQ(serveur.Entete(0, "TO"), "b@x.test");
  EXPECT_EQ(serveur.Entete(0, "Date"), serveur.Entete(1, "Date")) << "one date for the batch";
  // The server numbers the mails that arrive, the batch numbers those it holds. The third mail is
  // therefore arrival 1 but carries counter 2: the refused one used up its number.
  MessageIdsParLeCompteur(serveur, '0', '2');
  EXPECT_EQ(serveur.Partie(1, "corps.html"), "<html><body>Trois</body></html>\n");
}

TEST_F(Smtp, UnSeulCourrierEnEchecDonneSonTexteEtLeDestinataire) {
  TServeurSmtpEssai serveur({"--refuser", "refuse@x.test"});
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  TEnvoiCourriersHtml lot("VARDELLO", "X");
  Ajouter(lot, "refuse@x.test", "Un");
  TResultat* r = lot.Envoyer();
  // With a single mail the report drops the "out of n" wording and speaks of the mail itself.
  EXPECT_EQ(r->GetLibelle(),
            "Le courrier \xE9lectronique n'a pas pu \xEAtre envoy\xE9.\r\nLe destinataire concern\xE9 est refuse@x.test.");
}

TEST_F(Smtp, LesLignesDe998PassentEntieresCellesDe999EnDeuxEtLePointEstDouble) {
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  ASSERT_EQ(client.Ouvrir(), nullptr);
  EXPECT_TRUE(client.Chiffre()) << "STARTTLS taken when offered, login or not";
  client.RcptName = {"b@x.test"};
  // A line of an SMTP message holds at most 998 characters before its line break. The one of 999
  // is therefore cut into 998 and 1. The line starting with a dot is sent with a second dot, which
  // the server removes, so it arrives as it was written; with one dot only, it would arrive
  // without it.
  client.MailMessage = "Subject: l\r\n\r\n" + std::string(998, 'a') + "\r\n" + std::string(999, 'b') + "\r\n.point\r\nfin\r\n";
  ASSERT_EQ(client.Envoyer(), nullptr);
  ASSERT_EQ(client.Fermer(), nullptr);
  EXPECT_EQ(serveur.Courriel(0), "Subject: l\r\n\r\n" + std::string(998, 'a') + "\r\n" + std::string(998, 'b') +
                                     "\r\nb\r\n.point\r\nfin\r\n");
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "STARTTLS", "EHLO", "MAIL", "RCPT", "DATA", "QUIT"}));
}

// Port 465 speaks TLS from the first byte: no STARTTLS, and the login goes
// over it. The port is privileged: where it cannot be listened on, the test
// is skipped. A loopback address of the process's own keeps two runs apart.
TEST_F(Smtp, LePort465ChiffreDesLeDebutEtSAuthentifieSansStarttls) {
  const unsigned pid = unsigned(::getpid());
  // Takes two bytes of the process number: 0x1234 gives 18 and, with the lowest bit set, 53. That
  // bit keeps the last number from being 0.
  const std::string adresse = "127.46." + std::to_string((pid >> 8) & 0xFF) + "." + std::to_string((pid & 0xFF) | 1);
  std::vector<std::string> options = compte_;
  options.insert(options.end(), {"--implicite", "--port", "465"});
  TServeurSmtpEssai serveur(options, true, adresse);
  // Port 0 means that the server could not start listening.
  if (serveur.Port() == 0) GTEST_SKIP() << "port 465 cannot be listened on here";
  ASSERT_EQ(serveur.Port(), 465);
  Stocker(serveur);
  // Changed in the fixture only: the client below takes its settings from there and not from the
  // stored ones.
  parametres.NomServeur = adresse;
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  TErreur* ouverture = client.Ouvrir();
  // GoogleTest evaluates the streamed text only when the assertion fails, and ouverture is not
  // null then.
  ASSERT_EQ(ouverture, nullptr) << ouverture->LeMessage() << " " << ::testing::PrintToString(serveur.Commandes());
  EXPECT_TRUE(client.Chiffre());
  client.RcptName = {"b@x.test"};
  client.MailMessage = "Subject: s\r\n\r\ncorps\r\n";
  ASSERT_EQ(client.Envoyer(), nullptr);
  ASSERT_EQ(client.Fermer(), nullptr);
  // A single EHLO: the session is encrypted before the first command, so there is nothing to start
  // over.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"}));
  EXPECT_EQ(serveur.Enveloppe(0), (V{"a@x.test", "b@x.test"}));
}

// Each failing step: its text, then the server's reply.
struct CasErreur {
  // The options of the server, the steps run on an already open client, and the text expected from
  // the one that fails.
  const char* nom;
  std::vector<std::string> options;
  std::function<TErreur*(TClientSmtp&)> etapes;
  const char* attendu;
};
void PrintTo(const CasErreur& c, std::ostream* os) { *os << c.nom; }

class ErreursEtapes : public Smtp, public ::testing::WithParamInterface<CasErreur> {};

TEST_P(ErreursEtapes, TexteEtReponseDuServeur) {
  TServeurSmtpEssai serveur(GetParam().options);
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  // Opening has to succeed, so that the error examined below can only come from the steps of the
  // case.
  ASSERT_EQ(client.Ouvrir(), nullptr);
  TErreur* e = GetParam().etapes(client);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LeMessage(), String(GetParam().attendu));
  // Its result is not looked at: in the case where QUIT is refused, the closing has already been
  // tried.
  client.Fermer();
}

// The texts of the program are in code page 1252, so the system's message is converted before it
// is compared.
String ErreurSystemeEssai(int e) { return Utf8VersCp1252(std::strerror(e)); }

// Sends a minimal message on an open client. The recipients are set again on each call, so nothing
// depends on what an earlier sending left in RcptName.
TErreur* EnvoyerA(TClientSmtp& c, std::vector<String> destinataires) {
  c.RcptName = std::move(destinataires);
  c.MailMessage = "Subject: x\r\n\r\ncorps\r\n";
  return c.Envoyer();
}

// The quotes look doubled around the sender because the text quotes FromName, which has quotes of
// its own. When one recipient of several is refused, the whole mail fails and the text lists them
// all, with the server's reply about the refused one.
INSTANTIATE_TEST_SUITE_P(
    Cas, ErreursEtapes,
    ::testing::Values(
        CasErreur{"ExpediteurRefuse",
                  {"--refuser-expediteur", "a@x.test"},
                  [](TClientSmtp& c) { return c.VerifierExpediteur(); },
                  "Le serveur a rejet\xE9 le nom d'utilisateur \"\"N\" <a@x.test>\".\r\nMessage du serveur :\r\n"
                  "550 5.7.1 Expediteur refuse"},
        CasErreur{"ReinitialisationRefusee",
                  {"--refuser", "RSET"},
                  [](TClientSmtp& c) {
                    // The first sending must succeed, since RSET is sent only before a second
                    // mail. If it fails, its error is returned and the comparison shows a
                    // different text.
                    if (TErreur* e = EnvoyerA(c, {"b@x.test"})) return e;
                    return EnvoyerA(c, {"b@x.test"});
                  },
                  "Le serveur 127.0.0.1 a rejet\xE9 la demande de r\xE9initialisation.\r\nMessage du serveur :\r\n"
                  "550 5.3.0 RSET refuse"},
        CasErreur{"UnDestinataire",
                  {"--refuser", "refuse@x.test"},
                  [](TClientSmtp& c) { return EnvoyerA(c, {"refuse@x.test"}); },
                  "Le courrier \xE9lectronique n'a pas pu \xEAtre d\xE9livr\xE9 \xE0 refuse@x.test.\r\n"
                  "Message du serveur :\r\n550 5.1.1 Destinataire inconnu : <refuse@x.test>"},
        CasErreur{"PlusieursDestinataires",
                  {"--refuser", "refuse@x.test"},
                  [](TClientSmtp& c) { return EnvoyerA(c, {"b@x.test", "refuse@x.test"}); },
                  "Le courrier \xE9lectronique n'a pas pu \xEAtre d\xE9livr\xE9 \xE0 :\r\n\tb@x.test\r\n"
                  "\trefuse@x.test\r\nMessage du serveur :\r\n550 5.1.1 Destinataire inconnu : <refuse@x.test>"},
        CasErreur{"Deconnexion",
                  {"--refuser", "QUIT"},
                  [](TClientSmtp& c) { return c.Fermer(); },
                  "La d\xE9" "connexion du serveur \"127.0.0.1\" ne s'est pas pass\xE9" "e correctement.\r\n"
                  "Message du serveur :\r\n550 5.3.0 QUIT refuse"}),
    [](const auto& info) { return std::string(info.param.nom); });

// The settings dialog's test: open with login, MAIL FROM, QUIT, and the
// texts of its two boxes.
TEST_F(Smtp, LeTestDesParametresOuvreVerifieLExpediteurEtFerme) {
  TServeurSmtpEssai serveur({"--refuser-expediteur", "refuse@x.test", "--compte", "compte", "mot de passe"});
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  String texte;
  EXPECT_TRUE(TesterParametresInternet(parametres, texte));
  EXPECT_EQ(texte, "La connexion avec le serveur SMTP a pu \xEAtre \xE9tablie correctement.");
  // Read before the next tries, which open sessions of their own on the same server. No RCPT or
  // DATA: the test of the settings sends no mail.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "STARTTLS", "EHLO", "AUTH", "MAIL", "QUIT"}));
  parametres.AdresseExpediteur = "refuse@x.test";
  EXPECT_FALSE(TesterParametresInternet(parametres, texte));
  EXPECT_EQ(texte, "La connexion avec le serveur SMTP a \xE9" "chou\xE9 (Le serveur a rejet\xE9 le nom d'utilisateur "
                   "\"\"N\" <refuse@x.test>\".\r\nMessage du serveur :\r\n550 5.7.1 Expediteur refuse).");
  // The sender is still the refused one, but the login comes earlier in the session, so it is the
  // password's failure that is reported.
  parametres.MotDePasse = "faux";
  EXPECT_FALSE(TesterParametresInternet(parametres, texte));
  // Compared up to the reply code only: the words after 535 belong to the server.
  EXPECT_EQ(texte.rfind("La connexion avec le serveur SMTP a \xE9" "chou\xE9 (Connexion au serveur \"127.0.0.1\" "
                        "impossible.\r\nMessage du serveur :\r\n535", 0),
            0u)
      << texte;
}

// A server that stops answering does not hold the sending: each read has
// its delay, and the text says why.
TEST_F(Smtp, UnServeurMuetEstAbandonneAuBoutDuDelai) {
  TServeurSmtpEssai serveur({"--lent", "5"});
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  // Far shorter than the server's delay, yet the opening below still succeeds: the slowness is met
  // while sending.
  client.DelaiMs = 300;
  ASSERT_EQ(client.Ouvrir(), nullptr);
  TErreur* e = EnvoyerA(client, {"b@x.test"});
  ASSERT_NE(e, nullptr);
  // With no reply to quote, the system's text for a timeout takes the place of the server's
  // message.
  EXPECT_EQ(e->LeMessage(), "Le courrier \xE9lectronique n'a pas pu \xEAtre d\xE9livr\xE9 \xE0 b@x.test.\r\n"
                            "Message du serveur :\r\n" + ErreurSystemeEssai(ETIMEDOUT));
  EXPECT_FALSE(client.Connecte()) << "a session whose transport failed is closed";
  EXPECT_EQ(client.Fermer(), nullptr);
}

TEST_F(Smtp, ConnexionImpossibleNommeLeServeurEtLaCause) {
  // A port that nothing listens on: taken, then freed.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays at zero, so the system picks a free one, which getsockname then reads back. The
  // socket never listens, and connecting to the port after the close is refused.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t l = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
  ::close(fd);
  TClientSmtp client;
  client.Host = "127.0.0.1";
  client.Port = std::to_string(ntohs(a.sin_port));
  TErreur* e = client.Ouvrir();
  ASSERT_NE(e, nullptr);
  const std::string debut = "Connexion au serveur \"127.0.0.1\" impossible.\r\nMessage du serveur :\r\n";
  // Only the beginning is compared, as the cause is worded by the system; the next check just
  // wants it not to be empty.
  EXPECT_EQ(e->LeMessage().substr(0, debut.size()), debut);
  EXPECT_GT(e->LeMessage().size(), debut.size());
  EXPECT_FALSE(client.Connecte());
  EXPECT_EQ(client.Fermer(), nullptr) << "nothing to close";
}

TEST_F(Smtp, SansTlsLIdentifiantNePartJamais) {
  TServeurSmtpEssai serveur(compte_, false);
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  TErreur* e = client.Ouvrir();
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->LeMessage().find("STARTTLS"), std::string::npos) << e->LeMessage();
  // The greeting shows that STARTTLS is not offered, and the opening stops there: no AUTH was
  // received, hence neither the account nor its password.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO"}));
}

TEST_F(Smtp, UnCertificatQuiNEstPasDeConfianceArreteAvantLIdentifiant) {
  TServeurSmtpEssai serveur(compte_);
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  // The system's store alone: it does not know the test's certificate.
  ::unsetenv("SSL_CERT_FILE");
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  TErreur* e = client.Ouvrir();
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->LeMessage().find("Certificat"), std::string::npos) << e->LeMessage();
  // The handshake fails after STARTTLS, so there is no second EHLO and the login is never reached.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "STARTTLS"}));
}

TEST_F(Smtp, HorsDuDomaineInterneChaqueDestinataireEstConfirmeDuDernierAuPremier) {
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  // An address at x.test counts as inside the domain x, so of the three recipients below only the
  // two at ext.test are asked about.
  DefinirDomaine("x");
  std::vector<String> questions;
  HookAfficherMessage = [&](bool, const String& texte, const String& titre, std::uint8_t genre, std::uint8_t boutons,
                            TObject*, bool) {
    questions.push_back(texte);
    EXPECT_EQ(titre, "Message interne : confirmation d'envoi d'un courrier \xE9lectronique");
    EXPECT_EQ(genre, GenreMessageAlerte);
    EXPECT_EQ(boutons, BoutonOk | BoutonAnnuler);
    // Refuses b and accepts d, so both outcomes are seen in a single sending.
    return texte.find("b@ext.test") != String::npos ? mrAnnuler : mrOk;
  };
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  ASSERT_EQ(client.Ouvrir(), nullptr);
  ASSERT_EQ(EnvoyerA(client, {"b@ext.test", "c@x.test", "d@ext.test"}), nullptr);
  // The last recipient is asked about first: d, then b. The one at c gives no question.
  EXPECT_EQ(questions,
            (std::vector<String>{"Veuillez confirmer ou annuler l'envoi d'un courrier \xE9lectronique \xE0 d@ext.test "
                                 "(hors du domaine x)",
                                 "Veuillez confirmer ou annuler l'envoi d'un courrier \xE9lectronique \xE0 b@ext.test "
                                 "(hors du domaine x)"}));
  // Cancelling removes that recipient alone; the mail still goes to the others.
  EXPECT_EQ(serveur.Enveloppe(0), (V{"a@x.test", "c@x.test", "d@ext.test"}));
  // Every recipient refused: nothing goes.
  HookAfficherMessage = [](bool, const String&, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    return mrAnnuler;
  };
  TErreur* e = EnvoyerA(client, {"b@ext.test"});
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LeMessage(), "Impossible d'envoyer un courrier \xE9lectronique sans destinataire.");
  client.Fermer();
  // Only one MAIL, and no RSET: the second sending stopped at the confirmation, before any command
  // was sent for it.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "STARTTLS", "EHLO", "MAIL", "RCPT", "RCPT", "DATA", "QUIT"}));
}

TEST_F(Smtp, SansDomaineInterneRienNEstJamaisDemande) {
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  int questions = 0;
  // Answers with a refusal, so that a question asked by mistake would also make the sending fail.
  HookAfficherMessage = [&](bool, const String&, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    ++questions;
    return mrAnnuler;
  };
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  ASSERT_EQ(client.Ouvrir(), nullptr);
  EXPECT_EQ(EnvoyerA(client, {"b@ext.test", "c@autre.test"}), nullptr);
  client.Fermer();
  EXPECT_EQ(questions, 0);
}

TEST_F(Smtp, UneAdresseInjecteeNEstPasEnvoyee) {
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  TClientSmtp client;
  client.AppliquerParametres(parametres);
  ASSERT_EQ(client.Ouvrir(), nullptr);
  // The address holds a line break and a command of its own. It is refused before anything is
  // sent.
  EXPECT_NE(EnvoyerA(client, {"b@x.test>\r\nRCPT TO:<z@y.test"}), nullptr);
  // The same for the sender, this time with a good recipient, so that only the sender can be the
  // cause.
  client.AdresseExpediteur = "a@x.test>\r\nRSET";
  EXPECT_NE(EnvoyerA(client, {"b@x.test"}), nullptr);
  client.Fermer();
  // Nothing between the greeting and QUIT: both refusals happen in the client, and the session
  // stays usable.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "STARTTLS", "EHLO", "QUIT"}));
}

TEST_F(Smtp, UnSujetAvecSautDeLigneDansUnLotDonneUnEchecClairEtRienNePart) {
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  TEnvoiCourriersHtml lot("VARDELLO", "X");
  Ajouter(lot, "b@x.test", "Objet");
  // Changed after Ajouter, so that the body remains ordinary and only the header is at fault.
  lot.Courrier(0)->Sujet = "Objet\r\nBcc: z@y.test";
  TResultat* r = lot.Envoyer();
  EXPECT_EQ(r->GetLibelle(),
            "Le courrier \xE9lectronique n'a pas pu \xEAtre envoy\xE9.\r\nLe destinataire concern\xE9 est b@x.test.");
  // The report names the recipient, and its child gives the reason: the line break.
  ASSERT_EQ(r->NombreFils(), 1);
  EXPECT_NE(r->Fils(0)->GetLibelle().find("saut de ligne"), String::npos) << r->Fils(0)->GetLibelle();
  // The session is opened before the mail is prepared, hence a complete greeting followed directly
  // by QUIT.
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "STARTTLS", "EHLO", "QUIT"}));
}

TEST(ResultatEnvoi, TexteSelonLesNombres) {
  struct Cas {
    int envoyes, echecs;
    std::vector<String> destinataires;
    const char* attendu;
  };
  // The recipients are sorted and named once: b then a comes out as a then b, and the same address
  // failing twice gives the singular sentence although two mails failed.
  const Cas cas[] = {
      {1, 0, {}, "Le courrier \xE9lectronique a \xE9t\xE9 envoy\xE9 avec succ\xE8s."},
      {3, 0, {}, "Les 3 courriers \xE9lectroniques ont \xE9t\xE9 envoy\xE9s avec succ\xE8s."},
      {0, 2, {"b@x", "a@x"},
       "Aucun courrier \xE9lectronique sur 2 n'a pu \xEAtre envoy\xE9.\r\nLes destinataires concern\xE9s sont :\r\n"
       "\ta@x\r\n\tb@x"},
      {1, 2, {"a@x", "a@x"},
       "Un courrier \xE9lectronique sur 3 a \xE9t\xE9 envoy\xE9 avec succ\xE8s.\r\n2 courriers \xE9lectroniques sur 3 "
       "n'ont pas pu \xEAtre envoy\xE9s.\r\nLe destinataire concern\xE9 est a@x."},
  };
  for (const Cas& c : cas) {
    auto* r = new TResultatEnvoiCourriersHtml();
    for (int i = 0; i < c.envoyes; ++i) r->AjouterSucces();
    // The addresses are taken in turn. The remainder by the list's size is never computed for an
    // empty list, because the cases without recipients have no failure either.
    for (int i = 0; i < c.echecs; ++i)
      r->AjouterEchec(new TErreur("e"), {c.destinataires[std::size_t(i) % c.destinataires.size()]});
    EXPECT_EQ(r->GetLibelle(), String(c.attendu));
    EXPECT_EQ(r->EstErreur(), c.echecs > 0);
    // One child for each failed mail, even when two of them have the same recipient.
    EXPECT_EQ(r->NombreFils(), c.echecs);
  }
}

TEST_F(Smtp, SansCourrierParametresAnnulesEtReentrance) {
  TEnvoiCourriersHtml lot("VARDELLO", "X");
  TResultat* r = lot.Envoyer();
  EXPECT_EQ(r->GetLibelle(), "Il n'y a aucun courrier \xE9lectronique \xE0 envoyer.");
  // An empty batch is not a cancellation: the caller can tell it from a user who gave up.
  EXPECT_FALSE(r->EstAnnulation());
  // Nothing stored and the dialog cancelled.
  int demandes = 0;
  // Stands for a user who cancels the dialog. It is reached because this test has stored no
  // parameters.
  HookDemanderParametresInternet = [&](TypeParametresInternet&) {
    ++demandes;
    return false;
  };
  Ajouter(lot, "b@x.test", "Un");
  r = lot.Envoyer();
  EXPECT_EQ(demandes, 1);
  EXPECT_EQ(r->GetLibelle(), "Envoi annul\xE9.");
  EXPECT_TRUE(r->EstAnnulation());
  // After a cancellation the batch is empty, so sending it again would find no mail.
  EXPECT_EQ(lot.NombreCourriers(), 0) << "the mails are dropped";
}

// The exchange runs off the loop: its timers and messages go on while the
// server takes its time, and a second sending reached from the loop meanwhile
// is refused.
TEST_F(Smtp, LaBoucleServitPendantLEnvoiEtUnSecondEnvoiEstRefuse) {
  TServeurSmtpEssai serveur({"--lent", "0.3"});
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur, false);
  TBoucleMessages boucle;
  // Makes this the loop that runs while the sending waits.
  DefinirBoucleCourante(&boucle);
  TEnvoiCourriersHtml lot("VARDELLO", "X");
  Ajouter(lot, "b@x.test", "Un");
  int battements = 0;
  String pendant;
  // Each timer tick is counted, and the posted message tries to send the same batch again from
  // inside the loop. That inner call must come back at once with its error, without touching the
  // mails being sent.
  const HWND fenetre = boucle.CreerFenetre([&](TMessage& m) {
    if (m.Msg == WM_TIMER) ++battements;
    if (m.Msg == WM_USER) pendant = lot.Envoyer()->GetLibelle();
  });
  boucle.SetTimer(fenetre, 1, 5);
  // Posted before the sending starts: nothing runs the loop until then, so the message is handled
  // while the mail is on its way.
  boucle.PosterMessage(fenetre, WM_USER);
  TResultat* r = lot.Envoyer();
  // The loop is a local variable, so it must stop being the current one before it goes away.
  DefinirBoucleCourante(nullptr);
  boucle.DetruireFenetre(fenetre);
  // The first sending ends well in spite of the second, and its mail arrives.
  EXPECT_FALSE(r->EstErreur()) << r->GetLibelle();
  EXPECT_EQ(pendant, "Erreur interne (r\xE9" "entrance)");
  EXPECT_GT(battements, 0) << "the loop ran while the server answered";
  EXPECT_TRUE(serveur.Existe(0));
}

}  // namespace
