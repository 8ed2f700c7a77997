#pragma once
// A field keeps the values of one column of a table for every row. The field
// class of a column is chosen by the type name of the column's published
// property, through a registry of field classes by upper-cased type name.
#include <cstdint>
#include <memory>
#include <vector>

#include "database/ArraysArticle.h"
#include "database/ReferenceArticle.h"
#include "kernel/arrays/Arrays.h"
#include "kernel/services/ObjetEvent.h"
#include "kernel/parameters/ProprietePubliee.h"
#include "kernel/traces/Traceur.h"

class TCustomArray;
class TCustomChamp;
class TCustomTable;
class TBase;
class TCustomParametre;
class TInfosAcces;
class TInfosAccesPourChamp;
// Frees a derived column's working state where its class is known.
struct TLibererInfosAccesPourChamp {
  void operator()(TInfosAccesPourChamp* etat) const;
};

// The arguments of a table copy, handed down to the copies of its fields and
// of the values they hold. The target base lets a copied reference find the
// table of the copy.
class TParametreAssignationChamp : public TObject {
  VR_CLASSE(TParametreAssignationChamp, TObject)
  TParametreAssignationChamp(TBase* baseSource, TCustomTable* tableDestination, TCustomTable* tableSource,
                             TBase* baseCible)
      : BaseSource(baseSource), TableDestination(tableDestination), TableSource(tableSource), BaseCible(baseCible) {}
  TBase* BaseSource = nullptr;
  TCustomTable* TableDestination = nullptr;
  TCustomTable* TableSource = nullptr;
  TBase* BaseCible = nullptr;
};

// The description of one published property as a column.
class TChampPublie : public TProprietePubliee {
  VR_CLASSE(TChampPublie, TProprietePubliee)
  TChampPublie(const TClass* classeProprietaire, const String& libelle, const String& nomDuType, TTypeKind genre,
               const TClass* classe, bool stocke, bool referenceIndexee, bool referenceNulle,
               std::uint8_t regleSuppressionReference);
  // From the class's declared property, with the defaults of reflection data:
  // indexed, null allowed, rule RSR_ValeurParDefaut.
  static TChampPublie* CreerDepuisInfo(const TClass* classeProprietaire, const TInfoPropriete& info);
  ~TChampPublie() override;
  // Without the path: a path owns its filters.
  TChampPublie* Copie() const;
  String TracerProprietes(TCustomTraceur* traceur) override;
  bool EstDeGenre(TTypeKind genre) const { return Genre == std::uint8_t(genre); }
  // A class-typed column whose class is a record class.
  bool EstReferenceArticle() const;

  // Takes the path of a derived column (none: the column is plain again, its
  // stored flag as it was): the one held before is freed, and a derived
  // column is not stored.
  void SetInfosAcces(TInfosAcces* infosAcces);
  bool AInfosAcces() const { return InfosAcces != nullptr; }

  bool ReferenceIndexee = true;
  bool ReferenceNulle = true;
  std::uint8_t RegleSuppressionReference = RSR_ValeurParDefaut;
  // The access path of a derived column; owned.
  TInfosAcces* InfosAcces = nullptr;
};

// The columns of a record class, inherited ones first.
class TListeChampsPublies : public TObject {
  VR_CLASSE(TListeChampsPublies, TObject)
  explicit TListeChampsPublies(bool possede) : possede_(possede) {}
  ~TListeChampsPublies() override;
  std::int32_t Count() const { return std::int32_t(elements_.size()); }
  TChampPublie* Items(std::int32_t i) const { return elements_[std::size_t(i)]; }
  void Add(TChampPublie* c) { elements_.push_back(c); }
  // Takes the descriptions out without freeing them.
  std::vector<TChampPublie*> Extraire(std::int32_t depuis);
  // The published columns that the class itself declares (reflection data).
  static TListeChampsPublies* DeLaClasse(const TClass& classe, bool propresSeulement);

 private:
  std::vector<TChampPublie*> elements_;
  bool possede_ = true;
};

String RegleSuppressionEnChaine(std::uint8_t regle);

class TCustomChamp : public TObjetAbonnant, public ITracable, public ISauvegardeXML {
  VR_CLASSE_DECLARER(TCustomChamp, TObjetAbonnant)
  explicit TCustomChamp(TVierge v) : TObjetAbonnant(v) {}
  ~TCustomChamp() override;

  // The virtual constructor: a blank object of the class, then this.
  virtual void Initialiser(const String& nom, TCustomTable* table, std::int32_t elementsParPage,
                           std::int32_t reserve, bool libererElements);
  static TCustomChamp* Creer(const TClass& classe, const String& nom, TCustomTable* table,
                             std::int32_t elementsParPage, bool libererElements = false);

  // The type names the class stores (class level: asked of a blank object).
  virtual std::vector<String> NomsTypes() const { return {}; }
  virtual String NomType() const;
  virtual std::int32_t NombreValeurs() const = 0;
  virtual bool EstReference() const { return false; }
  // Makes this blank field a copy of the source for another table.
  virtual void Assigner(TCustomChamp* source, TParametreAssignationChamp* parametre);
  virtual bool LigneVide(std::int32_t ligne) const = 0;
  virtual std::int32_t PremiereLigneVide() const = 0;
  virtual void EffacerValeur(std::int32_t ligne) = 0;
  virtual void ReserverLigne(std::int32_t ligne) = 0;
  virtual bool LibererLigne(std::int32_t ligne) = 0;
  virtual bool EstValeurParDefaut(std::int32_t ligne) const = 0;
  // The other field's value at its row against this field's at the row:
  // -1, 0, 1, or -2 when this field holds no value at the row.
  virtual std::int8_t ComparerValeur(TCustomChamp* autre, std::int32_t ligneAutre, std::int32_t ligne,
                                     std::intptr_t parametre, std::int32_t donnee) = 0;
  virtual void CopierValeur(TCustomChamp* source, std::int32_t ligneSource, std::int32_t ligne) = 0;
  virtual bool Indexer(std::int32_t) { return true; }
  virtual void Desindexer(std::int32_t, bool) {}
  virtual void Reference(std::int32_t ligne, TypeReferenceArticle& reference) const;
  virtual TCustomArray* CreerTableauValeurs(std::int32_t n) const = 0;
  virtual void PlacerValeurDansTableau(std::int32_t ligne, TCustomArray* tableau, std::int32_t position) const = 0;
  virtual String ValeurTexte(std::int32_t ligne) const = 0;
  // The value at the row into a typed parameter of its type, and back.
  virtual void ValeurVersParametre(std::int32_t ligne, TCustomParametre* parametre) const = 0;
  virtual void ValeurDepuisParametre(std::int32_t ligne, TCustomParametre* parametre) = 0;

  // A derived column: its value is read by following the path of its
  // description from the row's record, then cached.
  bool AInfosAcces() const { return infosAccesPourChamp_ != nullptr; }
  // A field along the path changed since the cached values were computed.
  bool InfosAccesInvalides() const;
  // The count of changes along the path so far (0 for a plain column).
  std::uint32_t ChangementsInfosAcces() const;
  TInfosAccesPourChamp* InfosAccesPourChamp() const { return infosAccesPourChamp_.get(); }
  // The rows whose derived value is cached, sorted, without duplicates.
  TArrayOfInteger& LignesCalculees() const { return *lignesCalculees_; }
  // True when the row's derived value is not cached.
  bool NonListe(std::int32_t ligne) const;

  const String& Nom() const { return nom_; }
  TCustomTable* Table() const { return table_; }
  std::int32_t Numero() const { return numero_; }
  TypeEventId EventId() const { return eventId_; }

  // ITracable.
  bool GetTraceActive() override { return traceActive_; }
  void SetTraceActive(bool actif) override { traceActive_ = actif; }
  String TracerProprietes(TCustomTraceur*) override { return {}; }
  String TracerContenu(bool, TCustomTraceur*) override { return {}; }
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;

  // ISauvegardeXML: a child "champ" with "nom", and "type" unless mode 2.
  void EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) override;

 protected:
  void NotifierChangement() { if (eventId_ > 0) Notifier(eventId_, nullptr); }

  // Makes the cache, and the path's working state when the referential gives
  // the column a path.
  void PreparerInfosAcces();
  // The field that caches the derived value of the row and the row there:
  // this field, or the same field of the table a transient row stands for.
  TCustomChamp* ChampDuCache(std::int32_t& ligne) const;
  void NoterLigneCalculee(std::int32_t ligne);
  void OublierLigneCalculee(std::int32_t ligne) {
    if (infosAccesPourChamp_) OublierLigneCalculeeDerivee(ligne);
  }
  void OublierLigneCalculeeDerivee(std::int32_t ligne);
  // The walk of a path from a row, a new list the caller owns; the field
  // position of the path's last step.
  static TArrayOfReferenceArticle* ArticlesAtteints(TInfosAccesPourChamp* etat, const TypeReferenceArticle& depart);
  static std::int32_t DernierNumeroChamp(TInfosAccesPourChamp* etat);
  // The field at that position in the reference's table, or none.
  static TCustomChamp* ChampDeReference(const TypeReferenceArticle& reference, std::int32_t numeroChamp);

  String nom_;
  TCustomTable* table_ = nullptr;
  std::int32_t numero_ = 0;
  TypeEventId eventId_ = 0;
  bool traceActive_ = true;
  std::unique_ptr<TInfosAccesPourChamp, TLibererInfosAccesPourChamp> infosAccesPourChamp_;
  std::unique_ptr<TArrayOfInteger> lignesCalculees_;
};

// Registry of field classes by upper-cased type name; the first class
// registered for a name keeps it.
void EnregistrerClasseChamp(const TClass& classe);
const TClass* ClasseChampDuType(const String& nomType);
void FinaliserRegistreChamps();
