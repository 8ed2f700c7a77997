#include "ui/skin/FicheModaleArrondie.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

TFicheModaleArrondie::TFicheModaleArrondie(QWidget* parent) : TSVSkinFormArrondie(parent) {
  InitialiserFiche();
  SetAide(false);
}

void TFicheModaleArrondie::DefinirTailleClient(QSize taille) {
  const QMargins m = contentsMargins();
  resize(taille.width() + m.left() + m.right(), taille.height() + m.top() + m.bottom());
}

void TFicheModaleArrondie::CentrerSurFichePrincipale() {
  QRect zone;
  if (QWidget* active = QApplication::activeWindow(); active && active != this)
    zone = active->frameGeometry();
  else if (QScreen* ecran = screen() ? screen() : QApplication::primaryScreen())
    zone = ecran->geometry();
  if (zone.isEmpty()) return;
  move(zone.left() + (zone.width() - width()) / 2, zone.top() + (zone.height() - height()) / 2);
}

void TFicheModaleArrondie::closeEvent(QCloseEvent* evenement) {
  if (boucle_.EnCours() && boucle_.Resultat() == 0) boucle_.DefinirResultat(2);
  evenement->accept();
}
