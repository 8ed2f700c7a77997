#pragma once
// The pictures and the named cursors of the screens, by name: PNG pictures
// of the project's own under data/images, compiled in, looked up without
// regard to case. The pictures are drawn flat in the seven tones of the
// reference colour set plus white, black and the transparent fuchsia
// (FF00FF), so that recolouring maps them exactly. A missing name gives a
// 2 x 2 picture and one line in the window layers' log, never an error.
#include <QCursor>
#include <QImage>
#include <QStringList>

#include "platform/rtl/Chaine.h"

// The picture (32-bit), or the 2 x 2 picture when the name is missing.
QImage ChargerImage(const String& nom);
bool ImageExiste(const String& nom);
// Every picture name compiled in (file names without extension).
QStringList NomsImages();

// The 28 named cursors of the lists, by number (1 to 28) and by name.
inline constexpr int kNombreCurseursNommes = 28;
const char* NomCurseur(int numero);
QCursor CurseurNomme(int numero);
// Hides the pointer (an override cursor) until shown again; nests.
void MasquerPointeur();
void MontrerPointeur();
