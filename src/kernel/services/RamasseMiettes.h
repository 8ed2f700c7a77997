#pragma once
// The collector of temporary objects: one list per thread of the objects to
// free, emptied by a run of the service, last object first.
#include "kernel/services/ServicesApplication.h"
#include "kernel/services/ObjetTemporaire.h"

// The calling thread's list of temporary objects, which owns them.
class TStockageObjetsADetruireParThread : public TStockageObjetsParThread {
  VR_CLASSE_DECLARER(TStockageObjetsADetruireParThread, TStockageObjetsParThread)
  explicit TStockageObjetsADetruireParThread(TVierge v) : TStockageObjetsParThread(v) {}
  TStockageObjetsADetruireParThread() : TStockageObjetsParThread(true) {}
};

class TServiceRamasseMiettes : public TServiceObjets {
  VR_CLASSE(TServiceRamasseMiettes, TServiceObjets)
  using TServiceObjets::TServiceObjets;
  // A collectable handed over has its own collection switched off first.
  bool Ajouter(TObject* objet) override;

 protected:
  // Frees the calling thread's objects, last first, reading the count again
  // after each: what a destructor frees, takes back or makes is handled in
  // the same pass.
  TObject* Traiter() override;
};

class TSingletonRamasseMiettes : public TSingletonServiceObjets<TSingletonRamasseMiettes> {
  VR_CLASSE(TSingletonRamasseMiettes, TSingletonServiceObjets<TSingletonRamasseMiettes>)
  static constexpr const char* kNom = "TSingletonRamasseMiettes";

  // Makes the collector once and registers it: kind 0, tier 1, active.
  static void Demarrer();
  static IService* GetService();
  static IServiceObjets* GetServiceObjets();
  // Runs the collector once more; frees it when no other thread holds
  // objects in it, else waits for a later round of the finalisation.
  static void Finaliser();
  static bool EstDemarre();
  // Takes the object back when the collector exists; never starts it.
  static bool RetirerSiDemarre(TObject* objet);
  static TStockageObjetsADetruireParThread* Stockage();
};

// Module start: the events of the tables, then the collector and the
// collection service.
void InitialiserRamasseMiettes();
