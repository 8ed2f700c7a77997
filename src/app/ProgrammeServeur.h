#pragma once
// The server program's life, from the command line to its exit status, so
// that a program that adds table modules runs exactly the same road:
// it starts the modules (kernel, database, network, then the planning layer
// through the routine given, whose table modules register their executors
// in the planning context when they start), and either stores the service's
// password or serves until SIGINT or SIGTERM. See main.cpp for the command
// line.
#include "kernel/objects/Modules.h"

// The exit status: 0 once served and stopped by a signal or once the
// password is stored; 1 when something failed; 2 for an unknown option.
using TInstallationModulesPlanning = void (*)(TExecuteurModules& modules);
int ExecuterProgrammeServeur(int argc, char** argv, TInstallationModulesPlanning installerPlanning);
