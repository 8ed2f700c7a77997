/*
 * Holds one unowned pointer to the context in force, null standing for the process's own.
 */
#include "network/sessions/ContexteRequete.h"

namespace {

TContexteRequete& ContexteProcessus() {
  static TContexteRequete contexte;
  return contexte;
}

TContexteRequete* enVigueur = nullptr;

}  // namespace

TContexteRequete& ContexteRequete() { return enVigueur ? *enVigueur : ContexteProcessus(); }

void DefinirContexteRequete(TContexteRequete* contexte) {
  // TContexteRequeteLocal may hand back the process's own address.
  enVigueur = contexte == &ContexteProcessus() ? nullptr : contexte;
}
