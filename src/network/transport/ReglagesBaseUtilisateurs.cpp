/*
 * Keeps the one copy of the settings in a function-local static built at first use; readers get a
 * reference, so they see later definitions.
 */
#include "network/transport/ReglagesBaseUtilisateurs.h"

TReglagesBaseUtilisateurs::TReglagesBaseUtilisateurs() : MarqueurMotDePasseVide("@pelumaqè52#"_cp) {}

namespace {

TReglagesBaseUtilisateurs& Reglages() {
  static TReglagesBaseUtilisateurs reglages;
  return reglages;
}

}  // namespace

const TReglagesBaseUtilisateurs& ReglagesBaseUtilisateurs() { return Reglages(); }
void DefinirReglagesBaseUtilisateurs(const TReglagesBaseUtilisateurs& reglages) { Reglages() = reglages; }
