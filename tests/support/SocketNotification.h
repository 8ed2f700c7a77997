#pragma once
// The service manager's notification socket as a test holds it: a datagram
// socket bound to a path under a temporary folder, or to an abstract name
// ("@..."), whose datagrams the test reads back one by one.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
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
  }
  ~TSocketNotification() { ::close(fd_); }
  TSocketNotification(const TSocketNotification&) = delete;
  TSocketNotification& operator=(const TSocketNotification&) = delete;

  bool Lie() const { return lie_; }
  const std::string& Nom() const { return nom_; }
  // Every datagram received so far, oldest first, without waiting.
  std::vector<std::string> Recevoir() {
    std::vector<std::string> recus;
    char tampon[8192];
    for (;;) {
      const ssize_t n = ::recv(fd_, tampon, sizeof tampon, MSG_DONTWAIT);
      if (n < 0) break;
      recus.emplace_back(tampon, std::size_t(n));
    }
    return recus;
  }

 private:
  std::string nom_;
  int fd_ = -1;
  bool lie_ = false;
};
