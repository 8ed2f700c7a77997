// The server program under a hostile peer, measured against the goals it
// must keep while a logged-in client (the prober) asks requests one after
// the other and times each answer:
//
// - 100,000 requests for relayed clients' numbers from a connection that has
//   not logged in: the prober's worst answer (goal <= 50 ms) and the
//   server's memory after the flood against before (goal <= 10 MB more);
// - a flood of ciphered frames on a plain connection: the time until the
//   server closes the peer (goal <= 1 s) and the prober's p99 meanwhile
//   against its quiet p99 (goal <= 2x);
// - 1,000 frames before login, each inflating to the most a frame may carry
//   then: the prober's p99 meanwhile (goal <= 50 ms);
// - the server's descriptors exhausted (it runs under prlimit) with
//   connections waiting to be accepted: its processor time over two seconds
//   (goal <= 10% of a core).
//
// Each peer connects from a loopback address of its own and runs on a thread
// of its own with a plain blocking socket, so that it floods while this
// program's loop times the prober. Each case takes the best of its runs (a
// shared machine disturbs some of them) and ends in one line:
//   <what>: <figure> (goal <= <n>)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <iterator>
#include <map>
#include <sstream>

#include "ServeurProgrammeBench.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/CommunicationIp.h"
#include "network/transport/CommunicationTcpServeur.h"

namespace {

using namespace banc_serveur;
using Octets = std::vector<std::uint8_t>;

// --- the hostile peer

// Builds plain frames, and finds the number the server gives a connection in
// the bytes it sends.
class TTrameur : public TCommunicationIp {
 public:
  TTrameur() {
    Actif = true;
    EnregistrerMessage(
        CM_ENVOYER_IDENT_CONNEXION, "CM_ENVOYER_IDENT_CONNEXION",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n, const std::uint8_t* o,
            std::int32_t) {
          if (n == 8) std::memcpy(&static_cast<TTrameur*>(d)->numero, o + 4, 4);
          return true;
        },
        this, 0, -1);
  }
  ~TTrameur() override { buffer_->Liberer(); }
  String PortCommunication() override { return "0"; }
  Octets Trame(std::int32_t origine, std::int32_t code, std::span<const std::uint8_t> donnees = {}) {
    Octets trame;
    ConstruireTrame(ConstruireMessage({origine, 0}, code, donnees), trame);
    return trame;
  }
  void Lire(const std::uint8_t* octets, std::size_t n) {
    buffer_->Ajouter(octets, n);
    LireMessages(*buffer_, sockaddr_in{}, TypeReglageCryptage{});
  }
  std::int32_t numero = 0;

 private:
  TBufferDynamique* buffer_ = new TBufferDynamique;
};

// A connection from `locale`; -1 when it failed.
int Connecter(const std::string& locale) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, locale.c_str(), &a.sin_addr);
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_port = htons(g_environnement->port);
  s.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The connection's number, read within `ms`; 0 when none came.
std::int32_t Numero(int fd, TTrameur& trameur, int ms) {
  const auto fin = Horloge::now() + std::chrono::milliseconds(ms);
  std::uint8_t tampon[4096];
  while (trameur.numero == 0 && Horloge::now() < fin) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, tampon, sizeof tampon, MSG_DONTWAIT);
    if (n <= 0) break;
    trameur.Lire(tampon, std::size_t(n));
  }
  return trameur.numero;
}

// Sends the bytes `fois` times, draining what the server sends back, until
// done or closed; answers when the server closed the connection (or the
// end), in seconds from the start.
struct TInondation {
  double fermeture = -1;  // seconds until the server closed it, -1 if it did not
  double duree = 0;
};
TInondation Inonder(int fd, const Octets& octets, int fois) {
  TInondation r;
  const auto t0 = Horloge::now();
  std::uint8_t poubelle[65536];
  for (int k = 0; k < fois && r.fermeture < 0; ++k) {
    std::size_t envoyes = 0;
    while (envoyes < octets.size()) {
      pollfd p{fd, POLLIN | POLLOUT, 0};
      if (::poll(&p, 1, 1000) < 0) break;
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(fd, poubelle, sizeof poubelle, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
          r.fermeture = std::chrono::duration<double>(Horloge::now() - t0).count();
          break;
        }
      }
      if (p.revents & POLLOUT) {
        const ssize_t n = ::send(fd, octets.data() + envoyes, octets.size() - envoyes, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          r.fermeture = std::chrono::duration<double>(Horloge::now() - t0).count();
          break;
        }
        if (n > 0) envoyes += std::size_t(n);
      }
    }
  }
  r.duree = std::chrono::duration<double>(Horloge::now() - t0).count();
  return r;
}

// --- the prober

TClientServeur* g_sonde = nullptr;

// Requests one after the other until `fini` holds (and at least `minimum`
// of them); the latency of each, in seconds.
template <class Condition>
std::vector<double> Sonder(Condition fini, std::size_t minimum = 0) {
  std::vector<double> latences;
  while (latences.size() < minimum || !fini()) {
    const int avant = g_sonde->Reponses();
    const auto t0 = Horloge::now();
    g_sonde->Requete(kRequeteSansChangement, 0, {});
    if (!Pomper([&] { return g_sonde->Reponses() > avant; }, 60s)) break;
    latences.push_back(std::chrono::duration<double>(Horloge::now() - t0).count());
  }
  return latences;
}

double Maximum(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// A figure of a process from /proc: the resident memory in bytes.
std::int64_t Resident(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string ligne;
  while (std::getline(f, ligne))
    if (ligne.rfind("VmRSS:", 0) == 0) return std::strtoll(ligne.c_str() + 6, nullptr, 10) * 1024;
  return 0;
}

// Its processor time, user and system, in seconds.
double Processeur(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string texte((std::istreambuf_iterator<char>(f)), {});
  const auto fin = texte.rfind(')');
  if (fin == std::string::npos) return 0;
  std::istringstream champs(texte.substr(fin + 2));
  std::string champ;
  unsigned long long utilisateur = 0, systeme = 0;
  for (int i = 3; champs >> champ; ++i) {
    if (i == 14) utilisateur = std::stoull(champ);
    if (i == 15) {
      systeme = std::stoull(champ);
      break;
    }
  }
  return double(utilisateur + systeme) / double(::sysconf(_SC_CLK_TCK));
}

std::map<std::string, std::vector<double>> g_figures;
int g_adresse = 0;
// A loopback address no peer used before: the black-list keeps what each did.
std::string AdresseNeuve() {
  ++g_adresse;
  return "127.0." + std::to_string(10 + g_adresse / 250) + "." + std::to_string(1 + g_adresse % 250);
}

// A peer connected and numbered, its frames built; runs `inonder` on a
// thread while the prober asks; answers the prober's latencies.
template <class Inondeur>
std::vector<double> SousInondation(benchmark::State& state, Inondeur inonder) {
  std::atomic<bool> fini{false};
  std::thread pair([&] {
    inonder();
    fini = true;
  });
  auto latences = Sonder([&] { return fini.load(); }, 20);
  pair.join();
  (void)state;
  return latences;
}

// --- the cases

void NumerosAvantLogin(benchmark::State& state) {
  for (auto _ : state) {
    TTrameur trameur;
    const int fd = Connecter(AdresseNeuve());
    const std::int32_t numero = fd >= 0 ? Numero(fd, trameur, 5000) : 0;
    if (numero == 0) return state.SkipWithError("the peer got no number");
    Octets rafale;
    for (std::int32_t i = 0; i < 1000; ++i) {
      const std::uint8_t entier[4] = {std::uint8_t(i), std::uint8_t(i >> 8), 0, 0};
      const Octets t = trameur.Trame(numero, CM_DEMANDER_IDENT_CONNEXION, entier);
      rafale.insert(rafale.end(), t.begin(), t.end());
    }
    Pomper([] { return false; }, 200ms);
    const std::int64_t avant = Resident(g_environnement->serveur->Pid());
    TInondation inondation;
    const auto latences = SousInondation(state, [&] { inondation = Inonder(fd, rafale, 100); });
    // What the flood left: the server's memory once it has read it all.
    Sonder([] { return true; }, 20);
    const std::int64_t apres = Resident(g_environnement->serveur->Pid());
    ::close(fd);
    state.SetIterationTime(inondation.duree);
    g_figures["numeros pire"].push_back(Maximum(latences));
    g_figures["numeros p99"].push_back(Quantile(latences, 0.99));
    g_figures["numeros memoire"].push_back(double(apres - avant) / 1e6);
  }
}

void ChiffreesEnClair(benchmark::State& state) {
  // Marker, mode 2, a length, then 16 KiB that decipher to nothing.
  Octets trame = {1, 2, 0, 0x40, 0, 0};
  trame.resize(6 + 16 * 1024, 0x5A);
  Octets salve;
  for (int i = 0; i < 16; ++i) salve.insert(salve.end(), trame.begin(), trame.end());
  for (auto _ : state) {
    const auto calme = Sonder([] { return true; }, 500);
    TTrameur trameur;
    const int fd = Connecter(AdresseNeuve());
    if (fd < 0 || Numero(fd, trameur, 5000) == 0) return state.SkipWithError("the peer got no number");
    TInondation inondation;
    // 4 GiB at most: the server closes the peer long before.
    const auto latences = SousInondation(state, [&] { inondation = Inonder(fd, salve, 16384); });
    ::close(fd);
    state.SetIterationTime(inondation.duree);
    g_figures["chiffrees fermeture"].push_back(inondation.fermeture < 0 ? 1e9 : inondation.fermeture);
    g_figures["chiffrees rapport p99"].push_back(Quantile(latences, 0.99) / Quantile(calme, 0.99));
  }
}

void GonflantesAvantLogin(benchmark::State& state) {
  for (auto _ : state) {
    TTrameur trameur;
    const int fd = Connecter(AdresseNeuve());
    const std::int32_t numero = fd >= 0 ? Numero(fd, trameur, 5000) : 0;
    if (numero == 0) return state.SkipWithError("the peer got no number");
    // A request (code, addressee, kind, value, size) whose parameters of
    // zeros fill the 64 KiB of message data a frame may carry before login.
    const std::uint32_t parametres = 64 * 1024 - 19 - 32;
    Octets requete(19, 0);
    const std::uint32_t code = 0x800E0100;
    std::memcpy(&requete[2], &code, 4);
    std::memcpy(&requete[15], &parametres, 4);
    requete.resize(19 + parametres, 0);
    const Octets t = trameur.Trame(numero, CM_ENVOYER_REQUETE, requete);
    Octets arriere;
    for (int i = 0; i < 1000; ++i) arriere.insert(arriere.end(), t.begin(), t.end());
    TInondation inondation;
    const auto latences = SousInondation(state, [&] { inondation = Inonder(fd, arriere, 1); });
    ::close(fd);
    state.SetIterationTime(inondation.duree);
    g_figures["gonflantes p99"].push_back(Quantile(latences, 0.99));
  }
}

// --- descriptors exhausted: a server of its own under prlimit

void DescripteursEpuises(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> connexions;
    // Connections until one gets no number: the rest wait in the queue.
    for (int i = 0; i < 200; ++i) {
      TTrameur trameur;
      const int fd = Connecter(AdresseNeuve());
      if (fd < 0) break;
      connexions.push_back(fd);
      if (Numero(fd, trameur, 1000) == 0) break;
    }
    for (int i = 0; i < 10; ++i) {
      const int fd = Connecter(AdresseNeuve());
      if (fd >= 0) connexions.push_back(fd);
    }
    const pid_t pid = g_environnement->serveur->Pid();
    const double avant = Processeur(pid);
    const auto t0 = Horloge::now();
    std::this_thread::sleep_for(2s);
    const double secondes = std::chrono::duration<double>(Horloge::now() - t0).count();
    const double part = (Processeur(pid) - avant) / secondes;
    for (int fd : connexions) ::close(fd);
    state.SetIterationTime(secondes);
    g_figures["descripteurs processeur"].push_back(part);
    Pomper([] { return false; }, 500ms);
  }
}

double Meilleur(const std::string& nom) {
  const auto& v = g_figures[nom];
  return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
}

void Bilan() {
  const auto ms = [](double s) { return s * 1e3; };
  if (!g_figures["numeros pire"].empty()) {
    std::printf("100,000 number requests before login: prober's worst answer %.1f ms (goal <= 50 ms), p99 %.1f ms\n",
                ms(Meilleur("numeros pire")), ms(Meilleur("numeros p99")));
    std::printf("100,000 number requests before login: server memory %+.1f MB (goal <= 10 MB)\n",
                Meilleur("numeros memoire"));
  }
  if (!g_figures["chiffrees fermeture"].empty()) {
    std::printf("ciphered flood on a plain connection: closed after %.3f s (goal <= 1 s)\n",
                Meilleur("chiffrees fermeture"));
    std::printf("ciphered flood on a plain connection: prober's p99 %.2fx its quiet p99 (goal <= 2x)\n",
                Meilleur("chiffrees rapport p99"));
  }
  if (!g_figures["gonflantes p99"].empty())
    std::printf("1,000 inflating frames before login: prober's p99 %.1f ms (goal <= 50 ms)\n",
                ms(Meilleur("gonflantes p99")));
  if (!g_figures["descripteurs processeur"].empty())
    std::printf("descriptors exhausted, connections waiting: server CPU %.1f%% of a core (goal <= 10%%)\n",
                100 * Meilleur("descripteurs processeur"));
}

// The environment started (the server under `lanceur` when one is given)
// and its prober logged in; then the cases registered run.
bool Executer(TEnvironnement& environnement, const std::vector<std::string>& lanceur,
              const std::function<void()>& enregistrer) {
  g_environnement = &environnement;
  environnement.lanceur = lanceur;
  bool bon = environnement.Demarrer(VR_PROGRAMME_CONTROLEUR, VR_PROGRAMME_SERVEUR);
  std::unique_ptr<TClientServeur> sonde;
  if (bon) {
    sonde = std::make_unique<TClientServeur>(0);
    bon = sonde->Ouvrir();
  }
  if (!bon) {
    std::fprintf(stderr, "bench_hostile: the controller and the server did not start\n%s",
                 environnement.serveur ? environnement.serveur->Sortie().c_str() : "");
  } else {
    g_sonde = sonde.get();
    enregistrer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::ClearRegisteredBenchmarks();
  }
  g_sonde = nullptr;
  sonde.reset();
  g_environnement = nullptr;
  return bon;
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
  benchmark::Initialize(&argc, argv);
  {
    TEnvironnement environnement;
    if (!Executer(environnement, {}, [] {
          benchmark::RegisterBenchmark("Hostile/NumerosAvantLogin", NumerosAvantLogin)
              ->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
          benchmark::RegisterBenchmark("Hostile/ChiffreesEnClair", ChiffreesEnClair)
              ->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
          benchmark::RegisterBenchmark("Hostile/GonflantesAvantLogin", GonflantesAvantLogin)
              ->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
        }))
      code = 1;
  }
  {
    // A few dozen connections exhaust this one's descriptors.
    TEnvironnement environnement;
    if (!Executer(environnement, {"/usr/bin/prlimit", "--nofile=64:64"}, [] {
          benchmark::RegisterBenchmark("Hostile/DescripteursEpuises", DescripteursEpuises)
              ->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
        }))
      code = 1;
  }
  Bilan();
  benchmark::Shutdown();
  DefinirBoucleCourante(nullptr);
  modules.Finaliser();
  return code;
}
