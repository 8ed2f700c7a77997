/*
 * Declares a factory for records bound to rows and one for transient records, both built on the
 * same pair of arrays, in service and pool.
 */
#pragma once
// Record factories: a table's factory makes at most one record object per row
// and reuses it; a transient table's factory pools its transient records.
#include <memory>

#include "database/ArraysArticle.h"
#include "kernel/services/Collectable.h"

class TArticle;
class TCustomTable;

class TFabriqueArticles : public TCustomCollectable {
  VR_CLASSE_DECLARER(TFabriqueArticles, TCustomCollectable)
  explicit TFabriqueArticles(TVierge v) : TCustomCollectable(v) {}
  explicit TFabriqueArticles(TCustomTable* table);
  ~TFabriqueArticles() override;

  virtual TArticle* CreerArticle(std::int32_t ligne);
  // Null, with the table's last error set, when the row does not exist.
  TArticle* ArticleDeLigne(std::int32_t ligne);
  void LibererArticle(std::int32_t ligne);
  void Collecter(TypeOptionsCollecte options, TObject*& resultat) override;

  TArrayOfArticle* EnService() const { return enService_.get(); }
  TArrayOfArticle* Reserve() const { return reserve_.get(); }
  TCustomTable* Table() const { return table_; }

 protected:
  void LibererTout(TArrayOfArticle* tableau);
  // Not owned; the destructor clears it before freeing the records.
  TCustomTable* table_ = nullptr;
  // Indexed by row number in the row factory, kept sorted in the transient one.
  std::unique_ptr<TArrayOfArticle> enService_;
  std::unique_ptr<TArrayOfArticle> reserve_;
};

class TFabriqueTransitoires : public TFabriqueArticles {
  VR_CLASSE_DECLARER(TFabriqueTransitoires, TFabriqueArticles)
  explicit TFabriqueTransitoires(TVierge v) : TFabriqueArticles(v) {}
  explicit TFabriqueTransitoires(TCustomTable* tableTransitoires);

  TArticle* ObtenirArticle(TCustomTable* table, std::int32_t numero);
  // Must follow ObtenirArticle once the record is no longer used, or it never returns to the pool.
  void Rendre(TArticle* article);
};
