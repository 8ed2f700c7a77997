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
//   (goal <= 10% of a core);
// - a side file of about a megabyte that inflates to a gigabyte: the
//   server's peak memory against its memory before (goal <= 100 MB more).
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
#include "network/transport/FluxCompression.h"
#include "platform/rtl/PetitBoutiste.h"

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
// The server a case needs, started when it is not the one running.
bool Preparer(int genre);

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

// A figure of a process from /proc, in bytes: its resident memory
// ("VmRSS:"), or the most it ever had ("VmHWM:").
std::int64_t Memoire(pid_t pid, const char* champ = "VmRSS:") {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string ligne;
  const std::size_t n = std::strlen(champ);
  while (std::getline(f, ligne))
    if (ligne.compare(0, n, champ) == 0) return std::strtoll(ligne.c_str() + n, nullptr, 10) * 1024;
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

// Runs the peer's `inonder` on a thread of its own while the prober asks
// (at least 20 requests); answers the prober's latencies.
template <class Inondeur>
std::vector<double> SousInondation(Inondeur inonder) {
  std::atomic<bool> fini{false};
  std::thread pair([&] {
    inonder();
    fini = true;
  });
  auto latences = Sonder([&] { return fini.load(); }, 20);
  pair.join();
  return latences;
}

// --- the cases

void NumerosAvantLogin(benchmark::State& state) {
  if (!Preparer(0)) return state.SkipWithError("no server");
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
    const std::int64_t avant = Memoire(g_environnement->serveur->Pid());
    TInondation inondation;
    const auto latences = SousInondation([&] { inondation = Inonder(fd, rafale, 100); });
    // What the flood left: the server's memory once it has read it all.
    Sonder([] { return true; }, 20);
    const std::int64_t apres = Memoire(g_environnement->serveur->Pid());
    ::close(fd);
    state.SetIterationTime(inondation.duree);
    g_figures["numeros pire"].push_back(Maximum(latences));
    g_figures["numeros p99"].push_back(Quantile(latences, 0.99));
    g_figures["numeros memoire"].push_back(double(apres - avant) / 1e6);
  }
}

void ChiffreesEnClair(benchmark::State& state) {
  if (!Preparer(0)) return state.SkipWithError("no server");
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
    const auto latences = SousInondation([&] { inondation = Inonder(fd, salve, 16384); });
    ::close(fd);
    state.SetIterationTime(inondation.duree);
    g_figures["chiffrees fermeture"].push_back(inondation.fermeture < 0 ? 1e9 : inondation.fermeture);
    g_figures["chiffrees rapport p99"].push_back(Quantile(latences, 0.99) / Quantile(calme, 0.99));
  }
}

void GonflantesAvantLogin(benchmark::State& state) {
  if (!Preparer(0)) return state.SkipWithError("no server");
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
    const auto latences = SousInondation([&] { inondation = Inonder(fd, arriere, 1); });
    ::close(fd);
    state.SetIterationTime(inondation.duree);
    g_figures["gonflantes p99"].push_back(Quantile(latences, 0.99));
  }
}

// --- descriptors exhausted: a server of its own under prlimit

void DescripteursEpuises(benchmark::State& state) {
  if (!Preparer(2)) return state.SkipWithError("no server");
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

// The prober's side file (its user code names it), asked to be saved: the
// server asks for its stream, which is its size and a gigabyte of zeros,
// deflated, then its pieces; the server's peak memory once it acknowledged
// the last (and refused what passed its bound).
void AnnexeGonflante(benchmark::State& state) {
  if (!Preparer(1)) return state.SkipWithError("no server");
  for (auto _ : state) {
    TSessionClientBanc& session = g_sonde->Session();
    bool prepare = false, refuse = false;
    std::int32_t taille = 0;
    session.SurPreparerStream = [&](TSvClientServeur*, TStream* flux, TypeGenreStream genre,
                                    const TypeCodeUtilisateur&) {
      if (!flux || genre != StreamInfosUtilisateur) return false;
      std::uint8_t octets[4];
      EcrirePetitBoutiste<std::int32_t>(octets, 0x40000000);
      flux->Write(octets, 4);
      const Octets zeros(std::size_t(1) << 20, 0);
      for (int i = 0; i < 1024; ++i) flux->Write(zeros.data(), std::int32_t(zeros.size()));
      prepare = true;
      return true;
    };
    session.SurStreamRefuse = [&](TSvClientServeur*, TStream*, TypeGenreStream, const TypeCodeUtilisateur&) {
      refuse = true;
      return true;
    };
    const pid_t pid = g_environnement->serveur->Pid();
    const std::int64_t avant = Memoire(pid);
    const auto t0 = Horloge::now();
    const std::uint8_t genre[1] = {StreamInfosUtilisateur};
    session.AnnexeAutorisee = true;
    session.Tcp()->EnvoyerOrdre(session.Tcp()->DestinataireConnexion(0), CM_SAUVER_STREAM, 1, genre);
    const bool fini = Pomper(
        [&] {
          TEtatStream e;
          if (prepare && taille == 0 && session.Tcp()->LireStreamEmission(0, e) && e.Stream) taille = e.Taille;
          return refuse || (prepare && session.TransfertsEnCours() == 0);
        },
        300s);
    // What it took to read it: a request behind it is answered.
    Sonder([] { return true; }, 5);
    state.SetIterationTime(std::chrono::duration<double>(Horloge::now() - t0).count());
    session.AnnexeAutorisee = false;
    session.SurPreparerStream = nullptr;
    session.SurStreamRefuse = nullptr;
    if (!fini || refuse) return state.SkipWithError(refuse ? "the stream was refused" : "the stream never ended");
    g_figures["annexe memoire"].push_back(double(Memoire(pid, "VmHWM:") - avant) / 1e6);
    g_figures["annexe taille"].push_back(double(taille) / 1e6);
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
    std::printf("ciphered flood on a plain connection: closed after %.1f ms (goal <= 1000 ms)\n",
                ms(Meilleur("chiffrees fermeture")));
    std::printf("ciphered flood on a plain connection: prober's p99 %.2fx its quiet p99 (goal <= 2x)\n",
                Meilleur("chiffrees rapport p99"));
  }
  if (!g_figures["gonflantes p99"].empty())
    std::printf("1,000 inflating frames before login: prober's p99 %.1f ms (goal <= 50 ms)\n",
                ms(Meilleur("gonflantes p99")));
  if (!g_figures["annexe memoire"].empty())
    std::printf("side file of %.1f MB inflating to 1 GiB: server peak memory %+.1f MB (goal <= 100 MB)\n",
                Meilleur("annexe taille"), Meilleur("annexe memoire"));
  if (!g_figures["descripteurs processeur"].empty())
    std::printf("descriptors exhausted, connections waiting: server CPU %.1f%% of a core (goal <= 10%%)\n",
                100 * Meilleur("descripteurs processeur"));
}

// The server the cases run against: 0 one shared by the cases that leave it
// as it was, 1 one of its own for a case (its peak memory is that case's),
// 2 one under a descriptor limit that a few dozen connections reach. Started
// with the prober logged in when a case asks another than the one running.
std::unique_ptr<TEnvironnement> g_serveur;
std::unique_ptr<TClientServeur> g_prober;
int g_genre = -1;

void Arreter() {
  g_sonde = nullptr;
  g_prober.reset();
  g_environnement = nullptr;
  g_serveur.reset();
  g_genre = -1;
}

bool Preparer(int genre) {
  if (genre == g_genre && genre != 1) return true;
  Arreter();
  g_serveur = std::make_unique<TEnvironnement>();
  g_environnement = g_serveur.get();
  if (genre == 2) g_serveur->lanceur = {"/usr/bin/prlimit", "--nofile=64:64"};
  if (!g_serveur->Demarrer(VR_PROGRAMME_CONTROLEUR, VR_PROGRAMME_SERVEUR)) {
    std::fprintf(stderr, "bench_hostile: the controller and the server did not start\n%s",
                 g_serveur->serveur ? g_serveur->serveur->Sortie().c_str() : "");
    Arreter();
    return false;
  }
  g_prober = std::make_unique<TClientServeur>(0);
  if (!g_prober->Ouvrir()) {
    std::fprintf(stderr, "bench_hostile: the prober did not log in\n");
    Arreter();
    return false;
  }
  g_sonde = g_prober.get();
  g_genre = genre;
  return true;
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
  benchmark::Initialize(&argc, argv);
  const auto enregistrer = [](const char* nom, void (*cas)(benchmark::State&), int repetitions) {
    benchmark::RegisterBenchmark(nom, cas)
        ->Iterations(1)->Repetitions(repetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  enregistrer("Hostile/NumerosAvantLogin", NumerosAvantLogin, 3);
  enregistrer("Hostile/ChiffreesEnClair", ChiffreesEnClair, 3);
  enregistrer("Hostile/GonflantesAvantLogin", GonflantesAvantLogin, 3);
  enregistrer("Hostile/AnnexeGonflante", AnnexeGonflante, 1);
  enregistrer("Hostile/DescripteursEpuises", DescripteursEpuises, 3);
  benchmark::RunSpecifiedBenchmarks();
  Arreter();
  Bilan();
  benchmark::Shutdown();
  DefinirBoucleCourante(nullptr);
  modules.Finaliser();
  return 0;
}
