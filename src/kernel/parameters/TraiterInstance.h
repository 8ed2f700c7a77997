#pragma once
// Visitors handed to the walks over sets of objects (trees, the referential):
// each is told every instance in turn; an answer True stops the walk. They are
// made temporary: the collector frees them.
#include "kernel/services/ObjetTemporaire.h"
#include "kernel/traces/Traceur.h"

class TCustomTraiterInstance : public TObjetTemporaire {
  VR_CLASSE(TCustomTraiterInstance, TObjetTemporaire)
  TCustomTraiterInstance() : TObjetTemporaire(true) {}
  virtual bool Traiter(TObject* instance);
};

// Gathers the traces of the instances that offer ITracable.
class TTracerInstance : public TCustomTraiterInstance {
  VR_CLASSE(TTracerInstance, TCustomTraiterInstance)
  TTracerInstance(bool detail, bool simple, TCustomTraceur* traceur)
      : Traceur(traceur), Detail(detail), Simple(simple) {}
  bool Traiter(TObject* instance) override;

  TCustomTraceur* Traceur = nullptr;
  bool Detail = false;
  bool Simple = false;
  String Texte;
};

class TCompterInstances : public TCustomTraiterInstance {
  VR_CLASSE(TCompterInstances, TCustomTraiterInstance)
  TCompterInstances() = default;
  bool Traiter(TObject* instance) override;
  std::int32_t Nombre = 0;
};

// Frees each instance it is given.
class TSupprimerInstances : public TCustomTraiterInstance {
  VR_CLASSE(TSupprimerInstances, TCustomTraiterInstance)
  TSupprimerInstances() = default;
  bool Traiter(TObject* instance) override;
};
