/*
 * Defines two ready-made callbacks: one accepts everything, the other counts calls.
 */
#include "kernel/objects/AppelRoutine.h"

VR_CLASSE_IMPL(TAppelRoutine)

bool RoutineToujoursVraie(void*) { return true; }

bool RoutineCompter(void* compteur) {
  *static_cast<std::int32_t*>(compteur) += 1;
  return false;
}
