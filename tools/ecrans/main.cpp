// vr-ecrans DOSSIER: renders every screen of the gallery to DOSSIER/<name>.png
// on the offscreen platform, as the window tests see them; exits 1 when a
// screen could not be built or written. Each window layer adds its screens
// through its registration routine, called here in order.
// vr-ecrans --reel DOSSIER: the same on the display it is given (a private X
// server), then each screen shown as a real window and the X screen grabbed
// into DOSSIER/reel/<name>.png.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/Galerie.h"
#include "services/window/GalerieServices.h"
#include "ui/kit/GalerieKit.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/GalerieOnglets.h"
#include "ui/skin/GalerieSkin.h"

int main(int argc, char** argv) {
  const bool reel = argc == 3 && std::strcmp(argv[1], "--reel") == 0;
  if (argc != 2 + int(reel) || argv[1 + int(reel)][0] == '-') {
    std::fprintf(stderr, "usage : vr-ecrans [--reel] DOSSIER\n");
    return 2;
  }
  const String dossier = argv[1 + int(reel)];
  if (reel) {
    if (!std::getenv("DISPLAY")) {
      std::fprintf(stderr, "vr-ecrans --reel : aucun affichage (DISPLAY)\n");
      return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    ::unsetenv("DISPLAY");
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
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
  auto echecs = RendreGalerie(dossier);
  if (reel)
    for (String& e : CapturerGalerieReelle(dossier + "/reel")) echecs.push_back("reel : " + e);
  TerminerKit();
  for (const String& e : echecs) std::fprintf(stderr, "%s\n", Cp1252VersUtf8(e).c_str());
  std::printf("%zu ecrans dans %s\n", EcransGalerie().size() - echecs.size(), dossier.c_str());
  return echecs.empty() ? 0 : 1;
}
