#pragma once
#include "kernel/objects/Modules.h"

// The runner of the test program's modules; a layer's tests start theirs on it.
TExecuteurModules& ModulesDeTest();
