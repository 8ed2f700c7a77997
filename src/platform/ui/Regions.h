#pragma once
// Regions of window shapes and drawing, as the screens give them: corners
// (left, top) included and (right, bottom) excluded, rounded rectangles by
// the width and height of their corner ellipse, polygons filled by the
// alternate rule. A window's shape is its mask (QWidget::setMask): X11 cuts
// the window to it; the offscreen platform ignores it, and the PNG rendering
// composes it.
#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QRegion>

#include <vector>

class QPainter;

QRegion RegionRectangle(int gauche, int haut, int droite, int bas);
QRegion RegionRectangleArrondi(int gauche, int haut, int droite, int bas, int largeurEllipse, int hauteurEllipse);
// Alternate fill: a point inside an even number of edges is outside.
QRegion RegionPolygone(const std::vector<QPoint>& points);
// Fills a band `largeur` by `hauteur` pixels along the inside of the region's edge.
void EncadrerRegion(QPainter& peintre, const QRegion& region, const QColor& couleur, int largeur, int hauteur);
