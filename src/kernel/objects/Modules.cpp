/*
 * Starts modules in table order and remembers each by address, so that Finaliser can undo them
 * last first; trace texts go to one optional listener.
 */
#include "kernel/objects/Modules.h"

#include <algorithm>

namespace {
TEcouteurTracerModule g_ecouteur = nullptr;
}

void TracerModule(const String& texte) {
  if (g_ecouteur) g_ecouteur(texte);
}

void DefinirEcouteurTracerModule(TEcouteurTracerModule ecouteur) { g_ecouteur = ecouteur; }

void TExecuteurModules::Initialiser(std::span<const TModule> modules) {
  for (const TModule& m : modules) {
    if (std::find(initialises_.begin(), initialises_.end(), &m) != initialises_.end()) continue;
    if (m.TraceInitialisation) TracerModule("Initialisation du module " + String(m.Nom) + ".");
    if (m.Initialiser) m.Initialiser();
    // Recorded only once start-up returns, so a module whose Initialiser throws is not finalised.
    initialises_.push_back(&m);
  }
}

void TExecuteurModules::Finaliser() {
  while (!initialises_.empty()) {
    const TModule* m = initialises_.back();
    // Popped before the exit runs, so no later pass meets it again.
    initialises_.pop_back();
    if (m->TraceFinalisation) TracerModule("Finalisation du module " + String(m->Nom) + ".");
    if (m->Finaliser) m->Finaliser();
  }
}
