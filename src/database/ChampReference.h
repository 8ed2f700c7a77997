#pragma once
// Reference columns: their values are row references. A reference column may
// keep a reverse index of its values, finds the rows of its table that refer
// to a given row and carries the rule applied to those rows when the
// referenced row is deleted.
#include "database/ArraysArticle.h"
#include "database/ChampTemplate.h"
#include "database/Index.h"

class TIndexReferences;
class TCustomFiltreArticle;
class TListeArticles;

template <>
struct TexteValeurChamp<TMethodesReferenceArticle> {
  static String Texte(const TypeReferenceArticle& v) { return TMethodesReferenceArticle::TexteArticle(v); }
};

class TChampReference : public TChamp<TMethodesReferenceArticle> {
  VR_CLASSE(TChampReference, TChamp<TMethodesReferenceArticle>)
  ~TChampReference() override;
  static TChampReference* Creer(const String& nom, TCustomTable* table, const TClass* classeReferencee,
                                std::int32_t elementsParPage, bool referenceNulle, std::uint8_t regleSuppression,
                                bool referenceIndexee);

  String NomType() const override;
  bool EstReference() const override { return true; }
  void Assigner(TCustomChamp* source, TParametreAssignationChamp* parametre) override;
  void Reference(std::int32_t ligne, TypeReferenceArticle& reference) const override;
  bool Indexer(std::int32_t ligne) override;
  void Desindexer(std::int32_t ligne, bool suppression) override;

  void DefinirReference(std::int32_t indiceArticle, TCustomTable* table, std::int32_t ligne);
  void DefinirArticle(TArticle* article, std::int32_t ligne);
  bool ReferenceAutorisee(const TypeReferenceArticle& reference) const;
  bool AnnulerReferences(const TypeReferenceArticle& reference);
  // A new temporary list of the rows of this table referring to the row.
  TListeArticles* Referencants(const TypeReferenceArticle& reference, TCustomFiltreArticle* filtre);

  TIndexReferences* IndexInverse() const { return indexInverse_.get(); }
  const TClass* ClasseReferencee() const { return classeReferencee_; }
  bool ReferenceNulle() const { return referenceNulle_; }
  std::uint8_t RegleSuppression() const { return regleSuppression_; }

 private:
  void Remplacer(std::int32_t ligne, const TypeReferenceArticle& valeur);
  std::unique_ptr<TIndexReferences> indexInverse_;
  const TClass* classeReferencee_ = nullptr;
  bool referenceNulle_ = true;
  std::uint8_t regleSuppression_ = RSR_ValeurParDefaut;
  bool enregistre_ = false;
};
