#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "kernel/objects/Modules.h"

// The table modules, in the order of their kinds, and last the interfaces
// between them; started after the planning base's.
std::span<const TModule> ModulesPlanningTables();

// A table module's exit, for this layer's modules and the entities': no
// executor of its commands left, the module freed.
void FinaliserModuleTable(std::uint8_t module, std::size_t genre);

// The whole planning layer starts through InstallerModulesPlanning
// (planning/entities/ModulesPlanningEntites.h).
