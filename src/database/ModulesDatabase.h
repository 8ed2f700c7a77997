#pragma once
#include <span>

#include "kernel/Modules.h"

// The modules of the database layer, lowest first; started after the kernel's.
std::span<const TModule> ModulesDatabase();
