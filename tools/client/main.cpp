// vr-client: the test client. It connects to a server, logs in through it
// and runs a script of steps, writing one line per event it receives.
//
//   vr-client --serveur 127.0.0.1:PORT [--code C] [--login L] [--mot-de-passe P]
//             [--statut N] [--profil N] [--genre N] [--delai MS] [--script FICHIER]
//             [--mal version|trames|silence] [--repeter N] [ETAPE...]
//
// --genre gives the kind of program the client says it is (3 a desktop
// client, the default; 4 a web front end; 6 a web service).
//
// --repeter runs the script N times, each on a connection of its own, one
// after the other, and stops at the first that fails: many clients of one
// address without a process each.
//
// The password is better given in the environment variable
// VR_CLIENT_MOT_DE_PASSE than on the command line, which other users can
// read; it is never written out. The steps are described in client/Script.h;
// without any, the client logs in, waits for the users base and leaves.
// Exit status: 0 when the script succeeded or a signal (SIGINT, SIGTERM)
// stopped it, 1 when a step failed, 2 for a bad command line.
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/ClientScripte.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Programme.h"

namespace {

int Usage(const std::string& texte) {
  std::fprintf(stderr, "vr-client : %s\n", texte.c_str());
  std::fprintf(stderr,
               "usage : vr-client --serveur 127.0.0.1:PORT [--code C] [--login L] [--mot-de-passe P] [--statut N]\n"
               "                  [--profil N] [--genre N] [--delai MS] [--script FICHIER] [--mal version|trames|silence] "
               "[--repeter N] [ETAPE...]\n");
  return 2;
}

bool LireNombre(const std::string& texte, long minimum, long maximum, long& valeur) {
  char* fin = nullptr;
  valeur = std::strtol(texte.c_str(), &fin, 10);
  return !texte.empty() && *fin == 0 && valeur >= minimum && valeur <= maximum;
}

}  // namespace

int main(int argc, char** argv) {
  DefinirLigneDeCommande(argc, argv);
  TReglagesClient reglages;
  std::vector<std::string> mots;
  bool serveurDonne = false, motDePasseDonne = false;
  long fois = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option.rfind("--", 0) != 0) {
      mots.push_back(option);
      continue;
    }
    if (i + 1 >= argc) return Usage("valeur manquante pour " + option);
    const std::string valeur = argv[++i];
    long n = 0;
    if (option == "--serveur") {
      const auto deuxPoints = valeur.rfind(':');
      if (deuxPoints == std::string::npos || !LireNombre(valeur.substr(deuxPoints + 1), 1, 65535, n))
        return Usage("--serveur attend ADRESSE:PORT");
      reglages.Adresse = valeur.substr(0, deuxPoints);
      reglages.Port = std::uint16_t(n);
      serveurDonne = true;
    } else if (option == "--code") {
      reglages.Code = valeur;
    } else if (option == "--login") {
      reglages.Login = valeur;
    } else if (option == "--mot-de-passe") {
      reglages.MotDePasse = valeur;
      motDePasseDonne = true;
    } else if (option == "--statut") {
      if (!LireNombre(valeur, 0, 9, n)) return Usage("--statut attend un statut de 0 a 9");
      reglages.Statut = std::uint8_t(n);
    } else if (option == "--profil") {
      if (!LireNombre(valeur, 0, 0x7FFFFFFF, n)) return Usage("--profil attend un numero");
      reglages.Profil = std::int32_t(n);
    } else if (option == "--genre") {
      if (!LireNombre(valeur, 3, 6, n)) return Usage("--genre attend un genre de programme de 3 a 6");
      reglages.Genre = std::uint8_t(n);
    } else if (option == "--delai") {
      if (!LireNombre(valeur, 1, 3600000, n)) return Usage("--delai attend des millisecondes");
      reglages.DelaiMs = std::int32_t(n);
    } else if (option == "--repeter") {
      if (!LireNombre(valeur, 1, 100000, fois)) return Usage("--repeter attend un nombre de 1 a 100000");
    } else if (option == "--script") {
      std::ifstream fichier(valeur);
      if (!fichier) return Usage("script illisible : " + valeur);
      std::ostringstream texte;
      texte << fichier.rdbuf();
      for (auto& mot : MotsDuTexte(texte.str())) mots.push_back(std::move(mot));
    } else if (option == "--mal") {
      if (valeur == "version")
        reglages.Mal = TMalfacon::Version;
      else if (valeur == "trames")
        reglages.Mal = TMalfacon::Trames;
      else if (valeur == "silence")
        reglages.Mal = TMalfacon::Silence;
      else
        return Usage("--mal attend version, trames ou silence");
    } else {
      return Usage("option inconnue : " + option);
    }
  }
  if (!serveurDonne) return Usage("--serveur manque");
  if (!motDePasseDonne) {
    if (const char* env = std::getenv("VR_CLIENT_MOT_DE_PASSE")) reglages.MotDePasse = env;
  }
  if (mots.empty()) {
    if (reglages.Mal == TMalfacon::Silence)
      mots = {"attendre", "deconnexion"};
    else
      mots = {"login", "utilisateurs", "quitter"};
  }
  std::vector<TEtape> etapes;
  std::string erreur;
  if (!LireEtapes(mots, etapes, erreur)) return Usage(erreur);

  // SIGINT and SIGTERM are read from the loop, so that a stop ends the wait
  // in progress and the connection is closed in order.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  sigprocmask(SIG_BLOCK, &signaux, nullptr);
  const int fdSignaux = signalfd(-1, &signaux, SFD_NONBLOCK | SFD_CLOEXEC);
  // Nothing that the server sends may kill the client through a closed socket.
  signal(SIGPIPE, SIG_IGN);

  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  TIssueScript issue;
  {
    TBoucleMessages boucle;
    DefinirBoucleCourante(&boucle);
    TClientScripte* courant = nullptr;
    bool arrete = false;
    boucle.AjouterDescripteur(fdSignaux, EPOLLIN, [&](int fd, std::uint32_t) {
      signalfd_siginfo info;
      while (::read(fd, &info, sizeof info) == sizeof info) {
      }
      arrete = true;
      if (courant) courant->Arreter();
    });
    issue = TIssueScript::Reussi;
    for (long k = 0; k < fois && issue == TIssueScript::Reussi && !arrete; ++k) {
      TClientScripte client(boucle, reglages, [](const std::string& ligne) {
        std::fputs((ligne + "\n").c_str(), stdout);
        std::fflush(stdout);
      });
      courant = &client;
      issue = client.Executer(etapes);
      courant = nullptr;
    }
    boucle.RetirerDescripteur(fdSignaux);
    DefinirBoucleCourante(nullptr);
  }
  ::close(fdSignaux);
  modules.Finaliser();
  return issue == TIssueScript::Echoue ? 1 : 0;
}
