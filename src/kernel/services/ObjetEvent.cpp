#include "kernel/services/ObjetEvent.h"

#include <atomic>

VR_CLASSE_IMPL(TObjetAbonnant, VR_INTERFACE(TObjetAbonnant, IAbonnant))
VR_CLASSE_IMPL(TObjetAbonne, VR_INTERFACE(TObjetAbonne, IAbonne))
VR_CLASSE_IMPL(TObjetEvent, VR_INTERFACE(TObjetEvent, IAbonne))

namespace {
std::atomic<TypeEventId> g_dernierEventId{0};
}

const TypeListeEventId& ListeTousEvenements() {
  static const TypeListeEventId tous = TypeListeEventId::DepuisId(-1);
  return tous;
}

TObjetAbonnant::~TObjetAbonnant() = default;

TypeEventId TObjetAbonnant::NouvelEventId() { return ++g_dernierEventId; }
TypeEventId TObjetAbonnant::DernierEventId() { return g_dernierEventId.load(); }

void TObjetAbonnant::Abonner(TObject* abonne, const std::vector<TypeEventId>& ids) {
  TypeListeEventId nouvelle{ids};
  if (!abonnes_) abonnes_ = std::make_unique<TAssociationObjetTypeListeEventId>();
  const TypeListeEventId actuelle = abonnes_->Valeur(abonne);
  // Compared element by element: "every event" is the list of -1 alone.
  if (actuelle.Ids == ListeTousEvenements().Ids)
    abonnes_->Associer(abonne, nouvelle);
  else
    abonnes_->Associer(abonne, TypeListeEventId::Union(actuelle, nouvelle));
}

void TObjetAbonnant::Desabonner(TObject* abonne) {
  if (abonnes_) abonnes_->Associer(abonne, TypeListeEventId{});
}

TypeListeEventId TObjetAbonnant::ListeDe(TObject* abonne) const {
  return abonnes_ ? abonnes_->Valeur(abonne) : TypeListeEventId{};
}

void TObjetAbonnant::Notifier(TypeEventId id, TObject* parametre) {
  if (!abonnes_ || abonnes_->Nombre() == 0) return;
  // The round walks a copy taken in key order, so that a subscriber may
  // subscribe or unsubscribe (itself or another) from inside it; one that
  // left meanwhile is no longer called, one that joined waits for the next round.
  std::vector<TObject*> interesses;
  TObject* abonne = nullptr;
  TypeListeEventId liste;
  for (bool encore = abonnes_->PremiereEntree(abonne, liste); encore;
       encore = abonnes_->EntreeSuivante(abonne, liste))
    if (TypeListeEventId::Contient(liste, id) || liste.Ids == ListeTousEvenements().Ids)
      interesses.push_back(abonne);
  for (TObject* a : interesses) {
    if (!abonnes_->Existe(a)) continue;
    IAbonne* recepteur = Supports<IAbonne>(a);
    if (!recepteur) continue;
    if (!recepteur->RecevoirEvenement(this, id, parametre)) return;
  }
}

void TObjetAbonne::SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) {
  if (emetteur) emetteur->Abonner(this, ids);
}
void TObjetAbonne::SeDesabonner(IAbonnant* emetteur) {
  if (emetteur) emetteur->Desabonner(this);
}
bool TObjetAbonne::RecevoirEvenement(TObject*, TypeEventId, TObject*) { return true; }

void TObjetEvent::SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) {
  if (emetteur) emetteur->Abonner(this, ids);
}
void TObjetEvent::SeDesabonner(IAbonnant* emetteur) {
  if (emetteur) emetteur->Desabonner(this);
}
bool TObjetEvent::RecevoirEvenement(TObject*, TypeEventId, TObject*) { return true; }
