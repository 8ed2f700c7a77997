#pragma once
// What every benchmark of a whole planning base sets up first: the language
// files, the modules of every layer up to the planning tables, and prompts
// that neither wait nor print a line per operation (a message still goes to
// standard error); and the server base they open in a folder of their own.
// Expects VR_SOURCE_DIR.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/objects/Modules.h"
#include "kernel/system/Dialogues.h"
#include "network/ModulesNetwork.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/entities/ModulesPlanningEntites.h"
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

// The server base of number 0 and a folder of its own under /tmp, for as
// long as the object lives: the base the benchmark opens there is closed,
// and the folder removed, at the end.
class TBaseBench {
 public:
  explicit TBaseBench(const std::string& nom) {
    std::string modele = "/tmp/vr-bench-" + nom + "-XXXXXX";
    dossier = ::mkdtemp(modele.data());
    Courante() = base.get();
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? Courante() : nullptr; };
  }
  ~TBaseBench() {
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
    GlobalesBase().FournisseurNetBase = nullptr;
    Courante() = nullptr;
    base.reset();
    std::error_code e;
    std::filesystem::remove_all(dossier, e);
  }
  TBaseBench(const TBaseBench&) = delete;
  TBaseBench& operator=(const TBaseBench&) = delete;

  std::unique_ptr<TSupNetBase> base = std::make_unique<TSupNetBase>();
  std::string dossier;

 private:
  static TNetBase*& Courante() {
    static TNetBase* courante = nullptr;
    return courante;
  }
};

// Puts back what PreparerBasePlanningBench set, and stops the modules.
inline void TerminerBasePlanningBench(TExecuteurModules& modules) {
  HookPatienterPendant = nullptr;
  HookAfficherMessage = nullptr;
  modules.Finaliser();
}
