#pragma once
// The base commands' services with their windows: the mail settings dialog
// and the support form put behind the services' requests for the object's
// life, the backup and archive settings form shown by its command, and the
// automatic export's settings dialog handing its record back.
#include "services/ServicesCommandes.h"

class TServicesCommandesFenetre : public TServicesCommandes {
 public:
  TServicesCommandesFenetre();
  ~TServicesCommandesFenetre() override;
  void ParametrerSauvegardes() override;
  // The search window for base files, modal.
  void RechercherBase() override;
  // Whatever the dialog's result, its record goes back (a record equal to
  // the base's changes nothing): True.
  bool ParametrerExportAuto(TypeParametresExportAutoQuellar& parametres) override;
};
