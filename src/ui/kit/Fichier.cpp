/*
 * Each setter compares, stores, then calls its event if one is set, so a handler already reads the
 * new value.
 */
#include "ui/kit/Fichier.h"

TFichier::~TFichier() {
  // Cleared without events: nobody listens to a component that goes.
  OnCharge = nullptr;
  OnModifie = nullptr;
  OnNomFichier = nullptr;
  OnActivation = nullptr;
}

String TFichier::NormaliserRepertoire(const String& repertoire) {
  if (repertoire.empty() || repertoire == "/") return repertoire;
  if (repertoire.back() == '/') return repertoire.substr(0, repertoire.size() - 1);
  return repertoire;
}

void TFichier::SetNomFichier(const String& v) {
  if (v == nomFichier_) return;
  nomFichier_ = v;
  if (OnNomFichier) OnNomFichier(*this);
}

void TFichier::SetRepertoire(const String& v) {
  const String normal = NormaliserRepertoire(v);
  // Until a folder has been set, even an empty one is announced. After "/a", writing "/a/"
  // normalises to the same text and fires nothing.
  if (repertoirePropre_ && normal == repertoire_) return;
  repertoire_ = normal;
  repertoirePropre_ = true;
  if (OnNomFichier) OnNomFichier(*this);
}

void TFichier::SetCharge(bool v) {
  if (v == charge_) return;
  charge_ = v;
  if (OnCharge) OnCharge(*this);
  if (!v) SetModifie(false);
}

void TFichier::SetModifie(bool v) {
  if (v == modifie_) return;
  modifie_ = v;
  if (OnModifie) OnModifie(*this);
}

void TFichier::SetActive(bool v) {
  if (v == active_) return;
  active_ = v;
  if (OnActivation) OnActivation(*this, v ? 1 : 0);
}
