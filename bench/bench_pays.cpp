// Country commands per second through the dispatcher, on a served base of
// 10,000 countries: each command runs the whole change sequence, with its
// two writes of the table file and its broadcast. Beside the rate, the
// latency of one command: p50 and p99, in microseconds (goal: p99 well
// under 5 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LancerBancs.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/sessions/ContexteRequete.h"
#include "network/ModulesNetwork.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/base/ModulesPlanningBase.h"
#include "planning/tables/Pays.h"

namespace {

// Times country creation and renaming commands sent through the request executor to a temporary
// base that already holds 10,000 countries. Each benchmark builds its own base before its timed
// loop, so the setup stays out of the figures. The loop then encodes one request per pass, runs it
// and records its duration, from which the percentiles are taken. Replies and broadcasts end in a
// stub server that only adds up their sizes.
constexpr int kPays = 10000;

// A server whose clients take every change and keep none.
struct ServeurMuet : IServeurRequetes {
  std::size_t octets = 0;
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t> o) override { octets += o.size(); }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> o) override { octets += o.size(); }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t> o) override { octets += o.size(); }
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

// Builds the fixed-size record of a country, each text stored as a length byte followed by its
// characters. The fields start at 0, 4 and 35, so the code may have at most 3 characters ("NEW"
// fills bytes 1 to 3) and the name at most 30. Nothing checks this here: a longer text would run
// into the next field.
std::vector<std::uint8_t> Forme(const std::string& code, const std::string& nom, const std::string& nationalite) {
  std::vector<std::uint8_t> f(kTailleFormePays, 0);
  auto poser = [&f](std::size_t decalage, const std::string& texte) {
    f[decalage] = std::uint8_t(texte.size());
    std::copy(texte.begin(), texte.end(), f.begin() + std::ptrdiff_t(decalage + 1));
  };
  poser(0, code);
  poser(4, nom);
  poser(35, nationalite);
  return f;
}

std::vector<std::uint8_t> Chaine(const std::string& texte) {
  // The braces make a vector of one element holding the length, not a vector of that many bytes.
  // "Renomme 0" gives 9 and then its nine characters.
  std::vector<std::uint8_t> o{std::uint8_t(texte.size())};
  o.insert(o.end(), texte.begin(), texte.end());
  return o;
}

// The requester: the server's own administrator, who holds every right.
struct SessionAdministrateur : ISessionDroits {
  TIdentiteDroits IdentiteCourante() override { return {"", true}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

struct BaseServie {
  BaseServie() {
    DefinirSessionDroits(&session);
    char modele[] = "/tmp/vr-bench-pays-XXXXXX";
    dossier = ::mkdtemp(modele);
    ContexteRequete().ServeurDonneesCourant = &serveur;
    base.Renommer(dossier + "/Base.SMP", false);
    pays = &InstallerModulePays(*planning);
    pays->CreerTable();
    pays->EnregistrerSection(base);
    // The temporary stream is closed at the end of this statement, so the record is on disk before
    // the table is read below.
    std::ofstream(dossier + "/Base.PAY", std::ios::binary) << std::string(kTailleFormePays, '\xFF');
    pays->Section()->Fichier->Lire(nullptr, true);
    for (int i = 1; i <= kPays; ++i) Requete(CM_CREER_PAYS, 0, Forme("P", "Pays " + std::to_string(i), "N " + std::to_string(i)));
  }
  ~BaseServie() {
    // The session is a member of this object, so the global pointer to it must be cleared before
    // it dies.
    DefinirSessionDroits(nullptr);
    base.Controle().Deverrouiller(true);
    planning->Modules[kGenreTablePays].reset();
    std::error_code e;
    // The overload with an error code reports a failure without throwing, as a destructor needs.
    std::filesystem::remove_all(dossier, e);
  }
  void Requete(std::uint32_t code, std::uint32_t valeur, const std::vector<std::uint8_t>& p) {
    execution.ServeurDonneesExecuterRequete(1, code, valeur, p.data(), std::uint32_t(p.size()));
  }

  std::string dossier;
  TNetBase base{TypeVersion::De("Base", 1)};
  TContextePlanningLocal planning;
  ServeurMuet serveur;
  SessionAdministrateur session;
  TModulePays* pays = nullptr;
  // Built from the planning context's commands, so it must stay declared after `planning`; it is
  // also destroyed before it.
  TExecutionRequete execution{planning->Commandes};
};

void Percentiles(benchmark::State& state, std::vector<double>& durees) {
  if (durees.empty()) return;
  // Sorts the caller's vector in place. With 1,000 durations, p50 is the element at index 500 and
  // p99 the one at 990.
  std::sort(durees.begin(), durees.end());
  state.counters["p50_us"] = durees[durees.size() / 2];
  state.counters["p99_us"] = durees[std::min(durees.size() - 1, durees.size() * 99 / 100)];
}

template <class F>
void Mesurer(benchmark::State& state, F&& commande) {
  std::vector<double> durees;
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto debut = std::chrono::steady_clock::now();
    commande(i++);
    // The clock is read before the vector can grow, so a reallocation counts in the overall rate
    // but not in this command's latency.
    durees.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - debut).count());
  }
  state.SetItemsProcessed(state.iterations());
  Percentiles(state, durees);
}

void BM_CreationPays(benchmark::State& state) {
  BaseServie b;
  Mesurer(state, [&](std::int64_t i) {
    b.Requete(CM_CREER_PAYS, 0, Forme("NEW", "Nouveau " + std::to_string(i), "Nouvelle " + std::to_string(i)));
  });
  // Requete returns no outcome, so refusals are found by counting the records: one refused
  // creation, in the setup or in the loop, leaves the total short.
  if (XiNombreArticles(b.pays->Table()) != std::uint32_t(kPays + state.iterations()))
    state.SkipWithError("a creation was refused");
}
BENCHMARK(BM_CreationPays);

void BM_RenommagePays(benchmark::State& state) {
  BaseServie b;
  Mesurer(state, [&](std::int64_t i) {
    // Identifiers are multiples of the record size. Pass 0 takes the record at rank 1, pass 9,999
    // the one at rank 10,000, and pass 10,000 returns to rank 1; rank 0, the filler record written
    // by the setup, is never renamed.
    const auto identifiant = std::uint32_t(kTailleFormePays * (1 + i % kPays));
    b.Requete(CM_MODIFIER_NOM_PAYS, identifiant, Chaine("Renomme " + std::to_string(i)));
  });
}
BENCHMARK(BM_RenommagePays);

}  // namespace

int main(int argc, char** argv) { return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork(), ModulesPlanningBase()}); }
