#pragma once
#include <span>

#include "kernel/objects/Modules.h"

// The modules of the network layer, lowest first; started after the database's.
std::span<const TModule> ModulesNetwork();
