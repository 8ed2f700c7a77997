/*
 * Switches the test process to the French texts in the source tree.
 */
#include "AdministrationEssai.h"

namespace essai_administration {

bool ChargerFrancais() {
  return TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
}

}  // namespace essai_administration
