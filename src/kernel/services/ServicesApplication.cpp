/*
 * Runs background services from the message loop. Each service does its work in Traiter, wrapped
 * by Executer, which cleans the store first and publishes a non-null result to subscribers; the
 * object and interface services work on a list taken from that store. The registry holds pointers
 * to services by kind and tier without owning them, and Brancher ties kind 0 to the loop's idle
 * and end hooks. The lists are made on first need and dropped by Finaliser.
 */
#include "kernel/services/ServicesApplication.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

#include "platform/loop/BoucleMessages.h"

VR_CLASSE_IMPL(TServiceSorvane, VR_INTERFACE(TServiceSorvane, IService))
VR_CLASSE_IMPL(TServiceObjets, VR_INTERFACE(TServiceObjets, IServiceObjets))
VR_CLASSE_IMPL(TServiceInterfaces, VR_INTERFACE(TServiceInterfaces, IServiceInterfaces))
VR_CLASSE_IMPL(TServicesApplication)

TypeEventId EvenementActivationService = 0;
TypeEventId EvenementExecutionService = 0;

void InitialiserServicesApplication() {
  EvenementActivationService = TObjetAbonnant::NouvelEventId();
  EvenementExecutionService = TObjetAbonnant::NouvelEventId();
}

// --- services

TServiceSorvane::TServiceSorvane(const String& nom, TStockageDonnees* stockage) : Nom(nom), Stockage(stockage) {}

TServiceSorvane::~TServiceSorvane() {
  SetActif(false);
  if (Stockage && Stockage->Proprietaire == this) delete Stockage;
  Stockage = nullptr;
}

void TServiceSorvane::SetActif(bool actif) {
  if (actif == actif_) return;
  actif_ = actif;
  // actif_ is already changed here, so a subscriber that asks GetActif gets the new state.
  Notifier(EvenementActivationService, nullptr);
}

TObject* TServiceSorvane::Executer() {
  // A nested call, from Traiter or from a subscriber notified below, gets null instead of a second
  // pass.
  if (enCours_) return nullptr;
  enCours_ = true;
  TObject* resultat = nullptr;
  try {
    if (Stockage) Stockage->Nettoyer();
    resultat = Traiter();
  } catch (...) {
    // Left marked as running, the service would never run again (and the
    // collector would let memory grow for good).
    enCours_ = false;
    throw;
  }
  if (resultat) Notifier(EvenementExecutionService, resultat);
  enCours_ = false;
  // Reached only when the run did not raise: a one-shot service that raised is not switched off
  // here and can run again.
  if (UneSeuleFois) SetActif(false);
  return resultat;
}

bool TServiceObjets::Ajouter(TObject* objet) {
  TListeObjetsUniques* l = Liste();
  return l && l->Ajouter(objet);
}

bool TServiceObjets::Retirer(TObject* objet) {
  TListeObjetsUniques* l = Liste();
  return l && l->Retirer(objet);
}

std::int32_t TServiceObjets::IndiceDe(TObject* objet) {
  TListeObjetsUniques* l = Liste();
  return l ? l->IndiceDe(objet) : -1;
}

TServiceInterfaces::TServiceInterfaces(const String& nom, TStockageDonnees* stockage)
    : TServiceSorvane(nom, stockage) {
  if (!Stockage) {
    Stockage = new TStockageInterfaces();
    // This mark is what makes ~TServiceSorvane free the store.
    Stockage->Proprietaire = this;
  }
}

bool TServiceInterfaces::Ajouter(IInterface* i) {
  TListeInterfaces* l = Liste();
  return l && l->Ajouter(i);
}

bool TServiceInterfaces::Retirer(IInterface* i) {
  TListeInterfaces* l = Liste();
  return l && l->Retirer(i);
}

// --- registry

namespace {

using TListes = std::array<std::array<std::vector<IService*>, 3>, 2>;
std::unique_ptr<TListes> g_listes;

TListes& Listes() {
  if (!g_listes) {
    g_listes = std::make_unique<TListes>();
    TClasseFinalisable::Enregistrer<TServicesApplication>();
  }
  return *g_listes;
}

}  // namespace

bool TServicesApplication::Enregistrer(IService* service, std::int32_t genre, std::int32_t niveau, bool activer) {
  if (!service || genre < 0 || genre > 1 || niveau < 0 || niveau > 2) return false;
  Listes();
  // Removal first keeps a service in one list at most. A service at kind 0, tier 2 registered
  // again at kind 0, tier 1 goes to the end of that list, and the answer is false.
  const bool nouveau = !Retirer(service);
  (*g_listes)[std::size_t(genre)][std::size_t(niveau)].push_back(service);
  if (activer) service->SetActif(true);
  return nouveau;
}

bool TServicesApplication::Retirer(IService* service) {
  if (!g_listes) return false;
  bool retire = false;
  for (auto& genre : *g_listes)
    for (auto& liste : genre) {
      auto it = std::find(liste.begin(), liste.end(), service);
      if (it != liste.end()) {
        liste.erase(it);
        retire = true;
        break;
      }
    }
  return retire;
}

bool TServicesApplication::EstEnregistre(IService* service) {
  if (!g_listes) return false;
  for (auto& genre : *g_listes)
    for (auto& liste : genre)
      if (std::find(liste.begin(), liste.end(), service) != liste.end()) return true;
  return false;
}

void TServicesApplication::Executer(std::int32_t genre) {
  if (genre < 0 || genre > 1) return;
  Listes();
  std::exception_ptr premiere;
  // The copy is taken as each tier begins: a service registered by tier 0 into tier 1 can still
  // run in this pass, one added to the current tier waits for the next.
  for (std::size_t niveau = 0; niveau < 3; ++niveau) {
    // A service may register or remove services while it runs: walk a copy
    // and skip those that left meanwhile.
    const std::vector<IService*> services = (*g_listes)[std::size_t(genre)][niveau];
    for (IService* s : services) {
      // A service that ran may have called Finaliser, which leaves no lists to read.
      if (!g_listes) return;
      const auto& actuelle = (*g_listes)[std::size_t(genre)][niveau];
      if (std::find(actuelle.begin(), actuelle.end(), s) == actuelle.end()) continue;
      try {
        if (s->GetActif()) s->Executer();
      } catch (...) {
        if (!premiere) premiere = std::current_exception();
      }
    }
  }
  if (premiere) std::rethrow_exception(premiere);
}

// Services stay registered, only switched off; each list is copied because a subscriber told by
// SetActif may change it.
void TServicesApplication::Arreter() {
  Listes();
  for (auto& genre : *g_listes)
    for (auto& liste : genre)
      for (IService* s : std::vector<IService*>(liste)) s->SetActif(false);
}

void TServicesApplication::Finaliser() { g_listes.reset(); }

void TServicesApplication::Brancher(TBoucleMessages& boucle) {
  boucle.DefinirTraitementInactif([] { Executer(0); });
  boucle.DefinirTraitementFin([] {
    try {
      Executer(0);
    } catch (...) {
      // Services are stopped even when the last run raises, before the exception goes on.
      Arreter();
      throw;
    }
    Arreter();
  });
}
