#include "ui/skin/BoutonImage.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Images.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/SkinData.h"

QImage FacesBouton(const QImage& image, TColor transparente, int cote) {
  if (image.isNull() || image.width() == 5 * image.height()) return image;
  const int l = std::max(cote, image.width()), h = std::max(cote, image.height());
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  QImage bande(5 * l, h, QImage::Format_ARGB32);
  bande.fill(CouleurQt(transparente));
  const QPoint coin((l - source.width()) / 2, (h - source.height()) / 2);
  const QRgb cle = CouleurQt(transparente).rgb() & 0xFFFFFF;
  for (int face = 0; face < 5; ++face) {
    // Normal, disabled, pressed, down, hot.
    const QPoint decalage = coin + (face == 2 ? QPoint(1, 1) : QPoint());
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) {
        QRgb p = source.pixel(x, y);
        if (qAlpha(p) == 0) continue;
        if (face == 1 && (p & 0xFFFFFF) != cle)
          p = qRgba((qRed(p) + 255) / 2, (qGreen(p) + 255) / 2, (qBlue(p) + 255) / 2, qAlpha(p));
        const QPoint ou = decalage + QPoint(x, y);
        if (ou.x() < l && ou.y() < h) bande.setPixel(ou + QPoint(face * l, 0), p);
      }
  }
  return bande;
}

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
  resize(image.width() / 5, image.height());
  face_ = QImage();
  Rendre();
}

void TSVFlatBoutonImage::ChargerImage(const String& nom) {
  SetImage(FacesBouton(::ChargerImage(nom), couleurTransparente_));
}

void TSVFlatBoutonImage::ReappliquerImage() { SetImage(QImage(bande_)); }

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
  face_.fill(transparent_ ? Qt::transparent : CouleurQt(couleurTransparente_));
  {
    QPainter p(&face_);
    const int k = NumeroImage();
    // A face is a fifth of the strip, whatever size the button was given
    // since: a button made smaller or larger shows the same picture.
    const int l = bande_.width() / 5;
    p.drawImage(QPoint(0, 0), bande_, QRect(k * l, 0, std::min(l, width()), std::min(bande_.height(), height())));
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
  allowAllUp_ = emetteur.allowAllUp_;
}

void TSVFlatBoutonImage::Cliquer() {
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
  const bool clic = appui_ && isEnabled() && rect().contains(e->position().toPoint());
  appui_ = false;
  if (clic) Cliquer();
}

void TSVFlatBoutonImage::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) Rendre();
  QWidget::changeEvent(e);
}
