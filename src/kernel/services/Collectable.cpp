/*
 * Runs a collection pass over containers and registered collectables and merges the errors that
 * come back into one result. A container passes its children the options it shares with the caller
 * and reports the merged errors through a callback; the service walks a copy of its list. Both
 * hand each step's error to RassemblerErreur, which relies on the function installed by
 * DefinirRassembleurErreurs. TSingletonCollectables makes the service on demand, registers it and
 * takes it down.
 */
#include "kernel/services/Collectable.h"
#include "kernel/values/TexteEnsemble.h"

#include <atomic>
#include <mutex>

VR_CLASSE_IMPL(TCustomCollectable, VR_INTERFACE(TCustomCollectable, ITracable),
               VR_INTERFACE(TCustomCollectable, ICollectable))
VR_CLASSE_IMPL(TChaineCollectable)
VR_CLASSE_IMPL(TStockageCollectablesParThread)
VR_CLASSE_IMPL(TServiceCollectables, VR_INTERFACE(TServiceCollectables, ICollectable))
VR_CLASSE_IMPL(TSingletonCollectables)

// --- gathering of errors

namespace {
// Atomic, so the function can be installed on one thread while another is gathering; null means
// that none is installed.
std::atomic<TRassembleurErreurs> g_rassembleur{nullptr};
}

void DefinirRassembleurErreurs(TRassembleurErreurs rassembleur) { g_rassembleur.store(rassembleur); }

void RassemblerErreur(TObject* erreur, TObject*& resultat, const String& contexte) {
  if (!erreur) return;
  // Loaded once, so the pointer tested is the pointer called even if it is replaced in between.
  if (TRassembleurErreurs r = g_rassembleur.load()) {
    r(erreur, resultat, contexte);
    return;
  }
  // With no gatherer installed, the first error becomes the result and a later one does not
  // replace it.
  if (!resultat) resultat = erreur;
}

// --- collectable containers

TCustomCollectable::~TCustomCollectable() = default;

TCustomTracable* TCustomCollectable::Trace() {
  if (!trace_) trace_ = std::make_unique<TCustomTracable>(static_cast<IInterface*>(this));
  return trace_.get();
}

bool TCustomCollectable::GetTraceActive() { return Trace()->TraceActive; }
void TCustomCollectable::SetTraceActive(bool actif) { Trace()->TraceActive = actif; }

String TCustomCollectable::TracerProprietes(TCustomTraceur* traceur) {
  return traceur->TracerValeur("CollecteActive", CollecteActive ? "True" : "False") +
         traceur->TracerValeur("Options", TChaineCollectable::OptionsCollecteEnChaine(Options));
}

String TCustomCollectable::TracerContenu(bool detail, TCustomTraceur* traceur) {
  String r;
  for (TObject* enfant : Elements()) r += TCustomTracable::TracerInstance(enfant, detail, traceur);
  return r;
}

String TCustomCollectable::Tracer(bool detail, TCustomTraceur* traceur) {
  return TracerBloc(this, this, detail, traceur);
}

String TCustomCollectable::TexteTrace() { return GetTraceActive() ? Tracer(false, nullptr) : String(); }

void TCustomCollectable::SetCollecteActive(bool active) {
  if (active == CollecteActive) return;
  CollecteActive = active;
  if (SurChangementCollecte) SurChangementCollecte(this);
}

void TCustomCollectable::AjouterOptions(TypeOptionsCollecte options) {
  Options = TypeOptionsCollecte(Options | options);
  for (TObject* enfant : Elements())
    if (ICollectable* c = Supports<ICollectable>(enfant)) c->AjouterOptions(options);
}

void TCustomCollectable::RetirerOptions(TypeOptionsCollecte options) {
  Options = TypeOptionsCollecte(Options & ~options);
  for (TObject* enfant : Elements())
    if (ICollectable* c = Supports<ICollectable>(enfant)) c->RetirerOptions(options);
}

void TCustomCollectable::Collecter(TypeOptionsCollecte options, TObject*& resultat) {
  // Bits 0 and 1 here and bits 1 and 2 in the request leave bit 1, and the children get that
  // alone. With nothing shared the pass is skipped and resultat is left untouched.
  const TypeOptionsCollecte communes = TypeOptionsCollecte(Options & options);
  if (!CollecteActive || communes == 0) return;
  // Copied, since a child's collection could alter the list.
  for (TObject* enfant : std::vector<TObject*>(Elements())) {
    ICollectable* c = Supports<ICollectable>(enfant);
    if (!c) continue;
    // Each child starts from null, so a nested container's callback test sees its own errors and
    // not those of an earlier sibling.
    TObject* erreur = nullptr;
    c->Collecter(communes, erreur);
    RassemblerErreur(erreur, resultat, "TCustomCollectable.Collecter");
  }
  // Tested after the loop, as an error does not end it: one callback covers what all the children
  // reported.
  if (resultat && SurErreursCollecte) SurErreursCollecte(this, resultat);
}

// --- texts

String TChaineCollectable::OptionCollecteEnChaine(std::int32_t option) {
  static const char* const kNoms[] = {"OC_Globale", "OC_AvecDestruction", "OC_AvecTrace", "OC_AvecMessage"};
  // Takes a bit position: 1 gives "OC_AvecDestruction", while 4 is past the table and gives
  // "Inconnu".
  return option >= 0 && option < 4 ? String(kNoms[option]) : String("Inconnu");
}

String TChaineCollectable::OptionsCollecteEnChaine(TypeOptionsCollecte options) {
  return EnsembleEnTexte(0, 7, [&](int bit) { return (options >> bit) & 1u; }, &OptionCollecteEnChaine);
}

// --- the collection service

TServiceCollectables::TServiceCollectables(const String& nom, TStockageDonnees* stockage)
    : TServiceInterfaces(nom, stockage) {
  // The service starts with this option alone.
  Reglages()->Options = OC_Globale;
}

TServiceCollectables::~TServiceCollectables() = default;

TCustomCollectable* TServiceCollectables::Reglages() {
  if (!reglages_) reglages_ = std::make_unique<TCustomCollectable>(false);
  return reglages_.get();
}

bool TServiceCollectables::Ajouter(IInterface* i) {
  // Refused before the base class sees it, so this route lets only collectables into the list.
  if (!Supports<ICollectable>(i)) return false;
  return TServiceInterfaces::Ajouter(i);
}

void TServiceCollectables::AjouterOptions(TypeOptionsCollecte options) {
  if (TListeInterfaces* l = Liste())
    for (IInterface* i : std::vector<IInterface*>(l->Elements()))
      if (ICollectable* c = Supports<ICollectable>(i)) c->AjouterOptions(options);
}

void TServiceCollectables::RetirerOptions(TypeOptionsCollecte options) {
  if (TListeInterfaces* l = Liste())
    for (IInterface* i : std::vector<IInterface*>(l->Elements()))
      if (ICollectable* c = Supports<ICollectable>(i)) c->RetirerOptions(options);
}

void TServiceCollectables::Collecter(TypeOptionsCollecte options, TObject*& resultat) {
  const TypeOptionsCollecte propres = GetOptions();
  if ((propres & options) == 0) return;
  TListeInterfaces* l = Liste();
  if (!l) return;
  // A collectable may register or leave while the pass runs.
  for (IInterface* i : std::vector<IInterface*>(l->Elements())) {
    // An entry that left since the copy was taken is skipped; one added meanwhile is not in the
    // copy.
    if (l->IndiceDe(i) < 0) continue;
    ICollectable* c = Supports<ICollectable>(i);
    if (!c) continue;
    TObject* erreur = nullptr;
    c->Collecter(propres, erreur);
    RassemblerErreur(erreur, resultat, "TServiceCollectables.Collecter");
  }
}

TObject* TServiceCollectables::Traiter() {
  TObject* resultat = nullptr;
  // The service's own options serve as the request, and null comes back when no collectable
  // reported an error.
  Collecter(GetOptions(), resultat);
  return resultat;
}

namespace {
TInstanceService<TServiceCollectables> g_collectables;
}  // namespace

void TSingletonCollectables::Demarrer() { Service(); }

IService* TSingletonCollectables::GetService() { return GetServiceInterfaces(); }

IServiceInterfaces* TSingletonCollectables::GetServiceInterfaces() { return Service(); }

TServiceCollectables* TSingletonCollectables::Service() {
  return g_collectables.Obtenir(
      [] {
        auto* stockage = new TStockageCollectablesParThread();
        auto* service = new TServiceCollectables(kNom, stockage);
        stockage->Proprietaire = service;
        return service;
      },
      [](TServiceCollectables* service) {
        // Tier 2 and active from the start, where the verification service has tier 0 and starts
        // inactive.
        TServicesApplication::Enregistrer(service, 0, 2, true);
        TClasseFinalisable::Enregistrer<TSingletonCollectables>();
      });
}

void TSingletonCollectables::Finaliser() {
  TServiceCollectables* s = g_collectables.Retirer();
  if (!s) return;
  // Unregistered before the delete, so the application's services keep no pointer to freed memory.
  TServicesApplication::Retirer(s);
  delete s;  // and with it its store
}
