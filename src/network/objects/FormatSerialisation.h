#pragma once
// The serialisation modes that choose which part of an object is written: the
// request and the response of an order, a network object by reference (its
// identifier alone), its contents, and its declaration; and the published
// parameters of orders, each of which takes part in the request, the response
// or both, with a sub-format for its value.
#include <map>

#include "kernel/parameters/Parametres.h"
#include "kernel/parameters/ProprietePubliee.h"
#include "network/objects/ObjetReseau.h"

class IFSModeRequete : public virtual IInterface {
 public:
  VR_GUID("{3F828176-B7DA-4D94-90E9-EB1D10C367B5}");
  virtual void EcrireRequete(IFormatter& formatter) = 0;
  virtual void LireRequete(IFormatter& formatter) = 0;
};

class IFSModeReponse : public virtual IInterface {
 public:
  VR_GUID("{6B787D55-DE66-44C9-B1AD-CD53F57D8B4D}");
  virtual void EcrireReponse(IFormatter& formatter) = 0;
  virtual void LireReponse(IFormatter& formatter) = 0;
};

class IFSObjetParReference : public virtual IInterface {
 public:
  VR_GUID("{EDEF1829-D118-44B3-9D10-F5B43F1970D9}");
  virtual void EcrireReference(IFormatter& formatter) = 0;
  virtual void LireReference(IFormatter& formatter) = 0;
};

class IFSContenuObjet : public IFSObjetParReference {
 public:
  VR_GUID("{2595DF3D-448F-478D-BF87-9A6E9583632C}");
  virtual void EcrireContenu(IFormatter& formatter) = 0;
  virtual void LireContenu(IFormatter& formatter) = 0;
};

// A network object whose whole form in a mode is its own: the part of it
// that the mode reaches through the mode's interface, then what the object
// adds (a network table its base, a network base its name and option). A
// mode writes and reads such an object through this, also when the object
// is nested in another one, so that its form is the same wherever it
// travels.
class TFormeSelonMode {
 public:
  virtual ~TFormeSelonMode() = default;
  virtual void EcrireSelonMode(IFormatter& formatter, const TClass& mode) = 0;
  virtual void LireSelonMode(IFormatter& formatter, const TClass& mode) = 0;
};

// The part of the instance that the mode reaches through its interface,
// alone (nothing for an instance without that interface, or a class that is
// not one of the five modes).
void EcrirePartieDuMode(const TClass& mode, TObject* instance, IFormatter& formatter);
void LirePartieDuMode(const TClass& mode, TObject* instance, IFormatter& formatter);

// While one lives on a thread, what is read there came from a peer: the
// contents mode, which writes received bytes into whatever live object the
// stream names, is refused.
class TLectureDepuisReseau {
 public:
  TLectureDepuisReseau();
  ~TLectureDepuisReseau();
  TLectureDepuisReseau(const TLectureDepuisReseau&) = delete;
  TLectureDepuisReseau& operator=(const TLectureDepuisReseau&) = delete;
  static bool EnCours();
};

// A mode whose part is reached through one interface I with two operations.
class TFSModeRequete : public TCustomFormatSerialisation {
  VR_CLASSE(TFSModeRequete, TCustomFormatSerialisation)
  TFSModeRequete() = default;
  void Ecrire(TObject* instance, IInterface* formatter) override;
  void Lire(TObject* instance, IInterface* formatter) override;
  TObject* CreerEtLire(const TClass& classe, IInterface* formatter) override;
};

class TFSModeReponse : public TCustomFormatSerialisation {
  VR_CLASSE(TFSModeReponse, TCustomFormatSerialisation)
  TFSModeReponse() = default;
  void Ecrire(TObject* instance, IInterface* formatter) override;
  void Lire(TObject* instance, IInterface* formatter) override;
  TObject* CreerEtLire(const TClass& classe, IInterface* formatter) override;
};

class TFSDeclarationObjet : public TCustomFormatSerialisation {
  VR_CLASSE(TFSDeclarationObjet, TCustomFormatSerialisation)
  TFSDeclarationObjet() = default;
  void Ecrire(TObject* instance, IInterface* formatter) override;
  void Lire(TObject* instance, IInterface* formatter) override;
  TObject* CreerEtLire(const TClass& classe, IInterface* formatter) override;
};

// Reading gives the live object registered under the identifier read, or
// none; the caller does not own it.
class TFSObjetParReference : public TCustomFormatSerialisation {
  VR_CLASSE(TFSObjetParReference, TCustomFormatSerialisation)
  TFSObjetParReference() = default;
  void Ecrire(TObject* instance, IInterface* formatter) override;
  void Lire(TObject* instance, IInterface* formatter) override;
  TObject* CreerEtLire(const TClass& classe, IInterface* formatter) override;
  bool RendObjetVivant() const override { return true; }

 protected:
  // The live object named by the identifier that the class's blank instance reads.
  static TObject* Resoudre(const TClass& classe, IFormatter& formatter);
  // The live object named by the identifier of an instance read, whose
  // identifier is then cleared.
  static TObject* Vivant(TObject* temporaire);
};

// Refused while reading from a peer (TLectureDepuisReseau): raises EReadError.
class TFSContenuObjet : public TFSObjetParReference {
  VR_CLASSE(TFSContenuObjet, TFSObjetParReference)
  TFSContenuObjet() = default;
  void Ecrire(TObject* instance, IInterface* formatter) override;
  void Lire(TObject* instance, IInterface* formatter) override;
  TObject* CreerEtLire(const TClass& classe, IInterface* formatter) override;
};

// True when a formatter read gave back a live object that someone else owns
// (an object registered under its identifier), as the by-reference mode does.
bool EstObjetReseauVivant(TObject* objet);

// An object value that may be a network object sent by reference: a live
// object read back is not handed to the collector, since it is not the
// reader's. It takes over the "TObject" type name.
class TParametreObjetReseau : public TParametreObject {
  VR_CLASSE(TParametreObjetReseau, TParametreObject)
  explicit TParametreObjetReseau(const String& nom = String(), bool temporaire = false)
      : TParametreObject(nom, temporaire) {}
  void Lire(IFormatter& formatter, const TClass* mode) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
};

// A published property of an order and the typed parameter holding its
// value, with the modes it takes part in and the sub-format of its value in each.
class TParametrePublieReseau : public TParametrePublie, public IFSContenuObjet, public IFSModeReponse,
                               public IFSModeRequete {
  VR_CLASSE_DECLARER(TParametrePublieReseau, TParametrePublie)
  explicit TParametrePublieReseau(TVierge v) : TParametrePublie(v) {}

  // 1 request only, 2 response only, 3 both; any other value changes nothing.
  void DefinirSens(std::uint8_t sens, const TClass* sousFormat);
  bool PrendPart(const TClass& mode) const { return formats_.count(&mode) != 0; }
  const TClass* SousFormat(const TClass& mode) const;

  // Through the mode's part when the parameter takes part in it; else nothing.
  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  void EcrireRequete(IFormatter& formatter) override;
  void LireRequete(IFormatter& formatter) override;
  void EcrireReponse(IFormatter& formatter) override;
  void LireReponse(IFormatter& formatter) override;
  void EcrireReference(IFormatter&) override {}
  void LireReference(IFormatter&) override {}
  void EcrireContenu(IFormatter& formatter) override;
  void LireContenu(IFormatter& formatter) override;

 private:
  std::map<const TClass*, const TClass*> formats_;
};

// The published parameters of one order; written in a mode as its elements
// alone, in list order, with no count and no names.
class TListeParametresPubliesReseau : public TListeParametresPublies {
  VR_CLASSE_DECLARER(TListeParametresPubliesReseau, TListeParametresPublies)
  explicit TListeParametresPubliesReseau(TVierge v) : TListeParametresPublies(v) {}
  explicit TListeParametresPubliesReseau(const TClass* classe, const TClass* classeElement = nullptr);

  TParametrePublieReseau* ParametrePublie(std::int32_t position) const;
  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
};

void InitialiserFormatSerialisation();
