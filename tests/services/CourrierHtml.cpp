// HTML mails as MIME text: the bytes of a mail with and without attachment,
// the encoded words of header lines, attachments in base64 with their
// announced names and media types, and what a mail refuses to hand to the
// client (a line break in a header, an address that is not local@domain, a
// byte above 127 in its 7bit part).
#include "services/CourrierHtml.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <gtest/gtest.h>

#include "kernel/parameters/Resultat.h"
#include "platform/loop/Horloge.h"
#include "services/ClientSmtp.h"

namespace {

// The dates are written in UTC for the length of a test.
class Mime : public ::testing::Test {
 protected:
  Mime() {
    // The old zone is kept in a string of the fixture, with a flag to tell unset from empty,
    // because setenv may invalidate what getenv returned. The C library takes the new zone into
    // account at tzset, hence that call after each change.
    const char* tz = std::getenv("TZ");
    if (tz) ancienneZone_ = tz;
    avaitZone_ = tz != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // FromName is the complete value of the From header, quoted name and bracketed address
    // together, while AdresseExpediteur is the bare address.
    client.FromName = "\"N\" <a@x.test>";
    client.AdresseExpediteur = "a@x.test";
  }
  ~Mime() override {
    if (avaitZone_)
      ::setenv("TZ", ancienneZone_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  // A mail whose variable parts are all fixed (boundary, identifier, date), so that the tests can
  // compare the message byte by byte. List 0 of the recipients is TO, 1 is CC and 2 the blind
  // copies.
  std::unique_ptr<TCourrierHtml> Courrier() {
    auto c = std::make_unique<TCourrierHtml>("NS");
    c->Destinataires(0).push_back("b@x.test");
    c->Sujet = "Essai";
    c->XMailer = "VARDELLO Version 6.0.7.2";
    c->MessageId = "202612161200000.VARDELLO@hote";
    c->DateEnvoi = EncoderDateHeure(2026, 12, 16, 12, 0, 5);
    // The blanks and line breaks around the page are there to be trimmed: the message must hold
    // the page followed by a single line break.
    c->DefinirCorpsHtml("  \r\n<html>x</html>\r\n\r\n ");
    return c;
  }

  TClientSmtp client;

 private:
  std::string ancienneZone_;
  bool avaitZone_ = false;
};

// The headers shared by both layouts, in their order. From must stay first: the multipart test
// steps over that line to place Reply-To after it.
const char* const kEntetesEnveloppe =
    "From: \"N\" <a@x.test>\r\n"
    "TO: b@x.test\r\n"
    "Subject: Essai\r\n"
    "Date: Wed, 16 Dec 2026 12:00:05 +0000\r\n"
    "X-Mailer: VARDELLO Version 6.0.7.2\r\n"
    "Message-Id: <202612161200000.VARDELLO@hote>\r\n";

TEST_F(Mime, SansPieceJointeLaPartieHtmlSeuleAvecSonTypeReplieEtLeCorpsRogne) {
  auto c = Courrier();
  ASSERT_EQ(c->PreparerEnvoi(client), nullptr);
  // Without an attachment there is no multipart wrapper: the HTML part's own headers open the
  // message, the mail's headers follow and an empty line starts the body. Long headers are folded
  // after the semicolon, the next line starting with a tab.
  EXPECT_EQ(client.MailMessage, std::string("MIME-Version: 1.0\r\n"
                                            "Content-Type: text/html;\r\n"
                                            "\tcharset=\"us-ascii\"\r\n"
                                            "Content-Transfer-Encoding: 7bit\r\n") +
                                    kEntetesEnveloppe + "\r\n<html>x</html>\r\n");
  EXPECT_EQ(client.RcptName, std::vector<String>{"b@x.test"});
  EXPECT_TRUE(client.OwnHeaders);
}

TEST_F(Mime, UnePieceJointeDonneUnMultipartMixteAvecPreambuleEtFrontiereFinale) {
  auto c = Courrier();
  const std::uint8_t octets[] = {'a', 'b', 'c'};
  c->AjouterPieceJointe(octets, "b.zip");
  // Set on the client and not on the mail: PreparerEnvoi reads the sender's headers from the
  // client it is about to fill.
  client.HdrReplyTo = "r@x.test";
  ASSERT_EQ(c->PreparerEnvoi(client), nullptr);
  // The pointer arithmetic skips the From line of the shared headers, since Reply-To comes between
  // it and TO. Each boundary line begins with its own line break, and the last one ends with two
  // more dashes. The three bytes abc make the single base64 group YWJj.
  EXPECT_EQ(client.MailMessage,
            std::string("MIME-Version: 1.0\r\n"
                        "Content-Type: multipart/mixed;\r\n"
                        "\tboundary=\"NS\"\r\n"
                        "From: \"N\" <a@x.test>\r\n"
                        "Reply-To: r@x.test\r\n") +
                (kEntetesEnveloppe + std::strlen("From: \"N\" <a@x.test>\r\n")) +
                "\r\n"
                "This is a multi-part message in MIME format.\r\n"
                "\r\n--NS\r\n"
                "Content-Type: text/html;\r\n"
                "\tcharset=\"us-ascii\"\r\n"
                "Content-Transfer-Encoding: 7bit\r\n"
                "\r\n<html>x</html>\r\n"
                "\r\n--NS\r\n"
                "Content-Type: application/zip;\r\n"
                "\tname=\"b.zip\"\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "Content-Description: b.zip\r\n"
                "Content-Disposition: attachment;\r\n"
                "\tfilename=\"b.zip\"\r\n"
                "\r\nYWJj\r\n"
                "\r\n--NS--\r\n");
}

TEST_F(Mime, LesListesDeDestinatairesSurPlusieursLignesEtLEnveloppeTrieeSansDoublon) {
  auto c = Courrier();
  // The c address is in both TO and CC. The headers repeat it and keep the order given, but the
  // envelope is sorted and holds it once: six entries in the lists, five recipients.
  c->Destinataires(0) = {"c@x.test", "a@y.test", "b@x.test"};
  c->Destinataires(1) = {"d@x.test", "c@x.test"};
  c->Destinataires(2) = {"e@x.test"};
  ASSERT_EQ(c->PreparerEnvoi(client), nullptr);
  EXPECT_NE(client.MailMessage.find("\r\nTO: c@x.test,\r\n\ta@y.test,\r\n\tb@x.test\r\nCC: d@x.test,\r\n\tc@x.test\r\n"
                                    "Subject: "),
            std::string::npos)
      << client.MailMessage;
  EXPECT_EQ(client.MailMessage.find("e@x.test"), std::string::npos) << "blind copies get no header";
  EXPECT_EQ(client.RcptName, (std::vector<String>{"a@y.test", "b@x.test", "c@x.test", "d@x.test", "e@x.test"}));
}

// One way to spoil a mail that is otherwise good; gater receives the client too, as the sender's
// headers are kept there.
struct CasRefus {
  const char* nom;
  std::function<void(TCourrierHtml&, TClientSmtp&)> gater;
};
// Found by GoogleTest to print the parameter by its name instead of as raw bytes.
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class RefusPreparation : public Mime, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(RefusPreparation, RienNEstRemisAuClient) {
  auto c = Courrier();
  GetParam().gater(*c, client);
  // The checks have to be finished before the client is touched: both of its fields must still be
  // empty after a refusal, or a later sending could use a half-prepared mail.
  TErreur* e = c->PreparerEnvoi(client);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->LeMessage().empty());
  EXPECT_TRUE(client.MailMessage.empty());
  EXPECT_TRUE(client.RcptName.empty());
}

// A CR or an LF alone is refused like the pair, since either could end a header line early. The
// NUL case gives its length, 5, because a plain literal would stop at the NUL. The last body is
// set without HtmlPourCourrier, which would have turned its accents into entities. The names
// become test names, so they must be letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusPreparation,
    ::testing::Values(
        CasRefus{"SujetAvecSautDeLigne", [](TCourrierHtml& c, TClientSmtp&) { c.Sujet = "a\r\nBcc: x@y.test"; }},
        CasRefus{"SujetAvecLfSeul", [](TCourrierHtml& c, TClientSmtp&) { c.Sujet = "a\nb"; }},
        CasRefus{"NomExpediteurAvecCr", [](TCourrierHtml&, TClientSmtp& k) { k.FromName = "\"N\r\" <a@x.test>"; }},
        CasRefus{"ReponseAvecNul", [](TCourrierHtml&, TClientSmtp& k) { k.HdrReplyTo = std::string("r@x\0y", 5); }},
        CasRefus{"DestinataireInjecte",
                 [](TCourrierHtml& c, TClientSmtp&) { c.Destinataires(0) = {"b@x.test>\r\nRCPT TO:<z@y.test"}; }},
        CasRefus{"DestinataireSansArobase", [](TCourrierHtml& c, TClientSmtp&) { c.Destinataires(1) = {"bxtest"}; }},
        CasRefus{"CopieCacheeEntreChevrons", [](TCourrierHtml& c, TClientSmtp&) { c.Destinataires(2) = {"<b@x.test>"}; }},
        CasRefus{"OctetAuDelaDe127DansLaPartie7bit",
                 [](TCourrierHtml& c, TClientSmtp&) { c.DefinirCorpsHtml("<p>\xE9t\xE9</p>"); }}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasEntete {
  const char* ligne;
  const char* attendu;
};

class MotsEntete : public ::testing::TestWithParam<CasEntete> {};

TEST_P(MotsEntete, CodageRfc2047) { EXPECT_EQ(EncoderMotsEntete(GetParam().ligne), GetParam().attendu); }

// Input is in code page 1252 and goes out as UTF-8, so the single byte E9 becomes =C3=A9. Only the
// words that need it are encoded. Closing one encoded word and opening another costs 12
// characters, and each blank encoded as =20 costs 2 more than a plain one: the plain text between
// two such words stays plain once that reaches 12.
INSTANTIATE_TEST_SUITE_P(
    Cas, MotsEntete,
    ::testing::Values(
        CasEntete{"Subject: Bonjour", "Subject: Bonjour"},
        CasEntete{"Subject: Objet l'\xE9t\xE9", "Subject: Objet =?utf-8?Q?l=27=C3=A9t=C3=A9?="},
        CasEntete{"From: \"Fr\xE9" "d\xE9ric Dupont\" <a@x>", "From: =?utf-8?Q?=22Fr=C3=A9d=C3=A9ric=20Dupont=22?= <a@x>"},
        // Quotes alone need nothing.
        CasEntete{"From: \"N\" <a@x.test>", "From: \"N\" <a@x.test>"},
        // Five blanks between cost 10 more characters encoded: one word.
        CasEntete{"Subject: \xE9 a b c d \xFC", "Subject: =?utf-8?Q?=C3=A9=20a=20b=20c=20d=20=C3=BC?="},
        // Six cost 12: two words.
        CasEntete{"Subject: \xE9 a b c d e \xFC", "Subject: =?utf-8?Q?=C3=A9?= a b c d e =?utf-8?Q?=C3=BC?="},
        CasEntete{"\tb\xE9@x,", "\t=?utf-8?Q?b=C3=A9=40x=2C?="}));

TEST(EncoderQ, GardeLesCaracteresSursEtCodeLesAutresEnMajuscules) {
  EXPECT_EQ(EncoderQ("aZ09!*+-/"), "aZ09!*+-/");
  // The underscore has to be encoded, since in Q encoding a bare one stands for a blank.
  EXPECT_EQ(EncoderQ(" =?_\x7F\xC3\xA9"), "=20=3D=3F=5F=7F=C3=A9");
}

// The file name given, the name expected in the headers and the expected media type.
struct CasPieceJointe {
  const char* nom;
  const char* annonce;
  const char* type;
};

class NomPieceJointe : public Mime, public ::testing::WithParamInterface<CasPieceJointe> {};

TEST_P(NomPieceJointe, TypeParLExtensionApresLePremierPointEtNomSansCaracteresInterdits) {
  TCourrierHtml c("NS");
  const TObjetMime* p = c.AjouterPieceJointe({}, GetParam().nom);
  ASSERT_EQ(p->Entetes.size(), 4u);
  // The headers are stored here on one line; the folding seen in the finished message comes later.
  EXPECT_EQ(p->Entetes[0], std::string("Content-Type: ") + GetParam().type + "; name=\"" + GetParam().annonce + "\"");
  EXPECT_EQ(p->Entetes[1], "Content-Transfer-Encoding: base64");
  EXPECT_EQ(p->Entetes[2], std::string("Content-Description: ") + GetParam().annonce);
  EXPECT_EQ(p->Entetes[3], std::string("Content-Disposition: attachment; filename=\"") + GetParam().annonce + "\"");
  EXPECT_TRUE(p->Corps.empty());
}

// The extension is compared with its case: X.ZIP falls back to the general type. Characters not
// allowed in file names are dropped and accented letters lose their accent, which keeps the
// headers in ASCII.
INSTANTIATE_TEST_SUITE_P(Cas, NomPieceJointe,
                         ::testing::Values(CasPieceJointe{"Lycee.zip", "Lycee.zip", "application/zip"},
                                           CasPieceJointe{"X.ZIP", "X.ZIP", "application/octet-stream"},
                                           CasPieceJointe{"a.tar.gz", "a.tar.gz", "application/octet-stream"},
                                           CasPieceJointe{"sans", "sans", "application/octet-stream"},
                                           CasPieceJointe{"a<b>\"*,/:?\\|~c.pdf", "abc.pdf", "application/pdf"},
                                           CasPieceJointe{"\xE9t\xE9.jpeg", "ete.jpeg", "image/jpeg"}));

TEST(Base64Flux, LignesDe72QuiRedonnentLesOctets) {
  EXPECT_EQ(Base64Flux(std::vector<std::uint8_t>{'a', 'b', 'c'}), "YWJj\r\n");
  EXPECT_EQ(Base64Flux(std::vector<std::uint8_t>{'a'}), "YQ==\r\n");
  EXPECT_EQ(Base64Flux(std::vector<std::uint8_t>{}), "");
  // 54 bytes fill one line exactly; one more starts the next.
  EXPECT_EQ(Base64Flux(std::vector<std::uint8_t>(54, 0)), std::string(72, 'A') + "\r\n");
  EXPECT_EQ(Base64Flux(std::vector<std::uint8_t>(55, 0)), std::string(72, 'A') + "\r\nAA==\r\n");
  std::vector<std::uint8_t> octets(1000);
  std::uint32_t x = 7;
  // Bytes that look random but are the same on each run. The top byte is taken because the low
  // bits of such a generator repeat quickly.
  for (auto& o : octets) o = std::uint8_t((x = x * 1103515245u + 12345u) >> 24);
  const String texte = Base64Flux(octets);
  std::string tout;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    const auto fin = texte.find("\r\n", debut);
    ASSERT_NE(fin, std::string::npos);
    const std::string ligne = texte.substr(debut, fin - debut);
    // Only the last line may be shorter: 1000 bytes make 18 full lines of 54 bytes, and the 28
    // left over make 40 characters.
    if (fin + 2 < texte.size()) EXPECT_EQ(ligne.size(), 72u);
    tout += ligne;
    debut = fin + 2;
  }
  std::vector<unsigned char> decode(tout.size());
  const int n = EVP_DecodeBlock(decode.data(), reinterpret_cast<const unsigned char*>(tout.data()), int(tout.size()));
  // 1000 bytes need 334 groups, so the decoder returns 1002, padding included. A bad character
  // gives -1, which also stops here.
  ASSERT_GE(n, 1000);
  decode.resize(1000);  // EVP_DecodeBlock counts the padding as zero bytes
  EXPECT_EQ(std::vector<std::uint8_t>(decode.begin(), decode.end()), octets);
}

TEST(HtmlPourCourrier, AsciiAvecEntitesEtLignesDe998AuPlus) {
  EXPECT_EQ(HtmlPourCourrier("<p>\xC9t\xE9</p>"), "<p>&Eacute;t&eacute;</p>");
  String longue;
  // Each turn becomes 12 characters once the accent is an entity, 3600 in all without a break, so
  // the limit of 998 forces at least four lines.
  for (int i = 0; i < 300; ++i) longue += "mot\xE9 ";
  const String sortie = HtmlPourCourrier(longue);
  std::size_t debut = 0;
  while (debut < sortie.size()) {
    auto fin = sortie.find("\r\n", debut);
    // The last line may end without a break; its end is then the end of the text.
    if (fin == String::npos) fin = sortie.size();
    EXPECT_LE(fin - debut, 998u);
    debut = fin + 2;
  }
  for (unsigned char c : sortie) ASSERT_LT(c, 128);
}

}  // namespace
