#pragma once
// Publish and subscribe through integer events: a publisher keeps, for each
// subscriber, the identifiers it follows and calls the interested ones in turn
// with itself, the identifier and one parameter; an answer False ends the round.
#include <memory>
#include <vector>

#include "kernel/objects/Objet.h"
#include "kernel/containers/Associations.h"
#include "kernel/containers/ListeEventId.h"

class IAbonnant : public virtual IInterface {
 public:
  VR_GUID("{2976B4CE-F0DA-4151-81AC-A00A6696ECA1}");
  virtual void Abonner(TObject* abonne, const std::vector<TypeEventId>& ids) = 0;
  virtual void Desabonner(TObject* abonne) = 0;
  virtual void Notifier(TypeEventId id, TObject* parametre) = 0;
};

class IAbonne : public virtual IInterface {
 public:
  VR_GUID("{08E95E7E-B296-47C2-8EA9-AFB8DAEB133F}");
  virtual void SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) = 0;
  virtual void SeDesabonner(IAbonnant* emetteur) = 0;
  // True lets the round go on, False ends it.
  virtual bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) = 0;
};

// The list holding -1 alone: every event.
const TypeListeEventId& ListeTousEvenements();

class TObjetAbonnant : public TObjetInterfacable, public IAbonnant {
  VR_CLASSE(TObjetAbonnant, TObjetInterfacable)
  explicit TObjetAbonnant(IInterface* controleur = nullptr) : TObjetInterfacable(controleur) {}
  // The subscribers are not told: each must unsubscribe before it is freed.
  ~TObjetAbonnant() override;

  // Hands out the next identifier of the process (1, 2, 3...); modules call
  // it at start-up, in module order.
  static TypeEventId NouvelEventId();
  static TypeEventId DernierEventId();

  void Abonner(TObject* abonne, const std::vector<TypeEventId>& ids) override;
  void Desabonner(TObject* abonne) override;
  void Notifier(TypeEventId id, TObject* parametre) override;

  // The identifiers the subscriber follows (the empty list when it follows none).
  TypeListeEventId ListeDe(TObject* abonne) const;

 private:
  std::unique_ptr<TAssociationObjetTypeListeEventId> abonnes_;
};

class TObjetAbonne : public TObjetInterfacable, public IAbonne {
  VR_CLASSE(TObjetAbonne, TObjetInterfacable)
  explicit TObjetAbonne(IInterface* controleur = nullptr) : TObjetInterfacable(controleur) {}

  void SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) override;
  void SeDesabonner(IAbonnant* emetteur) override;
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
};

// Both publishes and subscribes.
class TObjetEvent : public TObjetAbonnant, public IAbonne {
  VR_CLASSE(TObjetEvent, TObjetAbonnant)
  explicit TObjetEvent(IInterface* controleur = nullptr) : TObjetAbonnant(controleur) {}

  void SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) override;
  void SeDesabonner(IAbonnant* emetteur) override;
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
};
