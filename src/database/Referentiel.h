#pragma once
// The referential: a tree of nodes that mirrors the inheritance of the record
// classes, rooted at TArticle. Each node keeps the columns its class adds, the
// (base, table) pairs of its class and the reference columns that point at
// its class, so that a base finds its tables and a deletion finds every row
// that refers to the row it deletes.
#include <functional>
#include <memory>
#include <vector>

#include "database/ArraysArticle.h"
#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/parameters/Resultat.h"

class TChampPublie;
class TListeChampsPublies;
class TChampReference;
class TCustomFiltreArticle;
class TListeArticles;
class TArticle;
class TInfosAcces;

class TNoeudReferentiel : public TObject {
  VR_CLASSE(TNoeudReferentiel, TObject)
  TNoeudReferentiel(const TClass& classe, TNoeudReferentiel* parent);
  ~TNoeudReferentiel() override;

  const TClass* ClasseArticle() const { return classe_; }
  TNoeudReferentiel* Pere() const { return pere_; }
  const std::vector<std::unique_ptr<TNoeudReferentiel>>& Fils() const { return fils_; }
  const std::vector<TChampPublie*>& ChampsPropres() const { return champsPropres_; }
  const std::vector<TypeBaseEtTable>& Paires() const { return paires_; }
  const std::vector<TChampReference*>& ChampsReferencants() const { return referencants_; }
  const std::vector<const TClass*>& ClassesDeBases() const { return classesBases_; }
  std::int32_t Profondeur() const { return profondeur_; }
  std::int32_t Numero() const { return numero_; }
  String Adresse() const;
  String TexteTrace() const;
  // The pair of the base, or null.
  const TypeBaseEtTable* PaireDe(TBase* base) const;

 public:
  // Kept by the referential's operations.
  void Renumeroter();
  const TClass* classe_ = nullptr;
  TNoeudReferentiel* pere_ = nullptr;
  std::vector<std::unique_ptr<TNoeudReferentiel>> fils_;
  std::vector<TChampPublie*> champsPropres_;
  std::vector<const TClass*> classesBases_;
  std::vector<TypeBaseEtTable> paires_;  // sorted by base, one per base
  std::vector<TChampReference*> referencants_;
  std::int32_t profondeur_ = 0;
  std::int32_t numero_ = 0;
};

class TReferentiel : public TObject {
  VR_CLASSE(TReferentiel, TObject)
  using Visiteur = std::function<bool(TCustomTable*)>;

  static bool EnregistrerClasse(const TClass& classe);
  static TNoeudReferentiel* Noeud(const TClass& classe);
  // The number the referential knows a base by: given when it first holds a
  // table of the base (1 for the first base, then one more for each new
  // one), kept while the base lives; 0 for a base it never held a table of.
  static std::uint32_t NumeroBase(const TBase* base);
  // A base going: its number is dropped (never given again).
  static void OublierBase(const TBase* base);
  static bool AjouterTable(TCustomTable* table);
  static bool RetirerTable(TCustomTable* table);
  static void AjouterReference(TChampReference* champ, const TClass& cible);
  static void RetirerReference(TChampReference* champ, const TClass& cible);
  static TListeArticles* Referencants(const TypeReferenceArticle& reference, TCustomFiltreArticle* filtre,
                                      bool doublons, TBase* base);
  static TListeArticles* ReferencantsArticle(TArticle* article, TCustomFiltreArticle* filtre, bool doublons,
                                             TBase* base);
  // True when the visitor stopped the walk.
  static bool Parcourir(const Visiteur& visiteur, TBase* base);
  static bool SupprimerTables(TBase* base);
  static std::int32_t NombreTables(TBase* base);
  static std::vector<TCustomTable*> Tables(const TClass& classe, TBase* base);
  static void CopierBase(TBase* source, TBase* cible);
  static TListeChampsPublies* ChampsPublies(const TClass& classe);
  // The path of the column at that position among the class's columns; none
  // for a plain column, a position past the last or a class without node.
  static TInfosAcces* InfosAcces(const TClass& classe, std::int32_t position);
  // Parts: 1 the tree, 2 the schema, 4 the data.
  static void EcrireXML(TNoeudXml parent, std::uint8_t parties, TBase* base);
  // The structure checks of every node, in tree order; none when sound.
  static TErreur* Verifier();
  // Negative when a comes before b in tree order; 0 for a node and its
  // ancestors.
  static std::int32_t ComparerOrdre(const TNoeudReferentiel* a, const TNoeudReferentiel* b);
  static TNoeudReferentiel* Racine();
  static bool Existe();
  // What the root registers with the verification service; none before the root.
  static IVerifiable* Verifiable();
  // Any change of the tree: the next pass checks it again.
  static void VerificationAFaire();
  static void Finaliser();
};

class TReferentielManager : public TClasseFinalisable {
  VR_CLASSE(TReferentielManager, TClasseFinalisable)
  static TNoeudReferentiel* Instance() { return TReferentiel::Racine(); }
  static bool Existe() { return TReferentiel::Existe(); }
  static void Finaliser() { TReferentiel::Finaliser(); }
};
