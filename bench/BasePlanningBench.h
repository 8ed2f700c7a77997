#pragma once
// What every benchmark of a whole planning base sets up first: the language
// files, the modules of every layer up to the planning tables, and prompts
// that neither wait nor print a line per operation (a message still goes to
// standard error). Expects VR_SOURCE_DIR.
#include <cstdio>
#include <functional>

#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/objects/Modules.h"
#include "kernel/system/Dialogues.h"
#include "network/ModulesNetwork.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "platform/rtl/Chaine.h"

inline void PreparerBasePlanningBench(TExecuteurModules& modules) {
  DefinirRepertoireLangue(VR_SOURCE_DIR "/data/langues");
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  InstallerModulesPlanning(modules);
  HookPatienterPendant = [](const String&, const std::function<void()>& routine) { routine(); };
  HookAfficherMessage = [](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
    return mrOk;
  };
}
