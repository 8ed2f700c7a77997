#pragma once
// A program of this project started by a test as a separate process: its
// standard output is read line by line (each program says "PRET <port>" once
// it is ready, and the test client one line per event), its standard error is
// kept, and both are given back whole for the failure messages. At the end
// the process gets SIGTERM, is waited for a few seconds, then killed, and is
// always reaped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace test_processus {

using namespace std::chrono_literals;
using Duree = std::chrono::milliseconds;

class TProcessus {
 public:
  // Starts `programme` with the arguments, in the test's environment plus
  // `environnement` (NAME=value each), with `entree` on its standard input
  // (a few lines at most: they are written at once). Demarre() tells whether
  // it went.
  TProcessus(std::string nom, const std::string& programme, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environnement = {}, const std::string& entree = {})
      : nom_(std::move(nom)) {
    int sortie[2], erreur[2], lecture[2];
    if (::pipe2(sortie, O_CLOEXEC) != 0) return;
    if (::pipe2(erreur, O_CLOEXEC) != 0) {
      ::close(sortie[0]);
      ::close(sortie[1]);
      return;
    }
    if (::pipe2(lecture, O_CLOEXEC) != 0) {
      for (int fd : {sortie[0], sortie[1], erreur[0], erreur[1]}) ::close(fd);
      return;
    }
    // Everything the child needs is built before the fork.
    std::vector<std::string> textes = {programme};
    textes.insert(textes.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& t : textes) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(environnement);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    for (char** e = environ; *e; ++e) {
      const char* egal = std::strchr(*e, '=');
      const std::size_t n = egal ? std::size_t(egal - *e) + 1 : std::strlen(*e);
      bool remplace = false;
      for (const auto& propre : env) remplace = remplace || propre.compare(0, n, *e, n) == 0;
      if (!remplace) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(lecture[0], STDIN_FILENO);
      ::dup2(sortie[1], STDOUT_FILENO);
      ::dup2(erreur[1], STDERR_FILENO);
      // A signal the test ignores or blocks is not the program's business.
      sigset_t aucun;
      sigemptyset(&aucun);
      ::sigprocmask(SIG_SETMASK, &aucun, nullptr);
      ::signal(SIGPIPE, SIG_DFL);
      ::execve(programme.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(sortie[1]);
    ::close(erreur[1]);
    ::close(lecture[0]);
    if (pid_ > 0 && !entree.empty()) {
      // A child that ends without reading must not end the test with it.
      ::signal(SIGPIPE, SIG_IGN);
      [[maybe_unused]] const ssize_t ecrits = ::write(lecture[1], entree.data(), entree.size());
    }
    ::close(lecture[1]);
    if (pid_ < 0) {
      ::close(sortie[0]);
      ::close(erreur[0]);
      return;
    }
    sortie_ = sortie[0];
    erreur_ = erreur[0];
    ::fcntl(sortie_, F_SETFL, O_NONBLOCK);
    ::fcntl(erreur_, F_SETFL, O_NONBLOCK);
  }
  ~TProcessus() {
    Arreter();
    if (sortie_ >= 0) ::close(sortie_);
    if (erreur_ >= 0) ::close(erreur_);
  }
  TProcessus(const TProcessus&) = delete;
  TProcessus& operator=(const TProcessus&) = delete;

  bool Demarre() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const std::string& Nom() const { return nom_; }

  // The lines of standard output read so far.
  const std::vector<std::string>& Lignes() const { return lignes_; }
  bool AVu(const std::string& ligne) const {
    for (const auto& l : lignes_)
      if (l == ligne) return true;
    return false;
  }

  // Reads until a line satisfies the condition (looking at the lines already
  // read too), the process ends or the time passes; answers the line.
  std::optional<std::string> AttendreLigne(const std::function<bool(const std::string&)>& condition,
                                           Duree delai = 20s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (std::size_t vues = 0;;) {
      for (; vues < lignes_.size(); ++vues)
        if (condition(lignes_[vues])) return lignes_[vues];
      if (sortie_ < 0 || std::chrono::steady_clock::now() >= fin) return std::nullopt;
      Lire(fin);
    }
  }
  std::optional<std::string> AttendreLigne(const std::string& ligne, Duree delai = 20s) {
    return AttendreLigne([&](const std::string& l) { return l == ligne; }, delai);
  }

  // The port of the "PRET <port>" line; 0 when none came in time.
  std::uint16_t AttendrePret(Duree delai = 30s) {
    const auto ligne = AttendreLigne([](const std::string& l) { return l.rfind("PRET ", 0) == 0; }, delai);
    if (!ligne) return 0;
    const long port = std::strtol(ligne->c_str() + 5, nullptr, 10);
    return port > 0 && port < 65536 ? std::uint16_t(port) : 0;
  }

  // Waits for the end of the process (reading its output meanwhile);
  // answers its exit status, or -signal when a signal ended it; nothing when
  // it still runs after the time given.
  std::optional<int> AttendreFin(Duree delai = 30s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (!statut_) {
      Recolter(false);
      if (statut_) break;
      if (std::chrono::steady_clock::now() >= fin) return std::nullopt;
      Lire(std::min(fin, std::chrono::steady_clock::now() + 20ms));
    }
    // What it wrote before ending is all in the pipes now.
    Lire(std::chrono::steady_clock::now());
    return statut_;
  }

  void Signaler(int signal) {
    if (pid_ > 0 && !statut_) ::kill(pid_, signal);
  }

  // SIGTERM, a few seconds to end, then SIGKILL; always reaped.
  std::optional<int> Arreter(Duree delai = 5s) {
    if (pid_ <= 0) return std::nullopt;
    if (!statut_) {
      Signaler(SIGTERM);
      if (!AttendreFin(delai)) {
        Signaler(SIGKILL);
        Recolter(true);
      }
    }
    return statut_;
  }
  // At once, without a chance to close anything: a crash or a cut cable.
  void Tuer() {
    Signaler(SIGKILL);
    Recolter(true);
    Lire(std::chrono::steady_clock::now());
  }

  // What waits on both pipes now, without waiting: for a test whose own
  // loop must keep running while the process works.
  void LireDisponible() { Lire(std::chrono::steady_clock::now()); }
  // Its standard output read so far, as it was written, and its standard error.
  std::string Sortie() const {
    std::string t;
    for (const auto& l : lignes_) t += l + "\n";
    return t + reste_;
  }
  const std::string& Erreurs() const { return erreurs_; }

  // Everything it wrote, for a failure message.
  std::string Journal() {
    Lire(std::chrono::steady_clock::now());
    std::string t = "--- " + nom_ + " (stdout)\n";
    for (const auto& l : lignes_) t += l + "\n";
    if (!reste_.empty()) t += reste_ + "\n";
    t += "--- " + nom_ + " (stderr)\n" + erreurs_;
    if (statut_) t += "--- " + nom_ + " ended: " + std::to_string(*statut_) + "\n";
    return t;
  }

 private:
  // Reads what waits on both pipes, waiting at most until `fin` for something.
  void Lire(std::chrono::steady_clock::time_point fin) {
    pollfd fds[2] = {{sortie_, POLLIN, 0}, {erreur_, POLLIN, 0}};
    const auto reste = std::chrono::duration_cast<Duree>(fin - std::chrono::steady_clock::now()).count();
    if (::poll(fds, 2, int(std::max<long long>(0, reste))) <= 0) return;
    char tampon[4096];
    ssize_t n = -1;
    if (sortie_ >= 0 && fds[0].revents) {
      while ((n = ::read(sortie_, tampon, sizeof tampon)) > 0) reste_.append(tampon, std::size_t(n));
      for (std::size_t fin_ligne; (fin_ligne = reste_.find('\n')) != std::string::npos;) {
        lignes_.push_back(reste_.substr(0, fin_ligne));
        reste_.erase(0, fin_ligne + 1);
      }
      if (n == 0) {
        ::close(sortie_);
        sortie_ = -1;
      }
    }
    if (erreur_ >= 0 && fds[1].revents) {
      while ((n = ::read(erreur_, tampon, sizeof tampon)) > 0) erreurs_.append(tampon, std::size_t(n));
      if (n == 0) {
        ::close(erreur_);
        erreur_ = -1;
      }
    }
  }
  void Recolter(bool bloquant) {
    if (pid_ <= 0 || statut_) return;
    int statut = 0;
    if (::waitpid(pid_, &statut, bloquant ? 0 : WNOHANG) == pid_)
      statut_ = WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut);
  }

  std::string nom_;
  pid_t pid_ = -1;
  int sortie_ = -1, erreur_ = -1;
  std::vector<std::string> lignes_;
  std::string reste_, erreurs_;
  std::optional<int> statut_;
};

}  // namespace test_processus
