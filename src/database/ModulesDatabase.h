#pragma once
#include <span>

#include "kernel/objects/Modules.h"

// The modules of the database layer, lowest first; started after the kernel's.
std::span<const TModule> ModulesDatabase();
