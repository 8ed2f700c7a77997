/*
 * Ties a rounded form to its own modal loop, in which a result recorded by a button or by closing
 * the window ends the wait.
 */
#include "ui/skin/FicheModaleArrondie.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

#include "ui/kit/FormeKit.h"

TFicheModaleArrondie::TFicheModaleArrondie(QWidget* parent) : TSVSkinFormArrondie(parent) {
  InitialiserFiche();
  SetAide(false);
}

void TFicheModaleArrondie::DefinirTailleClient(QSize taille) {
  const QMargins m = contentsMargins();
  resize(taille.width() + m.left() + m.right(), taille.height() + m.top() + m.bottom());
}

void TFicheModaleArrondie::CentrerSurFichePrincipale() { CentrerSurFenetreActive(*this); }

void TFicheModaleArrondie::closeEvent(QCloseEvent* evenement) {
  // A result a button has already set is kept; closing turns only a zero into 2.
  if (boucle_.EnCours() && boucle_.Resultat() == 0) boucle_.DefinirResultat(2);
  evenement->accept();
}
