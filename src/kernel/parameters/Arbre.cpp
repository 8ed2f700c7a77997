/*
 * Keeps two kinds of tree consistent. In the first, TDelegueNoeud holds a parent pointer and an
 * array of children; SetParent and AjouterFils call each other until both sides agree, so a link
 * can be made from either end. That array is created for the first child and dropped with the
 * last. In the second, TArbre owns its children in a list, moves nodes between parents without
 * forming a cycle, and writes and reads itself recursively. TArbreTemporaire enters the collector
 * when it loses its parent and leaves it when it gains one.
 */
#include "kernel/parameters/Arbre.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"

VR_CLASSE_IMPL(TDelegueNoeud, VR_INTERFACE(TDelegueNoeud, INoeud))
VR_CLASSE_IMPL(TArbre, VR_INTERFACE(TArbre, ITracable))
VR_CLASSE_IMPL(TArbreTemporaire, VR_INTERFACE(TArbreTemporaire, ITemporaire))

namespace {

// The last argument makes the array a temporary, like the temporaire flag of TTableauNoeudsFils.
TArrayOfIInterface* NouvelleListe() { return new TArrayOfIInterface(32, true, false, true); }

// IInterface is a virtual base, so static_cast cannot undo this conversion; NoeudDe goes back
// through Supports.
IInterface* Element(INoeud* noeud) { return noeud; }

TDelegueNoeud* DelegueDe(INoeud* noeud) { return dynamic_cast<TDelegueNoeud*>(noeud); }

}  // namespace

INoeud* NoeudDe(IInterface* element) { return Supports<INoeud>(element); }

// ---------------------------------------------------------------------------
TTableauNoeudsFils::TTableauNoeudsFils(TDelegueNoeud* delegue, bool temporaire)
    : TArrayOfIInterface(32, true, false, temporaire), delegue_(delegue) {
  // One link can add the same child twice, since SetParent and AjouterFils call each other;
  // refusing duplicates keeps a single entry.
  SetAvecDoublons(false);
}

TTableauNoeudsFils::~TTableauNoeudsFils() {
  // SetParent(nullptr) below comes back into the parent's RetirerFils, which deletes an emptied
  // array; the flag stops it from deleting this one again.
  EnDestruction = true;
  while (NombreElements() > 0) {
    INoeud* fils = NoeudDe(GetElement(0));
    // Removed before the child is told, so the loop moves on even for an element that has no node.
    SupprimerPosition(0, false);
    if (fils) fils->SetParent(nullptr);
  }
  // The collector may free the array before the delegate goes; the delegate must then not keep a
  // pointer to it.
  if (delegue_ && delegue_->fils_ == this) delegue_->fils_ = nullptr;
}

// ---------------------------------------------------------------------------
TDelegueNoeud::TDelegueNoeud(IInterface* controleur, TObject* proprietaire, bool possedeFils)
    : TObjetInterfacable(controleur), proprietaire_(proprietaire), possedeFils_(possedeFils) {}

TDelegueNoeud::~TDelegueNoeud() {
  // Set before SetParent: an owning parent would otherwise hand this dying node back to the
  // collector.
  enDestruction_ = true;
  SetParent(nullptr);
  if (possedeFils_) {
    // The children still attached go with their parent.
    while (fils_ && fils_->NombreElements() > 0) {
      INoeud* fils = NoeudDe(fils_->GetElement(fils_->NombreElements() - 1));
      fils_->SupprimerPosition(fils_->NombreElements() - 1, false);
      TDelegueNoeud* delegue = DelegueDe(fils);
      if (!delegue) continue;
      // Cleared directly, not through SetParent, so that the child's destructor does not call back
      // into this one.
      delegue->parent_ = nullptr;
      delete delegue->proprietaire_;
    }
    filsPossedes_.reset();
  } else if (fils_) {
    fils_->delegue_ = nullptr;
    delete fils_;
  }
  fils_ = nullptr;
}

// The identity shown to other nodes: the controller's INoeud if it has one, else the delegate
// itself. Links are compared by this pointer, so linking code must pass Moi() and not this.
INoeud* TDelegueNoeud::Moi() {
  INoeud* noeud = Controleur() ? Supports<INoeud>(Controleur()) : nullptr;
  return noeud ? noeud : this;
}

void TDelegueNoeud::SetParent(INoeud* parent) {
  if (parent != parent_) {
    INoeud* ancien = parent_;
    // Stored before the old parent is told: its RetirerFils then neither calls SetParent back nor
    // gives a child that is only moving to the collector.
    parent_ = parent;
    if (ancien) ancien->RetirerFils(Moi());
  }
  if (parent) parent->AjouterFils(Moi());
}

// Called directly for a child C, this stores C, then C's SetParent calls it again; the second pass
// finds the parent already set and ends there.
void TDelegueNoeud::AjouterFils(INoeud* fils) {
  if (!fils) return;
  if (!fils_) {
    if (possedeFils_) {
      filsPossedes_ = std::make_unique<TTableauNoeudsFils>(this, false);
      fils_ = filsPossedes_.get();
    } else {
      fils_ = new TTableauNoeudsFils(this, true);
    }
  }
  fils_->Ajouter(Element(fils));
  if (fils->GetParent() != Moi()) fils->SetParent(Moi());
  // An owned child must leave the collector, or both it and this parent would free it.
  if (possedeFils_ && fils->GetParent() == Moi())
    if (ITemporaire* temporaire = Supports<ITemporaire>(fils)) temporaire->RendrePermanent();
}

void TDelegueNoeud::RetirerFils(INoeud* fils) {
  if (!fils) return;
  bool retire = false;
  if (fils_) {
    // The nested call made through SetParent gets false here, so the child is handed back to the
    // collector once.
    retire = fils_->Retirer(Element(fils));
    if (fils_->NombreElements() == 0 && !fils_->EnDestruction) {
      if (possedeFils_) {
        filsPossedes_.reset();
      } else {
        fils_->delegue_ = nullptr;
        delete fils_;
      }
      fils_ = nullptr;
    }
  }
  // Serves a direct call; when SetParent began the detachment, the child no longer names this
  // parent.
  if (fils->GetParent() == Moi()) fils->SetParent(nullptr);
  // Detached from an owning parent and from every other: the collector takes it.
  TDelegueNoeud* delegue = DelegueDe(fils);
  if (possedeFils_ && retire && !fils->GetParent() && !(delegue && delegue->enDestruction_))
    if (ITemporaire* temporaire = Supports<ITemporaire>(fils)) temporaire->RendreTemporaire();
}

// Nearest first, without the node itself: under root R, a child B of A gets A, then R.
TArrayOfIInterface* TDelegueNoeud::Ancetres() {
  TArrayOfIInterface* liste = NouvelleListe();
  for (INoeud* n = parent_; n; n = n->GetParent()) liste->Ajouter(Element(n));
  return liste;
}

INoeud* TDelegueNoeud::Racine() {
  INoeud* n = Moi();
  while (INoeud* p = n->GetParent()) n = p;
  return n;
}

// A separate array, so the caller can detach children while reading it.
TArrayOfIInterface* TDelegueNoeud::ListeFils() {
  TArrayOfIInterface* liste = NouvelleListe();
  for (std::int32_t i = 0; i < NombreFils(); ++i) liste->Ajouter(Element(GetFils(i)));
  return liste;
}

// Depth first, a child coming just before its own descendants: children A (with child A1) and B
// give A, A1, B. Delegates fill the one list; another kind of node answers its own array, which is
// copied in.
void TDelegueNoeud::AjouterDescendants(TArrayOfIInterface& liste) {
  for (std::int32_t i = 0; i < NombreFils(); ++i) {
    INoeud* fils = GetFils(i);
    liste.Ajouter(Element(fils));
    if (TDelegueNoeud* d = DelegueDe(fils)) {
      d->AjouterDescendants(liste);
    } else {
      TArrayOfIInterface* sous = fils->Descendants();
      for (std::int32_t j = 0; j < sous->NombreElements(); ++j) liste.Ajouter(sous->GetElement(j));
    }
  }
}

TArrayOfIInterface* TDelegueNoeud::Descendants() {
  TArrayOfIInterface* liste = NouvelleListe();
  AjouterDescendants(*liste);
  return liste;
}

// A node without children is its own leaf, so a lone node gives itself; children A (with child A1)
// and B give A1, B.
void TDelegueNoeud::AjouterFeuilles(TArrayOfIInterface& liste) {
  if (NombreFils() == 0) {
    liste.Ajouter(Element(Moi()));
    return;
  }
  for (std::int32_t i = 0; i < NombreFils(); ++i) {
    INoeud* fils = GetFils(i);
    if (TDelegueNoeud* d = DelegueDe(fils)) {
      d->AjouterFeuilles(liste);
    } else {
      TArrayOfIInterface* sous = fils->Feuilles();
      for (std::int32_t j = 0; j < sous->NombreElements(); ++j) liste.Ajouter(sous->GetElement(j));
    }
  }
}

TArrayOfIInterface* TDelegueNoeud::Feuilles() {
  TArrayOfIInterface* liste = NouvelleListe();
  AjouterFeuilles(*liste);
  return liste;
}

std::int32_t TDelegueNoeud::NombreFils() { return fils_ ? fils_->NombreElements() : 0; }

// Needs a position from 0 to NombreFils() - 1; without children there is no array to read.
INoeud* TDelegueNoeud::GetFils(std::int32_t position) { return NoeudDe(fils_->GetElement(position)); }

// ---------------------------------------------------------------------------
TArbre::TArbre() : fils_(std::make_unique<TListeObjetsInterfacable>(true)) {}
// Leaves fils_ null: NombreFils then answers 0, and AjouterFils or Lire creates the list.
TArbre::TArbre(TVierge v) : TCustomSerializable(v) {}
TArbre::~TArbre() {
  fils_.reset();
  trace_.reset();
}

// Changes the pointer alone; AjouterFils and RetirerFils keep the lists in step with it.
void TArbre::SetParent(TArbre* parent) { parent_ = parent; }

// A node counts as part of its own subtree, which AjouterFils and RetirerFils rely on.
bool TArbre::Contient(TArbre* noeud) {
  if (!noeud) return false;
  if (noeud == this) return true;
  for (std::int32_t i = 0; i < NombreFils(); ++i)
    if (Fils(i)->Contient(noeud)) return true;
  return false;
}

bool TArbre::Parcourir(TCustomTraiterInstance* visiteur) {
  bool reponse = false;
  if (!visiteur) return reponse;
  for (std::int32_t i = 0; i < NombreFils(); ++i)
    if ((reponse = visiteur->Traiter(Fils(i)))) break;
  return reponse;
}

std::int32_t TArbre::AjouterFils(TArbre* noeud) {
  if (!noeud || noeud == this || noeud->parent_ == this) return -1;
  // With R > N > X > T, adding N to T first moves T under R, then N under T: R > T > N > X. If N
  // was the root, T becomes the root.
  if (noeud->Contient(this)) {
    // The node is an ancestor: this node takes its place, so no cycle arises.
    if (parent_) parent_->RetirerFils(this);
    if (noeud->parent_) noeud->parent_->AjouterFils(this);
  }
  if (noeud->parent_) noeud->parent_->RetirerFils(noeud);
  noeud->SetParent(this);
  if (!fils_) fils_ = std::make_unique<TListeObjetsInterfacable>(true);
  return fils_->Add(noeud);
}

bool TArbre::RetirerFils(TArbre* noeud) {
  const bool trouve = Contient(noeud);
  if (trouve && noeud->parent_) {
    // The node leaves the list of its direct parent, which may lie deeper than this one.
    noeud->parent_->fils_->Extract(noeud);
    noeud->SetParent(nullptr);
  }
  return trouve;
}

void TArbre::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Ecrire(formatter, mode);
  formatter.EcrireInteger(NombreFils());
  for (std::int32_t i = 0; i < NombreFils(); ++i) formatter.EcrireObjet(Fils(i), mode);
}

void TArbre::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Lire(formatter, mode);
  // Replaces the list, so children held before the read are dropped.
  fils_ = std::make_unique<TListeObjetsInterfacable>(true);
  std::int32_t nombre = 0;
  formatter.LireInteger(nombre);
  // The count comes from the stream, so a failed read ends the loop early; zero or a negative
  // count reads no child.
  for (std::int32_t i = 0; i < nombre && !formatter.LectureEchouee(); ++i) {
    // The reader builds nothing but tree nodes here.
    std::unique_ptr<TObject> objet(formatter.LireObjet(TArbre::Classe()));
    auto* noeud = static_cast<TArbre*>(objet.get());
    // The list owns the node once it is accepted; until then, or if it is refused, the unique_ptr
    // frees it.
    if (noeud && AjouterFils(noeud) >= 0) objet.release();
  }
}

// Created on first use, which includes merely asking whether tracing is active.
TCustomTracable& TArbre::Trace() {
  if (!trace_) trace_ = std::make_unique<TCustomTracable>(static_cast<ITracable*>(this));
  return *trace_;
}

bool TArbre::GetTraceActive() { return Trace().GetTraceActive(); }
void TArbre::SetTraceActive(bool active) { Trace().SetTraceActive(active); }
String TArbre::TracerProprietes(TCustomTraceur*) { return String(); }

String TArbre::TracerContenu(bool detail, TCustomTraceur* traceur) {
  if (!GetTraceActive()) return String();
  String texte;
  for (std::int32_t i = 0; i < NombreFils(); ++i) texte += Fils(i)->Tracer(detail, traceur);
  return texte;
}

String TArbre::Tracer(bool detail, TCustomTraceur* traceur) { return TracerBloc(this, this, detail, traceur); }
String TArbre::TexteTrace() { return GetTraceActive() ? Tracer(false, nullptr) : String(); }

// ---------------------------------------------------------------------------
TArbreTemporaire::~TArbreTemporaire() { TSingletonRamasseMiettes::RetirerSiDemarre(this); }

// Attached, the node belongs to its parent's list and must be out of the collector, or it would be
// freed twice.
void TArbreTemporaire::SetParent(TArbre* parent) {
  if (parent) RendrePermanent();
  else RendreTemporaire();
  TArbre::SetParent(parent);
}

void TArbreTemporaire::RendreTemporaire() { TSingletonRamasseMiettes::Ajouter(this); }
void TArbreTemporaire::RendrePermanent() { TSingletonRamasseMiettes::Retirer(this); }
bool TArbreTemporaire::EstTemporaire() { return TSingletonRamasseMiettes::IndiceDe(this) >= 0; }

// TDelegueNoeud is left out: it is not a serialisable class.
void InitialiserArbre() {
  EnregistrerClasse(TArbre::Classe());
  EnregistrerClasse(TArbreTemporaire::Classe());
}
