// The server program serving a planning base, beside a redis server on the
// same machine in the same run, both driven by this program's own clients
// (so that neither side is limited by a different client); where many
// clients receive what is measured, they are spread over the same number of
// worker processes on either side (VR_BANC_PROCESSUS, 4 by default), so that
// the clients' own work does not limit the figure:
//
// - requests over 50 connections, one in flight each: the server's clients
//   are logged in and ciphered, as real clients are, and each asks a request
//   that the dispatcher answers without a change; redis answers PING, and,
//   like for like (each request of ours is begun and ended for every client),
//   PING between two publications to the 50 clients, all subscribed; the CPU
//   time of the served process and of the clients per request beside;
// - a served change, the answer received by its requester: a country's code
//   changed in a base that has its control file, against redis SET with
//   `appendfsync always` (one sync per write) and without persistence; p50
//   and p99;
// - a change to 200 logged-in clients, until the last has it, against redis
//   PUBLISH to 200 subscribers; the worst client's median lag beside the
//   median lag of all.
//
// The controller stand-in and the server run as their own processes, set up
// in a temporary folder (registry hives, users file, base). Each comparison
// takes the best of several runs on either side (a shared machine disturbs
// some of them) and ends in one line:
//   <what>: <ratio>x <peer> (goal <= <n>x), <ours> against <peer's>
// Without redis-server (scripts/bench installs it), the server's figures
// alone are printed. With VR_BANC_PROFIL set, the server's served change and
// broadcast run 40 and 15 times longer, for a profiler attached to either
// process; VR_BANC_LANCEUR (words separated by spaces, such as
// "valgrind --tool=callgrind") runs the server under that program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServeurProgrammeBench.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "kernel/system/AccesRegistre.h"
#include "network/ModulesNetwork.h"
#include "network/sessions/SvClient.h"
#include "network/sessions/SvServeur.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/net/SocketTcp.h"
#include "platform/registry/Magasin.h"

extern char** environ;

namespace {

using namespace banc_serveur;

constexpr int kClientsRequetes = 50;
const bool g_profil = std::getenv("VR_BANC_PROFIL") != nullptr;
constexpr std::uint32_t kModifierCodePays = 0x80280201;
constexpr std::uint32_t kCreerPays = 0x80280100;
constexpr int kFormePays = 66;

std::string Chercher(const char* programme) {
  for (const char* dossier : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
    const std::string chemin = std::string(dossier) + "/" + programme;
    if (::access(chemin.c_str(), X_OK) == 0) return chemin;
  }
  return {};
}

std::uint16_t PortLibre() {
  net::TSocketServeurTcp ecoute(*BoucleCourante());
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ecoute.Ecouter(a) ? ecoute.Port() : 0;
}

sockaddr_in Boucle(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// --- the server's side

// The server's clients of the current benchmark: the requests of each are
// begun and ended for every logged-in client, so only those a benchmark
// needs stay connected.
std::vector<std::unique_ptr<TClientServeur>> g_clients;
bool ClientsServeur(int nombre) {
  if (int(g_clients.size()) == nombre) return true;
  g_clients.clear();
  Pomper([] { return false; }, 200ms);  // the server sees them go
  for (int i = 0; i < nombre; ++i) {
    g_clients.push_back(std::make_unique<TClientServeur>(i));
    if (!g_clients.back()->Ouvrir()) {
      std::fprintf(stderr, "bench_serveur: client %d not logged in\n%s", i,
                   g_environnement->serveur->Sortie().c_str());
      g_clients.clear();
      return false;
    }
  }
  // The users base each login brings has come.
  Pomper([] { return false; }, 300ms);
  return true;
}

// The identifier of a country made for the changes; 0 when it could not be.
std::int32_t g_pays = 0;
bool PaysDuBanc() {
  if (g_pays) return true;
  std::vector<std::uint8_t> forme(kFormePays, 0);
  const std::string nom = "Pays du banc";
  // Code, name and nationality, each a length byte and its bytes.
  forme[0] = 1;
  forme[1] = 'A';
  forme[4] = std::uint8_t(nom.size());
  std::memcpy(&forme[5], nom.data(), nom.size());
  forme[35] = std::uint8_t(nom.size());
  std::memcpy(&forme[36], nom.data(), nom.size());
  TClientServeur& c = *g_clients.front();
  // The base opens once the server serves: asked again until it answers.
  for (int essai = 0; essai < 50; ++essai) {
    const int avant = c.Reponses();
    std::vector<int> modifications;
    for (const auto& client : g_clients) modifications.push_back(client->Modifications());
    c.Requete(kCreerPays, 0, forme);
    if (!Pomper([&] { return c.Reponses() > avant; })) return false;
    const auto& r = c.DerniereReponse();
    if (r.size() == 5 && r[0] != 0) {
      std::memcpy(&g_pays, &r[1], 4);
      // Every client has the creation before the changes are counted.
      Pomper([&] {
        for (std::size_t k = 0; k < g_clients.size(); ++k)
          if (g_clients[k]->Modifications() == modifications[k]) return false;
        return true;
      });
      return g_pays != 0;
    }
    Pomper([] { return false; }, 100ms);
  }
  std::fprintf(stderr, "bench_serveur: no country made, last answer of %zu bytes\n%s", c.DerniereReponse().size(),
               g_environnement->serveur->Sortie().c_str());
  return false;
}

// --- redis

// One RESP connection; counts the whole replies (or pushed messages) it receives.
class TConnexionRedis {
 public:
  explicit TConnexionRedis(std::uint16_t port) : socket_(*BoucleCourante()) {
    socket_.SurConnexion = [this](net::TSocketTcp&) { connecte_ = true; };
    socket_.SurLecture = [this](net::TSocketTcp& s) {
      char tampon[16384];
      for (std::int32_t n; (n = s.Recevoir(tampon, sizeof tampon)) > 0;) recu_.append(tampon, std::size_t(n));
      std::size_t fin;
      while ((fin = Fin(debut_)) != std::string::npos) {
        // A message pushed to a subscriber of a connection that speaks the
        // third protocol answers no command of its own.
        const bool poussee = recu_[debut_] == '>';
        debut_ = fin;
        if (poussee) {
          ++poussees_;
          continue;
        }
        ++reponses_;
        if (SurReponse) SurReponse();
      }
      if (debut_ == recu_.size()) {
        recu_.clear();
        debut_ = 0;
      }
    };
    socket_.SurDeconnexion = [this](net::TSocketTcp&) { ferme_ = true; };
    socket_.SurErreur = [this](net::TSocketTcp&, net::TEvenementErreur, int) { ferme_ = true; };
    ouvert_ = socket_.Connecter(Boucle(port)) && Pomper([&] { return connecte_ || ferme_; }) && connecte_;
  }
  bool Ouvert() const { return ouvert_ && !ferme_; }
  bool Envoyer(std::string_view commande) {
    return socket_.Envoyer(commande.data(), std::int32_t(commande.size())) == std::int32_t(commande.size());
  }
  int Reponses() const { return reponses_; }
  std::int64_t Poussees() const { return poussees_; }
  std::function<void()> SurReponse;

 private:
  // The end of the reply that starts at p; npos while it is incomplete.
  std::size_t Fin(std::size_t p) const {
    if (p >= recu_.size()) return std::string::npos;
    const std::size_t ligne = recu_.find("\r\n", p);
    if (ligne == std::string::npos) return std::string::npos;
    const char genre = recu_[p];
    if (genre == '+' || genre == '-' || genre == ':' || genre == '_' || genre == '#' || genre == ',')
      return ligne + 2;
    long n = std::strtol(recu_.c_str() + p + 1, nullptr, 10);
    if (genre == '$' || genre == '=' || genre == '!') {
      if (n < 0) return ligne + 2;
      const std::size_t fin = ligne + 2 + std::size_t(n) + 2;
      return fin <= recu_.size() ? fin : std::string::npos;
    }
    if (genre == '%') n *= 2;  // a map: its keys and values
    std::size_t q = ligne + 2;
    for (long i = 0; i < n && q != std::string::npos; ++i) q = Fin(q);
    return q;
  }

  net::TSocketTcp socket_;
  std::string recu_;
  std::size_t debut_ = 0;
  bool connecte_ = false, ferme_ = false, ouvert_ = false;
  int reponses_ = 0;
  std::int64_t poussees_ = 0;
};

std::string Resp(const std::vector<std::string>& mots) {
  std::string t = "*" + std::to_string(mots.size()) + "\r\n";
  for (const auto& m : mots) t += "$" + std::to_string(m.size()) + "\r\n" + m + "\r\n";
  return t;
}

// A redis server of its own, persistent or not.
struct TRedis {
  std::unique_ptr<TProgramme> programme;
  std::uint16_t port = 0;
  bool Demarrer(const std::string& dossier, bool synchroniseChaqueEcriture) {
    const std::string chemin = Chercher("redis-server");
    if (chemin.empty()) return false;
    port = PortLibre();
    const std::string nom = synchroniseChaqueEcriture ? "redis-aof" : "redis";
    std::filesystem::create_directory(dossier + "/" + nom);
    std::vector<std::string> arguments = {"--bind", "127.0.0.1", "--port", std::to_string(port), "--dir",
                                          dossier + "/" + nom, "--save", "", "--loglevel", "warning",
                                          "--daemonize", "no"};
    if (synchroniseChaqueEcriture)
      arguments.insert(arguments.end(), {"--appendonly", "yes", "--appendfsync", "always"});
    else
      arguments.insert(arguments.end(), {"--appendonly", "no"});
    programme = std::make_unique<TProgramme>(chemin, arguments, dossier + "/" + nom + ".txt");
    if (!programme->Demarre()) return false;
    const auto fin = Horloge::now() + 10s;
    while (Horloge::now() < fin) {
      TConnexionRedis essai(port);
      if (essai.Ouvert()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};
std::unique_ptr<TRedis> g_redis, g_redisAof;

// --- figures: every run of each side, the best one kept for the comparison

struct TRun {
  double valeur = 0;         // requests/s, or seconds
  double p99 = 0;            // seconds, for latencies
  double pireMediane = 0;    // seconds: the worst client's median lag
  double medianeClients = 0; // seconds: the median lag of all clients
  double cpuPair = 0;        // seconds of the served process's CPU per request
  double cpuClients = 0;     // seconds of the client processes' CPU per request
};
std::map<std::string, std::vector<TRun>> g_runs;


// --- requests over 50 connections, driven from worker processes

// The clients of either side are spread over the same number of worker
// processes: a client of the server checks, deciphers and inflates every
// frame it receives (each request is begun and ended for every client), and
// one process driving all 50 would measure itself rather than the server.
enum TCoteRequetes { kServeur, kRedisPing, kRedisPingEntrePublications };
constexpr int kProcessusMaximum = 16;
int ProcessusClients() {
  const char* v = std::getenv("VR_BANC_PROCESSUS");
  return std::clamp(v ? std::atoi(v) : 4, 1, kProcessusMaximum);
}

constexpr int kToursMaximum = 3000;

// What the bench and its workers share, mapped before the forks.
struct TPartage {
  std::atomic<int> prets{0}, echecs{0};
  std::atomic<bool> partir{false}, arreter{false};
  // Requests: the answers each worker's clients received.
  std::atomic<std::int64_t> repondues[kProcessusMaximum];
  // A broadcast: the change in flight and when it left (the steady clock is
  // the machine's, the same in every process), the arrivals, the last one,
  // and each client's lag for each change.
  std::atomic<int> tour{0};
  std::atomic<std::int64_t> departNs{0}, arrivees{0}, derniereNs{0};
  float lags[kClientsDiffusion][kToursMaximum];
};

std::int64_t Ns(Horloge::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The CPU time a process has used so far, in seconds (all its threads).
double TempsCpuDe(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string texte((std::istreambuf_iterator<char>(f)), {});
  // The command's name may hold spaces: fields are counted after its ')'.
  const auto fin = texte.rfind(')');
  if (fin == std::string::npos) return 0;
  std::istringstream champs(texte.substr(fin + 2));
  std::string champ;
  double ticks = 0;
  for (int i = 3; i <= 15 && champs >> champ; ++i)
    if (i == 14 || i == 15) ticks += std::strtod(champ.c_str(), nullptr);
  return ticks / double(::sysconf(_SC_CLK_TCK));
}

// One worker's clients, on the worker's own loop, each with one request in
// flight from `partir` until `arreter`.
[[noreturn]] void Ouvrier(TPartage& partage, int indice, int premier, int nombre, TCoteRequetes cote) {
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  std::atomic<std::int64_t>& repondues = partage.repondues[indice];
  int enVol = 0;
  std::vector<std::function<void()>> relancer;
  std::vector<std::unique_ptr<TClientServeur>> clients;
  std::vector<std::unique_ptr<TConnexionRedis>> connexions;
  auto echec = [&] {
    ++partage.echecs;
    ::_exit(1);
  };
  if (cote == kServeur) {
    for (int i = premier; i < premier + nombre; ++i) {
      clients.push_back(std::make_unique<TClientServeur>(i));
      TClientServeur* c = clients.back().get();
      if (!c->Ouvrir()) echec();
      c->SurReponse = [&, c] {
        ++repondues;
        --enVol;
        if (!partage.arreter) {
          c->Requete(kRequeteSansChangement, 0, {});
          ++enVol;
        }
      };
      relancer.push_back([&, c] {
        c->Requete(kRequeteSansChangement, 0, {});
        ++enVol;
      });
    }
  } else {
    // Framed: a publication to every subscribed client before the PING and
    // one after, in one write as the server's begin, answer and end leave
    // in one pass; the request is answered once its three replies came.
    const bool encadre = cote == kRedisPingEntrePublications;
    static const std::string kPing = Resp({"PING"});
    static const std::string kEncadre =
        Resp({"PUBLISH", "requetes", "debut"}) + kPing + Resp({"PUBLISH", "requetes", "fin"});
    const std::string& requete = encadre ? kEncadre : kPing;
    const int parRequete = encadre ? 3 : 1;
    for (int i = 0; i < nombre; ++i) {
      connexions.push_back(std::make_unique<TConnexionRedis>(g_redis->port));
      TConnexionRedis* c = connexions.back().get();
      if (!c->Ouvert()) echec();
      if (encadre) {
        // The third protocol lets a subscribed connection send any command.
        if (!c->Envoyer(Resp({"HELLO", "3"})) || !Pomper([&] { return c->Reponses() == 1; }) ||
            !c->Envoyer(Resp({"SUBSCRIBE", "requetes"})) || !Pomper([&] { return c->Poussees() == 1; }))
          echec();
      }
      auto recues = std::make_shared<int>(0);
      c->SurReponse = [&, c, recues, parRequete] {
        if (++*recues < parRequete) return;
        *recues = 0;
        ++repondues;
        --enVol;
        if (!partage.arreter && c->Envoyer(requete)) ++enVol;
      };
      relancer.push_back([&, c] {
        if (c->Envoyer(requete)) ++enVol;
      });
    }
  }
  ++partage.prets;
  Pomper([&] { return partage.partir.load(); }, std::chrono::minutes(5));
  for (auto& r : relancer) r();
  Pomper([&] { return partage.arreter.load(); }, std::chrono::minutes(5));
  Pomper([&] { return enVol == 0; }, 2s);
  ::_exit(0);
}

// The workers of one run of one side.
class TOuvriers {
 public:
  // `ouvrier` runs in each worker with its index, its first client's
  // number among `clients` and its count of them; it never returns.
  TOuvriers(int clients, const std::function<void(TPartage&, int, int, int)>& ouvrier) {
    void* m = ::mmap(nullptr, sizeof(TPartage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return;
    partage_ = new (m) TPartage;
    const int n = ProcessusClients();
    std::fflush(nullptr);
    for (int k = 0, premier = 0; k < n; ++k) {
      const int nombre = clients / n + (k < clients % n ? 1 : 0);
      const pid_t pid = ::fork();
      if (pid == 0) {
        // A bench stopped from outside takes its workers with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1) ::_exit(1);
        ouvrier(*partage_, k, premier, nombre);
        ::_exit(0);
      }
      if (pid < 0) return;
      pids_.push_back(pid);
      premier += nombre;
    }
  }
  ~TOuvriers() {
    if (partage_) partage_->arreter = true;
    for (pid_t pid : pids_) {
      // A worker drains its last answers first; one that hangs is ended.
      bool fini = false;
      for (int i = 0; i < 300 && !fini; ++i) {
        fini = ::waitpid(pid, nullptr, WNOHANG) == pid;
        if (!fini) std::this_thread::sleep_for(10ms);
      }
      if (!fini) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
    if (partage_) ::munmap(partage_, sizeof(TPartage));
  }
  // True once every worker has its clients connected, False when one failed.
  bool Prets() {
    if (!partage_ || pids_.size() != std::size_t(ProcessusClients())) return false;
    const auto fin = Horloge::now() + 60s;
    while (partage_->prets < int(pids_.size()) && partage_->echecs == 0 && Horloge::now() < fin)
      std::this_thread::sleep_for(5ms);
    return partage_->prets == int(pids_.size());
  }
  void Partir() { partage_->partir = true; }
  TPartage& Partage() { return *partage_; }
  std::int64_t Repondues() const {
    std::int64_t n = 0;
    for (std::size_t k = 0; k < pids_.size(); ++k) n += partage_->repondues[k];
    return n;
  }
  double TempsCpu() const {
    double s = 0;
    for (pid_t pid : pids_) s += TempsCpuDe(pid);
    return s;
  }

 private:
  TPartage* partage_ = nullptr;
  std::vector<pid_t> pids_;
};

void Requetes(benchmark::State& state, TCoteRequetes cote) {
  pid_t pair = 0;
  if (cote == kServeur) {
    // The bench's own clients would see every request begin and end.
    g_clients.clear();
    Pomper([] { return false; }, 200ms);
    pair = g_environnement->serveur->Pid();
  } else {
    if (!g_redis) return state.SkipWithError("no redis-server");
    pair = g_redis->programme->Pid();
  }
  TOuvriers ouvriers(kClientsRequetes, [cote](TPartage& partage, int indice, int premier, int nombre) {
    Ouvrier(partage, indice, premier, nombre, cote);
  });
  if (!ouvriers.Prets()) return state.SkipWithError("clients not connected");
  ouvriers.Partir();
  // A moment before measuring: whatever is set up on first use.
  std::this_thread::sleep_for(200ms);
  const double cpuPair = TempsCpuDe(pair), cpuClients = ouvriers.TempsCpu();
  std::int64_t mesurees = 0;
  double secondes = 0;
  for (auto _ : state) {
    const std::int64_t debut = ouvriers.Repondues();
    const auto t0 = Horloge::now();
    std::this_thread::sleep_for(200ms);
    const std::int64_t fin = ouvriers.Repondues();
    const double s = std::chrono::duration<double>(Horloge::now() - t0).count();
    if (fin == debut) {
      state.SkipWithError("answers lost");
      break;
    }
    state.SetIterationTime(s);
    mesurees += fin - debut;
    secondes += s;
  }
  const double parRequete = mesurees > 0 ? 1.0 / double(mesurees) : 0;
  TRun run{secondes > 0 ? double(mesurees) / secondes : 0};
  run.cpuPair = (TempsCpuDe(pair) - cpuPair) * parRequete;
  run.cpuClients = (ouvriers.TempsCpu() - cpuClients) * parRequete;
  state.SetItemsProcessed(mesurees);
  static const char* kNoms[] = {"requetes", "requetes redis", "requetes redis encadrees"};
  if (secondes > 0) g_runs[kNoms[cote]].push_back(run);
}

// --- a served change, answered to its requester

void Changement(benchmark::State& state, int peer) {
  std::vector<double> latences;
  std::unique_ptr<TConnexionRedis> redis;
  TClientServeur* client = nullptr;
  if (peer) {
    TRedis* r = peer == 2 ? g_redisAof.get() : g_redis.get();
    if (!r) return state.SkipWithError("no redis-server");
    redis = std::make_unique<TConnexionRedis>(r->port);
    if (!redis->Ouvert()) return state.SkipWithError("redis connection");
  } else {
    if (!ClientsServeur(1) || !PaysDuBanc()) return state.SkipWithError("no country to change");
    client = g_clients.front().get();
  }
  int tour = 0;
  for (auto _ : state) {
    ++tour;
    const auto t0 = Horloge::now();
    bool repondu;
    if (redis) {
      const int avant = redis->Reponses();
      redis->Envoyer(Resp({"SET", "pays:banc", tour % 2 ? "A" : "B"}));
      repondu = Pomper([&] { return redis->Reponses() > avant; });
    } else {
      const int avant = client->Reponses();
      const std::uint8_t code[] = {1, std::uint8_t(tour % 2 ? 'A' : 'B')};
      client->Requete(kModifierCodePays, std::uint32_t(g_pays), code);
      repondu = Pomper([&] { return client->Reponses() > avant; });
    }
    const double s = std::chrono::duration<double>(Horloge::now() - t0).count();
    if (!repondu) {
      state.SkipWithError("no answer");
      break;
    }
    state.SetIterationTime(s);
    latences.push_back(s);
  }
  static const char* kNoms[] = {"changement", "changement redis", "changement redis fsync"};
  if (!latences.empty()) g_runs[kNoms[peer]].push_back({Quantile(latences, 0.5), Quantile(latences, 0.99)});
}

// --- a change to 200 clients, until the last has it

// A worker's share of the 200 clients (server clients from number 1: the
// requester is the bench's 0), each noting its lag for every change.
[[noreturn]] void OuvrierDiffusion(TPartage& partage, int premier, int nombre, bool redis) {
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  std::vector<int> recues(std::size_t(nombre), 0);
  auto arrivee = [&](int k) {
    const int tour = partage.tour;
    if (tour < 1 || tour > kToursMaximum || ++recues[std::size_t(k)] != tour) return;
    const std::int64_t maintenant = Ns(Horloge::now());
    partage.lags[premier + k][tour - 1] = float(maintenant - partage.departNs);
    std::int64_t derniere = partage.derniereNs;
    while (derniere < maintenant && !partage.derniereNs.compare_exchange_weak(derniere, maintenant)) {
    }
    ++partage.arrivees;
  };
  std::vector<std::unique_ptr<TClientServeur>> clients;
  std::vector<std::unique_ptr<TConnexionRedis>> abonnes;
  for (int k = 0; k < nombre; ++k) {
    if (redis) {
      abonnes.push_back(std::make_unique<TConnexionRedis>(g_redis->port));
      TConnexionRedis* c = abonnes.back().get();
      if (!c->Ouvert() || !c->Envoyer(Resp({"SUBSCRIBE", "base"})) || !Pomper([&] { return c->Reponses() == 1; })) {
        ++partage.echecs;
        ::_exit(1);
      }
      c->SurReponse = [&, k] { arrivee(k); };
    } else {
      clients.push_back(std::make_unique<TClientServeur>(premier + k + 1));
      if (!clients.back()->Ouvrir()) {
        ++partage.echecs;
        ::_exit(1);
      }
      clients.back()->SurModification = [&, k] { arrivee(k); };
    }
  }
  ++partage.prets;
  Pomper([&] { return partage.arreter.load(); }, std::chrono::minutes(30));
  ::_exit(0);
}

void Diffusion(benchmark::State& state, bool redis) {
  std::unique_ptr<TConnexionRedis> editeur;
  TClientServeur* demandeur = nullptr;
  if (redis) {
    if (!g_redis) return state.SkipWithError("no redis-server");
    editeur = std::make_unique<TConnexionRedis>(g_redis->port);
    if (!editeur->Ouvert()) return state.SkipWithError("redis connection");
  } else {
    // The requester, whose change the 200 clients of the workers receive.
    if (!ClientsServeur(1) || !PaysDuBanc()) return state.SkipWithError("clients not logged in");
    demandeur = g_clients.front().get();
  }
  TOuvriers ouvriers(kClientsDiffusion, [redis](TPartage& partage, int, int premier, int nombre) {
    OuvrierDiffusion(partage, premier, nombre, redis);
  });
  if (!ouvriers.Prets()) return state.SkipWithError("clients not connected");
  // The logins' users bases have come.
  Pomper([] { return false; }, 300ms);
  TPartage& partage = ouvriers.Partage();
  // A record's file form as the change carries it.
  const std::string enregistrement(kFormePays, 'x');
  std::vector<double> derniers;
  int tour = 0;
  for (auto _ : state) {
    if (tour == kToursMaximum) {
      state.SkipWithError("too many changes");
      break;
    }
    ++tour;
    const int reponses = demandeur ? demandeur->Reponses() : 0;
    partage.derniereNs = 0;
    partage.tour = tour;
    partage.departNs = Ns(Horloge::now());
    if (redis) {
      editeur->Envoyer(Resp({"PUBLISH", "base", enregistrement}));
    } else {
      const std::uint8_t code[] = {1, std::uint8_t(tour % 2 ? 'A' : 'B')};
      demandeur->Requete(kModifierCodePays, std::uint32_t(g_pays), code);
    }
    if (!Pomper([&] { return partage.arrivees == std::int64_t(kClientsDiffusion) * tour; })) {
      state.SkipWithError("broadcast lost");
      break;
    }
    const double s = double(partage.derniereNs - partage.departNs) * 1e-9;
    state.SetIterationTime(s);
    derniers.push_back(s);
    // The requester's answer too, before the next change.
    if (demandeur) Pomper([&] { return demandeur->Reponses() > reponses; });
  }
  if (derniers.empty()) return;
  std::vector<double> medianes, toutes;
  for (int i = 0; i < kClientsDiffusion; ++i) {
    std::vector<double> l(partage.lags[i], partage.lags[i] + tour);
    for (double& v : l) v *= 1e-9;
    medianes.push_back(Quantile(l, 0.5));
    toutes.insert(toutes.end(), l.begin(), l.end());
  }
  g_runs[redis ? "diffusion redis" : "diffusion"].push_back(
      {Quantile(derniers, 0.5), Quantile(derniers, 0.99), *std::max_element(medianes.begin(), medianes.end()),
       Quantile(toutes, 0.5)});
}

// The best run of a side: the highest rate, or the lowest time.
std::optional<TRun> Meilleur(const std::string& nom, bool debit) {
  const auto it = g_runs.find(nom);
  if (it == g_runs.end() || it->second.empty()) return std::nullopt;
  const auto& v = it->second;
  return *std::min_element(v.begin(), v.end(), [&](const TRun& a, const TRun& b) {
    return debit ? a.valeur > b.valeur : a.valeur < b.valeur;
  });
}

void Comparer() {
  const auto us = [](double s) { return s * 1e6; };
  if (auto nous = Meilleur("requetes", true)) {
    const int processus = ProcessusClients();
    std::printf("requests over 50 connections (server): %.0f requests/s, clients in %d processes; server CPU %.1f us "
                "and the clients' %.1f us per request\n",
                nous->valeur, processus, us(nous->cpuPair), us(nous->cpuClients));
    if (auto redis = Meilleur("requetes redis", true))
      std::printf("requests over 50 connections: %.2fx redis ping (goal >= 1.0x), %.0f against %.0f requests/s; "
                  "server CPU per request %.1f against %.1f us, the clients' %.1f against %.1f us\n",
                  nous->valeur / redis->valeur, nous->valeur, redis->valeur, us(nous->cpuPair), us(redis->cpuPair),
                  us(nous->cpuClients), us(redis->cpuClients));
    // Each request of ours is begun and ended for every logged-in client:
    // the peer does the same work when a publication to the 50 subscribed
    // clients comes before and after each PING.
    if (auto redis = Meilleur("requetes redis encadrees", true))
      std::printf("requests over 50 connections, like for like: %.2fx redis ping between two publishes to 50 "
                  "subscribers, %.0f against %.0f requests/s; server CPU per request %.1f against %.1f us, the "
                  "clients' %.1f against %.1f us\n",
                  nous->valeur / redis->valeur, nous->valeur, redis->valeur, us(nous->cpuPair), us(redis->cpuPair),
                  us(nous->cpuClients), us(redis->cpuClients));
  }
  if (auto nous = Meilleur("changement", false)) {
    std::printf("served change (server): p50 %.0f us, p99 %.0f us\n", us(nous->valeur), us(nous->p99));
    if (auto redis = Meilleur("changement redis fsync", false))
      std::printf("served change: %.2fx redis set appendfsync always (goal <= 1.5x), p50 %.0f against %.0f us, "
                  "p99 %.0f against %.0f us\n",
                  nous->valeur / redis->valeur, us(nous->valeur), us(redis->valeur), us(nous->p99), us(redis->p99));
    if (auto redis = Meilleur("changement redis", false))
      std::printf("served change: %.2fx redis set without persistence (goal <= 2x), p50 %.0f against %.0f us, "
                  "p99 %.0f against %.0f us\n",
                  nous->valeur / redis->valeur, us(nous->valeur), us(redis->valeur), us(nous->p99), us(redis->p99));
  }
  if (auto nous = Meilleur("diffusion", false)) {
    std::printf("change to 200 clients (server): last client p50 %.0f us, p99 %.0f us; worst client's median lag "
                "%.0f us, median lag %.0f us\n",
                us(nous->valeur), us(nous->p99), us(nous->pireMediane), us(nous->medianeClients));
    if (auto redis = Meilleur("diffusion redis", false))
      std::printf("change to 200 clients: %.2fx redis publish to 200 subscribers (goal <= 1.2x), last client p50 "
                  "%.0f against %.0f us\n",
                  nous->valeur / redis->valeur, us(nous->valeur), us(redis->valeur));
    std::printf("change to 200 clients: worst client's median lag %.2fx the median (goal <= 1.5x)\n",
                nous->medianeClients > 0 ? nous->pireMediane / nous->medianeClients : 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Initialiser(ModulesNetwork());
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  int code = 0;
  {
    TEnvironnement environnement;
    g_environnement = &environnement;
    if (const char* lanceur = std::getenv("VR_BANC_LANCEUR")) {
      std::string mot;
      for (const char* c = lanceur;; ++c) {
        if (*c && *c != ' ') {
          mot += *c;
          continue;
        }
        if (!mot.empty()) environnement.lanceur.push_back(mot);
        mot.clear();
        if (!*c) break;
      }
    }
    if (!environnement.Demarrer(VR_PROGRAMME_CONTROLEUR, VR_PROGRAMME_SERVEUR)) {
      std::fprintf(stderr, "bench_serveur: the controller and the server did not start\n%s%s",
                   environnement.controleur ? environnement.controleur->Sortie().c_str() : "",
                   environnement.serveur ? environnement.serveur->Sortie().c_str() : "");
      code = 1;
    } else {
      g_redis = std::make_unique<TRedis>();
      if (!g_redis->Demarrer(environnement.dossier, false)) g_redis.reset();
      g_redisAof = std::make_unique<TRedis>();
      if (!g_redisAof->Demarrer(environnement.dossier, true)) g_redisAof.reset();
      if (!g_redis) std::fprintf(stderr, "bench_serveur: no redis-server, the server's figures alone\n");
      // Each side's runs one after the other; peers first, so that the
      // server's clients connect once per count.
      benchmark::RegisterBenchmark("ChangementServi/redis_set_fsync", Changement, 2)
          ->Iterations(500)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark("ChangementServi/redis_set", Changement, 1)
          ->Iterations(2000)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark("ChangementServi/serveur", Changement, 0)
          ->Iterations(g_profil ? 20000 : 500)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
      // Where the clients are started for each run, the sides take turns:
      // the load of a shared machine moves within a minute.
      for (int tour = 0; tour < 3; ++tour) {
        benchmark::RegisterBenchmark("Requetes50/redis_ping", Requetes, kRedisPing)
            ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Requetes50/redis_ping_entre_publications", Requetes, kRedisPingEntrePublications)
            ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Requetes50/serveur", Requetes, kServeur)
            ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
      }
      for (int tour = 0; tour < 3; ++tour) {
        benchmark::RegisterBenchmark("Diffusion200/redis_publish", Diffusion, true)
            ->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("Diffusion200/serveur", Diffusion, false)
            ->Iterations(g_profil ? 3000 : 200)->UseManualTime()->Unit(benchmark::kMicrosecond);
      }
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      g_clients.clear();
      Comparer();
    }
    g_redis.reset();
    g_redisAof.reset();
    g_environnement = nullptr;
  }
  DefinirBoucleCourante(nullptr);
  modules.Finaliser();
  return code;
}
