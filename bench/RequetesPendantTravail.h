#pragma once
// Answer times of clients that each keep one request in flight, first with
// the server idle, then while a piece of work runs in it (a backup, an
// archive, an export): the p99 of each and the longest answer during the
// work, for the benchmarks of work that must not stall the server's loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SessionBench.h"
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
