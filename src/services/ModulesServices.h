#pragma once
// The modules of the server's services, started after the planning layer:
// the automatic export put in place for the main window's timer.
#include <span>

#include "kernel/objects/Modules.h"

std::span<const TModule> ModulesServices();

// The one order in which the server program and its test servers start
// everything above the network layer: the planning layer, then the
// services.
void InstallerModulesServeur(TExecuteurModules& modules);
