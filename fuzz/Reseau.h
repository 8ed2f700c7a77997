#pragma once
// What the targets over the network layer share: its modules, started once.
#include "Commun.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"

namespace fuzz {

// Starts the kernel's, the database's and the network's modules on the
// first call; they stay up for the run.
inline void DemarrerReseau() {
  static TExecuteurModules* const modules = [] {
    DemarrerModules();
    auto* m = new TExecuteurModules;  // never finalised: the run ends by exit
    m->Initialiser(ModulesDatabase());
    m->Initialiser(ModulesNetwork());
    return m;
  }();
  (void)modules;
}

}  // namespace fuzz
