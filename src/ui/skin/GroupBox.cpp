/*
 * Draws group boxes, plain or headed by a check box, and lays out their children inside margins
 * that leave room for the caption band. Changes of border width or font go through Recadrer, which
 * sets the margins and then realigns the children; a resize realigns them within the margins
 * already set. The skinned variants give skinnable_ a callback that copies colours and fonts from
 * the skin, and call AssurerSkin before the base class paints.
 */
#include "ui/skin/GroupBox.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/kit/Alignement.h"
#include "ui/skin/SkinData.h"

namespace {

// Least height of the caption band when it holds the check box, however small the font.
constexpr int kBoiteCase = 11;

// The caption check box: a double click does not toggle it a second time.
class TCaseTitre : public TSVCustomCheckBox {
 public:
  using TSVCustomCheckBox::TSVCustomCheckBox;

 protected:
  // Qt's default handler passes a double click on to mousePressEvent; the empty body drops that
  // second press.
  void mouseDoubleClickEvent(QMouseEvent*) override {}
};

}  // namespace

TSVCustomGroupBox::TSVCustomGroupBox(QWidget* parent) : QWidget(parent), arrondi_(this), transmetteur_(this) {
  setFocusPolicy(Qt::StrongFocus);
  setFont(PoliceSkinDefaut());
  arrondi_.CouleurBordure().SetCouleurActive(CouleurDefaut(3));
  arrondi_.CouleurBordure().SetCouleurInactive(CouleurDefaut(3));
  arrondi_.SetBordure(true);
  arrondi_.SetLargeurBordure(1);
  // Inside this constructor the virtual HauteurBande resolves to this class's version, so a
  // derived class with its own band height must call Recadrer again once it is built.
  SetBorderWidth(10);
  resize(185, 105);
}

void TSVCustomGroupBox::SetEnabled(bool actif) {
  setEnabled(actif);
  // With GestionActivation off, only Qt's own enabling takes place and the transmitter is not
  // told.
  if (GestionActivation) transmetteur_.Transmettre(actif);
}

void TSVCustomGroupBox::SetBorderWidth(int v) {
  // With an outline 1 wide and a radius of 10 the floor is 1 + 3 = 4: a request for 2 gives 4, and
  // 10 stays 10. The floor is worked out at the time of the call.
  const int plancher = int(arrondi_.LargeurBordure()) + int(std::nearbyint(arrondi_.RayonCourbure() * 0.3));
  borderWidth_ = std::max(v, plancher);
  Recadrer();
}

void TSVCustomGroupBox::SetCouleurTitreInactif(TColor v) {
  couleurTitreInactif_ = v;
  if (!isEnabled()) update();
}

void TSVCustomGroupBox::SetCaption(const QString& v) {
  caption_ = v;
  update();
}

TColor TSVCustomGroupBox::Color() const {
  // Until SetColor is called the colour is looked up at each call, climbing through nested group
  // boxes to one with its own colour or to another kind of parent.
  if (!parentColor_) return color_;
  if (auto* panneau = dynamic_cast<const TZytCustomPanel*>(parentWidget())) return panneau->Color();
  if (auto* boite = dynamic_cast<const TSVCustomGroupBox*>(parentWidget())) return boite->Color();
  return parentWidget() ? CouleurEcran(parentWidget()->palette().color(parentWidget()->backgroundRole())) : clWhite;
}

void TSVCustomGroupBox::SetColor(TColor v) {
  color_ = v;
  parentColor_ = false;
  update();
}

int TSVCustomGroupBox::HauteurBande() const { return QFontMetrics(font()).height(); }

void TSVCustomGroupBox::Recadrer() {
  const int b = borderWidth_;
  // The margins must be set before contentsRect is read below. A border of 10 and a band of 16
  // give a top margin of 26 and 10 on the other sides.
  setContentsMargins(b, b + HauteurBande(), b, b);
  AlignerEnfants(*this, contentsRect());
  update();
}

void TSVCustomGroupBox::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter p(this);
    const QColor fond = CouleurQt(Color());
    p.fillRect(rect(), fond);
    const int h = HauteurBande(), b = borderWidth_;
    p.fillRect(QRect(0, 0, width(), h + b), fond);
    // The outline's top edge runs behind the caption: a band of 16 puts it at row 11.
    arrondi_.Dessiner(false, p, QRect(QPoint(0, h / 2 + 3), QPoint(width() - 1, height() - 1)), region_);
    if (!caption_.isEmpty()) {
      p.setFont(font());
      p.setPen(CouleurQt(isEnabled() ? 0x000000 : couleurTitreInactif_));
      QRect r = DessinerTexte(p, QRect(0, 0, width(), h), caption_, DT_SINGLELINE | DT_CALCRECT);
      // Right to left, the caption ends at the right edge.
      if (layoutDirection() == Qt::RightToLeft) r.moveRight(width() - 1);
      // Filling the caption's measured rectangle after the outline is drawn cuts the gap in which
      // the text stands.
      p.fillRect(r, fond);
      DessinerTexte(p, r, caption_, DT_SINGLELINE);
    }
  });
}

void TSVCustomGroupBox::resizeEvent(QResizeEvent*) {
  arrondi_.SetRegionAReconstruire(true);
  AlignerEnfants(*this, contentsRect());
}

void TSVCustomGroupBox::changeEvent(QEvent* e) {
  // The band height comes from the font, so the margins must follow it.
  if (e->type() == QEvent::FontChange) Recadrer();
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

TSVSkinGroupBox::TSVSkinGroupBox(QWidget* parent) : TSVCustomGroupBox(parent), TAvecSkin(this) {
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) {
    Arrondi().CouleurBordure().SetCouleurActive(skin.Couleur(3));
    if (skinnable_.UseSkinFont) AppliquerPoliceSkin(*this, skin.Police(4));
  };
}

void TSVSkinGroupBox::paintEvent(QPaintEvent* e) {
  skinnable_.AssurerSkin();
  TSVCustomGroupBox::paintEvent(e);
}

void TSVSkinGroupBox::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ParentChange) skinnable_.AssurerSkin();
  TSVCustomGroupBox::changeEvent(e);
}

TSVCustomCheckBoxGroupBox::TSVCustomCheckBoxGroupBox(QWidget* parent)
    : TSVCustomGroupBox(parent), case_(new TCaseTitre(this)) {
  // Tab stops at the group box, which takes the focus itself, and not at its caption.
  case_->SetTabStop(false);
  case_->SetTransparent(false);
  case_->setFont(font());
  case_->move(0, 0);
  // Repeats the base constructor's layout, now with this class's HauteurBande.
  Recadrer();
}

int TSVCustomCheckBoxGroupBox::HauteurBande() const {
  return std::max(TSVCustomGroupBox::HauteurBande(), kBoiteCase);
}

void TSVCustomCheckBoxGroupBox::SetCaption(const QString& v) {
  // The text goes to the check box alone. The base caption_ stays empty, so the base paintEvent
  // draws no second caption.
  case_->SetCaption(v);
  Recadrer();
}

void TSVCustomCheckBoxGroupBox::SetCBChecked(bool v) {
  case_->SetChecked(v);
  update();
}

void TSVCustomCheckBoxGroupBox::SetCBState(TCheckBoxState v) {
  case_->SetState(v);
  update();
}

void TSVCustomCheckBoxGroupBox::SetCouleurCoche(TColor v) {
  case_->SetCouleurCoche(v);
  update();
}

void TSVCustomCheckBoxGroupBox::SetCouleurEnfonce(TColor v) {
  case_->SetCouleurEnfonce(v);
  update();
}

void TSVCustomCheckBoxGroupBox::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange && case_) case_->setFont(font());
  TSVCustomGroupBox::changeEvent(e);
}

TSVSkinCheckBoxGroupBox::TSVSkinCheckBoxGroupBox(QWidget* parent)
    : TSVCustomCheckBoxGroupBox(parent), TAvecSkin(this) {
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) {
    // SetColor also ends the following of the parent's colour.
    SetColor(skin.Couleur(0));
    SetCouleurCoche(skin.Couleur(5));
    SetCouleurEnfonce(skin.Couleur(3));
    Arrondi().CouleurBordure().SetCouleurActive(skin.Couleur(3));
    // The font of the skin whatever UseSkinFont says; the caption follows.
    AppliquerPoliceSkin(*this, skin.Police(1));
    AppliquerPoliceSkin(CaseTitre(), skin.Police(1));
  };
}

void TSVSkinCheckBoxGroupBox::paintEvent(QPaintEvent* e) {
  skinnable_.AssurerSkin();
  TSVCustomCheckBoxGroupBox::paintEvent(e);
}
