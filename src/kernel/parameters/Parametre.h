#pragma once
// The base of the typed parameters: a named value that writes and reads itself
// and can be handed to the collector of temporary objects; and the registry
// that gives, for a type name, the parameter class holding values of that type.
#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/objects/CustomSerializable.h"
#include "kernel/objects/InterfaceTemporaire.h"
#include "kernel/traces/Traceur.h"

// Class-level registry of parameter classes by upper-cased type name; the last
// class registered for a name is the one found.
class TAssociationNomClasse : public TClasseFinalisable {
  VR_CLASSE(TAssociationNomClasse, TClasseFinalisable)
  static void Associer(const String& nomType, const TClass& classe);
  static const TClass* Valeur(const String& nomType);
  static void Finaliser();
};

class TCustomParametre : public TCustomSerializable, public ITemporaire, public ITracable {
  VR_CLASSE(TCustomParametre, TCustomSerializable)
  explicit TCustomParametre(const String& nom = String(), bool temporaire = false);
  ~TCustomParametre() override;

  // The blank instance of a registered class named and made temporary as the
  // constructor would; what a published parameter uses to make its value holder.
  static TCustomParametre* CreerDeClasse(const TClass& classe, const String& nom, bool temporaire);

  static void EnregistrerClasse(const TClass& classe, const String& nomType);
  // Exact name, not upper-cased: callers pass names upper-cased already.
  static const TClass* ClasseDuType(const String& nomType);

  // Copies the name; the typed members also copy the value, and refuse a source
  // of another member after the name was copied.
  virtual void Affecter(TCustomParametre* source);

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  // ITemporaire
  void RendreTemporaire() override;
  void RendrePermanent() override;
  bool EstTemporaire() override;

  // ITracable
  bool GetTraceActive() override;
  void SetTraceActive(bool active) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;

  String Nom;
  std::int32_t IndiceElement = 0;
  bool Temporaire = false;
  // Set from a published property that holds a login, a password or a key:
  // the value is never traced. Not part of the serialised form.
  bool Secret = false;

 private:
  std::unique_ptr<TCustomTracable> trace_;
  TCustomTracable& Trace();
};
