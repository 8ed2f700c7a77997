/*
 * Draws a push button from skin rectangles and turns mouse, keyboard, accelerator and dialog keys
 * into one call, ExecuterClic. The state lives in down_, chaud_ and tenu_: the event handlers
 * change them and ask for a repaint, and AspectEnfonce and NumeroGlyphe derive the look from them.
 * DescriptionLue fills the rectangles and colours that Peindre uses, and an empty normal rectangle
 * leads to the plain look. Two independent kinds of group are found by searching the parent's
 * children: GroupIndex for radio behaviour and GroupeAlignementIndex for placing buttons edge to
 * edge. ExecuterClic may destroy the button, so callers touch no member after it without a guard.
 */
#include "ui/skin/BoutonSkin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/CouleursKit.h"
#include "ui/kit/FormeKit.h"
#include "ui/skin/SkinData.h"

namespace {

// The buttons among the children of the parent.
std::vector<TSVbsSkinButton*> Freres(const QWidget& bouton) {
  // The list includes the button itself, so callers skip it where needed; without a parent it is
  // empty.
  std::vector<TSVbsSkinButton*> freres;
  if (QWidget* parent = bouton.parentWidget())
    for (QObject* enfant : parent->children())
      if (auto* b = dynamic_cast<TSVbsSkinButton*>(enfant)) freres.push_back(b);
  return freres;
}

}  // namespace

TSVbsSkinButton::TSVbsSkinButton(QWidget* parent) : TControleSkinPack(parent, "button") {
  DefaultFont = PoliceSkinDefaut();
  setFont(PoliceSkinDefaut());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  resize(75, 26);
}

TSVbsSkinButton::~TSVbsSkinButton() {
  if (fenetreSuivie_) fenetreSuivie_->removeEventFilter(this);
}

void TSVbsSkinButton::SetCaption(const QString& v) {
  if (v == caption_) return;
  caption_ = v;
  AppliquerCharteGraphique();
  update();
}

void TSVbsSkinButton::SetUseSkinSize(bool v) {
  useSkinSize_ = v;
  Oublier();
  update();
}

void TSVbsSkinButton::SetCanFocused(bool v) {
  canFocused_ = v;
  setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

void TSVbsSkinButton::SetDown(bool v) {
  down_ = v;
  update();
  // Changes the state without running the click. With AllowAllUp set the siblings are left alone,
  // so several may be down together.
  if (groupIndex_ != 0 && v && !AllowAllUp) RelacherGroupe();
}

void TSVbsSkinButton::SetGroupIndex(int v) {
  groupIndex_ = v;
  // Group buttons leave the tab order and, through canFocused_, also lose accelerators and the
  // modal result. Going back to 0 does not restore the focus; SetCanFocused(true) does.
  if (v != 0) SetCanFocused(false);
}

void TSVbsSkinButton::SetGlyph(const QImage& v) {
  glyph_ = v;
  update();
}

void TSVbsSkinButton::SetNumGlyphs(int v) {
  numGlyphs_ = std::clamp(v, 1, 4);
  update();
}

void TSVbsSkinButton::SetMargin(int v) {
  if (v == margin_ || v < -1) return;
  margin_ = v;
  update();
}

void TSVbsSkinButton::SetSpacing(int v) {
  if (v == spacing_) return;
  spacing_ = v;
  update();
}

void TSVbsSkinButton::SetLayout(TDispositionGlyphe v) {
  if (v == layout_) return;
  layout_ = v;
  update();
}

void TSVbsSkinButton::SetCharteGraphique(bool v) {
  charte_ = v;
  AppliquerCharteGraphique();
}

void TSVbsSkinButton::SetGroupeAlignement(TLeftRight v) {
  if (v == groupeAlignement_) return;
  groupeAlignement_ = v;
  if (groupeAlignementIndex_ == -1) return;
  // The field is written directly, since the setter would make each sibling search the group
  // again. Nothing moves until the next alignment.
  for (TSVbsSkinButton* b : ListerGroupeAlignement(false))
    if (b != this) b->groupeAlignement_ = v;
}

void TSVbsSkinButton::SetGroupeAlignementIndex(int v) {
  if (v == groupeAlignementIndex_) return;
  groupeAlignementIndex_ = v;
  if (v != -1) AlignerGroupe();
}

int TSVbsSkinButton::LargeurCharteGraphique() const {
  const int texte = TSVRetaillageObjet::LargeurTexte(font(), caption_);
  // Text plus 30 pixels, or 60 from 26 characters on, with 75 as the minimum: a 40 pixel text
  // gives 75, a 100 pixel text of 12 characters gives 130, and a 150 pixel text of 26 characters
  // gives 210.
  return std::max(75, texte + (caption_.size() >= 26 ? 60 : 30));
}

void TSVbsSkinButton::AppliquerCharteGraphique() {
  if (!charte_) return;
  const int nouvelle = LargeurCharteGraphique(), ancienne = width();
  if (nouvelle != ancienne) {
    // Right justification keeps the right edge in place: at x = 200, growing from 75 to 105 moves
    // the button to x = 170, and the edge stays at 275.
    if (groupeAlignement_ == taRightJustify) setGeometry(x() + ancienne - nouvelle, y(), nouvelle, height());
    else resize(nouvelle, height());
  }
  if (groupeAlignementIndex_ != -1) AlignerGroupe();
}

std::vector<TSVbsSkinButton*> TSVbsSkinButton::ListerGroupeAlignement(bool trier) const {
  std::vector<TSVbsSkinButton*> groupe;
  for (TSVbsSkinButton* b : Freres(*this)) {
    if (b->groupeAlignementIndex_ != groupeAlignementIndex_) continue;
    if (!trier) {
      groupe.push_back(b);
      continue;
    }
    // Before the first listed one whose left edge is greater; equal edges
    // keep child order.
    auto it = std::find_if(groupe.begin(), groupe.end(), [&](TSVbsSkinButton* g) { return g->x() > b->x(); });
    groupe.insert(it, b);
  }
  return groupe;
}

void TSVbsSkinButton::AlignerGroupe() {
  const auto groupe = ListerGroupeAlignement(true);
  const auto ici = std::find(groupe.begin(), groupe.end(), this);
  // Happens when the button has no parent. Leaving here also keeps groupe.size() - 1 below from
  // wrapping on an empty list.
  if (ici == groupe.end()) return;
  const auto moi = std::size_t(ici - groupe.begin());
  if (groupeAlignement_ == taRightJustify) {
    // Goes from the last but one down to 0, moving this button and those to its left against their
    // right neighbour. With three 80 wide buttons at 100, 180 and 260, widening the middle one to
    // 100 puts it at 160 and the first at 80. The order matters, as each move reads the position
    // just set.
    for (std::size_t i = groupe.size() - 1; i-- > 0;)
      if (i <= moi) groupe[i]->move(groupe[i + 1]->x() - groupe[i]->width(), groupe[i]->y());
  } else {
    // The mirror case: this button and those after it are pushed right, and the first of the group
    // stays where it is. With 80 wide buttons at 0, 80 and 160, widening the first to 100 gives 0,
    // 100 and 180.
    for (std::size_t i = 1; i < groupe.size(); ++i)
      if (i >= moi) groupe[i]->move(groupe[i - 1]->x() + groupe[i - 1]->width(), groupe[i]->y());
  }
}

void TSVbsSkinButton::RelacherGroupe() {
  if (groupIndex_ == 0) return;
  for (TSVbsSkinButton* b : Freres(*this))
    if (b != this && b->groupIndex_ == groupIndex_ && b->down_) {
      // Written directly, so a sibling coming up runs neither its click nor another release round.
      b->down_ = false;
      b->update();
    }
}

void TSVbsSkinButton::ExecuterClic() {
  // The result is set before the routine runs, so OnClick finds it already in place. Buttons that
  // cannot take the focus leave the form's result alone.
  if (canFocused_)
    if (TFormeKit* forme = TFormeKit::FormeDe(this)) forme->SetModalResult(ModalResult);
  if (OnClick) {
    // The routine may free the button.
    const auto routine = OnClick;
    routine(*this);
  } else if (action_) {
    action_->trigger();
  }
}

void TSVbsSkinButton::SetAction(QAction* action) {
  if (action == action_) return;
  // Without this the former action would go on calling ActionChangee. Disconnecting an empty
  // connection, as on the first call, does nothing.
  QObject::disconnect(lienAction_);
  action_ = action;
  if (!action) return;
  lienAction_ = QObject::connect(action, &QAction::changed, this, [this] { ActionChangee(); });
  ActionChangee();
}

void TSVbsSkinButton::ActionChangee() {
  // A glyph already present is kept, including one taken earlier from the action, so a later icon
  // change does not replace it.
  if (!action_ || !glyph_.isNull() || action_->icon().isNull()) return;
  const QList<QSize> tailles = action_->icon().availableSizes();
  const QSize taille = tailles.isEmpty() ? QSize(16, 16) : tailles.front();
  QImage image(taille, QImage::Format_ARGB32);
  // Shows wherever the icon is transparent; it is the colour Peindre clears from a skinned face.
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  p.drawPixmap(0, 0, action_->icon().pixmap(taille));
  p.end();
  SetGlyph(image);
}

int TSVbsSkinButton::NumeroGlyphe(bool enfonce, bool actif) const {
  // With 4 images, pressed and active gives 3, active alone 4, disabled 2 and the rest 1. With 3
  // images a hot button falls back to 1, and with a single image the answer is 1 in every state.
  if (enfonce && actif && numGlyphs_ > 2) return 3;
  if (actif && numGlyphs_ > 3) return 4;
  return (isEnabled() || numGlyphs_ < 2) ? 1 : 2;
}

int TSVbsSkinButton::NumeroGlyphe() const {
  if (!isEnabled()) return NumeroGlyphe(false, false);
  if (AspectEnfonce()) return NumeroGlyphe(true, true);
  return NumeroGlyphe(false, chaud_);
}

bool TSVbsSkinButton::DefautActif() const {
  QWidget* focus = QApplication::focusWidget();
  // A focused skin button of the same window takes Enter for itself, so default_ counts when the
  // focus is on another kind of control or in another window.
  if (auto* bouton = dynamic_cast<TSVbsSkinButton*>(focus); bouton && bouton->window() == window())
    return bouton == this;
  return default_;
}

void TSVbsSkinButton::ActiverAccelerateur() {
  if (!PeutPrendreFocus() || !canFocused_) return;
  setFocus(Qt::ShortcutFocusReason);
  ExecuterClic();
}

bool TSVbsSkinButton::PeutPrendreFocus() const { return isVisible() && isEnabled() && window()->isEnabled(); }

void TSVbsSkinButton::Oublier() {
  TControleSkinPack::Oublier();
  rectNormal_ = rectChaud_ = rectEnfonce_ = rectInactif_ = QRect();
}

void TSVbsSkinButton::DescriptionLue(const TDescriptionSkin& d) {
  if (d.Genre != "button") return;
  QFont police = font();
  if (!d.Police.empty()) police.setFamily(VersQString(d.Police));
  if (d.HauteurPolice > 0) police.setPixelSize(d.HauteurPolice);
  police.setBold(d.StylePolice & fsGras);
  police.setItalic(d.StylePolice & fsItalique);
  police.setUnderline(d.StylePolice & fsSouligne);
  police.setStrikeOut(d.StylePolice & fsBarre);
  // Set only on a real difference, because a font change event runs the graphic chart again and
  // may resize the button.
  if (police != font()) setFont(police);
  couleurNormale_ = d.CouleurPolice;
  couleurChaude_ = d.CouleurPoliceSurvol;
  couleurEnfoncee_ = d.CouleurPoliceEnfonce;
  rectNormal_ = d.Normal.VersQRect();
  // Missing pictures fall back in a chain: hot to normal, pressed to hot. The disabled one stays
  // empty instead, which makes Peindre draw the normal picture with the inactive text colour.
  rectChaud_ = d.Survol.EstVide() ? rectNormal_ : d.Survol.VersQRect();
  rectEnfonce_ = d.Enfonce.EstVide() ? rectChaud_ : d.Enfonce.VersQRect();
  rectInactif_ = d.Inactif.EstVide() ? QRect() : d.Inactif.VersQRect();
  couleurInactive_ = SkinPack()->Couleur(3);
  // The skin's size: kept by a picture that is stretched by its corners
  // (mode 1) or along one direction (2, 3) only in that direction.
  if (useSkinSize_ && !rectNormal_.isEmpty()) {
    // For a 120 x 30 button and a 60 x 26 normal picture, mode 0 gives 60 x 26, mode 2 gives 120 x
    // 26 and mode 3 gives 60 x 30.
    QSize taille = size();
    if (d.ModeRetaillage == 0) taille = rectNormal_.size();
    else if (d.ModeRetaillage == 2) taille.setHeight(rectNormal_.height());
    else if (d.ModeRetaillage == 3) taille.setWidth(rectNormal_.width());
    if (taille != size()) resize(taille);
  }
}

bool TSVbsSkinButton::AspectEnfonce() const {
  if (!down_) return false;
  // A group button looks pressed for as long as it is down. Any other needs the pointer over it,
  // or the focus with no mouse hold, which is the Space key case; held by the mouse with chaud_
  // off, it looks raised.
  return groupIndex_ != 0 || chaud_ || (hasFocus() && canFocused_ && !tenu_);
}

QFont TSVbsSkinButton::PoliceLegende(bool gras) const {
  QFont police = UseSkinFont ? font() : DefaultFont;
  if (gras) police.setBold(true);
  return police;
}

void TSVbsSkinButton::DessinerFace(QPainter& p, QSize taille, const QRect& source, bool enfonce, bool actif,
                                   QRect& zoneTexte) {
  // Used without a test: Peindre calls this after checking that a description exists.
  const TDescriptionSkin* d = Description();
  const QImage image = ImageSkin();
  const QRect cible(QPoint(0, 0), taille);
  // With the skin size off, a mode 0 picture is simply stretched over the whole face; modes 1 to 3
  // go through DessinerRetaille.
  if (!useSkinSize_ && d->ModeRetaillage != 1) {
    if (d->ModeRetaillage == 0) p.drawImage(cible, image, source);
    else if (d->ModeRetaillage == 2 || d->ModeRetaillage == 3) DessinerRetaille(p, image, source, cible, *d);
  } else {
    DessinerRetaille(p, image, source, cible, *d);
  }
  zoneTexte = ClientPourTaille(*d, taille);
  zoneTexte.setRight(zoneTexte.right() - 1);
  TColor couleur = couleurNormale_;
  bool gras = false;
  // Disabled wins over the other states and is not made bold.
  if (!isEnabled()) couleur = couleurInactive_;
  else if (actif && enfonce) couleur = couleurEnfoncee_, gras = true;
  else if (actif) couleur = couleurChaude_, gras = true;
  p.setFont(PoliceLegende(gras));
  p.setPen(CouleurQt(couleur));
  DessinerGlypheEtTexte(p, zoneTexte, margin_, actif && enfonce, NumeroGlyphe(enfonce, actif), numGlyphs_, glyph_, caption_, layout_,
                        spacing_);
}

void TSVbsSkinButton::Peindre(QPainter& p) {
  if (!Description() || rectNormal_.isEmpty()) {
    PeindreSansSkin(p);
    return;
  }
  // Face and result off screen, copied in one operation: no flicker.
  QImage resultat(size(), QImage::Format_ARGB32_Premultiplied);
  resultat.fill(Qt::transparent);
  {
    QPainter r(&resultat);
    TSVDessinerObjet::DessinerFondParent(r, this, false);
    // Kept apart from the result so that clearing fuchsia below cannot touch the parent's
    // background already drawn there.
    QImage face(size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QRect zoneTexte, focus;
    {
      QPainter f(&face);
      if (isEnabled() || rectInactif_.isEmpty()) {
        if (AspectEnfonce()) {
          DessinerFace(f, size(), rectEnfonce_, true, true, zoneTexte);
          // The focus frame sits further out from the text as the state gets stronger: 1 pixel
          // normally, 3 when hot, 5 when pressed. The disabled picture sets no frame.
          focus = zoneTexte.adjusted(-5, -5, 5, 5);
        } else if (chaud_) {
          DessinerFace(f, size(), rectChaud_, false, true, zoneTexte);
          focus = zoneTexte.adjusted(-3, -3, 3, 3);
        } else {
          DessinerFace(f, size(), rectNormal_, false, false, zoneTexte);
          focus = zoneTexte.adjusted(-1, -1, 1, 1);
        }
      } else {
        DessinerFace(f, size(), rectInactif_, false, false, zoneTexte);
      }
    }
    // Fuchsia is the face's transparent colour.
    for (int y = 0; y < face.height(); ++y) {
      auto* ligne = reinterpret_cast<QRgb*>(face.scanLine(y));
      for (int x = 0; x < face.width(); ++x)
        if (qAlpha(ligne[x]) == 255 && (ligne[x] & 0xFFFFFF) == 0xFF00FF) ligne[x] = 0;
    }
    r.drawImage(0, 0, face);
    if (hasFocus() && canFocused_ && !focus.isEmpty()) DessinerCadrePointille(r, focus, 0xFFFFFF, false);
  }
  p.drawImage(0, 0, resultat);
}

void TSVbsSkinButton::PeindreSansSkin(QPainter& p) {
  // One pixel smaller because a one pixel outline extends past the rectangle's width and height;
  // the right and bottom lines would otherwise be cut off.
  const QRect tout = rect().adjusted(0, 0, -1, -1);
  const bool enfonce = AspectEnfonce();
  if (enfonce || chaud_ || (hasFocus() && canFocused_)) {
    p.fillRect(rect(), CouleurQt(enfonce ? 0xB59385 : 0xD2BDB6));
    p.setPen(CouleurQt(0x800000));
  } else {
    p.fillRect(rect(), CouleurQt(clBtnFace));
    p.setPen(CouleurQt(clBtnShadow));
  }
  p.drawRect(tout);
  p.setFont(DefaultFont);
  p.setPen(isEnabled() ? CouleurQt(0) : CouleurQt(clBtnShadow));
  DessinerGlypheEtTexte(p, rect(), margin_, enfonce, NumeroGlyphe(down_, chaud_), numGlyphs_, glyph_, caption_, layout_, spacing_);
}

// A group button clicks on the press, once its siblings are up, while a plain one waits for the
// release. basAuClic_ records that the button was already down, so that the release of the very
// press that lowered it does not raise it again.
void TSVbsSkinButton::Appuyer() {
  tenu_ = true;
  if (!down_) {
    chaud_ = true;
    down_ = true;
    update();
    if (groupIndex_ != 0 && !AllowAllUp) RelacherGroupe();
    basAuClic_ = false;
    if (groupIndex_ != 0) ExecuterClic();
  } else if (groupIndex_ != 0) {
    basAuClic_ = true;
  }
}

void TSVbsSkinButton::mousePressEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    if (e->button() != Qt::LeftButton) return;
    if (canFocused_ && !hasFocus()) {
      setFocus(Qt::MouseFocusReason);
      // Refused when the control that had the focus took it back (an entry
      // that may not be left). A window that is not the active one (under
      // test, or behind another) still makes the button its focus child:
      // that is no refusal, and the click goes on.
      if (!hasFocus() && window()->focusWidget() != this) return;
    }
    Appuyer();
  });
}

// The second press of a quick pair arrives as a double click; treated as a press, it makes fast
// clicking count each time.
void TSVbsSkinButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TSVbsSkinButton::mouseReleaseEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    if (e->button() != Qt::LeftButton || !tenu_) return;
    tenu_ = false;
    const bool dessus = rect().contains(e->position().toPoint());
    // ExecuterClic may free the button, and the base handler must not run on it then.
    QPointer<TSVbsSkinButton> garde(this);
    if (groupIndex_ == 0) {
      down_ = false;
      if (dessus) {
        update();
        ExecuterClic();
      }
    } else if (down_ && AllowAllUp && basAuClic_ && dessus) {
      down_ = false;
      update();
      ExecuterClic();
    }
    if (garde) QWidget::mouseReleaseEvent(e);
  });
}

void TSVbsSkinButton::enterEvent(QEnterEvent*) {
  chaud_ = true;
  // A down group button looks the same hot or not, so the repaint is spared.
  if (!(down_ && groupIndex_ != 0)) update();
}

void TSVbsSkinButton::leaveEvent(QEvent*) {
  chaud_ = false;
  if (!(down_ && groupIndex_ != 0)) update();
}

void TSVbsSkinButton::keyPressEvent(QKeyEvent* e) {
  if (!canFocused_) {
    e->ignore();
    return;
  }
  ProtegerQt([&] {
    // Space lowers the button and clicks on its release; repeats are excluded so that holding the
    // key gives one click. Enter clicks at once. Ignored keys go on to the parents and may reach
    // the window that eventFilter watches.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
      SetDown(true);
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      ExecuterClic();
    } else {
      e->ignore();
    }
  });
}

void TSVbsSkinButton::keyReleaseEvent(QKeyEvent* e) {
  if (!canFocused_ || e->key() != Qt::Key_Space || e->isAutoRepeat()) {
    e->ignore();
    return;
  }
  ProtegerQt([&] {
    down_ = false;
    update();
    ExecuterClic();
  });
}

void TSVbsSkinButton::focusInEvent(QFocusEvent*) {
  if (canFocused_) update();
}

void TSVbsSkinButton::focusOutEvent(QFocusEvent*) {
  // The release of Space will go to another control, so a plain button comes up here without a
  // click.
  if (down_ && groupIndex_ == 0) down_ = false;
  if (canFocused_) update();
}

void TSVbsSkinButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) {
    chaud_ = false;
    update();
  } else if (e->type() == QEvent::FontChange) {
    AppliquerCharteGraphique();
  } else if (e->type() == QEvent::ParentChange) {
    SuivreFenetre();
  }
  TControleSkinPack::changeEvent(e);
}

void TSVbsSkinButton::showEvent(QShowEvent* e) {
  // Checked again on show because moving an ancestor to another window sends this button no
  // ParentChange.
  SuivreFenetre();
  TControleSkinPack::showEvent(e);
}

void TSVbsSkinButton::SuivreFenetre() {
  QWidget* fenetre = window();
  if (fenetre == fenetreSuivie_) return;
  if (fenetreSuivie_) fenetreSuivie_->removeEventFilter(this);
  // A button that is itself the window watches nothing.
  fenetreSuivie_ = fenetre == this ? nullptr : fenetre;
  if (fenetreSuivie_) fenetreSuivie_->installEventFilter(this);
}

// The dialog keys: Enter and Escape that no control took reach the window.
bool TSVbsSkinButton::eventFilter(QObject* objet, QEvent* e) {
  if (objet != fenetreSuivie_ || e->type() != QEvent::KeyPress) return false;
  auto* touche = static_cast<QKeyEvent*>(e);
  bool pris = false;
  ProtegerQt([&] {
    if ((touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) && DefautActif() && isEnabled() &&
        isVisible()) {
      // The answer is a local set before the click, so returning it needs no member of a button
      // that the click may have freed. True stops the key there, and one press triggers a single
      // button.
      pris = true;
      ExecuterClic();
    } else if (touche->key() == Qt::Key_Escape && Cancel && canFocused_ &&
               !(touche->modifiers() & Qt::ShiftModifier) && PeutPrendreFocus()) {
      pris = true;
      ExecuterClic();
    }
  });
  return pris;
}
