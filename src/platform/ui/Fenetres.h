#pragma once
// Conventions of the window layers (the kit, the skinned layer, the screens),
// and the few helpers they share.
//
// - A component of the screens is a QObject, a control a QWidget. Where the
//   owner is also the control's parent, Qt's parent owns it; where they differ
//   (a box owned by the application and shown on its own, a frame parented
//   into a box and given back), the owner keeps it in a TComposantsPossedes.
// - Screens are built in code, by a builder per class that places the
//   components at their bounds; a component's name is its objectName, so that
//   tests and the gallery find it; events are std::function members under
//   their names.
// - Nothing draws outside a paint event: what draws "at once" sets its state
//   and calls repaint() (synchronous), or paints an overlay the widget draws.
// - Every slot, event handler and painter runs its body through ProtegerQt.
// - Every timer is a TMinuterieBoucle on the server's loop; no QTimer outside
//   the bridge.
// - Messages that a screen posts to a window (the relayout message 1025 and
//   its siblings) are posted events (PosterMessageFenetre), handled in the
//   order they were posted.
// - Keys: one TClavierForme per form, before the focused control.
// - Top-level windows that draw their own outline are frameless, without a
//   drop shadow, on top where asked (DefinirFenetreDessinee); shapes are
//   masks (Regions.h). Enabled state is Qt's: a disabled widget disables its
//   descendants, and a child disabled on its own stays so when its parent
//   is enabled again.
// - Modal forms run a TBoucleModale; "disable every other window" is a
//   TFenetresDesactivees.
// - Monitors and work areas are QScreen's; the pointer, the window under a
//   point and the clipboard are Qt's.
#include <QEvent>

#include "platform/loop/BoucleMessages.h"

class QObject;
class QWidget;

// A window message posted to a widget; the widget handles it in event().
class TEvenementMessage : public QEvent {
 public:
  static QEvent::Type Type();
  TEvenementMessage(UINT msg, WPARAM wParam, LPARAM lParam)
      : QEvent(Type()), Msg(msg), WParam(wParam), LParam(lParam) {}
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};

// Posts the message; handled by Qt's loop after what was posted before it.
void PosterMessageFenetre(QObject* cible, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// A top-level window that draws its own outline: no frame, no drop shadow,
// on top of the others when asked.
void DefinirFenetreDessinee(QWidget& fenetre, bool auDessus);
