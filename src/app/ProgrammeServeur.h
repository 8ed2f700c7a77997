#pragma once
// The server program's life, from the command line to its exit status, so
// that a program that adds table modules runs exactly the same road:
// it starts the modules (kernel, database, network, then the planning layer
// through the routine given, whose table modules register their executors
// in the planning context when they start, then the application's own), and
// either stores the service's password or runs the application object until
// SIGINT or SIGTERM. See main.cpp for the command
// line.
#include <functional>

#include "kernel/objects/Modules.h"

class TFormServeurPrincipalNouveau;
class TBoucleMessages;

// Runs the loop in place of its own Executer, once the application has made
// its main window and set out on its road, and answers when the loop has
// ended (the window's loop does so: see app/window). The application's
// termination follows, as after its own loop.
using TExecuteurBoucle = std::function<void(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& fiche)>;

// The exit status: 0 once served and stopped by a signal or once the
// password is stored; 1 when something failed; 2 for an unknown option.
using TInstallationModulesPlanning = void (*)(TExecuteurModules& modules);
int ExecuterProgrammeServeur(int argc, char** argv, TInstallationModulesPlanning installerPlanning,
                             const TExecuteurBoucle& executeur = {});
