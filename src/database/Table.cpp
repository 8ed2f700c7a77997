/*
 * Stores the records of one class column by column and gives each record a row. The base class
 * builds the columns from the class's published fields, hands out and frees rows, and copies
 * values between tables. TTable adds numbered indexes, uniqueness, undo of a refused write,
 * cascading deletion, verification and tracing. A write goes from Inserer or EcrireArticle through
 * AssignerArticle, which checks uniqueness, takes the row out of the indexes, changes the columns
 * and puts the row back. Rows count from 0 and the numbers given to callers from 1, while kMaxInt
 * stands for no row, so check which one a method expects.
 */
#include "database/Table.h"

#include "database/Article.h"
#include "database/ChampReference.h"
#include "database/Fabrique.h"
#include "database/Referentiel.h"
#include "database/TableDeTransitoires.h"
#include "database/TraiterArticle.h"
#include "kernel/services/Collectable.h"

namespace {
// Frees a temporary helper made for one call (its destructor takes it back
// from the collector).
template <class T>
struct Local {
  T* p;
  explicit Local(T* objet) : p(objet) {}
  ~Local() { delete p; }
  T* operator->() const { return p; }
  T* get() const { return p; }
};
}  // namespace

const TClass& TCustomTable::Classe() {
  static const TClass classe("TCustomTable", &TObjetAbonnant::Classe(), nullptr,
                             {VR_INTERFACE(TCustomTable, ITracable), VR_INTERFACE(TCustomTable, ISauvegardeXML)});
  return classe;
}
VR_CLASSE_IMPL(TTable)

TCustomTable::TCustomTable(const TClass& classeArticle, TBase* base, std::int32_t elementsParPage, bool transitoire)
    : TObjetAbonnant(nullptr),
      classeArticle_(&classeArticle),
      base_(base),
      elementsParPage_(elementsParPage),
      transitoire_(transitoire) {
  champs_ = std::make_unique<TArrayOfChamp>(32, true, false, false);
  champs_->SetAvecDoublons(true);
  indicesLibres_ = std::make_unique<TArrayOfCardinal>(32, true, false, false);
  indicesLibres_->SetAvecDoublons(true);
  // The class is registered before CreerChamps asks the referential for its columns, and the table
  // joins the referential last, once its columns exist. The result is kept so that the destructor
  // takes back only what was added.
  TReferentiel::EnregistrerClasse(classeArticle);
  CreerChamps();
  dansReferentiel_ = TReferentiel::AjouterTable(this);
}

// Columns are created in the order of the published list, so a field's position there is its
// column number. Other methods pair the columns of two tables by that number alone.
void TCustomTable::CreerChamps() {
  std::unique_ptr<TListeChampsPublies> liste(TReferentiel::ChampsPublies(*classeArticle_));
  for (std::int32_t i = 0; i < liste->Count(); ++i) {
    const TChampPublie* d = liste->Items(i);
    TCustomChamp* champ = nullptr;
    // The reference test must stay first: a record reference whose type is also of class kind
    // would otherwise get a plain object column, without its deletion rule.
    if (d->EstReferenceArticle()) {
      champ = TChampReference::Creer(d->Libelle, this, d->ClasseDeclaree, elementsParPage_, d->ReferenceNulle,
                                     d->RegleSuppressionReference, d->ReferenceIndexee);
    } else if (d->EstDeGenre(TTypeKind::tkClass)) {
      champ = TCustomChamp::Creer(TChampObject::Classe(), d->Libelle, this, elementsParPage_);
    } else if (d->EstDeGenre(TTypeKind::tkInterface)) {
      champ = TCustomChamp::Creer(TChampInterface::Classe(), d->Libelle, this, elementsParPage_);
    } else if (const TClass* c = ClasseChampDuType(d->NomDuType)) {
      champ = TCustomChamp::Creer(*c, d->Libelle, this, elementsParPage_);
    }
    // A type without a field class has no column; the record class is wrong.
    if (!champ) throw EListError("Type de champ inconnu : " + d->NomDuType);
    champs_->Ajouter(champ);
    // The first column also serves as the witness of which rows are in use: see ArticleExiste.
    if (!premierChamp_) premierChamp_ = champ;
  }
}

TCustomTable::~TCustomTable() {
  // The table leaves the referential while its columns are still alive, then the columns are
  // deleted.
  if (dansReferentiel_) TReferentiel::RetirerTable(this);
  if (champs_)
    for (std::int32_t i = 0, n = champs_->NombreTotalElements(); i < n; ++i)
      if (!champs_->CaseVide(i)) delete champs_->GetCase(i);
}

HRESULT TCustomTable::QueryInterface(const TGuid& iid, void** vue) {
  if (iid == IVerifiable::IID) {
    // The view is made at the first request and owned by the table, so later requests return the
    // same object. Its callback captures this table and must not outlive it.
    if (!verifiable_)
      verifiable_ = std::make_unique<TVerifiableDelegue>(
          [this](TOptionsVerification* options) { return VerifierArticlesBase(options); });
    *vue = static_cast<IVerifiable*>(verifiable_.get());
    return S_OK;
  }
  return TObjetAbonnant::QueryInterface(iid, vue);
}

bool TCustomTable::ArticleExiste(std::int32_t ligne) const {
  // A row is in use when the first column holds a slot for it, so a table without columns has no
  // existing row. The kMaxInt test keeps the "no row" marker away from the column.
  return premierChamp_ && ligne >= 0 && ligne != kMaxInt && !premierChamp_->LigneVide(ligne);
}

void TCustomTable::CopierArticle(TCustomTable* source, std::int32_t ligneSource, std::int32_t ligne) {
  for (std::int32_t i = 0; i < NombreChamps(); ++i) {
    TCustomChamp* c = Champ(i);
    // A column reached through an access path is not copied here, and AssignerArticle skips it in
    // the same way.
    if (c->AInfosAcces()) continue;
    // A column's reverse index finds the row by its old value: out before
    // the value changes, back in after.
    c->Desindexer(ligne, false);
    c->CopierValeur(source->Champ(i), ligneSource, ligne);
    c->Indexer(ligne);
  }
}

// The plain version overwrites an existing row and cannot refuse; TTable overrides it with the
// checks and with the meaning of kMaxInt as a new row.
bool TCustomTable::AssignerArticle(TArticle* article, std::int32_t& ligne) {
  CopierArticle(article->Table(), article->IndiceArticle(), ligne);
  return true;
}

void TCustomTable::Assigner(TCustomTable* source, TBase* baseSource, TBase* baseCible) {
  if (!champs_) champs_ = std::make_unique<TArrayOfChamp>(32, true, false, false);
  if (!indicesLibres_) indicesLibres_ = std::make_unique<TArrayOfCardinal>(32, true, false, false);
  classeArticle_ = source->classeArticle_;
  elementsParPage_ = source->elementsParPage_;
  transitoire_ = source->transitoire_;
  // The parameter carries both tables and both bases to the copy of each column, so the class and
  // page size above are set before it is used.
  TParametreAssignationChamp parametre(baseSource, this, source, baseCible);
  champs_->Assigner(*source->champs_, &parametre);
  // The free rows are copied with the count because the two work together: ReserverIndice would
  // hand out a row in use if one came without the other.
  indicesLibres_->Assigner(*source->indicesLibres_);
  nombreArticles_ = source->nombreArticles_;
  // The shortcut must point at this table's own first column, not at the source's.
  premierChamp_ = NombreChamps() > 0 ? Champ(0) : nullptr;
}

void TCustomTable::Reference(std::int32_t ligne, TypeReferenceArticle& reference) {
  reference.IndiceArticle = ligne;
  reference.Table = this;
}

bool TCustomTable::ReserverIndice(std::int32_t& ligne) {
  const std::int32_t n = indicesLibres_->NombreElements();
  // The last freed row is reused first. With no free row, rows 0 to nombreArticles_ - 1 are all in
  // use, so the count is the next row. With rows 0 to 2, freeing row 1 leaves a count of 2 and 1
  // in the free list; the next record takes row 1, and the one after it takes row 3.
  const std::int32_t candidat = n > 0 ? std::int32_t(indicesLibres_->GetElement(n - 1)) : nombreArticles_;
  // kMaxInt is the marker for no row and so can never be a real one. The test comes before any
  // change, which leaves the table as it was on refusal.
  if (candidat == kMaxInt) {
    SetDerniereErreur(ET_TablePleine);
    return false;
  }
  if (n > 0) indicesLibres_->SupprimerPosition(n - 1, false);
  for (std::int32_t i = 0; i < NombreChamps(); ++i) Champ(i)->ReserverLigne(candidat);
  ++nombreArticles_;
  ligne = candidat;
  return true;
}

// Takes a number, not a row: 1 frees row 0. A row that is not in use is refused first, so that it
// cannot enter the free list twice and later be given to two records.
bool TCustomTable::LibererIndice(std::int32_t numero) {
  const std::int32_t ligne = numero - 1;
  if (!ArticleExiste(ligne)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  // Every column gives up the row, not just the first, so that all columns agree on which rows are
  // in use.
  for (std::int32_t i = 0; i < NombreChamps(); ++i) Champ(i)->LibererLigne(ligne);
  indicesLibres_->Ajouter(std::uint32_t(ligne));
  --nombreArticles_;
  return true;
}

// Unlike EcrireArticle, this takes a row counted from 0. It also replaces whatever error the
// assignment set with ET_AssignationImpossible, so a duplicate is no longer told apart here.
bool TCustomTable::AffecterArticle(TArticle* article, std::int32_t ligne) {
  if (!ArticleExiste(ligne)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  if (!AssignerArticle(article, ligne)) {
    SetDerniereErreur(ET_AssignationImpossible);
    return false;
  }
  return true;
}

bool TCustomTable::EcrireArticle(std::int32_t numero, TArticle* article) {
  std::int32_t ligne = numero - 1;
  if (!ArticleExiste(ligne)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  return AssignerArticle(article, ligne);
}

bool TCustomTable::SupprimerArticle(TArticle* article) { return LibererIndice(article->IndiceArticle() + 1); }

bool TCustomTable::SupprimerIndice(std::int32_t numero) { return LibererIndice(numero); }

String TCustomTable::TexteErreur() const {
  switch (DerniereErreur()) {
    case ET_ArticleInexistant: return "CustomTable : Article inexistant";
    case ET_SuppressionImpossible: return "CustomTable : Suppression article impossible";
    case ET_AssignationImpossible: return "CustomTable : Assignation impossible";
    case ET_TablePleine: return "CustomTable : Table pleine";
    default: return {};
  }
}

String TCustomTable::TexteResume() {
  if (!traceActive_) return {};
  return Format("Table de '%s' (%d élément(s))"_cp,
                {classeArticle_ ? classeArticle_->ClassName() : String(), nombreArticles_});
}

std::int8_t TCustomTable::ComparerArticle(std::int32_t ligne, TArticle* article) {
  std::int8_t r = 0;
  for (std::int32_t i = 0; i < NombreChamps(); ++i) {
    // Columns are compared in order and the first -1 or 1 decides. Other results, such as
    // equality, let the loop go on, and a table without columns gives 0.
    r = Champ(i)->ComparerValeur(article->Table()->Champ(i), article->IndiceArticle(), ligne, 0, kSansDonneeComparaison);
    if (r == -1 || r == 1) return r;
  }
  return r;
}

// Only reference columns are examined. The result has one text per refused reference and is empty
// when the row obeys the rules.
std::vector<String> TCustomTable::VerifierLigne(std::int32_t ligne) {
  std::vector<String> erreurs;
  for (std::int32_t i = 0; i < NombreChamps(); ++i) {
    auto* c = dynamic_cast<TChampReference*>(Champ(i));
    if (!c) continue;
    TypeReferenceArticle r;
    c->Reference(ligne, r);
    if (!c->ReferenceAutorisee(r))
      erreurs.push_back(Format("Référence nulle non autorisée pour le champ %s.%s"_cp,
                               {classeArticle_->ClassName(), c->Nom()}));
  }
  return erreurs;
}

// Gathers the texts of VerifierLigne into one error; r stays null, and so does the result, when
// there are none.
TErreur* TCustomTable::VerifierLigneErreur(std::int32_t ligne) {
  TResultat* r = nullptr;
  for (const String& texte : VerifierLigne(ligne))
    TErreur::AjouterDans(new TErreur(texte), r, "Erreur de règle d'intégrité du champ référence"_cp);
  return static_cast<TErreur*>(r);
}

// Hands back the new node through sortie so that an override can add its own children under it.
void TCustomTable::EcrireXML(TNoeudXml parent, std::int32_t, TNoeudXml& sortie) {
  sortie = parent.AjouterEnfant("table");
  sortie.DefinirAttribut("classe", classeArticle_ ? classeArticle_->ClassName() : String());
}

// ---------------------------------------------------------------------------
TTable::TTable(const TClass& classeArticle, TBase* base, bool creerIndex0, std::int32_t elementsParPage)
    : TCustomTable(classeArticle, base, elementsParPage) {
  etat_ = EI_Valide;
  fabrique_ = std::make_unique<TFabriqueArticles>(this);
  dernierIndexViole_ = kMaxInt;
  listeIndex_ = std::make_unique<TArrayOfIndex>(32, true, false, false);
  listeIndex_->SetAvecDoublons(true);
  if (creerIndex0) CreerIndex0();
  // Taken once Index0 and the indexes declared by the class exist. Indexes added later get higher
  // numbers and stay out of the schema that EcrireXML writes.
  nombreIndexDeclares_ = NombreIndex();
}

TTable::~TTable() {
  etat_ = EI_Detruite;
  delete articlesAVerifier_;
  articlesAVerifier_ = nullptr;
  // Working copies of this table's rows lose their origin: it is going away.
  if (classeArticle_)
    if (TTableDeTransitoires* t = TGestionnaireTablesTransitoires::Existante(*classeArticle_))
      if (TChampReference* origine = t->ChampOrigine())
        for (std::int32_t l = 0, n = origine->Colonne()->NombreTotalElements(); l < n; ++l)
          if (!origine->LigneVide(l) && origine->Valeur(l).Table == this) origine->DefinirArticle(nullptr, l);
  // The record factory and then the indexes go first, while the columns still exist: those are
  // deleted afterwards by the base destructor.
  fabrique_.reset();
  if (listeIndex_)
    for (std::int32_t i = 0, n = listeIndex_->NombreTotalElements(); i < n; ++i)
      if (!listeIndex_->CaseVide(i)) delete listeIndex_->GetCase(i);
  listeIndex_.reset();
}

TIndex* TTable::Index(std::int32_t numero) const {
  if (!listeIndex_ || numero < 0 || numero >= listeIndex_->NombreElements()) return nullptr;
  return listeIndex_->GetElement(numero);
}

// Index0 has no key and no rule and must be created first to get number 0. Loops over the keyed
// indexes start at 1 for that reason, and the full walks of the table use 0. The class's prototype
// then declares its own indexes on this table.
void TTable::CreerIndex0() {
  numeroIndex0_ = AjouterIndex("Index0", {}, ruiSansRegle);
  ApresIndex0();
  TArticle::Prototype(*classeArticle_).DeclarerIndex(this);
}

// Returns the new index's number, -1 when the name is already taken whatever its case, or kMaxInt
// when the index cannot be built. Testing for a negative result alone misses the last case.
std::int32_t TTable::AjouterIndexChamps(const String& nom, const std::vector<TypeCleIndex>& cles,
                                        std::uint8_t regle) {
  for (std::int32_t i = 0; i < NombreIndex(); ++i)
    if (ComparerNomsSansCasse(Index(i)->Nom(), nom) == 0) return -1;
  TIndex* index = nullptr;
  try {
    index = new TIndex(nom, this, cles, regle);
  } catch (...) {
    return kMaxInt;
  }
  return AjouterIndexObjet(index);
}

// Takes ownership of the index in every case: on a duplicate name it is deleted, so the caller
// must not touch it after -1.
std::int32_t TTable::AjouterIndexObjet(TIndex* index) {
  for (std::int32_t i = 0; i < NombreIndex(); ++i)
    if (ComparerNomsSansCasse(Index(i)->Nom(), index->Nom()) == 0) {
      delete index;
      return -1;
    }
  listeIndex_->SetCase(index, listeIndex_->NombreElements());
  return NombreIndex() - 1;
}

std::int32_t TTable::AjouterIndex(const String& nom, const std::vector<std::int32_t>& cles, std::uint8_t regle) {
  std::vector<TypeCleIndex> c;
  // The keys come flat, three integers each: {0, 1, 5, 2, 0, 7} gives the keys {0, 1, 5} and {2,
  // 0, 7}. A middle value other than 1 becomes 0, and an incomplete last group is dropped, so five
  // integers give one key.
  for (std::size_t i = 0; i + 2 < cles.size(); i += 3)
    c.push_back({cles[i], std::uint8_t(cles[i + 1] == 1 ? 1 : 0), cles[i + 2]});
  return AjouterIndexChamps(nom, c, regle);
}

bool TTable::ViolationUnicite(TArticle* article, const TypeEnsembleChamps& changes) {
  dernierIndexViole_ = kMaxInt;
  TypeReferenceArticle propre;
  article->ObtenirReference(propre);
  // The record's own row is passed along only if it belongs to this table; a record from elsewhere
  // is checked as kMaxInt, that is, as having no row here.
  const std::int32_t ligne = propre.Table == this ? propre.IndiceArticle : kMaxInt;
  for (std::int32_t i = 1; i < NombreIndex(); ++i) {
    if (Index(i)->VioleraitUnicite(article, ligne, changes)) {
      // The number of the refusing index is kept for the caller; kMaxInt means the last check
      // found none.
      dernierIndexViole_ = i;
      return true;
    }
  }
  return false;
}

// Call it while the columns still hold the values the row was indexed under, since an index finds
// the row by them.
void TTable::RetirerDesIndex(std::int32_t ligne, const TypeEnsembleChamps& changes, bool suppression) {
  for (std::int32_t i = 0; i < NombreIndex(); ++i) Index(i)->RetirerLigne(ligne, changes, suppression);
}

bool TTable::PlacerDansIndex(std::int32_t ligne, const TypeEnsembleChamps& changes, bool nouvelle) {
  // Stops at the first index that refuses, which leaves the row in the earlier indexes; the caller
  // must then run AnnulerEcriture.
  for (std::int32_t i = 0; i < NombreIndex(); ++i)
    if (!Index(i)->PlacerLigne(ligne, changes, false, nouvelle)) return false;
  return true;
}

// Gives a spare column of the same class, attached to no table, whose row 0 holds the old value
// during a write. It is created on first use and kept for later writes.
TCustomChamp* TTable::Ombre(std::int32_t numero) {
  if (ombres_.size() < std::size_t(NombreChamps())) ombres_.resize(std::size_t(NombreChamps()));
  auto& o = ombres_[std::size_t(numero)];
  if (!o) o.reset(TCustomChamp::Creer(Champ(numero)->ClassType(), Champ(numero)->Nom(), nullptr, 32));
  return o.get();
}

void TTable::AnnulerEcriture(std::int32_t ligne, const TypeEnsembleChamps& changes, bool nouvelle,
                             bool valeursSauvees) {
  // Every index that the write touched lets go of the row while it still
  // holds the new values, so that its search finds it.
  for (std::int32_t i = 0; i < NombreIndex(); ++i) {
    TIndex* index = Index(i);
    // A new row leaves every index, an existing one only those whose keys the write changed, as
    // the others never lost it.
    if (nouvelle || (changes & index->ChampsConcernes()).any()) index->RetirerLigne(ligne, changes, true);
  }
  if (nouvelle) {
    // The reverse indexes let go of the row before it is freed, after which its values can no
    // longer be relied on.
    for (std::int32_t i = 0; i < NombreChamps(); ++i) Champ(i)->Desindexer(ligne, true);
    LibererIndice(ligne + 1);
    return;
  }
  if (valeursSauvees) {
    for (std::int32_t i = 0; i < NombreChamps() && i < 256; ++i) {
      if (!changes.test(std::size_t(i))) continue;
      TCustomChamp* c = Champ(i);
      c->Desindexer(ligne, false);
      c->CopierValeur(Ombre(i), 0, ligne);
      c->Indexer(ligne);
    }
  }
  for (std::int32_t i = 0; i < NombreIndex(); ++i) {
    TIndex* index = Index(i);
    // The row was fully taken out of these indexes above, so it is placed as if new, now under its
    // old values.
    if ((changes & index->ChampsConcernes()).any()) index->PlacerLigne(ligne, changes, false, true);
  }
}

// On entry, kMaxInt in ligne asks for a new row and any other value names the row to overwrite. On
// success with a new row, ligne holds the row given; on failure it is kMaxInt again.
bool TTable::AssignerArticle(TArticle* article, std::int32_t& ligne) {
  const bool nouvelle = ligne == kMaxInt;
  // The set of changes is filled for the first 256 columns at most, and only those are compared
  // and written.
  const std::int32_t nombre = std::min(NombreChamps(), 256);
  TypeEnsembleChamps changes;
  TCustomTable* source = article->Table();
  const std::int32_t ligneSource = article->IndiceArticle();
  for (std::int32_t i = 0; i < nombre; ++i) {
    if (nouvelle) {
      changes.set(std::size_t(i));
      continue;
    }
    const std::int8_t r = Champ(i)->ComparerValeur(source->Champ(i), ligneSource, ligne, 0, kSansDonneeComparaison);
    if (r == -1 || r == 1) changes.set(std::size_t(i));
  }
  // Writing identical values succeeds at once, without touching an index or sending an event.
  if (changes.none()) return true;
  // Uniqueness is checked before a row is reserved or an index changed, so a duplicate needs no
  // undo.
  if (ViolationUnicite(article, changes)) {
    SetDerniereErreur(ET_Doublon);
    return false;
  }
  // An index whose keys the write changes may still refuse the row: keep the
  // old values to put them back.
  bool sauver = false;
  if (!nouvelle)
    for (std::int32_t i = 1; i < NombreIndex() && !sauver; ++i)
      sauver = (changes & Index(i)->ChampsConcernes()).any();
  if (nouvelle) {
    if (!ReserverIndice(ligne)) return false;
  } else {
    // The row must leave the indexes before the loop below changes its columns, or they would
    // search for it under the new values.
    RetirerDesIndex(ligne, changes, false);
  }
  Notifier(EventAvantEcriture, article);
  for (std::int32_t i = 0; i < nombre; ++i) {
    if (!changes.test(std::size_t(i))) continue;
    TCustomChamp* c = Champ(i);
    if (c->AInfosAcces()) continue;
    // The old value goes to the spare column before CopierValeur overwrites it; AnnulerEcriture
    // reads it back from row 0.
    if (sauver) Ombre(i)->CopierValeur(c, ligne, 0);
    // A new row has no earlier value in the reverse index, so there is nothing to take out.
    if (!nouvelle) c->Desindexer(ligne, false);
    c->CopierValeur(source->Champ(i), ligneSource, ligne);
    c->Indexer(ligne);
  }
  bool ok = PlacerDansIndex(ligne, changes, nouvelle);
  if (!ok) {
    SetDerniereErreur(ET_Indexation);
    AnnulerEcriture(ligne, changes, nouvelle, sauver);
    // AnnulerEcriture has freed the row, so its number must not reach the caller.
    if (nouvelle) ligne = kMaxInt;
  }
  // Sent after a failed placement too, once the undo is done, so a listener cannot take it as
  // proof of success.
  Notifier(EventApresEcriture, article);
  return ok;
}

// Returns the record's number, 1 for the first record of an empty table, or kMaxInt on failure.
// The record is detached first and is attached to its new row only if the write succeeds.
std::int32_t TTable::Inserer(TArticle* article) {
  article->Detacher();
  std::int32_t ligne = kMaxInt;
  if (!AssignerArticle(article, ligne)) return kMaxInt;
  if (articlesAVerifier_) articlesAVerifier_->Ajouter(ligne, this);
  article->Attacher(this, ligne + 1, false);
  return ligne + 1;
}

bool TTable::EcrireArticle(std::int32_t numero, TArticle* article) {
  std::int32_t ligne = numero - 1;
  if (!ArticleExiste(ligne)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  const bool ok = AssignerArticle(article, ligne);
  // A successful write is listed for verification even when it changed no value.
  if (ok && articlesAVerifier_) articlesAVerifier_->Ajouter(ligne, this);
  return ok;
}

// Any list under way is dropped, even when tracking is turned on again. The new one is sorted and
// without duplicates, so a row written several times is verified once.
void TTable::SuivreArticlesAVerifier(bool actif) {
  delete articlesAVerifier_;
  articlesAVerifier_ = nullptr;
  if (actif) {
    articlesAVerifier_ = new TListeArticles(false, 32, true);
    articlesAVerifier_->SetToujoursTrie(true);
    articlesAVerifier_->SetAvecDoublons(false);
  }
}

// Verifies the tracked rows, or the whole table through Index0 when nothing is tracked. Missing
// options count as a global verification.
TErreur* TTable::VerifierArticles(TOptionsVerification* options) {
  if (!articlesAVerifier_) {
    articlesAVerifier_ = ListeSelonIndex(numeroIndex0_);
    if (articlesAVerifier_) articlesAVerifier_->RendrePermanent();
  }
  if (!articlesAVerifier_) return nullptr;
  Local<TVerifierArticle> t(new TVerifierArticle(options, nullptr));
  articlesAVerifier_->Parcourir(t.get());
  const TypeGenreVerification genre = options ? options->Genre : OV_Globale;
  // A global pass ends the tracking, while a partial one empties the list but keeps it, so that
  // the next pass sees only later writes. Any other kind leaves the list as it is.
  if (genre == OV_Globale) {
    delete articlesAVerifier_;
    articlesAVerifier_ = nullptr;
  } else if (genre == OV_Partielle) {
    articlesAVerifier_->Vider();
    articlesAVerifier_->SetToujoursTrie(true);
    articlesAVerifier_->SetAvecDoublons(false);
  }
  return t->Resultat;
}

bool TTable::SupprimerArticle(TArticle* article) {
  // A working copy's own row number is a row of the transient table: the row
  // to delete is the one the record designates, and it must be one of ours.
  const TypeReferenceArticle r = article ? article->Reference() : kReferenceNulle;
  if (r.Table != this || !ArticleExiste(r.IndiceArticle)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  TArticle* ligne = article->EstTransitoire() ? Article(r.IndiceArticle + 1, false) : article;
  if (!ligne) return false;
  // The list of rows being deleted is shared by the whole cascade, and only this first call asks
  // for the prior check.
  std::vector<TypeReferenceArticle> enCours;
  return SupprimerLigne(ligne, enCours, true);
}

bool TTable::SupprimerIndice(std::int32_t numero) {
  if (!ArticleExiste(numero - 1)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  // Goes through SupprimerArticle, so deleting by number cascades and checks just like deleting by
  // record, where the base class merely frees the row.
  return SupprimerArticle(Article(numero, false));
}

bool TTable::SupprimerLigne(TArticle* article, std::vector<TypeReferenceArticle>& enCours, bool verifier) {
  const std::int32_t ligne = article->IndiceArticle();
  if (!ArticleExiste(ligne)) {
    SetDerniereErreur(ET_ArticleInexistant);
    return false;
  }
  // The whole cascade is checked before anything changes.
  if (verifier && !article->PeutEtreSupprime()) {
    SetDerniereErreur(ET_SuppressionImpossible);
    return false;
  }
  Notifier(EventAvantSuppression, article);
  TypeReferenceArticle ici;
  ici.IndiceArticle = ligne;
  ici.Table = this;
  // The row is listed before its referrers are deleted, so that a cycle of references ends: if A
  // and B refer to each other, deleting A deletes B, which finds A listed and leaves it alone.
  enCours.push_back(ici);
  if (!DetruireReferencants(ligne, enCours)) {
    SetDerniereErreur(ET_SuppressionImpossible);
    return false;
  }
  // Reverse indexes and indexes are cleared while the row still has its values; LibererIndice
  // comes after them.
  for (std::int32_t i = 0; i < NombreChamps(); ++i) Champ(i)->Desindexer(ligne, true);
  RetirerDesIndex(ligne, TypeEnsembleChamps().set(), true);
  if (articlesAVerifier_) articlesAVerifier_->Retirer(ligne, this);
  if (TTableDeTransitoires* t = TGestionnaireTablesTransitoires::Existante(*classeArticle_))
    t->OublierOrigine(ligne, this);
  const bool ok = LibererIndice(ligne + 1);
  if (ok) fabrique_->LibererArticle(ligne);
  // The record is passed as null because its row has already been freed.
  Notifier(EventApresSuppression, nullptr);
  if (!ok) SetDerniereErreur(ET_SuppressionImpossible);
  return ok;
}

bool TTable::DetruireReferencants(std::int32_t ligne, std::vector<TypeReferenceArticle>& enCours) {
  TypeReferenceArticle ici;
  ici.IndiceArticle = ligne;
  ici.Table = this;
  Local<TFiltreDestructionReferencant> filtre(new TFiltreDestructionReferencant());
  Local<TListeArticles> liste(TReferentiel::Referencants(ici, filtre.get(), true, nullptr));
  filtre->AppliquerValeursParDefaut();
  for (std::int32_t i = 0; i < liste->NombreElements(); ++i) {
    const TypeReferenceArticle r = liste->GetElement(i);
    // Rows stay in enCours once deleted, so this also skips those a deeper call removed. If B and
    // C refer to A and C refers to B, deleting A through B already deletes C, which is then passed
    // over here.
    bool vu = false;
    for (const TypeReferenceArticle& e : enCours) vu = vu || MemeArticle(e, r);
    if (vu) continue;
    auto* t = dynamic_cast<TTable*>(r.Table);
    if (!t || !t->ArticleExiste(r.IndiceArticle)) continue;
    // No new check is asked for: the first call covered the whole cascade.
    if (!t->SupprimerLigne(t->Article(r.IndiceArticle + 1, false), enCours, false)) return false;
  }
  return true;
}

String TTable::TexteErreur() const {
  switch (DerniereErreur()) {
    case ET_Doublon: return "Table : Création d'un doublon"_cp;
    case ET_Indexation: return "Table : Erreur sur indexation";
    case ET_IndexInexistant: return "Table : Index non existant";
    case ET_Tri: return "Table : Echec dans le tri des articles selon index";
    default: return TCustomTable::TexteErreur();
  }
}

// A transient record is a new working copy made from the given number; otherwise the factory
// supplies the record of the row, hence the - 1.
TArticle* TTable::Article(std::int32_t numero, bool transitoire) {
  if (transitoire) return TArticle::CreerTransitoire(*classeArticle_, this, numero);
  return fabrique_->ArticleDeLigne(numero - 1);
}

TArticle* TTable::ArticleSelonIndex(std::int32_t numeroIndex, std::int32_t position, bool transitoire) {
  TIndex* index = Index(numeroIndex);
  if (!index) {
    SetDerniereErreur(ET_IndexInexistant);
    return nullptr;
  }
  const std::int32_t ligne = index->LigneALaPosition(position);
  if (ligne == kMaxInt) {
    SetDerniereErreur(ET_ArticleInexistant);
    return nullptr;
  }
  TArticle* a = Article(ligne + 1, transitoire);
  // The record remembers its position in the index it was reached by, which is unrelated to its
  // row.
  if (a) a->PositionIndex = position;
  return a;
}

void TTable::CreerArticlesParDefaut() { TArticle::Prototype(*classeArticle_).CreerArticlesParDefaut(this); }

std::int32_t TTable::ChercherParIndex(TArticle* article, std::int32_t numeroIndex, std::uint8_t& resultat) {
  TIndex* index = Index(numeroIndex);
  if (!index) {
    SetDerniereErreur(ET_IndexInexistant);
    // A result of 2 with position kMaxInt reports a missing index; otherwise both values come from
    // the index's own search.
    resultat = 2;
    return kMaxInt;
  }
  std::int32_t position = kMaxInt;
  bool egal = false;
  resultat = index->ChercherArticle(article, position, egal);
  return position;
}

std::int32_t TTable::NumeroALaPosition(std::int32_t position, std::int32_t numeroIndex) {
  if (position >= kMaxInt) {
    SetDerniereErreur(ET_ArticleInexistant);
    return kMaxInt;
  }
  TIndex* index = Index(numeroIndex);
  if (!index) {
    SetDerniereErreur(ET_IndexInexistant);
    return kMaxInt;
  }
  const std::int32_t ligne = index->LigneALaPosition(position);
  // kMaxInt is passed on as it is, since adding 1 would overflow.
  return ligne == kMaxInt ? kMaxInt : ligne + 1;
}

// The caller owns the list: ParcourirSelonIndex deletes it after the walk, and VerifierArticles
// keeps it as its list of rows to verify.
TListeArticles* TTable::ListeSelonIndex(std::int32_t numeroIndex) {
  TIndex* index = Index(numeroIndex);
  if (!index) {
    SetDerniereErreur(ET_IndexInexistant);
    return nullptr;
  }
  return index->ListeTriee();
}

std::uint8_t TTable::ParcourirSelonIndex(std::int32_t numeroIndex, TCustomTraiterArticle* traitement) {
  TListeArticles* liste = ListeSelonIndex(numeroIndex);
  if (!liste) return 0;
  const std::uint8_t r = liste->Parcourir(traitement);
  delete liste;
  return r;
}

TListeArticles* TTable::ListeReferencants(const TypeReferenceArticle& reference, std::int32_t numeroChamp,
                                          TCustomFiltreArticle* filtre) {
  auto* c = dynamic_cast<TChampReference*>(numeroChamp >= 0 && numeroChamp < NombreChamps() ? Champ(numeroChamp)
                                                                                             : nullptr);
  // A number out of range or a column that is not a reference gives a new empty list rather than
  // null.
  if (!c) return new TListeArticles(true, 32, true);
  return c->Referencants(reference, filtre);
}

void TTable::Assigner(TCustomTable* source, TBase* baseSource, TBase* baseCible) {
  // Columns and rows are copied first because the indexes copied below belong to them. The source
  // must be a TTable, as the cast that follows does not check it.
  TCustomTable::Assigner(source, baseSource, baseCible);
  auto* s = static_cast<TTable*>(source);
  base_ = baseCible;
  etat_ = EI_Valide;
  traceActive_ = true;
  // A new factory is made, so records handed out for the table's former content are not reused for
  // the copied rows.
  fabrique_ = std::make_unique<TFabriqueArticles>(this);
  listeIndex_ = std::make_unique<TArrayOfIndex>(32, true, false, false);
  listeIndex_->SetAvecDoublons(true);
  TParametreAssignationIndex parametre(baseSource, baseCible, source, this);
  listeIndex_->Assigner(*s->listeIndex_, &parametre);
  dernierIndexViole_ = kMaxInt;
}

String TTable::TracerProprietes(TCustomTraceur* traceur) {
  if (!traceActive_) return {};
  if (!traceur) traceur = TraceurParDefaut();
  return TCustomTable::TracerProprietes(traceur) +
         traceur->TracerValeur("Nombre Articles", IntToStr(nombreArticles_));
}

String TTable::TracerContenu(bool detail, TCustomTraceur* traceur) {
  if (!traceActive_) return {};
  if (!traceur) traceur = TraceurParDefaut();
  traceur->TracerDebut("table", "TTable (" + classeArticle_->ClassName() + ")");
  // The level is raised for the rows and must be lowered again before the closing line, so that
  // both ends of the block stand at the same depth.
  traceur->SetNiveau(traceur->Niveau() + 1);
  Local<TTracerArticle> t(new TTracerArticle(traceur, detail, false));
  ParcourirSelonIndex(0, t.get());
  traceur->SetNiveau(traceur->Niveau() - 1);
  traceur->TracerFin("table");
  return t->Texte;
}

String TTable::Tracer(bool detail, TCustomTraceur* traceur) {
  if (!traceActive_) return {};
  if (detail) return TracerBloc(this, this, detail, traceur);
  // The base version is named on purpose: it gives one line with the count, while this class's
  // TexteResume walks all the rows.
  return TCustomTable::TexteResume();
}

String TTable::TexteResume() {
  if (!traceActive_) return {};
  Local<TTracerArticle> t(new TTracerArticle(nullptr, false, true));
  ParcourirSelonIndex(0, t.get());
  return t->Texte;
}

void TTable::EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) {
  TCustomTable::EcrireXML(parent, mode, sortie);
  // Mode 1 writes the indexes and mode 2 the records; any other mode leaves just the table
  // element. With Index0 and two declared indexes the count is 3, so indexes 1 and 2 are written,
  // and one added later as number 3 is not.
  if (mode == 1) {
    for (std::int32_t i = 1; i < nombreIndexDeclares_; ++i) {
      TNoeudXml n;
      Index(i)->EcrireXML(sortie, mode, n);
    }
  } else if (mode == 2) {
    Local<TSaveArticleToXMLNode> t(new TSaveArticleToXMLNode(sortie, mode));
    ParcourirSelonIndex(0, t.get());
  }
}
