/*
 * Draws and drives a check box and a radio button that share one base for size, colours, painting
 * and input. The mouse, the keyboard and the accelerator all end in Cliquer0, which calls the
 * virtual Basculer; the subclass then changes the state, and Cliquer fires OnClick. Painting goes
 * through Rendre, which builds an image from the current state, and paintEvent copies it. Radio
 * buttons also share a file-level pointer to the last plain one that lost the focus, so the order
 * of focusOut then focusIn matters. The skinned forms refresh their skin before each paint.
 */
#include "ui/skin/CaseACocher.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/kit/Panneaux.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/SkinData.h"

namespace {

constexpr int kBoite = 11;       // box width and height, circle diameter
constexpr int kMarque = 7;       // the check box's mark
constexpr int kPoint = 5;        // the radio button's dot
constexpr TColor kCouleurBord = 0xB3B3B3;
constexpr TColor kCouleurInactive = 0xB3B3B3;

int HauteurW(const QFont& police) { return QFontMetrics(police).height(); }

// The radio button whose focus went last, when it is a plain one.
QPointer<QWidget> radioQuiPerdLeFocus;

}  // namespace

TSVCustomCBRB::TSVCustomCBRB(QWidget* parent)
    : QWidget(parent), couleurCoche_(CouleurDefaut(5)), couleurEnfonce_(CouleurDefaut(3)) {
  // creation_ is still true here: setFont can send a FontChange at once, and changeEvent would
  // then run Dimensionner, which calls the pure virtual EstCaseACocher before any subclass exists.
  resize(93, 17);
  SetTabStop(true);
  setFont(PoliceSkinDefaut());
  // Holds because Rendre fills every pixel with Color() first; Qt then skips erasing the
  // background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  creation_ = false;
}

// While the parent's colour is taken, the known parent types are asked for their own Color(),
// which may in turn climb further. Any other parent gives its palette's background colour, and
// without a parent color_ is used.
TColor TSVCustomCBRB::Color() const {
  if (!parentColor_) return color_;
  if (auto* panneau = dynamic_cast<const TZytCustomPanel*>(parentWidget())) return panneau->Color();
  if (auto* autre = dynamic_cast<const TSVCustomCBRB*>(parentWidget())) return autre->Color();
  if (auto* boite = dynamic_cast<const TSVCustomGroupBox*>(parentWidget())) return boite->Color();
  return parentWidget() ? CouleurEcran(parentWidget()->palette().color(parentWidget()->backgroundRole())) : color_;
}

// Setting a colour also stops following the parent, so a caller that wants to keep ParentColor
// must test it first, as AppliquerSkinCBRB does.
void TSVCustomCBRB::SetColor(TColor v) {
  color_ = v;
  parentColor_ = false;
  update();
}

void TSVCustomCBRB::SetParentColor(bool v) {
  parentColor_ = v;
  update();
}

void TSVCustomCBRB::SetChecked(bool v) {
  // The grayed state has checked_ false, so comparing checked_ alone would make SetChecked(false)
  // leave a grayed box grayed.
  if (v == checked_ && etat_ != cbGrayed) return;
  checked_ = v;
  etat_ = v ? cbChecked : cbUnchecked;
  update();
  Cliquer();
}

// Skips Cliquer, so a radio button checked this way neither unchecks the others of its group nor
// changes any tab stop.
void TSVCustomCBRB::CocherSansEvenement(bool v) {
  if (v == checked_ && etat_ != cbGrayed) return;
  checked_ = v;
  etat_ = v ? cbChecked : cbUnchecked;
  update();
}

void TSVCustomCBRB::SetAutoSize(bool v) {
  autoSize_ = v;
  if (!creation_) Dimensionner();
}

void TSVCustomCBRB::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  if (!creation_) Dimensionner();
}

void TSVCustomCBRB::SetTransparent(bool v) {
  transparent_ = v;
  update();
}

void TSVCustomCBRB::SetCouleurCoche(TColor v) {
  couleurCoche_ = v;
  update();
}

void TSVCustomCBRB::SetCouleurEnfonce(TColor v) {
  couleurEnfonce_ = v;
  update();
}

void TSVCustomCBRB::SetCaption(const QString& v) {
  if (v == caption_) return;
  caption_ = v;
  Dimensionner();
  update();
}

// Word wrap keeps the width and adapts only the height; otherwise both follow the caption. With a
// 40-pixel caption in a 13-pixel font, a check box becomes 40 + 11 + 14 = 65 wide and max(11, 15)
// + 4 = 19 high. An empty check box is 13 wide: the box and one pixel on each side.
void TSVCustomCBRB::Dimensionner() {
  if (!autoSize_) return;
  const QFontMetrics m(font());
  const int h = HauteurW(font());
  const bool vide = caption_.isEmpty();
  const bool caseACocher = EstCaseACocher();
  int w, hauteurTexte = h;
  if (!wordWrap_) {
    w = m.horizontalAdvance(caption_);
  } else {
    w = caseACocher ? width() - kBoite - 14 + (vide ? 12 : 0) : width() - kBoite - 12;
    // The width is kept at 1 or more for controls narrower than their margins; the height of
    // 100000 is just large enough never to limit the text.
    hauteurTexte = std::max(h, m.boundingRect(QRect(0, 0, std::max(w, 1), 100000), Qt::TextWordWrap, caption_).height());
  }
  const int hauteur = std::max(kBoite, hauteurTexte + 2) + 4;
  int largeur = wordWrap_ ? width() : caseACocher ? w + kBoite + 14 - (vide ? 12 : 0) : w + kBoite + 12;
  resize(largeur, hauteur);
  update();
}

int TSVCustomCBRB::LargeurSurUneLigne() const {
  const int texte = QFontMetrics(font()).horizontalAdvance(caption_);
  if (!EstCaseACocher()) return texte + kBoite + 12;
  return texte + kBoite + 14 - (caption_.isEmpty() ? 12 : 0);
}

// Measures without resizing. At width 93 the caption gets 70 pixels; if it wraps to 26 pixels of
// text, the result is max(11, 28) + 4 = 32.
int TSVCustomCBRB::HauteurEnveloppee(int largeur) const {
  const int h = HauteurW(font());
  // The width the painting wraps the caption to.
  const int texte = largeur - kBoite - 12;
  const int hauteurTexte = std::max(
      h, QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(texte, 1), 100000), Qt::TextWordWrap, caption_).height());
  return std::max(kBoite, hauteurTexte + 2) + 4;
}

QImage TSVCustomCBRB::Rendre() {
  QImage image(size(), QImage::Format_ARGB32);
  image.fill(CouleurQt(Color()));
  // A control with no area gives a null image, on which no painter could be opened.
  if (image.isNull()) return image;
  const bool actif = isEnabled();
  const bool caseACocher = EstCaseACocher();
  const int h = HauteurW(font());
  const int W = width(), H = height();
  // Centres the box for the height Dimensionner gives to one line: with h = 13 the control is 19
  // high and t is 4, leaving 4 pixels above and 4 below.
  const int t = (h + 6 - kBoite) / 2;
  // Right to left when the control's direction is (its own or the application's).
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  {
    QPainter p(&image);
    if (transparent_) TSVDessinerObjet::DessinerFondParent(p, this, true);
    const QColor bord = CouleurQt(actif ? kCouleurBord : kCouleurInactive);
    const QColor marque = CouleurQt(actif ? couleurCoche_ : kCouleurInactive);
    // Disabled and not held, the interior is left unfilled and the background shows through.
    const bool remplir = tenue_ || actif;
    const QColor interieur = CouleurQt(tenue_ ? couleurEnfonce_ : 0xFFFFFF);
    // Right to left, the box goes to the right edge; the mark and the dot keep
    // their place in it.
    const int gauche = rtl ? W - kBoite - 1 : 1;
    if (caseACocher) {
      if (remplir) p.fillRect(QRect(gauche + 1, t + 1, kBoite - 1, kBoite - 2), interieur);
      p.setPen(bord);
      p.setBrush(Qt::NoBrush);
      // Qt draws a one-pixel outline one pixel wider and higher than its rectangle, hence kBoite -
      // 1 for an 11-pixel box. The ellipses below follow the same rule, while fillRect takes the
      // exact size.
      p.drawRect(QRect(gauche, t, kBoite - 1, kBoite - 1));
      const QRect m(gauche + (kBoite - kMarque) / 2, t + (kBoite - kMarque) / 2, kMarque, kMarque);
      if (etat_ == cbChecked) p.fillRect(m, marque);
    } else {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(bord);
      p.setBrush(remplir ? QBrush(interieur) : QBrush(Qt::NoBrush));
      p.drawEllipse(QRect(gauche, t, kBoite - 1, kBoite - 1));
      if (etat_ == cbChecked) {
        p.setPen(rtl ? bord : marque);
        p.setBrush(marque);
        p.drawEllipse(QRect(gauche + (kBoite - kPoint) / 2, t + (kBoite - kPoint) / 2, kPoint - 1, kPoint - 1));
      }
    }
    // Caption.
    const QFontMetrics fm(font());
    int hauteurTexte = h;
    if (wordWrap_)
      hauteurTexte = std::max(h, fm.boundingRect(QRect(0, 0, std::max(W - kBoite - 12, 1), 100000), Qt::TextWordWrap,
                                                 caption_).height());
    const int y = hauteurTexte < H ? (H - hauteurTexte) / 2 : 1;
    p.setPen(actif ? palette().color(QPalette::WindowText) : CouleurQt(kCouleurInactive));
    p.setBackgroundMode(Qt::TransparentMode);
    p.setFont(font());
    // Both corners are included, so the zone is W - 23 wide on either side: at W = 93 it runs from
    // 17 to 86, or from 6 to 75 right to left. That is the wrap width used for hauteurTexte;
    // change them together.
    const QRect zoneTexte = rtl ? QRect(QPoint(6, y), QPoint(W - kBoite - 6 - 1, H - 1 - 1))
                                : QRect(QPoint(kBoite + 6, y), QPoint(W - 6 - 1, H - 1 - 1));
    DessinerTexte(p, zoneTexte, caption_,
                  (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE) | (rtl ? DT_RIGHT | DT_RTLREADING : 0));
    if (DessinerFocus()) {
      const int f = std::max(kBoite, hauteurTexte + 2) + 4;
      const int largeurTexte = fm.horizontalAdvance(caption_);
      // The frame follows the caption's width on one line, cut at the control's width, so a wide
      // control without AutoSize keeps the frame around its text.
      const int L = std::min(W, caseACocher ? largeurTexte + kBoite + 14 - (caption_.isEmpty() ? 12 : 0)
                                            : largeurTexte + kBoite + 12);
      const int haut = H < f ? 1 : (H - f) / 2 + 2;
      const int bas = H < f ? H - 1 : (H + f) / 2 - 2;
      const int droite = L - 5 + (caseACocher && caption_.isEmpty() ? 6 : 0);
      if (rtl)
        DessinerCadrePointille(p, QRect(W - L + 5, haut, L - 5 - 1, bas - haut - 1), 0x000000, true);
      else
        DessinerCadrePointille(p, QRect(0, haut, droite - 1, bas - haut - 1), 0x000000, true);
    }
  }
  // Done once the painter above has ended, since the image itself is passed on. The plain mark is
  // drawn only for cbChecked, so the two never overlap.
  if (caseACocher && etat_ == cbGrayed)
    TSVDessinerObjet::Hachurer(image,
                               QRect((rtl ? W - kBoite - 1 : 1) + (kBoite - kMarque) / 2,
                                     t + (kBoite - kMarque) / 2, kMarque, kMarque),
                               actif ? couleurCoche_ : kCouleurInactive, 1, 3);
  return image;
}

void TSVCustomCBRB::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    const QImage image = Rendre();
    QPainter(this).drawImage(0, 0, image);
  });
}

void TSVCustomCBRB::Cliquer0() { Basculer(); }

// On a radio button, taking the focus may already check it through focusInEvent; the click that
// follows then finds it checked and fires nothing more.
void TSVCustomCBRB::ActiverAccelerateur() {
  if (!isEnabled()) return;
  if (isVisible() && focusPolicy() != Qt::NoFocus) setFocus(Qt::ShortcutFocusReason);
  Cliquer0();
}

void TSVCustomCBRB::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    tenue_ = true;
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  }
  update();
}

void TSVCustomCBRB::mouseReleaseEvent(QMouseEvent* e) {
  const bool etaitTenue = tenue_;
  // Released before the click, so an OnClick handler reads SourisTenue() as false. Letting go
  // outside the control cancels the click.
  if (e->button() == Qt::LeftButton) tenue_ = false;
  update();
  if (etaitTenue && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled())
    Cliquer0();  // last: the click's handler may free the control
}

void TSVCustomCBRB::keyReleaseEvent(QKeyEvent* e) {
  const bool touche = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // A held key sends repeated releases marked as auto-repeat; only the real one counts, so the
  // state changes once per press.
  if (touche && !e->isAutoRepeat() && PeutBasculer() && hasFocus() && isEnabled()) {
    update();
    Cliquer0();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void TSVCustomCBRB::focusInEvent(QFocusEvent* e) {
  update();
  QWidget::focusInEvent(e);
}

void TSVCustomCBRB::focusOutEvent(QFocusEvent* e) {
  update();
  QWidget::focusOutEvent(e);
}

void TSVCustomCBRB::changeEvent(QEvent* e) {
  // A new font changes the text measures, so the control is sized again.
  if (e->type() == QEvent::FontChange && !creation_) Dimensionner();
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

TSVCustomCheckBox::TSVCustomCheckBox(QWidget* parent) : TSVCustomCBRB(parent) {}

void TSVCustomCheckBox::SetState(TCheckBoxState v) {
  etat_ = v;
  checked_ = v == cbChecked;
  update();
  Cliquer();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, grayed is
// skipped. A box already grayed still moves on to checked.
void TSVCustomCheckBox::AvancerEtat() {
  switch (etat_) {
    case cbUnchecked: SetState(AllowGrayed() ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TSVCustomCheckBox::Cliquer() {
  if (OnClick) OnClick(*this);
}

void TSVCustomCheckBox::Basculer() {
  if (!isEnabled()) return;
  AvancerEtat();
  update();
}

void TSVCustomCheckBox::paintEvent(QPaintEvent* e) {
  // A paint that arrives while this one is running is dropped instead of nesting.
  if (enPeinture_) return;
  enPeinture_ = true;
  TSVCustomCBRB::paintEvent(e);
  enPeinture_ = false;
}

TSVCustomRadioButton::TSVCustomRadioButton(QWidget* parent) : TSVCustomCBRB(parent) {}

void TSVCustomRadioButton::Cliquer() {
  // SetChecked(false) also ends here. Returning at once keeps unchecked buttons from firing
  // OnClick and from freeing the group in their turn.
  if (!checked_) return;
  SetTabStop(true);
  // The group is settled before OnClick, so the handler sees the others already unchecked.
  LibererGroupe();
  if (OnClick) OnClick(*this);
}

void TSVCustomRadioButton::Basculer() {
  if (!checked_) SetChecked(true);
  update();
}

// Only direct children of the same parent are looked at. The tab stop is removed even from those
// already unchecked, which leaves the checked button as the group's one Tab target.
void TSVCustomRadioButton::LibererGroupe() {
  if (!parentWidget()) return;
  for (QObject* o : parentWidget()->children()) {
    auto* autre = dynamic_cast<TSVCustomRadioButton*>(o);
    if (!autre || autre == this || autre->groupeIndex_ != groupeIndex_) continue;
    autre->SetChecked(false);
    autre->SetTabStop(false);
  }
}

// Does not pass the event on as a press, so tenue_ stays false and the second release of a double
// click makes no further click.
void TSVCustomRadioButton::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDblClick) OnDblClick(*this);
}

void TSVCustomRadioButton::focusInEvent(QFocusEvent* e) {
  TSVCustomCBRB::focusInEvent(e);
  // Moving the focus between plain radio buttons selects them.
  QWidget* precedent = radioQuiPerdLeFocus;
  // Consumed on reading, so one loss of focus selects at most one button. The QPointer is null if
  // that button was destroyed in between.
  radioQuiPerdLeFocus = nullptr;
  if (precedent && precedent != this) Cliquer0();
}

void TSVCustomRadioButton::focusOutEvent(QFocusEvent* e) {
  // The exact type is compared, so skinned or otherwise derived buttons store null and leaving
  // them selects nothing. Qt sends this event before the focusIn of the next widget.
  radioQuiPerdLeFocus = typeid(*this) == typeid(TSVCustomRadioButton) ? this : nullptr;
  TSVCustomCBRB::focusOutEvent(e);
}

namespace {

template <class C>
void AppliquerSkinCBRB(C& controle, TSVbsSkinData& skin, int police, bool caseACocher) {
  // Tested first because SetColor would turn ParentColor off.
  if (!controle.ParentColor()) controle.SetColor(skin.Couleur(0));
  controle.SetCouleurCoche(skin.Couleur(5));
  if (caseACocher) controle.SetCouleurEnfonce(skin.Couleur(3));
  if (controle.SVSkinInformations().UseSkinFont) AppliquerPoliceSkin(controle, skin.Police(police));
}

}  // namespace

TSVSkinCheckBox::TSVSkinCheckBox(QWidget* parent) : TSVCustomCheckBox(parent), TAvecSkin(this) {
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkinCBRB(*this, skin, 1, true); };
}

void TSVSkinCheckBox::paintEvent(QPaintEvent* e) {
  // Comes before the painting so that whatever the skin callback sets is in place when Rendre
  // reads it.
  skinnable_.AssurerSkin();
  TSVCustomCheckBox::paintEvent(e);
}

TSVSkinRadioButton::TSVSkinRadioButton(QWidget* parent) : TSVCustomRadioButton(parent), TAvecSkin(this) {
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkinCBRB(*this, skin, 0, false); };
}

void TSVSkinRadioButton::paintEvent(QPaintEvent* e) {
  skinnable_.AssurerSkin();
  TSVCustomRadioButton::paintEvent(e);
}
