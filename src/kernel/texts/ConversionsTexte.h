#pragma once
// Text conversions shared by the translation layer, the web publication and
// the mail: line-break forms, wrapping, numbers and Booleans as text.
#include <cstdint>

#include "platform/rtl/Chaine.h"

// Line-break kinds.
inline constexpr std::uint8_t RC_CRLF = 0;
inline constexpr std::uint8_t RC_LF = 1;
inline constexpr std::uint8_t RC_CR = 2;
inline constexpr std::uint8_t RC_HTML = 3;         // "<BR/>"
inline constexpr std::uint8_t RC_ANTISLASH_N = 4;  // a backslash and the letter n

// The text with every line break (CR LF, CR or LF) in the form of the kind;
// an unknown kind leaves the text as it is.
String ConvertirRetoursChariot(const String& texte, std::uint8_t genre);

// The text wrapped at the width with the kind's break: a line longer than the
// width is cut after its last blank within the width (the blank ends the
// line), or at the width when it has none; existing breaks of the kind are
// kept and each line between them is wrapped. A width below 1 or an unknown
// kind leaves the text as it is.
String CouperLignes(const String& texte, std::int32_t largeur, std::uint8_t genre);

class TMethodesConversionChaine {
 public:
  TMethodesConversionChaine() = delete;

  // Decimal text of the value, left-padded with "0" to the length.
  static String CardinalEnChaine(std::uint32_t valeur, std::int32_t longueur);
  // The same text as CardinalEnChaine: a negative value prints as its unsigned 32-bit value.
  static String EntierEnChaine(std::int32_t valeur, std::int32_t longueur);
  static String BooleenEnChaine(bool valeur);
  // Decimal, or hexadecimal after "$" or "0x", with an optional sign and
  // leading blanks; 0 when the text is not a 32-bit integer.
  static std::int32_t ChaineEnEntier(const String& texte);
  // The part of the source before the first separator; the source keeps what
  // follows it, or becomes empty when the separator does not occur. An empty
  // separator answers the whole source and leaves it.
  static String Decouper(String& source, const String& separateur);
};

// A connection's login status (one byte on the wire).
enum TypeStatutConnection : std::uint8_t {
  AutoriseModif = 0,
  AutoriseModifRestreinte = 1,
  AutoriseConsult = 2,
  DemandeModif = 3,
  DemandeModifRestreinte = 4,
  DemandeConsult = 5,
  NonAutorise = 6,
  DemandeInvite = 7,
  DemandeAdmin = 8,
  DemandeAutomatique = 9,
};

// The dictionary key of a status's text (low 7 bits of the status).
String CleStatutConnection(std::uint8_t statut);
// The translated text of a status: its key through the translation routine.
String StatutConnectionEnChaine(std::uint8_t statut);

// The translation layer sits above this one and installs its routine when it
// starts (key, code page -> text); until then every key gives the empty text,
// as a key missing from the dictionary does.
using TRoutineTraduction = String (*)(const String& cle, std::int32_t pageDeCode);
void DefinirRoutineTraduction(TRoutineTraduction routine);
