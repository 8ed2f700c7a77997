/*
 * Puts an object on the collector's list for the calling thread or takes it off; only
 * RendreTemporaire can start the collector.
 */
#include "kernel/services/ObjetTemporaire.h"

#include "kernel/services/RamasseMiettes.h"

VR_CLASSE_IMPL(TObjetTemporaire)

TObjetTemporaire::TObjetTemporaire(bool temporaire, IInterface* controleur) : TObjetInterfacable(controleur) {
  if (temporaire) RendreTemporaire();
}

TObjetTemporaire::~TObjetTemporaire() {
  EnDestruction = true;
  // Without this, the list would keep a pointer to a freed object.
  TSingletonRamasseMiettes::RetirerSiDemarre(this);
}

void TObjetTemporaire::RendreTemporaire() { TSingletonRamasseMiettes::Ajouter(this); }

void TObjetTemporaire::RendrePermanent() { TSingletonRamasseMiettes::RetirerSiDemarre(this); }

bool TObjetTemporaire::EstTemporaire() {
  return TSingletonRamasseMiettes::EstDemarre() && TSingletonRamasseMiettes::IndiceDe(this) >= 0;
}
