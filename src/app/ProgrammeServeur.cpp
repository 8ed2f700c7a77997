#include "app/ProgrammeServeur.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/ApplicationServeur.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/ModulesApplication.h"
#include "app/PlateformeApplication.h"
#include "app/ReglagesServeur.h"
#include "app/ServiceNTSorvane.h"
#include "app/VueServeurPrincipal.h"
#include "database/ModulesDatabase.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Registre.h"
#include "network/ModulesNetwork.h"
#include "planning/base/IdentiteProduit.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Programme.h"

namespace {

// The number of remembered bases the registry keeps when it has none.
constexpr std::int32_t kNombreBasesParDefaut = 10;

void Afficher(const String& texte) {
  std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
  std::fflush(stderr);
}

int EnregistrerMotDePasse() {
  InitialiserRegistreSession(&InitialiserIdentiteProduit, kNombreBasesParDefaut);
  std::string ligne;
  std::getline(std::cin, ligne);
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  if (TErreur* erreur = EnregistrerMotDePasseService(kCleProgrammeServeur, Utf8VersCp1252(ligne))) {
    Afficher(erreur->LeMessage());
    return 1;
  }
  return 0;
}

// The platform of a program whose loop another runs (the window's): the
// main window's view stays the log's until the window implements it.
class TPlateformeExecuteur : public IPlateformeApplication {
 public:
  explicit TPlateformeExecuteur(const TExecuteurBoucle& executeur) : executeur_(executeur) {}
  int ExecuterBoucle(TBoucleMessages& boucle) override {
    if (FormServeurPrincipalNouveau)
      executeur_(boucle, *FormServeurPrincipalNouveau);
    else
      boucle.Executer();
    return boucle.CodeSortie();
  }
  std::unique_ptr<IVueServeurPrincipal> CreerVue(TFormServeurPrincipalNouveau&) override { return nullptr; }
  void AfficherFichePrincipale() override {}
  void DetruireFiches() override {}

 private:
  const TExecuteurBoucle& executeur_;
};

// The application runs on the loop from its initialisation to its
// termination; SIGINT and SIGTERM end the loop, SIGHUP is only logged.
int Servir(const TExecuteurBoucle& executeur, const String& profil) {
  DefinirClasseApplication(&CreerApplicationServeur);
  TApplicationServeur& application = InstanceApplicationServeur();
  application.ProfilDemande = profil;
  application.SurServeurPret = [](std::uint16_t port) {
    std::printf("PRET %u\n", unsigned(port));
    std::fflush(stdout);
  };
  std::unique_ptr<TPlateformeExecuteur> plateforme;
  if (executeur) {
    plateforme = std::make_unique<TPlateformeExecuteur>(executeur);
    DefinirPlateformeApplication(plateforme.get());
  }
  const int code = application.Executer();
  DefinirPlateformeApplication(nullptr);
  return code;
}

}  // namespace

int ExecuterProgrammeServeur(int argc, char** argv, TInstallationModulesPlanning installerPlanning,
                             const TExecuteurBoucle& executeur) {
  DefinirLigneDeCommande(argc, argv);
  // Blocked before any thread starts, so that every thread inherits it and
  // the signals reach the loop through its descriptor alone.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  sigaddset(&signaux, SIGHUP);
  ::pthread_sigmask(SIG_BLOCK, &signaux, nullptr);

  // The loop outlives the modules: the application, freed with the
  // finalisable classes at the very end, made its timers on it.
  auto boucle = std::make_unique<TBoucleMessages>();
  DefinirBoucleCourante(boucle.get());
  TApplicationSorvane::DefinirJournal(&Afficher);

  DefinirEcouteurTracerModule(&Afficher);
  int code = 0;
  {
    TExecuteurModules modules;
    modules.Initialiser(ModulesKernel());
    modules.Initialiser(ModulesDatabase());
    modules.Initialiser(ModulesNetwork());
    installerPlanning(modules);
    modules.Initialiser(ModulesApplication());

    // As a service: the profile first (unless the switch stands there),
    // the switch anywhere, and in the older form the coded credentials second.
    const bool service = LigneDeCommandeService();
    const bool profilDonne = argc > 1 && !EstSwitchService(argv[1]);
    if (argc > 1 && std::strcmp(argv[1], "--mot-de-passe-service") == 0)
      code = EnregistrerMotDePasse();
    else if (!service && ((argc > 1 && argv[1][0] == '-') || argc > 2)) {
      Afficher("Option inconnue : "_cp + Utf8VersCp1252(argv[argc > 2 ? 2 : 1]));
      code = 2;
    } else if (service && argc > 4) {
      Afficher("Option inconnue : "_cp + Utf8VersCp1252(argv[4]));
      code = 2;
    } else
      // The first argument names the server profile to serve.
      code = Servir(executeur, profilDonne ? Utf8VersCp1252(argv[1]) : String());
    modules.Finaliser();
  }
  DefinirBoucleCourante(nullptr);
  boucle.reset();
  return code;
}
