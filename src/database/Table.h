#pragma once
// A table holds the rows of one record class, column by column: one field per
// published property. It hands out row indexes and takes them back, writes a
// record into a row under the uniqueness rules of its indexes, deletes a row
// under the integrity rules of the reference columns that point at it, tells
// its subscribers around every write and deletion and keeps a last-error code
// with a fixed text.
#include <memory>
#include <vector>

#include "database/ArraysArticle.h"
#include "database/Fabrique.h"
#include "database/Index.h"
#include "kernel/services/ObjetEvent.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/parameters/Verification.h"

class TArticle;
class TBase;
class TFabriqueArticles;
class TListeArticles;
class TCustomTraiterArticle;
class TCustomFiltreArticle;

class TCustomTable : public TObjetAbonnant, public ITracable, public ISauvegardeXML {
  VR_CLASSE_DECLARER(TCustomTable, TObjetAbonnant)
  explicit TCustomTable(TVierge v) : TObjetAbonnant(v) {}
  TCustomTable(const TClass& classeArticle, TBase* base, std::int32_t elementsParPage, bool transitoire = false);
  ~TCustomTable() override;

  virtual void CopierArticle(TCustomTable* source, std::int32_t ligneSource, std::int32_t ligne);
  virtual bool AssignerArticle(TArticle* article, std::int32_t& ligne);
  // Makes this blank table a copy of the source for the target base.
  virtual void Assigner(TCustomTable* source, TBase* baseSource, TBase* baseCible);
  virtual void Reference(std::int32_t ligne, TypeReferenceArticle& reference);
  virtual bool ReserverIndice(std::int32_t& ligne);
  virtual bool LibererIndice(std::int32_t numero);
  virtual bool AffecterArticle(TArticle* article, std::int32_t ligne);
  virtual bool AffecterTransitoire(TArticle* article, std::int32_t ligne) { return AffecterArticle(article, ligne); }
  virtual bool EcrireArticle(std::int32_t numero, TArticle* article);
  virtual bool SupprimerArticle(TArticle* article);
  virtual bool SupprimerIndice(std::int32_t numero);
  virtual String TexteErreur() const;
  virtual String TexteResume();
  // Known from construction on: the fields ask while the table is built.
  virtual bool EstTransitoire() const { return transitoire_; }

  TCustomChamp* Champ(std::int32_t numero) const { return champs_->GetCase(numero); }
  std::int32_t NombreChamps() const { return champs_ ? champs_->NombreElements() : 0; }
  bool ArticleExiste(std::int32_t ligne) const;
  std::int8_t ComparerArticle(std::int32_t ligne, TArticle* article);
  // The reference columns whose value at the row is not allowed, as texts.
  std::vector<String> VerifierLigne(std::int32_t ligne);
  // The same gathered under "Erreur de règle d'intégrité du champ référence".
  TErreur* VerifierLigneErreur(std::int32_t ligne);

  const TClass* ClasseArticle() const { return classeArticle_; }
  TBase* Base() const { return base_; }
  std::int32_t NombreArticles() const { return nombreArticles_; }
  TFabriqueArticles* Fabrique() const { return fabrique_.get(); }
  std::int32_t DerniereErreur() const { return derniereErreur_; }
  // The one writer of the code: a table that keeps a text with its code
  // drops it here.
  virtual void SetDerniereErreur(std::int32_t code) { derniereErreur_ = code; }
  TCustomChamp* PremierChamp() const { return premierChamp_; }
  // A copy made by the referential is withdrawn from it when freed.
  void MarquerDansReferentiel() { dansReferentiel_ = true; }

  // ITracable.
  bool GetTraceActive() override { return traceActive_; }
  void SetTraceActive(bool actif) override { traceActive_ = actif; }
  String TracerProprietes(TCustomTraceur*) override { return {}; }
  String TracerContenu(bool, TCustomTraceur*) override { return {}; }
  String Tracer(bool, TCustomTraceur*) override { return {}; }
  String TexteTrace() override { return {}; }
  void EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) override;
  // IVerifiable through a delegate made on first use; its check is
  // VerifierArticles.
  HRESULT QueryInterface(const TGuid& iid, void** vue) override;
  virtual TErreur* VerifierArticlesBase(TOptionsVerification*) { return nullptr; }

 protected:
  void CreerChamps();
  std::unique_ptr<TVerifiableDelegue> verifiable_;
  std::unique_ptr<TArrayOfChamp> champs_;
  std::unique_ptr<TArrayOfCardinal> indicesLibres_;
  std::unique_ptr<TFabriqueArticles> fabrique_;
  const TClass* classeArticle_ = nullptr;
  TBase* base_ = nullptr;
  TCustomChamp* premierChamp_ = nullptr;
  std::int32_t elementsParPage_ = 0;
  std::int32_t nombreArticles_ = 0;
  bool traceActive_ = true;
  bool dansReferentiel_ = false;
  bool transitoire_ = false;

 private:
  std::int32_t derniereErreur_ = 0;
};

class TTable : public TCustomTable {
  VR_CLASSE_DECLARER(TTable, TCustomTable)
  explicit TTable(TVierge v) : TCustomTable(v) {}
  TTable(const TClass& classeArticle, TBase* base, bool creerIndex0, std::int32_t elementsParPage);
  ~TTable() override;

  bool AssignerArticle(TArticle* article, std::int32_t& ligne) override;
  void Assigner(TCustomTable* source, TBase* baseSource, TBase* baseCible) override;
  bool EcrireArticle(std::int32_t numero, TArticle* article) override;
  bool SupprimerArticle(TArticle* article) override;
  bool SupprimerIndice(std::int32_t numero) override;
  String TexteErreur() const override;
  String TexteResume() override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  void EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) override;

  virtual void ApresIndex0() {}
  virtual void CreerArticlesParDefaut();
  virtual TArticle* Article(std::int32_t numero, bool transitoire);
  virtual TArticle* ArticleSelonIndex(std::int32_t numeroIndex, std::int32_t position, bool transitoire);

  void CreerIndex0();
  std::int32_t AjouterIndex(const String& nom, const std::vector<std::int32_t>& cles, std::uint8_t regle);
  std::int32_t AjouterIndexChamps(const String& nom, const std::vector<TypeCleIndex>& cles, std::uint8_t regle);
  // Takes an index made over this table; -1 (and frees it) when the name is taken.
  std::int32_t AjouterIndexObjet(TIndex* index);
  // The new row's numero, kMaxInt on failure.
  std::int32_t Inserer(TArticle* article);
  std::int32_t ChercherParIndex(TArticle* article, std::int32_t numeroIndex, std::uint8_t& resultat);
  std::int32_t NumeroALaPosition(std::int32_t position, std::int32_t numeroIndex);
  TListeArticles* ListeSelonIndex(std::int32_t numeroIndex);
  std::uint8_t ParcourirSelonIndex(std::int32_t numeroIndex, TCustomTraiterArticle* traitement);
  TListeArticles* ListeReferencants(const TypeReferenceArticle& reference, std::int32_t numeroChamp,
                                    TCustomFiltreArticle* filtre);

  TIndex* Index(std::int32_t numero) const;
  std::int32_t NombreIndex() const { return listeIndex_ ? listeIndex_->NombreElements() : 0; }
  std::int32_t NumeroIndex0() const { return numeroIndex0_; }
  std::int32_t DernierIndexViole() const { return dernierIndexViole_; }
  std::int32_t NombreIndexDeclares() const { return nombreIndexDeclares_; }
  TListeArticles* ArticlesAVerifier() const { return articlesAVerifier_; }
  // Partial verification keeps the list of rows written since.
  void SuivreArticlesAVerifier(bool actif);
  // Every row (or those written since a partial verification): the reference
  // rules and the records' own checks, gathered under one error.
  virtual TErreur* VerifierArticles(TOptionsVerification* options);
  TErreur* VerifierArticlesBase(TOptionsVerification* options) override { return VerifierArticles(options); }
  std::uint8_t Etat() const { return etat_; }

 protected:
  bool ViolationUnicite(TArticle* article, const TypeEnsembleChamps& changes);
  void RetirerDesIndex(std::int32_t ligne, const TypeEnsembleChamps& changes, bool suppression);
  bool PlacerDansIndex(std::int32_t ligne, const TypeEnsembleChamps& changes, bool nouvelle);
  // The cascade of a deletion; visited guards against rows that refer to
  // each other.
  bool DetruireReferencants(std::int32_t ligne, std::vector<TypeReferenceArticle>& enCours);
  bool SupprimerLigne(TArticle* article, std::vector<TypeReferenceArticle>& enCours, bool verifier);
  void AnnulerEcriture(std::int32_t ligne, const TypeEnsembleChamps& changes, bool nouvelle, bool valeursSauvees);
  // One spare value per column, to put back the values of a refused write.
  TCustomChamp* Ombre(std::int32_t numero);
  std::vector<std::unique_ptr<TCustomChamp>> ombres_;

  std::unique_ptr<TArrayOfIndex> listeIndex_;
  TListeArticles* articlesAVerifier_ = nullptr;
  std::int32_t numeroIndex0_ = 0;
  std::int32_t dernierIndexViole_ = kMaxInt;
  std::int32_t nombreIndexDeclares_ = 0;
  std::uint8_t etat_ = EI_Valide;

  friend class TArticle;
};

// Error codes of the tables.
inline constexpr std::int32_t ET_ArticleInexistant = -1;
inline constexpr std::int32_t ET_Doublon = -2;
inline constexpr std::int32_t ET_Indexation = -3;
inline constexpr std::int32_t ET_IndexInexistant = -4;
inline constexpr std::int32_t ET_Tri = -5;
inline constexpr std::int32_t ET_SuppressionImpossible = -6;
inline constexpr std::int32_t ET_AssignationImpossible = -7;
inline constexpr std::int32_t ET_TablePleine = -8;
inline constexpr std::int32_t ET_PasDeChampOriginal = -9;
inline constexpr std::int32_t ET_PasDArticleOriginal = -10;
