#pragma once
// Recolouring of pictures along pairs of colours: each source colour of a
// pair becomes exactly its target, and every other colour keeps its place
// between them through two piecewise-linear curves in HSV space (value and
// saturation), taking the targets' hue. Fuchsia (the transparent colour),
// white and black never change; greys only when asked.
#include <QImage>

#include <memory>
#include <vector>

#include "kernel/containers/Associations.h"
#include "platform/ui/Couleurs.h"

struct TPoint2D {
  double X = 0, Y = 0;
};

// The line through two points: an origin and a direction.
class TDroite2D {
 public:
  TDroite2D(TPoint2D origine, TPoint2D second)
      : origine_(origine), direction_{second.X - origine.X, second.Y - origine.Y} {}
  // a x + b y + c = 0; false for a null direction (zeros given).
  bool Coefficients(double& a, double& b, double& c) const;
  // false for a vertical line.
  bool Ordonnee(double x, double& y) const;

 private:
  TPoint2D origine_, direction_;
};

class TDroitesParMorceaux {
 public:
  // A point whose x is present already changes nothing.
  void AjouterPoint(double x, double y);
  // Below the first point and past the last, the first and the last
  // segments go on; false with fewer than two points.
  bool Evaluer(double x, double& y);
  int NombrePoints() const { return int(points_.size()); }

 private:
  std::vector<TPoint2D> points_;
  std::vector<TDroite2D> segments_;
};

class TBitmapChangeColor {
 public:
  TBitmapChangeColor() : carte_(0, false) {}
  void AjouterCouple(TColor source, TColor cible);
  // Recolours the picture in place; false for an empty picture.
  bool Appliquer(QImage& image);

  bool IgnorerGris = true;

 private:
  void ConstruireCourbes();
  TAssociationCardinalCardinal carte_;
  double teinteCible_ = 0;
  TDroitesParMorceaux valeurs_, saturations_;
};
