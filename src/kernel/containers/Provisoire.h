#pragma once
// Stand-in for the temporary object until the collector lands: same name and
// constructor, never handed to a collector.

#include "kernel/Objet.h"

class TObjetTemporaire : public TObjetInterfacable {
 public:
  explicit TObjetTemporaire(bool /*temporaire*/ = false, IInterface* controleur = nullptr)
      : TObjetInterfacable(controleur) {}
  explicit TObjetTemporaire(TVierge v) : TObjetInterfacable(v) {}
  static const TClass& Classe() { static const TClass c("TObjetTemporaire", &TObjetInterfacable::Classe(), nullptr, {}); return c; }
  const TClass& ClassType() const override { return Classe(); }
};

