#include "kernel/services/ObjetEvent.h"

#include <algorithm>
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

void TSuiviEmetteurs::NoterEmetteur(TObjetAbonnant* emetteur) {
  if (std::find(emetteurs_.begin(), emetteurs_.end(), emetteur) == emetteurs_.end()) emetteurs_.push_back(emetteur);
}

void TSuiviEmetteurs::OublierEmetteur(TObjetAbonnant* emetteur) {
  emetteurs_.erase(std::remove(emetteurs_.begin(), emetteurs_.end(), emetteur), emetteurs_.end());
}

void TSuiviEmetteurs::QuitterEmetteurs(TObject* soi) {
  // Taken out first: each departure forgets its publisher here again.
  std::vector<TObjetAbonnant*> emetteurs;
  emetteurs.swap(emetteurs_);
  for (TObjetAbonnant* e : emetteurs) e->Desabonner(soi);
}

TObjetAbonnant::~TObjetAbonnant() {
  if (!abonnes_) return;
  // A copy: a subscriber told may leave other publishers, or this one.
  std::vector<TObject*> abonnes;
  TObject* abonne = nullptr;
  TypeListeEventId liste;
  for (bool encore = abonnes_->PremiereEntree(abonne, liste); encore; encore = abonnes_->EntreeSuivante(abonne, liste))
    abonnes.push_back(abonne);
  for (TObject* a : abonnes)
    if (abonnes_->Existe(a))
      if (auto* suivi = dynamic_cast<TSuiviEmetteurs*>(a)) suivi->EmetteurDetruit(this);
}

TypeEventId TObjetAbonnant::NouvelEventId() { return ++g_dernierEventId; }
TypeEventId TObjetAbonnant::DernierEventId() { return g_dernierEventId.load(); }

void TObjetAbonnant::Abonner(TObject* abonne, const std::vector<TypeEventId>& ids) {
  if (auto* suivi = dynamic_cast<TSuiviEmetteurs*>(abonne)) suivi->NoterEmetteur(this);
  sansAbonneConnu_ = false;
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
  if (auto* suivi = dynamic_cast<TSuiviEmetteurs*>(abonne)) suivi->OublierEmetteur(this);
  sansAbonneConnu_ = false;
  if (abonnes_) abonnes_->Associer(abonne, TypeListeEventId{});
}

TypeListeEventId TObjetAbonnant::ListeDe(TObject* abonne) const {
  return abonnes_ ? abonnes_->Valeur(abonne) : TypeListeEventId{};
}

void TObjetAbonnant::Notifier(TypeEventId id, TObject* parametre) {
  if (!abonnes_ || abonnes_->Nombre() == 0 || (sansAbonneConnu_ && sansAbonne_ == id)) return;
  // The round walks a copy taken in key order, so that a subscriber may
  // subscribe or unsubscribe (itself or another) from inside it; one that
  // left meanwhile is no longer called, one that joined waits for the next round.
  // The lists are read where they lie: a notification per record read must
  // not copy every subscriber's list.
  // The first few interested stay on the stack: a sender has a subscriber
  // or two, and a notification per record read must not allocate either.
  constexpr std::size_t kSurPile = 8;
  TObject* premiers[kSurPile];
  std::size_t nombre = 0;
  std::vector<TObject*> suivants;
  const TypeListeEventId& tous = ListeTousEvenements();
  abonnes_->Parcourir(
      [&](TObject* abonne, const TypeListeEventId& liste, void*) {
        if (TypeListeEventId::Contient(liste, id) || liste.Ids == tous.Ids) {
          if (nombre < kSurPile)
            premiers[nombre++] = abonne;
          else
            suivants.push_back(abonne);
        }
        return false;
      },
      nullptr);
  if (nombre == 0) {
    sansAbonneConnu_ = true;
    sansAbonne_ = id;
    return;
  }
  auto prevenir = [&](TObject* a) {
    if (!abonnes_->Existe(a)) return true;
    IAbonne* recepteur = Supports<IAbonne>(a);
    return !recepteur || recepteur->RecevoirEvenement(this, id, parametre);
  };
  for (std::size_t i = 0; i < nombre; ++i)
    if (!prevenir(premiers[i])) return;
  for (TObject* a : suivants)
    if (!prevenir(a)) return;
}

TObjetAbonne::~TObjetAbonne() { QuitterEmetteurs(this); }

void TObjetAbonne::SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) {
  if (emetteur) emetteur->Abonner(this, ids);
}
void TObjetAbonne::SeDesabonner(IAbonnant* emetteur) {
  if (emetteur) emetteur->Desabonner(this);
}
bool TObjetAbonne::RecevoirEvenement(TObject*, TypeEventId, TObject*) { return true; }

TObjetEvent::~TObjetEvent() { QuitterEmetteurs(this); }

void TObjetEvent::SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) {
  if (emetteur) emetteur->Abonner(this, ids);
}
void TObjetEvent::SeDesabonner(IAbonnant* emetteur) {
  if (emetteur) emetteur->Desabonner(this);
}
bool TObjetEvent::RecevoirEvenement(TObject*, TypeEventId, TObject*) { return true; }
