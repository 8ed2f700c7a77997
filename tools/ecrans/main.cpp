// vr-ecrans DOSSIER: renders every screen of the gallery to DOSSIER/<name>.png
// on the offscreen platform, as the window tests see them; exits 1 when a
// screen could not be built or written. Each window layer adds its screens
// through its registration routine, called here in order.
// vr-ecrans --reel DOSSIER: the same on the display it is given (a private X
// server), then each screen shown as a real window and the X screen grabbed
// into DOSSIER/reel/<name>.png.
//
// The screens show the program's texts: the layers' modules are started and
// the language module next to the program is loaded, as the server does. The
// administration frames read a users base of sample records, kept here and
// never served.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/window/GalerieFenetre.h"
#include "app/window/ecrans/GalerieAdministration.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "platform/rtl/Programme.h"
#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/TexteQt.h"
#include "services/window/GalerieServices.h"
#include "ui/kit/GalerieKit.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/GalerieOnglets.h"
#include "ui/skin/GalerieSkin.h"

namespace {

// The users of the frames: the supervisor's group and two others, an
// administrator, teachers (one without a password, one who may not change
// his), three profiles and their assignments.
constexpr const char* kUtilisateurs =
    "groupe 1 administration Administration\n"
    "groupe 2 modification Enseignants\n"
    "groupe 3 consultation Vie scolaire\n"
    "droits 3 5-11,36\n"
    "utilisateur 1 SPR superviseur - 1 Superviseur\n"
    "utilisateur 2 ADM admin - 1 Administrateur\n"
    "utilisateur 3 DUR durand - 0 Mme Durand\n"
    "utilisateur 4 MAR martin - 0 M. Martin\n"
    "utilisateur 5 CPE cpe - 0 Conseiller d'education\n"
    "profil 10 49500 Lycee\n"
    "profil 11 49501 Annexe\n"
    "profil 12 49502 Archives 2025\n"
    "affectation 100 10 1 2\n"
    "affectation 101 10 2 3\n"
    "affectation 102 10 2 4\n"
    "affectation 103 11 3 5\n";

}  // namespace

int main(int argc, char** argv) {
  const bool reel = argc == 3 && std::strcmp(argv[1], "--reel") == 0;
  if (argc != 2 + int(reel) || argv[1 + int(reel)][0] == '-') {
    std::fprintf(stderr, "usage : vr-ecrans [--reel] DOSSIER\n");
    return 2;
  }
  DefinirLigneDeCommande(argc, argv);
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
  int code = 0;
  {
    TExecuteurModules modules;
    modules.Initialiser(ModulesKernel());
    modules.Initialiser(ModulesDatabase());
    modules.Initialiser(ModulesNetwork());
    modules.Initialiser(ModulesPlanningBase());
    if (!ChangerLangue(0)) std::fprintf(stderr, "vr-ecrans : aucun module de langue pres du programme\n");
    // The screens' own texts by key, as the window program gives them.
    DefinirTraducteurUi([](const String& cle, String& texte) {
      texte = TraduireCle(cle);
      return !texte.empty();
    });
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    if (!LireUtilisateurs(kUtilisateurs, *BaseUtilisateursProcessus(), erreur)) {
      std::fprintf(stderr, "vr-ecrans : %s\n", Cp1252VersUtf8(erreur).c_str());
      return 2;
    }
    TClassParametreSecuriteClientServeur securite;
    // The first profile is the one served here.
    DefinirNumeroProfilServeurCourant(10);
    EnregistrerEcransPlateformeUi();
    DemarrerKit();
    EnregistrerEcransKit();
    EnregistrerEcransSkin();
    EnregistrerEcransOnglets();
    EnregistrerEcransServices();
    EnregistrerEcransAdministration(*BaseUtilisateursProcessus(), *ClientBaseUtilisateursProcessus(), securite);
    EnregistrerEcransFenetre(*BaseUtilisateursProcessus(), *ClientBaseUtilisateursProcessus());
    auto echecs = RendreGalerie(dossier);
    if (reel)
      for (String& e : CapturerGalerieReelle(dossier + "/reel")) echecs.push_back("reel : " + e);
    TerminerKit();
    for (const String& e : echecs) std::fprintf(stderr, "%s\n", Cp1252VersUtf8(e).c_str());
    std::printf("%zu ecrans dans %s\n", EcransGalerie().size() - echecs.size(), dossier.c_str());
    code = echecs.empty() ? 0 : 1;
    DefinirTraducteurUi(nullptr);
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
  }
  return code;
}
