#pragma once
// Small pieces of the kit that several screens share: the 16 EGA colours,
// the 28 named cursors registered under their numbers for the lists,
// placing a control to the right of another, and the entry state that the
// in-place entry query reads.
#include <QCursor>

#include <array>

#include "ui/kit/CouleursKit.h"

#include <QImage>

class QWidget;

// The picture with its transparent colour (the pictures' fuchsia by
// default) turned into transparency, as the forms show their pictures.
QImage ImageTransparente(const QImage& image, TColor transparente = clFuchsia);

// Black, navy, green, aqua, red, purple, maroon, silver, grey, blue, lime,
// light aqua, light red, fuchsia, yellow, white (0x00BBGGRR).
extern const std::array<TColor, 16> CouleursEGA;

// The first call registers the 28 cursors under their numbers (1 to 28);
// every call counts one user more. Releasing counts one less; the cursors
// stay registered.
void ChargerCurseursNommes();
void LibererCurseursNommes();
int UtilisateursCurseursNommes();
// How many times the cursors were loaded in this process (once).
int ChargementsCurseursNommes();
// The cursor registered under the number; the arrow when none is.
QCursor CurseurEcran(int numero);
bool CurseurEcranEnregistre(int numero);

// The control's left: the offset, plus the reference control's left and
// width when there is one.
void PlacerADroiteDe(QWidget& controle, const QWidget* reference, int decalage);

// The entry state of the plain entry field, which nothing in this system
// sets: the query answers false.
extern bool SaisieVCLEditEnCours;
extern QWidget* ControleVCLEditCourant;
bool EditionVCLEditEnCours();
