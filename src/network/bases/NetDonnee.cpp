#include "network/bases/NetDonnee.h"

#include "network/bases/NetFichier.h"

VR_CLASSE_IMPL(TCustomNetDonnee)

TCustomNetDonnee::~TCustomNetDonnee() {
  if (Fichier) Fichier->RetirerDonnee(this);
}
