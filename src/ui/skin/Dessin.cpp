/*
 * Stateless drawing helpers that paint with the caller's painter or write into the caller's image.
 * Edges are worked out as left plus width and top plus height, because QRect's own right() and
 * bottom() lie one pixel further in. The routines that change the painter's settings save it first
 * and restore it before returning. A button's face is built in two steps: the layout is computed
 * as plain positions from measured sizes, then picture and caption are drawn at those positions.
 */
#include "ui/skin/Dessin.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <stdexcept>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Regions.h"

int TSVRetaillageObjet::LargeurTexte(const QFont& police, const QString& texte) {
  return QFontMetrics(police).horizontalAdvance(texte);
}

// Without a control or a parent nothing is painted. The painter's origin must be the control's
// top-left corner: the parent's area is moved by minus the control's position, which keeps the
// fill inside the parent where the control sticks out of it.
void TSVDessinerObjet::DessinerFondParent(QPainter& peintre, QWidget* controle, bool peindre) {
  QWidget* parent = controle ? controle->parentWidget() : nullptr;
  if (!parent) return;
  peintre.save();
  peintre.setClipRect(QRect(-controle->x(), -controle->y(), parent->width(), parent->height()));
  peintre.fillRect(QRect(QPoint(0, 0), controle->size()), parent->palette().brush(parent->backgroundRole()));
  // Only DrawWindowBackground is asked for. Adding DrawChildren would make the parent render its
  // children too, the control itself among them.
  if (peindre)
    parent->render(&peintre, QPoint(0, 0), QRegion(controle->geometry()), QWidget::DrawWindowBackground);
  peintre.restore();
}

void TSVDessinerObjet::DessinerDegrade(QPainter& peintre, const QRect& rectangle, int n,
                                       const std::vector<TColor>& couleurs, bool horizontal) {
  // A list shorter than n + 1 colours draws nothing, since band i reads colours i and i + 1.
  if (n <= 0 || couleurs.size() < std::size_t(n) + 1) return;
  const int l = rectangle.width(), h = rectangle.height();
  // Drawn at the rectangle's origin; every caller gives one at (0, 0).
  // Each vertex's colour lies at the centre of its pixel.
  const QPoint o = rectangle.topLeft();
  for (int i = 0; i < n; ++i) {
    // Each bound is rounded from the full size and not added up from a rounded band width, so
    // neighbouring bands share a bound and leave no gap. A width of 100 in 3 bands gives bounds 0,
    // 33, 67 and 100, thus widths 33, 34 and 33.
    const auto borne = [&](int k, int taille) { return int(std::nearbyint(double(taille) / n * k)); };
    QLinearGradient g;
    QRect bande;
    if (horizontal) {
      const int x0 = borne(i, l), x1 = borne(i + 1, l);
      g = QLinearGradient(o.x() + x0 + 0.5, 0, o.x() + x1 + 0.5, 0);
      bande = QRect(o.x() + x0, o.y(), x1 - x0, h);
    } else {
      const int y0 = borne(i, h), y1 = borne(i + 1, h);
      g = QLinearGradient(0, o.y() + y0 + 0.5, 0, o.y() + y1 + 0.5);
      bande = QRect(o.x(), o.y() + y0, l, y1 - y0);
    }
    g.setColorAt(0, CouleurQt(couleurs[std::size_t(i)]));
    g.setColorAt(1, CouleurQt(couleurs[std::size_t(i) + 1]));
    peintre.fillRect(bande, g);
  }
}

// Each row starts with a lead-in stroke, then repeats `ecart` blank pixels and `longueur` drawn
// ones. The lead-in grows by one pixel a row, which slants the strokes. With ecart 2 and longueur
// 3 the lead-ins are 1, 2, 3, 0, then 1 again. Both values must be at least 1.
void TSVDessinerObjet::Hachurer(QImage& image, const QRect& r, TColor couleur, int ecart, int longueur) {
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
  // The message is split in two literals because a hexadecimal escape runs on as long as hex
  // digits follow, and the next letter, e, is one.
  if (L < 0 || T < 0 || R < 0 || B < 0) throw std::out_of_range("Hachurer: coordonn\xE9" "e n\xE9gative");
  const QRgb c = CouleurQt(couleur).rgb();
  auto poser = [&](int x, int y) {
    // Only the upper bounds are tested here; the exception above already rules out negative
    // coordinates. A rectangle larger than the image is simply cut.
    if (x < image.width() && y < image.height()) image.setPixel(x, y, c);
  };
  for (int y = T; y < B; ++y) {
    const int debut = (y - T + 1) % (longueur + 1);
    int x = L;
    for (; x < L + debut && x < R; ++x) poser(x, y);
    bool trace = false;
    // The counter starts at 1 and is put to 0 just before the increment, so it holds the number of
    // the current pixel within its blank or stroke, from 1.
    int compteur = 1;
    for (; x < R; ++x) {
      if (!trace) {
        if (compteur == ecart) trace = true, compteur = 0;
        ++compteur;
      } else {
        poser(x, y);
        if (compteur == longueur) trace = false, compteur = 0;
        ++compteur;
      }
    }
  }
}

QRect TSVEcrireTexte::EcrireTexte(QPainter& peintre, QRect rectangle, std::uint32_t formats, const QString& texte) {
  peintre.save();
  peintre.setBackgroundMode(Qt::TransparentMode);
  if (formats & DT_CENTER) {
    const int largeur = QFontMetrics(peintre.font()).horizontalAdvance(texte);
    // The text counts as too wide once it exceeds the width less 3. In a rectangle 100 wide, a
    // text of 97 stays centred (101 is not below 101), while one of 98 loses DT_CENTER and starts
    // 3 pixels in.
    if (rectangle.width() + 1 < largeur + 4) {
      rectangle.adjust(3, 0, -3, 0);
      formats &= ~DT_CENTER;
    }
  }
  if (!(formats & DT_WORDBREAK)) formats |= DT_SINGLELINE;
  const QRect pris = DessinerTexte(peintre, rectangle, texte, formats | DT_NOPREFIX);
  peintre.restore();
  return pris;
}

// With a margin, the picture is set against its edge and the text follows from it; with -1 the
// pair is centred. The spacing counts even for an empty picture, so the caption is still moved by
// it.
TPositionsGlyphe CalculerDispositionGlyphe(TDispositionGlyphe disposition, const QRect& r, QSize image, QSize texte,
                                           int m, int s) {
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
  const int cx = L + r.width() / 2, cy = T + r.height() / 2;
  const int pw = image.width(), ph = image.height(), tw = texte.width(), th = texte.height();
  TPositionsGlyphe p;
  switch (disposition) {
    case TDispositionGlyphe::blGlyphLeft:
      if (m != -1) {
        p.Image = {L + m, cy - ph / 2};
        p.Texte = {L + m + pw + s, cy - th / 2};
      } else {
        // Half the block's length, taken on both sides of the centre. With centre 50, picture 16,
        // text 40 and spacing 4 it is 30: picture at 20, text at 50 + 30 - 40 = 40. When the sum
        // is odd, the pixel lost in the division comes out of the spacing.
        const int o = (pw + tw + s) / 2;
        p.Image = {cx - o, cy - ph / 2};
        p.Texte = {cx + o - tw, cy - th / 2};
      }
      break;
    case TDispositionGlyphe::blGlyphRight:
      if (m != -1) {
        p.Image = {R - pw - m, cy - ph / 2};
        p.Texte = {p.Image.x() - s - tw, cy - th / 2};
      } else {
        const int o = (pw + tw + s) / 2;
        p.Texte = {cx - o, cy - th / 2};
        p.Image = {cx + o - pw, cy - ph / 2};
      }
      break;
    case TDispositionGlyphe::blGlyphTop:
      if (m != -1) {
        p.Image = {cx - pw / 2, T + m};
        p.Texte = {cx - tw / 2, p.Image.y() + ph + s};
      } else {
        const int v = (th + ph + s) / 2;
        p.Image = {cx - pw / 2, cy - v};
        p.Texte = {cx - tw / 2, cy + v - th};
      }
      break;
    case TDispositionGlyphe::blGlyphBottom:
      if (m != -1) {
        p.Image = {cx - pw / 2, B - ph - m};
        p.Texte = {cx - tw / 2, p.Image.y() - s - th};
      } else {
        const int v = (th + ph + s) / 2;
        p.Texte = {cx - tw / 2, cy - v};
        p.Image = {cx - pw / 2, cy + v - ph};
      }
      break;
  }
  return p;
}

void DessinerGlypheEtTexte(QPainter& peintre, const QRect& rectangle, int marge, bool enfonce, int etat,
                           int nombreEtats, const QImage& bande, const QString& legende, TDispositionGlyphe disposition,
                           int espacement) {
  QSize image(0, 0);
  // The strip holds its states side by side in equal widths: 64 pixels for 4 states gives pictures
  // 16 wide, and state 3 is copied from x = 32.
  if (!bande.isNull() && nombreEtats > 0) image = QSize(bande.width() / nombreEtats, bande.height());
  peintre.save();
  peintre.setBrush(Qt::NoBrush);
  // The caption is measured twice: first at the origin, because the layout needs its size, then at
  // its final place to get the rectangle to draw in.
  const QRect mesure = DessinerTexte(peintre, QRect(0, 0, 0, 0), legende, DT_CALCRECT | DT_SINGLELINE);
  TPositionsGlyphe p = CalculerDispositionGlyphe(disposition, rectangle, image, mesure.size(), marge, espacement);
  if (enfonce) p.Image += QPoint(1, 1), p.Texte += QPoint(1, 1);
  QRect texte = DessinerTexte(peintre, QRect(p.Texte, QSize(0, 0)), legende, DT_CALCRECT | DT_SINGLELINE);
  texte.adjust(0, 0, 2, 0);
  DessinerTexte(peintre, texte, legende, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // A state outside 1 to `nombreEtats` draws no picture, yet its room stays reserved in the
  // layout.
  if (!image.isEmpty() && etat >= 1 && etat <= nombreEtats)
    peintre.drawImage(p.Image, bande.copy(QRect(QPoint((etat - 1) * image.width(), 0), image)));
  peintre.restore();
}

void DessinerCadrePointille(QPainter& peintre, const QRect& r, TColor couleur, bool phase) {
  if (r.width() == 0 || r.height() == 0) return;
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
  peintre.save();
  peintre.setPen(QPen(CouleurQt(couleur), 1));
  auto pas = [&](int x, int y) {
    if (phase) peintre.drawPoint(x, y);
    phase = !phase;
  };
  // Each run stops before the corner where the next one starts, so no corner is visited twice and
  // the phase carries on round it. The path has 2 * (width + height) pixels, an even number, so
  // the alternation also closes at the top-left: a 4 by 3 frame takes 14 steps and draws 7 points.
  for (int x = L; x < R; ++x) pas(x, T);
  for (int y = T; y < B; ++y) pas(R, y);
  for (int x = R; x > L; --x) pas(x, B);
  for (int y = B; y > T; --y) pas(L, y);
  peintre.restore();
}

// The region is made for the control's size at the moment of the call, so it has to be made again
// after a resize.
QRegion CreerRegionCoinsCoupes(const QWidget& controle, int genre) {
  const int W = controle.width(), H = controle.height();
  if (genre == 0) return RegionRectangleArrondi(0, 0, W, H, 5, 5);
  if (genre != 1) return {};
  QRegion r = RegionRectangle(0, 0, W, H);
  // Rectangles to take off, as left, top, right, bottom. The left corners lose 2 pixels on the
  // outer row and 1 on the next; the right corners lose 3, 2 and 1 over three rows.
  const int coupes[10][4] = {{0, 0, 2, 1},         {0, 1, 1, 2},         {0, H - 2, 1, H - 1}, {0, H - 1, 2, H},
                             {W - 3, 0, W, 1},     {W - 2, 0, W, 2},     {W - 1, 0, W, 3},     {W - 1, H - 3, W, H - 2},
                             {W - 2, H - 2, W, H - 1}, {W - 3, H - 1, W, H}};
  for (const auto& c : coupes) r -= RegionRectangle(c[0], c[1], c[2], c[3]);
  return r;
}
