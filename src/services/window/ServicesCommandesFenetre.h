#pragma once
// The base commands' services with their windows: the mail settings dialog
// and the support form put behind the services' requests for the object's
// life, and the backup and archive settings form shown by its command.
#include "services/ServicesCommandes.h"

class TServicesCommandesFenetre : public TServicesCommandes {
 public:
  TServicesCommandesFenetre();
  ~TServicesCommandesFenetre() override;
  void ParametrerSauvegardes() override;
};
