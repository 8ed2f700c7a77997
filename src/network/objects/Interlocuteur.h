#pragma once
// Interlocutors: the peers (or the local process) through which orders run.
// An interlocutor carries the connection that really sends, the connection
// number posted orders go to and its default behaviour. Interlocutors are
// grouped by type, one type object per type class, in a process-wide registry
// that also keeps the default base interlocutor and the default network one.
//
// State of the registry:
//   1. No map: every lookup answers none or -1; the defaults are none.
//   2. Map present: it owns the types, each of which owns its interlocutors;
//      the defaults are interlocutors of registered types, or none.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/arrays/Arrays.h"
#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/parameters/Resultat.h"
#include "network/objects/ObjetReseau.h"
#include "network/objects/OrdreReseau.h"

class TOrdreReseau;
class TTypeInterlocuteur;

// What a connection offers to carry orders. The transport's client-server
// component implements it; tests use a loop-back in memory.
class IInterlocuteurReseau : public virtual IInterface {
 public:
  VR_GUID("{27BAF69D-B126-43FC-9CBB-5D38733C6350}");
  // Sends the order and waits for its response; answers the outcome.
  virtual TResultat* EnvoyerOrdre(TOrdreReseau* ordre, bool affichageAttente) = 0;
  // Sends without waiting, to a connection number (0: the default addressee).
  virtual void PosterOrdre(TOrdreReseau* ordre, std::int32_t numeroConnexion) = 0;
  virtual bool Actif() = 0;
};

class ITransactionnel : public virtual IInterface {
 public:
  VR_GUID("{BAA3C74A-3FD2-4A1F-97B9-E88C003B84E3}");
  virtual void DebuterTransaction() = 0;
  virtual void TerminerTransaction() = 0;
  virtual TResultat* SerialiserTransaction(IFormatter& formatter) = 0;
  virtual TResultat* ValiderTransaction() = 0;
  virtual bool EstEnTransaction() = 0;
};

class TInterlocuteur : public TObjetInterfacable {
  VR_CLASSE(TInterlocuteur, TObjetInterfacable)
  // Joins the type's list when the type is registered.
  explicit TInterlocuteur(TTypeInterlocuteur* type);
  TTypeInterlocuteur* TypeInterlocuteur = nullptr;
};

class TInterlocuteurReseau : public TInterlocuteur, public IComportementEnvoiRequete, public IComportementAsynchrone,
                             public IComportementLocal, public IInterlocuteurReseau {
  VR_CLASSE(TInterlocuteurReseau, TInterlocuteur)
  TInterlocuteurReseau(TTypeInterlocuteur* type, TObject* connexion);

  bool EstConnecte();
  // Through the connection when it is active; none and nothing sent otherwise.
  TResultat* EnvoyerOrdre(TOrdreReseau* ordre);
  void PosterOrdre(TOrdreReseau* ordre, std::int32_t numero) override;
  // Runs the order with the default behaviour; an error when none is set.
  TResultat* ExecuterParDefaut(TOrdreReseau* ordre);

  TResultat* ExecuterEnvoiRequete(TOrdreReseau* ordre) override { return EnvoyerOrdre(ordre); }
  TResultat* ExecuterComportementAsynchrone(TOrdreReseau* ordre) override;
  TResultat* ExecuterLocal(TOrdreReseau* ordre) override;
  TResultat* EnvoyerOrdre(TOrdreReseau* ordre, bool) override { return EnvoyerOrdre(ordre); }
  bool Actif() override { return EstConnecte(); }

  // Not owned.
  TObject* Connexion = nullptr;
  std::int32_t NumeroConnexion = 0;
  const TClass* Comportement = nullptr;
};

class TTypeInterlocuteur : public TObjetInterfacable, public ITransactionnel {
  VR_CLASSE(TTypeInterlocuteur, TObjetInterfacable)
  TTypeInterlocuteur() = default;
  ~TTypeInterlocuteur() override;

  // An interlocutor already there keeps its place.
  std::int32_t AjouterInterlocuteur(TInterlocuteur* interlocuteur);
  // Not freed; -1 when absent.
  std::int32_t RetirerInterlocuteur(TInterlocuteur* interlocuteur);
  std::int32_t NombreInterlocuteurs() const { return std::int32_t(interlocuteurs_.size()); }
  // Compares addresses only: safe to ask about an interlocutor freed elsewhere.
  bool Contient(const TInterlocuteur* interlocuteur) const {
    return std::find(interlocuteurs_.begin(), interlocuteurs_.end(), interlocuteur) != interlocuteurs_.end();
  }
  // Not owned.
  void AjouterConnecteur(IConnecteurDeDonnee* connecteur) { connecteurs_.push_back(connecteur); }

  void DebuterTransaction() override;
  void TerminerTransaction() override;
  TResultat* SerialiserTransaction(IFormatter& formatter) override;
  TResultat* ValiderTransaction() override;
  bool EstEnTransaction() override { return enTransaction_; }
  TCustomFormatter* FormatterTransaction() const { return formatterTransaction_.get(); }

  // One block "Element" per interlocutor, named after the element type, with
  // the interlocutor's own trace inside when it has one.
  String TracerInterlocuteurs(bool detail, TCustomTraceur* traceur);
  // One block "Element" of type "IConnecteurDeDonnee" per connector: a
  // connector is known only by its interface.
  String TracerConnecteurs(TCustomTraceur* traceur);

 private:
  std::vector<IConnecteurDeDonnee*> connecteurs_;
  std::vector<TInterlocuteur*> interlocuteurs_;
  std::unique_ptr<TCustomFormatter> formatterTransaction_;
  bool enTransaction_ = false;
};

class TGestionnaireTypesInterlocuteur : public TClasseFinalisable {
  VR_CLASSE(TGestionnaireTypesInterlocuteur, TClasseFinalisable)
  // The registered type of that class, made and registered on first request.
  static TTypeInterlocuteur* TypeInterlocuteur(const TClass& classe);
  static TTypeInterlocuteur* TrouverTypeInterlocuteur(const TClass& classe);
  static TTypeInterlocuteur* TrouverTypeInterlocuteurParNom(const String& nom);
  static std::int32_t AjouterInterlocuteur(TInterlocuteur* interlocuteur);
  static std::int32_t RetirerInterlocuteur(TInterlocuteur* interlocuteur);
  static TInterlocuteur* InterlocuteurBaseParDefaut();
  // Ignored unless the interlocutor's type class is registered.
  static void DefinirInterlocuteurBaseParDefaut(TInterlocuteur* interlocuteur);
  static TInterlocuteur* InterlocuteurReseauParDefaut();
  static void DefinirInterlocuteurReseauParDefaut(TInterlocuteur* interlocuteur);
  static void Finaliser();
};
