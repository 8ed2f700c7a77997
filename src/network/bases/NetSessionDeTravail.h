#pragma once
// The work session of a base: it marks that the base was changed since it
// was last written. It begins with the first change and ends once every
// file of the base has been written; each beginning and end is told to the
// base's subscribers, so that whoever shows unsaved changes knows.
//
// States: 1. inactive; 2. active. Debuter goes from 1 to 2 only when the
// class allows it (PeutDebuter); Terminer goes back to 1. Asking for the
// state already held does nothing and tells nobody.
#include "kernel/objects/Objet.h"
#include "kernel/services/ObjetEvent.h"

class TNetBase;

class ISessionDeTravail : public virtual IInterface {
 public:
  VR_GUID("{ABDCEADC-0EEF-4706-AD17-CE837023DE36}");
  virtual void DefinirBase(TNetBase* base) = 0;
  virtual void Terminer() = 0;
  virtual void Debuter() = 0;
  virtual bool EstActive() = 0;
};

class TNetSessionDeTravail : public TObjetInterfacable, public ISessionDeTravail {
  VR_CLASSE_DECLARER(TNetSessionDeTravail, TObjetInterfacable)
  // The base (not owned) tells the session's events to its subscribers.
  explicit TNetSessionDeTravail(TNetBase* base);

  void DefinirBase(TNetBase* base) override { base_ = base; }
  void Terminer() override;
  void Debuter() override;
  bool EstActive() override { return active_; }

  // Whether a session may begin; a plain session never does, the planning
  // base's sessions decide by their own rules.
  virtual bool PeutDebuter() { return false; }

 private:
  void Annoncer();

  TNetBase* base_ = nullptr;
  bool active_ = false;
};

// The session class a base makes its session from.
using TFabriqueSession = TNetSessionDeTravail* (*)(TNetBase* base);

// Notified through the base, with the session, at each beginning and end.
extern TypeEventId EvenementSessionDeTravail;

void InitialiserNetSessionDeTravail();
