#pragma once
// Trees. INoeud is the tree-node capability that an object gets by
// aggregating a TDelegueNoeud (results and errors form trees this way);
// TArbre is a serialisable node that owns its children, TArbreTemporaire one
// that belongs to the collector while it is detached.
#include <memory>

#include "kernel/objects/InterfaceTemporaire.h"
#include "kernel/objects/CustomSerializable.h"
#include "kernel/traces/Traceur.h"
#include "kernel/parameters/TraiterInstance.h"
#include "kernel/arrays/Arrays.h"

class INoeud : public virtual IInterface {
 public:
  VR_GUID("{F0DEFB87-F937-4052-84A6-FE52FAA1B301}");
  virtual INoeud* GetParent() = 0;
  virtual void SetParent(INoeud* parent) = 0;
  // The arrays answered are temporaries: the caller reads them, never frees them.
  virtual TArrayOfIInterface* Ancetres() = 0;
  virtual INoeud* Racine() = 0;
  virtual TArrayOfIInterface* ListeFils() = 0;
  virtual TArrayOfIInterface* Descendants() = 0;
  virtual TArrayOfIInterface* Feuilles() = 0;
  virtual std::int32_t NombreFils() = 0;
  virtual INoeud* GetFils(std::int32_t position) = 0;
  virtual void AjouterFils(INoeud* fils) = 0;
  virtual void RetirerFils(INoeud* fils) = 0;
};

// The node of an element of an INoeud array.
INoeud* NoeudDe(IInterface* element);

class TDelegueNoeud;

// The children of a delegate; freeing it detaches every child.
class TTableauNoeudsFils : public TArrayOfIInterface {
 public:
  TTableauNoeudsFils(TDelegueNoeud* delegue, bool temporaire);
  ~TTableauNoeudsFils() override;
  bool EnDestruction = false;

 private:
  friend class TDelegueNoeud;
  TDelegueNoeud* delegue_ = nullptr;
};

// Gives its controller a parent and children. By default the children array
// belongs to the collector, as temporaries do; a delegate that owns its
// children keeps them in its own array, takes each child from the collector
// when it is added, hands it back when it is detached, and frees the children
// that are still attached when it goes.
class TDelegueNoeud : public TObjetInterfacable, public INoeud {
  VR_CLASSE_DECLARER(TDelegueNoeud, TObjetInterfacable)
  // The owner is the object whose node this is (it is freed with its node's
  // parent when the parent owns its children).
  TDelegueNoeud(IInterface* controleur, TObject* proprietaire, bool possedeFils = false);
  ~TDelegueNoeud() override;

  INoeud* GetParent() override { return parent_; }
  void SetParent(INoeud* parent) override;
  TArrayOfIInterface* Ancetres() override;
  INoeud* Racine() override;
  TArrayOfIInterface* ListeFils() override;
  TArrayOfIInterface* Descendants() override;
  TArrayOfIInterface* Feuilles() override;
  std::int32_t NombreFils() override;
  INoeud* GetFils(std::int32_t position) override;
  void AjouterFils(INoeud* fils) override;
  void RetirerFils(INoeud* fils) override;

  TObject* Proprietaire() const { return proprietaire_; }

 private:
  friend class TTableauNoeudsFils;
  INoeud* Moi();
  void AjouterDescendants(TArrayOfIInterface& liste);
  void AjouterFeuilles(TArrayOfIInterface& liste);

  TObject* proprietaire_ = nullptr;
  INoeud* parent_ = nullptr;
  TTableauNoeudsFils* fils_ = nullptr;
  std::unique_ptr<TTableauNoeudsFils> filsPossedes_;
  bool possedeFils_ = false;
  bool enDestruction_ = false;
};

// ---------------------------------------------------------------------------
class TArbre : public TCustomSerializable, public ITracable {
  VR_CLASSE_DECLARER(TArbre, TCustomSerializable)
  TArbre();
  explicit TArbre(TVierge v);
  ~TArbre() override;

  virtual void SetParent(TArbre* parent);
  // The position among the children, or -1 for no node, this node or a child already.
  virtual std::int32_t AjouterFils(TArbre* noeud);
  // The node may lie anywhere in the subtree; the caller then owns it.
  virtual bool RetirerFils(TArbre* noeud);

  bool Contient(TArbre* noeud);
  // Each direct child to the visitor until one answers true; that last answer.
  bool Parcourir(TCustomTraiterInstance* visiteur);

  TArbre* GetParent() const { return parent_; }
  std::int32_t NombreFils() const { return fils_ ? fils_->Count() : 0; }
  TArbre* Fils(std::int32_t i) const { return static_cast<TArbre*>(fils_->Items(i)); }

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  bool GetTraceActive() override;
  void SetTraceActive(bool active) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;

 private:
  std::unique_ptr<TListeObjetsInterfacable> fils_;
  TArbre* parent_ = nullptr;
  std::unique_ptr<TCustomTracable> trace_;
  TCustomTracable& Trace();
};

class TArbreTemporaire : public TArbre, public ITemporaire {
  VR_CLASSE(TArbreTemporaire, TArbre)
  TArbreTemporaire() = default;
  ~TArbreTemporaire() override;

  void SetParent(TArbre* parent) override;

  void RendreTemporaire() override;
  void RendrePermanent() override;
  bool EstTemporaire() override;
};

void InitialiserArbre();
