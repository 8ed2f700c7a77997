#pragma once
// The service manager's notification socket as a test holds it: a datagram
// socket bound to a path under a temporary folder, or to an abstract name
// ("@..."), whose datagrams the test reads back one by one. A thread drains
// it as they come, as the manager does: the system queues only a few
// datagrams on a socket nobody reads, and a server sending more before the
// test looks would lose the rest.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TSocketNotification {
 public:
  explicit TSocketNotification(const std::string& nom) : nom_(nom) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, nom.data(), std::min(nom.size(), sizeof a.sun_path - 1));
    socklen_t taille = socklen_t(offsetof(sockaddr_un, sun_path) + nom.size() + 1);
    if (nom[0] == '@') {
      a.sun_path[0] = '\0';
      --taille;
    }
    lie_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), taille) == 0;
    if (lie_) lecteur_ = std::thread([this] { Vider(); });
  }
  ~TSocketNotification() {
    arret_ = true;
    if (lecteur_.joinable()) lecteur_.join();
    ::close(fd_);
  }
  TSocketNotification(const TSocketNotification&) = delete;
  TSocketNotification& operator=(const TSocketNotification&) = delete;

  bool Lie() const { return lie_; }
  const std::string& Nom() const { return nom_; }
  // Every datagram received since the last call, oldest first, without
  // waiting.
  std::vector<std::string> Recevoir() {
    std::lock_guard<std::mutex> verrou(mutex_);
    Lire();
    return std::exchange(recus_, {});
  }

 private:
  void Vider() {
    while (!arret_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      std::lock_guard<std::mutex> verrou(mutex_);
      Lire();
    }
  }
  // What the socket holds, under the lock: the order stays the sender's.
  void Lire() {
    char tampon[8192];
    for (;;) {
      const ssize_t n = ::recv(fd_, tampon, sizeof tampon, MSG_DONTWAIT);
      if (n < 0) break;
      recus_.emplace_back(tampon, std::size_t(n));
    }
  }

  std::string nom_;
  int fd_ = -1;
  bool lie_ = false;
  std::atomic<bool> arret_{false};
  std::mutex mutex_;
  std::vector<std::string> recus_;
  std::thread lecteur_;
};
