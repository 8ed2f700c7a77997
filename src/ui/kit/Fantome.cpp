/*
 * Keeps at most one floating widget, held by a function-static QPointer, and gives it its look,
 * its place and its picture. A creator frees the ghost before it and sets the colours, font and
 * arrow; the caller may then change the caption, and PlacerFantome measures that caption, computes
 * a rectangle and shows the window. The two placement functions work only on their arguments, so
 * the screens are looked up outside them. Painting can still resize the window to its wrapped
 * text, and a bubble's mask is rebuilt there whenever FormeARefaire is set.
 */
#include "ui/kit/Fantome.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Fenetres.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/Regions.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/TexteKit.h"

namespace {

// The QPointer turns null by itself if the widget is destroyed elsewhere, so Fantome() gives a
// live ghost or null.
QPointer<TFantome>& Courant() {
  static QPointer<TFantome> fantome;
  return fantome;
}

// The old ghost goes first: LibererFantome ends by clearing Courant(), which would lose the new
// pointer if it ran after the assignment.
TFantome* Nouveau() {
  LibererFantome();
  auto* fantome = new TFantome;
  Courant() = fantome;
  return fantome;
}

QRect Bureau() {
  QRect bureau;
  for (QScreen* ecran : QGuiApplication::screens()) bureau |= ecran->geometry();
  return bureau;
}

// Compares squared distances from the point to each screen rectangle, 0 when the point is inside.
// For a screen spanning x 0 to 1919, the point (1930, 500) gives dx = 11, dy = 0 and d = 121. The
// test is strict, so at equal distance the first screen listed wins; -1 means that none has been
// measured yet.
QRect MoniteurLePlusProche(QPoint p) {
  QScreen* meilleur = QGuiApplication::primaryScreen();
  long long distance = -1;
  for (QScreen* ecran : QGuiApplication::screens()) {
    const QRect g = ecran->geometry();
    const long long dx = p.x() < g.left() ? g.left() - p.x() : (p.x() > g.right() ? p.x() - g.right() : 0);
    const long long dy = p.y() < g.top() ? g.top() - p.y() : (p.y() > g.bottom() ? p.y() - g.bottom() : 0);
    const long long d = dx * dx + dy * dy;
    if (distance < 0 || d < distance) {
      distance = d;
      meilleur = ecran;
    }
  }
  return meilleur ? meilleur->geometry() : QRect(0, 0, 1280, 1024);
}

// Keeps a margin of 3 pixels. Left and top are corrected last, so a rectangle too large for the
// zone keeps its upper left corner visible and overflows at the right or bottom.
QRect RentrerDans(QRect r, const QRect& zone) {
  if (r.right() > zone.right() - 3) r.moveRight(zone.right() - 3);
  if (r.bottom() > zone.bottom() - 3) r.moveBottom(zone.bottom() - 3);
  if (r.left() < zone.left() + 3) r.moveLeft(zone.left() + 3);
  if (r.top() < zone.top() + 3) r.moveTop(zone.top() + 3);
  return r;
}

}  // namespace

// The window has no parent to delete it, so it lives until LibererFantome. It is shown without
// activation, which leaves the keyboard focus where it was during a drag.
TFantome::TFantome() : QWidget(nullptr, Qt::Tool) {
  setObjectName(QStringLiteral("Fantome"));
  DefinirFenetreDessinee(*this, true);
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(132, 23);
}

int TFantome::Rayon() const {
  const int plusPetit = std::min(width(), height());
  return plusPetit < 16 ? plusPetit : 16;
}

// With an arrow the body stops short of the bottom and of one side, and a triangle fills that gap
// with its tip at the lower corner: (W, H) on the right, (0, H) on the left. FlecheADroite counts
// only together with AvecFleche.
QRegion TFantome::RegionBulle() const {
  const int W = width(), H = height(), r = Rayon();
  if (AvecFleche && FlecheADroite)
    return RegionRectangleArrondi(0, 0, W - 4, H - 4, r, r) |
           RegionPolygone({QPoint(W - 5, H - 13), QPoint(W, H), QPoint(W - 13, H - 5)});
  if (AvecFleche)
    return RegionRectangleArrondi(5, 0, W + 1, H - 4, r, r) |
           RegionPolygone({QPoint(5, H - 13), QPoint(0, H), QPoint(13, H - 5)});
  return RegionRectangleArrondi(0, 0, W + 1, H + 1, r, r);
}

// The mask is cut for one size, so a new size makes it stale; the next paint rebuilds it.
void TFantome::resizeEvent(QResizeEvent*) {
  if (Bulle) FormeARefaire = true;
}

void TFantome::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter p(this);
    p.fillRect(rect(), CouleurQt(Couleur));
    p.setFont(font());
    p.setPen(CouleurQt(CouleurTexte));
    if (PlusieursLignes || AvecFleche) {
      // The text is wrapped at the present width, then the window takes the size it needs: a
      // measured 80 x 16 grows to 86 x 20, and a bubble becomes 113 x 29. The resize happens
      // inside the paint, so a second paint is needed for a picture at the final size.
      QRect mesure = DessinerTexte(p, QRect(0, 0, width(), 0), Caption, DT_CALCRECT | DT_WORDBREAK);
      mesure.adjust(0, 0, 6, 4);
      const QSize voulue = Bulle ? QSize(mesure.width() + 27, mesure.height() + 9)
                                 : QSize(mesure.width() + 6, mesure.height() + 4);
      if (voulue != size()) resize(voulue);
      // A left arrow pushes the bubble's body 5 pixels to the right, hence 16 instead of 11 for
      // the text.
      const QRect ecrit = Bulle ? mesure.translated(FlecheADroite ? 11 : 16, 1) : mesure.translated(3, 1);
      DessinerTexte(p, ecrit, Caption, DT_WORDBREAK);
      if (!Bulle) {
        p.setPen(PlusieursLignes ? QColor(Qt::white) : CouleurQt(CouleurTexte));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
      }
    } else {
      const int largeur = DessinerTexte(p, QRect(), Caption, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX).width();
      // A caption that does not fit with 2 pixels to spare is left-aligned, so that its beginning
      // stays readable.
      EcrireTexte(p, rect(), Caption, DT_VCENTER | (width() >= largeur + 2 ? DT_CENTER : 0u));
      if (!SansCadre) {
        p.setPen(CouleurQt(CouleurTexte));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
      }
    }
    if (Bulle) {
      if (FormeARefaire) {
        FormeARefaire = false;
        setMask(RegionBulle());
      }
      EncadrerRegion(p, mask(), Qt::black, 1, 1);
    }
  });
}

TFantome* Fantome() { return Courant(); }

TFantome* CreerFantomeSelection(const TInfosListeFantome& liste) {
  TFantome* f = Nouveau();
  f->Bulle = liste.AvecCouleursSkin;
  f->Caption = VersQString("Sélection"_cp);
  f->Couleur = liste.ModeEdition == 4 ? clRed : clGreen;
  f->SansCadre = true;
  f->PlusieursLignes = false;
  f->AvecFleche = false;
  // This width only serves the edge tests of the first placement: PlacerFantome then sets the
  // width from the caption and keeps the height.
  f->resize(liste.DefaultColWidth + (f->Bulle ? 16 : 0), liste.DefaultRowHeight);
  f->setFont(liste.Police);
  f->CouleurTexte = clWhite;
  return f;
}

TFantome* CreerFantomeInfo(const TInfosListeFantome& liste) {
  TFantome* f = Nouveau();
  f->Bulle = liste.AvecCouleursSkin;
  f->SansCadre = true;
  f->PlusieursLignes = false;
  // The arrow also sends paintEvent through its wrapping branch, although PlusieursLignes is
  // false.
  f->AvecFleche = true;
  if (f->Bulle)
    f->resize(liste.DefaultColWidth + 21, liste.DefaultRowHeight + 5);
  else
    f->resize(liste.DefaultColWidth, liste.DefaultRowHeight);
  QFont police = liste.Police;
  police.setFamily(QStringLiteral("Arial"));
  police.setBold(false);
  police.setItalic(false);
  f->setFont(police);
  f->CouleurTexte = clBlack;
  f->Couleur = f->Bulle ? clWhite : 0xE1FFFF;
  return f;
}

// `taille` is the size before placement and serves the edge tests, while the resulting width comes
// from the text. With garderDedans, x is first left unclamped so that the overflow can decide the
// arrow's side: on a monitor 1920 wide from 0, x = 1850 and a text of 100 give a width of 126 and
// an end at 1976, past 1917, so the arrow goes right and the bubble moves to 1724.
TPlacementFantome PlacerBulle(QPoint p, bool garderDedans, const QRect& m, QSize taille, int largeurTexte,
                              bool avecFleche) {
  if (avecFleche) p.ry() += 5;
  const int largeur = largeurTexte + 26;
  int gauche;
  if (p.x() < m.left())
    gauche = m.left() + 3;
  else if (p.x() <= m.left() + m.width() - taille.width() - 3 || garderDedans)
    gauche = p.x();
  else
    gauche = m.left() + m.width() - taille.width() - 3;
  int haut;
  if (p.y() < m.top())
    haut = m.top() + 3;
  else if (p.y() > m.top() + m.height() - taille.height() - 3)
    haut = m.top() + m.height() - taille.height() - 3;
  else
    haut = p.y();
  TPlacementFantome placement{QRect(gauche, haut, largeur, taille.height()), false};
  if (garderDedans) {
    if (placement.Rectangle.left() + placement.Rectangle.width() > m.left() + m.width() - 3) {
      placement.FlecheADroite = true;
      placement.Rectangle.translate(-placement.Rectangle.width(), 0);
    }
    placement.Rectangle = RentrerDans(placement.Rectangle, m);
  }
  return placement;
}

TPlacementFantome PlacerFantomeSimple(QPoint p, bool garderDedans, const QRect& b, QSize taille, int largeurTexte) {
  const int largeur = largeurTexte + 10;
  int gauche, haut;
  if (p.x() < b.left())
    gauche = b.left() + 3;
  else if (p.x() > b.width() - taille.width() - 3)
    gauche = b.width() - taille.width() - 3;
  else
    gauche = p.x() + 3;
  if (p.y() < b.top())
    haut = b.top() + 3;
  else if (p.y() > b.height() - taille.height() - 3)
    haut = b.height() - taille.height() - 3;
  else
    haut = p.y() + 3;
  TPlacementFantome placement{QRect(gauche, haut, largeur, taille.height()), false};
  if (garderDedans) placement.Rectangle = RentrerDans(placement.Rectangle, b);
  return placement;
}

void PlacerFantome(QPoint point, bool garderDedans) {
  TFantome* f = Fantome();
  if (!f) return;
  const int largeurTexte = QFontMetrics(f->font()).horizontalAdvance(f->Caption);
  const TPlacementFantome placement =
      f->Bulle ? PlacerBulle(point, garderDedans, MoniteurLePlusProche(point), f->size(), largeurTexte, f->AvecFleche)
               : PlacerFantomeSimple(point, garderDedans, Bureau(), f->size(), largeurTexte);
  // Changing the arrow's side may leave the size as it was, and then no resize event would ask for
  // a new mask.
  if (f->Bulle && placement.FlecheADroite != f->FlecheADroite) {
    f->FlecheADroite = placement.FlecheADroite;
    f->FormeARefaire = true;
  }
  f->setGeometry(placement.Rectangle);
  f->show();
  f->update();
}

// `point` is a screen position, `souris` is relative to the tested area. The far edges are
// outside: with largeur 200, x = 199 is yellow and x = 200 is red. The colours chosen at creation
// are overwritten.
void ColorerFantomeSelonPosition(QPoint point, QPoint souris, int largeur, int hauteur) {
  TFantome* f = Fantome();
  if (!f) return;
  PlacerFantome(point, false);
  const bool dedans = QRect(0, 0, largeur, hauteur).contains(souris);
  f->Couleur = dedans ? clYellow : clRed;
  f->CouleurTexte = dedans ? clBlack : clWhite;
  f->update();
}

// The deletion is immediate, so a pointer kept from a creator dangles afterwards. Calling it
// without a ghost does nothing.
void LibererFantome() {
  if (TFantome* f = Courant()) {
    f->hide();
    delete f;
  }
  Courant() = nullptr;
}
