#pragma once
// Collectable objects: containers that release, at each empty queue, what
// they made during the last turn.
#include <cstdint>
#include <functional>
#include <memory>

#include "kernel/services/ServicesApplication.h"
#include "kernel/traces/Traceur.h"
#include "kernel/containers/ListeEventId.h"

// A set in one byte.
using TypeOptionsCollecte = std::uint8_t;
inline constexpr TypeOptionsCollecte OC_Globale = 1u << 0;
inline constexpr TypeOptionsCollecte OC_AvecDestruction = 1u << 1;
inline constexpr TypeOptionsCollecte OC_AvecTrace = 1u << 2;
inline constexpr TypeOptionsCollecte OC_AvecMessage = 1u << 3;

class ICollectable : public virtual IInterface {
 public:
  VR_GUID("{1EE055C0-D5B4-48C8-897A-B737F2B99A5B}");
  virtual TypeOptionsCollecte GetOptions() = 0;
  virtual void SetOptions(TypeOptionsCollecte options) = 0;
  virtual bool GetCollecteActive() = 0;
  virtual void SetCollecteActive(bool active) = 0;
  virtual void AjouterOptions(TypeOptionsCollecte options) = 0;
  virtual void RetirerOptions(TypeOptionsCollecte options) = 0;
  // The errors of the pass are gathered into resultat (null when none): an
  // error object of the results module.
  virtual void Collecter(TypeOptionsCollecte options, TObject*& resultat) = 0;
};

// Gathers the error of one step (null: nothing) into the pass's result under
// the pass's context: the result becomes an error named after the context on
// the first error, and each step's error one of its children. The results
// module puts its gathering routine here at its start; until then the first
// error stands for the pass.
using TRassembleurErreurs = void (*)(TObject* erreur, TObject*& resultat, const String& contexte);
void DefinirRassembleurErreurs(TRassembleurErreurs rassembleur);
void RassemblerErreur(TObject* erreur, TObject*& resultat, const String& contexte);

// A list of child collectables, owning them or not, that passes a collection
// down to them.
class TCustomCollectable : public TListeObjetsInterfacable, public ITracable, public ICollectable {
  VR_CLASSE_DECLARER(TCustomCollectable, TListeObjetsInterfacable)
  explicit TCustomCollectable(TVierge v) : TListeObjetsInterfacable(v) {}
  explicit TCustomCollectable(bool possedeObjets = true, IInterface* controleur = nullptr)
      : TListeObjetsInterfacable(possedeObjets, controleur) {}
  ~TCustomCollectable() override;

  // ITracable: the switch lives in a traceable object made on first use.
  bool GetTraceActive() override;
  void SetTraceActive(bool actif) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;

  TypeOptionsCollecte GetOptions() override { return Options; }
  void SetOptions(TypeOptionsCollecte options) override { Options = options; }
  bool GetCollecteActive() override { return CollecteActive; }
  void SetCollecteActive(bool active) override;
  void AjouterOptions(TypeOptionsCollecte options) override;
  void RetirerOptions(TypeOptionsCollecte options) override;
  // Nothing when switched off or when the options share nothing; else every
  // child collects with the shared options and its errors are gathered.
  void Collecter(TypeOptionsCollecte options, TObject*& resultat) override;

  bool CollecteActive = true;
  TypeOptionsCollecte Options = OC_Globale | OC_AvecTrace | OC_AvecMessage;
  std::function<void(ICollectable* collectable)> SurChangementCollecte;
  std::function<void(ICollectable* collectable, TObject* resultat)> SurErreursCollecte;

 private:
  TCustomTracable* Trace();
  std::unique_ptr<TCustomTracable> trace_;
};

class TChaineCollectable : public TClasseNonInstanciable {
  VR_CLASSE(TChaineCollectable, TClasseNonInstanciable)
  // The name of the option of that bit number (0 to 3), "Inconnu" otherwise.
  static String OptionCollecteEnChaine(std::int32_t option);
  // Runs of consecutive members, "first..last" for several, joined by ","
  // and enclosed in "[" and "]".
  static String OptionsCollecteEnChaine(TypeOptionsCollecte options);
};

// The calling thread's list of registered collectables.
class TStockageCollectablesParThread : public TStockageInterfacesParThread {
  VR_CLASSE_DECLARER(TStockageCollectablesParThread, TStockageInterfacesParThread)
  explicit TStockageCollectablesParThread(TVierge v) : TStockageInterfacesParThread(v) {}
  TStockageCollectablesParThread() = default;
};

// Runs a collection over the registered collectables at each empty queue.
class TServiceCollectables : public TServiceInterfaces, public ICollectable {
  VR_CLASSE_DECLARER(TServiceCollectables, TServiceInterfaces)
  explicit TServiceCollectables(TVierge v) : TServiceInterfaces(v) {}
  TServiceCollectables(const String& nom, TStockageDonnees* stockage);
  ~TServiceCollectables() override;

  // Only collectables are registered.
  bool Ajouter(IInterface* i) override;

  TypeOptionsCollecte GetOptions() override { return Reglages()->Options; }
  void SetOptions(TypeOptionsCollecte options) override { Reglages()->Options = options; }
  bool GetCollecteActive() override { return GetActif(); }
  void SetCollecteActive(bool active) override { SetActif(active); }
  // Passed to every registered collectable; the service's own do not change.
  void AjouterOptions(TypeOptionsCollecte options) override;
  void RetirerOptions(TypeOptionsCollecte options) override;
  void Collecter(TypeOptionsCollecte options, TObject*& resultat) override;

 protected:
  TObject* Traiter() override;

 private:
  TCustomCollectable* Reglages();
  std::unique_ptr<TCustomCollectable> reglages_;
};

class TSingletonCollectables : public TSingletonServiceInterfaces<TSingletonCollectables> {
  VR_CLASSE(TSingletonCollectables, TSingletonServiceInterfaces<TSingletonCollectables>)
  static constexpr const char* kNom = "TSingletonCollectables";
  // Makes the service once and registers it: kind 0, tier 2, active.
  static void Demarrer();
  static IService* GetService();
  static IServiceInterfaces* GetServiceInterfaces();
  static void Finaliser();
  static TServiceCollectables* Service();
};

// The events a table of the record store notifies, handed out at the start of
// the collector's module.
extern TypeEventId EventAvantEcriture;
extern TypeEventId EventApresEcriture;
extern TypeEventId EventAvantSuppression;
extern TypeEventId EventApresSuppression;
