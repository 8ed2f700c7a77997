#pragma once
// Objects made only to be handed back to a caller are made temporary: the
// collector frees them the next time the loop finds its queue empty, unless
// they are freed earlier or made permanent.
#include "kernel/objects/Objet.h"

class TObjetTemporaire : public TObjetInterfacable {
  VR_CLASSE(TObjetTemporaire, TObjetInterfacable)
  explicit TObjetTemporaire(bool temporaire = false, IInterface* controleur = nullptr);
  // Takes the object back from the collector.
  ~TObjetTemporaire() override;

  void RendreTemporaire();
  // The collector lets go of it; its holder frees it.
  void RendrePermanent();
  bool EstTemporaire();

  // True once the collector has begun to free the object, so that a container
  // freed by the collector can be told apart from one still in use.
  bool EnDestruction = false;
};
