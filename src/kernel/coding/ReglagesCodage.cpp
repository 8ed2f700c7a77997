/*
 * Holds the process's single set of coding keys, created at first use and replaced only as a
 * whole, after the form of each key has been checked.
 */
#include "kernel/coding/ReglagesCodage.h"

#include <cstdlib>

#include "platform/rtl/Exceptions.h"

namespace {

TReglagesCodage& Reglages() {
  static TReglagesCodage reglages;
  return reglages;
}

bool QueChiffres(const String& t, std::size_t longueur) {
  if (t.size() != longueur) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

bool QueHexa(const String& t, std::size_t longueur) {
  if (t.size() != longueur) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

const TReglagesCodage& ReglagesCodage() { return Reglages(); }

void DefinirReglagesCodage(const TReglagesCodage& reglages) {
  if (!QueChiffres(reglages.CleCodage, 4) || !QueChiffres(reglages.CleLogin, 4))
    throw EConvertError("Une clé de codage doit compter quatre chiffres"_cp);
  if (!QueHexa(reglages.CleInternet, 17))
    throw EConvertError("La clé Internet doit compter dix-sept chiffres hexadécimaux"_cp);
  Reglages() = reglages;
}

void LireReglagesCodageEnvironnement() {
  // Starting from the current settings lets an unset variable keep its present key. The three are
  // then checked together, so one malformed variable also keeps the other two from taking effect.
  TReglagesCodage r = Reglages();
  if (const char* v = std::getenv("VR_CLE_CODAGE")) r.CleCodage = v;
  if (const char* v = std::getenv("VR_CLE_LOGIN")) r.CleLogin = v;
  if (const char* v = std::getenv("VR_CLE_INTERNET")) r.CleInternet = v;
  DefinirReglagesCodage(r);
}
