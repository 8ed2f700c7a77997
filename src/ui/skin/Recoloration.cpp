/*
 * Recolours a picture pixel by pixel through a table of colour pairs, with two curves to work out
 * a colour the table lacks. The pairs go in first; the first Appliquer on a non-empty picture
 * builds the curves from them, and a pair added later no longer bends them. Each colour worked out
 * goes back into the table, which is thus both the input and the cache.
 */
#include "ui/skin/Recoloration.h"

#include <cmath>

#include "ui/skin/JeuxCouleurs.h"

bool TDroite2D::Coefficients(double& a, double& b, double& c) const {
  if (direction_.X == 0 && direction_.Y == 0) {
    a = b = c = 0;
    return false;
  }
  // Example: from (0, 0) to (100, 50), a = 50, b = -100, c = 0, so Ordonnee gives y = 20 for x =
  // 40.
  a = direction_.Y;
  b = -direction_.X;
  c = direction_.X * origine_.Y - direction_.Y * origine_.X;
  return true;
}

bool TDroite2D::Ordonnee(double x, double& y) const {
  double a, b, c;
  if (!Coefficients(a, b, c) || b == 0) return false;
  y = -(a * x + c) / b;
  return true;
}

void TDroitesParMorceaux::AjouterPoint(double x, double y) {
  auto position = points_.begin();
  for (; position != points_.end(); ++position) {
    // Keeps x strictly ascending, which Evaluer's search relies on; the first point given for an x
    // wins.
    if (position->X == x) return;
    if (position->X > x) break;
  }
  points_.insert(position, TPoint2D{x, y});
  segments_.clear();
}

bool TDroitesParMorceaux::Evaluer(double x, double& y) {
  if (points_.size() < 2) return false;
  if (segments_.empty())
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) segments_.emplace_back(points_[i], points_[i + 1]);
  std::size_t i = 0;
  while (i < segments_.size() && !(points_[i + 1].X > x)) ++i;
  if (i == segments_.size()) i = segments_.size() - 1;
  return segments_[i].Ordonnee(x, y);
}

void TBitmapChangeColor::AjouterCouple(TColor source, TColor cible) {
  carte_.Associer(std::uint32_t(source), std::uint32_t(cible));
}

void TBitmapChangeColor::ConstruireCourbes() {
  std::uint32_t source, cible;
  // The map's walk is in ascending order of its keys.
  for (bool encore = carte_.PremiereEntree(source, cible); encore; encore = carte_.EntreeSuivante(source, cible)) {
    const TTeinte s = TUtilitairesCouleur::CouleurVersTSV(TColor(source));
    const TTeinte t = TUtilitairesCouleur::CouleurVersTSV(TColor(cible));
    valeurs_.AjouterPoint(s.L, t.L);
    saturations_.AjouterPoint(s.S, t.S);
    // 0 stands for "not chosen yet": the first non-zero target hue, in key order, serves the whole
    // picture.
    if (teinteCible_ == 0) teinteCible_ = t.H;
  }
  for (TDroitesParMorceaux* courbe : {&valeurs_, &saturations_}) {
    // Added last, so a pair already at 0 or 100 keeps its own target; they also guarantee the two
    // points Evaluer needs.
    courbe->AjouterPoint(0, 0);
    courbe->AjouterPoint(100, 100);
  }
}

bool TBitmapChangeColor::Appliquer(QImage& image) {
  if (image.width() == 0 || image.height() == 0) return false;
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (valeurs_.NombrePoints() == 0) ConstruireCourbes();
  for (int y = 0; y < image.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t p = ligne[x] & 0xFFFFFF;
      if (p == 0xFF00FF) continue;
      if (IgnorerGris && TUtilitairesCouleur::EstGris(TColor(p))) continue;
      // The table's keys hold red and blue the other way round from QRgb, hence a swap before the
      // lookup and another on writing.
      const auto c = std::uint32_t(TUtilitairesCouleur::PermuterRougeBleu(TColor(p)));
      if (c == 0xFFFFFF || c == 0) continue;
      std::uint32_t nouvelle = carte_.Valeur(c);
      // Black is a valid target, so a 0 alone does not prove the colour missing.
      if (nouvelle == 0 && !carte_.Existe(c)) {
        const TTeinte t = TUtilitairesCouleur::CouleurVersTSV(TColor(c));
        double v, s;
        if (!valeurs_.Evaluer(t.L, v) || !saturations_.Evaluer(t.S, s)) continue;
        nouvelle = std::uint32_t(TUtilitairesCouleur::TSVVersCouleur(float(teinteCible_), float(s), float(v)));
        carte_.Associer(c, nouvelle);
      }
      // The alpha of the picture stays: our pictures keep their
      // transparency in it as well as in the fuchsia.
      ligne[x] = (ligne[x] & 0xFF000000u) | std::uint32_t(TUtilitairesCouleur::PermuterRougeBleu(TColor(nouvelle)));
    }
  }
  return true;
}
