// The stop of the server run as a service: from SIGTERM to the end of the
// process, while its generated base of about 50 MB has a change unsaved,
// beside saving that same base alone in this process, in the same run.
// Stopping does the save and nothing slow besides it, so the two stay close.
//
// The base (countries, places and admission modes) is made in this process
// first. Then, several times each, best kept:
//  - saving it alone: the base opened here, one country created, the save timed;
//  - the service's stop: the stand-in controller and the server started as a
//    service (the profile's name and the switch on its command line, its
//    credentials in the folder a service manager names), one country created
//    by a test client, then SIGTERM and the wait for its exit, timed.
// One line at the end:
//   service stop with a <n> MB base changed: <ratio>x its save alone (goal <= 1.2x), <a> ms against <b> ms
//
//   bench_service [MB]   the base's size (50 by default)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BasePlanningBench.h"
#include "ProgrammeBench.h"
#include "kernel/coding/CrypterInternet.h"
#include "kernel/system/AccesRegistre.h"
#include "network/bases/NetBase.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Pays.h"
#include "platform/registry/Magasin.h"

extern char** environ;

namespace {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The server's settings: it writes them back at its end, so each run sets
// the controller's port anew under the same key.
constexpr const char* kCleConnexion = "Software\\Sorvane\\Vardello\\Serveur\\Connexion";
constexpr int kProfil = 10;
constexpr const char* kMotDePasse = "banc-secret";
constexpr int kEssais = 3;
// Records per MB of table files, as the generated tables take them.
constexpr int kEnregistrementsParMo = 17400;

using banc_serveur::TProgramme;


double Secondes(Horloge::duration d) { return std::chrono::duration<double>(d).count(); }

// The base of that size: made new, filled, saved and closed.
bool Generer(const std::string& chemin, int megaoctets) {
  bool cree = false;
  if (!OuvrirOuCreerBase(chemin, cree) || !cree) return false;
  TModulePays* pays = ModulePays();
  TModuleLieu* lieux = ModuleLieu();
  TModuleModaliteAdmission* modalites = ModuleModaliteAdmission();
  if (!pays || !lieux || !modalites) return false;
  const int n = megaoctets * kEnregistrementsParMo / 2;
  for (int i = 0; i < n; ++i)
    if (!pays->CreerPays("Pays " + std::to_string(i), "Nationalite " + std::to_string(i), "P")) return false;
  for (int i = 0; i < n / 2; ++i)
    if (!lieux->CreerLieu("Lieu " + std::to_string(i))) return false;
  for (int i = 0; i < n / 2; ++i)
    if (!modalites->CreerModaliteAdmission("Modalite " + std::to_string(i))) return false;
  const bool enregistre = EnregistrerLaBase();
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  return enregistre;
}

// The base opened here, one country created, the save timed; closed after.
double EnregistrementSeul(const std::string& chemin, int essai) {
  bool cree = false;
  if (!OuvrirOuCreerBase(chemin, cree) || cree) {
    std::fprintf(stderr, "bench_service: the base did not open\n");
    return -1;
  }
  // The last close asked for no save; this one is a base being changed.
  ApplicationBase().FichierBase().Consultation = false;
  double duree = -1;
  // A country of its own each time: codes, names and nationalities are unique.
  const std::string n = std::to_string(essai);
  if (ModulePays()->CreerPays("Pays seul " + n, "Nationalite seule " + n, "S" + n)) {
    const auto debut = Horloge::now();
    if (EnregistrerLaBase()) duree = Secondes(Horloge::now() - debut);
  }
  if (duree < 0) std::fprintf(stderr, "bench_service: the change or the save failed\n");
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  return duree;
}

std::string Hex(const std::string& octets) {
  static const char* kChiffres = "0123456789abcdef";
  std::string t;
  for (unsigned char c : octets) t += {kChiffres[c >> 4], kChiffres[c & 15]};
  return t;
}

// A country's record as a client sends it: code, name and nationality, each
// a length byte and its characters in fields of 4, 31 and 31 bytes.
std::string FormePays(const std::string& code, const std::string& nom) {
  std::string forme(66, '\0');
  forme[0] = char(code.size());
  forme.replace(1, code.size(), code);
  forme[4] = char(nom.size());
  forme.replace(5, nom.size(), nom);
  forme[35] = char(nom.size());
  forme.replace(36, nom.size(), nom);
  return forme;
}

// The stand-in controller, the settings and the credentials of the service.
struct TEnvironnement {
  std::string dossier;
  std::unique_ptr<TProgramme> controleur;

  bool Preparer(const std::string& base) {
    TProgramme codeur(VR_PROGRAMME_CONTROLEUR, {"--coder", kMotDePasse}, dossier + "/coder.txt");
    if (codeur.Fin() != 0) return false;
    std::string code = codeur.Sortie();
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.pop_back();
    std::ofstream(dossier + "/utilisateurs.txt")
        << "groupe 1 administration Administrateurs\n"
        << "utilisateur 2 SRV service " << code << " 1 Service\n"
        << "utilisateur 3 ADM admin " << code << " 1 Admin\n"
        << "profil " << kProfil << " 0 Lycee\naffectation 1 " << kProfil << " 1 2\naffectation 2 " << kProfil
        << " 1 3\n";
    if (!registre::CreerCle(registre::TRuche::Machine, kCleConnexion) || !Texte("PortTcpServeur", "0") ||
        !Texte("Parametres Ip Fixe", "127.0.0.1") || !Texte("CodeService", "SRV") ||
        !Texte("Dernière base"_cp, base) ||
        !registre::EcrireValeur(registre::TRuche::Machine, kCleConnexion, "Activer Recherche UDP",
                                AccesRegistre::ValeurEntier(0)))
      return false;
    std::filesystem::create_directory(dossier + "/identifiants");
    // As the installation codes them: the login's length, a blank, the
    // login (the user's code, which the service's guest login names) and
    // the password.
    std::ofstream(dossier + "/identifiants/identifiants")
        << CrypterInternet("3 SRV" + std::string(kMotDePasse), true);
    return true;
  }

  static bool Texte(const String& nom, const std::string& valeur) {
    return registre::EcrireValeur(registre::TRuche::Machine, kCleConnexion, nom, AccesRegistre::ValeurChaine(valeur));
  }

  // One service run: a controller of its own (a profile the last run served
  // is not given to a new server by the same controller), the service
  // started, a change made, the service stopped; the stop timed.
  double ArretService(int essai) {
    controleur = std::make_unique<TProgramme>(
        VR_PROGRAMME_CONTROLEUR,
        std::vector<std::string>{"--utilisateurs", dossier + "/utilisateurs.txt", "--port-tcp", "0", "--port-udp", "0"},
        dossier + "/controleur.txt");
    const std::uint16_t portControleur = controleur->AttendrePret();
    if (portControleur == 0 || !Texte("Port TCP Controleur", std::to_string(portControleur))) {
      std::fprintf(stderr, "bench_service: the controller did not start\n%s", controleur->Sortie().c_str());
      return -1;
    }
    TProgramme serveur(VR_PROGRAMME_SERVEUR, {"Lycee", "-svc"}, dossier + "/serveur.txt", "/dev/null",
                       {"CREDENTIALS_DIRECTORY=" + dossier + "/identifiants"});
    const std::uint16_t port = serveur.AttendrePret(120s);
    if (port == 0) {
      std::fprintf(stderr, "bench_service: the service did not serve\n%s\n%s", serveur.Sortie().c_str(),
                   controleur->Sortie().c_str());
      return -1;
    }
    TProgramme client(VR_PROGRAMME_CLIENT,
                      {"--serveur", "127.0.0.1:" + std::to_string(port), "--code", "ADM", "--login", "admin",
                       "login", "requete", "CM_CREER_PAYS", "0",
                       Hex(FormePays("B" + std::to_string(essai), "Pays du service " + std::to_string(essai))), "quitter"},
                      dossier + "/client.txt", "/dev/null", {"VR_CLIENT_MOT_DE_PASSE=" + std::string(kMotDePasse)});
    if (client.Fin() != 0 || client.Sortie().find("reponse 01") == std::string::npos) {
      std::fprintf(stderr, "bench_service: the change was not made\n%s\n%s", client.Sortie().c_str(),
                   serveur.Sortie().c_str());
      return -1;
    }
    const auto debut = Horloge::now();
    serveur.Signaler(SIGTERM);
    const int code = serveur.Fin();
    const double duree = Secondes(Horloge::now() - debut);
    if (code != 0) {
      std::fprintf(stderr, "bench_service: the service ended with %d\n%s", code, serveur.Sortie().c_str());
      return -1;
    }
    return duree;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A size given first; any other argument (the other benchmarks' options
  // that scripts/bench passes to every program) is left alone.
  int megaoctets = 50;
  if (argc > 1 && *argv[1] && std::string(argv[1]).find_first_not_of("0123456789") == std::string::npos)
    megaoctets = std::max(1, std::atoi(argv[1]));
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  int code = 1;
  {
    TBaseBench banc("service");
    ::setenv("VR_REGISTRE_MACHINE", (banc.dossier + "/machine").c_str(), 1);
    ::setenv("VR_REGISTRE_UTILISATEUR", (banc.dossier + "/utilisateur").c_str(), 1);
    std::filesystem::create_directory(banc.dossier + "/machine");
    const std::string base = banc.dossier + "/Banc.SMP";
    TEnvironnement environnement{banc.dossier, nullptr};
    if (!Generer(base, megaoctets) || !environnement.Preparer(base)) {
      std::fprintf(stderr, "bench_service: the base or its controller could not be made\n");
    } else {
      std::int64_t octets = 0;
      for (const String& f : ListerFichiersBase(base)) octets += std::int64_t(std::filesystem::file_size(f));
      double seul = 1e9, arret = 1e9;
      bool fait = true;
      for (int essai = 0; essai < kEssais && fait; ++essai) {
        const double s = EnregistrementSeul(base, essai);
        const double a = environnement.ArretService(essai);
        fait = s > 0 && a > 0;
        seul = std::min(seul, s);
        arret = std::min(arret, a);
      }
      if (fait) {
        std::printf("service stop with a %.0f MB base changed: %.2fx its save alone (goal <= 1.2x), %.0f ms against "
                    "%.0f ms\n",
                    double(octets) / 1e6, arret / seul, arret * 1e3, seul * 1e3);
        code = 0;
      }
    }
  }
  ::unsetenv("VR_REGISTRE_MACHINE");
  ::unsetenv("VR_REGISTRE_UTILISATEUR");
  TerminerBasePlanningBench(modules);
  return code;
}
