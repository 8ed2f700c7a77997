// The main of every window test program: the offscreen platform with a
// screen configuration (one screen of 1280 x 1024 unless VR_ECRANS names
// another file), DISPLAY unset so that no test opens a window on a
// developer's desktop, the application made as the program makes it, then
// the modules, as every test program starts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/objects/Modules.h"
#include "platform/rtl/Programme.h"
#include "platform/ui/DemarrageFenetre.h"
#include "support/Modules.h"

namespace {

class EnvironnementModules : public ::testing::Environment {
 public:
  void SetUp() override { ModulesDeTest().Initialiser(ModulesKernel()); }
  void TearDown() override { ModulesDeTest().Finaliser(); }
};

}  // namespace

TExecuteurModules& ModulesDeTest() {
  static TExecuteurModules modules;
  return modules;
}

int main(int argc, char** argv) {
  // A test that needs a real X server starts one and runs this program
  // again on it (VR_FENETRE_X11): only then is the display kept.
  if (!std::getenv("VR_FENETRE_X11")) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const char* ecrans = std::getenv("VR_ECRANS");
    const std::string configuration = ecrans && *ecrans
                                          ? std::string(ecrans)
                                          : std::string(VR_SOURCE_DIR) + "/tests/platform/ui/ecrans/un-ecran.json";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + configuration).c_str(), 1);
  }
  DefinirLigneDeCommande(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  String erreur;
  auto application = CreerApplicationFenetre(argc, argv, erreur);
  if (!application) {
    std::fprintf(stderr, "%s\n", Cp1252VersUtf8(erreur).c_str());
    return 1;
  }
  ::testing::AddGlobalTestEnvironment(new EnvironnementModules);
  return RUN_ALL_TESTS();
}
