#pragma once
#include "kernel/Temporaire.h"
