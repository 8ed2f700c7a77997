#pragma once
// What the benchmarks of a serving session share: a server session that
// admits every request of a known connection and answers it at once with one
// byte, started in a child process with its own loop; bare loopback clients
// set up for it; a loop pumped until a condition holds; the 99th percentile
// of a series; and a prober process that times requests while the server is
// kept busy by something else.
#include <signal.h>
#include <sys/epoll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/sessions/SvClientServeur.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "platform/loop/BoucleMessages.h"

inline constexpr std::uint32_t kCodeRequeteBanc = 0x1234;

// Admits every request of a known connection: the clients run in clear and
// do not log in.
class TServeurAdmettant : public TCommunicationTcpServeur {
 public:
  using TCommunicationTcpServeur::TCommunicationTcpServeur;
  bool RequeteAutorisee(std::int32_t connexion, std::uint32_t) override { return ChercherClient(connexion); }
};

class TSessionBanc : public TSvClientServeur {
 public:
  explicit TSessionBanc(TBoucleMessages& boucle) {
    SetGenreApplication(GP_Serveur);
    auto tcp = std::make_unique<TServeurAdmettant>(nullptr, &boucle);
    tcp->AdresseLocale = "127.0.0.1";
    DefinirCommunicationTcp(std::move(tcp));
    InitialiserPorts();
    OnExecutionRequete = [](TSvClientServeur* s, std::int32_t n, std::uint32_t, std::uint32_t, const std::uint8_t*,
                            std::uint32_t) { Repondre(s, n); };
  }
  TCommunicationTcpServeur& Serveur() { return static_cast<TCommunicationTcpServeur&>(*Tcp()); }
  // A client learns its number as a server session tells it.
  void SurConnexion(std::int32_t identConnexion, std::int32_t identConnexionServeur) override {
    Serveur().EnvoyerIdentConnexion(identConnexion, 0, identConnexion);
    TSvClientServeur::SurConnexion(identConnexion, identConnexionServeur);
  }
  void SurOrdreReseau(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                      std::uint32_t) override {}
  void SurReponseOrdre(const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                       std::uint32_t) override {}
  // The one-byte answer to the request of connection `n`.
  static void Repondre(TSvClientServeur* s, std::int32_t n) {
    static const std::uint8_t kReponse[] = {1};
    s->Tcp()->EnvoyerReponseRequete(s->Tcp()->DestinataireConnexion(n), kReponse);
  }
};

// Starts a Session in a child process that serves until it is killed, after
// `preparer` has run there with the child's loop; answers its port, 0 when it
// did not start.
template <class Session = TSessionBanc>
std::uint16_t LancerServeurBanc(pid_t& enfant, const std::function<void(TBoucleMessages&)>& preparer = nullptr) {
  int tube[2];
  if (::pipe(tube) != 0) return 0;
  enfant = ::fork();
  if (enfant == 0) {
    ::close(tube[0]);
    TBoucleMessages boucle;
    if (preparer) preparer(boucle);
    Session session(boucle);
    session.Activer(kGenreTcp);
    const std::uint16_t port = session.TcpActif() ? session.Serveur().PortEcoute() : 0;
    if (::write(tube[1], &port, sizeof port) != sizeof port) ::_exit(1);
    ::close(tube[1]);
    if (port == 0) ::_exit(1);
    // The server program's own loop.
    boucle.Executer();
    ::_exit(0);
  }
  ::close(tube[1]);
  std::uint16_t port = 0;
  if (::read(tube[0], &port, sizeof port) != sizeof port) port = 0;
  ::close(tube[0]);
  return port;
}

// A bare client of the loopback server on `port`, of a kind the server keeps.
inline void PreparerClientBanc(TCommunicationTcpClient& tcp, std::uint16_t port) {
  tcp.RemplirHostClient = {[](void*, TypeEnvoiHostClient& host) { host.GenreProcess = GP_Client; }, nullptr};
  tcp.PortLocal = "0";
  tcp.AdresseServeur = "127.0.0.1";
  tcp.PortServeur = std::to_string(port);
}

template <class Condition>
bool Pomper(TBoucleMessages& boucle, Condition condition, std::chrono::seconds borne = std::chrono::seconds(30)) {
  const auto fin = std::chrono::steady_clock::now() + borne;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(10);
  }
  return true;
}

inline double Centile99(std::vector<double> durees) {
  if (durees.empty()) return 0;
  std::sort(durees.begin(), durees.end());
  return durees[std::min(durees.size() - 1, durees.size() * 99 / 100)];
}

// One client connection with one request in flight at a time: on each answer
// it keeps the time taken (when measuring) and sends again while it should.
struct ClientRequetes {
  std::unique_ptr<TCommunicationTcpClient> tcp;
  std::chrono::steady_clock::time_point envoi;
  std::vector<double> durees;  // microseconds
  bool enVol = false;
  bool mesurer = false;
  bool continuer = true;
  int restant = 0;

  ClientRequetes(TBoucleMessages& boucle, std::uint16_t port) {
    tcp = std::make_unique<TCommunicationTcpClient>(nullptr, &boucle);
    PreparerClientBanc(*tcp, port);
    tcp->OnReceptionReponseRequete = {
        [](void* d, std::int32_t, const std::uint8_t*, std::int32_t) { static_cast<ClientRequetes*>(d)->Repondue(); },
        this};
    tcp->Activer();
  }
  bool Connecte() const { return tcp->IdentConnexion != 0; }
  void Envoyer(std::uint32_t code = kCodeRequeteBanc) {
    static const std::uint8_t kParametre[] = {7, 7, 7, 7};
    enVol = true;
    envoi = std::chrono::steady_clock::now();
    tcp->EnvoyerRequete(tcp->DestinataireConnexion(0), code, 0, kParametre);
  }
  void Repondue() {
    enVol = false;
    if (mesurer)
      durees.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - envoi).count());
    if (restant > 0) --restant;
    if (continuer || restant > 0) Envoyer();
  }
};

// The prober, a process of its own so that its work is not counted as the
// server's: on 'I' it times `auRepos` requests one after the other, on 'P' it
// times requests until 'S'; each time it answers their p99 and the longest
// (microseconds).
struct ProcessusSonde {
  pid_t pid = -1;
  int ordres = -1, resultats = -1;

  bool Lancer(std::uint16_t port, int auRepos) {
    int o[2], r[2];
    if (::pipe(o) != 0 || ::pipe(r) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::close(o[1]);
      ::close(r[0]);
      Executer(port, auRepos, o[0], r[1]);
    }
    ::close(o[0]);
    ::close(r[1]);
    ordres = o[1];
    resultats = r[0];
    return pid > 0;
  }
  bool Ordre(char c) { return ::write(ordres, &c, 1) == 1; }
  // The p99; the longest answer of the same series goes to `plusLongue`.
  double Resultat() {
    double r[2] = {0, 0};
    if (::read(resultats, r, sizeof r) != sizeof r) return -1;
    plusLongue = r[1];
    return r[0];
  }
  double plusLongue = 0;
  void Arreter() {
    if (ordres >= 0) ::close(ordres);
    if (resultats >= 0) ::close(resultats);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ordres = resultats = pid = -1;
  }

 private:
  [[noreturn]] static void Executer(std::uint16_t port, int auRepos, int ordres, int resultats) {
    TBoucleMessages boucle;
    ClientRequetes sonde(boucle, port);
    sonde.continuer = false;
    sonde.mesurer = true;
    if (!Pomper(boucle, [&] { return sonde.Connecte(); })) ::_exit(1);
    auto repondre = [&] {
      double r[2] = {Centile99(sonde.durees), 0};
      for (double d : sonde.durees) r[1] = std::max(r[1], d);
      if (::write(resultats, r, sizeof r) != sizeof r) ::_exit(1);
    };
    bool fini = false, attendReponse = false;
    boucle.AjouterDescripteur(ordres, EPOLLIN, [&](int fd, std::uint32_t) {
      char ordre = 0;
      if (::read(fd, &ordre, 1) != 1) {
        fini = true;
        return;
      }
      switch (ordre) {
        case 'I':
          sonde.durees.clear();
          sonde.restant = auRepos;
          attendReponse = true;
          if (!sonde.enVol) sonde.Envoyer();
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
    while (!fini) {
      if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(10);
      // The idle series answers once its last request came back.
      if (attendReponse && sonde.restant == 0 && !sonde.enVol) {
        attendReponse = false;
        repondre();
      }
    }
    ::_exit(0);
  }
};
