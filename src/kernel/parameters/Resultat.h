#pragma once
// Results: what an operation that can fail hands back instead of raising -
// nothing when all went well, an error otherwise. Results form trees (a pass
// over many objects answers one error whose children are the errors of its
// steps), are temporaries, and travel in files and messages as whole trees.
#include <memory>

#include "kernel/parameters/Arbre.h"
#include "kernel/parameters/Serializable.h"
#include "platform/rtl/Exceptions.h"

class IResultat : public virtual IInterface {
 public:
  VR_GUID("{AC15BF1D-9D54-4066-8558-52E28EF62EC8}");
  virtual String GetLibelle() = 0;
  virtual bool EstErreur() = 0;
  virtual bool EstAnnulation() = 0;
};

// Every result is made temporary. A result owns the children it holds: they
// leave the collector when they are attached, go back to it when they are
// detached, and are freed with their parent; so a result made permanent keeps
// its whole tree past the collector's passes.
class TResultat : public TSerializable, public IResultat {
  VR_CLASSE_DECLARER(TResultat, TSerializable)
  TResultat();
  explicit TResultat(TVierge v);
  ~TResultat() override;

  virtual String GetLibelle() override { return String(); }
  virtual bool EstErreur() override { return false; }
  virtual bool EstAnnulation() override { return false; }
  // Raises an EResultat that carries this result.
  [[noreturn]] virtual void Declencher();

  void AjouterFils(TResultat* fils);
  INoeud& Noeud();
  std::int32_t NombreFils() { return Noeud().NombreFils(); }
  TResultat* Fils(std::int32_t position);
  TResultat* GetParent();
  // The result behind a node of a result tree, or nothing.
  static TResultat* DeNoeud(INoeud* noeud);

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

 private:
  std::unique_ptr<TDelegueNoeud> noeud_;
};

class TErreur : public TResultat {
  VR_CLASSE_DECLARER(TErreur, TResultat)
  explicit TErreur(const String& message = String());
  explicit TErreur(TVierge v) : TResultat(v) {}

  String GetLibelle() override { return LeMessage(); }
  bool EstErreur() override { return true; }

  String LeMessage() { return GetParametreChaine(0); }
  void SetLeMessage(const String& message) { SetParametreChaine(0, message); }

  // Gathers the error of one step of a pass: nothing for no error; otherwise
  // under the pass's result, made on the first error with the context as text.
  static void AjouterDans(TResultat* erreur, TResultat*& resultat, const String& contexte);
};

class TErreurAnnulation : public TErreur {
  VR_CLASSE_DECLARER(TErreurAnnulation, TErreur)
  explicit TErreurAnnulation(const String& message = String()) : TErreur(message) {}
  explicit TErreurAnnulation(TVierge v) : TErreur(v) {}
  bool EstAnnulation() override { return true; }
};

// A text that is not a duration (the duration formatter's answer).
class TErreurChaineEnDuree : public TErreur {
  VR_CLASSE_DECLARER(TErreurChaineEnDuree, TErreur)
  // "Impossible de convertir en durée la chaîne "texte"." and the detail.
  explicit TErreurChaineEnDuree(const String& texte, const String& detail = String());
  explicit TErreurChaineEnDuree(TVierge v) : TErreur(v) {}
};

// The exception that interrupts a caller with a whole result tree. It is an
// object of its own class too, registered by name, so that a formatter writes
// it and rebuilds it blank, then reads its result into it.
class EResultat : public Exception, public TObject, public ISerializable {
  VR_CLASSE_DECLARER(EResultat, TObject)
  explicit EResultat(IResultat* resultat);
  // Blank, for a reader: it offers ISerializable until it has read.
  explicit EResultat(TVierge v) : Exception(String()), TObject(v), enLecture_(true) {}
  EResultat(const EResultat& autre)
      : IInterface(), Exception(autre), TObject(), ISerializable(), Resultat(autre.Resultat) {}

  HRESULT QueryInterface(const TGuid& iid, void** vue) override;
  std::int32_t _AddRef() override { return 1; }
  std::int32_t _Release() override { return 1; }
  virtual void Ecrire(IFormatter& formatter, const TClass* mode);
  virtual void Lire(IFormatter& formatter, const TClass* mode);
  void Serialiser(IFormatter& formatter, const TClass* mode) override { Ecrire(formatter, mode); }
  void Deserialiser(IFormatter& formatter, const TClass* mode) override { Lire(formatter, mode); }

  IResultat* Resultat = nullptr;

 private:
  bool enLecture_ = false;
};

void InitialiserResultat();
