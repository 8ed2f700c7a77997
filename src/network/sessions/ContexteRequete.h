#pragma once
// The request context: the few process-wide values that say which client
// request is being executed, whether it has been answered, which commands are
// in progress, whether record changes are broadcast at once or grouped, and
// which changes wait to be broadcast. Table routines reach the network through
// it without knowing the server component.
//
// One context is in force at a time. The process keeps one for its whole
// life; a test puts a fresh one in place (TContexteRequeteLocal) so that no
// state leaks from one test to the next.
//
// Invariants:
//  1. CodeRequeteCourante is 0 outside the execution of a client request.
//  2. RequeteRepondue is set at most once per request by an answer that was
//     sent; the request road answers with the result byte only when it is
//     still clear after the execution.
//  3. The queue holds changes only while ModeDiffusionGroupee is not 0, or
//     since a change made in mode 2 that no answer has flushed yet.
#include <cstdint>
#include <span>

#include "kernel/values/ShortString.h"
#include "network/sessions/FileModificationsEnAttente.h"
#include "network/sessions/PileCommandes.h"

// What the answers and broadcasts need of the data server.
class IServeurRequetes {
 public:
  virtual ~IServeurRequetes() = default;
  // Its TCP or its UDP communication is active.
  virtual bool ServeurActif() = 0;
  // Some client is connected, and may hold identifiers of records: a save
  // must then keep every record at its slot. An active server is taken to
  // have clients unless it knows better.
  virtual bool ClientsConnectes() { return ServeurActif(); }
  // CM_REPONDRE_REQUETE to the connection.
  virtual void EnvoyerReponseRequete(std::int32_t connexion, std::span<const std::uint8_t> reponse) = 0;
  // CM_ENVOYER_ORDRE_MODIF, then CM_ENVOYER_ORDRES_MODIFS, to every logged-in connection.
  virtual void EnvoyerModificationAuxClients(std::span<const std::uint8_t> octets) = 0;
  virtual void EnvoyerModificationsAuxClients(std::span<const std::uint8_t> octets) = 0;
  // CM_ENVOYER_REQUETE with this request to every logged-in connection.
  virtual void EnvoyerRequeteAuxClients(std::uint32_t code, std::uint32_t valeur,
                                        std::span<const std::uint8_t> parametres) = 0;
};

// Grouped-broadcast modes.
enum : std::uint8_t {
  DiffusionImmediate = 0,   // each change goes at once
  DiffusionParPaquets = 1,  // queued; past 20, the 10 oldest go
  DiffusionALaReponse = 2,  // queued until the answer of the current request
};

struct TContexteRequete {
  // The data server, not owned; null while there is none.
  IServeurRequetes* ServeurDonneesCourant = nullptr;
  std::int32_t ConnexionRequeteCourante = 0;
  std::uint32_t CodeRequeteCourante = 0;
  bool RequeteRepondue = false;
  // Runs before the answer of the current request; the planning base writes
  // its parameters file there.
  void (*AvantReponseRequete)() = nullptr;
  TPileCommandes Pile;
  // The user on whose behalf the base changes: the requester's code while
  // its request runs, the administrator's otherwise.
  TShortString<3> CodeUtilisateurCourant{};
  std::uint8_t ModeDiffusionGroupee = DiffusionImmediate;
  TFileModificationsEnAttente FileModificationsEnAttente;
};

TContexteRequete& ContexteRequete();
// Puts a context in force, not owned; null puts the process's own back.
void DefinirContexteRequete(TContexteRequete* contexte);

// A fresh context in force for the life of this object.
class TContexteRequeteLocal {
 public:
  TContexteRequeteLocal() : precedent_(&ContexteRequete()) { DefinirContexteRequete(&contexte_); }
  ~TContexteRequeteLocal() { DefinirContexteRequete(precedent_); }
  TContexteRequeteLocal(const TContexteRequeteLocal&) = delete;
  TContexteRequeteLocal& operator=(const TContexteRequeteLocal&) = delete;
  TContexteRequete* operator->() { return &contexte_; }
  TContexteRequete& operator*() { return contexte_; }

 private:
  TContexteRequete contexte_;
  TContexteRequete* precedent_;
};
