#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests: it answers each path with
// the raw bytes it was given (status line, headers and body written by the
// test) and writes down the requests it received. One connection at a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ServeurHttpLocal {
 public:
  ServeurHttpLocal() {
    ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int oui = 1;
    ::setsockopt(ecoute_, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(ecoute_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(ecoute_, 8);
    socklen_t l = sizeof a;
    ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&a), &l);
    port_ = ntohs(a.sin_port);
    fil_ = std::thread([this] { Servir(); });
  }
  ~ServeurHttpLocal() {
    fin_ = true;
    fil_.join();
    ::close(ecoute_);
  }

  std::uint16_t Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // The whole answer for a path, as it goes on the wire.
  void Repondre(const std::string& chemin, const std::string& octets) {
    std::lock_guard<std::mutex> g(verrou_);
    reponses_[chemin] = octets;
  }
  // A 200 answer with a Content-Length that matches the body.
  void RepondreCorps(const std::string& chemin, const std::string& corps) {
    Repondre(chemin, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(corps.size()) +
                         "\r\nConnection: close\r\n\r\n" + corps);
  }
  // The answer is sent only after this delay (to test time limits).
  void Retarder(std::chrono::milliseconds delai) { delai_ = delai; }

  std::vector<std::string> Requetes() const {
    std::lock_guard<std::mutex> g(verrou_);
    return requetes_;
  }

 private:
  void Servir() {
    while (!fin_) {
      pollfd p{ecoute_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string requete;
      char tampon[4096];
      while (requete.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) break;
        auto n = ::recv(c, tampon, sizeof tampon, 0);
        if (n <= 0) break;
        requete.append(tampon, std::size_t(n));
      }
      std::string reponse = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      {
        std::lock_guard<std::mutex> g(verrou_);
        requetes_.push_back(requete);
        auto debut = requete.find(' ');
        auto fin = requete.find(' ', debut + 1);
        if (debut != std::string::npos && fin != std::string::npos) {
          auto it = reponses_.find(requete.substr(debut + 1, fin - debut - 1));
          if (it != reponses_.end()) reponse = it->second;
        }
      }
      auto echeance = std::chrono::steady_clock::now() + delai_.load();
      while (!fin_ && std::chrono::steady_clock::now() < echeance)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::size_t envoye = 0;
      while (envoye < reponse.size()) {
        auto n = ::send(c, reponse.data() + envoye, reponse.size() - envoye, MSG_NOSIGNAL);
        if (n <= 0) break;
        envoye += std::size_t(n);
      }
      ::close(c);
    }
  }

  int ecoute_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> fin_{false};
  std::atomic<std::chrono::milliseconds> delai_{std::chrono::milliseconds(0)};
  mutable std::mutex verrou_;
  std::map<std::string, std::string> reponses_;
  std::vector<std::string> requetes_;
  std::thread fil_;
};
