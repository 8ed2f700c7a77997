#pragma once
// The server program with its window: `VrServeur --fenetre`. The server
// starts exactly as headless (the road to the controller, the "PRET" line,
// the requests served) and a window opens; closing it ends the program as
// SIGTERM does. Without a display, or with anything else on the command
// line, it stops before anything starts with one line and status 2.
// Without the switch nothing of Qt starts (see main.cpp).

#include "app/ProgrammeServeur.h"

inline constexpr const char* kOptionFenetre = "--fenetre";

// Runs the server with its window; the exit status as the headless
// program's, and 2 when the window cannot open.
int ExecuterProgrammeFenetre(int argc, char** argv, TInstallationModulesPlanning installerPlanning);

// The program's loop under the window, from the window's show to its hide:
// the executor that ExecuterProgrammeFenetre gives the application. While it
// runs, a long base operation repaints the windows (and nothing else).
void ExecuterBoucleFenetre(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& serveur);
