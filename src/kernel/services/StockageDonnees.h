#pragma once
// Where a service keeps its data: once for the process, or once per thread.
// The per-thread stores keep one entry per thread under one re-entrant lock
// and remember each thread's data in a per-thread cache, so that the frequent
// calls (every temporary object goes through one) take no lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kernel/objects/Objet.h"

class TServiceSorvane;

// The identity of a thread, kept alive by the entries that name it, so that
// the end of the thread can be told later.
class TIdentiteThread {
 public:
  bool Termine() const { return termine_.load(std::memory_order_acquire); }
  // The calling thread's identity, made on first use and marked ended when
  // the thread exits.
  static std::shared_ptr<TIdentiteThread> Courante();
  void MarquerTermine() { termine_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> termine_{false};
};

// A list of distinct objects in insertion order, with a search by object that
// does not walk the list; owns its objects when told.
class TListeObjetsUniques : public TObject {
  VR_CLASSE(TListeObjetsUniques, TObject)
  explicit TListeObjetsUniques(bool possedeObjets = false) : possede_(possedeObjets) {}
  ~TListeObjetsUniques() override;

  // False when the object is there already.
  bool Ajouter(TObject* objet);
  // Takes the object out without freeing it; false when it was not there.
  bool Retirer(TObject* objet);
  // Its position from 0, or -1.
  std::int32_t IndiceDe(TObject* objet) const;
  bool Contient(TObject* objet) const { return positions_.count(objet) != 0; }
  std::int32_t Count() const { return std::int32_t(positions_.size()); }
  // Takes the last object out (null when empty).
  TObject* ExtraireDernier();
  // The objects in order.
  std::vector<TObject*> Elements() const;
  bool OwnsObjects() const { return possede_; }
  void SetOwnsObjects(bool possede) { possede_ = possede; }
  // Frees (when owning) every object, last first.
  void Vider();

 private:
  void Tasser();

  std::vector<TObject*> elements_;  // null where an object was taken out
  std::unordered_map<TObject*, std::size_t> positions_;
  bool possede_ = false;
};

// A list of distinct interfaces in registration order.
class TListeInterfaces : public TObject {
  VR_CLASSE(TListeInterfaces, TObject)
  TListeInterfaces() = default;
  bool Ajouter(IInterface* i);
  bool Retirer(IInterface* i);
  std::int32_t IndiceDe(IInterface* i) const;
  std::int32_t Count() const { return std::int32_t(elements_.size()); }
  IInterface* Items(std::int32_t i) const { return elements_.at(std::size_t(i)); }
  const std::vector<IInterface*>& Elements() const { return elements_; }

 private:
  std::vector<IInterface*> elements_;
};

class TStockageDonnees : public TObject {
  VR_CLASSE(TStockageDonnees, TObject)
  TStockageDonnees() = default;
  virtual TObject* GetDonnees() = 0;
  // Per-thread stores hand over the data of ended threads here.
  virtual void Nettoyer() {}
  // The service that frees the store, or null.
  TServiceSorvane* Proprietaire = nullptr;
};

// One list of interfaces for the whole process.
class TStockageInterfaces : public TStockageDonnees {
  VR_CLASSE(TStockageInterfaces, TStockageDonnees)
  TStockageInterfaces() : Liste(std::make_unique<TListeInterfaces>()) {}
  TObject* GetDonnees() override { return Liste.get(); }
  std::unique_ptr<TListeInterfaces> Liste;
};

struct TObjetDeThread {
  std::shared_ptr<TIdentiteThread> Thread;
  TObject* Donnees = nullptr;  // owned: freed through LibererDonnees
};

class TStockageParThread : public TStockageDonnees {
  VR_CLASSE_DECLARER(TStockageParThread, TStockageDonnees)
  explicit TStockageParThread(TVierge v) : TStockageDonnees(v) {}
  TStockageParThread();
  ~TStockageParThread() override;

  // The calling thread's data, made on its first call. Once the store's
  // destruction has begun it answers null for a thread without data.
  TObject* GetDonnees() override;
  void Nettoyer() override;
  std::int32_t NombreEntrees() const;

 protected:
  virtual TObject* CreerDonnees() = 0;
  // Frees the data of an entry.
  virtual void LibererDonnees(TObject* donnees, bool threadAppelant, bool threadTermine);
  virtual void TraiterDonneesTerminees(std::vector<TObject*>& donnees);
  // Descendants call this first in their destructor: the entries are freed
  // while the descendant's operations still run.
  void Detruire();

 private:
  TObject* Chercher();

  mutable std::recursive_mutex verrou_;
  std::vector<TObjetDeThread> entrees_;
  std::uint64_t identifiant_ = 0;  // names the store in the per-thread caches
  std::atomic<bool> enDestruction_{false};
  bool detruit_ = false;
};

class TStockageObjetsParThread : public TStockageParThread {
  VR_CLASSE_DECLARER(TStockageObjetsParThread, TStockageParThread)
  explicit TStockageObjetsParThread(TVierge v) : TStockageParThread(v) {}
  explicit TStockageObjetsParThread(bool possedeObjets) : PossedeObjets(possedeObjets) {}
  ~TStockageObjetsParThread() override { Detruire(); }
  TListeObjetsUniques* Liste() { return static_cast<TListeObjetsUniques*>(GetDonnees()); }
  bool PossedeObjets = false;

 protected:
  TObject* CreerDonnees() override { return new TListeObjetsUniques(PossedeObjets); }
  void LibererDonnees(TObject* donnees, bool threadAppelant, bool threadTermine) override;
  void TraiterDonneesTerminees(std::vector<TObject*>& donnees) override;
};

class TStockageInterfacesParThread : public TStockageParThread {
  VR_CLASSE_DECLARER(TStockageInterfacesParThread, TStockageParThread)
  explicit TStockageInterfacesParThread(TVierge v) : TStockageParThread(v) {}
  TStockageInterfacesParThread() = default;
  ~TStockageInterfacesParThread() override { Detruire(); }
  TListeInterfaces* Liste() { return static_cast<TListeInterfaces*>(GetDonnees()); }

 protected:
  TObject* CreerDonnees() override { return new TListeInterfaces(); }
};
