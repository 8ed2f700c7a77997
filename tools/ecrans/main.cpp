// vr-ecrans DOSSIER: renders every screen of the gallery to DOSSIER/<name>.png
// on the offscreen platform, as the window tests see them; exits 1 when a
// screen could not be built or written. Each window layer adds its screens
// through its registration routine, called here in order.
#include <cstdio>
#include <cstdlib>

#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/Galerie.h"
#include "services/window/GalerieServices.h"
#include "ui/kit/GalerieKit.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/GalerieOnglets.h"
#include "ui/skin/GalerieSkin.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage : vr-ecrans DOSSIER\n");
    return 2;
  }
  ::unsetenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argcQt = 1;
  static char* argvQt[] = {argv[0], nullptr};
  String erreur;
  auto application = CreerApplicationFenetre(argcQt, argvQt, erreur);
  if (!application) {
    std::fprintf(stderr, "%s\n", Cp1252VersUtf8(erreur).c_str());
    return 2;
  }
  EnregistrerEcransPlateformeUi();
  DemarrerKit();
  EnregistrerEcransKit();
  EnregistrerEcransSkin();
  EnregistrerEcransOnglets();
  EnregistrerEcransServices();
  const auto echecs = RendreGalerie(argv[1]);
  TerminerKit();
  for (const String& e : echecs) std::fprintf(stderr, "%s\n", Cp1252VersUtf8(e).c_str());
  std::printf("%zu ecrans dans %s\n", EcransGalerie().size() - echecs.size(), argv[1]);
  return echecs.empty() ? 0 : 1;
}
