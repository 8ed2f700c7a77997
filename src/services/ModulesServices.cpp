/*
 * Registers one static exporter as the program's automatic export through a one-entry module
 * table, which is initialised after the planning layer's modules.
 */
#include "services/ModulesServices.h"

#include "planning/entities/ModulesPlanningEntites.h"
#include "services/ExportationAuto.h"

namespace {

TExportationAutoQuellar g_exportation;

void InitialiserExportationAuto() { DefinirExportationAuto(&g_exportation); }
void FinaliserExportationAuto() {
  // An exporter that something else has put in place meanwhile stays.
  if (ExportationAuto() == &g_exportation) DefinirExportationAuto(nullptr);
}

const TModule kModules[] = {
    {"ExportationAutoQuellar", &InitialiserExportationAuto, &FinaliserExportationAuto},
};

}  // namespace

std::span<const TModule> ModulesServices() { return kModules; }

void InstallerModulesServeur(TExecuteurModules& modules) {
  InstallerModulesPlanning(modules);
  modules.Initialiser(ModulesServices());
}
