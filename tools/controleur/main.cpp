// vr-controleur: the stand-in controller, for tests and the demo.
//
//   vr-controleur --utilisateurs FICHIER [--port-tcp N] [--port-udp N]
//                 [--mal version|refus|silence|trames]
//   vr-controleur --coder MOTDEPASSE
//
// It listens on 127.0.0.1 (TCP port N, 0 for any free port; UDP presence
// answers on port N when given and not 0), writes "PRET <tcp port>" once it
// listens, then one line per notable event, and ends cleanly (exit 0) on
// SIGINT or SIGTERM. The users file is described in FichierUtilisateurs.h.
// --coder prints the coded form of a password, as the users file takes it.
// Exit codes: 0 stopped by a signal (or --coder done), 1 could not listen,
// 2 bad command line or users file.
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "controleur/Controleur.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Programme.h"

namespace {

void Ecrire(std::FILE* flux, const String& ligne) {
  std::fputs(Cp1252VersUtf8(ligne).c_str(), flux);
  std::fputc('\n', flux);
  std::fflush(flux);
}

int Usage(const char* raison) {
  std::fprintf(stderr,
               "vr-controleur : %s\n"
               "usage : vr-controleur --utilisateurs FICHIER [--port-tcp N] [--port-udp N] "
               "[--mal version|refus|silence|trames]\n"
               "        vr-controleur --coder MOTDEPASSE\n",
               raison);
  return 2;
}

bool Port(std::string_view texte, std::uint16_t& port) {
  const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), port);
  return ec == std::errc() && fin == texte.data() + texte.size();
}

// The version the TCP server answers to a version request.
TypeVersion gVersion{};
void VersionProgramme(TypeVersion& version) { version = gVersion; }

}  // namespace

int main(int argc, char** argv) {
  DefinirLigneDeCommande(argc, argv);
  String fichier, aCoder;
  bool coder = false;
  std::uint16_t portTcp = 0, portUdp = 0;
  TMalControleur mal = TMalControleur::Aucun;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage("valeur manquante");
    const std::string_view valeur = argv[++i];
    if (option == "--utilisateurs") {
      fichier = String(valeur);
    } else if (option == "--coder") {
      coder = true;
      aCoder = Utf8VersCp1252(valeur);
    } else if (option == "--port-tcp") {
      if (!Port(valeur, portTcp)) return Usage("port TCP");
    } else if (option == "--port-udp") {
      if (!Port(valeur, portUdp)) return Usage("port UDP");
    } else if (option == "--mal") {
      if (valeur == "version")
        mal = TMalControleur::Version;
      else if (valeur == "refus")
        mal = TMalControleur::Refus;
      else if (valeur == "silence")
        mal = TMalControleur::Silence;
      else if (valeur == "trames")
        mal = TMalControleur::Trames;
      else
        return Usage("--mal version|refus|silence|trames");
    } else {
      return Usage("option inconnue");
    }
  }
  if (!coder && fichier.empty()) return Usage("--utilisateurs FICHIER manque");

  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  int code = 0;
  if (coder) {
    String hexadecimal, erreur;
    if (CoderMotDePasse(aCoder, hexadecimal, erreur)) {
      Ecrire(stdout, hexadecimal);
    } else {
      Ecrire(stderr, "vr-controleur : " + erreur);
      code = 2;
    }
    modules.Finaliser();
    return code;
  }

  // A reader of the journal that went away must not end the controller.
  std::signal(SIGPIPE, SIG_IGN);
  // Signals arrive as a readable descriptor of the loop.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  sigprocmask(SIG_BLOCK, &signaux, nullptr);
  const int fdSignaux = signalfd(-1, &signaux, SFD_CLOEXEC | SFD_NONBLOCK);

  {
    TBoucleMessages boucle;
    DefinirBoucleCourante(&boucle);
    TBaseUtilisateurs base;
    String erreur;
    if (!LireFichierUtilisateurs(fichier, base, erreur)) {
      Ecrire(stderr, "vr-controleur : " + fichier + " : " + erreur);
      code = 2;
    } else {
      TSvControleur controleur(base, &boucle);
      controleur.Mal = mal;
      gVersion = controleur.VersionAnnoncee();
      HookIdentiteProduit = &VersionProgramme;
      controleur.Journal = [](const String& ligne) { Ecrire(stdout, ligne); };
      controleur.SetPortTcpServeur(IntToStr(portTcp));
      controleur.SetPortUdpServeur(IntToStr(portUdp));
      controleur.UdpVoulu = portUdp != 0;
      controleur.Activer();
      if (!controleur.TcpActif() || (portUdp != 0 && !controleur.Udp()->Actif)) {
        Ecrire(stderr, "vr-controleur : ecoute impossible");
        code = 1;
      } else {
        boucle.AjouterDescripteur(fdSignaux, EPOLLIN, [&](int fd, std::uint32_t) {
          signalfd_siginfo info;
          while (read(fd, &info, sizeof info) == sizeof info) {
          }
          boucle.PosterQuitter(0);
        });
        Ecrire(stdout, "PRET " + IntToStr(controleur.TcpServeur()->PortEcoute()));
        boucle.Executer();
        boucle.RetirerDescripteur(fdSignaux);
        controleur.Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, false);
        Ecrire(stdout, "ARRET");
      }
      HookIdentiteProduit = nullptr;
    }
    DefinirBoucleCourante(nullptr);
  }
  close(fdSignaux);
  modules.Finaliser();
  return code;
}
