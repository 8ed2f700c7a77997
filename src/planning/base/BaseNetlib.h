#pragma once
// The server's persistent base and the interlocutors through which its
// orders run.
//
// The server's base owns one interlocutor of the type it was given: made
// with the base, it is the default interlocutor of the orders built without
// one, so an order that names no peer runs as that interlocutor decides:
// sent as a request when the server object it was given carries orders
// (IInterlocuteurReseau), run here otherwise. The base takes its
// interlocutor out of its type and frees it when the base goes, so that no
// default interlocutor outlives the base it carries.
#include <cstdint>

#include "network/objects/BaseReseau.h"
#include "network/objects/Interlocuteur.h"

class TTableNetlib : public TTablePersistante {
  VR_CLASSE(TTableNetlib, TTablePersistante)
  using TTablePersistante::TTablePersistante;
};

class TBaseNetlib : public TBasePersistante {
  VR_CLASSE(TBaseNetlib, TBasePersistante)
  // Its path is that of network base 0's control file (empty without one).
  explicit TBaseNetlib(const String& nom);

  String Chemin;
};

// The kinds of peers: one 32-bit value given at construction, 0 when the
// registry of types makes the type.
class TTypeInterlocuteurBase : public TTypeInterlocuteur {
  VR_CLASSE(TTypeInterlocuteurBase, TTypeInterlocuteur)
  explicit TTypeInterlocuteurBase(std::int32_t valeur = 0) : Valeur(valeur) {}

  std::int32_t Valeur = 0;
};

// The persistence of the planning base.
class TTypeInterlocuteurPersistanceVR : public TTypeInterlocuteurBase {
  VR_CLASSE(TTypeInterlocuteurPersistanceVR, TTypeInterlocuteurBase)
  using TTypeInterlocuteurBase::TTypeInterlocuteurBase;
};

// The controller.
class TTypeInterlocuteurControleurVR : public TTypeInterlocuteurBase {
  VR_CLASSE(TTypeInterlocuteurControleurVR, TTypeInterlocuteurBase)
  using TTypeInterlocuteurBase::TTypeInterlocuteurBase;
};

// The clients.
class TTypeInterlocuteurClientsVR : public TTypeInterlocuteurBase {
  VR_CLASSE(TTypeInterlocuteurClientsVR, TTypeInterlocuteurBase)
  using TTypeInterlocuteurBase::TTypeInterlocuteurBase;
};

class TInterlocuteurBase : public TInterlocuteurReseau {
  VR_CLASSE(TInterlocuteurBase, TInterlocuteurReseau)
  // Orders sent as requests when the server carries orders, run here
  // otherwise (no server included).
  TInterlocuteurBase(TTypeInterlocuteur* type, TBaseNetlib* base, TObject* serveur);

  // Not owned.
  TBaseNetlib* Base = nullptr;
};

class TBaseVR : public TBaseNetlib {
  VR_CLASSE(TBaseVR, TBaseNetlib)
  // The base "Base VR": the type of that class name is declared on it and
  // its interlocutor, over the server, becomes the default base
  // interlocutor. A name that no registered type class bears makes a base
  // without interlocutor.
  TBaseVR(const String& nomTypeInterlocuteur, TObject* serveur);
  ~TBaseVR() override;

  // Owned by its type while it is registered; null without a type.
  TInterlocuteurBase* Interlocuteur() const { return interlocuteur_; }

 private:
  TTypeInterlocuteur* type_ = nullptr;
  String nomType_;
  TInterlocuteurBase* interlocuteur_ = nullptr;
};

inline constexpr const char* kNomBaseVR = "Base VR";

// Module start: the classes registered by name.
void InitialiserBaseNetlib();
void InitialiserSupBaseVR();
