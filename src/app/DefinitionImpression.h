#pragma once
// The print definition of the application: made from the class the product
// class names, on the server's start-up, and kept until its end. The server
// prints nothing: its initialisation has nothing to set up.
#include "kernel/objects/Objet.h"

class TDefinitionImpression : public TObject {
  VR_CLASSE_DECLARER(TDefinitionImpression, TObject)
  TDefinitionImpression() = default;
  explicit TDefinitionImpression(TVierge v) : TObject(v) {}

  virtual void Initialiser() {}
};
