/*
 * Flips an active flag and notifies the base on each real change; without a base the flag still
 * changes, silently.
 */
#include "network/bases/NetSessionDeTravail.h"

#include "network/bases/NetBase.h"

VR_CLASSE_IMPL(TNetSessionDeTravail, VR_INTERFACE(TNetSessionDeTravail, ISessionDeTravail))

TypeEventId EvenementSessionDeTravail = 0;

TNetSessionDeTravail::TNetSessionDeTravail(TNetBase* base) : base_(base) {}

void TNetSessionDeTravail::Debuter() {
  if (active_ || !PeutDebuter()) return;
  // Set before the notice goes out, so that a subscriber asking EstActive finds the new state.
  active_ = true;
  Annoncer();
}

void TNetSessionDeTravail::Terminer() {
  if (!active_) return;
  active_ = false;
  Annoncer();
}

void TNetSessionDeTravail::Annoncer() {
  if (base_) base_->Notifier(EvenementSessionDeTravail, this);
}

void InitialiserNetSessionDeTravail() { EvenementSessionDeTravail = TObjetAbonnant::NouvelEventId(); }
