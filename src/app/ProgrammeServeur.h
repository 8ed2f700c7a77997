#pragma once
// The server program's life, from the command line to its exit status, so
// that a program that adds table modules runs exactly the same road:
// it starts the modules (kernel, database, network, then the planning layer
// through the routine given, whose table modules register their executors
// in the planning context when they start), and either stores the service's
// password or serves until SIGINT or SIGTERM. See main.cpp for the command
// line.
#include <functional>

#include "kernel/objects/Modules.h"

class TApplicationServeur;
class TBoucleMessages;

// Runs the loop in place of its own Executer, once the application has set
// out on its road, and answers when the loop has ended (the window's loop
// does so: see app/window).
using TExecuteurBoucle = std::function<void(TBoucleMessages& boucle, TApplicationServeur& application)>;

// The exit status: 0 once served and stopped by a signal or once the
// password is stored; 1 when something failed; 2 for an unknown option.
using TInstallationModulesPlanning = void (*)(TExecuteurModules& modules);
int ExecuterProgrammeServeur(int argc, char** argv, TInstallationModulesPlanning installerPlanning,
                             const TExecuteurBoucle& executeur = {});
