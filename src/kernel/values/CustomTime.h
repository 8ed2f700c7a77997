#pragma once
// Times of day as typed in a five-character edit ("hh:mm", a blank standing
// for a digit not typed yet), and their encoding as a fraction of a day.
#include <cstdint>

#include "platform/rtl/Chaine.h"

class TCustomTime {
 public:
  // True when the text is a valid time; blanks are completed in place, and the
  // completions stay even when a later check fails.
  static bool ValiderHeure(String& texte, char separateur);
  // True when no digit was typed; the text is then emptied.
  static bool HeureVide(String& texte);
  // 24 h or more is the end of the day (1.0); a minute above 59 raises EConvertError.
  static double EncoderHeure(std::uint16_t heure, std::uint16_t minute);
};
