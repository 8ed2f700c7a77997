// The server program. It starts the modules, sets out on the road to the
// controller, serves the clients once logged in, and stops cleanly on SIGINT
// or SIGTERM: the loop ends, the connections close, the modules end, and the
// program exits with 0.
//
// Standard output carries one line, "PRET <port>", once the data server
// listens (flushed at once, so that whoever started the program can connect
// without guessing); everything else goes to standard error.
//
//   VrServeur [PROFIL]                 runs the server; PROFIL names the server
//                                      profile to serve (else the setting
//                                      ProfilServeur's number)
//   VrServeur --mot-de-passe-service   reads the service's password from the
//                                      first line of standard input and stores
//                                      it coded in the registry, then ends
//   VrServeur --fenetre                runs the server with its window (see
//                                      app/window/ProgrammeFenetre.h)
#include <cstdio>
#include <cstring>

#include "app/ProgrammeServeur.h"
#include "services/ModulesServices.h"
#include "platform/rtl/Chaine.h"
#ifdef VR_FENETRE
#include "app/window/FenetrePrincipale.h"
#include "app/window/ProgrammeFenetre.h"
#include "services/window/ServicesCommandesFenetre.h"
#endif

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--fenetre", 9) == 0) {
#ifdef VR_FENETRE
    // The window's commands reach the services' windows through these.
    DefinirFabriqueServicesCommandes([] { return std::make_unique<TServicesCommandesFenetre>(); });
    return ExecuterProgrammeFenetre(argc, argv, &InstallerModulesServeur);
#else
    std::fprintf(stderr, "%s\n",
                 Cp1252VersUtf8("VrServeur a été construit sans la fenêtre : --fenetre n'est pas disponible"_cp).c_str());
    return 2;
#endif
  }
  // The table modules register their executors; until a base is opened
  // their tables do not exist, and their commands answer False.
  return ExecuterProgrammeServeur(argc, argv, &InstallerModulesServeur);
}
