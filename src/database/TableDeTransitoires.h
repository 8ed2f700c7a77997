#pragma once
// The transient table of a record class: rows that are working copies of rows
// of any table of the class, each remembering its origin row in the column
// "ArticleOrigine". One per record class, kept in a process-wide registry.
#include <memory>

#include "database/ChampReference.h"
#include "database/Table.h"
#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/services/Collectable.h"

class TChampReference;
class TFabriqueTransitoires;
class TTableDeTransitoires;

class TGestionnaireTablesTransitoires : public TClasseFinalisable {
  VR_CLASSE(TGestionnaireTablesTransitoires, TClasseFinalisable)
  static TTableDeTransitoires* TableDeTransitoiresDe(const TClass& classe);
  // The table of the class when there is one; never makes one.
  static TTableDeTransitoires* Existante(const TClass& classe);
  static void Retirer(const TClass& classe);
  static void Finaliser();
  static std::int32_t Nombre();
};

class TTableDeTransitoires : public TCustomTable, public ICollectable {
  VR_CLASSE_DECLARER(TTableDeTransitoires, TCustomTable)
  explicit TTableDeTransitoires(TVierge v) : TCustomTable(v) {}
  TTableDeTransitoires(const TClass& classeArticle, TBase* base, std::int32_t elementsParPage);
  ~TTableDeTransitoires() override;
  static TTableDeTransitoires* TableDeTransitoiresDe(const TClass& classe) {
    return TGestionnaireTablesTransitoires::TableDeTransitoiresDe(classe);
  }

  TArticle* ObtenirArticle(TCustomTable* table, std::int32_t numero);
  void RendreArticle(TArticle* article);
  void Reference(std::int32_t ligne, TypeReferenceArticle& reference) override;
  TCustomTable* TableOrigine(std::int32_t ligne);
  std::int32_t NumeroOrigine(std::int32_t ligne);
  void Reinitialiser(std::int32_t ligne);
  bool AffecterOriginal(std::int32_t ligneOrigine, TCustomTable* tableOrigine, bool copier, std::int32_t ligne);
  void OublierOrigine(std::int32_t ligne, TCustomTable* table);

  void Assigner(TCustomTable*, TBase*, TBase*) override {}
  bool ReserverIndice(std::int32_t& ligne) override;
  bool LibererIndice(std::int32_t numero) override;
  // Used again after it was handed to the collector while empty.
  void ReprendreDuRamasseMiettes();
  bool AffecterTransitoire(TArticle* article, std::int32_t ligne) override;
  bool EcrireArticle(std::int32_t numero, TArticle* article) override;
  bool SupprimerArticle(TArticle* article) override;
  String TexteErreur() const override;
  void SetDerniereErreur(std::int32_t code) override;
  bool EstTransitoire() const override { return true; }
  TChampReference* ChampOrigine() const { return champOrigine_.get(); }
  TFabriqueTransitoires* FabriqueTransitoires() const;

  // ICollectable: an empty transient table goes to the collector.
  TypeOptionsCollecte GetOptions() override { return options_; }
  void SetOptions(TypeOptionsCollecte options) override { options_ = options; }
  bool GetCollecteActive() override { return collecteActive_; }
  void SetCollecteActive(bool active) override { collecteActive_ = active; }
  void AjouterOptions(TypeOptionsCollecte options) override { options_ |= options; }
  void RetirerOptions(TypeOptionsCollecte options) override { options_ &= TypeOptionsCollecte(~options); }
  void Collecter(TypeOptionsCollecte options, TObject*& resultat) override;
  bool AuRamasseMiettes() const { return auRamasseMiettes_; }

 private:
  void ReprendreErreur(TCustomTable* origine);
  std::unique_ptr<TChampReference> champOrigine_;
  // The origin's text for the code taken from it; any later code drops it.
  String texteErreurOrigine_;
  TypeOptionsCollecte options_ = OC_Globale | OC_AvecTrace | OC_AvecMessage;
  bool collecteActive_ = true;
  bool auRamasseMiettes_ = false;
};
