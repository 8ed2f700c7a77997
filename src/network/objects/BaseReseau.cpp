/*
 * Gives bases, tables and records an identity that peers can share, and carries them through
 * streams. Bases and tables enter the identification registry when built and leave it when
 * destroyed, while records are numbered by a counter in their table. Declarer lists a base and its
 * tables, and AppliquerDeclaration consumes such a list to set up the matching objects. How much
 * of an object is streamed depends on a mode class, and each reader must follow the order of its
 * writer. A base also relays transaction calls to the interlocutor types declared on it.
 */
#include "network/objects/BaseReseau.h"

#include <algorithm>

#include "database/Champ.h"
#include "database/Referentiel.h"
#include "database/TableDeTransitoires.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/parameters/Verification.h"

VR_CLASSE_IMPL(TChampIdent)
VR_CLASSE_IMPL(TTableReseau, VR_INTERFACE(TTableReseau, IFSDeclarationObjet),
               VR_INTERFACE(TTableReseau, IFSObjetParReference), VR_INTERFACE(TTableReseau, ISerializable),
               VR_INTERFACE(TTableReseau, IObjetReseau))
VR_CLASSE_IMPL(TInfoDeclarationTableReseau)
VR_CLASSE_IMPL(TArticleReseau, VR_INTERFACE(TArticleReseau, ISerializable))
VR_CLASSE_IMPL(TBaseReseau, VR_INTERFACE(TBaseReseau, IFSObjetParReference),
               VR_INTERFACE(TBaseReseau, IFSDeclarationObjet), VR_INTERFACE(TBaseReseau, ITransactionnel),
               VR_INTERFACE(TBaseReseau, IObjetReseau))
VR_CLASSE_IMPL(TInfoDeclarationBaseReseau)
VR_CLASSE_IMPL(TDeclarerTableReseau)
VR_CLASSE_IMPL(TParametrerTableReseau)
VR_CLASSE_IMPL(TTablePersistante)
VR_CLASSE_IMPL(TBasePersistante)

namespace {

// Compares class descriptors by address, so a class derived from one of these two modes does not
// count as one of them. In both modes a table is streamed without its base.
bool ModeSansBase(const TClass* mode) {
  return mode == &TFSObjetParReference::Classe() || mode == &TFSDeclarationObjet::Classe();
}

}  // namespace

// ---------------------------------------------------------------------------
TTableReseau::TTableReseau(const TClass& classeArticle, TBase* base, std::int32_t elementsParPage)
    : TTable(classeArticle, base, true, elementsParPage) {
  TGestionnaireIdentificationReseau::Enregistrer(this);
  if (IVerifiable* v = Supports<IVerifiable>(static_cast<TObject*>(this))) TSingletonVerifiables::Ajouter(v);
}

TTableReseau::~TTableReseau() {
  TGestionnaireIdentificationReseau::Desenregistrer(this);
  // Existe is asked first, so a table that outlives the singleton does not call on it during its
  // own destruction.
  if (IVerifiable* v = Supports<IVerifiable>(static_cast<TObject*>(this)))
    if (TSingletonVerifiables::Existe()) TSingletonVerifiables::Retirer(v);
}

void TTableReseau::Declarer(TDeclarationObjetsReseau* declarations) {
  if (declarations) declarations->Ajouter(new TInfoDeclarationTableReseau(this));
}

// Takes the first declaration whose record class name matches, and removes it from the list. Two
// tables of the same class are therefore paired by order: with declarations A1 and A2, the first
// table visited takes A1 and the second finds A2. A table without a match stays as it was.
void TTableReseau::AppliquerDeclaration(TDeclarationObjetsReseau* declarations) {
  if (!declarations || !classeArticle_) return;
  for (std::int32_t i = 0; i < declarations->Nombre(); ++i) {
    auto* d = dynamic_cast<TInfoDeclarationTableReseau*>(declarations->Declaration(i));
    // Any other kind of declaration met before the match ends the search with an exception, so the
    // base's own declaration must already be out of the list.
    if (!d) throw EInvalidCast("Transtypage de classe incorrect");
    if (d->NomClasseArticle != classeArticle_->ClassName()) continue;
    // Extraction hands over ownership: the declaration is freed once applied, or if applying it
    // throws.
    std::unique_ptr<TCustomInfoDeclaration> prise(declarations->Extraire(i));
    prise->Appliquer(this);
    return;
  }
}

void TTableReseau::EcrireDeclaration(IFormatter& formatter) {
  EcrireIdentifiantReseau(Identifiant, formatter);
  formatter.EcrireString(classeArticle_ ? classeArticle_->ClassName() : String());
}

// Reads the identifier, then the class name, as EcrireDeclaration writes them. An unknown name
// leaves classeArticle_ null; AppliquerDeclaration then does nothing and EcrireDeclaration writes
// an empty name.
void TTableReseau::LireDeclaration(IFormatter& formatter) {
  LireIdentifiantReseau(Identifiant, formatter);
  String nom;
  formatter.LireString(nom);
  // Only a record class may become the table's: a peer names it.
  const TClass* classe = TGestionnaireNomsDeClasse::TrouverClasse(nom);
  classeArticle_ = classe && classe->InheritsFrom(TArticle::Classe()) ? classe : nullptr;
}

void TTableReseau::Serialiser(IFormatter& formatter, const TClass* mode) {
  if (mode)
    EcrireSelonMode(formatter, *mode);
  else
    formatter.EcrireObjet(Base(), nullptr);
}

void TTableReseau::Deserialiser(IFormatter& formatter, const TClass* mode) {
  if (mode) {
    LireSelonMode(formatter, *mode);
    return;
  }
  // This form carries only the base, so the record class falls back to the root class TArticle.
  classeArticle_ = &TArticle::Classe();
  LireBase(formatter);
}

void TTableReseau::EcrireSelonMode(IFormatter& formatter, const TClass& mode) {
  EcrirePartieDuMode(mode, this, formatter);
  // The base in the same mode, as a whole object: its own form follows.
  if (!ModeSansBase(&mode)) formatter.EcrireObjet(Base(), &mode);
}

void TTableReseau::LireSelonMode(IFormatter& formatter, const TClass& mode) {
  // The default is set before the mode's part is read; set afterwards, it would overwrite a record
  // class taken from that part.
  classeArticle_ = &TArticle::Classe();
  LirePartieDuMode(mode, this, formatter);
  if (!ModeSansBase(&mode)) LireBase(formatter);
}

// A live object that is not a TBase is neither freed nor kept, and base_ then holds its former
// value.
void TTableReseau::LireBase(IFormatter& formatter) {
  // Any class is taken here and sorted below: a reader that refused a live
  // object of another class would free it under its owner.
  TObject* base = formatter.LireObjet(TObject::Classe());
  // Only a live base found by identifier can be the table's: a base built
  // from the stream would have no owner.
  if (!EstObjetReseauVivant(base)) delete base;
  else if (auto* b = dynamic_cast<TBase*>(base)) base_ = b;
}

TInfoDeclarationTableReseau::TInfoDeclarationTableReseau(TTableReseau* table)
    : TInfoDeclarationObjetReseau(table) {
  if (table && table->ClasseArticle()) NomClasseArticle = table->ClasseArticle()->ClassName();
}

void TInfoDeclarationTableReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  TInfoDeclarationObjetReseau::Ecrire(formatter, mode);
  formatter.EcrireString(NomClasseArticle);
}

void TInfoDeclarationTableReseau::Lire(IFormatter& formatter, const TClass* mode) {
  TInfoDeclarationObjetReseau::Lire(formatter, mode);
  formatter.LireString(NomClasseArticle);
}

// ---------------------------------------------------------------------------
TErreur* TArticleReseau::Creer(TTable* table) {
  auto* reseau = dynamic_cast<TTableReseau*>(table);
  // Only a network table that is not loading hands out a number; in the other cases the record's
  // ident is left alone here.
  if (!reseau || reseau->Etat() == EI_EnChargement) return TArticle::Creer(table);
  // The ident is set before the creation, but the counter moves only on success. With DernierIdent
  // at 41 the record gets 42; if creation fails the counter stays at 41 and the next record tries
  // 42 again.
  SetIdent(reseau->DernierIdent + 1);
  TErreur* erreur = TArticle::Creer(table);
  if (!erreur) ++reseau->DernierIdent;
  return erreur;
}

TErreur* TArticleReseau::ModifierAvecOption(std::uint8_t, TArticle* source) { return TArticle::Modifier(source); }

TErreur* TArticleReseau::SupprimerAvecOption(std::uint8_t) { return TArticle::Supprimer(); }

void TArticleReseau::DeclarerIndex(TTable* table) const {
  TArticle::DeclarerIndex(table);
  table->AjouterIndex("ArticleParIdent", {0, 0, 0}, ruiCleUnique);
}

// Finds the table that a reference to this record must name. A transient record gives its table of
// origin instead of the transient one, and otherwise the record must still exist in its table.
// Null means there is nothing to refer to: no table, a state other than valid, or the index
// kMaxInt.
TCustomTable* TArticleReseau::TableReferencee() const {
  if (!table_ || etat_ != EI_Valide || indiceArticle_ == kMaxInt) return nullptr;
  if (genre_ == GA_Transitoire) {
    auto* transitoires = dynamic_cast<TTableDeTransitoires*>(table_);
    return transitoires ? transitoires->TableOrigine(indiceArticle_) : nullptr;
  }
  return table_->ArticleExiste(indiceArticle_) ? table_ : nullptr;
}

void TArticleReseau::Serialiser(IFormatter& formatter, const TClass*) {
  TCustomTable* table = TableReferencee();
  // Zero marks the lack of a record, and goes with a null table; Deserialiser turns it back into
  // kMaxInt.
  formatter.EcrireCardinal(table ? Ident() : 0);
  formatter.EcrireObjet(table, &TFSObjetParReference::Classe());
}

void TArticleReseau::Deserialiser(IFormatter& formatter, const TClass*) {
  std::uint32_t valeur = 0;
  formatter.LireCardinal(valeur);
  TObject* table = formatter.LireObjet(TObject::Classe());
  // Only a live table is kept: whatever else the stream built is freed.
  if (table && !EstObjetReseauVivant(table)) {
    delete table;
    table = nullptr;
  }
  // Idents start at 1 and indices at 0, so 42 becomes index 41. Zero and values too large for the
  // signed index become kMaxInt, which TableReferencee treats as no record.
  indiceArticle_ = valeur == 0 || valeur > std::uint32_t(kMaxInt) ? kMaxInt : std::int32_t(valeur - 1);
  genre_ = GA_Reference;
  // A live object that is not a table gives null here and is left to its owner.
  table_ = dynamic_cast<TCustomTable*>(table);
}

// ---------------------------------------------------------------------------
TBaseReseau::TBaseReseau(const String& nom) : TBase(nom, true) { TGestionnaireIdentificationReseau::Enregistrer(this); }

TBaseReseau::~TBaseReseau() { TGestionnaireIdentificationReseau::Desenregistrer(this); }

TTable* TBaseReseau::CreerTable(const TClass& classeArticle) { return new TTableReseau(classeArticle, this, 1024); }

void TBaseReseau::Assigner(TBase* source, bool sansTables) {
  TBase::Assigner(source, sansTables);
  auto* reseau = dynamic_cast<TBaseReseau*>(source);
  // A source that is not a network base, or is this base itself, leaves the identity and the
  // registration unchanged.
  if (!reseau || reseau == this) return;
  // Out of the registry first: under its old identifier the map would keep
  // this base past its destruction, since it would no longer answer to it.
  TGestionnaireIdentificationReseau::Desenregistrer(this);
  // The base now shares the source's identifier and is not registered again here, so the source
  // keeps its own entry.
  Identifiant = reseau->Identifiant;
}

TTypeInterlocuteur* TBaseReseau::DeclarerTypeInterlocuteur(const TClass& classe) {
  // Each name is kept once; a duplicate would make the transaction methods call the same type
  // twice.
  if (std::find(TypesInterlocuteur.begin(), TypesInterlocuteur.end(), classe.ClassName()) == TypesInterlocuteur.end())
    TypesInterlocuteur.push_back(classe.ClassName());
  return TGestionnaireTypesInterlocuteur::TypeInterlocuteur(classe);
}

TTypeInterlocuteur* TBaseReseau::TypeInterlocuteurDeclare(const TClass& classe) {
  // A type known to the manager but not declared on this base also gives null.
  if (std::find(TypesInterlocuteur.begin(), TypesInterlocuteur.end(), classe.ClassName()) == TypesInterlocuteur.end())
    return nullptr;
  return TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteur(classe);
}

void TBaseReseau::Declarer(TDeclarationObjetsReseau* declarations) {
  if (!declarations) return;
  // The base's declaration goes in before those of the tables, because AppliquerDeclaration looks
  // for it at index 0.
  declarations->Ajouter(new TInfoDeclarationBaseReseau(this));
  TDeclarerTableReseau visiteur(declarations);
  Parcourir([&visiteur](TCustomTable* table) { return visiteur.Traiter(table); });
}

void TBaseReseau::AppliquerDeclaration(TDeclarationObjetsReseau* declarations) {
  if (!declarations) return;
  // From a list of base, A and B, the base takes its own entry and leaves A and B for the tables.
  // Left in place, that entry would make the first table with a record class throw EInvalidCast.
  if (dynamic_cast<TInfoDeclarationBaseReseau*>(declarations->Declaration(0))) {
    std::unique_ptr<TCustomInfoDeclaration> propre(declarations->Extraire(0));
    propre->Appliquer(this);
  }
  TParametrerTableReseau visiteur(declarations);
  Parcourir([&visiteur](TCustomTable* table) { return visiteur.Traiter(table); });
}

bool TDeclarerTableReseau::Traiter(TObject* instance) {
  // Tables without IObjetReseau are passed over and add no declaration.
  if (IObjetReseau* reseau = Supports<IObjetReseau>(instance)) reseau->Declarer(Declarations);
  return false;
}

bool TParametrerTableReseau::Traiter(TObject* instance) {
  if (IObjetReseau* reseau = Supports<IObjetReseau>(instance)) reseau->AppliquerDeclaration(Declarations);
  return false;
}

void TBaseReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  if (mode)
    EcrireSelonMode(formatter, *mode);
  else
    TBase::Ecrire(formatter, nullptr);
}

void TBaseReseau::Lire(IFormatter& formatter, const TClass* mode) {
  if (mode)
    LireSelonMode(formatter, *mode);
  else
    TBase::Lire(formatter, nullptr);
}

void TBaseReseau::EcrireSelonMode(IFormatter& formatter, const TClass& mode) {
  EcrirePartieDuMode(mode, this, formatter);
  // A reference carries only the mode's part. Declaration mode does add the content of TBase here,
  // whereas a table in that mode stops after its own part.
  if (&mode != &TFSObjetParReference::Classe()) TBase::Ecrire(formatter, &mode);
}

void TBaseReseau::LireSelonMode(IFormatter& formatter, const TClass& mode) {
  LirePartieDuMode(mode, this, formatter);
  if (&mode != &TFSObjetParReference::Classe()) TBase::Lire(formatter, &mode);
}

void TBaseReseau::DebuterTransaction() {
  EnTransaction = true;
  // Types are looked up by name at each call, and a name the manager does not find is skipped.
  for (const String& nom : TypesInterlocuteur)
    if (TTypeInterlocuteur* type = TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteurParNom(nom))
      type->DebuterTransaction();
}

void TBaseReseau::TerminerTransaction() {
  EnTransaction = false;
  for (const String& nom : TypesInterlocuteur)
    if (TTypeInterlocuteur* type = TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteurParNom(nom))
      type->TerminerTransaction();
}

// Each type found is validated even after another has failed, and the errors are gathered in one
// result. EnTransaction is not touched: only TerminerTransaction clears it.
TResultat* TBaseReseau::ValiderTransaction() {
  TResultat* resultat = nullptr;
  for (const String& nom : TypesInterlocuteur)
    if (TTypeInterlocuteur* type = TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteurParNom(nom))
      TErreur::AjouterDans(type->ValiderTransaction(), resultat, ClassName() + " : ValiderTransaction");
  return resultat;
}

TInfoDeclarationBaseReseau::TInfoDeclarationBaseReseau(TBaseReseau* base) : TInfoDeclarationObjetReseau(base) {
  // Without a base the fields keep their defaults, ready to be filled by Lire.
  if (!base) return;
  NomBase = base->Nom;
  NomBaseSecondaire = base->Nom;
  NumeroBase = TReferentiel::NumeroBase(base);
}

void TInfoDeclarationBaseReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  TInfoDeclarationObjetReseau::Ecrire(formatter, mode);
  formatter.EcrireString(NomBase);
  formatter.EcrireString(NomBaseSecondaire);
  formatter.EcrireCardinal(NumeroBase);
}

// The two names and the number must be read in the order Ecrire gives them, after the inherited
// part.
void TInfoDeclarationBaseReseau::Lire(IFormatter& formatter, const TClass* mode) {
  TInfoDeclarationObjetReseau::Lire(formatter, mode);
  formatter.LireString(NomBase);
  formatter.LireString(NomBaseSecondaire);
  formatter.LireCardinal(NumeroBase);
}

// Tables created through a persistent base are persistent too, with the same page size of 1024
// elements as in TBaseReseau.
TTable* TBasePersistante::CreerTable(const TClass& classeArticle) {
  return new TTablePersistante(classeArticle, this, 1024);
}

// TChampIdent goes through the registration for field classes, the others through the general one.
// The two visitor classes are left out: they exist only on the stack during a walk over the
// tables.
void InitialiserBaseReseau() {
  EnregistrerClasseChamp(TChampIdent::Classe());
  for (const TClass* c : {&TTableReseau::Classe(), &TInfoDeclarationTableReseau::Classe(), &TArticleReseau::Classe(),
                          &TBaseReseau::Classe(), &TInfoDeclarationBaseReseau::Classe(),
                          &TTablePersistante::Classe(), &TBasePersistante::Classe()})
    EnregistrerClasse(*c);
}
