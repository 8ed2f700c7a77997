/*
 * Joins a widget to a modal loop and to a key routine: buttons and the close box end the loop
 * through its result, and the key routine finds its buttons afresh at each key.
 */
#include "ui/kit/FormeKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

#include "ui/kit/BoutonRapide.h"

TFormeKit::TFormeKit(QWidget* parent, Qt::WindowFlags drapeaux) : QWidget(parent, drapeaux) {
  clavier_ = new TClavierForme(*this);
  // Default and Cancel are properties of the buttons: the routine looks for
  // them at each key, so that a button placed or shown later counts.
  clavier_->SurTouche = [this](QKeyEvent&) {
    // Both are cleared first so that a button since hidden or deleted is not kept; the first
    // visible match in child order wins.
    clavier_->BoutonParDefaut = nullptr;
    clavier_->BoutonAnnuler = nullptr;
    for (TZytSpeedButton* bouton : findChildren<TZytSpeedButton*>()) {
      if (!bouton->isVisible()) continue;
      if (bouton->Default() && !clavier_->BoutonParDefaut) clavier_->BoutonParDefaut = bouton;
      if (bouton->Cancel() && !clavier_->BoutonAnnuler) clavier_->BoutonAnnuler = bouton;
    }
    return false;
  };
}

std::int32_t TFormeKit::ShowModal() { return boucle_.Executer(*this); }

void TFormeKit::closeEvent(QCloseEvent* evenement) {
  // Only a result still at 0 becomes 2, so an answer already given by a button survives the
  // closing.
  if (boucle_.EnCours() && boucle_.Resultat() == 0) boucle_.DefinirResultat(2);
  evenement->accept();
}

void CentrerSurFenetreActive(QWidget& fenetre) {
  QRect zone;
  if (QWidget* active = QApplication::activeWindow(); active && active != &fenetre)
    zone = active->frameGeometry();
  else if (QScreen* ecran = fenetre.screen() ? fenetre.screen() : QApplication::primaryScreen())
    zone = ecran->geometry();
  if (zone.isEmpty()) return;
  // A form 400 wide over a window 1000 wide at x = 200 goes to 200 + 300 = 500.
  fenetre.move(zone.left() + (zone.width() - fenetre.width()) / 2,
               zone.top() + (zone.height() - fenetre.height()) / 2);
}

void TFormeKit::CentrerSurFichePrincipale() { CentrerSurFenetreActive(*this); }

TFormeKit* TFormeKit::FormeDe(QWidget* controle) {
  return controle ? dynamic_cast<TFormeKit*>(controle->window()) : nullptr;
}
