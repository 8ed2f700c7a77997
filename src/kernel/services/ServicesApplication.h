#pragma once
// Application services: named units of background work that the message loop
// runs each time it finds its queue empty (kind 0) or that the idle handler
// runs (kind 1), by tier, in registration order; and the singleton classes
// through which the rest of the system reaches the one instance of each.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/services/ObjetEvent.h"
#include "kernel/services/StockageDonnees.h"

class TBoucleMessages;

class IService : public virtual IInterface {
 public:
  VR_GUID("{1C4FC6CA-13B2-43DA-896D-A8534D13CB79}");
  virtual String GetNom() = 0;
  virtual bool GetActif() = 0;
  virtual void SetActif(bool actif) = 0;
  virtual bool GetUneSeuleFois() = 0;
  virtual void SetUneSeuleFois(bool uneSeuleFois) = 0;
  // The object the run produced, or null.
  virtual TObject* Executer() = 0;
};

class IServiceObjets : public virtual IService {
 public:
  VR_GUID("{18A42DF6-FD3A-42BE-91E2-A95F1291FFD6}");
  virtual bool Ajouter(TObject* objet) = 0;
  virtual bool Retirer(TObject* objet) = 0;
  virtual std::int32_t IndiceDe(TObject* objet) = 0;
};

class IServiceInterfaces : public virtual IService {
 public:
  VR_GUID("{F8BCB4C7-9BA5-4079-A002-0A0301413796}");
  virtual bool Ajouter(IInterface* i) = 0;
  virtual bool Retirer(IInterface* i) = 0;
};

// Notified by a service, without parameter, each time it is switched on or off.
extern TypeEventId EvenementActivationService;
// Notified by a service with the object its run produced.
extern TypeEventId EvenementExecutionService;

class TServiceSorvane : public TObjetAbonnant, public virtual IService {
  VR_CLASSE_DECLARER(TServiceSorvane, TObjetAbonnant)
  explicit TServiceSorvane(TVierge v) : TObjetAbonnant(v) {}
  TServiceSorvane(const String& nom, TStockageDonnees* stockage);
  // Switched off (which notifies), then frees the store when it owns it.
  ~TServiceSorvane() override;

  String GetNom() override { return Nom; }
  bool GetActif() override { return actif_; }
  void SetActif(bool actif) override;
  bool GetUneSeuleFois() override { return UneSeuleFois; }
  void SetUneSeuleFois(bool uneSeuleFois) override { UneSeuleFois = uneSeuleFois; }
  // Nothing when a run is under way. A run that raises leaves the service
  // ready to run again; the exception goes on to the caller.
  TObject* Executer() override;
  bool EnCours() const { return enCours_; }

  // The calling thread's data, or the process's.
  TObject* Donnees() { return Stockage ? Stockage->GetDonnees() : nullptr; }

  String Nom;
  bool UneSeuleFois = false;
  TStockageDonnees* Stockage = nullptr;

 protected:
  // The unit of work; answers the object to publish, or null.
  virtual TObject* Traiter() = 0;

 private:
  bool enCours_ = false;
  bool actif_ = false;
};

class TServiceObjets : public TServiceSorvane, public IServiceObjets {
  VR_CLASSE(TServiceObjets, TServiceSorvane)
  using TServiceSorvane::TServiceSorvane;
  bool Ajouter(TObject* objet) override;
  bool Retirer(TObject* objet) override;
  std::int32_t IndiceDe(TObject* objet) override;
  TListeObjetsUniques* Liste() { return static_cast<TListeObjetsUniques*>(Donnees()); }
};

class TServiceInterfaces : public TServiceSorvane, public IServiceInterfaces {
  VR_CLASSE_DECLARER(TServiceInterfaces, TServiceSorvane)
  explicit TServiceInterfaces(TVierge v) : TServiceSorvane(v) {}
  // Without a store: one list for the process, owned by the service.
  TServiceInterfaces(const String& nom, TStockageDonnees* stockage = nullptr);
  bool Ajouter(IInterface* i) override;
  bool Retirer(IInterface* i) override;
  TListeInterfaces* Liste() { return static_cast<TListeInterfaces*>(Donnees()); }
};

// The registry the loop runs: one list per kind (0, 1) and tier (0, 1, 2).
class TServicesApplication : public TClasseFinalisable {
  VR_CLASSE(TServicesApplication, TClasseFinalisable)
  // Moves the service to that kind and tier; true when it was not registered.
  static bool Enregistrer(IService* service, std::int32_t genre, std::int32_t niveau, bool activer);
  static bool Retirer(IService* service);
  // Runs the active services of the kind, tier by tier. A service that raises
  // keeps the others from nothing: the first exception goes on after all ran.
  static void Executer(std::int32_t genre);
  static void Arreter();
  static void Finaliser();
  static bool EstEnregistre(IService* service);

  // Runs kind 0 each time the loop finds its queue empty, and once more,
  // then stops every service, when the loop has ended.
  static void Brancher(TBoucleMessages& boucle);
};

// Class-level access to the one instance of a service. D gives
// static IService* GetService() (starting the service when needed) and
// static void Finaliser().
template <class D>
class TSingletonService : public TClasseFinalisable {
 public:
  TSingletonService() = default;
  explicit TSingletonService(TVierge v) : TClasseFinalisable(v) {}
  static bool GetActif() { return D::GetService()->GetActif(); }
  static void SetActif(bool actif) { D::GetService()->SetActif(actif); }
  static void SetUneSeuleFois(bool uneSeuleFois) { D::GetService()->SetUneSeuleFois(uneSeuleFois); }
  static TObject* Executer() { return D::GetService()->Executer(); }
  static void Abonner(TObject* abonne, const std::vector<TypeEventId>& ids) {
    if (auto* a = Supports<IAbonnant>(static_cast<IInterface*>(D::GetService()))) a->Abonner(abonne, ids);
  }
  static void Desabonner(TObject* abonne) {
    if (auto* a = Supports<IAbonnant>(static_cast<IInterface*>(D::GetService()))) a->Desabonner(abonne);
  }
};

template <class D>
class TSingletonServiceObjets : public TSingletonService<D> {
 public:
  TSingletonServiceObjets() = default;
  explicit TSingletonServiceObjets(TVierge v) : TSingletonService<D>(v) {}
  static bool Ajouter(TObject* objet) { return D::GetServiceObjets()->Ajouter(objet); }
  static bool Retirer(TObject* objet) { return D::GetServiceObjets()->Retirer(objet); }
  static std::int32_t IndiceDe(TObject* objet) { return D::GetServiceObjets()->IndiceDe(objet); }
};

template <class D>
class TSingletonServiceInterfaces : public TSingletonService<D> {
 public:
  TSingletonServiceInterfaces() = default;
  explicit TSingletonServiceInterfaces(TVierge v) : TSingletonService<D>(v) {}
  static bool Ajouter(IInterface* i) { return D::GetServiceInterfaces()->Ajouter(i); }
  static bool Retirer(IInterface* i) { return D::GetServiceInterfaces()->Retirer(i); }
};

// The one service of a singleton class: made on first use, from any thread,
// and taken back at finalisation. The service is published before it is
// registered, so that a registration which reaches the singleton finds it.
template <class S>
class TInstanceService {
 public:
  S* Actuelle() const { return instance_.load(std::memory_order_acquire); }

  template <class FCreer, class FEnregistrer>
  S* Obtenir(FCreer&& creer, FEnregistrer&& enregistrer) {
    if (S* s = Actuelle()) return s;
    std::lock_guard<std::mutex> garde(verrou_);
    if (S* s = instance_.load()) return s;
    S* s = creer();
    instance_.store(s, std::memory_order_release);
    enregistrer(s);
    return s;
  }

  S* Retirer() {
    std::lock_guard<std::mutex> garde(verrou_);
    return instance_.exchange(nullptr);
  }

 private:
  std::mutex verrou_;
  std::atomic<S*> instance_{nullptr};
};

// Module start and exit of the services.
void InitialiserServicesApplication();
