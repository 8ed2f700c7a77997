#pragma once
// Objects that write and read themselves through a formatter, and the
// serialisation modes by which a caller chooses which part of an object is written.
#include "kernel/objects/Formatter.h"

class ISerializable : public virtual IInterface {
 public:
  VR_GUID("{F891A438-1D4D-4C8A-AE52-642A95678D76}");
  virtual void Serialiser(IFormatter& formatter, const TClass* mode) = 0;
  virtual void Deserialiser(IFormatter& formatter, const TClass* mode) = 0;
};

class IObjetSerializable : public virtual IInterface {
 public:
  VR_GUID("{AC5C3C73-E455-4879-B32E-79679FB15735}");
  // Writes the object whole, framed as IFormatter::EcrireObjet does.
  virtual void EcrireObjet(IFormatter& formatter, const TClass* mode) = 0;
};

class TCustomSerializable : public TObjetInterfacable, public ISerializable, public IObjetSerializable {
  VR_CLASSE(TCustomSerializable, TObjetInterfacable)
  explicit TCustomSerializable(IInterface* controleur = nullptr) : TObjetInterfacable(controleur) {}

  // Descendants write and read their fields after calling the inherited operation.
  virtual void Ecrire(IFormatter& formatter, const TClass* mode);
  virtual void Lire(IFormatter& formatter, const TClass* mode);

  void Serialiser(IFormatter& formatter, const TClass* mode) override { Ecrire(formatter, mode); }
  void Deserialiser(IFormatter& formatter, const TClass* mode) override { Lire(formatter, mode); }
  void EcrireObjet(IFormatter& formatter, const TClass* mode) override { formatter.EcrireObjet(this, mode); }
};

// A serialisation mode is used as a class: its operations are class-level, so
// they are called on a blank instance, which holds no state.
class TCustomFormatSerialisation : public TObjetInterfacable {
  VR_CLASSE_DECLARER(TCustomFormatSerialisation, TObjetInterfacable)
  TCustomFormatSerialisation() = default;
  explicit TCustomFormatSerialisation(TVierge v) : TObjetInterfacable(v) {}

  // Writes what the mode selects of the instance; the formatter comes as its
  // base interface and the mode asks it for IFormatter.
  virtual void Ecrire(TObject* instance, IInterface* formatter) = 0;
  virtual void Lire(TObject* instance, IInterface* formatter) = 0;
  // Makes a blank instance of the class, reads it, runs its after-construction
  // step and answers it.
  virtual TObject* CreerEtLire(const TClass& classe, IInterface* formatter) = 0;
  // True when CreerEtLire answers an object someone else owns (a live object
  // found by what was read): a reader that refuses it must not free it.
  virtual bool RendObjetVivant() const { return false; }

  // The blank instance through which a mode class is used.
  static std::unique_ptr<TCustomFormatSerialisation> Instance(const TClass& mode);
};
