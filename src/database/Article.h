#pragma once
// The record: an object that stands for one row of a table, or for a
// transient copy of a row, and reads and writes the row's values through the
// columns of its class. Record classes declare their columns as published
// properties whose index is the column's position.
#include <memory>
#include <vector>

#include "database/ArraysArticle.h"
#include "database/Champs.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/traces/Traceur.h"

class TCustomTable;
class TTable;
class TTableDeTransitoires;
class TFabriqueArticles;
class TListeChampsPublies;
class TCustomTraiterArticle;
class TCustomFiltreArticle;
class TListeArticles;
class TOptionsVerification;

class TArticle : public TObjetInterfacable, public ISauvegardeXML, public ITracable {
  VR_CLASSE(TArticle, TObjetInterfacable)
  ~TArticle() override;

  // The virtual constructor: a blank object of the record class, then this.
  static TArticle* Creer(const TClass& classe, TCustomTable* table, std::uint8_t genre, std::int32_t numero,
                         TFabriqueArticles* fabrique);
  // The class-level operations are asked of one blank object per class.
  static const TArticle& Prototype(const TClass& classe);

  // --- class-level operations
  virtual TListeChampsPublies* ChampsPublies() const;
  virtual void DeclarerIndex(TTable*) const {}
  virtual void CreerArticlesParDefaut(TTable*) const {}
  virtual TArticle* ArticleParDefaut(TCustomTable*) const { return nullptr; }
  static TTableDeTransitoires* TableDeTransitoiresDe(const TClass& classe);

  // --- operations of the object
  virtual void Reinitialiser();
  virtual bool Assigner(TArticle* source);
  virtual bool AssignerTransitoire(TArticle* source);
  // Inserts the values as a new row; False with the table's last error.
  bool CreerDans(TTable* table);
  // Writes the values back into the row (the origin's, for a transient copy).
  bool ModifierDepuis(TArticle* source);
  bool SupprimerDeTable();
  // The same operations answering an error tree (temporary), none on success.
  virtual TErreur* Creer(TTable* table);
  virtual TErreur* Modifier(TArticle* source);
  virtual TErreur* Supprimer();
  // None when the row may be deleted: no column of rule
  // RSR_SuppressionInterdite refers to it, and every row that a cascade
  // would delete may be deleted too.
  TErreur* VerifierSuppression();
  bool PeutEtreSupprime();
  // The check over the rows already visited, so that rows referring to each
  // other end the walk.
  virtual TErreur* VerifierSuppressionDans(std::vector<TypeReferenceArticle>& visites);
  virtual TListeArticles* ListeSupprimables(TListeArticles* liste);
  // The record's own consistency check, run for each row by its table's.
  virtual TErreur* Verifier(TOptionsVerification*) { return nullptr; }
  virtual String TracerProprietes(TCustomTraceur*) override { return {}; }
  virtual String TracerContenu(bool, TCustomTraceur*) override { return {}; }
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;
  bool GetTraceActive() override { return traceActive_; }
  void SetTraceActive(bool actif) override { traceActive_ = actif; }

  HRESULT QueryInterface(const TGuid& iid, void** vue) override;
  bool EstValide() const;
  void ObtenirReference(TypeReferenceArticle& reference) const;
  TypeReferenceArticle Reference() const {
    TypeReferenceArticle r;
    ObtenirReference(r);
    return r;
  }
  void Attacher(TCustomTable* table, std::int32_t numero, bool copier);
  void Detacher();
  void MarquerDetruit();
  void EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) override;
  std::int8_t Comparer(TArticle* autre);
  static TArticle* CreerTransitoire(const TClass& classe, TCustomTable* table, std::int32_t numero);
  void RendreTransitoire();

  // --- column accessors
  template <class C>
  const typename C::Type& Lire(std::int32_t index) const {
    return static_cast<C*>(ChampDe(index))->Valeur(indiceArticle_);
  }
  template <class C>
  void Ecrire(std::int32_t index, const typename C::Type& valeur) {
    static_cast<C*>(ChampDe(index))->SetValeur(indiceArticle_, valeur);
  }
  std::uint32_t LireCardinal(std::int32_t index) const { return Lire<TChampCardinal>(index); }
  void EcrireCardinal(std::int32_t index, std::uint32_t v) { Ecrire<TChampCardinal>(index, v); }
  std::int32_t LireInteger(std::int32_t index) const { return Lire<TChampInteger>(index); }
  void EcrireInteger(std::int32_t index, std::int32_t v) { Ecrire<TChampInteger>(index, v); }
  String LireString(std::int32_t index) const { return Lire<TChampString>(index); }
  void EcrireString(std::int32_t index, const String& v) { Ecrire<TChampString>(index, v); }
  TObject* LireObjet(std::int32_t index) const { return Lire<TChampObject>(index); }
  void EcrireObjet(std::int32_t index, TObject* v) { Ecrire<TChampObject>(index, v); }
  TypeReferenceArticle LireReference(std::int32_t index) const;
  void EcrireReference(std::int32_t index, TArticle* article);

  std::uint32_t Handle() const { return handle_; }
  std::uint8_t GenreArticle() const { return genre_; }
  TCustomTable* Table() const { return table_; }
  std::int32_t IndiceArticle() const { return indiceArticle_; }
  std::int32_t Numero() const { return indiceArticle_ == kMaxInt ? kMaxInt : indiceArticle_ + 1; }
  std::int32_t PositionIndex = 0;
  std::uint8_t Etat() const { return etat_; }
  bool EstTransitoire() const { return genre_ == GA_Transitoire; }
  // The row whose values the record shows: its own, or a transient copy's row.
  void ViderTable() { table_ = nullptr; }

 protected:
  virtual void Initialiser(TCustomTable* table, std::uint8_t genre, std::int32_t numero);
  TCustomChamp* ChampDe(std::int32_t index) const;
  bool AssignerSelon(TArticle* source, bool transitoire);
  // Origin of a transient record, else its own row.
  bool LigneAffichee(TCustomTable*& table, std::int32_t& ligne) const;

  std::uint32_t handle_ = 0;
  std::uint8_t genre_ = GA_Ligne;
  TCustomTable* table_ = nullptr;
  std::int32_t indiceArticle_ = kMaxInt;
  std::uint8_t etat_ = EI_Valide;
  bool traceActive_ = true;
  std::unique_ptr<TVerifiableDelegue> verifiable_;

  friend class TFabriqueArticles;
  friend class TFabriqueTransitoires;
};

// Declares a published column of a record class (at module start): the
// column number is the declaration order.
void DeclarerColonne(const TClass& classe, const String& nom, const String& nomType, TTypeKind genre);

// A row reference with a transient copy of its row made on demand.
class TArticleEtReference : public TObjetTemporaire {
  VR_CLASSE(TArticleEtReference, TObjetTemporaire)
  explicit TArticleEtReference(bool temporaire = true) : TObjetTemporaire(temporaire) {}
  ~TArticleEtReference() override;
  void DefinirReference(const TypeReferenceArticle& reference);
  TArticle* Article();
  std::int32_t Numero() const { return reference_.IndiceArticle == kMaxInt ? kMaxInt : reference_.IndiceArticle + 1; }
  const TypeReferenceArticle& ReferenceCourante() const { return reference_; }

 protected:
  TypeReferenceArticle reference_;
  TTableDeTransitoires* tableTransitoires_ = nullptr;
  TArticle* article_ = nullptr;
};

// A list of row references with a visit.
class TListeArticles : public TArrayOf<TMethodesReferenceArticle> {
 public:
  using Parent = TArrayOf<TMethodesReferenceArticle>;
  static const TClass& Classe();
  const TClass& ClassType() const override { return Classe(); }
  explicit TListeArticles(TVierge v) : Parent(v) {}
  TListeArticles(bool temporaire, std::int32_t elementsParPage, bool dynamique);
  static TListeArticles* CreerCopie(TListeArticles* source, bool temporaire);
  ~TListeArticles() override;

  void CopierDepuis(TListeArticles* source, std::int32_t premier);
  void Ajouter(std::int32_t indiceArticle, TCustomTable* table);
  void AjouterArticle(TArticle* article);
  void Retirer(std::int32_t indiceArticle, TCustomTable* table);
  std::uint8_t Parcourir(TCustomTraiterArticle* traitement, std::int32_t premier = 0);
  using Parent::Ajouter;
  using Parent::Retirer;
  std::uint8_t Etat = EI_Valide;
};
