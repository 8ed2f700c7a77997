/*
 * Stores links from rows of one table to rows of others and keeps two views of them in step: the
 * value column and, where one was created, a reverse index. The setters turn their arguments into
 * a reference and pass through Remplacer, which takes the row out of the index, writes the slot
 * and enters the row again. Lookups by referenced row use the index when it exists and otherwise
 * scan the column. A field with a referenced class is also registered with TReferentiel until it
 * is destroyed.
 */
#include "database/ChampReference.h"

#include "database/Article.h"
#include "database/Index.h"
#include "database/Referentiel.h"
#include "database/Table.h"
#include "database/TraiterArticle.h"

VR_CLASSE_IMPL(TChampReference)

TChampReference::~TChampReference() {
  // The flag pairs this withdrawal with an earlier AjouterReference, so a field created without a
  // referenced class withdraws nothing.
  if (enregistre_ && classeReferencee_) TReferentiel::RetirerReference(this, *classeReferencee_);
}

TChampReference* TChampReference::Creer(const String& nom, TCustomTable* table, const TClass* classeReferencee,
                                        std::int32_t elementsParPage, bool referenceNulle,
                                        std::uint8_t regleSuppression, bool referenceIndexee) {
  auto* champ = new TChampReference(TVierge{});
  champ->Initialiser(nom, table, elementsParPage, 0, false);
  champ->classeReferencee_ = classeReferencee;
  champ->referenceNulle_ = referenceNulle;
  champ->regleSuppression_ = regleSuppression;
  if (classeReferencee) {
    TReferentiel::AjouterReference(champ, *classeReferencee);
    champ->enregistre_ = true;
  }
  if (referenceIndexee) champ->indexInverse_ = std::make_unique<TIndexReferences>(champ);
  return champ;
}

String TChampReference::NomType() const { return classeReferencee_ ? classeReferencee_->ClassName() : String(); }

void TChampReference::Assigner(TCustomChamp* source, TParametreAssignationChamp* parametre) {
  TChamp<TMethodesReferenceArticle>::Assigner(source, parametre);
  auto* s = static_cast<TChampReference*>(source);
  classeReferencee_ = s->classeReferencee_;
  referenceNulle_ = s->referenceNulle_;
  regleSuppression_ = s->regleSuppression_;
  // The copy gets its own index object, filled from the source's and then tied to this field,
  // since each index is owned by one field.
  if (s->indexInverse_) {
    indexInverse_ = std::make_unique<TIndexReferences>(this);
    indexInverse_->Assigner(s->indexInverse_.get(), parametre ? parametre->BaseSource : nullptr,
                            parametre ? parametre->BaseCible : nullptr, s->Table(), table_);
    indexInverse_->DefinirChamp(this);
  }
  if (classeReferencee_) {
    TReferentiel::AjouterReference(this, *classeReferencee_);
    enregistre_ = true;
  }
}

void TChampReference::Reference(std::int32_t ligne, TypeReferenceArticle& reference) const {
  // An empty slot is tested first and reads as the null reference, without going through Valeur.
  reference = colonne_->CaseVide(ligne) ? kReferenceNulle : Valeur(ligne);
}

// True means nothing stands against the row, including when there is no index or table; false
// comes from a null reference the column refuses, or from the index itself.
bool TChampReference::Indexer(std::int32_t ligne) {
  if (!indexInverse_ || !table_) return true;
  if (!referenceNulle_ && Valeur(ligne).Table == nullptr) return false;
  return indexInverse_->PlacerLigne(ligne, TypeEnsembleChamps().set(std::size_t(numero_ & 255)), false, true);
}

void TChampReference::Desindexer(std::int32_t ligne, bool suppression) {
  if (!indexInverse_ || !table_) return;
  // The row leaves the index whatever the write: it is entered again after.
  (void)suppression;
  indexInverse_->RetirerLigne(ligne, TypeEnsembleChamps().set(std::size_t(numero_ & 255)), true);
}

void TChampReference::Remplacer(std::int32_t ligne, const TypeReferenceArticle& valeur) {
  Desindexer(ligne, false);
  colonne_->SetCase(valeur, ligne);
  Indexer(ligne);
}

// Both halves are made null together: (5, no table) and (kMaxInt, a table) each become (kMaxInt,
// no table), so a half-null reference is never stored here.
void TChampReference::DefinirReference(std::int32_t indiceArticle, TCustomTable* table, std::int32_t ligne) {
  TypeReferenceArticle r;
  r.IndiceArticle = table ? indiceArticle : kMaxInt;
  r.Table = indiceArticle == kMaxInt ? nullptr : table;
  if (r.Table == nullptr) r.IndiceArticle = kMaxInt;
  Remplacer(ligne, r);
}

void TChampReference::DefinirArticle(TArticle* article, std::int32_t ligne) {
  if (!article) {
    Remplacer(ligne, kReferenceNulle);
    return;
  }
  DefinirReference(article->IndiceArticle(), article->Table(), ligne);
}

bool TChampReference::ReferenceAutorisee(const TypeReferenceArticle& reference) const {
  if (referenceNulle_) return true;
  if (!reference.Table) return false;
  // Under this rule a reference is accepted only if its table has a default record.
  if (regleSuppression_ == RSR_ValeurParDefaut)
    return classeReferencee_ && TArticle::Prototype(*classeReferencee_).ArticleParDefaut(reference.Table) != nullptr;
  return true;
}

bool TChampReference::AnnulerReferences(const TypeReferenceArticle& reference) {
  // Rows are gathered before any is changed, because Remplacer alters the index and column being
  // searched.
  std::vector<std::int32_t> lignes;
  if (indexInverse_) {
    TListeArticles* liste = indexInverse_->ListeReferencants(reference, nullptr);
    for (std::int32_t i = 0; i < liste->NombreElements(); ++i) lignes.push_back(liste->GetElement(i).IndiceArticle);
    delete liste;
  } else {
    std::int32_t ligne = kMaxInt;
    while (ChercherValeur(reference, ligne, ligne)) lignes.push_back(ligne);
  }
  for (std::int32_t ligne : lignes) Remplacer(ligne, kReferenceNulle);
  return !lignes.empty();
}

TListeArticles* TChampReference::Referencants(const TypeReferenceArticle& reference, TCustomFiltreArticle* filtre) {
  if (indexInverse_) return indexInverse_->ListeReferencants(reference, filtre);
  auto* liste = new TListeArticles(true, 32, true);
  std::int32_t ligne = kMaxInt;
  // Each hit is the next starting point: with matches in rows 2 and 5, the searches begin at 0, 3
  // and 6, and the last fails.
  while (ChercherValeur(reference, ligne, ligne)) {
    TypeReferenceArticle candidat;
    candidat.IndiceArticle = ligne;
    candidat.Table = table_;
    if (filtre) {
      filtre->DefinirReference(candidat);
      if (!filtre->Filtrer(this)) continue;
    }
    liste->Ajouter(candidat);
  }
  return liste;
}
