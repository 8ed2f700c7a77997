#pragma once
// A private X server (Xvfb) for the tests that need real windows: the window
// shape takes effect there, which the offscreen platform ignores, and the
// capture tool grabs its screen. Display numbers are picked from the
// process's own id and skip any display already taken, so that runs beside
// each other never share one. The root window is black (-br): the background
// that a shaped window's corners must show.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/Processus.h"

namespace test_processus {

class TServeurX {
 public:
  TServeurX(int largeur, int hauteur) {
    if (!Existe(kXvfb)) return;
    int numero = 90 + int(::getpid() % 100);
    while (Existe("/tmp/.X11-unix/X" + std::to_string(numero)) || Existe("/tmp/.X" + std::to_string(numero) + "-lock"))
      ++numero;
    affichage_ = ":" + std::to_string(numero);
    xvfb_ = std::make_unique<TProcessus>(
        "Xvfb", kXvfb,
        std::vector<std::string>{affichage_, "-screen", "0", std::to_string(largeur) + "x" + std::to_string(hauteur) + "x24",
                                 "-br", "-nolisten", "tcp"});
    for (int i = 0; i < 200 && !Existe("/tmp/.X11-unix/X" + std::to_string(numero)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    pret_ = xvfb_->Demarre() && Existe("/tmp/.X11-unix/X" + std::to_string(numero));
  }

  static bool Installe() { return Existe(kXvfb); }
  bool Pret() const { return pret_; }
  const std::string& Affichage() const { return affichage_; }
  std::string Journal() { return xvfb_ ? xvfb_->Journal() : std::string(); }

 private:
  static constexpr const char* kXvfb = "/usr/bin/Xvfb";
  static bool Existe(const std::string& chemin) {
    struct stat s {};
    return ::stat(chemin.c_str(), &s) == 0;
  }

  std::string affichage_;
  std::unique_ptr<TProcessus> xvfb_;
  bool pret_ = false;
};

}  // namespace test_processus
