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
  resize(image.width() / 5, image.height());
  face_ = QImage();
  Rendre();
}

void TSVFlatBoutonImage::ChargerImage(const String& nom) { SetImage(::ChargerImage(nom)); }

void TSVFlatBoutonImage::ReappliquerImage() { SetImage(QImage(bande_)); }

int TSVFlatBoutonImage::NumeroImage() const {
  if (!isEnabled()) return 1;
  if (enfonce_) return 3;
  if (presse_) return 2;
  if (survol_) return 4;
  return 0;
}

void TSVFlatBoutonImage::Rendre() {
  if (bande_.isNull()) return;
  if (face_.isNull() || face_.size() != size()) {
    face_ = QImage(size(), QImage::Format_ARGB32);
  }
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

TSVCustomPuceTitre::TSVCustomPuceTitre(QWidget* parent) : QWidget(parent) {
  setFont(PoliceSkinDefaut());
  resize(150, 17);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSVCustomPuceTitre::SetVertAutoSize(bool v) {
  vertAutoSize_ = v;
  Dimensionner();
  update();
}

void TSVCustomPuceTitre::SetCouleurTrait(TColor v) {
  couleurTrait_ = v;
  update();
}

void TSVCustomPuceTitre::SetLargeurTrait(int v) {
  largeurTrait_ = v;
  update();
}

void TSVCustomPuceTitre::SetPicture(const QImage& v) {
  picture_ = v;
  if (repeindreSurImage_) {
    Dimensionner();
    update();
  }
}

void TSVCustomPuceTitre::SetCaption(const QString& v) {
  caption_ = v;
  update();
}

void TSVCustomPuceTitre::SetColor(TColor v) {
  color_ = v;
  update();
}

void TSVCustomPuceTitre::Dimensionner() {
  if (!vertAutoSize_) return;
  const int h = QFontMetrics(font()).height();
  const int hauteur = std::max(HauteurPuce(), h) + 3;
  if (hauteur != height()) resize(width(), hauteur);
}

QImage TSVCustomPuceTitre::Rendre() {
  Dimensionner();
  QImage image(size(), QImage::Format_ARGB32);
  if (width() <= 0 || image.isNull()) return image;
  const QFontMetrics m(font());
  const int h = m.height(), H = height(), W = width();
  const int tw = m.horizontalAdvance(caption_);
  const int pw = LargeurPuce(), ph = HauteurPuce();
  const int e = H - h / 2;
  const QRect puce(QPoint(0, e - ph / 2), QPoint(pw + 6 - 1, e + ph / 2 - 1));
  const QRect texte(QPoint(pw + 6, H - h), QPoint(pw + 6 + tw - 1, H - 1));
  const QRect trait(QPoint(texte.right() + 1 + 2, H - largeurTrait_ - 3), QPoint(W - 1, H - 3 - 1));
  image.fill(CouleurQt(color_));
  QPainter p(&image);
  if (Transparent) TSVDessinerObjet::DessinerFondParent(p, this, true);
  const QImage graphique = GraphiquePuce();
  if (!graphique.isNull()) p.drawImage(puce.topLeft(), graphique);
  p.fillRect(trait, CouleurQt(couleurTrait_));
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  p.setBrush(Qt::NoBrush);
  DessinerTexte(p, texte.adjusted(0, 0, 1, 1), caption_, DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP);
  return image;
}

void TSVCustomPuceTitre::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    const QImage image = Rendre();
    QPainter(this).drawImage(0, 0, image);
  });
}

void TSVCustomPuceTitre::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) Dimensionner();
  QWidget::changeEvent(e);
}

TSVSkinPuceTitre::TSVSkinPuceTitre(QWidget* parent) : TSVPuceTitre(parent), TAvecSkin(this) {
  repeindreSurImage_ = false;
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkin(skin); };
}

void TSVSkinPuceTitre::LireDescription() {
  TSVbsSkinData* skin = Skin();
  // A new skin is read again: its description may be elsewhere or missing.
  if (skin != lu_) position_ = -1, lu_ = skin, rectangle_ = QRect(), transparente_ = 0, image_ = -1;
  if (position_ != -1 || !skin || skin->Vide()) return;
  position_ = skin->IndiceDescription("puce");
  const TDescriptionSkin* d = skin->Description(position_);
  if (!d || d->Genre != "puce") return;
  rectangle_ = d->Puce.VersQRect();
  transparente_ = d->Transparent;
  image_ = skin->IndiceImage(d->Image);
}

int TSVSkinPuceTitre::LargeurPuce() {
  LireDescription();
  return position_ < 0 ? 8 : rectangle_.width();
}

int TSVSkinPuceTitre::HauteurPuce() {
  LireDescription();
  return position_ < 0 ? 8 : rectangle_.height();
}

QImage TSVSkinPuceTitre::GraphiquePuce() {
  LireDescription();
  QImage puce(std::max(LargeurPuce(), 1), std::max(HauteurPuce(), 1), QImage::Format_ARGB32);
  const TSVbsSkinData* skin = Skin();
  if (position_ < 0 || image_ < 0 || rectangle_.isEmpty() || !skin) {
    puce.fill(Qt::transparent);
    QPainter p(&puce);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(CouleurQt(CouleurDefaut(3)));
    p.drawEllipse(QRect(0, 0, puce.width(), puce.height()));
  } else {
    puce = skin->Images()[std::size_t(image_)].copy(rectangle_);
    if (transparente_ != 0) puce = RendreTransparente(puce, transparente_);
  }
  picture_ = puce;
  return picture_;
}

void TSVSkinPuceTitre::AppliquerSkin(TSVbsSkinData& skin) {
  LireDescription();
  SetColor(skin.Couleur(0));
  SetCouleurTrait(skin.Couleur(3));
  if (skinnable_.UseSkinFont) AppliquerPoliceSkin(*this, skin.Police(2));
  Dimensionner();
}

void TSVSkinPuceTitre::paintEvent(QPaintEvent* e) {
  skinnable_.AssurerSkin();
  LireDescription();
  TSVPuceTitre::paintEvent(e);
}
