#pragma once
// The system's menus, drawn by our own item painter (a style of ours gives
// each item its size and draws it): a side bar for check marks and
// pictures, a plain or gradient ground, the selection, caption and
// shortcut, title items in their own font, separators, and a flat window
// with rounded corners but the top-left one. The skinned popup takes its
// colours from the skin of the control it pops up on, at every popup. A
// popup opens without blocking: OnPopupClosed runs when the menu has
// closed. No machine-wide setting is written: the program's own menu
// effects are off.
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>

#include <cstdint>
#include <functional>

class QStyleOptionMenuItem;

#include "platform/rtl/Chaine.h"
#include "platform/ui/Couleurs.h"

class TSVMainMenu;

// The menu animations a menu may be given: only none is ever kept.
using TMenuAnimation = std::uint8_t;
inline constexpr TMenuAnimation kAnimationAucune = 0;

class TSVPopupMenu : public QMenu {
 public:
  explicit TSVPopupMenu(QWidget* proprietaire = nullptr);
  ~TSVPopupMenu() override;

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

  TMenuAnimation MenuAnimation() const { return animation_; }
  // Anything but none is not kept.
  void SetMenuAnimation(TMenuAnimation v) {
    if (v == kAnimationAucune) animation_ = v;
  }
  // With left alignment: a menu that would run past the right edge of the
  // screen nearest the point ends at that edge (at the point's height).
  QPoint PlacementCommeBarre(const QPoint& point, QSize taille) const;

  // Opens the menu at the point (screen coordinates).
  virtual void Popup(const QPoint& point);
  virtual void PopupFerme();
  // An item with its routine (none: a title item); "-" a separator.
  QAction* AjouterItem(const String& legende, std::function<void()> routine = {});
  // A sub-menu of the same kind, drawn the same way.
  TSVPopupMenu* AjouterSousMenu(const String& legende);
  // Whether an item is a title (no click routine, no sub-items, not "-").
  static bool EstTitre(const QAction& action);

  // The item painter's two steps.
  virtual QSize MesurerItem(const QAction& action, const QStyleOptionMenuItem& option) const;
  virtual void DessinerItem(QPainter& peintre, const QAction& action, const QStyleOptionMenuItem& option) const;
  // The width of the side bar for an item (wider for a wider picture).
  int LargeurBarre(const QAction& action) const;
  // The drop-down menus of the main menu follow its rules.
  TSVMainMenu* MenuPrincipal = nullptr;
  // The menu's window shape (rounded but the top-left corner when flat).
  void AjusterFenetre();
  bool VientDOuvrir = false;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
  void showEvent(QShowEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  QFont PoliceItem(const QAction& action) const;
  TMenuAnimation animation_ = kAnimationAucune;
  QProxyStyle* style_ = nullptr;
};

// The main menu of the main window: a menu bar of our painting whose
// drop-down menus take its values.
class TSVMainMenu : public QMenuBar {
 public:
  explicit TSVMainMenu(QWidget* parent = nullptr);
  ~TSVMainMenu() override;
  int MenuItemHeight = 21;
  int SeparatorHeight = 10;
  int BarWidth = 26;
  TColor BarColor;
  TColor Color = 0xFFFFFF;
  TColor EndGradientColor = 0x000000;
  TColor SeparatorColor = 0x808080;
  TColor CheckedColor = 0x000000;
  TColor SelectedBorderColor;
  TColor SelectedColor;
  TColor SelectedFontColor = 0xFFFFFF;
  TColor FontColor = 0xFFFFFF;
  TColor BorderColor = 0x000000;
  bool FlatMenu = false;
  String FontName = "Arial";
  int FontSize = 9;
  bool UseSystemFont = true;
  int RayonCourbure = 8;
  bool Degrade = true;
  QFont FontMenuTitre;
  // A drop-down menu of the bar, drawn by the main menu's rules.
  TSVPopupMenu* AjouterMenu(const String& legende);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  QProxyStyle* style_ = nullptr;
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
