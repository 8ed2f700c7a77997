// The main window's secondary windows against their goals, on the offscreen
// platform:
//   - the connected users' window over a client table of 1,000 records: one
//     refresh (the table read again and the window painted) within 50 ms,
//     painting only the rows it shows;
//   - the base search over 10,000 folders: between two folders the window
//     takes its events and repaints within one 16 ms frame;
//   - a burst of 1,000 refresh requests within 500 ms: one refresh.
//
// The last lines, in the form scripts/bench reads:
//   connected users' window, 1,000 clients, refresh and paint: <r>x 50 ms (goal <= 1x)
//   connected users' window, rows painted per refresh: <r>x the rows shown (goal <= 1x)
//   base search over 10,000 folders, window's turn between two folders, p99: <r>x a 16 ms frame (goal <= 1x)
//   1,000 refresh requests within 500 ms: <n>x one refresh (goal <= 1x)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "app/window/ListeUtilisateursConnectes.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "network/sessions/SvServeur.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/ui/DemarrageFenetre.h"
#include "services/window/FicheRechercherBase.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/ActionDifferee.h"

namespace {

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

double g_connectes = -1, g_lignesPeintes = -1, g_lignesVisibles = -1, g_recherche99 = -1;
std::int64_t g_actualisations = -1;

double Ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void ConnectesMilleLignes(benchmark::State& etat) {
  TBoucleMessages boucle;
  TSvServeur serveur(nullptr, &boucle);
  TBaseUtilisateurs base;
  // The table exists once the server listens (on loopback, any port).
  serveur.TcpServeur()->AdresseLocale = "127.0.0.1";
  serveur.TcpServeur()->PortLocal = "0";
  if (!serveur.TcpServeur()->Activer()) {
    etat.SkipWithError("the data server does not listen");
    return;
  }
  {
    TypeTableXi table = serveur.TableClients();
    for (std::int32_t i = 1; i <= 1000; ++i) {
      PreparerClient(table);
      TypeClient& c = ClientCourant(table);
      c.IdentConnexion = i;
      c.IdentConnexionPorteuse = i;
      c.GenreProcess = GP_Client;
      c.EtatLogin = AutoriseModif;
      c.CodeUtilisateur = std::string_view("PRF");
      c.NomHote = std::string_view("poste");
      c.HeureConnexion = Now() - 0.5;
      XiInserer(table);
    }
  }
  TFormListeUtilisateursConnectes fenetre(serveur, base);
  fenetre.show();
  QApplication::processEvents();
  std::vector<double> durees;
  std::int64_t peintes = 0;
  for (auto _ : etat) {
    const std::int64_t avant = fenetre.LignesPeintes();
    const auto debut = Horloge::now();
    fenetre.Actualiser();
    fenetre.repaint();
    const double d = Ms(Horloge::now() - debut);
    etat.SetIterationTime(d / 1000);
    durees.push_back(d);
    peintes = fenetre.LignesPeintes() - avant;
  }
  std::sort(durees.begin(), durees.end());
  g_connectes = durees[durees.size() * 99 / 100];
  g_lignesPeintes = double(peintes);
  g_lignesVisibles = double(fenetre.Liste().VisibleRowCount());
  etat.counters["lignes_peintes"] = double(peintes);
}

// The application whose pending messages are the window's events, as the
// program's loop runs them between two folders; each turn is timed.
class ApplicationRecherche : public TApplicationBaseNeutre {
 public:
  void TraiterMessagesEnAttente() override {
    const auto debut = Horloge::now();
    QApplication::processEvents();
    tours.push_back(Ms(Horloge::now() - debut));
  }
  std::vector<double> tours;
};

void RechercheDixMilleDossiers(benchmark::State& etat) {
  const fs::path racine = fs::temp_directory_path() / ("vr-bench-recherche-" + std::to_string(::getpid()));
  fs::remove_all(racine);
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) fs::create_directories(racine / std::to_string(i) / std::to_string(j));
  for (int i = 0; i < 100; ++i) std::fclose(std::fopen((racine / std::to_string(i) / "Base.Smp").c_str(), "w"));
  ApplicationRecherche application;
  DefinirApplicationBase(&application);
  std::vector<double> tours;
  {
    TFicheRechercherBase fiche;
    fiche.Recherche().DefinirDossierDepart(racine.string());
    fiche.EditNom().setText("*.Smp");
    fiche.show();
    QApplication::processEvents();
    for (auto _ : etat) {
      application.tours.clear();
      const auto debut = Horloge::now();
      fiche.LancerRecherche();
      etat.SetIterationTime(Ms(Horloge::now() - debut) / 1000);
      tours.insert(tours.end(), application.tours.begin(), application.tours.end());
      etat.counters["dossiers"] = fiche.Recherche().DossiersParcourus();
      etat.counters["fichiers"] = fiche.Recherche().FichiersTrouves();
    }
  }
  DefinirApplicationBase(nullptr);
  fs::remove_all(racine);
  std::sort(tours.begin(), tours.end());
  if (!tours.empty()) g_recherche99 = tours[tours.size() * 99 / 100];
}

// The window's deferred refresh, on the loop's clock.
class Actualisation : public TActionDifferee {
 public:
  explicit Actualisation(TBoucleMessages& boucle) : TActionDifferee(500, &boucle) {}
  std::int64_t executions = 0;

 protected:
  void Executer() override { ++executions; }
};

void RafaleDeDemandes(benchmark::State& etat) {
  for (auto _ : etat) {
    THorlogeManuelle horloge;
    TBoucleMessages boucle(horloge);
    Actualisation actualisation(boucle);
    // 1,000 requests 0.5 ms apart, then the quiet delay.
    for (int i = 0; i < 1000; ++i) {
      actualisation.Declencher();
      if (i % 2) horloge.Avancer(1);
      boucle.TraiterMessages();
    }
    for (int i = 0; i < 20; ++i) {
      horloge.Avancer(100);
      boucle.TraiterMessages();
    }
    g_actualisations = actualisation.executions;
  }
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
  benchmark::RegisterBenchmark("ConnectesMilleLignes", ConnectesMilleLignes)
      ->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RechercheDixMilleDossiers", RechercheDixMilleDossiers)
      ->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RafaleDeDemandes", RafaleDeDemandes)->Iterations(10)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_connectes >= 0)
    std::printf("connected users' window, 1,000 clients, refresh and paint: %.2fx 50 ms (goal <= 1x)\n",
                g_connectes / 50);
  if (g_lignesPeintes >= 0 && g_lignesVisibles > 0)
    std::printf("connected users' window, rows painted per refresh: %.2fx the rows shown (goal <= 1x)\n",
                g_lignesPeintes / (g_lignesVisibles + 1));
  if (g_recherche99 >= 0)
    std::printf("base search over 10,000 folders, window's turn between two folders, p99: %.2fx a 16 ms frame "
                "(goal <= 1x)\n",
                g_recherche99 / 16);
  if (g_actualisations >= 0)
    std::printf("1,000 refresh requests within 500 ms: %lldx one refresh (goal <= 1x)\n",
                static_cast<long long>(g_actualisations));
  benchmark::Shutdown();
  modules.Finaliser();
  return 0;
}
