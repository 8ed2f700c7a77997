/*
 * Checks and completes a time typed in five characters, recognises one left blank, and turns hours
 * and minutes into a fraction of a day. ValiderHeure refuses an entirely blank time, which
 * HeureVide accepts.
 */
#include "kernel/values/CustomTime.h"

#include "platform/rtl/Exceptions.h"

namespace {

bool Chiffre(char c) { return c >= '0' && c <= '9'; }
char Minuscule(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool TCustomTime::ValiderHeure(String& t, char separateur) {
  if (t.size() != 5) return false;
  if (Minuscule(t[2]) != Minuscule(separateur)) return false;
  if (t[0] == ' ' && t[1] == ' ' && t[3] == ' ' && t[4] == ' ') return false;
  // A digit typed alone in the tens place is taken as the units: "7 :30" becomes " 7:30", and the
  // tens place stays blank.
  if (Chiffre(t[0]) && t[1] == ' ') {
    t[1] = t[0];
    t[0] = ' ';
  } else if (t[0] != '0' && t[0] != '1' && t[0] != '2' && t[0] != ' ') {
    // An hour of 30 or more is not a time of day.
    return false;
  }
  if (t[1] == ' ') {
    t[1] = '0';
  } else if (!Chiffre(t[1]) || (t[0] == '2' && t[1] > '3')) {
    return false;
  }
  if (t[3] == ' ') {
    t[3] = '0';
  } else if (t[3] < '0' || t[3] > '5') {
    return false;
  }
  if (t[4] == ' ') {
    t[4] = '0';
  } else if (!Chiffre(t[4])) {
    return false;
  }
  return true;
}

bool TCustomTime::HeureVide(String& texte) {
  // Position 2 holds the separator and is not looked at.
  for (std::size_t i = 0; i < texte.size(); ++i)
    if (i != 2 && texte[i] != ' ') return false;
  texte.clear();
  return true;
}

double TCustomTime::EncoderHeure(std::uint16_t heure, std::uint16_t minute) {
  if (heure >= 24) return 1.0;
  if (minute > 59) throw EConvertError("Invalid argument to time encode");
  // A day has 1440 minutes: 6 h 30 gives 390 / 1440, about 0.2708.
  return (heure * 60.0 + minute) / 1440.0;
}
