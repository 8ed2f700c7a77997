#pragma once
#include <span>

#include "kernel/objects/Modules.h"

// The table modules, in the order of their kinds, and last the interfaces
// between them; started after the planning base's.
std::span<const TModule> ModulesPlanningTables();

// The whole planning layer starts through InstallerModulesPlanning
// (planning/entities/ModulesPlanningEntites.h).
