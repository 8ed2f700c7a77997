#pragma once
// The screens shown in the main window's displays. Each display of the
// workspace (a tab's "LISTE", "LST_UTIL"...) stands for one screen; the window
// makes that screen when the display becomes current, parented to its
// container and filling it, and frees it when another display is shown. A
// screen's module registers its maker under the tab's and the display's
// names; a display without a maker shows a placeholder with its caption.
//
// A screen may implement IEcranAffichage: the window then refreshes it when
// the server's state changes (users base, clients, planning) and asks it
// before the user leaves it (an in-place entry still running refuses).
#include <QWidget>

#include <functional>

#include "platform/rtl/Chaine.h"

class TFormServeurPrincipalNouveau;

class IEcranAffichage {
 public:
  virtual ~IEcranAffichage() = default;
  // The server's state changed: show it again (rows are re-found by number).
  virtual void ActualiserEcran() {}
  // False keeps the screen (and its display current): an entry is running.
  virtual bool PeutQuitterEcran() { return true; }
};

using TFabriqueEcranAffichage = std::function<QWidget*(QWidget* parent, TFormServeurPrincipalNouveau& forme)>;

// Replaces the maker of a display's screen; an empty maker removes it.
void EnregistrerEcranAffichage(const String& onglet, const String& affichage, TFabriqueEcranAffichage fabrique);
// The maker registered for the display, or an empty one.
TFabriqueEcranAffichage FabriqueEcranAffichage(const String& onglet, const String& affichage);
