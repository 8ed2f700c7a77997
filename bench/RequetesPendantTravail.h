#pragma once
// What the benchmarks of work that must not stall the server's loop share (a
// backup, an archive, an export, a packing, a mail, the morning peak): the
// program around a server holding a generated planning base in a child
// process (ExecuterBancServeur), and the two measures of its clients'
// answer times, first with the server idle, then while the work runs:
//   - MesurerRequetesPendantTravail: clients in this process, each keeping
//     one request in flight, while work that a request starts runs until a
//     condition holds (files appear): their p99 and the longest answer;
//   - MesurerAvecSonde: a prober in a process of its own (so that its work
//     is not counted as the server's), beside background clients in another
//     (LancerClientsFond), while a routine of the bench runs the work.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "SessionBench.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"

struct TResultatsTravail {
  double p99Repos = 0;
  double p99Travail = 0;
  double maxTravail = 0;  // the longest answer during the work
  double travailSecondes = 0;
  std::int64_t octetsBase = 0;
};

struct TMesureTravail {
  std::uint16_t port = 0;
  int clients = 100;
  std::chrono::seconds repos{3};
  std::chrono::seconds borne{600};
  std::uint32_t code = 0;             // the request that starts the work
  std::function<bool()> fini;         // the work's traces are all there
  const char* echec = "the work did not end";
};

// Every client's answer times since the last call, taken from them.
inline std::vector<double> PrendreDurees(std::vector<std::unique_ptr<ClientRequetes>>& clients) {
  std::vector<double> toutes;
  for (auto& c : clients) {
    toutes.insert(toutes.end(), c->durees.begin(), c->durees.end());
    c->durees.clear();
  }
  return toutes;
}

// One measure: the clients connected and measured idle, then one more
// client sends the work's request and the others are measured until the
// work is done. False, with the benchmark's error set, when a step fails.
inline bool MesurerRequetesPendantTravail(benchmark::State& state, const TMesureTravail& m, TResultatsTravail& r) {
  using Horloge = std::chrono::steady_clock;
  TBoucleMessages boucle;
  std::vector<std::unique_ptr<ClientRequetes>> clients;
  for (int i = 0; i < m.clients; ++i) clients.push_back(std::make_unique<ClientRequetes>(boucle, m.port));
  if (!Pomper(boucle, [&] {
        for (auto& c : clients)
          if (!c->Connecte()) return false;
        return true;
      })) {
    state.SkipWithError("the clients did not connect");
    return false;
  }
  // Idle: every client keeps one request in flight.
  for (auto& c : clients) {
    c->mesurer = true;
    c->Envoyer();
  }
  const auto finRepos = Horloge::now() + m.repos;
  Pomper(boucle, [&] { return Horloge::now() > finRepos; }, m.repos + std::chrono::seconds(5));
  r.p99Repos = Centile99(PrendreDurees(clients));

  // The work, under the same load.
  ClientRequetes declencheur(boucle, m.port);
  declencheur.continuer = false;
  Pomper(boucle, [&] { return declencheur.Connecte(); });
  const auto debut = Horloge::now();
  declencheur.Envoyer(m.code);
  const bool fait = Pomper(boucle, m.fini, m.borne);
  r.travailSecondes = std::chrono::duration<double>(Horloge::now() - debut).count();
  for (auto& c : clients) c->continuer = false;
  Pomper(boucle, [&] {
    for (auto& c : clients)
      if (c->enVol) return false;
    return true;
  });
  const std::vector<double> durees = PrendreDurees(clients);
  r.p99Travail = Centile99(durees);
  for (double d : durees) r.maxTravail = std::max(r.maxTravail, d);
  if (!fait) {
    state.SkipWithError(m.echec);
    return false;
  }
  state.SetIterationTime(r.travailSecondes);
  return true;
}

// The work's time and the prober's p99 idle (`auRepos` requests one after
// the other), then while `travail` runs (it answers whether the work went).
inline bool MesurerAvecSonde(std::uint16_t port, int auRepos, const std::function<bool()>& travail,
                             TResultatsTravail& r) {
  ProcessusSonde sonde;
  if (!sonde.Lancer(port, auRepos)) {
    sonde.Arreter();
    return false;
  }
  sonde.Ordre('I');
  r.p99Repos = sonde.Resultat();
  sonde.Ordre('P');
  const auto debut = std::chrono::steady_clock::now();
  const bool fait = travail();
  r.travailSecondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  sonde.Ordre('S');
  r.p99Travail = sonde.Resultat();
  r.maxTravail = sonde.plusLongue;
  sonde.Arreter();
  return fait && r.p99Repos > 0 && r.p99Travail > 0;
}

// A request whose answer ends the work, from a client of its own: True when
// it was answered within the bound.
inline bool EnvoyerEtAttendre(std::uint16_t port, std::uint32_t code, std::chrono::seconds borne) {
  TBoucleMessages boucle;
  ClientRequetes demandeur(boucle, port);
  demandeur.continuer = false;
  if (!Pomper(boucle, [&] { return demandeur.Connecte(); })) return false;
  demandeur.Envoyer(code);
  return Pomper(boucle, [&] { return !demandeur.enVol; }, borne);
}

// Clients in a process of their own: each sends, waits for its answer,
// sends again, until killed.
inline pid_t LancerClientsFond(std::uint16_t port, int nombre) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  TBoucleMessages boucle;
  std::vector<std::unique_ptr<ClientRequetes>> clients;
  for (int i = 0; i < nombre; ++i) clients.push_back(std::make_unique<ClientRequetes>(boucle, port));
  for (;;) {
    if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(10);
    for (auto& c : clients)
      if (c->Connecte() && !c->enVol) c->Envoyer();
  }
}

// Where the running bench program's server listens, and its folder.
struct TEtatBanc {
  std::uint16_t port = 0;
  std::string dossier;
};
inline TEtatBanc g_banc;

// A bench program around a server holding a generated base: what differs
// from one to the next.
struct TBancServeur {
  const char* nom = "";             // the folder's name and the messages'
  const char* base = "Bench.SMP";   // in the folder
  bool racine = false;              // the folder is the server's root of folders
  // More modules, after every layer's up to the planning entities.
  std::function<void(TExecuteurModules&)> modules;
  // With the base open (also its parent process's): its records, its files.
  std::function<bool()> generer;
  // The server in a child process (LancerServeurBanc); its port, 0 when it
  // did not start.
  std::function<std::uint16_t(pid_t&)> lancer;
  // Peers the bench needs before the server (a mail server): false when
  // they did not start; `arreter` stops them at the end.
  std::function<bool()> demarrer;
  std::function<void()> arreter;
  int clientsFond = 0;  // clients in a process of their own (LancerClientsFond)
  // After the benchmarks: the lines that compare their figures.
  std::function<void()> rapport;
};

// The program: the modules, the base opened or made in a folder of its own
// and generated, the peers, the server and the background clients started,
// the benchmarks of the command line run, the report, and every process
// stopped. 1 when a step before the benchmarks failed.
inline int ExecuterBancServeur(int argc, char** argv, const TBancServeur& b) {
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  if (b.modules) b.modules(modules);
  int code = 0;
  {
    TBaseBench banc(b.nom);
    g_banc.dossier = banc.dossier;
    if (b.racine) ContextePlanning().Parametres.RacineDossiers = banc.dossier;
    bool cree = false;
    pid_t serveur = -1, fond = -1;
    const auto echec = [&](const char* quoi) {
      std::fprintf(stderr, "bench_%s: %s\n", b.nom, quoi);
      code = 1;
    };
    if (!OuvrirOuCreerBase(banc.dossier + "/" + b.base, cree) || (b.generer && !b.generer())) {
      echec("the base could not be generated");
    } else if (b.demarrer && !b.demarrer()) {
      echec("a peer did not start");
    } else if ((g_banc.port = b.lancer(serveur)) == 0) {
      echec("the server did not start");
    } else {
      if (b.clientsFond > 0) fond = LancerClientsFond(g_banc.port, b.clientsFond);
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      if (b.rapport) b.rapport();
    }
    for (const pid_t p : {fond, serveur})
      if (p > 0) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
      }
    if (b.arreter) b.arreter();
  }
  TerminerBasePlanningBench(modules);
  return code;
}
