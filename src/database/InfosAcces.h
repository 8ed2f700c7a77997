#pragma once
// Access paths of derived columns: a value read by following references from
// a record to other records. A step names a record class and a column; from a
// record of that class the path goes to the record the column refers to, from
// any other record to the rows of that class whose column refers to it.
#include <map>
#include <memory>
#include <vector>

#include "database/ArraysArticle.h"
#include "database/TraiterArticle.h"
#include "kernel/services/ObjetEvent.h"

class TBase;
class TChampReference;

// The steps of one path, in order; the path owns the filters of its steps.
class TInfosAcces : public TArrayOfItemInfoAcces {
 public:
  TInfosAcces() : TArrayOfItemInfoAcces(8, true, false, false) {}
  ~TInfosAcces() override;
  void AjouterEtape(const TClass& classeArticle, std::int32_t numeroChamp, TCustomFiltreArticle* filtre = nullptr);
};

// One step applied to every record of the current list.
class TTraitementInfosAcces : public TCustomTraiterArticle {
  VR_CLASSE(TTraitementInfosAcces, TCustomTraiterArticle)
  TTraitementInfosAcces() = default;
  std::uint8_t Traiter(TListeArticles* liste) override;
  // Hands the gathered records over to the caller and starts a new list.
  TListeArticles* Extraire();

  const TClass* ClasseArticle = nullptr;
  std::int32_t NumeroChamp = kMaxInt;
  TCustomFiltreArticle* Filtre = nullptr;
  const std::vector<TCustomTable*>* Tables = nullptr;
  bool CollecterReferences = false;

 private:
  void Recueillir(const TypeReferenceArticle& r, TChampReference* champ);
  std::unique_ptr<TListeArticles> resultat_;
};

// The working state of one derived column. It follows the columns the path
// goes through, in every table of each step's class: a change of any of them
// (a row freed or copied into) makes the cached values invalid, and a column
// that goes with its table, or a table that joins or leaves the base, makes
// the lists of tables be made again.
class TInfosAccesPourChamp : public TObjetAbonne {
  VR_CLASSE(TInfosAccesPourChamp, TObjetAbonne)
  explicit TInfosAccesPourChamp(TInfosAcces* infos = nullptr) : InfosAcces(infos) {}

  // The records reached from the given one by the path; the caller owns the list.
  TListeArticles* ArticlesAtteints(const TypeReferenceArticle& depart);

  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
  void EmetteurDetruit(TObjetAbonnant* emetteur) override;
  // When the base's tables changed since they were listed: the lists go, to
  // be made again at the next walk, and the cached values with them (a new
  // table may hold rows the path reaches). Asked before the flag and the
  // count are read.
  void SuivreTablesDeLaBase();

  TInfosAcces* InfosAcces = nullptr;  // belongs to the column's description
  TBase* Base = nullptr;
  std::map<std::int32_t, std::vector<TCustomTable*>> TablesParEtape;
  bool Invalide = false;
  // Every change along the path counts one: the indexes of the column compare
  // it with the count they last sorted with.
  std::uint32_t Changements = 0;
  // The base's count of table changes when the lists were made.
  std::uint32_t ChangementsTablesVus = 0;
};
