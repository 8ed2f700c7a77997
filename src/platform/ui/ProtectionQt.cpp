/*
 * Runs a routine so that its exceptions stop here: each becomes one text, given to the current
 * loop's reporter or, without a loop, to standard error as UTF-8.
 */
#include "platform/ui/ProtectionQt.h"

#include <cstdio>
#include <exception>

#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Exceptions.h"

void RapporterExceptionQt(const String& texte) {
  if (TBoucleMessages* boucle = BoucleCourante()) {
    boucle->Rapporter(texte);
    return;
  }
  std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
}

bool ProtegerQt(const std::function<void()>& routine) {
  String texte;
  try {
    routine();
    return true;
  } catch (const Exception& e) {
    texte = e.Message;
  } catch (const std::exception& e) {
    texte = e.what();
  } catch (...) {
    texte = "Exception inconnue";
  }
  // Reached only after an exception; a success has already returned.
  try {
    RapporterExceptionQt(texte);
  } catch (...) {
    // A failing reporter must not take the window down either.
  }
  return false;
}
