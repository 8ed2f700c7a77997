/*
 * These menus are drawn by one private Qt style, which asks the menu itself to measure and paint
 * its items. The style finds the item through the styleObject that initStyleOption sets, then
 * calls MesurerItem for the size and DessinerItem for the drawing. Those two methods share the tab
 * split, the extra height of the first item and the caption hook, so a change to one must be
 * matched in the other. A menu bar or popup copies its look into each submenu when it creates it.
 * A skinned popup takes its colours again before it opens, and the edit menu at the end is rebuilt
 * from a state and a set of routines.
 */
#include "ui/skin/Menus.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "database/translation/ChaineRessource.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/FichierSkin.h"
#include "ui/kit/CouleursKit.h"
#include "ui/kit/PiecesKit.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"
#include "ui/skin/Skinnable.h"

namespace {

const TChaineRessource kAnnuler("SVMenus", "SVMenusAnnuler", "Annuler");
const TChaineRessource kCouper("SVMenus", "SVMenusCouper", "Couper");
const TChaineRessource kCopier("SVMenus", "SVMenusCopier", "Copier");
const TChaineRessource kColler("SVMenus", "SVMenusColler", "Coller");
const TChaineRessource kSupprimer("SVMenus", "SVMenusSupprimer", "Supprimer");
const TChaineRessource kToutSelectionner("SVMenus", "SVMenusSelectionnerTout", "Sélectionner tout"_cp);

// A shade moved in saturation and lightness (percent points).
TColor Decaler(TColor couleur, float saturation, float lumiere) {
  const TTeinte t = TUtilitairesCouleur::CouleurVersTSL(couleur);
  return TUtilitairesCouleur::TSLVersCouleur(t.H, t.S + saturation, t.L + lumiere);
}

// Dynamic property that marks a title item: AjouterItem sets it on an item given no routine, and
// EstTitre reads it back.
constexpr const char* kProprieteTitre = "vrTitre";

// Our item painter: every menu item, separator, the ground and the bar's
// items are ours; the frame and margins are none.
class TStyleMenu : public QProxyStyle {
 public:
  // The proxy owns the Fusion style it is given. Whatever the overrides below don't handle falls
  // through to it, so the base look is the same on every platform.
  TStyleMenu() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
    switch (m) {
      // With all of these at 0 the item rectangles reach the edges of the menu, so the ground
      // painted by DessinerItem leaves no border strip of Fusion's around it.
      case PM_MenuPanelWidth:
      case PM_MenuHMargin:
      case PM_MenuVMargin:
      case PM_MenuDesktopFrameWidth:
      case PM_MenuBarPanelWidth:
      case PM_MenuBarItemSpacing:
      case PM_MenuBarHMargin:
      case PM_MenuBarVMargin:
        return 0;
      default:
        return QProxyStyle::pixelMetric(m, o, w);
    }
  }

  int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w, QStyleHintReturn* r) const override {
    // A chosen menu closes at once, with no fading and no blinking of the item.
    if (h == SH_Menu_FadeOutOnHide || h == SH_Menu_FlashTriggeredItem) return 0;
    return QProxyStyle::styleHint(h, o, w, r);
  }

  QSize sizeFromContents(ContentsType t, const QStyleOption* o, const QSize& s, const QWidget* w) const override {
    // Only our own menu classes are handled; any other widget, or an option whose styleObject is
    // not an action, gets Fusion's size. The static_cast holds because Qt passes a
    // QStyleOptionMenuItem for this contents type.
    if (t == CT_MenuItem)
      if (auto* menu = dynamic_cast<const TSVPopupMenu*>(w))
        if (auto* action = qobject_cast<QAction*>(o->styleObject))
          return menu->MesurerItem(*action, *static_cast<const QStyleOptionMenuItem*>(o));
    if (t == CT_MenuBarItem)
      if (auto* barre = dynamic_cast<const TSVMainMenu*>(w)) {
        const auto& option = *static_cast<const QStyleOptionMenuItem*>(o);
        QString texte = option.text;
        // The mnemonic marker is not drawn as a character, so it must not count: "&Fichier" is
        // measured as "Fichier". The 12 pixels become 6 on each side, as the caption is drawn
        // centred.
        texte.remove(QLatin1Char('&'));
        return {QFontMetrics(barre->font()).horizontalAdvance(texte) + 12, barre->MenuItemHeight};
      }
    return QProxyStyle::sizeFromContents(t, o, s, w);
  }

  void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
    if (e == CE_MenuItem)
      if (auto* menu = dynamic_cast<const TSVPopupMenu*>(w))
        if (auto* action = qobject_cast<QAction*>(o->styleObject)) {
          menu->DessinerItem(*p, *action, *static_cast<const QStyleOptionMenuItem*>(o));
          return;
        }
    if (auto* barre = dynamic_cast<const TSVMainMenu*>(w)) {
      if (e == CE_MenuBarEmptyArea) {
        p->fillRect(o->rect, CouleurQt(barre->Color));
        return;
      }
      if (e == CE_MenuBarItem) {
        const auto& option = *static_cast<const QStyleOptionMenuItem*>(o);
        // A disabled entry under the mouse keeps the plain ground and its grey text, without a
        // frame.
        const bool choisi = (option.state & State_Selected) && (option.state & State_Enabled);
        p->fillRect(option.rect, CouleurQt(choisi ? barre->SelectedColor : barre->Color));
        if (choisi) {
          p->setPen(CouleurQt(barre->SelectedBorderColor));
          // With a thin pen drawRect paints one pixel past the width and height, so the rectangle
          // is shrunk by one to keep the right and bottom lines inside the item.
          p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        p->setFont(barre->font());
        p->setPen(CouleurQt(!(option.state & State_Enabled) ? 0x808080
                            : choisi                         ? barre->SelectedFontColor
                                                             : barre->FontColor));
        p->drawText(option.rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, option.text);
        return;
      }
    }
    if (e == CE_MenuEmptyArea)
      if (auto* menu = dynamic_cast<const TSVPopupMenu*>(w)) {
        // The part of the popup that no item covers gets a flat colour: the end colour of the
        // gradient, or the plain ground. PE_PanelMenu below uses the same choice, so the two areas
        // match.
        p->fillRect(o->rect, CouleurQt(menu->Degrade ? menu->EndGradientColor : menu->Color));
        return;
      }
    QProxyStyle::drawControl(e, o, p, w);
  }

  void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
    if (auto* menu = dynamic_cast<const TSVPopupMenu*>(w)) {
      if (e == PE_PanelMenu) {
        p->fillRect(o->rect, CouleurQt(menu->Degrade ? menu->EndGradientColor : menu->Color));
        return;
      }
      // Returning without drawing is what removes the frame; the call at the end would let Fusion
      // paint one.
      if (e == PE_FrameMenu) return;
    }
    if (auto* barre = dynamic_cast<const TSVMainMenu*>(w); barre && e == PE_PanelMenuBar) {
      p->fillRect(o->rect, CouleurQt(barre->Color));
      return;
    }
    QProxyStyle::drawPrimitive(e, o, p, w);
  }
};

const QImage& Coche(bool actif) {
  // Both pictures are loaded at the first call and kept until the program ends, so the reference
  // returned stays valid for the callers.
  static const QImage verte = ImageTransparente(ChargerImage("COCHEVERTE")),
                      grise = ImageTransparente(ChargerImage("CocheGrise"));
  return actif ? verte : grise;
}

// The first and last visible items of a menu.
const QAction* PremierVisible(const QMenu& menu) {
  for (const QAction* a : menu.actions())
    if (a->isVisible()) return a;
  // Null matches no item, so a menu with nothing visible gives no item the extra top height. A
  // separator counts as visible here; the callers rule it out themselves, so under a leading
  // separator no item gets the extra height.
  return nullptr;
}

}  // namespace

TSVPopupMenu::TSVPopupMenu(QWidget* proprietaire) : QMenu(proprietaire), BarColor(clBtnFace) {
  FontMenuTitre = QFont(QStringLiteral("Arial"));
  FontMenuTitre.setPointSize(8);
  FontMenuTitre.setBold(true);
  // setStyle does not take ownership of a style, so the menu is made its parent and frees it. Each
  // menu has a style of its own.
  style_ = new TStyleMenu;
  style_->setParent(this);
  setStyle(style_);
  // Every separator is drawn where it was put, the first one included.
  setSeparatorsCollapsible(false);
  // The signal comes however the menu is dismissed, with or without a choice. Going through the
  // lambda calls PopupFerme virtually, so an override in a derived class is reached.
  connect(this, &QMenu::aboutToHide, this, [this] { PopupFerme(); });
}

namespace {

// A drop-down or a submenu looks like the menu it hangs from: every value
// of the drawing but the border, which each menu keeps.
template <class Menu>
void PrendreApparence(const Menu& de, TSVPopupMenu& m) {
  // A template because the bar and the popup share these field names but no base class that holds
  // them. The values are copied once, at creation: a later change to the parent does not reach the
  // submenus it already has.
  m.MenuItemHeight = de.MenuItemHeight;
  m.SeparatorHeight = de.SeparatorHeight;
  m.BarWidth = de.BarWidth;
  m.BarColor = de.BarColor;
  m.Color = de.Color;
  m.EndGradientColor = de.EndGradientColor;
  m.SeparatorColor = de.SeparatorColor;
  m.CheckedColor = de.CheckedColor;
  m.SelectedBorderColor = de.SelectedBorderColor;
  m.SelectedColor = de.SelectedColor;
  m.SelectedFontColor = de.SelectedFontColor;
  m.FontColor = de.FontColor;
  m.FlatMenu = de.FlatMenu;
  m.FontName = de.FontName;
  m.FontSize = de.FontSize;
  m.UseSystemFont = de.UseSystemFont;
  m.RayonCourbure = de.RayonCourbure;
  m.Degrade = de.Degrade;
  m.FontMenuTitre = de.FontMenuTitre;
}

}  // namespace

TSVPopupMenu::~TSVPopupMenu() = default;

bool TSVPopupMenu::EstTitre(const QAction& action) {
  return !action.isSeparator() && !action.menu() && action.property(kProprieteTitre).toBool();
}

TSVPopupMenu* TSVPopupMenu::AjouterSousMenu(const String& legende) {
  // addMenu does not take ownership, so the parent given here is what frees the submenu.
  // MenuPrincipal is handed down so that deeper levels under the bar keep following its rules for
  // height, width and hooks.
  auto* sous = new TSVPopupMenu(this);
  sous->setTitle(VersQString(legende));
  sous->MenuPrincipal = MenuPrincipal;
  PrendreApparence(*this, *sous);
  addMenu(sous);
  return sous;
}

void TSVPopupMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  // The base must run first: it fills the whole option, styleObject included, and would overwrite
  // the action stored below.
  QMenu::initStyleOption(option, action);
  // The item painter finds its item there.
  option->styleObject = const_cast<QAction*>(action);
}

QFont TSVPopupMenu::PoliceItem(const QAction& action) const {
  // A title keeps its own font whatever the other settings. For the other items UseSystemFont
  // wins, and FontName and FontSize count only when it is off.
  if (EstTitre(action)) return FontMenuTitre;
  if (UseSystemFont) return PoliceMenu();
  return PoliceEcran(FontName, FontSize);
}

int TSVPopupMenu::LargeurBarre(const QAction& action) const {
  int image = 0;
  if (!action.icon().isNull()) {
    const QList<QSize> tailles = action.icon().availableSizes();
    // An icon can list no sizes at all; 16 pixels are then assumed. Otherwise the first listed
    // size counts, not the largest.
    image = tailles.isEmpty() ? 16 : tailles.first().width();
  }
  // The bar grows only for a picture wider than itself, with 2 pixels to spare: with BarWidth 20,
  // a 16-pixel picture leaves it at 20 and a 32-pixel one makes it 34.
  return BarWidth < image ? image + 2 : BarWidth;
}

QSize TSVPopupMenu::MesurerItem(const QAction& action, const QStyleOptionMenuItem& option) const {
  const bool separateur = action.isSeparator();
  int hauteur = separateur ? SeparatorHeight : MenuItemHeight;
  // The first item is 4 pixels taller, 25 instead of 21, and DessinerItem takes the same 4 off
  // again before drawing. Under the bar the first item is the first visible one if it is not a
  // separator; elsewhere it is the one at index 0, separator or not. Both methods must use the
  // same test.
  if (MenuPrincipal) {
    if (!separateur && &action == PremierVisible(*this)) hauteur += 4;
  } else if (actions().indexOf(const_cast<QAction*>(&action)) == 0) {
    hauteur += 4;
  }
  const QFontMetrics mesure(PoliceItem(action));
  QString legende = option.text;
  QString raccourci;
  // Qt puts the shortcut after a tab in the text, as in "Copier\tCtrl+C". It is cut off first so
  // that the caption hook replaces the caption alone.
  if (const int tab = legende.indexOf(QLatin1Char('\t')); tab >= 0) {
    raccourci = legende.mid(tab + 1);
    legende.truncate(tab);
  }
  if (OnCustomText && !MenuPrincipal) legende = OnCustomText(action);
  legende.remove(QLatin1Char('&'));
  // In a plain popup the 20 pixels are the 4 left after the bar and the 16 left beyond the
  // shortcut by DessinerItem; a drop-down of the bar gets 20 more. A caption of 60, a shortcut of
  // 35 and a bar of 26 give 60 + 35 + 26 + 40 = 161 there.
  const int largeur = mesure.horizontalAdvance(legende) + mesure.horizontalAdvance(raccourci) + BarWidth +
                      (MenuPrincipal ? 40 : 20);
  return {largeur, hauteur};
}

void TSVPopupMenu::DessinerItem(QPainter& p, const QAction& action, const QStyleOptionMenuItem& option) const {
  QRect r = option.rect;
  const bool separateur = action.isSeparator();
  const bool titre = EstTitre(action);
  const bool actif = action.isEnabled();
  // Titles and disabled items never take the selection colours, even when Qt reports them as the
  // current item.
  const bool choisi = (option.state & QStyle::State_Selected) && actif && !titre;
  const int barre = LargeurBarre(action);
  // A right-to-left menu mirrors the item: bar, picture and check mark at
  // the right, caption against the bar, shortcut at the left.
  const bool droite = isRightToLeft();
  const bool premier = MenuPrincipal ? (!separateur && &action == PremierVisible(*this))
                                     : actions().indexOf(const_cast<QAction*>(&action)) == 0;
  const auto degrade = [&](const QRect& zone) {
    TSVDessinerObjet::DessinerDegrade(p, zone, 1, {Color, EndGradientColor}, true);
  };
  // The ground is painted over the full height first, then the top is moved down by 4. A rectangle
  // of top 0 and height 25 becomes top 4 and height 21, so everything after this works on an
  // ordinary item.
  if (premier) {
    if (Degrade) degrade(r);
    else p.fillRect(r, CouleurQt(Color));
    r.setTop(r.top() + 4);
  }
  // QRect::right() is left + width - 1, hence the + 1: for a row from 0 to 199 and a bar of 20, a
  // right-to-left bar starts at 180 and ends at 199.
  const QRect zoneBarre(droite ? r.right() + 1 - barre : r.left(), r.top(), barre, r.height());
  const auto fond = [&] {
    if (barre > 0) p.fillRect(zoneBarre, CouleurQt(BarColor));
    // A gradient runs across the whole row, bar included, while a plain ground starts beside the
    // bar.
    if (Degrade) degrade(r);
    else p.fillRect(QRect(droite ? r.left() : r.left() + barre, r.top(), r.width() - barre, r.height()),
                    CouleurQt(Color));
  };
  if (separateur) {
    fond();
    p.setPen(CouleurQt(SeparatorColor));
    // The line sits at mid-height and stays clear of the bar: with a bar of 26 in a left-to-right
    // row starting at 0, it begins at 30 and stops 2 pixels before the right edge.
    const int y = r.top() + r.height() / 2;
    if (droite) p.drawLine(r.left() + 2, y, r.right() - barre - 4, y);
    else p.drawLine(r.left() + barre + 4, y, r.right() - 2, y);
    return;
  }
  if (choisi) {
    // The selection covers the whole row, bar included, so the ground is not painted under it.
    p.fillRect(r, CouleurQt(SelectedColor));
    p.setPen(CouleurQt(SelectedBorderColor));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  } else {
    fond();
  }
  QString legende = option.text, raccourci;
  if (const int tab = legende.indexOf(QLatin1Char('\t')); tab >= 0) {
    raccourci = legende.mid(tab + 1);
    legende.truncate(tab);
  }
  if (OnCustomText && !MenuPrincipal) legende = OnCustomText(action);
  QFont police = PoliceItem(action);
  // Titles are centred over the full row and leave early: no shortcut, arrow, check mark or
  // picture is drawn for them. The marker is removed because this drawText does not interpret it.
  if (titre) {
    legende.remove(QLatin1Char('&'));
    p.setFont(police);
    p.setPen(CouleurQt(FontColor));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, legende);
    return;
  }
  TColor couleur = FontColor;
  // Disabled comes before selected, and the colour hook is asked last, for an enabled, unselected
  // item of a popup that does not hang from the bar.
  if (!actif) {
    couleur = 0x808080;
  } else if (choisi) {
    couleur = SelectedFontColor;
  } else if (!MenuPrincipal) {
    if (OnCustomFontColorNonSelected) couleur = OnCustomFontColorNonSelected(action);
  }
  // When the style hook is asked, its answer alone decides the font: the default action is then
  // bold only if the hook returns fsGras. Without the hook the default action is bold by itself.
  if (actif && !choisi && !MenuPrincipal && OnCustomStyleColorNonSelected) {
    const std::uint8_t style = OnCustomStyleColorNonSelected(action);
    if (style & fsGras) police.setBold(true);
    if (style & fsItalique) police.setItalic(true);
    if (style & fsSouligne) police.setUnderline(true);
    if (style & fsBarre) police.setStrikeOut(true);
  } else if (defaultAction() == &action) {
    police.setBold(true);
  }
  p.setFont(police);
  p.setPen(CouleurQt(couleur));
  // Absolute alignments: the painter of a right-to-left widget would mirror
  // relative ones a second time.
  const int ligne = Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine;
  if (droite) {
    const QRect texte(r.left(), r.top() + 4, std::max(0, r.width() - barre), std::max(0, r.height() - 4));
    p.drawText(texte, ligne | Qt::AlignRight | Qt::TextShowMnemonic, legende);
  } else {
    // The caption starts 4 pixels after the bar, at 24 for a bar of 20. The max keeps the width
    // from going negative in a row narrower than its bar.
    const QRect texte(r.left() + barre + 4, r.top(), std::max(0, r.width() - barre - 4), r.height());
    p.drawText(texte, ligne | Qt::AlignLeft | Qt::TextShowMnemonic, legende);
  }
  if (!raccourci.isEmpty()) {
    // Measured with the final font, bold included, so that the shortcut ends 16 pixels from the
    // edge: in a row from 0 to 199, a width of 30 starts at 154 and ends at 183.
    const int w = QFontMetrics(police).horizontalAdvance(raccourci);
    const int gauche = droite ? r.left() + 16 : r.right() + 1 - 16 - w;
    p.drawText(QRect(gauche, r.top(), w, r.height()), ligne | Qt::AlignLeft, raccourci);
  }
  // An item that opens a submenu shows it by an arrow at the far end, in
  // the caption's colour: the system draws it beside an owner-drawn item,
  // and here nothing else would.
  if (action.menu()) {
    const int milieu = r.top() + r.height() / 2;
    const int pointe = droite ? r.left() + 6 : r.right() - 6;
    const int base = droite ? pointe + 4 : pointe - 4;
    const QPoint fleche[3] = {QPoint(base, milieu - 4), QPoint(pointe, milieu), QPoint(base, milieu + 4)};
    // The brush and the render hint are changed for the arrow only; restoring them keeps the
    // drawing that follows, and the next items, unaffected. The arrow fits in the 16 pixels left
    // free beyond the shortcut.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(CouleurQt(couleur));
    p.drawPolygon(fleche, 3);
    p.restore();
  }
  const int x = droite ? r.right() + 1 - 20 : r.left() + 4;
  const bool image = !action.icon().isNull();
  // The reverse of LargeurBarre: a 32-pixel picture made the bar 34, and 34 - 2 gives 32 again.
  const int largeurImage = image ? barre - 2 : 0;
  if (action.isCheckable() && action.isChecked()) {
    // The picture takes the place of the check mark, so a checked item with a picture shows its
    // state by a coloured ground. It is filled before the picture is drawn, or it would hide it.
    if (image) {
      p.fillRect(QRect(QPoint(x - 2, r.top() + 1), QPoint(x + largeurImage + 1, r.bottom() - 1)),
                 CouleurQt(CheckedColor));
    } else {
      p.drawImage(QPoint(x, r.top() + 3), Coche(actif));
    }
  }
  if (image) {
    // QIcon may return a smaller pixmap than asked, but not a larger one, so the vertical centring
    // uses the height actually received.
    const QPixmap pixmap = action.icon().pixmap(QSize(largeurImage, largeurImage), actif ? QIcon::Normal : QIcon::Disabled);
    p.drawPixmap(x, r.top() + (r.height() - pixmap.height()) / 2, pixmap);
  }
}

void TSVPopupMenu::AjusterFenetre() {
  if (FlatMenu && RayonCourbure > 0) {
    // Rounded, but the top-left corner, where the menu hangs, stays square.
    setMask(TSVCustomArrondi::CreerRegion(rect(), RayonCourbure,
                                          Coin(akBasGauche) | Coin(akHautDroit) | Coin(akBasDroit)));
  } else {
    // Removes the mask of an earlier showing, in case FlatMenu or the radius was changed in
    // between.
    clearMask();
  }
  VientDOuvrir = false;
}

void TSVPopupMenu::showEvent(QShowEvent* e) {
  QMenu::showEvent(e);
  AjusterFenetre();
}

void TSVPopupMenu::resizeEvent(QResizeEvent* e) {
  QMenu::resizeEvent(e);
  // The mask is a fixed region computed from rect() and does not follow the window, so it is
  // rebuilt at each change of size.
  AjusterFenetre();
}

QPoint TSVPopupMenu::PlacementCommeBarre(const QPoint& point, QSize taille) const {
  // Null when the point lies on no screen; the loop below then looks for the closest one.
  QScreen* ecran = QGuiApplication::screenAt(point);
  if (!ecran) {
    // The nearest screen.
    qint64 meilleure = -1;
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect g = s->geometry();
      // The distance is 0 while the point is within the screen's span. For a screen from 0 to 1919
      // and a point at 1930 it is 11. The squared distances are compared in 64 bits, and on a tie
      // the first screen is kept.
      const qint64 dx = std::max({g.left() - point.x(), 0, point.x() - g.right()});
      const qint64 dy = std::max({g.top() - point.y(), 0, point.y() - g.bottom()});
      if (meilleure < 0 || dx * dx + dy * dy < meilleure) {
        meilleure = dx * dx + dy * dy;
        ecran = s;
      }
    }
  }
  if (!ecran) return point;
  const QRect g = ecran->geometry();
  QPoint place = point;
  if (layoutDirection() == Qt::LeftToRight) {
    // With a right edge at 1919, a width of 200 and a point at 1800, the menu would end past 1920,
    // so it is moved to 1720.
    if (point.x() + taille.width() > g.right() + 1) place.setX(g.right() + 1 - taille.width());
  } else if (point.x() < g.left()) {
    place.setX(g.left());
  }
  return place;
}

void TSVPopupMenu::Popup(const QPoint& point) {
  // Called before sizeHint, so the hook can still add, hide or rename items and the placement
  // takes them into account.
  if (OnInitBeforePopup) OnInitBeforePopup(*this);
  // The program's menus open without animation; no machine-wide setting
  // is touched.
  QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
  QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
  // Must be set before popup(): showing the menu runs AjusterFenetre, which clears it.
  VientDOuvrir = true;
  popup(PositionnementLikeBarMenu ? PlacementCommeBarre(point, sizeHint()) : point);
}

TSVMainMenu::TSVMainMenu(QWidget* parent) : QMenuBar(parent), BarColor(clBtnFace) {
  // The selection and its border both start from the system's highlight colour.
  SelectedBorderColor = SelectedColor = CouleurSysteme(TCouleurSysteme::Surbrillance);
  FontMenuTitre = QFont(QStringLiteral("Arial"));
  FontMenuTitre.setPointSize(8);
  FontMenuTitre.setBold(true);
  style_ = new TStyleMenu;
  style_->setParent(this);
  setStyle(style_);
  // On platforms that show the menu bar outside the window, a native bar would bypass our style
  // and its drawing.
  setNativeMenuBar(false);
}

TSVMainMenu::~TSVMainMenu() = default;

void TSVMainMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenuBar::initStyleOption(option, action);
  option->styleObject = const_cast<QAction*>(action);
}

TSVPopupMenu* TSVMainMenu::AjouterMenu(const String& legende) {
  auto* menu = new TSVPopupMenu(this);
  menu->setTitle(VersQString(legende));
  // This link is what makes the drop-down follow the bar's rules in MesurerItem and DessinerItem.
  menu->MenuPrincipal = this;
  PrendreApparence(*this, *menu);
  addMenu(menu);
  return menu;
}

void TSVPopupMenu::PopupFerme() {
  if (OnPopupClosed) OnPopupClosed(*this);
}

QAction* TSVPopupMenu::AjouterItem(const String& legende, std::function<void()> routine) {
  if (legende == "-") return addSeparator();
  QAction* action = addAction(VersQString(legende));
  // The menu is the context of the connection, so the routine is no longer called once the menu is
  // gone. An empty routine turns the item into a title; for "-" the routine is ignored.
  if (routine) connect(action, &QAction::triggered, this, [routine] { routine(); });
  else action->setProperty(kProprieteTitre, true);
  return action;
}

void TSVSkinPopupMenu::AppliquerCouleursSkin() {
  // PopupComponent becomes null by itself when its control is destroyed, and the parent is then
  // used. With no control or no skin, the colours already set stay.
  QWidget* controle = PopupComponent ? PopupComponent.data() : parentWidget();
  if (!controle) return;
  TSVbsSkinData* skin = TOutilSkinnable::ChercherSkin(controle);
  if (!skin) return;
  if (Degrade) {
    Color = BarColor = Decaler(skin->Couleur(0), -0.3f, -0.07f);
    EndGradientColor = Decaler(skin->Couleur(3), 0.3f, 0.07f);
  } else {
    Color = BarColor = skin->Couleur(3);
  }
  // Set again at each popup, so another width does not last on a skinned menu. A 16-pixel picture
  // still widens the bar to 18 through LargeurBarre.
  BarWidth = 10;
  SelectedColor = skin->Couleur(5);
  SelectedBorderColor = skin->Couleur(3);
  SeparatorColor = skin->Couleur(5);
}

void TSVSkinPopupMenu::Popup(const QPoint& point) {
  // The skin comes first because BarWidth changes the measured width. OnInitBeforePopup runs after
  // it, inside the base call, and can still replace these colours.
  AppliquerCouleursSkin();
  TSVPopupMenu::Popup(point);
}

bool PressePapiersATexte() {
  // The clipboard may have no data object to give, hence the null test.
  const QMimeData* donnees = QApplication::clipboard()->mimeData();
  return donnees && donnees->hasText();
}

void RemplirMenuEdition(TSVPopupMenu& menu, const TEtatEdition& e, const TActionsEdition& a) {
  // Emptied first so that the same menu can be refilled at each opening without doubling its
  // items.
  menu.clear();
  const auto item = [&](const TChaineRessource& texte, bool actif, const std::function<void()>& routine) {
    // An empty routine would make AjouterItem mark the entry as a title, so the caller fills in
    // all six routines.
    QAction* action = menu.AjouterItem(LoadResString(texte), routine);
    action->setEnabled(actif);
  };
  item(kAnnuler, e.PeutAnnuler, a.Annuler);
  menu.AjouterItem("-");
  // Cut and delete need both a selection and a writable text, copy only the selection. In a
  // read-only control with part of the text selected, copy and select all remain.
  item(kCouper, e.Selection && !e.LectureSeule, a.Couper);
  item(kCopier, e.Selection, a.Copier);
  item(kColler, e.PressePapiersTexte && !e.LectureSeule, a.Coller);
  item(kSupprimer, e.Selection && !e.LectureSeule, a.Supprimer);
  menu.AjouterItem("-");
  item(kToutSelectionner, !e.ToutSelectionne, a.ToutSelectionner);
}
