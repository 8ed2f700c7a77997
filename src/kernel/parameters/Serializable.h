#pragma once
// The serialisable object whose state is its list of published typed
// parameters: a descendant declares its published properties in its metaclass
// and reads and writes them through the indexed accessors below, and gets its
// serialised form and its trace from here. It can be handed to the collector.
#include <memory>

#include "kernel/parameters/ProprietePubliee.h"
#include "kernel/objects/CustomSerializable.h"
#include "kernel/objects/InterfaceTemporaire.h"
#include "kernel/traces/Traceur.h"

class TSerializable : public TCustomSerializable, public ITemporaire, public ITracable {
  VR_CLASSE(TSerializable, TCustomSerializable)
  explicit TSerializable(bool temporaire = false, IInterface* controleur = nullptr);
  ~TSerializable() override;

  // Class-level: the parameter list of the object's class, one published
  // parameter per published property. It reads nothing of the instance but
  // its class, so a blank one will do; a descendant that needs another list
  // (another element class) overrides it.
  virtual TListeParametresPublies* CreerParametres() const;

  // The object's list, made for its class on first use.
  TListeParametresPublies& Parametres();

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

  // The accessors of the published properties; the index is the property's
  // position in the parameter list.
  std::int32_t GetParametreEntier(std::int32_t indice);
  void SetParametreEntier(std::int32_t indice, std::int32_t valeur);
  String GetParametreChaine(std::int32_t indice);
  void SetParametreChaine(std::int32_t indice, const String& valeur);
  TObject* GetParametreObjet(std::int32_t indice);
  void SetParametreObjet(std::int32_t indice, TObject* valeur);

  bool Temporaire = false;

 private:
  std::unique_ptr<TListeParametresPublies> parametres_;
  // The list was made here for the class the object had then: a constructor
  // of a base class may have made it before the object took its final class.
  const TClass* classeListe_ = nullptr;
  std::unique_ptr<TCustomTracable> trace_;
  TCustomTracable& Trace();
  template <class P>
  P& ParametreDe(std::int32_t indice);
};

// Declarations of the published properties of a TSerializable descendant, in
// its module start-up: kind and type name as the accessor's value type has them.
TInfoPropriete ProprieteEntier(const String& nom, std::int32_t indice, const String& nomType = "Integer");
TInfoPropriete ProprieteChaine(const String& nom, std::int32_t indice, bool secrete = false);
TInfoPropriete ProprieteObjet(const String& nom, std::int32_t indice, const TClass& classe);

void InitialiserSerializable();
