#pragma once
// The modules of the server program's own units, started after every
// layer's: the kernel of the application, the main window's unit and the
// global data module's unit, each handing its start and exit to the module
// trace routine.
#include <span>

#include "kernel/objects/Modules.h"

std::span<const TModule> ModulesApplication();
