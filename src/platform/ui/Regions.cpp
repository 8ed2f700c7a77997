/*
 * Builds window shapes from edge coordinates or points, and paints a band inside a shape's edge.
 * Both rectangle builders answer an empty region when the edges meet or cross.
 */
#include "platform/ui/Regions.h"

#include <QPainter>
#include <QPainterPath>

QRegion RegionRectangle(int gauche, int haut, int droite, int bas) {
  if (droite <= gauche || bas <= haut) return {};
  // From 2 to 10 gives a width of 8: pixels 2 to 9.
  return QRegion(gauche, haut, droite - gauche, bas - haut);
}

QRegion RegionRectangleArrondi(int gauche, int haut, int droite, int bas, int largeurEllipse, int hauteurEllipse) {
  if (droite <= gauche || bas <= haut) return {};
  QPainterPath chemin;
  // Qt takes radii where the caller gives full ellipse sizes; an odd 15 gives 7.5.
  chemin.addRoundedRect(QRectF(gauche, haut, droite - gauche, bas - haut), largeurEllipse / 2.0, hauteurEllipse / 2.0);
  return QRegion(chemin.toFillPolygon().toPolygon(), Qt::OddEvenFill);
}

QRegion RegionPolygone(const std::vector<QPoint>& points) {
  QPolygon polygone;
  for (const QPoint& p : points) polygone << p;
  return QRegion(polygone, Qt::OddEvenFill);
}

void EncadrerRegion(QPainter& peintre, const QRegion& region, const QColor& couleur, int largeur, int hauteur) {
  // The inside is what stays covered when the region moves by the band's
  // size in every direction; the frame is the rest.
  QRegion interieur = region;
  // For columns 0 to 9 and a band of 2, columns 2 to 7 stay inside and 0, 1, 8 and 9 are painted.
  for (int dx : {-largeur, largeur}) interieur &= region.translated(dx, 0);
  for (int dy : {-hauteur, hauteur}) interieur &= region.translated(0, dy);
  const QRegion cadre = region - interieur;
  for (const QRect& r : cadre) peintre.fillRect(r, couleur);
}
