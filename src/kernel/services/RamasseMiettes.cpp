/*
 * Deletes temporary objects in batches: they pile up in the calling thread's list, and a run of
 * the service empties that list. The store and the service are made together on first use, and
 * Finaliser takes both down once at most one thread entry remains.
 */
#include "kernel/services/RamasseMiettes.h"

#include <atomic>
#include <mutex>

#include "kernel/services/Collectable.h"

VR_CLASSE_IMPL(TStockageObjetsADetruireParThread)
VR_CLASSE_IMPL(TServiceRamasseMiettes)
VR_CLASSE_IMPL(TSingletonRamasseMiettes)

namespace {

TInstanceService<TServiceRamasseMiettes> g_service;
TStockageObjetsADetruireParThread* g_stockage = nullptr;

}  // namespace

bool TServiceRamasseMiettes::Ajouter(TObject* objet) {
  if (ICollectable* c = Supports<ICollectable>(objet)) c->SetCollecteActive(false);
  return TServiceObjets::Ajouter(objet);
}

TObject* TServiceRamasseMiettes::Traiter() {
  TListeObjetsUniques* liste = Liste();
  if (!liste) return nullptr;
  // Off the list before the delete, so the object's own destructor finds nothing to take back.
  while (TObject* objet = liste->ExtraireDernier()) {
    // Set before the delete because ~TObjetTemporaire runs after the destructors of derived
    // classes, too late for them to read it.
    if (auto* t = dynamic_cast<TObjetTemporaire*>(objet)) t->EnDestruction = true;
    delete objet;
  }
  return nullptr;
}

void TSingletonRamasseMiettes::Demarrer() { GetServiceObjets(); }

IService* TSingletonRamasseMiettes::GetService() { return GetServiceObjets(); }

IServiceObjets* TSingletonRamasseMiettes::GetServiceObjets() {
  return g_service.Obtenir(
      [] {
        // Set before the service is published, so a thread that sees the service also sees its
        // store.
        g_stockage = new TStockageObjetsADetruireParThread();
        return new TServiceRamasseMiettes(kNom, g_stockage);
      },
      [](TServiceRamasseMiettes* service) {
        TServicesApplication::Enregistrer(service, 0, 1, true);
        TClasseFinalisable::Enregistrer<TSingletonRamasseMiettes>();
      });
}

bool TSingletonRamasseMiettes::EstDemarre() { return g_service.Actuelle() != nullptr; }

bool TSingletonRamasseMiettes::RetirerSiDemarre(TObject* objet) {
  TServiceRamasseMiettes* s = g_service.Actuelle();
  return s && s->Retirer(objet);
}

TStockageObjetsADetruireParThread* TSingletonRamasseMiettes::Stockage() {
  return EstDemarre() ? g_stockage : nullptr;
}

void TSingletonRamasseMiettes::Finaliser() {
  TServiceRamasseMiettes* s = g_service.Actuelle();
  if (!s) return;
  s->Executer();
  // The entries of threads still running keep the collector for a later round.
  if (g_stockage->NombreEntrees() > 1) {
    TClasseFinalisable::Enregistrer<TSingletonRamasseMiettes>();
    return;
  }
  TServicesApplication::Retirer(s);
  // Unpublished before the deletes, so a temporary object destroyed by them finds no collector to
  // call.
  g_service.Retirer();
  TStockageObjetsADetruireParThread* stockage = g_stockage;
  g_stockage = nullptr;
  // The service goes first: its destructor still reads the store's Proprietaire.
  delete s;
  delete stockage;
}

TypeEventId EventAvantEcriture = 0;
TypeEventId EventApresEcriture = 0;
TypeEventId EventAvantSuppression = 0;
TypeEventId EventApresSuppression = 0;

void InitialiserRamasseMiettes() {
  // With the counter at 2, these four become 3, 4, 5 and 6.
  EventAvantEcriture = TObjetAbonnant::NouvelEventId();
  EventApresEcriture = TObjetAbonnant::NouvelEventId();
  EventAvantSuppression = TObjetAbonnant::NouvelEventId();
  EventApresSuppression = TObjetAbonnant::NouvelEventId();
  TSingletonRamasseMiettes::Demarrer();
  TSingletonCollectables::Demarrer();
}
