/*
 * Keeps the outcomes of operations in a tree and carries them through exceptions and streams. The
 * links live in a node delegate owned by each result: adding a child joins two nodes, and DeNoeud
 * turns a node back into its result. Passes gather errors through AjouterDans, which lower modules
 * reach by the function InitialiserResultat installs. Declencher wraps a result in an EResultat,
 * whose streamed form is just that result.
 */
#include "kernel/parameters/Resultat.h"

#include "kernel/services/Collectable.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/values/Duree.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TResultat, VR_INTERFACE(TResultat, IResultat),
               (TEntreeInterface{&INoeud::IID, [](TObject* o) -> void* {
                  return static_cast<INoeud*>(&static_cast<TResultat*>(o)->Noeud());
                }}))
VR_CLASSE_IMPL(TErreur)
VR_CLASSE_IMPL(TErreurAnnulation)
VR_CLASSE_IMPL(TErreurChaineEnDuree)
// Through IInterface first, so that QueryInterface decides on ISerializable.
VR_CLASSE_IMPL(EResultat, VR_INTERFACE(EResultat, IInterface))

TResultat::TResultat() : TSerializable(true) { Noeud(); }
TResultat::TResultat(TVierge v) : TSerializable(v) {}

TResultat::~TResultat() {
  // Leaves its parent and frees the children it still holds.
  noeud_.reset();
}

INoeud& TResultat::Noeud() {
  if (!noeud_) noeud_ = std::make_unique<TDelegueNoeud>(static_cast<IResultat*>(this), this, true);
  return *noeud_;
}

TResultat* TResultat::DeNoeud(INoeud* noeud) {
  // dynamic_cast passes a null through, so a null node, a node of another kind and an owner that
  // is not a result all end as null.
  auto* delegue = dynamic_cast<TDelegueNoeud*>(noeud);
  return delegue ? dynamic_cast<TResultat*>(delegue->Proprietaire()) : nullptr;
}

void TResultat::AjouterFils(TResultat* fils) {
  if (fils) fils->Noeud().SetParent(&Noeud());
}

TResultat* TResultat::Fils(std::int32_t position) { return DeNoeud(Noeud().GetFils(position)); }
TResultat* TResultat::GetParent() { return DeNoeud(Noeud().GetParent()); }

// The exception holds this pointer, not a copy, so the result has to stay alive until the handler
// is done with it.
void TResultat::Declencher() { throw EResultat(this); }

void TResultat::Ecrire(IFormatter& formatter, const TClass* mode) {
  TSerializable::Ecrire(formatter, mode);
  const std::int32_t nombre = NombreFils();
  formatter.EcrireInteger(nombre);
  for (std::int32_t i = 0; i < nombre; ++i) {
    TResultat* fils = Fils(i);
    // A child that cannot be written still takes a null slot, because the count is already out.
    // With 3 announced and one of them null, Lire reads three objects and attaches two.
    if (IObjetSerializable* objet = Supports<IObjetSerializable>(static_cast<TObject*>(fils))) objet->EcrireObjet(formatter, mode);
    else formatter.EcrireObjet(nullptr, mode);
  }
}

void TResultat::Lire(IFormatter& formatter, const TClass* mode) {
  Noeud();
  TSerializable::Lire(formatter, mode);
  std::int32_t nombre = 0;
  formatter.LireInteger(nombre);
  // The failure test stops a broken stream from running on to the announced count; children
  // attached before that stay.
  for (std::int32_t i = 0; i < nombre && !formatter.LectureEchouee(); ++i) {
    // The reader builds nothing but a result here.
    std::unique_ptr<TResultat> fils(static_cast<TResultat*>(formatter.LireObjet(TResultat::Classe())));
    if (!fils) continue;
    // The parent owns its children: adding takes the child from the collector.
    AjouterFils(fils.get());
    fils.release();
  }
}

// ---------------------------------------------------------------------------
TErreur::TErreur(const String& message) { SetLeMessage(message); }

void TErreur::AjouterDans(TResultat* erreur, TResultat*& resultat, const String& contexte) {
  if (!erreur) return;
  // The context is used only here: the first error creates the parent, and later errors become its
  // further children.
  if (!resultat) resultat = new TErreur(contexte);
  resultat->AjouterFils(erreur);
}

// ---------------------------------------------------------------------------
TErreurChaineEnDuree::TErreurChaineEnDuree(const String& texte, const String& detail)
    : TErreur(Format("Impossible de convertir en durée la chaîne \"%s\"."_cp, {texte}) +
              (detail.empty() ? String() : " " + detail)) {}

TErreurChaineEnDuree* TFormateurDureePourDebogage::ChaineEnDuree(const String& texte, double& duree) {
  return LireDuree(texte, duree) ? nullptr : new TErreurChaineEnDuree(texte);
}

// ---------------------------------------------------------------------------
EResultat::EResultat(IResultat* resultat)
    : Exception(resultat ? resultat->GetLibelle() : String()), Resultat(resultat) {}

HRESULT EResultat::QueryInterface(const TGuid& iid, void** vue) {
  *vue = nullptr;
  if (iid == ISerializable::IID) {
    // A filled exception is serialisable only if its result is; a blank one must say yes, or no
    // reader could fill it.
    if (!enLecture_ && !Supports<IObjetSerializable>(Resultat)) return E_NOINTERFACE;
    *vue = static_cast<ISerializable*>(this);
    return S_OK;
  }
  if (iid == IInterface::IID) {
    *vue = static_cast<IInterface*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

void EResultat::Ecrire(IFormatter& formatter, const TClass* mode) {
  if (IObjetSerializable* objet = Supports<IObjetSerializable>(Resultat)) objet->EcrireObjet(formatter, mode);
  else formatter.EcrireObjet(nullptr, mode);
}

void EResultat::Lire(IFormatter& formatter, const TClass*) {
  enLecture_ = false;
  // Cleared before reading, so a stream with no result leaves null and not a stale pointer.
  Resultat = nullptr;
  // The reader builds nothing but a result here.
  std::unique_ptr<TResultat> resultat(static_cast<TResultat*>(formatter.LireObjet(TResultat::Classe())));
  if (!resultat) return;
  Resultat = resultat.release();
  // A rebuilt exception says what its result says.
  Message = Resultat->GetLibelle();
}

void InitialiserResultat() {
  // The passes of the lower modules gather their errors through this.
  DefinirRassembleurErreurs([](TObject* erreur, TObject*& resultat, const String& contexte) {
    TResultat* r = dynamic_cast<TResultat*>(resultat);
    if (resultat && !r) return;
    TErreur::AjouterDans(dynamic_cast<TResultat*>(erreur), r, contexte);
    // AjouterDans works on a local of the narrower pointer type and may have created the parent,
    // so the pointer is handed back to the caller.
    resultat = r;
  });
  // Index 0 is the slot LeMessage() and SetLeMessage() use, so the three must change together.
  TErreur::Classe().DeclarerPropriete(ProprieteChaine("LeMessage", 0));
  EnregistrerClasse(TResultat::Classe());
  EnregistrerClasse(TErreur::Classe());
  EnregistrerClasse(TErreurAnnulation::Classe());
  EnregistrerClasse(TErreurChaineEnDuree::Classe());
  EnregistrerClasse(EResultat::Classe());
}
