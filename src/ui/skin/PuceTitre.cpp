/*
 * Draws a title made of a bullet, a caption and a line filling the rest of the width. Rendre
 * composes it all in an image, which paintEvent then copies to the widget. The base asks virtual
 * methods for the bullet's size and picture; the skinned class answers them from the skin's "puce"
 * description, read on demand and kept until the skin changes. The height may follow the font and
 * the bullet, so changes of either lead back to Dimensionner.
 */
#include "ui/skin/PuceTitre.h"

#include <QEvent>
#include <QPainter>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/SkinData.h"

TSVCustomPuceTitre::TSVCustomPuceTitre(QWidget* parent) : QWidget(parent) {
  setFont(PoliceSkinDefaut());
  resize(150, 17);
  // Qt no longer clears the background before painting, so the image from Rendre must cover the
  // whole widget; its first fill does that.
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
  // When repeindreSurImage_ is false the picture is only stored, with no new size and no repaint.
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

// A bullet 8 high and a font 14 high give 14 + 3 = 17. Since Rendre calls this while painting, the
// size is only touched when it differs; otherwise each paint could cause another.
void TSVCustomPuceTitre::Dimensionner() {
  if (!vertAutoSize_) return;
  const int h = QFontMetrics(font()).height();
  const int hauteur = std::max(HauteurPuce(), h) + 3;
  if (hauteur != height()) resize(width(), hauteur);
}

QImage TSVCustomPuceTitre::Rendre() {
  Dimensionner();
  QImage image(size(), QImage::Format_ARGB32);
  // An empty widget gives a null image, on which a QPainter cannot draw.
  if (width() <= 0 || image.isNull()) return image;
  const QFontMetrics m(font());
  const int h = m.height(), H = height(), W = width();
  const int tw = m.horizontalAdvance(caption_);
  const int pw = LargeurPuce(), ph = HauteurPuce();
  // e is the middle of the text line, which sits at the bottom: with H = 17 and h = 14, e = 10,
  // and a bullet 8 high covers rows 6 to 13.
  const int e = H - h / 2;
  // Right to left: the bullet at the right edge, the text before it, the
  // line from the left edge (as thick as left to right).
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QRect puce, texte, trait;
  if (!rtl) {
    puce = QRect(QPoint(0, e - ph / 2), QPoint(pw + 6 - 1, e + ph / 2 - 1));
    texte = QRect(QPoint(pw + 6, H - h), QPoint(pw + 6 + tw - 1, H - 1));
    trait = QRect(QPoint(texte.right() + 1 + 2, H - largeurTrait_ - 3), QPoint(W - 1, H - 3 - 1));
  } else {
    puce = QRect(QPoint(W - pw - 6, e - ph / 2), QPoint(W - 1 - 1, e + ph / 2 - 1));
    texte = QRect(QPoint(std::max(0, puce.left() - tw), H - h), QPoint(puce.left() - 1, H - 1));
    trait = QRect(QPoint(0, H - largeurTrait_ - 3), QPoint(texte.left() - 5 - 1, H - 3 - 1));
  }
  image.fill(CouleurQt(color_));
  QPainter p(&image);
  if (Transparent) TSVDessinerObjet::DessinerFondParent(p, this, true);
  const QImage graphique = GraphiquePuce();
  if (!graphique.isNull()) p.drawImage(puce.topLeft(), graphique);
  p.fillRect(trait, CouleurQt(couleurTrait_));
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  p.setBrush(Qt::NoBrush);
  DessinerTexte(p, texte.adjusted(0, 0, 1, 1), caption_,
                DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP | (rtl ? DT_RIGHT | DT_RTLREADING : 0));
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
  // The picture is produced during painting, so storing one must not ask for another paint.
  repeindreSurImage_ = false;
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkin(skin); };
}

void TSVSkinPuceTitre::LireDescription() {
  TSVbsSkinData* skin = Skin();
  // A new skin is read again: its description may be elsewhere or missing.
  if (skin != lu_) position_ = -1, lu_ = skin, rectangle_ = QRect(), transparente_ = 0, image_ = -1;
  // An empty skin leaves position_ at -1, so the description is looked up again on later calls,
  // once the skin has been filled.
  if (position_ != -1 || !skin || skin->Vide()) return;
  position_ = skin->IndiceDescription("puce");
  const TDescriptionSkin* d = skin->Description(position_);
  if (!d || d->Genre != "puce") return;
  rectangle_ = d->Puce.VersQRect();
  transparente_ = d->Transparent;
  image_ = skin->IndiceImage(d->Image);
}

int TSVSkinPuceTitre::LargeurPuce() {
  // Reading first keeps the size in step with the current skin; 8 is the size used without a
  // description.
  LireDescription();
  return position_ < 0 ? 8 : rectangle_.width();
}

int TSVSkinPuceTitre::HauteurPuce() {
  LireDescription();
  return position_ < 0 ? 8 : rectangle_.height();
}

QImage TSVSkinPuceTitre::GraphiquePuce() {
  LireDescription();
  // At least one pixel each way, so that the painter below has a valid image even for an empty
  // rectangle.
  QImage puce(std::max(LargeurPuce(), 1), std::max(HauteurPuce(), 1), QImage::Format_ARGB32);
  const TSVbsSkinData* skin = Skin();
  // Without a usable picture the bullet is a plain disc in default colour 3 on a transparent
  // ground.
  if (position_ < 0 || image_ < 0 || rectangle_.isEmpty() || !skin) {
    puce.fill(Qt::transparent);
    QPainter p(&puce);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(CouleurQt(CouleurDefaut(3)));
    p.drawEllipse(QRect(0, 0, puce.width(), puce.height()));
  } else {
    puce = skin->Images()[std::size_t(image_)].copy(rectangle_);
    // A colour value of 0 means that the cut-out picture is used as it is.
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
  // Comes last because the height depends on both the bullet just read and the font just applied.
  Dimensionner();
}

void TSVSkinPuceTitre::paintEvent(QPaintEvent* e) {
  // The skin is settled before the description is read, and both before the base measures and
  // draws.
  skinnable_.AssurerSkin();
  LireDescription();
  TSVPuceTitre::paintEvent(e);
}
