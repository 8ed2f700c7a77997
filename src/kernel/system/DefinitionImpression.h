#pragma once
// The empty base of print definitions: this server prints nothing, so the
// application's print definition is this class itself.
#include <cstdint>

#include "kernel/objects/Objet.h"

class TDefinitionImpression : public TObject {
  VR_CLASSE(TDefinitionImpression, TObject)
  TDefinitionImpression() = default;

  virtual void Initialiser() {}
  virtual std::int32_t NombrePages() { return 0; }
  virtual std::int32_t NombreCopies() { return 0; }
  virtual std::int32_t Imprimer(void* canevas, std::int32_t page, std::int32_t options) {
    (void)canevas, (void)page, (void)options;
    return 0;
  }
};
