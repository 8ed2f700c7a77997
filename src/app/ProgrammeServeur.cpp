#include "app/ProgrammeServeur.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/ApplicationServeur.h"
#include "app/ReglagesServeur.h"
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
  std::string ligne;
  std::getline(std::cin, ligne);
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  if (TErreur* erreur = EnregistrerMotDePasseService(CheminCleSession(), Utf8VersCp1252(ligne))) {
    Afficher(erreur->LeMessage());
    return 1;
  }
  return 0;
}

int Servir(const sigset_t& signaux, const TExecuteurBoucle& executeur) {
  const int fdSignaux = ::signalfd(-1, &signaux, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fdSignaux < 0) {
    Afficher("signalfd : "_cp + Utf8VersCp1252(std::strerror(errno)));
    return 1;
  }
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  boucle.DefinirRapporteur(&Afficher);
  {
    TApplicationServeur application(boucle);
    application.SurServeurPret = [](std::uint16_t port) {
      std::printf("PRET %u\n", unsigned(port));
      std::fflush(stdout);
    };
    boucle.AjouterDescripteur(fdSignaux, EPOLLIN, [&](int fd, std::uint32_t) {
      signalfd_siginfo info;
      while (::read(fd, &info, sizeof info) == ssize_t(sizeof info)) {
      }
      application.Arreter();
      boucle.PosterQuitter(0);
    });
    application.Demarrer(CheminCleSession(), DossierReglagesServeur());
    if (executeur)
      executeur(boucle, application);
    else
      boucle.Executer();
    boucle.RetirerDescripteur(fdSignaux);
  }
  DefinirBoucleCourante(nullptr);
  ::close(fdSignaux);
  return 0;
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
  ::pthread_sigmask(SIG_BLOCK, &signaux, nullptr);

  DefinirEcouteurTracerModule(&Afficher);
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  installerPlanning(modules);
  InitialiserRegistreSession(&InitialiserIdentiteProduit, kNombreBasesParDefaut);

  int code = 0;
  if (argc > 1 && std::strcmp(argv[1], "--mot-de-passe-service") == 0)
    code = EnregistrerMotDePasse();
  else if (argc > 1) {
    Afficher("Option inconnue : "_cp + Utf8VersCp1252(argv[1]));
    code = 2;
  } else
    code = Servir(signaux, executeur);
  modules.Finaliser();
  return code;
}
