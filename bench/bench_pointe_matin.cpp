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
#include <signal.h>
#include <sys/epoll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BasePlanningBench.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/sessions/SvClientServeur.h"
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
constexpr std::uint32_t kCodeRequete = 0x1234;
constexpr int kRequetesAuRepos = 3000;

using Horloge = std::chrono::steady_clock;

TNetBase* g_base = nullptr;
std::string g_dossier;

// --- the server

class TServeurAdmettant : public TCommunicationTcpServeur {
 public:
  using TCommunicationTcpServeur::TCommunicationTcpServeur;
  bool RequeteAutorisee(std::int32_t connexion, std::uint32_t) override { return ChercherClient(connexion); }
};

class TSessionPlanning : public TSvClientServeur {
 public:
  explicit TSessionPlanning(TBoucleMessages& boucle) {
    SetGenreApplication(GP_Serveur);
    auto tcp = std::make_unique<TServeurAdmettant>(nullptr, &boucle);
    tcp->AdresseLocale = "127.0.0.1";
    DefinirCommunicationTcp(std::move(tcp));
    InitialiserPorts();
    OnExecutionRequete = [](TSvClientServeur* s, std::int32_t n, std::uint32_t, std::uint32_t, const std::uint8_t*,
                            std::uint32_t) {
      static const std::uint8_t kReponse[] = {1};
      s->Tcp()->EnvoyerReponseRequete(s->Tcp()->DestinataireConnexion(n), kReponse);
    };
    SurPreparerStream = [](TSvClientServeur*, TStream* flux, TypeGenreStream genre, const TypeCodeUtilisateur&) {
      return genre == StreamBase && flux && EcrireBaseDansFlux(*flux);
    };
    SurVersionStream = [](TSvClientServeur*, TypeGenreStream genre, const TypeCodeUtilisateur&) {
      return genre == StreamBase ? VersionFluxBase() : String();
    };
  }
  TCommunicationTcpServeur& Serveur() { return static_cast<TCommunicationTcpServeur&>(*Tcp()); }
  bool StreamAutorise(std::int32_t, TypeGenreStream) override { return true; }
  void SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) override {
    Serveur().EnvoyerIdentConnexion(identConnexion, 0, identConnexion);
    TSvClientServeur::SurConnexion(identConnexion, identConnexionServeur);
  }
  void SurOrdreReseau(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                      std::uint32_t) override {}
  void SurReponseOrdre(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                       std::uint32_t) override {}
};

template <class Condition>
bool Pomper(TBoucleMessages& boucle, Condition condition, std::chrono::seconds borne = std::chrono::seconds(600)) {
  const auto fin = Horloge::now() + borne;
  while (!condition()) {
    if (Horloge::now() > fin) return false;
    if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(10);
  }
  return true;
}

// The server in a child process, serving until it is killed; answers its port.
std::uint16_t LancerServeur(pid_t& enfant) {
  int tube[2];
  if (::pipe(tube) != 0) return 0;
  enfant = ::fork();
  if (enfant == 0) {
    ::close(tube[0]);
    TBoucleMessages boucle;
    TSessionPlanning session(boucle);
    session.Activer(kGenreTcp);
    const std::uint16_t port = session.TcpActif() ? session.Serveur().PortEcoute() : 0;
    if (::write(tube[1], &port, sizeof port) != sizeof port) ::_exit(1);
    ::close(tube[1]);
    if (port == 0) ::_exit(1);
    for (;;)
      if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(-1);
  }
  ::close(tube[1]);
  std::uint16_t port = 0;
  if (::read(tube[0], &port, sizeof port) != sizeof port) port = 0;
  ::close(tube[0]);
  return port;
}

// --- the prober: one connection, one request in flight, each answer timed

struct Sonde {
  std::unique_ptr<TCommunicationTcpClient> tcp;
  Horloge::time_point envoi;
  std::vector<double> durees;  // microseconds
  bool enVol = false;
  bool continuer = false;
  int restant = 0;

  void Envoyer() {
    static const std::uint8_t kParametre[] = {7, 7, 7, 7};
    enVol = true;
    envoi = Horloge::now();
    tcp->EnvoyerRequete(tcp->DestinataireConnexion(0), kCodeRequete, 0, kParametre);
  }
  void Repondue() {
    enVol = false;
    durees.push_back(std::chrono::duration<double, std::micro>(Horloge::now() - envoi).count());
    if (restant > 0) --restant;
    if (continuer || restant > 0) Envoyer();
  }
};

double Centile99(std::vector<double> durees) {
  if (durees.empty()) return 0;
  std::sort(durees.begin(), durees.end());
  return durees[std::min(durees.size() - 1, durees.size() * 99 / 100)];
}

// The prober's process: on 'I' it times kRequetesAuRepos requests and
// answers their p99; on 'P' it times requests until 'S', then answers their
// p99 (microseconds, as a double).
void ExecuterSonde(std::uint16_t port, int ordres, int resultats) {
  TBoucleMessages boucle;
  Sonde sonde;
  sonde.tcp = std::make_unique<TCommunicationTcpClient>(nullptr, &boucle);
  sonde.tcp->RemplirHostClient = {[](void*, TypeEnvoiHostClient& host) { host.GenreProcess = GP_Client; }, nullptr};
  sonde.tcp->PortLocal = "0";
  sonde.tcp->AdresseServeur = "127.0.0.1";
  sonde.tcp->PortServeur = std::to_string(port);
  sonde.tcp->OnReceptionReponseRequete = {
      [](void* d, std::int32_t, const std::uint8_t*, std::int32_t) { static_cast<Sonde*>(d)->Repondue(); }, &sonde};
  sonde.tcp->Activer();
  if (!Pomper(boucle, [&] { return sonde.tcp->IdentConnexion != 0; }, std::chrono::seconds(30))) ::_exit(1);
  auto repondre = [&] {
    const double p99 = Centile99(sonde.durees);
    if (::write(resultats, &p99, sizeof p99) != sizeof p99) ::_exit(1);
  };
  bool fini = false;
  boucle.AjouterDescripteur(ordres, EPOLLIN, [&](int fd, std::uint32_t) {
    char ordre = 0;
    if (::read(fd, &ordre, 1) != 1) {
      fini = true;
      return;
    }
    switch (ordre) {
      case 'I':
        sonde.durees.clear();
        sonde.restant = kRequetesAuRepos;
        sonde.Envoyer();
        break;
      case 'P':
        sonde.durees.clear();
        sonde.continuer = true;
        if (!sonde.enVol) sonde.Envoyer();
        break;
      case 'S':
        sonde.continuer = false;
        repondre();
        break;
      default:
        fini = true;
    }
  });
  bool aurepos = false;
  while (!fini) {
    if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(10);
    // The idle series answers once its last request came back.
    if (sonde.restant == 0 && !sonde.continuer && !sonde.enVol && !sonde.durees.empty() && !aurepos) {
      aurepos = true;
      repondre();
    }
    if (sonde.restant > 0 || sonde.continuer) aurepos = false;
  }
  ::_exit(0);
}

struct ProcessusSonde {
  pid_t pid = -1;
  int ordres = -1, resultats = -1;

  bool Lancer(std::uint16_t port) {
    int o[2], r[2];
    if (::pipe(o) != 0 || ::pipe(r) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::close(o[1]);
      ::close(r[0]);
      ExecuterSonde(port, o[0], r[1]);
    }
    ::close(o[0]);
    ::close(r[1]);
    ordres = o[1];
    resultats = r[0];
    return pid > 0;
  }
  bool Ordre(char c) { return ::write(ordres, &c, 1) == 1; }
  double Resultat() {
    double p99 = 0;
    return ::read(resultats, &p99, sizeof p99) == sizeof p99 ? p99 : -1;
  }
  void Arreter() {
    if (ordres >= 0) ::close(ordres);
    if (resultats >= 0) ::close(resultats);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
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
  double pointeSecondes = 0;
  double zlibSecondes = 0;
  double p99Repos = 0;
  double p99Pointe = 0;
  std::int64_t octetsFlux = 0;
  std::int64_t octetsCompresses = 0;
} g_resultats;

std::uint16_t g_port = 0;

void BM_PointeDuMatin(benchmark::State& state) {
  for (auto _ : state) {
    ProcessusSonde sonde;
    if (!sonde.Lancer(g_port)) {
      state.SkipWithError("the prober did not start");
      return;
    }
    sonde.Ordre('I');
    g_resultats.p99Repos = sonde.Resultat();
    TBoucleMessages boucle;
    std::vector<std::unique_ptr<TSessionReceveur>> receveurs;
    sonde.Ordre('P');
    const auto debut = Horloge::now();
    for (int i = 0; i < kClients; ++i) {
      receveurs.push_back(std::make_unique<TSessionReceveur>(boucle, g_port));
      receveurs.back()->Activer(kGenreTcp);
    }
    const bool toutes = Pomper(boucle, [&] {
      bool fini = true;
      for (auto& r : receveurs) {
        if (!r->demande && r->Client().IdentConnexion != 0) {
          r->demande = true;
          r->Tcp()->DemanderStream(r->Tcp()->DestinataireConnexion(0), StreamBase);
        }
        fini = fini && r->recue;
      }
      return fini;
    });
    g_resultats.pointeSecondes = std::chrono::duration<double>(Horloge::now() - debut).count();
    sonde.Ordre('S');
    g_resultats.p99Pointe = sonde.Resultat();
    g_resultats.octetsCompresses = receveurs.empty() ? 0 : receveurs.front()->taille;
    sonde.Arreter();
    receveurs.clear();
    if (!toutes) {
      state.SkipWithError("a client did not get its base");
      return;
    }
    state.SetIterationTime(g_resultats.pointeSecondes);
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
  TExecuteurModules modules;
  PreparerBasePlanningBench(modules);
  char modele[] = "/tmp/vr-bench-pointe-XXXXXX";
  g_dossier = ::mkdtemp(modele);
  int code = 0;
  {
    auto base = std::make_unique<TSupNetBase>();
    g_base = base.get();
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    bool cree = false;
    pid_t serveur = -1;
    if (!OuvrirOuCreerBase(g_dossier + "/Pointe.SMP", cree) || !Generer()) {
      std::fprintf(stderr, "bench_pointe_matin: the base could not be generated\n");
      code = 1;
    } else if ((g_port = LancerServeur(serveur)) == 0) {
      std::fprintf(stderr, "bench_pointe_matin: the server did not start\n");
      code = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      std::printf("whole-base stream: %.1f MB, %.1f MB deflated\n", double(g_resultats.octetsFlux) / 1e6,
                  double(g_resultats.octetsCompresses) / 1e6);
      if (g_resultats.pointeSecondes > 0 && g_resultats.zlibSecondes > 0)
        std::printf("morning peak, %d whole bases: %.2fx zlib once per client (goal <= 3x)\n", kClients,
                    g_resultats.pointeSecondes / g_resultats.zlibSecondes);
      if (g_resultats.p99Repos > 0 && g_resultats.p99Pointe > 0)
        std::printf("requests during the morning peak, p99: %.2fx idle p99 (goal <= 3x; %.0f us against %.0f us)\n",
                    g_resultats.p99Pointe / g_resultats.p99Repos, g_resultats.p99Pointe, g_resultats.p99Repos);
    }
    if (serveur > 0) {
      ::kill(serveur, SIGKILL);
      ::waitpid(serveur, nullptr, 0);
    }
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
    GlobalesBase().FournisseurNetBase = nullptr;
    g_base = nullptr;
  }
  HookPatienterPendant = nullptr;
  HookAfficherMessage = nullptr;
  std::error_code e;
  std::filesystem::remove_all(g_dossier, e);
  modules.Finaliser();
  return code;
}
