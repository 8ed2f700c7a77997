#include "app/window/ProgrammeFenetre.h"

#include <signal.h>

#include <cstdio>
#include <cstring>

#include <QApplication>

#include "app/ApplicationSorvane.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/ProgrammeServeur.h"
#include "app/window/EcransAdministration.h"
#include "app/window/FenetrePrincipale.h"
#include "app/window/HabillageFenetre.h"
#include "app/window/SrvFicheSelection.h"
#include "database/translation/Dictionnaire.h"
#include "platform/rtl/Programme.h"
#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/PontBoucleQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/FormeKit.h"
#include "ui/kit/InstallationKit.h"

namespace {

void Afficher(const String& texte) {
  std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
  std::fflush(stderr);
}

}  // namespace

void ExecuterBoucleFenetre(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& serveur) {
  TPontBoucleQt pont(boucle);
  // The administration frames are the screens of their displays.
  EnregistrerEcransAdministration();
  TFenetrePrincipale fenetre(boucle, serveur);
  // The application's plain selection window lives as long as the window.
  TSrvFicheSelection selection;
  // The object's calls reach the window from now on; once the window is
  // gone they reach nothing.
  serveur.DefinirVue(std::make_unique<TVueFenetrePrincipale>(fenetre));
  struct TTraitementFenetres {
    explicit TTraitementFenetres(TPontBoucleQt& pont) {
      DefinirTraitementMessagesFenetres([&pont] { pont.TraiterEvenementsFenetres(); });
    }
    ~TTraitementFenetres() { DefinirTraitementMessagesFenetres(nullptr); }
  } traitement(pont);
  // The main window opens centred on its screen, as its layout asks.
  CentrerSurFenetreActive(fenetre);
  fenetre.show();
  pont.Executer();
  // The loop has ended: every window goes from the screen before the
  // application's end frees what it owns.
  for (QWidget* ouverte : QApplication::topLevelWidgets()) ouverte->hide();
}

int ExecuterProgrammeFenetre(int argc, char** argv, TInstallationModulesPlanning installerPlanning) {
  if (argc != 2 || std::strcmp(argv[1], kOptionFenetre) != 0) {
    Afficher("Option inconnue avec --fenetre : "_cp + Utf8VersCp1252(argv[argc > 2 ? 2 : 1]));
    return 2;
  }
  // Nothing starts, nothing listens, before the window is sure to open.
  const String sansAffichage = VerifierAffichage();
  if (!sansAffichage.empty()) {
    Afficher(sansAffichage);
    return 2;
  }
  // Blocked before Qt starts its threads, so that they inherit the mask and
  // SIGTERM and SIGINT reach only the loop's signal descriptor, also while a
  // box is open.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  // SIGHUP (the end of a session) too: the application logs it and goes on.
  sigaddset(&signaux, SIGHUP);
  ::pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
  static int argcQt = 1;
  static char* argvQt[] = {argv[0], nullptr};
  String erreur;
  auto application = CreerApplicationFenetre(argcQt, argvQt, erreur);
  if (!application) {
    Afficher(erreur);
    return 2;
  }
  DefinirTraducteurUi([](const String& cle, String& texte) {
    texte = TraduireCle(cle);
    return !texte.empty();
  });
  // The kit's dialog windows answer from now on; the application puts the
  // skinned messages and wait screens, its skins and hints, through the
  // screens' side of its skin operations.
  char* argvServeur[] = {argv[0], nullptr};
  DefinirLigneDeCommande(1, argvServeur);
  DemarrerKit();
  InstallerRoutinesKit();
  THabillageFenetre habillage;
  DefinirHabillageApplication(&habillage);
  const int code = ExecuterProgrammeServeur(1, argvServeur, installerPlanning, &ExecuterBoucleFenetre);
  DefinirHabillageApplication(nullptr);
  habillage.Terminer();
  TerminerKit();
  DefinirTraducteurUi(nullptr);
  return code;
}
