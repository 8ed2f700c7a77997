/*
 * Passes the base commands on to the free functions of the services and to the shared verification
 * object.
 */
#include "services/ServicesCommandes.h"

#include <vector>

#include "planning/entities/VerificationBase.h"
#include "services/ArchivageZip.h"
#include "services/CourrierAssistance.h"
#include "services/ParametresInternet.h"

bool TServicesCommandes::ParametrerMessagerie() { return ::ModifierParametresInternet(); }

// Without the leading "::" the name would mean this very method, which would call itself without
// end.
void TServicesCommandes::EnvoyerBaseAssistance() { ::EnvoyerBaseAssistance(); }

bool TServicesCommandes::ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte, String& baseRecuperee) {
  const bool fait = ::ArchiverBaseEnZip(mode, baseOuverte);
  // Set only by a restore that went through: the base the command opens.
  baseRecuperee = ChoixArchivageZip().BaseRecuperee;
  return fait;
}

std::int32_t TServicesCommandes::VerifierBase(std::int32_t mode) {
  // Tested before the narrowing below, where 256 would become 0; -1 cannot be confused with a
  // count.
  if (mode < 0 || mode > 2) return -1;
  TVerificationBase& verification = VerificationBase();
  std::vector<TNumeroArticle> liste;
  verification.VerifierBase(std::uint8_t(mode), true, &liste);
  return verification.NombreAnomaliesCours + verification.NombreAnomaliesRessources +
         verification.NombreAnomaliesGlobales;
}
