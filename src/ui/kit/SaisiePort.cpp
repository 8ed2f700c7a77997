/*
 * Runs a text entry for a port in a list cell or in a rectangle of a control, then judges what was
 * typed. Both public entries go through one routine, which strips the blanks, has the text
 * classified and shows a message for anything but a dynamic port. The classifier reads the text as
 * a whole number first and looks it up as a service name only when that fails. A registered port
 * still gives true, after its warning.
 */
#include "ui/kit/SaisiePort.h"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "kernel/system/Dialogues.h"
#include "platform/rtl/Format.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Saisies.h"

namespace {

constexpr std::int32_t kLongueurMaxPort = 30;

// A whole number, with its sign; false for anything else.
bool EntierComplet(const String& texte, std::int64_t& valeur) {
  // An empty text or a lone sign fails, and valeur is then left untouched. The cap further down
  // also keeps v * 10 plus a digit far inside 64 bits, however many digits come.
  std::size_t i = 0;
  bool negatif = false;
  if (i < texte.size() && (texte[i] == '-' || texte[i] == '+')) negatif = texte[i++] == '-';
  if (i == texte.size()) return false;
  std::int64_t v = 0;
  for (; i < texte.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(texte[i]))) return false;
    // Beyond any port: the exact value no longer matters.
    v = std::min<std::int64_t>(v * 10 + (texte[i] - '0'), 1'000'000'000);
  }
  valeur = negatif ? -v : v;
  return true;
}

bool ChercherService(const String& nom, const char* protocole, std::int32_t& port) {
  // The services database is read on the main thread only.
  const servent* service = ::getservbyname(nom.c_str(), protocole);
  if (!service) return false;
  // s_port is in network byte order: read without ntohs on a little-endian machine, port 80 would
  // come out as 20480.
  port = ntohs(static_cast<std::uint16_t>(service->s_port));
  return true;
}

bool SaisirPort(String& Texte, std::uint8_t Protocole, TZytCustomList* liste, std::int32_t colonne,
                std::int32_t ligne, QWidget* controle, QRect rect, TypeToucheDeValidation& Touche, bool AccepterNoms) {
  // sdMot lets five digits be typed, so 70000 gets through the field and is refused by the
  // classification instead.
  const std::int32_t type = AccepterNoms ? sdTexte : sdMot;
  const String protocole = Protocole == 0 ? "udp" : Protocole == 1 ? "tcp" : "";
  const std::int32_t numero = Protocole == 0 ? 17 : Protocole == 1 ? 6 : 0;
  const bool valide =
      liste ? SaisirTexteDansCellule(*liste, type, colonne, ligne, kLongueurMaxPort, true, true, &ValiderSurRetour,
                                     Touche, Texte)
            : SaisirTexteDansRect(*controle, type, rect, kLongueurMaxPort, true, true, false, &ValiderSurRetour, Touche,
                                  Texte);
  // A cancelled entry leaves Texte as it was. Past this point it holds the typed text, even when
  // the port is then refused.
  if (!valide) return false;
  Texte.erase(std::remove(Texte.begin(), Texte.end(), ' '), Texte.end());
  std::int32_t port = 0;
  const std::int32_t verdict = ClassifierPort(Texte, protocole, numero, port);
  auto message = [](const char* cle, TVarRec valeur) {
    AfficherMessage(true, Format(DepuisQString(TexteCle(cle)), {valeur}), "", GenreMessageInformation, BoutonOk);
  };
  switch (verdict) {
    case kPortServiceNonTrouve:
      message("VclSaisiePortFormatServiceNonTrouve", std::string_view(Texte));
      return false;
    case kPortInvalide:
      message("VclSaisiePortFormatPortInvalide", port);
      return false;
    case kPortReserve:
      message("VclSaisiePortFormatPortReserve", port);
      return true;
    default:
      return true;
  }
}

}  // namespace

std::int32_t ClassifierPort(const String& texte, const String& protocole, std::int32_t numeroProtocole,
                            std::int32_t& port) {
  std::int64_t valeur = 0;
  if (EntierComplet(texte, valeur)) {
    port = std::int32_t(std::clamp<std::int64_t>(valeur, -1'000'000'000, 1'000'000'000));
  } else {
    // A null protocol makes getservbyname match any protocol. When no lookup succeeds, port keeps
    // the value the caller gave it.
    bool trouve = ChercherService(texte, protocole.empty() ? nullptr : protocole.c_str(), port);
    if (!trouve && numeroProtocole != 0) trouve = ChercherService(texte, std::to_string(numeroProtocole).c_str(), port);
    if (!trouve) return kPortServiceNonTrouve;
  }
  // Ports found by name pass the same test as typed numbers: 80 gives kPortReserve, 50000 gives
  // kPortAccepte, and 0, -5 or 70000 fall through to kPortInvalide.
  if (port >= 1 && port <= 49151) return kPortReserve;
  if (port >= 49152 && port <= 65535) return kPortAccepte;
  return kPortInvalide;
}

bool SaisirPortDansCellule(String& Texte, std::uint8_t Protocole, TZytCustomList& List, std::int32_t Colonne,
                           std::int32_t Ligne, TypeToucheDeValidation& Touche, bool AccepterNoms) {
  return SaisirPort(Texte, Protocole, &List, Colonne, Ligne, nullptr, QRect(), Touche, AccepterNoms);
}

bool SaisirPortDansRect(String& Texte, std::uint8_t Protocole, QWidget& Controle, QRect Rect,
                        TypeToucheDeValidation& Touche, bool AccepterNoms) {
  return SaisirPort(Texte, Protocole, nullptr, 0, 0, &Controle, Rect, Touche, AccepterNoms);
}
