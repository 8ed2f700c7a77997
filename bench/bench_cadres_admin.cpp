// The users list of the administration window at scale, over a users base
// of 5,000 users (the guest among them, never listed):
//   users list of 5,000 refreshed (rows read again, the row count set): <r>x 50 ms (goal <= 1x)
//   paint of a 5,000-user list: <r>x a 50-user list (goal <= 2x)
// The refresh is what the main window asks of the frame each time the
// controller's records come back; the paint walks only the rows on screen,
// so it costs the same for 50 users or 5,000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/window/ecrans/CadreListeUtilisateurs.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/ModulesDatabase.h"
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

}  // namespace

int main(int argc, char** argv) {
  ::unsetenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argcQt = 1;
  static char* argvQt[] = {argv[0], nullptr};
  String erreur;
  auto application = CreerApplicationFenetre(argcQt, argvQt, erreur);
  if (!application) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return 2;
  }
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_actualisation >= 0)
    std::printf("users list of 5,000 refreshed (rows read again, the row count set): %.2fx 50 ms (goal <= 1x)\n",
                g_actualisation / 50);
  if (g_peinture[0] > 0 && g_peinture[1] >= 0)
    std::printf("paint of a 5,000-user list: %.2fx a 50-user list (goal <= 2x)\n", g_peinture[1] / g_peinture[0]);
  benchmark::Shutdown();
  TerminerKit();
  LibererClientBaseUtilisateurs();
  LibererBaseUtilisateurs();
  return 0;
}
