/*
 * Implements the record object, which designates a row of a table instead of holding the values
 * itself, along with the record cached behind a reference and the list of references. A
 * GA_Transitoire record occupies a reserved row in its class's transient table and may be tied to
 * an original row elsewhere; the other kinds point straight at a table and row. Rows are kept from
 * 0 while the numbers passed in and out count from 1, with kMaxInt meaning none in both. Transient
 * records are borrowed from their table and handed back with RendreTransitoire. Lists drop
 * references to vanished rows as they are walked.
 */
#include "database/Article.h"

#include <map>

#include "kernel/objects/GestionnaireNomsDeClasse.h"

#include "database/ChampReference.h"
#include "database/Fabrique.h"
#include "database/Referentiel.h"
#include "database/Table.h"
#include "database/TableDeTransitoires.h"
#include "database/TraiterArticle.h"
#include "platform/rtl/Collation.h"

VR_CLASSE_IMPL(TArticle, VR_INTERFACE(TArticle, ISauvegardeXML), VR_INTERFACE(TArticle, ITracable))
VR_CLASSE_IMPL(TArticleEtReference)
VR_CLASSE_IMPL(TListeArticles)

namespace {
// Incremented before use, so the first record gets handle 1.
std::uint32_t compteurHandles = 0;

// Deletes its object when the scope ends, whichever return is taken; a null pointer is accepted.
template <class T>
struct Local {
  T* p;
  explicit Local(T* objet) : p(objet) {}
  ~Local() { delete p; }
  T* operator->() const { return p; }
  T* get() const { return p; }
};
}  // namespace

// CreerVierge yields a blank object, so Initialiser must run before the record has a handle, a
// table or a row. A class that does not derive from TArticle gives null.
TArticle* TArticle::Creer(const TClass& classe, TCustomTable* table, std::uint8_t genre, std::int32_t numero,
                          TFabriqueArticles*) {
  TObject* o = classe.CreerVierge();
  auto* article = dynamic_cast<TArticle*>(o);
  if (!article) {
    delete o;
    return nullptr;
  }
  article->Initialiser(table, genre, numero);
  return article;
}

void TArticle::Initialiser(TCustomTable* table, std::uint8_t genre, std::int32_t numero) {
  handle_ = ++compteurHandles;
  etat_ = EI_Valide;
  genre_ = genre;
  // A transient record ignores the table and number passed in: its table follows from its class
  // and its row is reserved there. If the reservation fails the row stays kMaxInt, which tells the
  // destructor there is nothing to free.
  if (genre == GA_Transitoire) {
    table_ = TableDeTransitoiresDe(ClassType());
    std::int32_t ligne = kMaxInt;
    indiceArticle_ = table_->ReserverIndice(ligne) ? ligne : kMaxInt;
  } else {
    table_ = table;
    // Number 1 becomes row 0; kMaxInt is kept apart so that it still means none after the
    // conversion.
    indiceArticle_ = numero == kMaxInt ? kMaxInt : numero - 1;
  }
}

TArticle::~TArticle() {
  // The reserved row must be released before MarquerDetruit, which resets it to kMaxInt.
  // ReserverIndice gave a row from 0, whereas LibererIndice takes a number from 1.
  if (genre_ == GA_Transitoire && indiceArticle_ != kMaxInt && table_) table_->LibererIndice(indiceArticle_ + 1);
  MarquerDetruit();
  table_ = nullptr;
}

// One blank record per class, created on first request and kept until the program ends. It never
// goes through Initialiser, so it has no table or row to read from.
const TArticle& TArticle::Prototype(const TClass& classe) {
  static std::map<const TClass*, std::unique_ptr<TArticle>> prototypes;
  auto& p = prototypes[&classe];
  if (!p) p.reset(dynamic_cast<TArticle*>(classe.CreerVierge()));
  if (!p) p = std::make_unique<TArticle>(TVierge{});
  return *p;
}

TListeChampsPublies* TArticle::ChampsPublies() const { return TListeChampsPublies::DeLaClasse(ClassType(), false); }

TTableDeTransitoires* TArticle::TableDeTransitoiresDe(const TClass& classe) {
  return TGestionnaireTablesTransitoires::TableDeTransitoiresDe(classe);
}

void TArticle::Reinitialiser() {
  if (genre_ == GA_Transitoire && table_) static_cast<TTableDeTransitoires*>(table_)->Reinitialiser(indiceArticle_);
}

// The verification view is built on first request and kept by the record. It captures this, so it
// must not be used after the record is destroyed.
HRESULT TArticle::QueryInterface(const TGuid& iid, void** vue) {
  if (iid == IVerifiable::IID) {
    if (!verifiable_)
      verifiable_ = std::make_unique<TVerifiableDelegue>([this](TOptionsVerification* o) { return Verifier(o); });
    *vue = static_cast<IVerifiable*>(verifiable_.get());
    return S_OK;
  }
  return TObjetInterfacable::QueryInterface(iid, vue);
}

bool TArticle::EstValide() const {
  // A transient record is valid without a row check, whereas the other kinds become invalid as
  // soon as their row leaves the table.
  return etat_ == EI_Valide && table_ && (genre_ == GA_Transitoire || table_->ArticleExiste(indiceArticle_));
}

void TArticle::ObtenirReference(TypeReferenceArticle& reference) const {
  // The result is made null first, so an invalid or rowless record returns a null reference and
  // not the caller's old contents.
  reference.Interface = nullptr;
  reference.IndiceArticle = 0;
  reference.Table = nullptr;
  if (!EstValide() || indiceArticle_ == kMaxInt) return;
  if (genre_ == GA_Transitoire) {
    table_->Reference(indiceArticle_, reference);
    return;
  }
  reference.IndiceArticle = indiceArticle_;
  reference.Table = table_;
}

// A transient record keeps its own row and only has its original changed, with copier passed on to
// its table. The other kinds are simply pointed at the new row.
void TArticle::Attacher(TCustomTable* table, std::int32_t numero, bool copier) {
  const std::int32_t ligne = numero == kMaxInt ? kMaxInt : numero - 1;
  if (genre_ == GA_Transitoire) {
    if (table_) static_cast<TTableDeTransitoires*>(table_)->AffecterOriginal(ligne, table, copier, indiceArticle_);
    return;
  }
  indiceArticle_ = ligne;
  table_ = table;
}

// Passing no table and no row cuts the transient record from its original; other kinds are left as
// they are.
void TArticle::Detacher() {
  if (genre_ == GA_Transitoire && table_)
    static_cast<TTableDeTransitoires*>(table_)->AffecterOriginal(kMaxInt, nullptr, false, indiceArticle_);
}

void TArticle::MarquerDetruit() {
  etat_ = EI_Detruite;
  indiceArticle_ = kMaxInt;
}

// Both records must be valid. What assignment means depends on the destination's kind: a reference
// moves to the source's row, while the others have the source written into their own row.
bool TArticle::AssignerSelon(TArticle* source, bool transitoire) {
  if (!EstValide() || !source || !source->EstValide()) return false;
  if (source == this) return true;
  // Both already designate the same row, so there is nothing to copy.
  if (genre_ != GA_Transitoire && source->genre_ != GA_Transitoire && source->table_ == table_ &&
      source->indiceArticle_ == indiceArticle_)
    return true;
  switch (genre_) {
    case GA_Reference:
      table_ = source->table_;
      indiceArticle_ = source->indiceArticle_;
      return true;
    case GA_Transitoire:
      return transitoire ? table_->AffecterTransitoire(source, indiceArticle_)
                         : table_->AffecterArticle(source, indiceArticle_);
    default:
      return table_->AffecterArticle(source, indiceArticle_);
  }
}

bool TArticle::Assigner(TArticle* source) { return AssignerSelon(source, false); }
bool TArticle::AssignerTransitoire(TArticle* source) { return AssignerSelon(source, true); }

bool TArticle::CreerDans(TTable* table) { return table && table->Inserer(this) != kMaxInt; }

// A null source means writing the record as it stands. Non-transient kinds are finished once
// Assigner succeeds; a transient one still needs EcrireArticle.
bool TArticle::ModifierDepuis(TArticle* source) {
  if (source && !Assigner(source)) return false;
  if (genre_ != GA_Transitoire) return true;
  return table_ && table_->EcrireArticle(indiceArticle_ + 1, this);
}

bool TArticle::SupprimerDeTable() {
  if (!table_) return false;
  const bool ok = table_->SupprimerArticle(this);
  // The row is gone, so the record forgets it. A transient record keeps its reserved row, which
  // its destructor releases.
  if (ok && genre_ != GA_Transitoire) {
    table_ = nullptr;
    indiceArticle_ = kMaxInt;
  }
  return ok;
}

namespace {
TErreur* ErreurAvecFils(const String& texte, const String& texteFils) {
  auto* e = new TErreur(texte);
  e->AjouterFils(new TErreur(texteFils));
  return e;
}
}  // namespace

// Null means success; otherwise the caller receives an error to delete, with the table's own
// message as its child.
TErreur* TArticle::Creer(TTable* table) {
  if (CreerDans(table)) return nullptr;
  return ErreurAvecFils(Format("%s.Creer : Impossible de créer l'article"_cp, {ClassName()}),
                        table ? table->TexteErreur() : String());
}

// Follows the same steps as ModifierDepuis, but reports a failed assignment and a failed write as
// different errors.
TErreur* TArticle::Modifier(TArticle* source) {
  if (source && !Assigner(source)) return new TErreur("TArticle.Modifier : Impossible d'assigner l'article");
  if (genre_ != GA_Transitoire) return nullptr;
  if (table_ && table_->EcrireArticle(indiceArticle_ + 1, this)) return nullptr;
  return ErreurAvecFils(Format("%s.Creer : Impossible de modifier l'article", {ClassName()}),
                        table_ ? table_->TexteErreur() : String());
}

TErreur* TArticle::Supprimer() {
  TCustomTable* table = table_;
  if (SupprimerDeTable()) return nullptr;
  return ErreurAvecFils(Format("%s.Supprimer : Impossible de supprimer l'article", {ClassName()}),
                        table ? table->TexteErreur() : String());
}

TErreur* TArticle::VerifierSuppression() {
  std::vector<TypeReferenceArticle> visites;
  return VerifierSuppressionDans(visites);
}

bool TArticle::PeutEtreSupprime() {
  TErreur* e = VerifierSuppression();
  const bool possible = e == nullptr;
  delete e;
  return possible;
}

// Searches depth first through the records that refer to this one and returns the first obstacle,
// or null if there is none. The visited list is shared by the whole recursion.
TErreur* TArticle::VerifierSuppressionDans(std::vector<TypeReferenceArticle>& visites) {
  const TypeReferenceArticle ici = Reference();
  if (EstReferenceNulle(ici)) return nullptr;
  // A record already seen is not examined again. If A and B refer to each other, checking A leads
  // to B, then back to A, which returns null here; without this the recursion would not end.
  for (const TypeReferenceArticle& v : visites)
    if (MemeArticle(v, ici)) return nullptr;
  visites.push_back(ici);
  const String texte = Format("Suppression article Impossible : %s", {ClassName()});
  Local<TFiltreSuppressionReferencant> filtre(new TFiltreSuppressionReferencant());
  Local<TListeArticles> liste(TReferentiel::ReferencantsArticle(this, filtre.get(), true, nullptr));
  // The flag is read only after ReferencantsArticle has run with this filter.
  if (filtre->SuppressionInterdite) return new TErreur(texte);
  for (std::int32_t i = 0; i < liste->NombreElements(); ++i) {
    const TypeReferenceArticle r = liste->GetElement(i);
    auto* t = dynamic_cast<TTable*>(r.Table);
    if (!t || !t->ArticleExiste(r.IndiceArticle)) continue;
    TArticle* a = t->Article(r.IndiceArticle + 1, false);
    if (!a) continue;
    if (TErreur* fils = a->VerifierSuppressionDans(visites)) {
      // Each level wraps the error from below: if C blocks B and B blocks A, the result is A's
      // error containing B's, which contains C's.
      auto* e = new TErreur(texte);
      e->AjouterFils(fils);
      return e;
    }
  }
  return nullptr;
}

TListeArticles* TArticle::ListeSupprimables(TListeArticles* liste) {
  Local<TListerArticleSupprimable> t(new TListerArticleSupprimable());
  liste->Parcourir(t.get());
  TListeArticles* r = t->Liste;
  // The list now belongs to the caller, so the handler lets go of it before being deleted at the
  // end of the scope.
  t->Liste = nullptr;
  return r;
}

// The other record must not be null. Within one class the table compares the values, and -2
// reports that this record has no row.
std::int8_t TArticle::Comparer(TArticle* autre) {
  if (&autre->ClassType() == &ClassType()) {
    if (autre == this) return 0;
    if (!table_ || indiceArticle_ == kMaxInt) return -2;
    return table_->ComparerArticle(indiceArticle_, autre);
  }
  // Records of different classes are ordered by class name, with the other record's name as the
  // left operand.
  return ComparerTexteLocaleSansCasse(autre->ClassName(), ClassName());
}

TArticle* TArticle::CreerTransitoire(const TClass& classe, TCustomTable* table, std::int32_t numero) {
  return TableDeTransitoiresDe(classe)->ObtenirArticle(table, numero);
}

void TArticle::RendreTransitoire() {
  if (etat_ == EI_Valide && genre_ == GA_Transitoire) TableDeTransitoiresDe(ClassType())->RendreArticle(this);
}

TCustomChamp* TArticle::ChampDe(std::int32_t index) const { return table_->Champ(index); }

TypeReferenceArticle TArticle::LireReference(std::int32_t index) const {
  TypeReferenceArticle r;
  ChampDe(index)->Reference(indiceArticle_, r);
  return r;
}

// The field at that index must be a TChampReference, as the cast does not check it.
void TArticle::EcrireReference(std::int32_t index, TArticle* article) {
  static_cast<TChampReference*>(ChampDe(index))->DefinirArticle(article, indiceArticle_);
}

// Finds the row whose values should be shown: a transient record answers with its original's, the
// others with their own. Table and ligne can be filled in even when the result is false, so
// callers must test the result first.
bool TArticle::LigneAffichee(TCustomTable*& table, std::int32_t& ligne) const {
  table = nullptr;
  ligne = kMaxInt;
  if (!EstValide() || indiceArticle_ == kMaxInt) return false;
  if (genre_ == GA_Transitoire) {
    auto* tt = static_cast<TTableDeTransitoires*>(table_);
    table = tt->TableOrigine(indiceArticle_);
    const std::int32_t numero = tt->NumeroOrigine(indiceArticle_);
    if (!table || numero == kMaxInt) return false;
    ligne = numero - 1;
    return table->ArticleExiste(ligne);
  }
  table = table_;
  ligne = indiceArticle_;
  return true;
}

void TArticle::EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) {
  sortie = parent.AjouterEnfant("article");
  TCustomTable* table = nullptr;
  std::int32_t ligne = kMaxInt;
  const bool aLigne = LigneAffichee(table, ligne);
  sortie.DefinirAttribut("numero", IntToStr(aLigne ? ligne + 1 : kMaxInt));
  // A record with no row to show still leaves an article node, with kMaxInt as its number and no
  // fields.
  if (!aLigne) return;
  for (std::int32_t i = 0; i < table->NombreChamps(); ++i) {
    TCustomChamp* c = table->Champ(i);
    TNoeudXml n;
    c->EcrireXML(sortie, mode, n);
    n.DefinirTexte(c->ValeurTexte(ligne));
  }
}

String TArticle::Tracer(bool detail, TCustomTraceur* traceur) {
  if (!traceActive_) return {};
  if (!detail) return TracerBloc(this, this, false, traceur);
  // The detailed form needs a live row and tracing enabled on the table, otherwise the text is
  // empty.
  if (!table_ || !table_->GetTraceActive() || !EstValide() || indiceArticle_ == kMaxInt) return {};
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerDebut("classe", table_->ClasseArticle()->ClassName());
  traceur->SetNiveau(traceur->Niveau() + 1);
  for (std::int32_t i = 0; i < table_->NombreChamps(); ++i)
    s += traceur->TracerValeur(table_->Champ(i)->Nom(), table_->Champ(i)->ValeurTexte(indiceArticle_));
  traceur->SetNiveau(traceur->Niveau() - 1);
  s += traceur->TracerFin("classe");
  return s;
}

String TArticle::TexteTrace() {
  if (!traceActive_ || !table_ || !table_->GetTraceActive() || indiceArticle_ == kMaxInt ||
      !table_->ArticleExiste(indiceArticle_))
    return {};
  String s;
  for (std::int32_t i = 0; i < table_->NombreChamps(); ++i) {
    if (i > 0) s += " | ";
    s += table_->Champ(i)->ValeurTexte(indiceArticle_);
  }
  return s;
}

void DeclarerColonne(const TClass& classe, const String& nom, const String& nomType, TTypeKind genre) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = nomType;
  p.Genre = genre;
  p.Stockee = true;
  // The position is the number of properties already declared, so the order of calls fixes the
  // columns: with two declared, the next gets index 2.
  p.Index = std::int32_t(classe.Proprietes().size());
  if (genre == TTypeKind::tkClass) p.ClasseDeclaree = TGestionnaireNomsDeClasse::TrouverClasse(nomType);
  classe.DeclarerPropriete(p);
}

// ---------------------------------------------------------------------------
TArticleEtReference::~TArticleEtReference() {
  if (article_) article_->RendreTransitoire();
}

void TArticleEtReference::DefinirReference(const TypeReferenceArticle& reference) {
  // The cached transient table depends on the record class, so it is looked up again after a
  // change of table. The cached record is left alone until Article is called.
  if (reference.Table != reference_.Table) tableTransitoires_ = nullptr;
  if (reference.Table != reference_.Table || reference.IndiceArticle != reference_.IndiceArticle) {
    reference_.IndiceArticle = reference.IndiceArticle;
    reference_.Table = reference.Table;
  }
}

// Returns one cached record, moved to the current reference when needed. A pointer kept from an
// earlier call may therefore designate another row after DefinirReference, and it must not be
// deleted by the caller.
TArticle* TArticleEtReference::Article() {
  // Either part alone makes the reference null; a row of kMaxInt has no numero.
  if (EstReferenceNulle(reference_)) return nullptr;
  const TClass& classe = *reference_.Table->ClasseArticle();
  if (!tableTransitoires_) tableTransitoires_ = TArticle::TableDeTransitoiresDe(classe);
  // The record can be reused only if it is still valid and of exactly the table's class; otherwise
  // it is given back and another obtained.
  if (article_ && article_->EstValide() && &article_->ClassType() == &classe) {
    if (!MemeArticle(article_->Reference(), reference_))
      article_->Attacher(reference_.Table, reference_.IndiceArticle + 1, true);
    return article_;
  }
  if (article_) article_->RendreTransitoire();
  article_ = tableTransitoires_->ObtenirArticle(reference_.Table, reference_.IndiceArticle + 1);
  return article_;
}

// ---------------------------------------------------------------------------
TListeArticles::TListeArticles(bool temporaire, std::int32_t elementsParPage, bool dynamique)
    : Parent(elementsParPage, dynamique, false, temporaire) {
  // Duplicates are allowed, so the same row can appear several times.
  SetAvecDoublons(true);
}

TListeArticles* TListeArticles::CreerCopie(TListeArticles* source, bool temporaire) {
  auto* liste = new TListeArticles(temporaire, 32, true);
  liste->CopierDepuis(source, 0);
  return liste;
}

TListeArticles::~TListeArticles() {
  RendrePermanent();
  Etat = EI_Detruite;
}

// The source must be another list, since this one is emptied before the source is read. A negative
// start counts as 0.
void TListeArticles::CopierDepuis(TListeArticles* source, std::int32_t premier) {
  Vider();
  for (std::int32_t i = std::max(premier, 0); i < source->NombreElements(); ++i) Parent::Ajouter(source->GetElement(i));
}

void TListeArticles::Ajouter(std::int32_t indiceArticle, TCustomTable* table) {
  TypeReferenceArticle r;
  r.IndiceArticle = indiceArticle;
  r.Table = table;
  Parent::Ajouter(r);
}

void TListeArticles::AjouterArticle(TArticle* article) {
  if (article && article->EstValide()) Parent::Ajouter(article->Reference());
}

void TListeArticles::Retirer(std::int32_t indiceArticle, TCustomTable* table) {
  TypeReferenceArticle r;
  r.IndiceArticle = indiceArticle;
  r.Table = table;
  Parent::Retirer(r);
}

// Hands each live reference to the handler until it answers non-zero, and returns that answer, or
// 0 at the end. The element count is read again on each pass because the list can change during
// the walk.
std::uint8_t TListeArticles::Parcourir(TCustomTraiterArticle* traitement, std::int32_t premier) {
  std::int32_t p = std::max(premier, 0);
  while (p < NombreElements()) {
    const TypeReferenceArticle r = GetElement(p);
    auto* t = dynamic_cast<TTable*>(r.Table);
    if (!t || !t->ArticleExiste(r.IndiceArticle)) {
      // The position does not advance after a removal, as the next element slides into it:
      // removing position 1 of three brings the third to position 1.
      SupprimerPosition(p, false);
      continue;
    }
    traitement->Position = p;
    traitement->DefinirReference(r);
    const std::uint8_t reponse = traitement->Traiter(this);
    // The handler may have deleted the row, so its existence is tested again. This comes before
    // the answer is examined, so a stopped walk also leaves no dead reference at this position.
    if (t->ArticleExiste(r.IndiceArticle))
      ++p;
    else
      SupprimerPosition(p, false);
    if (reponse != 0) return reponse;
  }
  return 0;
}
