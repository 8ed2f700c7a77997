/*
 * Describes columns and gives fields their common behaviour. TChampPublie objects are built from a
 * class's declared properties, while TCustomChamp objects are made blank and then initialised for
 * a table. Each field takes a position in its table, an event number and, when the referential
 * knows a path for that position, the state needed to derive its values. Derived rows already
 * computed are remembered in a sorted list. A registry shared by the whole program links type
 * names to field classes.
 */
#include "database/Champ.h"

#include <memory>

#include "database/Article.h"
#include "database/ArraysArticle.h"
#include "database/InfosAcces.h"
#include "database/Referentiel.h"
#include "database/Table.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

// Folds only ASCII letters; other bytes compare by their unsigned value. When one name is the
// start of the other, the shorter sorts first: "Nom" against "NOMS" matches for three characters,
// then 3 < 4 gives -1.
std::int8_t ComparerNomsSansCasse(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// ---------------------------------------------------------------------------
VR_CLASSE_IMPL(TParametreAssignationChamp)
VR_CLASSE_IMPL(TVerifiableDelegue)
VR_CLASSE_IMPL(TChampPublie)
VR_CLASSE_IMPL(TListeChampsPublies)

TChampPublie::TChampPublie(const TClass* classeProprietaire, const String& libelle, const String& nomDuType,
                           TTypeKind genre, const TClass* classe, bool stocke, bool referenceIndexee,
                           bool referenceNulle, std::uint8_t regleSuppressionReference)
    : TProprietePubliee(classeProprietaire, libelle, nomDuType, std::uint8_t(genre), classe, stocke),
      ReferenceIndexee(referenceIndexee),
      ReferenceNulle(referenceNulle),
      RegleSuppressionReference(regleSuppressionReference) {}

// The class is never left null: a class-typed property uses its declared class, else the one found
// by type name, else TObject. With the TObject fallback, EstReferenceArticle answers False, so the
// column is not treated as a row reference.
TChampPublie* TChampPublie::CreerDepuisInfo(const TClass* classeProprietaire, const TInfoPropriete& info) {
  const TClass* classe = &TObject::Classe();
  if (info.Genre == TTypeKind::tkClass) {
    classe = info.ClasseDeclaree ? info.ClasseDeclaree : TGestionnaireNomsDeClasse::TrouverClasse(info.NomType);
    if (!classe) classe = &TObject::Classe();
  }
  return new TChampPublie(classeProprietaire, info.Nom, info.NomType, info.Genre, classe, info.Stockee, true, true,
                          RSR_ValeurParDefaut);
}

TChampPublie::~TChampPublie() { SetInfosAcces(nullptr); }

void TChampPublie::SetInfosAcces(TInfosAcces* infosAcces) {
  // Setting the same path again must stop here, or the delete below would free the path that is
  // about to be kept.
  if (infosAcces == InfosAcces) return;
  delete InfosAcces;
  InfosAcces = infosAcces;
  if (InfosAcces) Stocke = false;
}

TChampPublie* TChampPublie::Copie() const {
  return new TChampPublie(ClasseProprietaire, Libelle, NomDuType, TTypeKind(Genre), ClasseDeclaree, Stocke,
                          ReferenceIndexee, ReferenceNulle, RegleSuppressionReference);
}

bool TChampPublie::EstReferenceArticle() const {
  return EstDeGenre(TTypeKind::tkClass) && ClasseDeclaree && ClasseDeclaree->InheritsFrom(TArticle::Classe());
}

String RegleSuppressionEnChaine(std::uint8_t regle) {
  switch (regle) {
    case RSR_Suppression: return "RSR_Suppression";
    case RSR_SuppressionInterdite: return "RSR_SuppressionInterdite";
    case RSR_ValeurParDefaut: return "RSR_ValeurParDefaut";
    default: return "Inconnu";
  }
}

String TChampPublie::TracerProprietes(TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s = TProprietePubliee::TracerProprietes(traceur);
  s += traceur->TracerValeur("ReferenceIndexee", ReferenceIndexee ? "-1" : "0");
  s += traceur->TracerValeur("ReferenceNulle", ReferenceNulle ? "-1" : "0");
  s += traceur->TracerValeur("RegleSuppressionReference", RegleSuppressionEnChaine(RegleSuppressionReference));
  if (InfosAcces) s += traceur->TracerValeur("InfosAcces", InfosAcces->TexteTrace());
  return s;
}

TListeChampsPublies::~TListeChampsPublies() {
  if (possede_)
    for (TChampPublie* c : elements_) delete c;
}

// The caller takes over the extracted descriptions, since the list's destructor no longer sees
// them. With 5 columns and depuis at 3, columns 3 and 4 are returned and 0 to 2 stay; a depuis at
// or past the count returns nothing.
std::vector<TChampPublie*> TListeChampsPublies::Extraire(std::int32_t depuis) {
  std::vector<TChampPublie*> r;
  if (depuis < Count()) {
    r.assign(elements_.begin() + depuis, elements_.end());
    elements_.resize(std::size_t(depuis));
  }
  return r;
}

TListeChampsPublies* TListeChampsPublies::DeLaClasse(const TClass& classe, bool propresSeulement) {
  auto* liste = new TListeChampsPublies(true);
  if (propresSeulement) {
    for (const TInfoPropriete& p : classe.ProprietesPropres()) liste->Add(TChampPublie::CreerDepuisInfo(&classe, p));
    return liste;
  }
  // Inherited columns first, each described as its declaring class sees it.
  std::vector<const TClass*> lignee;
  // Inserting at the front puts the root class first, so an inherited column keeps the same
  // position in every subclass and new columns follow it.
  for (const TClass* c = &classe; c; c = c->ClassParent()) lignee.insert(lignee.begin(), c);
  for (const TClass* c : lignee)
    for (const TInfoPropriete& p : c->ProprietesPropres()) liste->Add(TChampPublie::CreerDepuisInfo(c, p));
  return liste;
}

// ---------------------------------------------------------------------------
const TClass& TCustomChamp::Classe() {
  // No factory is given, because the class has pure virtual methods and cannot be instantiated by
  // itself.
  static const TClass classe("TCustomChamp", &TObjetAbonnant::Classe(), nullptr,
                             {VR_INTERFACE(TCustomChamp, ITracable), VR_INTERFACE(TCustomChamp, ISauvegardeXML)});
  return classe;
}

void TLibererInfosAccesPourChamp::operator()(TInfosAccesPourChamp* etat) const { delete etat; }

TCustomChamp::~TCustomChamp() = default;

// Needs table_ and numero_ to be set already, as the path is looked up by record class and column
// position. Any earlier state is dropped first, so a field without a path ends as a plain one. The
// row list is made in both cases.
void TCustomChamp::PreparerInfosAcces() {
  infosAccesPourChamp_.reset();
  if (table_ && table_->ClasseArticle())
    if (TInfosAcces* chemin = TReferentiel::InfosAcces(*table_->ClasseArticle(), numero_))
      infosAccesPourChamp_.reset(new TInfosAccesPourChamp(chemin));
  lignesCalculees_ = std::make_unique<TArrayOfInteger>(32, true, false, false);
  lignesCalculees_->SetAvecDoublons(false);
  lignesCalculees_->SetToujoursTrie(true);
}

void TCustomChamp::Initialiser(const String& nom, TCustomTable* table, std::int32_t, std::int32_t, bool) {
  nom_ = nom;
  table_ = table;
  // The position is the number of fields the table has now, so the field must be initialised
  // before the table counts it: with 3 fields present, it becomes number 3, counted from 0.
  numero_ = table ? table->NombreChamps() : 0;
  // A transient table's field gets -2, and NotifierChangement sends only for numbers above 0, so
  // changes to transient copies stay silent.
  eventId_ = (table && table->EstTransitoire()) ? -2 : TObjetAbonnant::NouvelEventId();
  PreparerInfosAcces();
}

bool TCustomChamp::InfosAccesInvalides() const {
  if (!infosAccesPourChamp_) return false;
  // Tables may have joined or left the base since the last call, so the state catches up before
  // its flag is read.
  infosAccesPourChamp_->SuivreTablesDeLaBase();
  return infosAccesPourChamp_->Invalide;
}

std::uint32_t TCustomChamp::ChangementsInfosAcces() const {
  if (!infosAccesPourChamp_) return 0;
  infosAccesPourChamp_->SuivreTablesDeLaBase();
  return infosAccesPourChamp_->Changements;
}

bool TCustomChamp::NonListe(std::int32_t ligne) const {
  return !lignesCalculees_ || !lignesCalculees_->Contient(ligne);
}

// The row is both input and output: it changes only when the answer is another field. If transient
// row 0 stands for row 7 of a table, ligne becomes 7 and that table's field at the same position
// is returned. Without an origin, with an origin in this same table, or when the origin has too
// few columns, this field and the row are kept.
TCustomChamp* TCustomChamp::ChampDuCache(std::int32_t& ligne) const {
  auto* moi = const_cast<TCustomChamp*>(this);
  if (!table_ || !table_->EstTransitoire()) return moi;
  TypeReferenceArticle origine = kReferenceNulle;
  table_->Reference(ligne, origine);
  if (!origine.Table || origine.Table == table_ || numero_ >= origine.Table->NombreChamps()) return moi;
  ligne = origine.IndiceArticle;
  return origine.Table->Champ(numero_);
}

void TCustomChamp::NoterLigneCalculee(std::int32_t ligne) {
  if (lignesCalculees_) lignesCalculees_->Ajouter(ligne);
}

void TCustomChamp::OublierLigneCalculeeDerivee(std::int32_t ligne) {
  // A row freed or reserved again must not answer the value cached for the
  // record it held before.
  if (lignesCalculees_) lignesCalculees_->Retirer(ligne);
}

TArrayOfReferenceArticle* TCustomChamp::ArticlesAtteints(TInfosAccesPourChamp* etat,
                                                          const TypeReferenceArticle& depart) {
  return etat->ArticlesAtteints(depart);
}

// An absent or empty path gives kMaxInt, which ChampDeReference rejects as out of range, so the
// two can be chained without a test between them.
std::int32_t TCustomChamp::DernierNumeroChamp(TInfosAccesPourChamp* etat) {
  TInfosAcces* chemin = etat ? etat->InfosAcces : nullptr;
  if (!chemin || chemin->NombreElements() == 0) return kMaxInt;
  return chemin->GetElement(chemin->NombreElements() - 1).NumeroChamp;
}

TCustomChamp* TCustomChamp::ChampDeReference(const TypeReferenceArticle& reference, std::int32_t numeroChamp) {
  if (!reference.Table || numeroChamp < 0 || numeroChamp >= reference.Table->NombreChamps()) return nullptr;
  return reference.Table->Champ(numeroChamp);
}

TCustomChamp* TCustomChamp::Creer(const TClass& classe, const String& nom, TCustomTable* table,
                                  std::int32_t elementsParPage, bool libererElements) {
  TObject* o = classe.CreerVierge();
  auto* champ = dynamic_cast<TCustomChamp*>(o);
  // An object of another class is freed here rather than leaked; callers must be ready for null.
  if (!champ) {
    delete o;
    return nullptr;
  }
  champ->Initialiser(nom, table, elementsParPage, 0, libererElements);
  return champ;
}

String TCustomChamp::NomType() const {
  std::vector<String> noms = NomsTypes();
  return noms.empty() ? String() : noms.front();
}

// Copies the name and position but no values. The table comes from the parameter, never from the
// source; without a parameter the field has no table, hence no path. The event number is not
// shared with the source, so listeners of one are not called for the other, and the path state is
// rebuilt once the table is known.
void TCustomChamp::Assigner(TCustomChamp* source, TParametreAssignationChamp* parametre) {
  nom_ = source->nom_;
  numero_ = source->numero_;
  table_ = parametre ? parametre->TableDestination : nullptr;
  eventId_ = (table_ && table_->EstTransitoire()) ? -2 : TObjetAbonnant::NouvelEventId();
  PreparerInfosAcces();
}

void TCustomChamp::Reference(std::int32_t, TypeReferenceArticle& reference) const { reference = kReferenceNulle; }

String TCustomChamp::Tracer(bool detail, TCustomTraceur* traceur) { return TracerBloc(this, this, detail, traceur); }

String TCustomChamp::TexteTrace() { return traceActive_ ? Tracer(true, nullptr) : String(); }

void TCustomChamp::EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) {
  sortie = parent.AjouterEnfant("champ");
  sortie.DefinirAttribut("nom", nom_);
  if (mode != 2) sortie.DefinirAttribut("type", NomType());
}

// ---------------------------------------------------------------------------
namespace {
// Returns the pointer by reference so that callers can create or clear the registry. Being local
// to the function, it is usable whatever order the modules start in.
TArrayOfTypeNomTypeEtClasseChamp*& Registre() {
  static TArrayOfTypeNomTypeEtClasseChamp* registre = nullptr;
  return registre;
}
}  // namespace

// The type names come from a virtual method, so a temporary blank field is made to ask for them,
// then freed. A class that is not a field is ignored. One class may register several names, all
// upper-cased.
void EnregistrerClasseChamp(const TClass& classe) {
  auto*& registre = Registre();
  if (!registre) {
    registre = new TArrayOfTypeNomTypeEtClasseChamp(32, true, false, false);
    registre->SetToujoursTrie(true);
    registre->SetAvecDoublons(false);
  }
  std::unique_ptr<TObject> prototype(classe.CreerVierge());
  auto* champ = dynamic_cast<TCustomChamp*>(prototype.get());
  if (!champ) return;
  for (const String& nom : champ->NomsTypes()) registre->Ajouter({UpperCaseAscii(nom), &classe});
}

const TClass* ClasseChampDuType(const String& nomType) {
  auto* registre = Registre();
  if (!registre) return nullptr;
  std::int32_t position = -1;
  // The search key has a null class, so the registry's ordering must depend on the name alone.
  // Upper-casing here matches the registration, which makes the lookup insensitive to ASCII case.
  if (!registre->Chercher({UpperCaseAscii(nomType), nullptr}, position)) return nullptr;
  return registre->GetElement(position).Classe;
}

void FinaliserRegistreChamps() {
  delete Registre();
  // Clearing the pointer makes later lookups answer null, and a later registration builds a new
  // registry instead of using the freed one.
  Registre() = nullptr;
}
