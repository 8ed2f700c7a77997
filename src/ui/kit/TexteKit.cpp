/*
 * Draws text in a rectangle through DessinerTexte, measuring it first where its size decides the
 * layout. The filling routine paints the brush, then hands its reduced rectangle to the plain
 * writer, while the embossed one measures and draws by itself. The plain writer saves and restores
 * the painter; the embossed one leaves its background mode, and when not flat its pen, changed for
 * the caller.
 */
#include "ui/kit/TexteKit.h"

#include <QPainter>
#include <QWidget>

#include "ui/kit/CouleursKit.h"
#include "platform/ui/DessinTexte.h"

QRect EcrireTexte(QPainter& canvas, const QRect& rectangle, const QString& texte, std::uint32_t formats) {
  QRect r = rectangle;
  canvas.save();
  canvas.setBackgroundMode(Qt::TransparentMode);
  if (formats & DT_CENTER) {
    const int largeur = DessinerTexte(canvas, QRect(0, 0, 0, 0), texte, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX).width();
    // In a rectangle 100 wide, a 97-pixel text fits (101 against 101) and a 98-pixel one does not.
    if (largeur + 4 > r.width() + 1) {
      r.adjust(3, 0, -3, 0);
      if (!(formats & DT_WORDBREAK)) formats &= ~DT_CENTER;
    }
  }
  if (!(formats & DT_WORDBREAK)) formats |= DT_SINGLELINE;
  formats |= DT_NOPREFIX;
  const QRect occupe = DessinerTexte(canvas, r, texte, formats);
  canvas.restore();
  return occupe;
}

QRect RemplirEtEcrireTexte(QPainter& canvas, const QRect& rectangle, int margeHorizontale, int margeVerticale,
                           const QString& texte, std::uint32_t formats) {
  canvas.fillRect(rectangle, canvas.brush());
  QRect r = rectangle.adjusted(margeHorizontale, margeVerticale, -margeHorizontale, 0);
  return EcrireTexte(canvas, r, texte, formats);
}

QRect EcrireTexteCentreRelief(QPainter& canvas, const QRect& rectangle, const QString& texte, bool plat) {
  canvas.fillRect(rectangle, canvas.brush());
  if (texte.isEmpty()) return {};
  const std::uint32_t formats = DT_WORDBREAK | DT_CENTER;
  const QRect mesure = DessinerTexte(canvas, QRect(rectangle.left(), rectangle.top(), rectangle.width(), 0), texte,
                                     formats | DT_CALCRECT);
  const int f = plat ? 1 : 0;
  QRect r = rectangle;
  const int dx = rectangle.width() - mesure.width() - 4;
  // With a rectangle 100 wide and a 60-pixel text, dx is 36: 18 come off each side embossed, 17
  // flat. A text too large keeps the whole rectangle.
  if (dx > 0) r.adjust((dx - f) / 2, 0, -((dx - f) / 2), 0);
  const int dy = rectangle.height() - mesure.height();
  if (dy > 0) r.adjust(0, (dy - f) / 2, 0, -((dy - f) / 2));
  canvas.setBackgroundMode(Qt::TransparentMode);
  QRect occupe;
  if (!plat) {
    canvas.setPen(CouleurQt(clBtnHighlight));
    DessinerTexte(canvas, r.translated(1, 1), texte, formats);
    // The shadow colour stays the pen's afterwards.
    canvas.setPen(CouleurQt(clBtnShadow));
  }
  occupe = DessinerTexte(canvas, r, texte, formats);
  return occupe;
}

void RafraichirEnfants(QWidget& conteneur) {
  for (QObject* objet : conteneur.children())
    if (objet->isWidgetType()) static_cast<QWidget*>(objet)->update();
}
