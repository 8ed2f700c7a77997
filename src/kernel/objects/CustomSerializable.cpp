/*
 * Supplies the empty base steps of self-serialising objects and the creation of mode instances.
 */
#include "kernel/objects/CustomSerializable.h"

VR_CLASSE_IMPL(TCustomSerializable, VR_INTERFACE(TCustomSerializable, ISerializable),
               VR_INTERFACE(TCustomSerializable, IObjetSerializable))
VR_CLASSE_IMPL(TCustomFormatSerialisation)

void TCustomSerializable::Ecrire(IFormatter&, const TClass*) {}
// Having a body here lets descendants call the inherited operation unconditionally.
void TCustomSerializable::Lire(IFormatter&, const TClass*) {}

std::unique_ptr<TCustomFormatSerialisation> TCustomFormatSerialisation::Instance(const TClass& mode) {
  // This test must come first: the static_cast below checks nothing and relies on the class
  // descending from TCustomFormatSerialisation.
  if (!mode.InheritsFrom(Classe())) return nullptr;
  return std::unique_ptr<TCustomFormatSerialisation>(static_cast<TCustomFormatSerialisation*>(mode.CreerVierge()));
}
