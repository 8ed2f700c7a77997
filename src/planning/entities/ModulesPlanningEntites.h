#pragma once
#include <span>

#include "kernel/objects/Modules.h"
#include "platform/rtl/Chaine.h"

// The modules of the planning entities, in the order of their kinds;
// started after the tables'.
std::span<const TModule> ModulesPlanningEntites();

// The one order in which the program, its fuzz targets and its tests start
// the planning layer: the planning base's modules, the tables' (whose last
// one plugs what each table asks of the others), then the entities'. The
// layers below (kernel, database, network) are started first by the caller.
void InstallerModulesPlanning(TExecuteurModules& modules);

// The line the debug log gets when a base below 4.0.3, read with the first
// preference option, is read without the course upgrade it would need.
String TexteSansMiseANiveauCours();
