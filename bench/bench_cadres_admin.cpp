// The users list of the administration window at scale, over a users base
// of 5,000 users (the guest among them, never listed):
//   users list of 5,000 refreshed (rows read again, the row count set): <r>x 50 ms (goal <= 1x)
//   paint of a 5,000-user list: <r>x a 50-user list (goal <= 2x)
//   500 user records back from the controller within 500 ms: <n>x one window refresh (goal <= 1x)
// The refresh is what the main window asks of the frame each time the
// controller's records come back; the paint walks only the rows on screen,
// so it costs the same for 50 users or 5,000. The records: the server's own
// form, logged in to the controller's logic on loopback and shown in its main
// window, sends 500 changes of users; each comes back from the controller as
// a record, and the window, which defers its refresh, should refresh once for
// the burst (the figure counts the burst's 500 ms spans, so a slower burst is
// not held against it).
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationServeur.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/ReglagesServeur.h"
#include "app/window/FenetrePrincipale.h"
#include "app/window/ecrans/CadreListeUtilisateurs.h"
#include "controleur/Controleur.h"
#include "controleur/FichierUtilisateurs.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/RegistreComposant.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModulesPlanningBase.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Format.h"
#include "platform/ui/PontBoucleQt.h"
#include "platform/ui/TexteQt.h"
#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "platform/ui/DemarrageFenetre.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/ListeSkin.h"

namespace {

double g_actualisation = -1;      // ms, median refresh of 5,000 users
double g_peinture[2] = {-1, -1};  // ms per paint: 50 users, 5,000 users
double g_rafales = -1;            // window refreshes per 500 ms span of the burst
int g_actualisations = -1;
double g_dureeRafale = -1;        // ms from the first change sent to the last record back

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A code of up to three characters for user i (the supervisor's and the
// guest's apart).
std::string Code(int i) {
  static const char* const kChiffres = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string c;
  c += kChiffres[i / 1296 % 36];
  c += kChiffres[i / 36 % 36];
  c += kChiffres[i % 36];
  return c;
}

// The process's users base made afresh with `n` users, the supervisor
// first (he opens the list) and the guest among them.
void RemplirBase(int n) {
  LibererClientBaseUtilisateurs();
  LibererBaseUtilisateurs();
  CreerBaseUtilisateurs();
  CreerClientBaseUtilisateurs();
  std::string texte = "groupe 1 administration Administration\n"
                      "utilisateur 1 SPR superviseur - 1 Superviseur\n"
                      "utilisateur 2 INV invite - 0 Invite\n";
  for (int i = 0, numero = 3; numero <= n; ++i) {
    const std::string code = Code(i);
    if (code == "SPR" || code == "INV") continue;
    texte += "utilisateur " + std::to_string(numero) + " " + code + " l" + std::to_string(numero) + " - " +
             (numero % 3 ? "0" : "1") + " Utilisateur " + std::to_string(numero) + "\n";
    ++numero;
  }
  String erreur;
  if (!LireUtilisateurs(texte, *BaseUtilisateursProcessus(), erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    std::exit(2);
  }
  BaseUtilisateursProcessus()->ChercherUtilisateurParCode("SPR");
}

std::unique_ptr<TFicheListeUtilisateurs> Cadre() {
  auto cadre = std::make_unique<TFicheListeUtilisateurs>(nullptr, *BaseUtilisateursProcessus(),
                                                         *ClientBaseUtilisateursProcessus());
  cadre->resize(520, 600);
  cadre->show();
  QCoreApplication::processEvents();
  return cadre;
}

void Actualisation(benchmark::State& etat) {
  RemplirBase(5000);
  auto cadre = Cadre();
  if (cadre->Modele().Lignes() != 4999) etat.SkipWithError("the list does not hold 4,999 users");
  std::vector<double> temps;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    cadre->Actualiser();
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    temps.push_back(ms);
    etat.SetIterationTime(ms / 1000);
  }
  std::sort(temps.begin(), temps.end());
  g_actualisation = temps[temps.size() / 2];
}

void Peinture(benchmark::State& etat) {
  RemplirBase(int(etat.range(0)));
  auto cadre = Cadre();
  QWidget* vue = cadre->Liste().viewport();
  QImage image(vue->size(), QImage::Format_ARGB32);
  double total = 0;
  int n = 0;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    vue->render(&image);
    const double ms = Ms(std::chrono::steady_clock::now() - debut);
    total += ms;
    ++n;
    etat.SetIterationTime(ms / 1000);
  }
  g_peinture[etat.range(0) == 50 ? 0 : 1] = total / std::max(n, 1);
}

// A TCP port of 127.0.0.1 free a moment ago.
int PortLibre() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// Turns Qt's loop (which drives ours through the bridge) until the
// condition holds or the time is out.
bool Tourner(TPontBoucleQt& pont, const std::function<bool()>& condition, int ms) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    pont.Passe();
  }
  return true;
}

void RetourDesEnregistrements(benchmark::State& etat) {
  const String cle = "Software\\Bench\\Serveur\\";
  char modele[] = "/tmp/vr-bench-XXXXXX";
  const std::string ruches = ::mkdtemp(modele) ? modele : "";
  ::setenv("VR_REGISTRE_MACHINE", (ruches + "/machine").c_str(), 1);
  ::setenv("VR_REGISTRE_UTILISATEUR", (ruches + "/utilisateur").c_str(), 1);
  ::mkdir((ruches + "/machine").c_str(), 0700);
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  LibererClientBaseUtilisateurs();
  LibererBaseUtilisateurs();
  CreerBaseUtilisateurs();
  CreerClientBaseUtilisateurs();
  DefinirClasseApplication(&CreerApplicationServeur);
  InstanceApplication();
  HookAfficherMessage = [](bool, const String&, const String&, std::uint8_t, std::uint8_t boutons, TObject*, bool) {
    return (boutons & BoutonOk) ? mrOk : mrOui;
  };
  // The controller's users: the service's account, and the 500 whose
  // records come back.
  String code, erreur;
  CoderMotDePasse("srv", code, erreur);
  std::string texte = "groupe 1 administration Administration\n"
                      "groupe 2 modification Enseignants\n"
                      "utilisateur 2 SRV service " + code + " 1 Service\n"
                      "profil 10 " + std::to_string(PortLibre()) + " Lycee\n"
                      "affectation 100 10 1 2\n";
  for (int i = 0, numero = 3; numero < 503; ++i) {
    const std::string c = Code(i);
    if (c == "SPR" || c == "INV" || c == "SRV") continue;
    texte += "utilisateur " + std::to_string(numero) + " " + c + " l" + std::to_string(numero) + " - 0 U" +
             std::to_string(numero) + "\n";
    ++numero;
  }
  TBaseUtilisateurs baseControleur;
  if (!LireUtilisateurs(texte, baseControleur, erreur)) return etat.SkipWithError(erreur.c_str());
  {
    TSvControleur controleur(baseControleur, &boucle);
    controleur.Activer();
    ComposantRegistre::TRegistre registre;
    registre.SetRacine(CleReglagesServeur(cle));
    registre.EcrireEntierMachine("Activer Recherche UDP", 0);
    registre.EcrireChaineMachine("Parametres Ip Fixe", "127.0.0.1");
    registre.EcrireChaineMachine("Port TCP Controleur", IntToStr(controleur.TcpServeur()->PortEcoute()));
    registre.EcrireChaineMachine("CodeService", "SRV");
    registre.EcrireChaineMachine("LoginService", "service");
    registre.EcrireEntierMachine("ProfilServeur", 10);
    EnregistrerMotDePasseService(cle, "srv");

    TPontBoucleQt pont(boucle);
    auto application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [](const String&) {};
    boucle.DefinirTraitementInactif([&application] {
      bool fait = true;
      if (application) application->Idle(nullptr, fait);
    });
    auto fenetre = std::make_unique<TFenetrePrincipale>(boucle, *application);
    application->DefinirVue(std::make_unique<TVueFenetrePrincipale>(*fenetre));
    fenetre->show();
    application->Demarrer(cle, String(ruches));
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    const bool pret = Tourner(pont, [&] {
      return application->Etat() == TEtatServeur::ServeurActif && base.ChercherUtilisateur(502);
    }, 20000);
    if (!pret) {
      etat.SkipWithError("the server did not log in to the controller");
    } else {
      for (auto _ : etat) {
        // Nothing pending from the login: the window has done its refreshes.
        Tourner(pont, [] { return false; }, 700);
        const int avant = fenetre->Actualisations();
        const auto debut = std::chrono::steady_clock::now();
        static int tour = 0;
        ++tour;
        const String suffixe = " " + std::to_string(tour);
        for (std::int32_t numero = 3; numero < 503; ++numero) {
          base.ChercherUtilisateur(numero);
          TypeUtilisateur u = base.UtilisateurCourant();
          u.Nom = "U" + std::to_string(numero) + suffixe;
          ClientBaseUtilisateursProcessus()->ModifierUtilisateur(u);
        }
        Tourner(pont, [&] {
          return base.ChercherUtilisateur(502) && base.UtilisateurCourant().Nom.Chaine() == "U502" + suffixe;
        }, 20000);
        const double ms = Ms(std::chrono::steady_clock::now() - debut);
        // The deferred refresh falls due after the burst.
        Tourner(pont, [] { return false; }, 700);
        g_dureeRafale = ms;
        g_actualisations = fenetre->Actualisations() - avant;
        g_rafales = double(g_actualisations) / std::max(1.0, std::ceil(ms / 500));
        etat.SetIterationTime(ms / 1000);
      }
    }
    boucle.DefinirTraitementInactif(nullptr);
    fenetre.reset();
    application.reset();
  }
  HookAfficherMessage = nullptr;
  TInstanceApplicationSorvane::Finaliser();
  DefinirBoucleCourante(nullptr);
  DefinirNumeroProfilServeurCourant(0);
  std::error_code ec;
  std::filesystem::remove_all(ruches, ec);
}

}  // namespace

int main(int argc, char** argv) {
  auto application = CreerApplicationHorsEcran(argv[0]);
  if (!application) return 2;
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  modules.Initialiser(ModulesPlanningBase());
  // The program's texts, as the window shows them.
  TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
  DefinirTraducteurUi([](const String& cle, String& texte) {
    texte = TraduireCle(cle);
    return !texte.empty();
  });
  DemarrerKit();
  benchmark::RegisterBenchmark("ActualisationListeUtilisateurs", Actualisation)
      ->Iterations(50)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PeintureListeUtilisateurs", Peinture)
      ->Arg(50)
      ->Arg(5000)
      ->Iterations(100)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RetourDe500Enregistrements", RetourDesEnregistrements)
      ->Iterations(3)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_actualisation >= 0)
    std::printf("users list of 5,000 refreshed (rows read again, the row count set): %.2fx 50 ms (goal <= 1x)\n",
                g_actualisation / 50);
  if (g_peinture[0] > 0 && g_peinture[1] >= 0)
    std::printf("paint of a 5,000-user list: %.2fx a 50-user list (goal <= 2x)\n", g_peinture[1] / g_peinture[0]);
  if (g_rafales >= 0)
    std::printf("500 user records back from the controller within %.0f ms (%d refreshes): %.2fx one window refresh "
                "(goal <= 1x)\n",
                g_dureeRafale, g_actualisations, g_rafales);
  benchmark::Shutdown();
  TerminerKit();
  LibererClientBaseUtilisateurs();
  LibererBaseUtilisateurs();
  return 0;
}
