/*
 * Composes a flat button's picture in face_, an off-screen image, from one fifth of a strip plus a
 * caption, so that painting is a plain copy. Mouse, enable and group events change a few flags,
 * NumeroImage turns them into a strip index, and Rendre redraws from that index; a flag changed
 * without a later Rendre stays invisible. Down states travel between siblings through
 * PrevenirGroupe, which presents the changed button to RecevoirGroupe of the buttons under the
 * same parent.
 */
#include "ui/skin/BoutonImage.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Images.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/SkinData.h"

TSVFlatBoutonImage::TSVFlatBoutonImage(QWidget* parent) : QWidget(parent) {
  resize(20, 20);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void TSVFlatBoutonImage::SetImage(const QImage& image) {
  if (image.isNull()) {
    bande_ = QImage();
    face_ = QImage();
    update();
    return;
  }
  bande_ = transparent_ ? DessinerSurFond(image, couleurTransparente_) : image.convertToFormat(QImage::Format_ARGB32);
  // Integer division: a strip 102 wide gives a button 20 wide and leaves the last 2 columns
  // unused. Rendre cuts at index * width(), so the cut relies on this width.
  resize(image.width() / 5, image.height());
  face_ = QImage();
  Rendre();
}

void TSVFlatBoutonImage::ChargerImage(const String& nom) { SetImage(::ChargerImage(nom)); }

void TSVFlatBoutonImage::ChargerImageSeule(const String& nom) {
  const QImage image = ::ChargerImage(nom).convertToFormat(QImage::Format_ARGB32);
  QImage grisee = image;
  for (int y = 0; y < grisee.height(); ++y)
    for (int x = 0; x < grisee.width(); ++x) {
      const QRgb p = grisee.pixel(x, y);
      // The transparent fuchsia stays what it is.
      if ((p & 0xFFFFFF) == 0xFF00FF) continue;
      // One third the pixel's own grey and two thirds 192, which flattens the contrast: black
      // becomes 128 and white 213.
      const int g = (qGray(p) + 2 * 192) / 3;
      grisee.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
    }
  QImage bande(image.width() * 5, image.height(), QImage::Format_ARGB32);
  QPainter peintre(&bande);
  // Source mode writes the alpha as it is; blending would mix the picture with the strip's
  // uninitialised pixels.
  peintre.setCompositionMode(QPainter::CompositionMode_Source);
  for (int i = 0; i < 5; ++i) peintre.drawImage(i * image.width(), 0, i == 1 ? grisee : image);
  peintre.end();
  SetImage(bande);
}

// Passes a copy, because SetImage assigns bande_ while it still reads its parameter.
void TSVFlatBoutonImage::ReappliquerImage() { SetImage(QImage(bande_)); }

// The tests run by priority: a down button under the pointer gives 3, not 4, and a disabled one
// gives 1 whatever its other flags.
int TSVFlatBoutonImage::NumeroImage() const {
  if (!isEnabled()) return 1;
  if (enfonce_) return 3;
  if (presse_) return 2;
  if (survol_) return 4;
  return 0;
}

void TSVFlatBoutonImage::Rendre() {
  if (bande_.isNull() || width() <= 0 || height() <= 0) return;
  if (face_.isNull() || face_.size() != size()) {
    face_ = QImage(size(), QImage::Format_ARGB32);
  }
  // Cleared first: a new image holds undefined pixels, and a kept one would show the previous
  // state through transparent areas.
  face_.fill(transparent_ ? Qt::transparent : CouleurQt(couleurTransparente_));
  {
    QPainter p(&face_);
    const int k = NumeroImage();
    p.drawImage(QPoint(0, 0), bande_, QRect(k * width(), 0, width(), height()));
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    TSVEcrireTexte::EcrireTexte(p, face_.rect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, caption_);
  }
  update();
}

const QImage& TSVFlatBoutonImage::Face() {
  if (face_.isNull()) Rendre();
  return face_;
}

void TSVFlatBoutonImage::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    if (face_.isNull()) Rendre();
    if (!face_.isNull()) QPainter(this).drawImage(0, 0, face_);
  });
}

void TSVFlatBoutonImage::SetEnfonce(bool v) {
  if (GroupIndex != 0 && v) {
    if (enfonce_) return;
    // Set before the group is told, since the siblings read the state from the sender.
    enfonce_ = true;
    Rendre();
    PrevenirGroupe();
  } else if (enfonce_ && !v) {
    enfonce_ = false;
    Rendre();
  }
}

void TSVFlatBoutonImage::SetAllowAllUp(bool v) {
  if (v == allowAllUp_) return;
  allowAllUp_ = v;
  PrevenirGroupe();
}

void TSVFlatBoutonImage::SetCaption(const QString& v) {
  if (v == caption_) return;
  caption_ = v;
  Rendre();
}

void TSVFlatBoutonImage::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  face_ = QImage();
  update();
}

void TSVFlatBoutonImage::SetTransparentColor(TColor v) {
  couleurTransparente_ = v;
  face_ = QImage();
  update();
}

void TSVFlatBoutonImage::PrevenirGroupe() {
  if (GroupIndex == 0 || !parentWidget()) return;
  // Ends the round if this button is destroyed while a sibling reacts.
  QPointer<TSVFlatBoutonImage> garde(this);
  for (QObject* o : parentWidget()->children()) {
    if (!garde) return;
    if (auto* b = dynamic_cast<TSVFlatBoutonImage*>(o)) b->RecevoirGroupe(*this);
  }
}

void TSVFlatBoutonImage::RecevoirGroupe(TSVFlatBoutonImage& emetteur) {
  if (&emetteur == this || emetteur.GroupIndex != GroupIndex) return;
  if (enfonce_ && emetteur.enfonce_) {
    enfonce_ = false;
    Rendre();
  }
  // Taken even from a sender that is up, so one setting serves the whole group.
  allowAllUp_ = emetteur.allowAllUp_;
}

void TSVFlatBoutonImage::Cliquer() {
  // In a group, a click on the down button raises it when allowAllUp_ is set and otherwise leaves
  // it down.
  if (GroupIndex == 0)
    enfonce_ = false;
  else if (!enfonce_)
    enfonce_ = true;
  else if (allowAllUp_)
    enfonce_ = false;
  Rendre();
  PrevenirGroupe();
  if (OnClick) OnClick(*this);
}

void TSVFlatBoutonImage::enterEvent(QEnterEvent* e) {
  survol_ = true;
  Rendre();
  if (OnMouseEnter) OnMouseEnter(*this);
  QWidget::enterEvent(e);
}

void TSVFlatBoutonImage::leaveEvent(QEvent* e) {
  survol_ = false;
  Rendre();
  if (OnMouseLeave) OnMouseLeave(*this);
  QWidget::leaveEvent(e);
}

void TSVFlatBoutonImage::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  appui_ = true;
  if (isEnabled() && !enfonce_) {
    presse_ = true;
    // Once released, the button shows picture 0 or 3 rather than the hot one until the pointer
    // enters again.
    survol_ = false;
    tenue_ = true;
    Rendre();
  }
}

void TSVFlatBoutonImage::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (tenue_) {
    tenue_ = false;
    presse_ = false;
    Rendre();
  }
  // appui_ is separate from tenue_ because a button already down is not held, yet a click must
  // still be able to raise it.
  const bool clic = appui_ && isEnabled() && rect().contains(e->position().toPoint());
  appui_ = false;
  if (clic) Cliquer();
}

void TSVFlatBoutonImage::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) Rendre();
  QWidget::changeEvent(e);
}
