#pragma once
#include <span>

#include "kernel/objects/Modules.h"

// The table modules, in the order of their kinds; started after the planning base's.
std::span<const TModule> ModulesPlanningTables();
