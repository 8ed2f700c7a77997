#pragma once
#include <span>

#include "kernel/objects/Modules.h"

// The modules of the planning base, lowest first; started after the network layer's.
std::span<const TModule> ModulesPlanningBase();
