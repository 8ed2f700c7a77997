#pragma once
// Mails written as MIME text by the system itself: one MIME part (headers,
// a body or child parts, a boundary), and the HTML mail with its
// attachments, envelope headers and recipient lists, which hands its
// finished text to the SMTP client.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/DateHeure.h"

class TErreur;
class TClientSmtp;

class TObjetMime {
 public:
  TObjetMime(const String& typeContenu, const String& encodage);
  virtual ~TObjetMime();
  TObjetMime(const TObjetMime&) = delete;
  TObjetMime& operator=(const TObjetMime&) = delete;

  TObjetMime* AjouterPartie(const String& typeContenu, const String& encodage);
  TObjetMime* Partie(std::size_t indice) const { return Parties[indice].get(); }
  // The part as MIME text; `entetesSupplementaires` may be null.
  virtual void Ecrire(const std::vector<String>* entetesSupplementaires, bool avecVersion, String& texte) const;

  std::vector<String> Entetes;
  String Corps;
  std::vector<std::unique_ptr<TObjetMime>> Parties;
  String Frontiere;
  bool Transparent = false;
};

class TCourrierHtml : public TObjetMime {
 public:
  explicit TCourrierHtml(const String& frontiere);

  std::vector<String>& Destinataires(std::size_t indice) { return destinataires_[indice]; }
  TObjetMime* PartieCorps() const { return Partie(0); }
  TObjetMime* PartieHtml() const { return Partie(0)->Partie(0); }
  // The HTML as it goes out: US-ASCII only (HtmlPourCourrier gives it so).
  void DefinirCorpsHtml(const String& texte) { PartieHtml()->Corps = texte; }
  // The bytes in base64 under the name; an empty span gives an empty body.
  TObjetMime* AjouterPieceJointe(std::span<const std::uint8_t> octets, const String& nom);
  // The envelope headers, the text and the recipients handed to the client.
  // A header value holding CR, LF or NUL, an address that is not
  // local@domain, or a byte above 127 in the 7bit HTML part answers an
  // error and leaves the client as it was.
  virtual TErreur* PreparerEnvoi(TClientSmtp& client);

  String Sujet;
  String XMailer;
  String MessageId;
  TDateTime DateEnvoi = 0;

 private:
  std::array<std::vector<String>, 3> destinataires_;
};

String ExtensionFichier(const String& nom);
String TypeMimeExtension(const String& extension);
String EncoderMotsEntete(const String& ligne);
String EncoderQ(std::string_view octets);
// In lines of 72 characters, each followed by CR LF.
String Base64Flux(std::span<const std::uint8_t> octets);
// "Thu, 17 Dec 2026 23:30:05 +0100": the date in the RFC 822 form, read as
// the local time of this machine.
String DateRfc822(TDateTime date);
// A 1252 text made ready for a 7bit HTML part: US-ASCII with HTML character
// entities for the other characters, lines cut at their ends to at most 998
// characters.
String HtmlPourCourrier(const String& texte);
