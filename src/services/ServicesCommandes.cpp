#include "services/ServicesCommandes.h"

#include "services/ArchivageZip.h"
#include "services/CourrierAssistance.h"
#include "services/ParametresInternet.h"

bool TServicesCommandes::ParametrerMessagerie() { return ::ModifierParametresInternet(); }

void TServicesCommandes::EnvoyerBaseAssistance() { ::EnvoyerBaseAssistance(); }

bool TServicesCommandes::ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte, String& baseRecuperee) {
  const bool fait = ::ArchiverBaseEnZip(mode, baseOuverte);
  // Set only by a restore that went through: the base the command opens.
  baseRecuperee = ChoixArchivageZip().BaseRecuperee;
  return fait;
}
