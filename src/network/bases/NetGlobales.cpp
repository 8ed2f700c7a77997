/*
 * Holds one process-wide object, handed out by reference; resetting it also drops the installed
 * provider.
 */
#include "network/bases/NetGlobales.h"

namespace {
TGlobalesBase globales;
}

TGlobalesBase& GlobalesBase() { return globales; }

void ReinitialiserGlobalesBase() { globales = TGlobalesBase{}; }

TNetBase* ObtenirNetBase(std::int32_t numero) {
  return globales.FournisseurNetBase ? globales.FournisseurNetBase(numero) : nullptr;
}
