// What a session serves over loopback TCP.
//
// Requests: 50 client connections keep one request in flight each against a
// session without partner whose dispatcher answers every request at once
// with one byte; the figure is requests answered per second of real time.
// The session runs in a child process with its own loop, as a server does,
// so that the clients' work is not counted as the server's; the clients are
// bare TCP client communications, which do no more per request than frame,
// send, receive and read the answer.
//
// Broadcast: one request sent by the session to every connection of 10, 50
// and 200 clients, all in this process on one loop; the figure is the real
// time from the send until the last client has received it.
//
// The last line gives the requests per second in a form scripts/bench reads:
//   requests over 50 connections: <n> requests/s
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/ModulesNetwork.h"
#include "network/sessions/SvClientServeur.h"
#include "platform/loop/BoucleMessages.h"
#include "SessionBench.h"

namespace {

constexpr int kConnexions = 50;

struct ClientBanc {
  std::unique_ptr<TCommunicationTcpClient> tcp;
  std::int64_t* repondues = nullptr;
  bool* enCours = nullptr;
  bool enVol = false;
  std::int32_t recues = 0;

  void Envoyer() {
    static const std::uint8_t kParametre[] = {7, 7, 7, 7};
    enVol = true;
    tcp->EnvoyerRequete(tcp->DestinataireConnexion(0), kCodeRequeteBanc, 0, kParametre);
  }
};

std::unique_ptr<ClientBanc> NouveauClient(TBoucleMessages& boucle, std::uint16_t port) {
  auto c = std::make_unique<ClientBanc>();
  c->tcp = std::make_unique<TCommunicationTcpClient>(nullptr, &boucle);
  PreparerClientBanc(*c->tcp, port);
  c->tcp->OnReceptionReponseRequete = {[](void* d, std::int32_t, const std::uint8_t*, std::int32_t) {
                                         auto* client = static_cast<ClientBanc*>(d);
                                         client->enVol = false;
                                         ++*client->repondues;
                                         if (*client->enCours) client->Envoyer();
                                       },
                                       c.get()};
  c->tcp->ExecuterRequete = {[](void* d, TCommunicationTcp*, std::int32_t, std::uint32_t, std::uint32_t,
                                const std::uint8_t*, std::uint32_t) { ++static_cast<ClientBanc*>(d)->recues; },
                             c.get()};
  c->tcp->Activer();
  return c;
}

bool TousConnectes(const std::vector<std::unique_ptr<ClientBanc>>& clients) {
  for (const auto& c : clients)
    if (c->tcp->IdentConnexion == 0) return false;
  return true;
}

// --- requests per second, the session in a child process

struct Requetes {
  pid_t enfant = -1;
  TBoucleMessages boucle;
  std::vector<std::unique_ptr<ClientBanc>> clients;
  std::int64_t repondues = 0;
  bool enCours = false;
  bool pret = false;

  // The child serves until it is killed; the parent learns the port through a pipe.
  void Demarrer() {
    const std::uint16_t port = LancerServeurBanc(enfant);
    if (port == 0) return;
    for (int i = 0; i < kConnexions; ++i) {
      clients.push_back(NouveauClient(boucle, port));
      clients.back()->repondues = &repondues;
      clients.back()->enCours = &enCours;
    }
    if (!Pomper(boucle, [&] { return TousConnectes(clients); })) return;
    // One request each before measuring: whatever is set up on first use.
    for (auto& c : clients) c->Envoyer();
    pret = Pomper(boucle, [&] { return repondues == kConnexions; });
  }

  void Arreter() {
    clients.clear();
    if (enfant > 0) {
      ::kill(enfant, SIGKILL);
      ::waitpid(enfant, nullptr, 0);
    }
  }
};

Requetes* g_requetes = nullptr;

void RequetesSur50Connexions(benchmark::State& state) {
  Requetes& r = *g_requetes;
  if (!r.pret) {
    state.SkipWithError("the session did not start");
    return;
  }
  constexpr std::int64_t kParTour = 5000;
  const std::int64_t debut = r.repondues;
  r.enCours = true;
  for (auto& c : r.clients) c->Envoyer();
  for (auto _ : state) {
    const std::int64_t cible = r.repondues + kParTour;
    if (!Pomper(r.boucle, [&] { return r.repondues >= cible; })) {
      state.SkipWithError("answers lost");
      break;
    }
  }
  const std::int64_t mesurees = r.repondues - debut;
  r.enCours = false;
  Pomper(r.boucle, [&] {
    for (auto& c : r.clients)
      if (c->enVol) return false;
    return true;
  });
  state.SetItemsProcessed(mesurees);
}

// --- a broadcast to the last client, all in this process

void DiffusionAuDernier(benchmark::State& state) {
  const int nombre = int(state.range(0));
  TBoucleMessages boucle;
  TSessionBanc session(boucle);
  session.Activer(kGenreTcp);
  if (!session.TcpActif()) {
    state.SkipWithError("the session did not start");
    return;
  }
  std::int64_t repondues = 0;
  bool enCours = false;
  std::vector<std::unique_ptr<ClientBanc>> clients;
  for (int i = 0; i < nombre; ++i) {
    clients.push_back(NouveauClient(boucle, session.Serveur().PortEcoute()));
    clients.back()->repondues = &repondues;
    clients.back()->enCours = &enCours;
  }
  if (!Pomper(boucle, [&] { return TousConnectes(clients); })) {
    state.SkipWithError("clients not connected");
    return;
  }
  // A record's worth of bytes, as a change of the base carries.
  const std::vector<std::uint8_t> parametre(100, 0x5A);
  std::int32_t attendues = 0;
  auto diffuser = [&] {
    ++attendues;
    session.Tcp()->EnvoyerRequete(TCommunicationTcpServeur::DestinataireToutesConnexions(), kCodeRequeteBanc, 0,
                                  parametre);
    return Pomper(boucle, [&] {
      for (const auto& c : clients)
        if (c->recues != attendues) return false;
      return true;
    });
  };
  // Once before measuring: whatever is set up on first use.
  diffuser();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool recu = diffuser();
    const auto t1 = std::chrono::steady_clock::now();
    if (!recu) {
      state.SkipWithError("broadcast lost");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  clients.clear();
}

class Rapport : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration ||
          r.run_name.function_name != "RequetesSur50Connexions")
        continue;
      const auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) mesures.push_back(it->second.value);
    }
  }
  // The median over the repetitions; 0 when none ran.
  double RequetesParSeconde() const {
    if (mesures.empty()) return 0;
    std::vector<double> v = mesures;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  }
  std::vector<double> mesures;
};

}  // namespace

int main(int argc, char** argv) {
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  ::signal(SIGPIPE, SIG_IGN);
  Requetes requetes;
  g_requetes = &requetes;
  requetes.Demarrer();
  benchmark::RegisterBenchmark("RequetesSur50Connexions", RequetesSur50Connexions)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DiffusionAuDernier", DiffusionAuDernier)
      ->Arg(10)
      ->Arg(50)
      ->Arg(200)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  Rapport rapport;
  benchmark::RunSpecifiedBenchmarks(&rapport);
  requetes.Arreter();
  g_requetes = nullptr;
  if (rapport.RequetesParSeconde() > 0)
    std::printf("requests over 50 connections: %.0f requests/s\n", rapport.RequetesParSeconde());
  benchmark::Shutdown();
  return 0;
}
