/*
 * Keeps record objects in two arrays, those in service and those in the pool. In the row factory
 * the slot number is the row number, so a request finds its object directly, and an object that no
 * longer fits its row is marked destroyed and moved to the pool. The transient factory takes from
 * the pool first and gets its records back through Rendre. Collecting frees the pool alone.
 */
#include "database/Fabrique.h"

#include "database/Article.h"
#include "database/Table.h"
#include "database/TableDeTransitoires.h"

VR_CLASSE_IMPL(TFabriqueArticles)
VR_CLASSE_IMPL(TFabriqueTransitoires)

TFabriqueArticles::TFabriqueArticles(TCustomTable* table) : TCustomCollectable(false), table_(table) {
  enService_ = std::make_unique<TArrayOfArticle>(32, true, false, false);
  enService_->SetAvecDoublons(true);
  enService_->SetParametreComparaison(1);
  reserve_ = std::make_unique<TArrayOfArticle>(32, true, false, false);
  reserve_->SetAvecDoublons(true);
  reserve_->SetParametreComparaison(1);
  TSingletonCollectables::Ajouter(static_cast<ICollectable*>(this));
}

TFabriqueArticles::~TFabriqueArticles() {
  // Unregistered before the arrays are emptied, so that no collection reaches them half freed.
  TSingletonCollectables::Retirer(static_cast<ICollectable*>(this));
  table_ = nullptr;
  LibererTout(enService_.get());
  LibererTout(reserve_.get());
}

void TFabriqueArticles::LibererTout(TArrayOfArticle* tableau) {
  if (!tableau) return;
  for (std::int32_t i = 0, n = tableau->NombreTotalElements(); i < n; ++i) {
    if (tableau->CaseVide(i)) continue;
    TArticle* a = tableau->GetCase(i);
    // Emptied before the delete, so that the array never holds a pointer to a freed record.
    tableau->ViderCase(i);
    // A row record must not touch its row while it goes: the table is going too.
    if (a && !a->EstTransitoire()) a->ViderTable();
    delete a;
  }
  tableau->Vider();
}

TArticle* TFabriqueArticles::CreerArticle(std::int32_t ligne) {
  if (!table_->ArticleExiste(ligne)) {
    table_->SetDerniereErreur(ET_ArticleInexistant);
    return nullptr;
  }
  // Rows count from 0 here but from 1 in the number handed over: row 4 is asked for as 5.
  return TArticle::Creer(*table_->ClasseArticle(), table_, GA_Ligne, ligne + 1, this);
}

TArticle* TFabriqueArticles::ArticleDeLigne(std::int32_t ligne) {
  if (ligne < 0 || ligne == kMaxInt) {
    table_->SetDerniereErreur(ET_ArticleInexistant);
    return nullptr;
  }
  if (!enService_->CaseVide(ligne)) {
    TArticle* a = enService_->GetCase(ligne);
    // An object found in the slot must still be valid and still stand on this row. Otherwise it
    // goes to the pool instead of being deleted, so a pointer held elsewhere lasts until the pool
    // is emptied.
    if (a->EstValide() && a->IndiceArticle() == ligne) return a;
    enService_->ViderCase(ligne);
    a->MarquerDetruit();
    reserve_->Ajouter(a);
  }
  TArticle* a = CreerArticle(ligne);
  if (a) enService_->SetCase(a, ligne);
  return a;
}

void TFabriqueArticles::LibererArticle(std::int32_t ligne) {
  if (enService_->CaseVide(ligne)) return;
  TArticle* a = enService_->GetCase(ligne);
  enService_->ViderCase(ligne);
  a->MarquerDetruit();
  reserve_->Ajouter(a);
}

void TFabriqueArticles::Collecter(TypeOptionsCollecte, TObject*&) {
  // Objects in service are in use by someone: a transient copy still held is
  // reported, and neither it nor a row's record object is freed under its
  // user. What waits in the pool goes.
  for (std::int32_t i = 0, n = enService_->NombreTotalElements(); i < n; ++i) {
    if (enService_->CaseVide(i)) continue;
    TArticle* a = enService_->GetCase(i);
    if (a->EstTransitoire())
      TraceurParDefaut()->Tracer(Format("Attention : Collecter d'une instance valide : Class = %s; Handle = %d",
                                        {a->ClassName(), std::int64_t(a->Handle())}));
  }
  LibererTout(reserve_.get());
}

// ---------------------------------------------------------------------------
TFabriqueTransitoires::TFabriqueTransitoires(TCustomTable* tableTransitoires) : TFabriqueArticles(tableTransitoires) {
  // Sorted and without duplicates, because records are looked up here by themselves and not by row
  // slot.
  enService_->SetAvecDoublons(false);
  enService_->SetToujoursTrie(true);
  reserve_->SetAvecDoublons(false);
  reserve_->SetToujoursTrie(true);
}

TArticle* TFabriqueTransitoires::ObtenirArticle(TCustomTable* table, std::int32_t numero) {
  TArticle* a = nullptr;
  const std::int32_t n = reserve_->NombreElements();
  if (n > 0) {
    a = reserve_->GetElement(n - 1);
    reserve_->SupprimerPosition(n - 1, false);
  } else {
    a = TArticle::Creer(*table_->ClasseArticle(), nullptr, GA_Transitoire, kMaxInt, this);
  }
  auto* tt = static_cast<TTableDeTransitoires*>(table_);
  // A number ties the record to row numero - 1 of the table, so 5 means row 4. Without number or
  // table the record is reset; without number but with a table it keeps its content.
  if (numero != kMaxInt)
    tt->AffecterOriginal(numero - 1, table, true, a->IndiceArticle());
  else if (!table)
    a->Reinitialiser();
  enService_->Ajouter(a);
  return a;
}

void TFabriqueTransitoires::Rendre(TArticle* article) {
  // A record that is not in service is left alone, so handing it back twice pools it once.
  if (enService_->Retirer(article)) reserve_->Ajouter(article);
}
