/*
 * Pushes an enabled state down a widget tree: plain children are set and descended into, while a
 * child that is itself a transmitter gets its own SetEnabled and no descent. Child windows are
 * skipped with their content.
 */
#include "ui/skin/Activation.h"

bool ActifPropre(const QWidget& controle) { return !controle.testAttribute(Qt::WA_ForceDisabled); }

void TSVTransmetteurActivation::Transmettre(bool actif) {
  PropagerActivation(conteneur_, actif);
  if (actif && SurActivation) SurActivation(*conteneur_);
  conteneur_->update();
}

void TSVTransmetteurActivation::PropagerActivation(QWidget* controle, bool actif) {
  if (!controle) return;
  for (QObject* o : controle->children()) {
    auto* enfant = qobject_cast<QWidget*>(o);
    if (!enfant || enfant->isWindow()) continue;
    if (auto* conteneur = dynamic_cast<ISVTransmetteurActivation*>(enfant)) {
      conteneur->SetEnabled(actif);
    } else {
      enfant->setEnabled(actif);
      PropagerActivation(enfant, actif);
    }
  }
}
