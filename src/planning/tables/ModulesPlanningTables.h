#pragma once
#include <span>

#include "kernel/objects/Modules.h"

// The table modules, in the order of their kinds, and last the interfaces
// between them; started after the planning base's.
std::span<const TModule> ModulesPlanningTables();

// The one order in which the program, its fuzz targets and its tests start
// the planning layer: the planning base's modules, then the tables', whose
// last one plugs what each table asks of the others. The layers below
// (kernel, database, network) are started first by the caller.
void InstallerModulesPlanning(TExecuteurModules& modules);
