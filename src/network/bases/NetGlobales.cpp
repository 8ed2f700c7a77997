#include "network/bases/NetGlobales.h"

namespace {
TGlobalesBase globales;
}

TGlobalesBase& GlobalesBase() { return globales; }

void ReinitialiserGlobalesBase() { globales = TGlobalesBase{}; }
