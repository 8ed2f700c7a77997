#pragma once
// HTTP download over libcurl. A download never runs on the loop's thread: a
// worker thread fetches the body and the answer is posted back to the loop as
// a message, where the caller's routine receives it.
//
// Every download is bounded: a cap on the body, a connection delay and a
// total delay. Only http and https are followed. When VR_LOOPBACK_ONLY=1 is
// set, no connection leaves 127.0.0.0/8.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Chaine.h"

struct TRequeteHttp {
  String Url;  // 1252 text, handed to libcurl as UTF-8
  String AgentUtilisateur;
  // Bodies longer than this fail the download before they are kept.
  std::size_t TailleMaximale = 16u * 1024u * 1024u;
  std::uint32_t DelaiConnexionMs = 10000;
  std::uint32_t DelaiTotalMs = 60000;
};

struct TReponseHttp {
  // True when an answer came whole; a status of 404 is an answer too.
  bool Recue = false;
  std::int32_t Statut = 0;
  // The announced length of the body; -1 when the answer gave none.
  std::int64_t LongueurAnnoncee = -1;
  std::vector<std::uint8_t> Corps;
  String Erreur;  // why nothing came, for the logs
};

// Runs the GET in the calling thread; for the workers and for tools that have
// no loop. Stops early when *abandon becomes true.
TReponseHttp ExecuterRequeteHttp(const TRequeteHttp& requete, const std::atomic<bool>* abandon = nullptr);

// Downloads on worker threads; the answers come back through the loop. Lives
// on the loop's thread and must be freed before the loop.
class TTelechargementsHttp {
 public:
  using TRetour = std::function<void(TReponseHttp& reponse)>;

  explicit TTelechargementsHttp(TBoucleMessages& boucle);
  // Stops the downloads under way and waits for their workers; their routines
  // are not called.
  ~TTelechargementsHttp();
  TTelechargementsHttp(const TTelechargementsHttp&) = delete;
  TTelechargementsHttp& operator=(const TTelechargementsHttp&) = delete;

  // The routine runs later on the loop's thread, once, with the answer.
  void Lancer(const TRequeteHttp& requete, TRetour retour);
  std::int32_t EnCours() const;

 private:
  struct TTravail {
    TRetour retour;
    std::thread fil;
    TReponseHttp reponse;
  };
  void Terminer(WPARAM numero);

  TBoucleMessages& boucle_;
  HWND fenetre_ = 0;
  std::atomic<bool> abandon_{false};
  mutable std::mutex verrou_;
  std::map<WPARAM, std::unique_ptr<TTravail>> travaux_;
  WPARAM dernier_ = 0;
};
