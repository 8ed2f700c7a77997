/*
 * Logs changes of display and of the login dialog through an optional callback, counts refreshes,
 * and holds one platform pointer for the program, null until set and not freed here.
 */
#include "app/VueServeurPrincipal.h"

#include "app/PlateformeApplication.h"

void TVueServeurJournal::Actualiser(bool) { ++Actualisations; }

bool TVueServeurJournal::AfficherAffichage(const String& onglet, const String& affichage, bool forcer) {
  // Forced, the display already current is logged again and the answer is still true.
  if (!forcer && onglet == Onglet && affichage == Affichage) return false;
  Onglet = onglet;
  Affichage = affichage;
  if (journal_) journal_("Affichage " + affichage + " de l'onglet "_cp + onglet);
  return true;
}

void TVueServeurJournal::AfficherDialogueLogin(bool visible) {
  if (visible == DialogueLoginVisible) return;
  DialogueLoginVisible = visible;
  if (journal_) journal_(visible ? "Dialogue de login affiché"_cp : "Dialogue de login masqué"_cp);
}

namespace {
IPlateformeApplication* g_plateforme = nullptr;
}  // namespace

IPlateformeApplication* PlateformeApplication() { return g_plateforme; }
void DefinirPlateformeApplication(IPlateformeApplication* plateforme) { g_plateforme = plateforme; }
