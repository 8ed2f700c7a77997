/*
 * Hands out the table of working copies for a record class, creating it on first request, and
 * routes writes and deletions on a copy to the row it came from. The origin column links the two
 * sides: assigning a record fills it, and EcrireArticle and SupprimerArticle read it to find the
 * target table and row. An empty table may be passed to the garbage collector while still
 * registered, so paths that put it back to use must first call ReprendreDuRamasseMiettes. Row
 * parameters named ligne count from 0 and those named numero from 1.
 */
#include "database/TableDeTransitoires.h"

#include <algorithm>

#include "database/Article.h"
#include "database/ChampReference.h"
#include "database/Fabrique.h"
#include "kernel/services/RamasseMiettes.h"

const TClass& TTableDeTransitoires::Classe() {
  static const TClass classe("TTableDeTransitoires", &TCustomTable::Classe(),
                             TClass::FabriqueDe<TTableDeTransitoires>(),
                             {VR_INTERFACE(TTableDeTransitoires, ICollectable)});
  return classe;
}
VR_CLASSE_IMPL(TGestionnaireTablesTransitoires)

namespace {
struct EntreeRegistre {
  const TClass* Classe;
  TTableDeTransitoires* Table;
};
// Sorted by class name without regard to case, then by class.
std::vector<EntreeRegistre>* registre = nullptr;

// The class address breaks ties, so two classes whose names differ only in case still get separate
// entries.
bool Avant(const EntreeRegistre& e, const TClass* classe) {
  const std::int8_t r = ComparerNomsSansCasse(e.Classe->ClassName(), classe->ClassName());
  return r < 0 || (r == 0 && e.Classe < classe);
}

// Needs an existing registry. lower_bound only gives the insertion point, hence the identity check
// before the entry counts as found.
std::vector<EntreeRegistre>::iterator Trouver(const TClass& classe) {
  auto it = std::lower_bound(registre->begin(), registre->end(), &classe, Avant);
  return (it != registre->end() && it->Classe == &classe) ? it : registre->end();
}
}  // namespace

TTableDeTransitoires* TGestionnaireTablesTransitoires::Existante(const TClass& classe) {
  if (!registre) return nullptr;
  auto it = Trouver(classe);
  return it == registre->end() ? nullptr : it->Table;
}

TTableDeTransitoires* TGestionnaireTablesTransitoires::TableDeTransitoiresDe(const TClass& classe) {
  if (!registre) {
    registre = new std::vector<EntreeRegistre>();
    TClasseFinalisable::Enregistrer<TGestionnaireTablesTransitoires>();
  }
  if (TTableDeTransitoires* t = Existante(classe)) {
    // A table in use must not be freed by the collector at the next idle pass.
    t->ReprendreDuRamasseMiettes();
    return t;
  }
  auto* t = new TTableDeTransitoires(classe, nullptr, 1024);
  // The position is searched after the table is built, so it matches the vector as it stands at
  // insertion.
  registre->insert(std::lower_bound(registre->begin(), registre->end(), &classe, Avant), {&classe, t});
  return t;
}

// Drops the entry without freeing the table; the table's destructor calls this.
void TGestionnaireTablesTransitoires::Retirer(const TClass& classe) {
  if (!registre) return;
  auto it = Trouver(classe);
  if (it != registre->end()) registre->erase(it);
}

std::int32_t TGestionnaireTablesTransitoires::Nombre() { return registre ? std::int32_t(registre->size()) : 0; }

void TGestionnaireTablesTransitoires::Finaliser() {
  if (!registre) return;
  // The loop ends because each table's destructor erases its own entry. The registry must
  // therefore outlive the last table, and each table leaves the collector before it is deleted
  // here.
  while (!registre->empty()) {
    TTableDeTransitoires* t = registre->front().Table;
    t->ReprendreDuRamasseMiettes();
    delete t;
  }
  delete registre;
  registre = nullptr;
}

// ---------------------------------------------------------------------------
TTableDeTransitoires::TTableDeTransitoires(const TClass& classeArticle, TBase*, std::int32_t elementsParPage)
    : TCustomTable(classeArticle, nullptr, elementsParPage, true) {
  fabrique_ = std::make_unique<TFabriqueTransitoires>(this);
  champOrigine_.reset(TChampReference::Creer("ArticleOrigine", this, &classeArticle, elementsParPage, true,
                                             RSR_ValeurParDefaut, true));
  // A record class without columns of its own still needs a first column, so the origin column
  // takes that role; LibererIndice and the destructor test for this case.
  if (!premierChamp_) premierChamp_ = champOrigine_.get();
  TSingletonCollectables::Ajouter(static_cast<ICollectable*>(this));
}

TTableDeTransitoires::~TTableDeTransitoires() {
  // The comparison with this keeps a table that is not the registered one from removing another
  // table's entry.
  if (classeArticle_ && TGestionnaireTablesTransitoires::Existante(*classeArticle_) == this)
    TGestionnaireTablesTransitoires::Retirer(*classeArticle_);
  fabrique_.reset();
  TSingletonCollectables::Retirer(static_cast<ICollectable*>(this));
  // Cleared before the column is freed, so that the base destructor does not find a dangling
  // pointer.
  if (premierChamp_ == champOrigine_.get()) premierChamp_ = nullptr;
  champOrigine_.reset();
}

TFabriqueTransitoires* TTableDeTransitoires::FabriqueTransitoires() const {
  return static_cast<TFabriqueTransitoires*>(fabrique_.get());
}

void TTableDeTransitoires::ReprendreDuRamasseMiettes() {
  if (!auRamasseMiettes_) return;
  TSingletonRamasseMiettes::RetirerSiDemarre(this);
  auRamasseMiettes_ = false;
  collecteActive_ = true;
}

TArticle* TTableDeTransitoires::ObtenirArticle(TCustomTable* table, std::int32_t numero) {
  ReprendreDuRamasseMiettes();
  return FabriqueTransitoires()->ObtenirArticle(table, numero);
}

void TTableDeTransitoires::RendreArticle(TArticle* article) {
  // The origin link is cut first, while the article still gives its row index.
  if (champOrigine_) champOrigine_->DefinirArticle(nullptr, article->IndiceArticle());
  FabriqueTransitoires()->Rendre(article);
}

// Yields the origin of the row, not the row itself; kMaxInt with a null table means there is none.
void TTableDeTransitoires::Reference(std::int32_t ligne, TypeReferenceArticle& reference) {
  if (!champOrigine_) {
    reference.IndiceArticle = kMaxInt;
    reference.Table = nullptr;
    SetDerniereErreur(ET_PasDeChampOriginal);
    return;
  }
  TypeReferenceArticle r;
  champOrigine_->Reference(ligne, r);
  reference.IndiceArticle = r.IndiceArticle;
  reference.Table = r.Table;
}

TCustomTable* TTableDeTransitoires::TableOrigine(std::int32_t ligne) {
  TypeReferenceArticle r;
  Reference(ligne, r);
  return r.Table;
}

std::int32_t TTableDeTransitoires::NumeroOrigine(std::int32_t ligne) {
  TypeReferenceArticle r;
  Reference(ligne, r);
  // Origin row 4 gives numero 5. kMaxInt is passed through as it is, since adding 1 would
  // overflow.
  return r.IndiceArticle == kMaxInt ? kMaxInt : r.IndiceArticle + 1;
}

void TTableDeTransitoires::Reinitialiser(std::int32_t ligne) {
  if (ligne == kMaxInt) return;
  for (std::int32_t i = 0; i < NombreChamps(); ++i) {
    TCustomChamp* c = Champ(i);
    // The row must leave the index under its old value before that value is erased; it is then
    // indexed again under the blank one.
    c->Desindexer(ligne, false);
    c->EffacerValeur(ligne);
    c->Indexer(ligne);
  }
}

// The link is set even when nothing is copied. A missing origin row or a null table only skips the
// copy, and the result is still true.
bool TTableDeTransitoires::AffecterOriginal(std::int32_t ligneOrigine, TCustomTable* tableOrigine, bool copier,
                                            std::int32_t ligne) {
  if (!champOrigine_) {
    SetDerniereErreur(ET_PasDeChampOriginal);
    return false;
  }
  champOrigine_->DefinirReference(ligneOrigine, tableOrigine, ligne);
  if (copier && tableOrigine && ligneOrigine != kMaxInt && tableOrigine->ArticleExiste(ligneOrigine))
    CopierArticle(tableOrigine, ligneOrigine, ligne);
  return true;
}

// Here ligne is a row of the given origin table, not of this one.
void TTableDeTransitoires::OublierOrigine(std::int32_t ligne, TCustomTable* table) {
  if (ligne == kMaxInt || !table || !champOrigine_) return;
  TypeReferenceArticle r;
  r.IndiceArticle = ligne;
  r.Table = table;
  champOrigine_->AnnulerReferences(r);
}

bool TTableDeTransitoires::ReserverIndice(std::int32_t& ligne) {
  ReprendreDuRamasseMiettes();
  if (!TCustomTable::ReserverIndice(ligne)) return false;
  // The origin column is reserved separately, so that the new row has a place there too.
  if (champOrigine_) champOrigine_->ReserverLigne(ligne);
  return true;
}

bool TTableDeTransitoires::LibererIndice(std::int32_t numero) {
  const std::int32_t ligne = numero - 1;
  if (!ArticleExiste(ligne)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  // The row leaves the reverse indexes of its columns and of origins while
  // it still holds its values, which are how the indexes find it.
  for (std::int32_t i = 0; i < NombreChamps(); ++i) Champ(i)->Desindexer(ligne, true);
  if (champOrigine_) {
    champOrigine_->Desindexer(ligne, true);
    // When the origin column is also the first column, it keeps the row until the base release has
    // succeeded; otherwise its place is given up beforehand.
    if (premierChamp_ != champOrigine_.get()) champOrigine_->LibererLigne(ligne);
  }
  const bool ok = TCustomTable::LibererIndice(numero);
  if (ok && premierChamp_ == champOrigine_.get()) champOrigine_->LibererLigne(ligne);
  return ok;
}

bool TTableDeTransitoires::AffecterTransitoire(TArticle* article, std::int32_t ligne) {
  if (!TCustomTable::AffecterArticle(article, ligne)) return false;
  if (!champOrigine_) return true;
  // A transient record passes on the reference it returns, so a copy of a copy points to the same
  // origin instead of to the intermediate copy. Any other record becomes the origin itself.
  if (article->EstTransitoire()) {
    const TypeReferenceArticle r = article->Reference();
    champOrigine_->DefinirReference(r.Table ? r.IndiceArticle : kMaxInt, r.Table, ligne);
  } else {
    champOrigine_->DefinirArticle(article, ligne);
  }
  return true;
}

void TTableDeTransitoires::SetDerniereErreur(std::int32_t code) {
  TCustomTable::SetDerniereErreur(code);
  texteErreurOrigine_.clear();
}

void TTableDeTransitoires::ReprendreErreur(TCustomTable* origine) {
  SetDerniereErreur(origine->DerniereErreur());
  // Must follow the setter, which clears this text.
  texteErreurOrigine_ = origine->TexteErreur();
}

// Writes to the origin table, not to the transient row. With numero 3, row 2 is looked up; if its
// origin is row 7, the origin table receives numero 8. A refusal there brings back its code and
// text.
bool TTableDeTransitoires::EcrireArticle(std::int32_t numero, TArticle* article) {
  if (!champOrigine_) {
    SetDerniereErreur(ET_PasDeChampOriginal);
    return false;
  }
  TypeReferenceArticle r;
  Reference(numero - 1, r);
  if (!r.Table || r.IndiceArticle == kMaxInt) {
    SetDerniereErreur(ET_PasDArticleOriginal);
    return false;
  }
  if (!r.Table->EcrireArticle(r.IndiceArticle + 1, article)) {
    ReprendreErreur(r.Table);
    return false;
  }
  return true;
}

bool TTableDeTransitoires::SupprimerArticle(TArticle* article) {
  if (!champOrigine_) return false;
  TypeReferenceArticle r;
  Reference(article->IndiceArticle(), r);
  // A copy without an origin has nothing to delete, which counts as success.
  if (!r.Table || r.IndiceArticle == kMaxInt) return true;
  if (r.Table->SupprimerIndice(r.IndiceArticle + 1)) {
    // The origin row is gone, so the link is cut; the transient row itself is not released here.
    champOrigine_->DefinirArticle(nullptr, article->IndiceArticle());
    return true;
  }
  SetDerniereErreur(ET_SuppressionImpossible);
  return false;
}

String TTableDeTransitoires::TexteErreur() const {
  switch (DerniereErreur()) {
    case ET_PasDArticleOriginal: return "TableDeTransitoires : Pas d'article original";
    case ET_PasDeChampOriginal: return "TableDeTransitoires : Pas de champ original";
    default: {
      String base = TCustomTable::TexteErreur();
      // The text taken from the origin serves only when the base has none for the code.
      return base.empty() ? texteErreurOrigine_ : base;
    }
  }
}

void TTableDeTransitoires::Collecter(TypeOptionsCollecte, TObject*&) {
  // The flag prevents a second handover while the table already waits in the collector;
  // ReprendreDuRamasseMiettes resets it, so a table that empties again can be offered again.
  if (!collecteActive_ || NombreArticles() != 0 || auRamasseMiettes_) return;
  auRamasseMiettes_ = true;
  TSingletonRamasseMiettes::Ajouter(this);
}
