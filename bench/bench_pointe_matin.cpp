// The morning peak: 100 clients connect at once and each asks the whole base
// of a generated planning base (countries, places and admission modes: some
// tens of MB of table files). The figure is the time until the last client
// has received its base whole, beside deflating the same stream once per
// client in the same run (zlib, the server's level). Meanwhile a client
// already connected keeps one request in flight: the 99th percentile of its
// answer times during the peak, beside the same with the server idle.
//
// The server runs in a child process with its own loop, as the server
// program does: a session that admits every stream, prepares the whole base
// as the data server does (EcrireBaseDansFlux, reused while the base's files
// keep their version), sends it in pieces the receivers ask one by one, and
// answers every request at once. The prober of the answer times runs in a
// process of its own, so that the receivers' work is not counted as the
// server's; the receivers leave what they receive deflated.
//
// At the end, one line per comparison:
//   morning peak, 100 whole bases: <r>x zlib once per client (goal <= 3x)
//   requests during the morning peak, p99: <r>x idle p99 (goal <= 3x)
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RequetesPendantTravail.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/FluxBase.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Pays.h"
#include "platform/loop/BoucleMessages.h"

namespace {

constexpr int kClients = 100;
constexpr int kPays = 120000;
constexpr int kLieux = 60000;
constexpr int kModalites = 60000;
constexpr int kRequetesAuRepos = 3000;
constexpr std::chrono::seconds kBorne{600};  // the whole peak at most

using Horloge = std::chrono::steady_clock;


// --- the server

class TSessionPlanning : public TSessionBanc {
 public:
  explicit TSessionPlanning(TBoucleMessages& boucle) : TSessionBanc(boucle) {
    SurPreparerStream = [](TSvClientServeur*, TStream* flux, TypeGenreStream genre, const TypeCodeUtilisateur&) {
      return genre == StreamBase && flux && EcrireBaseDansFlux(*flux);
    };
    SurVersionStream = [](TSvClientServeur*, TypeGenreStream genre, const TypeCodeUtilisateur&) {
      return genre == StreamBase ? VersionFluxBase() : String();
    };
  }
  bool StreamAutorise(std::int32_t, TypeGenreStream) override { return true; }
};

// --- the receivers

class TSessionReceveur : public TSvClientServeur {
 public:
  TSessionReceveur(TBoucleMessages& boucle, std::uint16_t port) {
    DefinirCommunicationTcp(std::make_unique<TCommunicationTcpClient>(nullptr, &boucle));
    Tcp()->RemplirHostClient = {[](void*, TypeEnvoiHostClient& host) { host.GenreProcess = GP_Client; }, nullptr};
    InitialiserPorts();
    Tcp()->AdresseServeur = "127.0.0.1";
    SetPortTcpServeur(std::to_string(port));
    SurLireStream = [this](TSvClientServeur*, TStream*, TypeGenreStream, const TypeCodeUtilisateur&) {
      recue = true;
      return true;
    };
    SurProgressionStream = [this](TSvClientServeur*, TypeGenreStream, std::int32_t t, std::int32_t) { taille = t; };
  }
  TCommunicationTcpClient& Client() { return static_cast<TCommunicationTcpClient&>(*Tcp()); }
  TypeGenreProcess GenreDistant(std::int32_t) override { return GP_Serveur; }
  bool StreamAutorise(std::int32_t, TypeGenreStream) override { return true; }
  void SurOrdreReseau(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                      std::uint32_t) override {}
  void SurReponseOrdre(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                       std::uint32_t) override {}
  bool demande = false;
  bool recue = false;
  std::int32_t taille = 0;
};

// --- the figures of the run

struct Resultats {
  TResultatsTravail pointe;
  double zlibSecondes = 0;
  std::int64_t octetsFlux = 0;
  std::int64_t octetsCompresses = 0;
} g_resultats;

void BM_PointeDuMatin(benchmark::State& state) {
  for (auto _ : state) {
    const bool toutes = MesurerAvecSonde(g_banc.port, kRequetesAuRepos, [] {
      TBoucleMessages boucle;
      std::vector<std::unique_ptr<TSessionReceveur>> receveurs;
      for (int i = 0; i < kClients; ++i) {
        receveurs.push_back(std::make_unique<TSessionReceveur>(boucle, g_banc.port));
        receveurs.back()->Activer(kGenreTcp);
      }
      const bool recues = Pomper(
          boucle,
          [&] {
            bool fini = true;
            for (auto& r : receveurs) {
              if (!r->demande && r->Client().IdentConnexion != 0) {
                r->demande = true;
                r->Tcp()->DemanderStream(r->Tcp()->DestinataireConnexion(0), StreamBase);
              }
              fini = fini && r->recue;
            }
            return fini;
          },
          kBorne);
      g_resultats.octetsCompresses = receveurs.empty() ? 0 : receveurs.front()->taille;
      return recues;
    }, g_resultats.pointe);
    if (!toutes) {
      state.SkipWithError("a client did not get its base");
      return;
    }
    state.SetIterationTime(g_resultats.pointe.travailSecondes);
  }
}
BENCHMARK(BM_PointeDuMatin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The peer: the same stream deflated once per client, at the server's level.
void BM_ZlibUneFoisParClient(benchmark::State& state) {
  TMemoryStream flux;
  if (!EcrireBaseDansFlux(flux)) {
    state.SkipWithError("no base stream");
    return;
  }
  g_resultats.octetsFlux = flux.Size();
  std::vector<std::uint8_t> sortie(compressBound(uLong(flux.Size())));
  for (auto _ : state) {
    const auto debut = Horloge::now();
    for (int i = 0; i < kClients; ++i) {
      uLongf taille = uLongf(sortie.size());
      if (compress2(sortie.data(), &taille, flux.Memory(), uLong(flux.Size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        state.SkipWithError("zlib failed");
        return;
      }
      benchmark::DoNotOptimize(sortie.data());
    }
    g_resultats.zlibSecondes = std::chrono::duration<double>(Horloge::now() - debut).count();
    state.SetIterationTime(g_resultats.zlibSecondes);
  }
}
BENCHMARK(BM_ZlibUneFoisParClient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

bool Generer() {
  TModulePays* pays = ModulePays();
  TModuleLieu* lieux = ModuleLieu();
  TModuleModaliteAdmission* modalites = ModuleModaliteAdmission();
  if (!pays || !lieux || !modalites) return false;
  for (int i = 0; i < kPays; ++i)
    if (!pays->CreerPays("Pays " + std::to_string(i), "Nationalite " + std::to_string(i), "P")) return false;
  for (int i = 0; i < kLieux; ++i)
    if (!lieux->CreerLieu("Lieu " + std::to_string(i))) return false;
  for (int i = 0; i < kModalites; ++i)
    if (!modalites->CreerModaliteAdmission("Modalite " + std::to_string(i))) return false;
  return EnregistrerLaBase();
}

}  // namespace

int main(int argc, char** argv) {
  TBancServeur b;
  b.nom = "pointe";
  b.base = "Pointe.SMP";
  b.generer = &Generer;
  b.lancer = [](pid_t& serveur) { return LancerServeurBanc<TSessionPlanning>(serveur); };
  b.rapport = [] {
    const Resultats& r = g_resultats;
    std::printf("whole-base stream: %.1f MB, %.1f MB deflated\n", double(r.octetsFlux) / 1e6,
                double(r.octetsCompresses) / 1e6);
    if (r.pointe.travailSecondes > 0 && r.zlibSecondes > 0)
      std::printf("morning peak, %d whole bases: %.2fx zlib once per client (goal <= 3x)\n", kClients,
                  r.pointe.travailSecondes / r.zlibSecondes);
    if (r.pointe.p99Repos > 0 && r.pointe.p99Travail > 0)
      std::printf("requests during the morning peak, p99: %.2fx idle p99 (goal <= 3x; %.0f us against %.0f us)\n",
                  r.pointe.p99Travail / r.pointe.p99Repos, r.pointe.p99Travail, r.pointe.p99Repos);
    if (r.pointe.maxTravail > 0)
      std::printf("requests during the morning peak, longest answer: %.1f ms (goal <= 50 ms)\n",
                  r.pointe.maxTravail / 1000);
  };
  return ExecuterBancServeur(argc, argv, b);
}
