#pragma once
// The start of the window layers: what must hold before anything of the
// server starts (a display, a readable screen configuration, the face's
// files), and the QApplication made as every window expects it: Qt's screen
// scaling off, Fusion with the project's palette, the project's face, the
// application's own animations off. Machine-wide settings are never written.
#include <QApplication>

#include <memory>

#include "platform/rtl/Chaine.h"

// Empty when a window can open, else the one line that says why not. The
// platform is QT_QPA_PLATFORM's (X11 by default): X11 needs DISPLAY and, for
// a local display, its socket; the offscreen platform needs nothing, but a
// screen configuration it names must exist and hold a list of screens.
String VerifierAffichage();

// Makes the application (argc stays referenced by Qt: give a lasting one).
// On failure answers null and the line in `erreur`.
std::unique_ptr<QApplication> CreerApplicationFenetre(int& argc, char** argv, String& erreur);

// The application of a program that draws off any screen (the benchmarks):
// no display is used and the offscreen platform is taken unless
// QT_QPA_PLATFORM names another; Qt gets the program's name alone. On failure
// the line goes to standard error and null is answered.
std::unique_ptr<QApplication> CreerApplicationHorsEcran(char* programme);
