#pragma once
// A program of the project started as a process by a benchmark.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace banc_serveur {

// A program started with its output in a file, its input from another and
// the given variables beside this program's environment; reaped by the
// destructor after SIGTERM (SIGKILL when it lingers).
class TProgramme {
 public:
  TProgramme(const std::string& programme, const std::vector<std::string>& arguments, const std::string& sortie,
             const std::string& entree = "/dev/null", const std::vector<std::string>& environnement = {})
      : sortie_(sortie) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, entree.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> textes = {programme};
    textes.insert(textes.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& t : textes) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environnement;
    for (char** e = environ; *e; ++e) variables.push_back(*e);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, programme.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TProgramme() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  TProgramme(const TProgramme&) = delete;
  TProgramme& operator=(const TProgramme&) = delete;

  bool Demarre() const { return pid_ > 0; }
  void Signaler(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  pid_t Pid() const { return pid_; }
  // The exit status, waited for.
  int Fin() {
    int statut = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &statut, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  }
  std::string Sortie() const {
    std::ifstream f(sortie_);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // The port of its "PRET <port>" line; 0 when it ended or did not say it in time.
  std::uint16_t AttendrePret(std::chrono::seconds delai = std::chrono::seconds(30)) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < fin) {
      const std::string texte = Sortie();
      const auto i = texte.find("PRET ");
      if (i != std::string::npos && texte.find('\n', i) != std::string::npos)
        return std::uint16_t(std::strtol(texte.c_str() + i + 5, nullptr, 10));
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  std::string sortie_;
};

}  // namespace banc_serveur
