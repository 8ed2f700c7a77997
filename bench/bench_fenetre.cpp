// What the window costs the server. The session runs in a child process, as
// a server does: once headless (its loop's own Executer), once under the
// window (Qt's loop drives ours through the bridge, on the offscreen
// platform) with a modal box shown, opened from a loop handler, so that
// every request is served from the box's nested loop.
//
// Latency: one client connection on loopback sends 1,000 requests one after
// the other; each one's time from send to answer is kept, and the 99th
// percentile compared: the goal is the window's p99 within twice the
// headless p99 plus 1 ms, measured in the same run.
//
// Idle: with the box open and no loop timer armed, the child's main thread
// should not wake; its voluntary context switches over 2 s are counted.
//
// The last lines, in the form scripts/bench reads:
//   requests with a box open, p99: <r>x (2 x headless p99 + 1 ms) (goal <= 1x)
//   idle window wake-ups in 2 s: <n>x one wake-up (goal <= 1x)
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/ModulesNetwork.h"
#include "network/sessions/SvClientServeur.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/ui/BoucleModale.h"
#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/PontBoucleQt.h"
#include "SessionBench.h"

namespace {

constexpr int kRequetes = 1000;

// The child: serves until killed. With the window, a box is opened from a
// loop handler and stays open.
[[noreturn]] void Servir(bool fenetre, int tube) {
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  std::unique_ptr<QApplication> application;
  std::unique_ptr<TPontBoucleQt> pont;
  if (fenetre) {
    ::unsetenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char nom[] = "bench_fenetre";
    static char* argv[] = {nom, nullptr};
    String erreur;
    application = CreerApplicationFenetre(argc, argv, erreur);
    if (!application) ::_exit(1);
    pont = std::make_unique<TPontBoucleQt>(boucle);
  }
  TSessionBanc session(boucle);
  session.Activer(kGenreTcp);
  const std::uint16_t port = session.TcpActif() ? session.Serveur().PortEcoute() : 0;
  if (::write(tube, &port, sizeof port) != sizeof port || port == 0) ::_exit(1);
  ::close(tube);
  if (!fenetre) {
    boucle.Executer();
    ::_exit(0);
  }
  QWidget principale;
  principale.resize(400, 300);
  principale.show();
  const HWND ouvreur = boucle.CreerFenetre([](TMessage&) {
    QWidget boite;
    boite.resize(300, 120);
    TBoucleModale modale;
    modale.Executer(boite);
  });
  boucle.PosterMessage(ouvreur, WM_USER);
  pont->Executer();
  ::_exit(0);
}

struct Enfant {
  pid_t pid = -1;
  std::uint16_t port = 0;
  explicit Enfant(bool fenetre) {
    int tube[2];
    if (::pipe(tube) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(tube[0]);
      Servir(fenetre, tube[1]);
    }
    ::close(tube[1]);
    if (::read(tube[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(tube[0]);
  }
  ~Enfant() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Voluntary context switches of its main thread so far.
  long Reveils() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(f, ligne))
      if (ligne.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(ligne.substr(24));
    return -1;
  }
};

// The p99 of 1,000 requests one after the other, in milliseconds; -1 on failure.
double P99(std::uint16_t port) {
  TBoucleMessages boucle;
  TCommunicationTcpClient tcp(nullptr, &boucle);
  PreparerClientBanc(tcp, port);
  std::int64_t repondues = 0;
  tcp.OnReceptionReponseRequete = {[](void* d, std::int32_t, const std::uint8_t*, std::int32_t) {
                                     ++*static_cast<std::int64_t*>(d);
                                   },
                                   &repondues};
  tcp.Activer();
  if (!Pomper(boucle, [&] { return tcp.IdentConnexion != 0; })) return -1;
  static const std::uint8_t kParametre[] = {7, 7, 7, 7};
  std::vector<double> durees;
  for (int i = 0; i < kRequetes + 50; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    tcp.EnvoyerRequete(tcp.DestinataireConnexion(0), kCodeRequeteBanc, 0, kParametre);
    if (!Pomper(boucle, [&, attendu = repondues + 1] { return repondues >= attendu; })) return -1;
    // The first 50 warm up whatever is set up on first use.
    if (i >= 50) durees.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return Centile99(std::move(durees));
}

double g_p99[2] = {-1, -1};
long g_reveils = -1;

void LatenceRequetes(benchmark::State& state) {
  const bool fenetre = state.range(0) != 0;
  Enfant enfant(fenetre);
  if (enfant.port == 0) {
    state.SkipWithError("the session did not start");
    return;
  }
  double p99 = -1;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    p99 = P99(enfant.port);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  if (p99 < 0) {
    state.SkipWithError("answers lost");
    return;
  }
  state.counters["p99_ms"] = p99;
  g_p99[fenetre ? 1 : 0] = p99;
  if (fenetre) {
    // The box is open and nothing is due: the main thread should sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long avant = enfant.Reveils();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    g_reveils = enfant.Reveils() - avant;
    state.counters["reveils_2s"] = double(g_reveils);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  ::signal(SIGPIPE, SIG_IGN);
  benchmark::RegisterBenchmark("LatenceRequetes", LatenceRequetes)
      ->Arg(0)
      ->Arg(1)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_p99[0] >= 0 && g_p99[1] >= 0)
    std::printf("requests with a box open, p99: %.2fx (2 x headless p99 + 1 ms) (goal <= 1x)\n",
                g_p99[1] / (2 * g_p99[0] + 1.0));
  if (g_reveils >= 0)
    std::printf("idle window wake-ups in 2 s: %.0fx one wake-up (goal <= 1x)\n", double(g_reveils));
  benchmark::Shutdown();
  modules.Finaliser();
  return 0;
}
