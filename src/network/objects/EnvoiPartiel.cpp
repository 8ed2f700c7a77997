/*
 * Keeps the flag of a partial sending, storing each new value before it calls the owner back.
 */
#include "network/objects/EnvoiPartiel.h"

VR_CLASSE_IMPL(TNetEnvoiPartiel)

TNetEnvoiPartiel::~TNetEnvoiPartiel() { SetActif(false); }

void TNetEnvoiPartiel::SetActif(bool valeur) {
  if (valeur == actif_) return;
  actif_ = valeur;
  if (!proprietaire_) return;
  if (valeur)
    proprietaire_->Debuter();
  else
    proprietaire_->Terminer();
}
