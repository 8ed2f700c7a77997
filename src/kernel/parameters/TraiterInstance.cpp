/*
 * Visitors that trace, count or delete the instance handed to them; each answers false, so none of
 * them stops the walk.
 */
#include "kernel/parameters/TraiterInstance.h"

VR_CLASSE_IMPL(TCustomTraiterInstance)
VR_CLASSE_IMPL(TTracerInstance)
VR_CLASSE_IMPL(TCompterInstances)
VR_CLASSE_IMPL(TSupprimerInstances)

bool TCustomTraiterInstance::Traiter(TObject*) { return false; }

bool TTracerInstance::Traiter(TObject* instance) {
  ITracable* t = Supports<ITracable>(instance);
  if (!t) return false;
  if (Simple) {
    if (!Texte.empty()) Texte += "\r\n";
    Texte += t->TexteTrace();
  } else {
    Texte += t->Tracer(Detail, Traceur);
  }
  return false;
}

bool TCompterInstances::Traiter(TObject*) {
  ++Nombre;
  return false;
}

bool TSupprimerInstances::Traiter(TObject* instance) {
  // The pointer is dead from here on, so the walk must not read the instance again.
  delete instance;
  return false;
}
