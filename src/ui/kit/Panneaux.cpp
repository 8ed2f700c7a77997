/*
 * Draws a bevelled panel with a one-line caption and keeps its children aligned inside its frame.
 * Setters that change the frame's thickness go through Recadrer, which updates the margins and
 * realigns the children, while colour and text setters only ask for a repaint. Peindre works from
 * the outside in, each ring shrinking the rectangle left for the next step, so Recadrer and
 * Peindre must count the same widths.
 */
#include "ui/kit/Panneaux.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/ProtectionQt.h"

// Stops early once r is used up: a 3 by 3 rectangle takes two rings, even when largeur is 5.
void Cadre3D(QPainter& peintre, QRect& r, const QColor& hautGauche, const QColor& basDroite, int largeur) {
  for (int i = 0; i < largeur && r.width() > 0 && r.height() > 0; ++i) {
    peintre.fillRect(QRect(r.left(), r.top(), r.width(), 1), hautGauche);
    peintre.fillRect(QRect(r.left(), r.top(), 1, r.height()), hautGauche);
    peintre.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), basDroite);
    peintre.fillRect(QRect(r.right(), r.top(), 1, r.height()), basDroite);
    // The bottom-left and top-right corners belong to the light side.
    peintre.fillRect(QRect(r.left(), r.bottom(), 1, 1), hautGauche);
    peintre.fillRect(QRect(r.right(), r.top(), 1, 1), hautGauche);
    r.adjust(1, 1, -1, -1);
  }
}

TZytCustomPanel::TZytCustomPanel(QWidget* parent) : QWidget(parent) {
  resize(185, 41);
  // Qt no longer clears the background before a paint, so Peindre must cover every pixel with its
  // rings and its fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Recadrer();
}

void TZytCustomPanel::SetAlignment(TAlignmentTexte v) {
  alignment_ = v;
  update();
}

void TZytCustomPanel::SetBevelOuter(TBevelCut v) {
  if (v == bevelOuter_) return;
  bevelOuter_ = v;
  Recadrer();
}

void TZytCustomPanel::SetBevelInner(TBevelCut v) {
  if (v == bevelInner_) return;
  bevelInner_ = v;
  Recadrer();
}

// A width below 1 is ignored, not clamped: the former width stays.
void TZytCustomPanel::SetBevelWidth(int v) {
  if (v == bevelWidth_ || v < 1) return;
  bevelWidth_ = v;
  Recadrer();
}

void TZytCustomPanel::SetBorderWidth(int v) {
  if (v == borderWidth_ || v < 0) return;
  borderWidth_ = v;
  Recadrer();
}

void TZytCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  Recadrer();
}

void TZytCustomPanel::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  update();
}

void TZytCustomPanel::SetDisabledColor(TColor v) {
  if (v == disabledColor_) return;
  disabledColor_ = v;
  update();
}

// The index follows the order of couleurs_: outer light, outer shadow, inner light, inner shadow.
void TZytCustomPanel::SetCouleur(int i, TColor v) {
  if (couleurs_[i] == v) return;
  couleurs_[i] = v;
  update();
}

void TZytCustomPanel::SetCaption(const QString& v) {
  if (v == caption_) return;
  caption_ = v;
  update();
}

void TZytCustomPanel::SetEperluettesLitterales(bool v) {
  if (v == eperluettes_) return;
  eperluettes_ = v;
  update();
}

// With a border of 3, two bevels of width 2 and the single border, largeurCadre_ is 3 + 2 + 2 + 1
// = 8, and each margin is 7 + 1 = 8.
void TZytCustomPanel::Recadrer() {
  largeurCadre_ = borderWidth_ + (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0) +
                  (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0) +
                  (borderStyle_ == TBorderStyle::bsSingle ? 1 : 0);
  // Children are aligned inside the border and the bevels present.
  const int m = largeurCadre_ - (borderStyle_ == TBorderStyle::bsSingle ? 1 : 0);
  const int b = borderStyle_ == TBorderStyle::bsSingle ? 1 : 0;
  setContentsMargins(m + b, m + b, m + b, m + b);
  // New margins send no resize event, so the children are realigned here.
  AlignerEnfants(*this, contentsRect());
  update();
}

void TZytCustomPanel::Peindre(QPainter& peintre) {
  QRect r = rect();
  if (borderStyle_ == TBorderStyle::bsSingle) {
    Cadre3D(peintre, r, CouleurQt(clWindowFrame), CouleurQt(clWindowFrame), 1);
  }
  auto biseau = [&](TBevelCut coupe, TColor clair, TColor ombre) {
    if (coupe == TBevelCut::bvNone) return;
    if (coupe == TBevelCut::bvLowered)
      Cadre3D(peintre, r, CouleurQt(ombre), CouleurQt(clair), bevelWidth_);
    else
      Cadre3D(peintre, r, CouleurQt(clair), CouleurQt(ombre), bevelWidth_);
  };
  biseau(bevelOuter_, couleurs_[0], couleurs_[1]);
  // This band keeps color_ even while the panel is disabled; disabledColor_ only fills the inside.
  Cadre3D(peintre, r, CouleurQt(color_), CouleurQt(color_), borderWidth_);
  biseau(bevelInner_, couleurs_[2], couleurs_[3]);
  // clNone as the disabled colour means that a disabled panel keeps color_.
  const TColor fond = (!isEnabled() && disabledColor_ != clNone) ? disabledColor_ : color_;
  peintre.fillRect(r, CouleurQt(fond));
  if (caption_.isEmpty()) return;
  peintre.setFont(font());
  const int hauteurLigne = QFontMetrics(font()).boundingRect(QStringLiteral("W")).height();
  // The frame is even on all sides, so top + bottom + 1 is the panel's full height. At height 41 a
  // line of 15 starts at (41 - 15) / 2 = 13; a line of 41 or more is not drawn.
  if (hauteurLigne >= r.top() + r.bottom() + 1) return;
  const int haut = (r.top() + r.bottom() + 1 - hauteurLigne) / 2;
  // The top is set before the height because setTop leaves the bottom edge in place and so changes
  // the height.
  r.setTop(haut);
  r.setHeight(hauteurLigne);
  QString texte = caption_.left(255);
  // Doubled after the cut to 255 characters, so the marks added here never push out text of the
  // caption.
  if (eperluettes_) texte.replace(QLatin1Char('&'), QStringLiteral("&&"));
  std::uint32_t formats = DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE;
  if (alignment_ == TAlignmentTexte::taCenter)
    formats |= DT_CENTER;
  else if (alignment_ == TAlignmentTexte::taRightJustify)
    formats |= DT_RIGHT;
  peintre.setBackgroundMode(Qt::TransparentMode);
  peintre.setPen(palette().color(QPalette::WindowText));
  DessinerTexte(peintre, r, texte, formats);
}

void TZytCustomPanel::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter peintre(this);
    Peindre(peintre);
  });
}

void TZytCustomPanel::resizeEvent(QResizeEvent*) {
  ProtegerQt([&] {
    // Runs before the children are realigned, so what it changes is taken into account;
    // OnPostResize finds them in place.
    if (OnPreResize) OnPreResize(*this);
    AlignerEnfants(*this, contentsRect());
    if (OnPostResize) OnPostResize(*this);
  });
}

void TZytCustomPanel::changeEvent(QEvent* evenement) {
  if (evenement->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(evenement);
}

// Repeats the base handler's steps instead of calling it, so that OnPaint draws with the same
// painter. With an empty caption Peindre returns before setting font and pen, so OnPaint should
// set its own.
void TGraphicPanel::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter peintre(this);
    Peindre(peintre);
    if (OnPaint) OnPaint(*this, peintre);
  });
}
