#include "planning/base/ModulesPlanningBase.h"

#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/BaseNetlib.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/FluxBase.h"
#include "planning/base/Journal.h"
#include "planning/base/ReglagesBase.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"

namespace {

void InitialiserReglagesBase() {
  InstallerReglagesBase(ContextePlanning());
  // Bases older than 3.0.10.1 counted the teachers' contributions by the week.
  EnregistrerEtapeApresLecture(19, [] {
    if (VersionInferieureA(GlobalesBase().VersionBaseCourante, {3, 0, 10, 1}))
      TReglagesBase(ContextePlanning()).ModifierApportProfesseurAnnuel(true);
  });
}
void FinaliserReglagesBase() {}
// A client may ask for the default records of the whole base.
void InitialiserTablesBase() { ContextePlanning().Commandes.EnregistrerStructuresParDefaut(&CreerStructuresParDefaut); }
void FinaliserTablesBase() {
  if (ContextePlanningExiste()) ContextePlanning().Commandes.EnregistrerStructuresParDefaut(nullptr);
}

// The day file is left read-only when the program ends.
void FinaliserJournal() { FermerJournal(); }

// The context comes first: every table module registers its executor in it.
const TModule kModules[] = {
    {"ContextePlanning", &CreerContextePlanning, &LibererContextePlanning, false, false},
    {"ReglagesBase", &InitialiserReglagesBase, &FinaliserReglagesBase, false, false},
    {"SupOuver", &InitialiserTablesBase, &FinaliserTablesBase, false, false},
    {"SupJournal", &InstallerJournal, &FinaliserJournal, false, false},
    {"BaseNetlib", &InitialiserBaseNetlib, nullptr, true, false},
    {"SupBaseVR", &InitialiserSupBaseVR, nullptr, true, false},
    {"SupFichi", &InitialiserVieBase, nullptr, false, false},
    // After the network's formatters: the control file is the last choice.
    {"FluxBase", &InitialiserFluxBase, &FinaliserFluxBase, false, false},
};

}  // namespace

std::span<const TModule> ModulesPlanningBase() { return kModules; }
