/*
 * Raises the counter before waiting for the lock and lowers it after release.
 */
#include "database/translation/VerrouLeger.h"

void EntrerVerrouLeger(TVerrouLeger& verrou) {
  verrou.Compteur.fetch_add(1);
  verrou.Section.lock();
}

void SortirVerrouLeger(TVerrouLeger& verrou) {
  verrou.Section.unlock();
  verrou.Compteur.fetch_sub(1);
}
