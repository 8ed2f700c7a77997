#pragma once
// The system's popup menus and the edit menu of its text controls. The
// skinned popup takes its colours from the skin of the control it pops up
// on, at every popup. A popup opens without blocking: OnPopupClosed runs
// when the menu has closed.
#include <QFont>
#include <QMenu>
#include <QPointer>

#include <functional>

#include "platform/rtl/Chaine.h"
#include "platform/ui/Couleurs.h"

class TSVPopupMenu : public QMenu {
 public:
  explicit TSVPopupMenu(QWidget* proprietaire = nullptr);

  int MenuItemHeight = 21;
  int SeparatorHeight = 21;
  int BarWidth = 20;
  TColor BarColor;
  TColor Color = 0x008000;
  TColor EndGradientColor = 0x000000;
  TColor SeparatorColor = 0xFF0000;
  TColor CheckedColor = 0x000000;
  TColor SelectedBorderColor = 0xFF00FF;
  TColor SelectedColor = 0x0000FF;
  TColor SelectedFontColor = 0xFFFFFF;
  TColor FontColor = 0x000000;
  TColor BorderColor = 0x00FFFF;
  bool FlatMenu = true;
  String FontName = "Arial";
  int FontSize = 9;
  bool UseSystemFont = true;
  int RayonCourbure = 8;
  bool Degrade = true;
  bool PositionnementLikeBarMenu = false;
  QFont FontMenuTitre;
  std::function<void(TSVPopupMenu&)> OnInitBeforePopup, OnPopupClosed;

  // Opens the menu at the point (screen coordinates).
  virtual void Popup(const QPoint& point);
  virtual void PopupFerme();
  // An item with its routine (none: a title item); "-" a separator.
  QAction* AjouterItem(const String& legende, std::function<void()> routine = {});
};

class TSVSkinPopupMenu : public TSVPopupMenu {
 public:
  using TSVPopupMenu::TSVPopupMenu;
  // The control the menu pops up on (else its owner) gives the skin.
  QPointer<QWidget> PopupComponent;
  void Popup(const QPoint& point) override;
  // The colours of the skin of the control, when it has one.
  void AppliquerCouleursSkin();
};

// The edit menu of the text controls: undo, cut, copy, paste, delete and
// select all, each enabled by the control's state.
struct TEtatEdition {
  bool PeutAnnuler = false;
  bool Selection = false;  // some text is selected
  bool LectureSeule = false;
  bool PressePapiersTexte = false;
  bool ToutSelectionne = false;  // the selection runs over the whole text
};

struct TActionsEdition {
  std::function<void()> Annuler, Couper, Copier, Coller, Supprimer, ToutSelectionner;
};

void RemplirMenuEdition(TSVPopupMenu& menu, const TEtatEdition& etat, const TActionsEdition& actions);
// Whether the clipboard holds text.
bool PressePapiersATexte();
