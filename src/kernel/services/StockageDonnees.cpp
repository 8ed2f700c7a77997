/*
 * Keeps service data once per process or once per thread. GetDonnees tries the calling thread's
 * cache first, then the entries under the lock, and makes the data when neither has it. Each entry
 * shares its thread's identity, whose flag is set at thread exit; Nettoyer takes out the entries
 * of ended threads, and an owning store of objects passes their contents to the calling thread's
 * list. Detruire frees the rest and must run while the overrides of LibererDonnees are still in
 * place, so from the descendant's destructor.
 */
#include "kernel/services/StockageDonnees.h"

#include <algorithm>

VR_CLASSE_IMPL(TListeObjetsUniques)
VR_CLASSE_IMPL(TListeInterfaces)
VR_CLASSE_IMPL(TStockageDonnees)
VR_CLASSE_IMPL(TStockageInterfaces)
VR_CLASSE_IMPL(TStockageParThread)
VR_CLASSE_IMPL(TStockageObjetsParThread)
VR_CLASSE_IMPL(TStockageInterfacesParThread)

// --- thread identity

namespace {

// Marks the thread's identity ended when the thread exits.
struct TGardienThread {
  std::shared_ptr<TIdentiteThread> identite = std::make_shared<TIdentiteThread>();
  ~TGardienThread() { identite->MarquerTermine(); }
};

// The constructor increments before reading, so numbers start at 1 and 0 marks an empty cache
// slot. Numbers are not reused: a slot left in another thread by a destroyed store cannot match a
// newer store, even one at the same address.
std::atomic<std::uint64_t> g_dernierStockage{0};

// The per-thread cache: a few (store, data) pairs, looked up without a lock.
struct TCaseCache {
  std::uint64_t stockage = 0;
  TObject* donnees = nullptr;
};
constexpr int kCasesCache = 8;
thread_local TCaseCache t_cache[kCasesCache];
thread_local int t_prochaineCase = 0;

}  // namespace

std::shared_ptr<TIdentiteThread> TIdentiteThread::Courante() {
  thread_local TGardienThread gardien;
  return gardien.identite;
}

// --- lists

TListeObjetsUniques::~TListeObjetsUniques() { Vider(); }

bool TListeObjetsUniques::Ajouter(TObject* objet) {
  auto [it, nouveau] = positions_.try_emplace(objet, elements_.size());
  if (!nouveau) return false;
  elements_.push_back(objet);
  return true;
}

bool TListeObjetsUniques::Retirer(TObject* objet) {
  auto it = positions_.find(objet);
  if (it == positions_.end()) return false;
  // The slot is nulled, not erased, so that the positions kept for later objects stay right.
  elements_[it->second] = nullptr;
  positions_.erase(it);
  while (!elements_.empty() && !elements_.back()) elements_.pop_back();
  // Objects freed early in creation order leave holes: pack when they are
  // the greater part.
  if (elements_.size() > 64 && positions_.size() < elements_.size() / 2) Tasser();
  return true;
}

// Slides the live objects down over the holes in order and rewrites their positions: with A, null,
// B the position of B goes from 2 to 1.
void TListeObjetsUniques::Tasser() {
  std::size_t j = 0;
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i]) {
      elements_[j] = elements_[i];
      positions_[elements_[j]] = j;
      ++j;
    }
  elements_.resize(j);
}

// Positions count the holes, so after a removal one can be greater than Count() - 1.
std::int32_t TListeObjetsUniques::IndiceDe(TObject* objet) const {
  auto it = positions_.find(objet);
  return it == positions_.end() ? -1 : std::int32_t(it->second);
}

TObject* TListeObjetsUniques::ExtraireDernier() {
  while (!elements_.empty() && !elements_.back()) elements_.pop_back();
  if (elements_.empty()) return nullptr;
  TObject* objet = elements_.back();
  elements_.pop_back();
  positions_.erase(objet);
  while (!elements_.empty() && !elements_.back()) elements_.pop_back();
  return objet;
}

std::vector<TObject*> TListeObjetsUniques::Elements() const {
  std::vector<TObject*> r;
  r.reserve(positions_.size());
  for (TObject* o : elements_)
    if (o) r.push_back(o);
  return r;
}

void TListeObjetsUniques::Vider() {
  // Each object leaves the list before it is freed, so that its destructor
  // finds nothing to take back; objects it frees or adds are handled too.
  while (TObject* o = ExtraireDernier())
    if (possede_) delete o;
}

bool TListeInterfaces::Ajouter(IInterface* i) {
  if (IndiceDe(i) >= 0) return false;
  elements_.push_back(i);
  return true;
}

bool TListeInterfaces::Retirer(IInterface* i) {
  auto it = std::find(elements_.begin(), elements_.end(), i);
  if (it == elements_.end()) return false;
  elements_.erase(it);
  return true;
}

std::int32_t TListeInterfaces::IndiceDe(IInterface* i) const {
  auto it = std::find(elements_.begin(), elements_.end(), i);
  return it == elements_.end() ? -1 : std::int32_t(it - elements_.begin());
}

// --- per-thread stores

TStockageParThread::TStockageParThread() : identifiant_(++g_dernierStockage) {}

TStockageParThread::~TStockageParThread() { Detruire(); }

TObject* TStockageParThread::GetDonnees() {
  // The cache is skipped during destruction, since a cached pointer may name data already freed;
  // the search below finds the emptied entry instead.
  if (!enDestruction_)
    for (const auto& c : t_cache)
      if (c.stockage == identifiant_) return c.donnees;
  std::lock_guard<std::recursive_mutex> garde(verrou_);
  TObject* donnees = Chercher();
  if (!donnees && !enDestruction_) {
    donnees = CreerDonnees();
    entrees_.push_back({TIdentiteThread::Courante(), donnees});
  }
  if (donnees && !enDestruction_) {
    // Slots are refilled in turn: a ninth store overwrites the first slot, and the store pushed
    // out is found again under the lock.
    t_cache[t_prochaineCase] = {identifiant_, donnees};
    t_prochaineCase = (t_prochaineCase + 1) % kCasesCache;
  }
  return donnees;
}

TObject* TStockageParThread::Chercher() {
  // Comparing addresses is enough: the entries keep their identities alive, so a new thread cannot
  // get the address of an ended one still listed. The caller holds the lock.
  const TIdentiteThread* moi = TIdentiteThread::Courante().get();
  for (const auto& e : entrees_)
    if (e.Thread.get() == moi) return e.Donnees;
  return nullptr;
}

std::int32_t TStockageParThread::NombreEntrees() const {
  std::lock_guard<std::recursive_mutex> garde(verrou_);
  return std::int32_t(entrees_.size());
}

void TStockageParThread::Nettoyer() {
  std::vector<TObject*> terminees;
  {
    std::lock_guard<std::recursive_mutex> garde(verrou_);
    for (auto it = entrees_.begin(); it != entrees_.end();) {
      if (it->Thread->Termine()) {
        if (it->Donnees) terminees.push_back(it->Donnees);
        it = entrees_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (!terminees.empty()) TraiterDonneesTerminees(terminees);
}

void TStockageParThread::TraiterDonneesTerminees(std::vector<TObject*>& donnees) {
  for (TObject* d : donnees) LibererDonnees(d, false, true);
}

void TStockageParThread::LibererDonnees(TObject* donnees, bool, bool) { delete donnees; }

void TStockageParThread::Detruire() {
  std::lock_guard<std::recursive_mutex> garde(verrou_);
  // The base destructor calls this again after the descendant's; the second call does nothing.
  if (detruit_) return;
  // Set before anything is freed: GetDonnees then makes no more entries, so entrees_ does not grow
  // during the loop below.
  enDestruction_ = true;
  const TIdentiteThread* moi = TIdentiteThread::Courante().get();
  // Objects freed here may look the store up again: they find the entry
  // without data, and nothing is made anew.
  for (std::size_t i = 0; i < entrees_.size(); ++i) {
    TObject* d = entrees_[i].Donnees;
    entrees_[i].Donnees = nullptr;
    if (d) LibererDonnees(d, entrees_[i].Thread.get() == moi, entrees_[i].Thread->Termine());
  }
  entrees_.clear();
  detruit_ = true;
  for (auto& c : t_cache)
    if (c.stockage == identifiant_) c = {};
}

void TStockageObjetsParThread::LibererDonnees(TObject* donnees, bool threadAppelant, bool threadTermine) {
  // The objects of a thread still running are that thread's business.
  if (!threadAppelant && !threadTermine) static_cast<TListeObjetsUniques*>(donnees)->SetOwnsObjects(false);
  delete donnees;
}

void TStockageObjetsParThread::TraiterDonneesTerminees(std::vector<TObject*>& donnees) {
  // The objects of ended threads join the calling thread's list, which now answers for freeing
  // them. The old lists give up ownership before they are deleted, or they would free objects
  // listed here.
  if (PossedeObjets && !donnees.empty()) {
    TListeObjetsUniques* mienne = Liste();
    for (TObject* d : donnees) {
      auto* liste = static_cast<TListeObjetsUniques*>(d);
      if (mienne)
        for (TObject* o : liste->Elements()) mienne->Ajouter(o);
      liste->SetOwnsObjects(false);
    }
  }
  TStockageParThread::TraiterDonneesTerminees(donnees);
}
