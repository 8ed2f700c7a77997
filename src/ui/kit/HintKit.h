#pragma once
// The kit's hint module: the application's hint (a text shown at a point
// of the screen, then cancelled), behind a hook that the skinned layer's
// hint manager replaces, a plain tooltip until then; and the cut-text hint
// that shows a list cell's whole text only when it does not fit.
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <set>

#include "platform/rtl/Chaine.h"

class QWidget;
class TZytStringList;
class TZytCustomList;

// (text, screen point, widget that asks) shows; an empty text cancels.
using THookHintApplication = std::function<void(const QString& texte, QPoint ecran, QWidget* source)>;
extern THookHintApplication HookHintApplication;
void ActiverHintApplication(const QString& texte, QPoint ecran, QWidget* source);
void AnnulerHintApplication();

// (list, display position from 1, data row from 1, column name out): puts
// the cell's whole text into the list's Hint.
using TTexteCellule = std::function<void(TZytStringList& List, std::int32_t Position, std::int32_t LigneDonnee,
                                         String& Nom)>;
// For a mouse-move handler of a list: the data row under the pointer while
// its hint shows (or is kept), else 0. Positions in `Toujours` show their
// hint even when the text fits.
std::int32_t HintCelluleTronquee(TZytStringList& Liste, Qt::KeyboardModifiers Shift, int X, int Y,
                                 const TTexteCellule& TexteCellule, const std::set<int>& Toujours);
// The last hinted cell (position, data row), (0, 0) when none.
std::pair<std::int32_t, std::int32_t> DerniereCelluleHint();

void DemarrerModuleHint();
