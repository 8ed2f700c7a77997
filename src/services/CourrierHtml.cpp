/*
 * Turns an HTML mail and its attachments into MIME text and hands that text to the SMTP client. A
 * TCourrierHtml is a tree of TObjetMime parts: a mixed root, a related body holding the HTML, then
 * one base64 part per attachment. PreparerEnvoi checks the values, builds the envelope headers and
 * has Ecrire walk the tree recursively, folding and encoding header lines on the way. The free
 * functions below supply the pieces: MIME types, Q and base64 encoding, the date, and the
 * conversion of HTML to ASCII. Text is held in code page 1252 until a header is encoded as UTF-8
 * or the HTML becomes entities.
 */
#include "services/CourrierHtml.h"

#include <ctime>

#include "kernel/parameters/Resultat.h"
#include "kernel/texts/ChaineUnicode.h"
#include "kernel/texts/ConversionsTexte.h"
#include "kernel/texts/EntitesSgml.h"
#include "kernel/texts/FragmentSgml.h"
#include "platform/loop/Horloge.h"
#include "platform/mail/TransportSmtp.h"
#include "platform/rtl/Format.h"
#include "services/ClientSmtp.h"

namespace {

const String kCrLf = "\r\n";

// Scans left to right and does not look again at what it inserted, so `par` may contain `quoi`.
// `quoi` must not be empty, or the search would never advance.
String Remplacer(const String& texte, const String& quoi, const String& par) {
  String r;
  std::size_t debut = 0;
  for (;;) {
    const std::size_t p = texte.find(quoi, debut);
    if (p == String::npos) break;
    r.append(texte, debut, p - debut);
    r += par;
    debut = p + quoi.size();
  }
  r.append(texte, debut, String::npos);
  return r;
}

bool Blanc(char c) { return c == ' ' || c == '\t'; }

bool AEncoder(const String& run) {
  for (unsigned char c : run)
    if (c > 127) return true;
  return false;
}

String VersAscii(const String& texte) {
  return TChaineUnicode::WideVersAscii(TChaineUnicode::AnsiVersWide(texte, CP_ACP));
}

}  // namespace

// --- TObjetMime

TObjetMime::TObjetMime(const String& typeContenu, const String& encodage) {
  Entetes.push_back("Content-Type: " + typeContenu);
  if (!encodage.empty()) Entetes.push_back("Content-Transfer-Encoding: " + encodage);
}

TObjetMime::~TObjetMime() = default;

TObjetMime* TObjetMime::AjouterPartie(const String& typeContenu, const String& encodage) {
  Parties.push_back(std::make_unique<TObjetMime>(typeContenu, encodage));
  return Parties.back().get();
}

// Writes the headers, then either the child parts or the body; Corps is ignored once there are
// children. Whatever `texte` held is replaced.
void TObjetMime::Ecrire(const std::vector<String>* entetesSupplementaires, bool avecVersion, String& texte) const {
  // A transparent container with one child steps aside and passes the extra headers and the
  // version flag down. A mail without attachments therefore goes out as plain text/html; with one
  // attachment the mixed root is written, while the related level still vanishes.
  if (Transparent && Parties.size() == 1) {
    Parties[0]->Ecrire(entetesSupplementaires, avecVersion, texte);
    return;
  }
  String entetes;
  if (avecVersion) entetes += "MIME-Version: 1.0" + kCrLf;
  for (const String& e : Entetes) entetes += e + kCrLf;
  if (entetesSupplementaires)
    for (const String& e : *entetesSupplementaires) entetes += e + kCrLf;
  // Folds each header after a "; " by continuing on a new line that starts with a tab. The second
  // replacement undoes this where a space stood before the semicolon, so "a ; b" stays on one
  // line.
  entetes = Remplacer(entetes, "; ", ";\r\n\t");
  entetes = Remplacer(entetes, " ;\r\n\t", " ; ");
  texte.clear();
  std::size_t debut = 0;
  while (debut < entetes.size()) {
    std::size_t fin = entetes.find(kCrLf, debut);
    if (fin == String::npos) fin = entetes.size();
    // Each folded line is encoded separately, so an encoded word cannot run across a fold.
    texte += EncoderMotsEntete(entetes.substr(debut, fin - debut)) + kCrLf;
    debut = fin + 2;
  }
  if (!Parties.empty()) {
    // The preamble belongs to the outermost level only, which is the one written with the version
    // header.
    if (avecVersion) texte += kCrLf + "This is a multi-part message in MIME format." + kCrLf;
    for (const auto& partie : Parties) {
      String enfant;
      partie->Ecrire(nullptr, false, enfant);
      texte += kCrLf + "--" + Frontiere + kCrLf + enfant;
    }
    // The two hyphens after the boundary mark the end of the list; without them a reader would
    // expect another part.
    texte += kCrLf + "--" + Frontiere + "--" + kCrLf;
  } else {
    // Blanks and control characters are trimmed from both ends, so the CR LF that closes a base64
    // body is not doubled by the one added here. The CR LF in front makes the empty line that
    // separates headers from body.
    std::size_t a = 0, b = Corps.size();
    while (a < b && static_cast<unsigned char>(Corps[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(Corps[b - 1]) <= ' ') --b;
    texte += kCrLf + Corps.substr(a, b - a) + kCrLf;
  }
}

// --- TCourrierHtml

TCourrierHtml::TCourrierHtml(const String& frontiere)
    : TObjetMime(Format("multipart/mixed; boundary=\"%s\"", {frontiere}), String()) {
  // Must equal the boundary named in the Content-Type header given to the base constructor, since
  // Ecrire separates the parts with this field. The inner level adds "_Corps" to keep its own
  // boundary distinct.
  Frontiere = frontiere;
  Transparent = true;
  // The body has to be the first part added: PartieCorps and PartieHtml find it by index 0, and
  // attachments follow it.
  TObjetMime* corps =
      AjouterPartie(Format("multipart/related; type=\"%0:s\"; boundary=\"%1:s\"", {"text/html", frontiere + "_Corps"}),
                    String());
  corps->Frontiere = frontiere + "_Corps";
  corps->Transparent = true;
  corps->AjouterPartie("text/html; charset=\"us-ascii\"", "7bit");
}

TObjetMime* TCourrierHtml::AjouterPieceJointe(std::span<const std::uint8_t> octets, const String& nom) {
  const String type = TypeMimeExtension(ExtensionFichier(nom));
  String nomAscii;
  // Drops the quote, which would end the quoted header value early, and characters that file
  // systems commonly refuse: "a:b.zip" becomes "ab.zip".
  for (char c : VersAscii(nom))
    if (String("\"*,/:<>?\\|~").find(c) == String::npos) nomAscii += c;
  TObjetMime* partie = AjouterPartie(type + "; " + Format("name=\"%s\"", {nomAscii}), "base64");
  partie->Entetes.push_back(Format("Content-Description: %s", {nomAscii}));
  partie->Entetes.push_back(Format("Content-Disposition: attachment; filename=\"%s\"", {nomAscii}));
  if (!octets.empty()) partie->Corps = Base64Flux(octets);
  return partie;
}

namespace {

// Puts one address per line; the leading tab makes each further line a continuation of the same
// header. Three addresses give "TO: a,", then a tab and "b,", then a tab and "c". An empty list
// writes no header.
void AjouterListe(std::vector<String>& entetes, const char* nom, const std::vector<String>& liste) {
  if (liste.empty()) return;
  if (liste.size() == 1) {
    entetes.push_back(String(nom) + ": " + liste[0]);
    return;
  }
  entetes.push_back(String(nom) + ": " + liste[0] + ",");
  for (std::size_t i = 1; i + 1 < liste.size(); ++i) entetes.push_back("\t" + liste[i] + ",");
  entetes.push_back("\t" + liste.back());
}

}  // namespace

// All checks come before the client's fields are written, so a refused mail leaves nothing half
// set. Null means ready to send. The line break check matters because a CR LF inside a value would
// start a new header.
TErreur* TCourrierHtml::PreparerEnvoi(TClientSmtp& client) {
  for (const String* valeur : {&Sujet, &XMailer, &MessageId, &client.FromName, &client.HdrReplyTo})
    if (!TexteSansSautDeLigne(*valeur))
      return new TErreur("Un en-tête du courrier électronique contient un saut de ligne : il n'est pas envoyé."_cp);
  for (const auto& liste : destinataires_)
    for (const String& a : liste)
      if (!AdresseElectroniqueValide(a))
        return new TErreur(
            Format("Adresse électronique incorrecte : \"%s\"."_cp, {TexteSansSautDeLigne(a) ? a : String("?")}));
  for (unsigned char c : PartieHtml()->Corps)
    if (c > 127)
      return new TErreur(
          "Le texte HTML du courrier électronique contient des caractères non ASCII : il n'est pas envoyé."_cp);
  std::vector<String> entetes;
  entetes.push_back("From: " + client.FromName);
  if (!client.HdrReplyTo.empty()) entetes.push_back("Reply-To: " + client.HdrReplyTo);
  // Lists 0 and 1 get a header. List 2 gets none, yet its addresses join the envelope recipients
  // below, so they receive the mail without being shown in it.
  AjouterListe(entetes, "TO", destinataires_[0]);
  AjouterListe(entetes, "CC", destinataires_[1]);
  entetes.push_back("Subject: " + Sujet);
  entetes.push_back("Date: " + DateRfc822(DateEnvoi));
  entetes.push_back("X-Mailer: " + XMailer);
  entetes.push_back("Message-Id: <" + MessageId + ">");
  // A mail may carry a whole base: its text is made off the loop.
  String texte;
  courriel::ExecuterHorsBoucle([&] { Ecrire(&entetes, true, texte); });
  std::vector<String> tous;
  for (const auto& liste : destinataires_) tous.insert(tous.end(), liste.begin(), liste.end());
  // unique only removes neighbours, hence the sort. An address present in two lists is then given
  // to the server once; the comparison is exact, so a difference in case keeps both.
  std::sort(tous.begin(), tous.end());
  tous.erase(std::unique(tous.begin(), tous.end()), tous.end());
  client.RcptName = std::move(tous);
  client.OwnHeaders = true;
  client.MailMessage = std::move(texte);
  return nullptr;
}

// --- the unit's operations

String ExtensionFichier(const String& nom) {
  const std::size_t p = nom.find('.');
  return p == String::npos ? String() : nom.substr(p + 1);
}

String TypeMimeExtension(const String& e) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"txt", "text/plain"}, {"htm", "text/html"}, {"html", "text/html"}, {"css", "text/css"},
      {"png", "image/png"}, {"gif", "image/gif"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
      {"bmp", "image/bmp"}, {"tif", "image/tiff"}, {"bz2", "application/x-bzip"}, {"gz", "application/x-gzip"},
      {"tar", "application/x-tar"}, {"zip", "application/zip"}, {"aif", "audio/aiff"}, {"aiff", "audio/aiff"},
      {"mid", "audio/mid"}, {"midi", "audio/mid"}, {"mp3", "audio/mpeg"}, {"ogg", "audio/ogg"},
      {"wav", "audio/wav"}, {"wma", "audio/x-ms-wma"}, {"asf", "video/x-ms-asf"}, {"asx", "video/x-ms-asf"},
      {"avi", "video/avi"}, {"mpg", "video/mpeg"}, {"mpeg", "video/mpeg"}, {"wmv", "video/x-ms-wmv"},
      {"wmx", "video/x-ms-wmx"}, {"xml", "text/xml"}, {"xsl", "text/xsl"}, {"doc", "application/msword"},
      {"rtf", "application/msword"}, {"xls", "application/excel"}, {"pps", "application/vnd.ms-powerpoint"},
      {"ppt", "application/vnd.ms-powerpoint"}, {"pdf", "application/pdf"}, {"ai", "application/postscript"},
      {"eps", "application/postscript"}, {"psd", "image/psd"}, {"swf", "application/x-shockwave-flash"},
      {"ra", "audio/vnd.rn-realaudio"}, {"ram", "audio/x-pn-realaudio"}, {"rm", "application/vnd.rn-realmedia"},
      {"rv", "video/vnd.rn-realvideo"}, {"exe", "application/x-msdownload"},
  };
  // The comparison is exact and the table is in lower case; an extension it does not hold falls
  // back to the generic binary type.
  for (const auto& [extension, type] : kTypes)
    if (e == extension) return type;
  return "application/octet-stream";
}

// Keeps letters, digits and the few signs allowed in a Q encoded word and writes every other byte
// as "=" and two hex digits: a space gives "=20", and "é", two bytes in UTF-8, gives "=C3=A9".
String EncoderQ(std::string_view octets) {
  static const String kGardes = "!*+-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static const char kHexa[] = "0123456789ABCDEF";
  String r;
  for (unsigned char c : octets) {
    if (kGardes.find(char(c)) != String::npos) {
      r += char(c);
    } else {
      r += '=';
      r += kHexa[c >> 4];
      r += kHexa[c & 15];
    }
  }
  return r;
}

// Splits the line into alternating runs of blanks and non-blanks, decides which runs to encode,
// then joins neighbouring encoded runs into one word. "Subject: été à Paris" becomes "Subject:
// =?utf-8?Q?=C3=A9t=C3=A9=20=C3=A0?= Paris".
String EncoderMotsEntete(const String& ligne) {
  std::vector<String> runs;
  for (std::size_t i = 0; i < ligne.size();) {
    const bool blanc = Blanc(ligne[i]);
    std::size_t j = i;
    while (j < ligne.size() && Blanc(ligne[j]) == blanc) ++j;
    runs.push_back(ligne.substr(i, j - i));
    i = j;
  }
  const std::size_t n = runs.size();
  std::vector<bool> encoder(n);
  std::vector<String> formes(n);
  bool guillemets = false;
  for (std::size_t i = 0; i < n; ++i) {
    formes[i] = EncoderQ(Cp1252VersUtf8(runs[i]));
    encoder[i] = AEncoder(runs[i]);
    if (encoder[i] && runs[i].find('"') != String::npos) guillemets = true;
  }
  // Once a quote falls inside an encoded run, the runs holding the other quotes are encoded as
  // well. In "École du Parc" written with its quotes, encoding only the first run would leave the
  // closing quote alone in the plain text.
  if (guillemets)
    for (std::size_t i = 0; i < n; ++i)
      if (runs[i].find('"') != String::npos) encoder[i] = true;
  // Runs between two encoded ones join their word when that costs little.
  std::size_t precedent = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (!encoder[i]) continue;
    if (precedent != n && i > precedent + 1) {
      std::size_t croissance = 0;
      for (std::size_t k = precedent + 1; k < i; ++k) croissance += formes[k].size() - runs[k].size();
      // The cost is the number of characters that encoding adds: 2 for each escaped ASCII
      // character, so a single space costs 2 and is absorbed. This also matters for reading,
      // because blanks between two adjacent encoded words are dropped by mail readers.
      if (croissance < 12)
        for (std::size_t k = precedent + 1; k < i; ++k) encoder[k] = true;
    }
    precedent = i;
  }
  String r;
  bool ouvert = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (encoder[i]) {
      if (!ouvert) r += "=?utf-8?Q?";
      ouvert = true;
      r += formes[i];
    } else {
      if (ouvert) r += "?=";
      ouvert = false;
      r += runs[i];
    }
  }
  if (ouvert) r += "?=";
  return r;
}

String Base64Flux(std::span<const std::uint8_t> octets) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  String r;
  // 54 bytes make 72 characters plus CR LF, hence 74 per full line; the 80 covers the last partial
  // line.
  r.reserve(octets.size() / 54 * 74 + 80);
  std::size_t colonne = 0;
  const auto ajouter = [&](char c) {
    r += c;
    if (++colonne == 72) {
      r += "\r\n";
      colonne = 0;
    }
  };
  std::size_t i = 0;
  for (; i + 3 <= octets.size(); i += 3) {
    const std::uint32_t v = std::uint32_t(octets[i]) << 16 | std::uint32_t(octets[i + 1]) << 8 | octets[i + 2];
    ajouter(kAlphabet[v >> 18]);
    ajouter(kAlphabet[(v >> 12) & 63]);
    ajouter(kAlphabet[(v >> 6) & 63]);
    ajouter(kAlphabet[v & 63]);
  }
  // One or two bytes are left: they are padded with zero bits, and "=" fills the missing
  // characters. "M" gives "TQ==" and "Ma" gives "TWE=".
  if (i < octets.size()) {
    const std::uint32_t v = std::uint32_t(octets[i]) << 16 | (i + 1 < octets.size() ? std::uint32_t(octets[i + 1]) << 8 : 0);
    ajouter(kAlphabet[v >> 18]);
    ajouter(kAlphabet[(v >> 12) & 63]);
    ajouter(i + 1 < octets.size() ? kAlphabet[(v >> 6) & 63] : '=');
    ajouter('=');
  }
  // A last line of exactly 72 characters already got its CR LF and reset the column, so no empty
  // line is added.
  if (colonne != 0) r += "\r\n";
  return r;
}

String DateRfc822(TDateTime date) {
  static const char* kJours[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const TDateHeureDecodee d = DecoderDateHeure(date);
  std::tm t{};
  t.tm_year = d.Annee - 1900;
  t.tm_mon = d.Mois - 1;
  t.tm_mday = d.Jour;
  t.tm_hour = d.Heure;
  t.tm_min = d.Minute;
  t.tm_sec = d.Seconde;
  // -1 lets mktime decide whether summer time applies at that date, which sets the offset read
  // below.
  t.tm_isdst = -1;
  std::mktime(&t);  // the weekday and the zone's offset at that date
  const long decalage = t.tm_gmtoff / 60;
  // The sign is taken apart before dividing, so that hours and minutes are both positive: an
  // offset of -210 minutes is written "-0330".
  const long absolu = decalage < 0 ? -decalage : decalage;
  return Format("%s, %d %s %.4d %.2d:%.2d:%.2d %s%.2d%.2d",
                {kJours[(t.tm_wday + 7) % 7], d.Jour, kMois[d.Mois - 1], d.Annee, d.Heure, d.Minute, d.Seconde,
                 decalage < 0 ? "-" : "+", int(absolu / 60), int(absolu % 60)});
}

// 998 is the longest line the mail standard allows, its CR LF not counted. PreparerEnvoi refuses
// HTML with bytes above 127, so text for DefinirCorpsHtml should come through here.
String HtmlPourCourrier(const String& texte) {
  TFragmentSgml fragment(TEntitesHtml::ParDefaut());
  fragment.SetChaine(CP_ACP, texte);
  return CouperLignes(fragment.GetChaine(CP_US_ASCII), 998, RC_CRLF);
}
