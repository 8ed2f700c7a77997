// The base commands' calls into this layer: the mail settings, the base sent
// to support and the zip archives. The commands live below the services, so
// they reach this work through their interface; the window's own services
// derive from this class and add its dialogs.
#pragma once

#include "app/CommandesBase.h"

class TServicesCommandes : public IServicesCommandes {
 public:
  bool ParametrerMessagerie() override;
  void EnvoyerBaseAssistance() override;
  bool ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte, String& baseRecuperee) override;
  // The consistency tests of the open base under the wait screen; the
  // number of anomalies recorded.
  std::int32_t VerifierBase(std::int32_t mode) override;
};
