#pragma once
// The server program's life, from the command line to its exit status, so
// that a program that adds table modules runs exactly the same road:
// it starts the modules (kernel, database, network, planning base, then the
// table modules given, each of which registers its executor in the planning
// context when it starts), and either stores the service's password or
// serves until SIGINT or SIGTERM. See main.cpp for the command line.
#include <span>

#include "kernel/objects/Modules.h"

// The exit status: 0 once served and stopped by a signal or once the
// password is stored; 1 when something failed; 2 for an unknown option.
int ExecuterProgrammeServeur(int argc, char** argv, std::span<const TModule> modulesTables);
