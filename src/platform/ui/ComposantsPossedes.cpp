/*
 * Keeps a list of guarded pointers to owned objects, in which an object destroyed elsewhere turns
 * null and is dropped at the next purge.
 */
#include "platform/ui/ComposantsPossedes.h"

#include <algorithm>

void TComposantsPossedes::Purger() {
  std::erase_if(composants_, [](const QPointer<QObject>& c) { return c.isNull(); });
}

bool TComposantsPossedes::Retirer(QObject* composant) {
  Purger();
  auto it = std::find(composants_.begin(), composants_.end(), composant);
  if (it == composants_.end()) return false;
  composants_.erase(it);
  return true;
}

void TComposantsPossedes::LibererTout() {
  // Latest first, as owners free what they made; freeing one may free another.
  while (!composants_.empty()) {
    // Taken off the list before the delete, because the object's destructor may itself call
    // Retirer or free others listed here.
    QPointer<QObject> composant = composants_.back();
    composants_.pop_back();
    delete composant.data();
  }
}

std::size_t TComposantsPossedes::Nombre() const {
  return std::size_t(std::count_if(composants_.begin(), composants_.end(),
                                   [](const QPointer<QObject>& c) { return !c.isNull(); }));
}
