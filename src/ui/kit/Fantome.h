#pragma once
// The ghost: a frameless, stay-on-top window without a frame of the system
// that follows the mouse while a row of a list is dragged, and the
// information bubble shown over a list cell. A bubble is rounded (cut by
// its window region, with a pointer at a lower corner when it has an
// arrow) and placed on the monitor nearest the point; a plain ghost is a
// rectangle placed on the whole desktop.
//
// At most one ghost exists: creating one frees the one before, so that a
// caller that forgets LibererFantome never leaves a window on top for good.
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "ui/kit/CouleursKit.h"

// What the ghost takes of the list that drags or hints.
struct TInfosListeFantome {
  bool AvecCouleursSkin = false;
  int ModeEdition = 0;  // 4: a deletion drag
  int DefaultColWidth = 64;
  int DefaultRowHeight = 24;
  QFont Police;
};

class TFantome : public QWidget {
 public:
  TFantome();

  QString Caption;
  TColor Couleur = clWhite;
  TColor CouleurTexte = clBlack;
  bool PlusieursLignes = false;
  bool AvecFleche = false;
  bool SansCadre = false;
  bool Bulle = false;
  bool FlecheADroite = false;
  bool FormeARefaire = true;

  // The corner radius of the bubble: 16, or the smaller side when one is
  // under 16.
  int Rayon() const;
  // The window region for the current size and arrow.
  QRegion RegionBulle() const;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
};

// The process's ghost: none, or the one created last.
TFantome* Fantome();
TFantome* CreerFantomeSelection(const TInfosListeFantome& liste);
TFantome* CreerFantomeInfo(const TInfosListeFantome& liste);
// Places the ghost at the point and colours it yellow with black text when
// the mouse point lies in (0, 0, largeur, hauteur), else red with white text.
void ColorerFantomeSelonPosition(QPoint point, QPoint souris, int largeur, int hauteur);
void PlacerFantome(QPoint point, bool garderDedans);
void LibererFantome();

// Where a ghost goes: its rectangle and whether the arrow is on the right.
struct TPlacementFantome {
  QRect Rectangle;
  bool FlecheADroite = false;
};
// A bubble on the monitor rectangle `moniteur`; its width is the caption's
// + 26.
TPlacementFantome PlacerBulle(QPoint point, bool garderDedans, const QRect& moniteur, QSize taille, int largeurTexte,
                              bool avecFleche);
// A plain ghost on the desktop rectangle; its width is the caption's + 10.
TPlacementFantome PlacerFantomeSimple(QPoint point, bool garderDedans, const QRect& bureau, QSize taille,
                                      int largeurTexte);
