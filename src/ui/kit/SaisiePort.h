#pragma once
// Port entry: an in-place text entry of a port, as a number or as a service
// name looked up in the system's services database, judged once entered: a
// dynamic port (49152 to 65535) silently, a registered one (1 to 49151)
// with a warning, anything else refused with a message. A name the
// database does not know is refused too, so that a caller never converts a
// text that is no port.
#include <QRect>

#include <cstdint>

#include "platform/rtl/Chaine.h"
#include "ui/kit/Liste.h"

class QWidget;

inline constexpr std::int32_t kPortAccepte = 0;
inline constexpr std::int32_t kPortServiceNonTrouve = 1;
inline constexpr std::int32_t kPortInvalide = 2;
inline constexpr std::int32_t kPortReserve = 3;

// (text, protocol name, protocol number, port out) -> verdict.
std::int32_t ClassifierPort(const String& texte, const String& protocole, std::int32_t numeroProtocole,
                            std::int32_t& port);

// Protocol: 0 UDP, 1 TCP, anything else none. True when the entry was
// validated and the port accepted; the text (blanks removed) is left in
// Texte, the key that ended the entry in Touche.
bool SaisirPortDansCellule(String& Texte, std::uint8_t Protocole, TZytCustomList& List, std::int32_t Colonne,
                           std::int32_t Ligne, TypeToucheDeValidation& Touche, bool AccepterNoms);
bool SaisirPortDansRect(String& Texte, std::uint8_t Protocole, QWidget& Controle, QRect Rect,
                        TypeToucheDeValidation& Touche, bool AccepterNoms);
