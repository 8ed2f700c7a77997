#include "network/bases/NetGlobales.h"

namespace {
TGlobalesBase globales;
}

TGlobalesBase& GlobalesBase() { return globales; }

void ReinitialiserGlobalesBase() { globales.Reinitialiser(); }

void TGlobalesBase::Reinitialiser() {
  NumeroBaseCourante = 0;
  LectureBaseInterrompue = false;
  MotifInterruptionLecture = 0;
  ChargementBaseEnCours = false;
  modeDiffusionGroupee_ = 0;
  ModeDiffusionGroupee = &modeDiffusionGroupee_;
}
