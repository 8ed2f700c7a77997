#pragma once
// Descriptions of the published properties of a class, made from the table its
// metaclass holds, and the published parameters that give each property a
// typed value holder: what a serialisable object is written and read as.
#include <memory>

#include "kernel/parameters/Parametre.h"
#include "kernel/objects/CustomSerializable.h"
#include "kernel/traces/Traceur.h"
#include "kernel/arrays/Arrays.h"

// "tkUnknown" ... "tkDynArray"; "Inconnu" out of range.
String GenreProprieteEnChaine(std::uint8_t genre);

class TProprietePubliee : public TCustomSerializable, public ITracable {
  VR_CLASSE(TProprietePubliee, TCustomSerializable)
  TProprietePubliee(const TClass* classeProprietaire, const String& libelle, const String& nomDuType,
                    std::uint8_t genre, const TClass* classe, bool stocke);
  ~TProprietePubliee() override;

  // The virtual constructor: a blank instance of the class given, then its
  // Initialiser, so that a descendant's own construction runs.
  static TProprietePubliee* Creer(const TClass& classeElement, const TClass* classeProprietaire,
                                  const String& libelle, const String& nomDuType, std::uint8_t genre,
                                  const TClass* classe, bool stocke, bool secrete = false);
  static TProprietePubliee* CreerDepuisInfo(const TClass& classeElement, const TClass* classeProprietaire,
                                            const TInfoPropriete& info);

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  bool GetTraceActive() override;
  void SetTraceActive(bool active) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;
  // "NULL" for no description.
  static String TexteTrace(TProprietePubliee* description);

  const TClass* ClasseProprietaire = nullptr;
  String Libelle;
  String NomDuType;
  std::uint8_t Genre = 0;
  // For a class-valued property its declared class, else TObject ("Classe").
  const TClass* ClasseDeclaree = nullptr;
  bool Stocke = false;
  // A login, a password or a key: its value is never traced. Not written.
  bool Secrete = false;

 protected:
  // The construction's work, run on a blank instance; descendants extend it.
  virtual void Initialiser(const TClass* classeProprietaire, const String& libelle, const String& nomDuType,
                           std::uint8_t genre, const TClass* classe, bool stocke, bool secrete);

 private:
  std::unique_ptr<TCustomTracable> trace_;
  TCustomTracable& Trace();
};

// The descriptions of every published property of a class, in the fixed order.
// Does not own its descriptions.
class TListeProprietesPubliees : public TArrayOfTObject {
  VR_CLASSE(TListeProprietesPubliees, TArrayOfTObject)
  explicit TListeProprietesPubliees(const TClass* classe, const TClass* classeElement = nullptr);

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  TProprietePubliee* Propriete(std::int32_t position) const;
  // A reader builds descriptions only.
  const TClass& ClasseElements() const override { return TProprietePubliee::Classe(); }

  // The class described ("Classe"), or none.
  const TClass* ClasseDecrite = nullptr;
  const TClass* ClasseElement = nullptr;

 protected:
  // The array options every list is made with.
  explicit TListeProprietesPubliees(bool libererElements);
  void Construire(const TClass* classe, const TClass& classeElement);

 private:
  // Frees what a refused read put in the list, whatever option the stream gave it.
  void LibererElementsLus();
};

class TParametrePublie : public TProprietePubliee {
  VR_CLASSE_DECLARER(TParametrePublie, TProprietePubliee)
  explicit TParametrePublie(TVierge v) : TProprietePubliee(v) {}
  TParametrePublie(const TClass* classeProprietaire, const String& libelle, const String& nomDuType,
                   std::uint8_t genre, const TClass* classe, bool stocke, bool secrete = false);

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
  String TracerProprietes(TCustomTraceur* traceur) override;

  TCustomParametre* Parametre() const { return parametre_.get(); }

 protected:
  void Initialiser(const TClass* classeProprietaire, const String& libelle, const String& nomDuType,
                   std::uint8_t genre, const TClass* classe, bool stocke, bool secrete) override;

 private:
  std::unique_ptr<TCustomParametre> parametre_;
};

// The published parameters of a class; owns them.
class TListeParametresPublies : public TListeProprietesPubliees {
  VR_CLASSE_DECLARER(TListeParametresPublies, TListeProprietesPubliees)
  explicit TListeParametresPublies(TVierge v);
  explicit TListeParametresPublies(const TClass* classe, const TClass* classeElement = nullptr);
  ~TListeParametresPublies() override;

  TCustomParametre* Parametre(std::int32_t position) const;

 protected:
  // The list frees its descriptions itself: a list read back keeps the option
  // of the one written, off for a list made for a class.
  bool PossedeCeQuIlLit() const override { return false; }
};

void InitialiserProprietesPubliees();
