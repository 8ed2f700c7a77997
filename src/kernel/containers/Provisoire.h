#pragma once
// The temporary object of the collector's module.
#include "kernel/Temporaire.h"
