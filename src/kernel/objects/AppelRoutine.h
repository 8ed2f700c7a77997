#pragma once
// Turns a plain routine of one argument into an event handler, and the two
// ready-made routines that walks and other callbacks take.
#include <cstdint>
#include <functional>

#include "kernel/objects/Objet.h"

class TAppelRoutine : public TObject {
  VR_CLASSE(TAppelRoutine, TObject)
  using TypeRoutine = void (*)(TObject* emetteur);

  explicit TAppelRoutine(TypeRoutine routine) : routine_(routine) {}
  // The handler to put in an event property: it calls Appeler on this wrapper,
  // which must outlive it.
  std::function<void(TObject*)> Methode() {
    return [this](TObject* emetteur) { Appeler(emetteur); };
  }
  void Appeler(TObject* emetteur) {
    if (routine_) routine_(emetteur);
  }

 private:
  TypeRoutine routine_ = nullptr;
};

// Answers True whatever it is given.
bool RoutineToujoursVraie(void* argument = nullptr);
// Adds 1 to the 32-bit counter at the address and answers False, so that a
// walk goes on.
bool RoutineCompter(void* compteur);
