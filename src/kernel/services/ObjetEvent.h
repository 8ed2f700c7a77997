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

class TObjetAbonnant;

// The lifetime rule of subscriptions, kept by every publisher and subscriber
// of this file: a publisher that is freed tells each of its subscribers that
// keeps track of its publishers (TObjetAbonne, TObjetEvent and their
// descendants) to forget it, and such a subscriber, when freed, leaves every
// publisher it still follows. So neither ever calls the other once it is
// gone, whichever goes first. A subscriber of another kind must still leave
// its publishers itself before it is freed.
class TSuiviEmetteurs {
 public:
  virtual ~TSuiviEmetteurs() = default;
  // The publishers this subscriber follows, in subscription order.
  const std::vector<TObjetAbonnant*>& Emetteurs() const { return emetteurs_; }
  // Told by a publisher that is being freed, before it goes; the publisher
  // must not be used any more. Forgets it here; descendants may do more.
  virtual void EmetteurDetruit(TObjetAbonnant* emetteur) { OublierEmetteur(emetteur); }

  void NoterEmetteur(TObjetAbonnant* emetteur);
  void OublierEmetteur(TObjetAbonnant* emetteur);

 protected:
  // Leaves every publisher still followed; the destructors of the subscribers
  // call it with themselves.
  void QuitterEmetteurs(TObject* soi);

 private:
  std::vector<TObjetAbonnant*> emetteurs_;
};

class TObjetAbonnant : public TObjetInterfacable, public IAbonnant {
  VR_CLASSE(TObjetAbonnant, TObjetInterfacable)
  explicit TObjetAbonnant(IInterface* controleur = nullptr) : TObjetInterfacable(controleur) {}
  // Tells the subscribers that keep track of their publishers (see
  // TSuiviEmetteurs) that it goes.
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
  // An event that none of the subscribers follows, as the last round found,
  // until the subscriptions change: a table notifies each record it reads,
  // and mostly to no one.
  bool sansAbonneConnu_ = false;
  TypeEventId sansAbonne_ = 0;
};

class TObjetAbonne : public TObjetInterfacable, public IAbonne, public TSuiviEmetteurs {
  VR_CLASSE(TObjetAbonne, TObjetInterfacable)
  explicit TObjetAbonne(IInterface* controleur = nullptr) : TObjetInterfacable(controleur) {}
  // Leaves every publisher it still follows.
  ~TObjetAbonne() override;

  void SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) override;
  void SeDesabonner(IAbonnant* emetteur) override;
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
};

// Both publishes and subscribes.
class TObjetEvent : public TObjetAbonnant, public IAbonne, public TSuiviEmetteurs {
  VR_CLASSE(TObjetEvent, TObjetAbonnant)
  explicit TObjetEvent(IInterface* controleur = nullptr) : TObjetAbonnant(controleur) {}
  // Leaves every publisher it still follows, then tells its own subscribers.
  ~TObjetEvent() override;

  void SAbonnerA(IAbonnant* emetteur, const std::vector<TypeEventId>& ids) override;
  void SeDesabonner(IAbonnant* emetteur) override;
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
};
