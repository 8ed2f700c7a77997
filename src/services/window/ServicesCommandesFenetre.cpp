/*
 * Ties the base commands to their windows. The constructor installs two dialogs behind global
 * hooks and the destructor empties those hooks, so requests reach the dialogs during the object's
 * life. The other commands make their window, run it modally and let it go on return.
 */
#include "services/window/ServicesCommandesFenetre.h"

#include "services/window/DialogueParametresInternet.h"
#include "services/window/FicheArchivageEtSauvegarde.h"
#include "services/window/FicheEnvoiBaseAssistance.h"
#include "services/window/FicheExportationAutoQuellar.h"
#include "services/window/FicheRechercherBase.h"

TServicesCommandesFenetre::TServicesCommandesFenetre() {
  InstallerDialogueParametresInternet();
  InstallerFicheEnvoiBaseAssistance();
}

TServicesCommandesFenetre::~TServicesCommandesFenetre() {
  HookDemanderParametresInternet = nullptr;
  HookFicheEnvoiBaseAssistance = nullptr;
}

void TServicesCommandesFenetre::ParametrerSauvegardes() {
  // The records reach the base parameters when the form goes.
  auto fiche = TSVCustomFormArrondie::Creer<TFicheArchivageEtSauvegarde>();
  fiche->Executer();
}

void TServicesCommandesFenetre::RechercherBase() { AfficherRechercherBase(); }

bool TServicesCommandesFenetre::ParametrerExportAuto(TypeParametresExportAutoQuellar& parametres) {
  auto fiche = TSVCustomFormArrondie::Creer<TFicheExportationAutoQuellar>();
  fiche->ChargerParametres(parametres);
  fiche->Executer();
  // Copied while the form still lives, since Parametres returns a reference into it.
  parametres = fiche->Parametres();
  return true;
}
