#pragma once
// The message loop of the main thread. Messages posted to windows, timer
// messages and descriptor notifications go through one queue; when nothing is
// ready the loop runs its idle work once, then waits in epoll until a
// descriptor is ready, a message is posted or the next timer falls due.
//
// The loop knows nothing of what the messages mean. A window is a handle with
// a handler. No exception leaves the loop: each one is handed to the reporter
// and the loop goes on.
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/loop/Horloge.h"
#include "platform/rtl/Chaine.h"

using HWND = std::uint32_t;  // 0 is no window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

struct TMessage {
  HWND Fenetre = 0;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TGestionnaireMessage = std::function<void(TMessage&)>;
// Readiness of a descriptor, as epoll reports it (EPOLLIN, EPOLLOUT, EPOLLERR...).
using TGestionnaireDescripteur = std::function<void(int fd, std::uint32_t evenements)>;
// Sees a message taken from the queue before it is handled.
using TCrochetMessage = std::function<void(const TMessage&)>;
// Receives the text of every exception the loop stopped.
using TRapporteurExceptions = std::function<void(const String& texte)>;
// Blocks until the loop's descriptor is readable or the delay has passed (-1:
// no delay), as AttendreEvenement does by default; see DefinirAttente.
using TAttenteBoucle = std::function<void(int delaiMs)>;

class TBoucleMessages {
 public:
  // The clock stays owned by the caller and must outlive the loop.
  explicit TBoucleMessages(IHorloge& horloge = Horloge());
  ~TBoucleMessages();
  TBoucleMessages(const TBoucleMessages&) = delete;
  TBoucleMessages& operator=(const TBoucleMessages&) = delete;

  // --- windows (loop thread only)
  HWND CreerFenetre(TGestionnaireMessage gestionnaire);
  // Its timers stop and its waiting messages are dropped. A handler may
  // destroy its own window.
  void DetruireFenetre(HWND fenetre);
  bool EstFenetre(HWND fenetre) const;

  // --- posting (any thread); false when the window does not exist
  bool PosterMessage(HWND fenetre, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Ends Executer with this code once the messages posted before it are handled.
  void PosterQuitter(int code = 0);
  // A message for work that may wait for what is ready: it is handled once
  // the queue is empty and the descriptors ready then have been seen to,
  // oldest first, but waits no longer than kAttenteMaximaleApresEvenementsMs
  // (then it goes before the queue). In Executer, a long run of such work
  // keeps the loop answering its connections between two of them; a pass of
  // TraiterMessages runs what was posted before it once the rest of the
  // pass is done (descriptors ready meanwhile are the next pass's).
  bool PosterApresEvenements(HWND fenetre, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  static constexpr std::int64_t kAttenteMaximaleApresEvenementsMs = 20;

  // --- timers (loop thread only): a WM_TIMER with wParam = id every interval.
  // Setting a running timer again restarts it. A late timer gives one message,
  // never a burst. An interval of 0 counts as 1 ms.
  bool SetTimer(HWND fenetre, WPARAM id, std::uint32_t intervalleMs);
  bool KillTimer(HWND fenetre, WPARAM id);

  // --- descriptors (loop thread only). The handler is called from the loop
  // when the descriptor is ready; it may remove the descriptor.
  bool AjouterDescripteur(int fd, std::uint32_t evenements, TGestionnaireDescripteur gestionnaire);
  bool ModifierDescripteur(int fd, std::uint32_t evenements);
  bool RetirerDescripteur(int fd);

  // --- hooks (loop thread only): each one sees every window message the loop
  // takes from its queue, before its window does. Answers the hook's number.
  std::int32_t AjouterCrochet(TCrochetMessage crochet);
  void RetirerCrochet(std::int32_t numero);

  // --- gathered work (loop thread only): each routine runs before every look
  // at the descriptors (a wait included, its replacement's too) and at the end
  // of each TraiterMessages, so that a writer may keep what one pass of the
  // loop produces and hand it on once, as the loop is about to wait. Answers
  // the routine's number.
  std::int32_t AjouterAvantAttente(std::function<void()> routine);
  // A routine that runs only at the gathering after it was asked for
  // (DemanderAvantAttente), once however often it was asked: a loop with
  // many writers does not call each of them before every wait.
  std::int32_t AjouterAvantAttenteSurDemande(std::function<void()> routine);
  // Asked during its own run, the routine runs again at the next gathering.
  void DemanderAvantAttente(std::int32_t numero);
  void RetirerAvantAttente(std::int32_t numero);
  // Runs them now: for a loop that waits in another's place (Qt's), before it
  // sleeps.
  void AvantAttente();

  // Runs each time the queue is found empty.
  void DefinirTraitementInactif(std::function<void()> traitement);
  // Runs once after Executer's loop has ended.
  void DefinirTraitementFin(std::function<void()> traitement);
  void DefinirRapporteur(TRapporteurExceptions rapporteur);
  // The reporter in place, so that a caller may put it back after replacing it.
  const TRapporteurExceptions& Rapporteur() const { return rapporteur_; }
  // Hands the text to the reporter, as the loop does with an exception it
  // stopped: for a caller that catches on the loop's behalf.
  void Rapporter(const String& texte);
  // Replaces the blocking part of AttendreEvenement (null: back to epoll).
  // Another loop that drives this one (a window toolkit's) waits in its own
  // way, so that its windows live on while a caller waits for an answer.
  void DefinirAttente(TAttenteBoucle attente);

  // Handles the messages that are ready when it is called (without waiting;
  // what they post waits for the next call), then runs the idle work once
  // when the queue is empty. Answers the number handled. Stops at a quit
  // message.
  std::int32_t TraiterMessages();
  // Loops until a quit message: handle what is ready, idle, wait. Then runs
  // the end work and answers the quit code.
  int Executer();
  // The end work alone, for another loop that drove this one in Executer's
  // place and has ended.
  void ExecuterTraitementFin();
  // Blocks until a descriptor is ready, a message is posted or the next timer
  // falls due, at most `maximumMs` (-1: no bound of its own); returns at once
  // when the queue already holds something. For a wait that runs the loop
  // itself one step at a time.
  void AttendreEvenement(int maximumMs);
  bool Termine() const { return termine_; }
  // True while a message or a notification waits in the queue: a pass left
  // it for the next one, and no descriptor may say so.
  bool MessagesEnAttente() const;
  // The epoll descriptor, readable whenever a descriptor of the loop is ready
  // or a message was posted: another loop watches it to know when to run a
  // pass. Only to be watched, never read or changed.
  int DescripteurAttente() const { return epoll_; }
  int CodeSortie() const { return codeSortie_; }
  // Milliseconds until the next timer falls due, -1 when no timer runs.
  std::int64_t DelaiProchainTimer() const;

  IHorloge& HorlogeBoucle() const { return horloge_; }

 private:
  struct TEntree {
    enum class Genre { Message, Descripteur } genre = Genre::Message;
    TMessage message;
    int fd = -1;
    std::uint64_t generation = 0;
    std::uint64_t sequence = 0;  // order of arrival
    std::int64_t depot = 0;      // when it was posted after the events (clock of the loop)
  };
  struct TTimer {
    std::uint32_t intervalle = 0;
    std::int64_t echeance = 0;
  };
  // A descriptor has at most one call waiting in the queue: readiness seen
  // again before that call ran is the same readiness, not a second one.
  struct TDescripteur {
    std::uint64_t generation = 0;
    std::shared_ptr<TGestionnaireDescripteur> gestionnaire;
    bool enAttente = false;
    std::uint32_t evenementsEnAttente = 0;  // what epoll reported since the call was queued
  };

  // Handles one entry that arrived up to the given sequence number.
  bool TraiterUnMessage(std::uint64_t limite);
  bool ExtraireEntree(TEntree& entree, std::uint64_t limite);
  void Enfiler(TEntree entree);  // under verrou_
  void LireDescripteurs(int attenteMs);
  void Distribuer(TEntree& entree);
  void Inactif();
  void Attendre();
  void Reveiller();
  template <class F>
  void Proteger(F&& routine);

  IHorloge& horloge_;
  int epoll_ = -1;
  int reveil_ = -1;  // eventfd written by posters from other threads

  // Guards the queue and the windows, which other threads post to.
  mutable std::mutex verrou_;
  std::deque<TEntree> file_;
  // Posted after the events (PosterApresEvenements), oldest first.
  std::deque<TEntree> fileApres_;
  std::uint64_t derniereSequence_ = 0;
  std::unordered_map<HWND, std::shared_ptr<TGestionnaireMessage>> fenetres_;
  HWND derniereFenetre_ = 0;
  std::map<std::pair<HWND, WPARAM>, TTimer> timers_;
  std::unordered_map<int, TDescripteur> descripteurs_;
  std::uint64_t derniereGeneration_ = 0;

  std::map<std::int32_t, std::shared_ptr<TCrochetMessage>> crochets_;
  std::int32_t dernierCrochet_ = 0;
  struct TRoutineAttente {
    std::function<void()> routine;
    bool surDemande = false;
    bool demandee = false;
  };
  std::map<std::int32_t, std::shared_ptr<TRoutineAttente>> avantAttente_;
  std::int32_t dernierAvantAttente_ = 0;
  std::size_t routinesToujours_ = 0;  // the routines that run at every gathering
  std::vector<std::pair<std::int32_t, std::shared_ptr<TRoutineAttente>>> demandes_;
  std::function<void()> inactif_;
  std::function<void()> fin_;
  TRapporteurExceptions rapporteur_;
  TAttenteBoucle attente_;
  bool termine_ = false;
  int codeSortie_ = 0;
};

// The loop of the main thread, for what runs it re-entrantly (a wait for an
// answer) or creates sockets and timers without being handed a loop. Null
// until the program or a test sets one; the loop stays owned by the caller.
TBoucleMessages* BoucleCourante();
void DefinirBoucleCourante(TBoucleMessages* boucle);
