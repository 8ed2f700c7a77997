#pragma once
// The gallery: every screen a person should look at, built by name and
// rendered to PNG (scripts/ecrans). Each window layer registers its screens
// through one routine that the gallery program calls in order, so nothing
// depends on static initialisation.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"

using TFabriqueEcran = std::function<std::unique_ptr<QWidget>()>;

struct TEcranGalerie {
  String Nom;
  TFabriqueEcran Fabrique;
};

void EnregistrerEcran(const String& nom, TFabriqueEcran fabrique);
const std::vector<TEcranGalerie>& EcransGalerie();
// Renders every screen to <dossier>/<nom>.png, with "liste.txt" (a line a
// picture: name, layer, state, size), "index.html" (the pictures by layer)
// and "classes.txt" (a line a picture: its name, then the classes of every
// widget it shows); answers the lines of the screens that failed (empty when all were
// written). A screen that fails leaves the others' pictures in place.
std::vector<String> RendreGalerie(const String& dossier);
// Shows every screen as a real window on the display the program runs on
// (a private X server) and grabs the whole screen to <dossier>/<nom>.png,
// to see what the window system makes of shapes and stacking.
std::vector<String> CapturerGalerieReelle(const String& dossier);

// The screens of this layer: a rounded window, the password field, the text
// routine's flags, the pictures and the named cursors.
void EnregistrerEcransPlateformeUi();
