/*
 * Runs an event loop on one thread: posted messages and ready descriptors enter a numbered queue,
 * a second queue holds messages that yield to events, and timers are looked at when neither gives
 * anything. ExtraireEntree picks the next entry and Distribuer calls its handler through Proteger,
 * so an exception is reported and the loop goes on. The queues and windows are guarded by a mutex,
 * and an eventfd wakes the wait after a post. Timers, descriptors, hooks and the routines run
 * before a wait have no such protection and belong to the loop's thread. Handlers run with the
 * mutex free, so they may post, create or destroy windows.
 */
#include "platform/loop/BoucleMessages.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace {

// Not owned: set by DefinirBoucleCourante alone, and cleared when the loop it names is destroyed.
TBoucleMessages* g_boucleCourante = nullptr;

void RapporterSurErreurStandard(const String& texte) {
  std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
}

}  // namespace

TBoucleMessages::TBoucleMessages(IHorloge& horloge) : horloge_(horloge) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) throw std::system_error(errno, std::generic_category(), "epoll_create1");
  reveil_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (reveil_ < 0) {
    // Kept before close, which may change errno.
    int e = errno;
    close(epoll_);
    throw std::system_error(e, std::generic_category(), "eventfd");
  }
  // The wake-up counter is watched like any descriptor, so a post from another thread ends an
  // epoll_wait in progress.
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = reveil_;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, reveil_, &ev);
  rapporteur_ = RapporterSurErreurStandard;
}

TBoucleMessages::~TBoucleMessages() {
  if (g_boucleCourante == this) g_boucleCourante = nullptr;
  close(reveil_);
  close(epoll_);
}

// --- windows

HWND TBoucleMessages::CreerFenetre(TGestionnaireMessage gestionnaire) {
  std::lock_guard<std::mutex> garde(verrou_);
  // Handle 0 is skipped because WM_QUIT travels with it; after the counter wraps, handles still in
  // use are skipped too.
  do {
    ++derniereFenetre_;
  } while (derniereFenetre_ == 0 || fenetres_.count(derniereFenetre_));
  fenetres_[derniereFenetre_] = std::make_shared<TGestionnaireMessage>(std::move(gestionnaire));
  return derniereFenetre_;
}

void TBoucleMessages::DetruireFenetre(HWND fenetre) {
  std::shared_ptr<TGestionnaireMessage> gestionnaire;  // freed out of the lock
  {
    std::lock_guard<std::mutex> garde(verrou_);
    auto it = fenetres_.find(fenetre);
    if (it == fenetres_.end()) return;
    gestionnaire = std::move(it->second);
    fenetres_.erase(it);
    // Messages still queued go with the window, so none can reach a later window given the same
    // handle. Descriptor entries are left alone.
    const auto deLaFenetre = [&](const TEntree& e) {
      return e.genre == TEntree::Genre::Message && e.message.Fenetre == fenetre;
    };
    std::erase_if(file_, deLaFenetre);
    std::erase_if(fileApres_, deLaFenetre);
  }
  std::erase_if(timers_, [&](const auto& t) { return t.first.first == fenetre; });
}

bool TBoucleMessages::EstFenetre(HWND fenetre) const {
  std::lock_guard<std::mutex> garde(verrou_);
  return fenetres_.count(fenetre) != 0;
}

// --- posting

bool TBoucleMessages::PosterMessage(HWND fenetre, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> garde(verrou_);
    if (!fenetres_.count(fenetre)) return false;
    TEntree e;
    e.message = {fenetre, msg, wParam, lParam, 0};
    Enfiler(e);
  }
  Reveiller();
  return true;
}

bool TBoucleMessages::PosterApresEvenements(HWND fenetre, UINT msg, WPARAM wParam, LPARAM lParam) {
  const std::int64_t maintenant = horloge_.Maintenant();
  {
    std::lock_guard<std::mutex> garde(verrou_);
    if (!fenetres_.count(fenetre)) return false;
    TEntree e;
    e.message = {fenetre, msg, wParam, lParam, 0};
    // Both queues draw on the same counter, so one limit in ExtraireEntree holds for both. The
    // time of posting serves to bound the wait.
    e.sequence = ++derniereSequence_;
    e.depot = maintenant;
    fileApres_.push_back(e);
  }
  Reveiller();
  return true;
}

void TBoucleMessages::PosterQuitter(int code) {
  {
    std::lock_guard<std::mutex> garde(verrou_);
    TEntree e;
    // The quit takes its turn in the queue: messages posted before it are delivered first.
    e.message = {0, WM_QUIT, WPARAM(code), 0, 0};
    Enfiler(e);
  }
  Reveiller();
}

// The caller holds the mutex. Numbers grow along the queue, so the front entry always has the
// smallest.
void TBoucleMessages::Enfiler(TEntree entree) {
  entree.sequence = ++derniereSequence_;
  file_.push_back(entree);
}

void TBoucleMessages::Reveiller() {
  std::uint64_t un = 1;
  // A full counter already wakes the loop; nothing to do on failure.
  [[maybe_unused]] auto n = write(reveil_, &un, sizeof un);
}

// --- timers

bool TBoucleMessages::SetTimer(HWND fenetre, WPARAM id, std::uint32_t intervalleMs) {
  if (!EstFenetre(fenetre)) return false;
  // A timer of 0 ms would be due again the moment it fired, and ExtraireEntree would hand it out
  // without end.
  if (intervalleMs == 0) intervalleMs = 1;
  // Setting an existing timer again replaces its interval and restarts its delay from now.
  timers_[{fenetre, id}] = {intervalleMs, horloge_.Maintenant() + intervalleMs};
  return true;
}

bool TBoucleMessages::KillTimer(HWND fenetre, WPARAM id) { return timers_.erase({fenetre, id}) != 0; }

// Milliseconds until the earliest timer, 0 when it is overdue, -1 when there is none. At 1000,
// timers due at 1250 and 1100 give 100; at 1300 they give 0.
std::int64_t TBoucleMessages::DelaiProchainTimer() const {
  if (timers_.empty()) return -1;
  std::int64_t prochaine = INT64_MAX;
  for (const auto& [cle, t] : timers_) prochaine = std::min(prochaine, t.echeance);
  std::int64_t delai = prochaine - horloge_.Maintenant();
  return delai < 0 ? 0 : delai;
}

// --- descriptors

bool TBoucleMessages::AjouterDescripteur(int fd, std::uint32_t evenements, TGestionnaireDescripteur gestionnaire) {
  if (fd < 0 || fd == reveil_ || descripteurs_.count(fd)) return false;
  epoll_event ev{};
  ev.events = evenements;
  ev.data.fd = fd;
  // Registered with epoll first, so a refusal leaves no entry behind.
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
  // The system reuses descriptor numbers: the generation tells a new registration of 7 from an old
  // one whose notification is still queued.
  descripteurs_[fd] = {++derniereGeneration_, std::make_shared<TGestionnaireDescripteur>(std::move(gestionnaire))};
  return true;
}

bool TBoucleMessages::ModifierDescripteur(int fd, std::uint32_t evenements) {
  if (!descripteurs_.count(fd)) return false;
  epoll_event ev{};
  ev.events = evenements;
  ev.data.fd = fd;
  return epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

bool TBoucleMessages::RetirerDescripteur(int fd) {
  auto it = descripteurs_.find(fd);
  if (it == descripteurs_.end()) return false;
  descripteurs_.erase(it);  // a notification already queued finds no match and is dropped
  epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  return true;
}

// Runs the routines due before a wait, waits up to attenteMs (-1 for no limit) and queues one
// entry per ready descriptor; no handler is called here. The mutex is taken only after epoll_wait,
// so other threads can post during the wait.
void TBoucleMessages::LireDescripteurs(int attenteMs) {
  AvantAttente();
  epoll_event evenements[64];
  int n;
  do {
    n = epoll_wait(epoll_, evenements, 64, attenteMs);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return;
  std::lock_guard<std::mutex> garde(verrou_);
  for (int i = 0; i < n; ++i) {
    const int fd = evenements[i].data.fd;
    if (fd == reveil_) {
      std::uint64_t compte;
      // Reading sets the counter back to zero; otherwise each later wait would return at once.
      [[maybe_unused]] auto lu = read(reveil_, &compte, sizeof compte);
      continue;
    }
    auto it = descripteurs_.find(fd);
    if (it == descripteurs_.end()) continue;
    // Level-triggered epoll reports it again while its call waits: that call
    // takes the new events too, rather than a second call finding nothing.
    it->second.evenementsEnAttente |= evenements[i].events;
    if (it->second.enAttente) continue;
    // At most one entry per descriptor is queued until Distribuer clears this mark, however many
    // times epoll reports it.
    it->second.enAttente = true;
    TEntree e;
    e.genre = TEntree::Genre::Descripteur;
    e.fd = fd;
    e.generation = it->second.generation;
    Enfiler(e);
  }
}

// --- running

void TBoucleMessages::DefinirTraitementInactif(std::function<void()> traitement) { inactif_ = std::move(traitement); }
void TBoucleMessages::DefinirTraitementFin(std::function<void()> traitement) { fin_ = std::move(traitement); }
void TBoucleMessages::DefinirRapporteur(TRapporteurExceptions rapporteur) {
  // An empty reporter brings back the standard error one, so there is always one to call.
  rapporteur_ = rapporteur ? std::move(rapporteur) : TRapporteurExceptions(RapporterSurErreurStandard);
}

void TBoucleMessages::Rapporter(const String& texte) {
  try {
    rapporteur_(texte);
  } catch (...) {
    // A failing reporter must not take the loop down either.
  }
}

void TBoucleMessages::DefinirAttente(TAttenteBoucle attente) { attente_ = std::move(attente); }

bool TBoucleMessages::MessagesEnAttente() const {
  std::lock_guard<std::mutex> garde(verrou_);
  return !file_.empty() || !fileApres_.empty();
}

// Runs a routine and turns whatever it throws into a text for the reporter. The reporter is called
// after the catch blocks, and its own exceptions stop in Rapporter.
template <class F>
void TBoucleMessages::Proteger(F&& routine) {
  String texte;
  try {
    routine();
    return;
  } catch (const Exception& e) {
    texte = e.Message;
  } catch (const std::exception& e) {
    texte = e.what();
  } catch (...) {
    texte = "Exception inconnue";
  }
  Rapporter(texte);
}

// Takes the next entry, or answers False when nothing is due. Only queued entries numbered up to
// limite are taken; timers are not bound by it. The mutex is released between the steps because
// LireDescripteurs takes it itself and runs routines that may post.
bool TBoucleMessages::ExtraireEntree(TEntree& entree, std::uint64_t limite) {
  bool vide;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    vide = file_.empty();
  }
  // Descriptors that became ready join the queue behind what was posted.
  if (vide) LireDescripteurs(0);
  bool apres;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    apres = !fileApres_.empty();
  }
  const std::int64_t depuis = apres ? horloge_.Maintenant() : 0;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    // What waits after the events goes once nothing else of this pass is
    // queued (the descriptors ready were read just above), or once it has
    // waited its longest.
    const bool premiere = !file_.empty() && file_.front().sequence <= limite;
    // With a limit of 10, a front entry numbered 11 belongs to a later pass, so a delayed message
    // numbered 9 goes now. If the front entry were 8, it would go first, unless the delayed
    // message had waited its longest.
    if (apres && fileApres_.front().sequence <= limite &&
        (!premiere || depuis - fileApres_.front().depot >= kAttenteMaximaleApresEvenementsMs)) {
      entree = fileApres_.front();
      fileApres_.pop_front();
      return true;
    }
    if (premiere) {
      entree = file_.front();
      file_.pop_front();
      return true;
    }
  }
  // Timers come last, when nothing else waits: the earliest due one.
  const std::int64_t maintenant = horloge_.Maintenant();
  auto choisi = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (it->second.echeance <= maintenant && (choisi == timers_.end() || it->second.echeance < choisi->second.echeance))
      choisi = it;
  if (choisi == timers_.end()) return false;
  // Counted from now, not from the missed time: a 100 ms timer due at 1000 and seen at 1350 fires
  // once and is next due at 1450, with no catching up.
  choisi->second.echeance = maintenant + choisi->second.intervalle;
  entree = TEntree{};
  entree.message = {choisi->first.first, WM_TIMER, choisi->first.second, 0, 0};
  return true;
}

void TBoucleMessages::Distribuer(TEntree& entree) {
  if (entree.genre == TEntree::Genre::Descripteur) {
    auto it = descripteurs_.find(entree.fd);
    // The descriptor may have been removed, or removed and added again, since this entry was
    // queued.
    if (it == descripteurs_.end() || it->second.generation != entree.generation) return;
    // Cleared before the call, so that events arriving while the handler runs can queue another
    // one.
    it->second.enAttente = false;
    const std::uint32_t evenements = std::exchange(it->second.evenementsEnAttente, 0);
    // Held here so that the handler survives the removal of its own descriptor.
    std::shared_ptr<TGestionnaireDescripteur> gestionnaire = it->second.gestionnaire;
    Proteger([&] { (*gestionnaire)(entree.fd, evenements); });
    return;
  }
  // Hooks see window messages and timers, not descriptor events or the quit. One removed by an
  // earlier hook still runs for this message, as it is in the copy.
  if (!crochets_.empty()) {
    // A copy, so that a hook may remove itself or another.
    std::vector<std::shared_ptr<TCrochetMessage>> crochets;
    for (const auto& [numero, crochet] : crochets_) crochets.push_back(crochet);
    for (const auto& crochet : crochets) Proteger([&] { (*crochet)(entree.message); });
  }
  std::shared_ptr<TGestionnaireMessage> gestionnaire;
  {
    // Looked up after the hooks, since one of them may have destroyed the window. The shared
    // pointer keeps the handler alive if it destroys its own window.
    std::lock_guard<std::mutex> garde(verrou_);
    auto it = fenetres_.find(entree.message.Fenetre);
    if (it == fenetres_.end()) return;
    gestionnaire = it->second;
  }
  Proteger([&] { (*gestionnaire)(entree.message); });
}

std::int32_t TBoucleMessages::AjouterCrochet(TCrochetMessage crochet) {
  crochets_[++dernierCrochet_] = std::make_shared<TCrochetMessage>(std::move(crochet));
  return dernierCrochet_;
}

void TBoucleMessages::RetirerCrochet(std::int32_t numero) { crochets_.erase(numero); }

std::int32_t TBoucleMessages::AjouterAvantAttente(std::function<void()> routine) {
  auto r = std::make_shared<TRoutineAttente>();
  r->routine = std::move(routine);
  avantAttente_[++dernierAvantAttente_] = std::move(r);
  // Counts the routines run at every gathering, so that AvantAttente skips copying the list when
  // there are none.
  ++routinesToujours_;
  return dernierAvantAttente_;
}

// Unlike the routines of AjouterAvantAttente, this one runs only after DemanderAvantAttente names
// its number, once per gathering at most.
std::int32_t TBoucleMessages::AjouterAvantAttenteSurDemande(std::function<void()> routine) {
  auto r = std::make_shared<TRoutineAttente>();
  r->routine = std::move(routine);
  r->surDemande = true;
  avantAttente_[++dernierAvantAttente_] = std::move(r);
  return dernierAvantAttente_;
}

void TBoucleMessages::DemanderAvantAttente(std::int32_t numero) {
  auto it = avantAttente_.find(numero);
  // Several requests before the same gathering give one run; an unknown number or a routine that
  // runs every time is ignored.
  if (it == avantAttente_.end() || !it->second->surDemande || it->second->demandee) return;
  it->second->demandee = true;
  demandes_.emplace_back(numero, it->second);
}

void TBoucleMessages::RetirerAvantAttente(std::int32_t numero) {
  auto it = avantAttente_.find(numero);
  if (it == avantAttente_.end()) return;
  if (!it->second->surDemande) --routinesToujours_;
  // The list of requests may still hold this record; the cleared mark makes AvantAttente skip it.
  it->second->demandee = false;
  avantAttente_.erase(it);
}

// A routine may remove itself or another: each is held while it runs, and
// one removed before its turn is skipped. The routines asked for run in the
// order asked; those asked meanwhile wait for the next gathering.
void TBoucleMessages::AvantAttente() {
  if (routinesToujours_ > 0) {
    std::vector<std::pair<std::int32_t, std::shared_ptr<TRoutineAttente>>> routines;
    routines.reserve(routinesToujours_);
    for (const auto& entree : avantAttente_)
      if (!entree.second->surDemande) routines.push_back(entree);
    for (auto& [numero, routine] : routines)
      if (avantAttente_.count(numero)) Proteger(routine->routine);
  }
  if (demandes_.empty()) return;
  std::vector<std::pair<std::int32_t, std::shared_ptr<TRoutineAttente>>> lot;
  // Taken out as a batch, so that requests made by these routines go to a fresh list instead of
  // changing the one being walked.
  lot.swap(demandes_);
  for (auto& [numero, routine] : lot) {
    if (!routine->demandee) continue;  // removed since
    // Cleared before the run, so a routine can ask for itself again for the next gathering.
    routine->demandee = false;
    Proteger(routine->routine);
  }
  // The list's room is kept for the next pass.
  if (demandes_.empty()) {
    lot.clear();
    demandes_.swap(lot);
  }
}

bool TBoucleMessages::TraiterUnMessage(std::uint64_t limite) {
  TEntree entree;
  if (!ExtraireEntree(entree, limite)) return false;
  // Only a WM_QUIT without a window ends the loop; one posted to a window is delivered like any
  // message. Entries behind the quit stay queued.
  if (entree.genre == TEntree::Genre::Message && entree.message.Fenetre == 0 && entree.message.Msg == WM_QUIT) {
    termine_ = true;
    codeSortie_ = int(entree.message.WParam);
    return true;
  }
  Distribuer(entree);
  return true;
}

void TBoucleMessages::Inactif() {
  if (inactif_) Proteger(inactif_);
}

// One bounded pass, for a caller that runs its own loop; returns how many entries were taken, a
// quit included. Once a quit has been taken, nothing more is handled until Executer resets the
// mark.
std::int32_t TBoucleMessages::TraiterMessages() {
  LireDescripteurs(0);
  std::uint64_t limite;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    // Taken after the descriptors are read, so those ready now are part of the pass. With entries
    // up to 7 queued, a message posted by one of their handlers gets 8 and waits for the next
    // pass, so handlers that keep posting cannot hold the caller here.
    limite = derniereSequence_;
  }
  std::int32_t n = 0;
  while (!termine_ && TraiterUnMessage(limite)) ++n;
  bool vide;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    vide = file_.empty() && fileApres_.empty();
  }
  if (!termine_ && vide) Inactif();
  AvantAttente();
  return n;
}

void TBoucleMessages::Attendre() {
  const std::int64_t delai = DelaiProchainTimer();
  // epoll_wait takes an int, so a longer delay is cut to its maximum; waking early only costs
  // another pass.
  LireDescripteurs(delai < 0 ? -1 : int(std::min<std::int64_t>(delai, INT32_MAX)));
}

// Waits without calling message handlers, and returns at once if something is queued. A negative
// maximum sets no limit of its own: with a timer due in 500 ms, a maximum of 200 waits 200, and -1
// waits 500.
void TBoucleMessages::AttendreEvenement(int maximumMs) {
  {
    std::lock_guard<std::mutex> garde(verrou_);
    if (!file_.empty() || !fileApres_.empty()) return;
  }
  std::int64_t delai = DelaiProchainTimer();
  if (maximumMs >= 0 && (delai < 0 || delai > maximumMs)) delai = maximumMs;
  const int attente = delai < 0 ? -1 : int(std::min<std::int64_t>(delai, INT32_MAX));
  if (attente_) {
    // The replacement only waits: the caller's next pass reads what is ready.
    AvantAttente();
    Proteger([&] { attente_(attente); });
    return;
  }
  LireDescripteurs(attente);
}

int TBoucleMessages::Executer() {
  termine_ = false;
  while (!termine_) {
    // No limit here: messages posted by handlers are taken in the same run, and the idle routine
    // gets its turn only when nothing is left.
    if (TraiterUnMessage(UINT64_MAX)) continue;
    Inactif();
    // The idle routine may itself process messages and take the quit; waiting after that could
    // block for good.
    if (termine_) break;
    bool attendre;
    {
      std::lock_guard<std::mutex> garde(verrou_);
      attendre = file_.empty() && fileApres_.empty();
    }
    // A post made between the check and this wait is not lost: the counter it raised makes
    // epoll_wait return at once.
    if (attendre) Attendre();
  }
  ExecuterTraitementFin();
  return codeSortie_;
}

void TBoucleMessages::ExecuterTraitementFin() {
  if (fin_) Proteger(fin_);
}

TBoucleMessages* BoucleCourante() { return g_boucleCourante; }
void DefinirBoucleCourante(TBoucleMessages* boucle) { g_boucleCourante = boucle; }
