/*
 * Turns the property table of a class into a list of description objects, and can give each
 * description a parameter that holds a value of the property's type. Construire walks the table
 * and goes through CreerDepuisInfo and Creer, which make a blank instance and let the virtual
 * Initialiser fill it, so one loop serves both plain and parameter lists. Lire reads fields in the
 * order Ecrire writes them, base class first, with classes travelling by name;
 * InitialiserProprietesPubliees registers the classes defined here and has to run before a stream
 * names them.
 */
#include "kernel/parameters/ProprietePubliee.h"

#include "kernel/traces/BlocTrace.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

VR_CLASSE_IMPL(TProprietePubliee, VR_INTERFACE(TProprietePubliee, ITracable))
VR_CLASSE_IMPL(TListeProprietesPubliees)
VR_CLASSE_IMPL(TParametrePublie)
VR_CLASSE_IMPL(TListeParametresPublies)

namespace {

// Indexed by the genre's number, so the order of the names matters: 7 gives "tkClass", 17 gives
// "tkDynArray", and 18 is already out of range.
const char* const kGenres[] = {"tkUnknown", "tkInteger", "tkChar",      "tkEnumeration", "tkFloat",
                               "tkString",  "tkSet",     "tkClass",     "tkMethod",      "tkWChar",
                               "tkLString", "tkWString", "tkVariant",   "tkArray",       "tkRecord",
                               "tkInterface", "tkInt64", "tkDynArray"};

constexpr std::uint8_t kGenreClasse = std::uint8_t(TTypeKind::tkClass);

String NomDeClasse(const TClass* classe) { return classe ? classe->ClassName() : String(); }

}  // namespace

String GenreProprieteEnChaine(std::uint8_t genre) {
  return genre < std::size(kGenres) ? String(kGenres[genre]) : String("Inconnu");
}

// ---------------------------------------------------------------------------
TProprietePubliee::TProprietePubliee(const TClass* classeProprietaire, const String& libelle,
                                     const String& nomDuType, std::uint8_t genre, const TClass* classe,
                                     bool stocke) {
  TProprietePubliee::Initialiser(classeProprietaire, libelle, nomDuType, genre, classe, stocke, false);
}

TProprietePubliee::~TProprietePubliee() = default;

void TProprietePubliee::Initialiser(const TClass* classeProprietaire, const String& libelle,
                                    const String& nomDuType, std::uint8_t genre, const TClass* classe,
                                    bool stocke, bool secrete) {
  ClasseProprietaire = classeProprietaire;
  Libelle = libelle;
  // Upper-cased here once, so "String" and "string" both become "STRING" before TParametrePublie
  // looks up a parameter class by this name.
  NomDuType = UpperCaseAscii(nomDuType);
  Genre = genre;
  ClasseDeclaree = classe;
  Stocke = stocke;
  Secrete = secrete;
}

TProprietePubliee* TProprietePubliee::Creer(const TClass& classeElement, const TClass* classeProprietaire,
                                            const String& libelle, const String& nomDuType, std::uint8_t genre,
                                            const TClass* classe, bool stocke, bool secrete) {
  // A class that is not a description is replaced by TProprietePubliee itself, because the
  // static_cast below is valid only for that class and its descendants.
  const TClass& c = classeElement.InheritsFrom(Classe()) ? classeElement : Classe();
  // Held by a smart pointer while Initialiser runs, so an exception there frees the half-made
  // object. The caller then receives a plain pointer and must see to its release.
  std::unique_ptr<TObject> objet(c.CreerVierge());
  auto* description = static_cast<TProprietePubliee*>(objet.get());
  description->Initialiser(classeProprietaire, libelle, nomDuType, genre, classe, stocke, secrete);
  objet.release();
  description->AfterConstruction();
  return description;
}

TProprietePubliee* TProprietePubliee::CreerDepuisInfo(const TClass& classeElement, const TClass* classeProprietaire,
                                                      const TInfoPropriete& info) {
  const std::uint8_t genre = std::uint8_t(info.Genre);
  // A class-valued property whose table entry gives no class also falls back to TObject, so the
  // class passed on is never null.
  const TClass* classe = genre == kGenreClasse && info.ClasseDeclaree ? info.ClasseDeclaree : &TObject::Classe();
  return Creer(classeElement, classeProprietaire, info.Nom, info.NomType, genre, classe, info.Stockee, info.Secrete);
}

void TProprietePubliee::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Ecrire(formatter, mode);
  formatter.EcrireString(NomDeClasse(ClasseProprietaire));
  formatter.EcrireString(Libelle);
  formatter.EcrireString(NomDuType);
  formatter.EcrireInteger(Genre);
  // Written for the class genre only. Lire makes the same test on the genre it has just read, so
  // changing one condition without the other would shift the fields that follow.
  if (Genre == kGenreClasse) formatter.EcrireString(NomDeClasse(ClasseDeclaree));
}

void TProprietePubliee::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Lire(formatter, mode);
  String nom;
  formatter.LireString(nom);
  ClasseProprietaire = TGestionnaireNomsDeClasse::TrouverClasse(nom);
  formatter.LireString(Libelle);
  formatter.LireString(NomDuType);
  std::int32_t genre = 0;
  formatter.LireInteger(genre);
  Genre = std::uint8_t(genre);
  if (Genre == kGenreClasse) {
    String nomClasse;
    formatter.LireString(nomClasse);
    // For "TObject" there is no lookup and ClasseDeclaree keeps the value it had, which is null on
    // a freshly made blank instance.
    if (nomClasse != "TObject") ClasseDeclaree = TGestionnaireNomsDeClasse::TrouverClasse(nomClasse);
  }
}

TCustomTracable& TProprietePubliee::Trace() {
  if (!trace_) trace_ = std::make_unique<TCustomTracable>(static_cast<ITracable*>(this));
  return *trace_;
}

bool TProprietePubliee::GetTraceActive() { return Trace().GetTraceActive(); }
void TProprietePubliee::SetTraceActive(bool active) { Trace().SetTraceActive(active); }

String TProprietePubliee::TracerProprietes(TCustomTraceur* traceur) {
  TCustomTraceur& t = traceur ? *traceur : *TraceurParDefaut();
  String texte = t.TracerValeur("Libelle", Libelle);
  texte += t.TracerValeur("NomDuType", NomDuType);
  texte += t.TracerValeur("Type", GenreProprieteEnChaine(Genre));
  if (Genre == kGenreClasse) texte += t.TracerValeur("Classe", NomDeClasse(ClasseDeclaree));
  return texte;
}

String TProprietePubliee::TracerContenu(bool, TCustomTraceur*) { return String(); }

String TProprietePubliee::Tracer(bool detail, TCustomTraceur* traceur) {
  if (!GetTraceActive()) return String();
  return TracerBloc(this, this, detail, traceur);
}

String TProprietePubliee::TexteTrace() { return GetTraceActive() ? Tracer(false, nullptr) : String(); }

String TProprietePubliee::TexteTrace(TProprietePubliee* description) {
  return description ? description->TexteTrace() : String("NULL");
}

// ---------------------------------------------------------------------------
TListeProprietesPubliees::TListeProprietesPubliees(bool libererElements)
    : TArrayOfTObject(32, true, libererElements, false) {}

TListeProprietesPubliees::TListeProprietesPubliees(const TClass* classe, const TClass* classeElement)
    : TListeProprietesPubliees(false) {
  Construire(classe, classeElement ? *classeElement : TProprietePubliee::Classe());
}

void TListeProprietesPubliees::Construire(const TClass* classe, const TClass& classeElement) {
  ClasseElement = &classeElement;
  ClasseDecrite = classe;
  if (!classe) return;
  // Position of the next entry. If the first property has index 2, two blanks fill positions 0 and
  // 1 and it lands at 2; a following property without an index takes 3. An index at or below p
  // adds no blank, and the property goes to p whatever its index.
  std::int32_t p = 0;
  for (const TInfoPropriete* info : classe->Proprietes()) {
    // An index specifier beyond the next position leaves blank entries, so that
    // positions follow the indexes.
    while (info->AIndex() && p < info->Index) {
      // Blanks are real descriptions of genre 0, not nulls, so a position in a freshly built list
      // leads to an object even where the class has no property.
      Ajouter(TProprietePubliee::Creer(classeElement, classe, String(), String(), 0, &TObject::Classe(), false));
      ++p;
    }
    Ajouter(TProprietePubliee::CreerDepuisInfo(classeElement, classe, *info));
    ++p;
  }
}

void TListeProprietesPubliees::LibererElementsLus() {
  const bool liberer = LibererElements();
  // With the option off, removing an element leaves it alive, so the delete below is the only one.
  // The earlier setting is put back at the end.
  SetLibererElements(false);
  while (NombreElements() > 0) {
    TObject* element = GetElement(NombreElements() - 1);
    SupprimerPosition(NombreElements() - 1, false);
    delete element;
  }
  SetLibererElements(liberer);
}

TProprietePubliee* TListeProprietesPubliees::Propriete(std::int32_t position) const {
  // The cast is unchecked: it relies on Construire and Lire letting in only descriptions. A null
  // entry, which Lire accepts, comes out as null.
  return static_cast<TProprietePubliee*>(GetElement(position));
}

void TListeProprietesPubliees::Ecrire(IFormatter& formatter, const TClass* mode) {
  TArrayOfTObject::Ecrire(formatter, mode);
  formatter.EcrireString(NomDeClasse(ClasseDecrite));
  formatter.EcrireString(NomDeClasse(ClasseElement));
}

void TListeProprietesPubliees::Lire(IFormatter& formatter, const TClass* mode) {
  TArrayOfTObject::Lire(formatter, mode);
  // Whoever reads the list takes each element for a description.
  for (std::int32_t i = 0; i < NombreElements(); ++i) {
    TObject* element = GetElement(i);
    if (!element || element->InheritsFrom(TProprietePubliee::Classe())) continue;
    // Copied now because LibererElementsLus deletes the element, and the message below still needs
    // its class name.
    const String nom = element->ClassName();
    LibererElementsLus();
    throw EClasseInconnue("Classe refusée : '"_cp + nom + "' n'est pas une description"_cp);
  }
  String nom;
  formatter.LireString(nom);
  ClasseDecrite = TGestionnaireNomsDeClasse::TrouverClasse(nom);
  formatter.LireString(nom);
  ClasseElement = TGestionnaireNomsDeClasse::TrouverClasse(nom);
}

// ---------------------------------------------------------------------------
TParametrePublie::TParametrePublie(const TClass* classeProprietaire, const String& libelle,
                                   const String& nomDuType, std::uint8_t genre, const TClass* classe, bool stocke,
                                   bool secrete)
    : TProprietePubliee(TVierge{}) {
  TParametrePublie::Initialiser(classeProprietaire, libelle, nomDuType, genre, classe, stocke, secrete);
}

void TParametrePublie::Initialiser(const TClass* classeProprietaire, const String& libelle,
                                   const String& nomDuType, std::uint8_t genre, const TClass* classe, bool stocke,
                                   bool secrete) {
  // Must come first: the lookup and the creation below read NomDuType, Libelle and Secrete as the
  // base has just set them.
  TProprietePubliee::Initialiser(classeProprietaire, libelle, nomDuType, genre, classe, stocke, secrete);
  // A type with no parameter class leaves this null, so callers of Parametre() have to expect a
  // null.
  parametre_.reset();
  if (const TClass* classeParametre = TCustomParametre::ClasseDuType(NomDuType)) {
    parametre_.reset(TCustomParametre::CreerDeClasse(*classeParametre, Libelle, false));
    if (parametre_) parametre_->Secret = Secrete;
  }
}

void TParametrePublie::Ecrire(IFormatter& formatter, const TClass* mode) {
  TProprietePubliee::Ecrire(formatter, mode);
  // Written even when there is no parameter, as a null object, so that Lire can read exactly one
  // object here.
  formatter.EcrireObjet(parametre_.get(), mode);
}

void TParametrePublie::Lire(IFormatter& formatter, const TClass* mode) {
  TProprietePubliee::Lire(formatter, mode);
  // The reader builds nothing but a parameter here.
  std::unique_ptr<TCustomParametre> parametre(
      static_cast<TCustomParametre*>(formatter.LireObjet(TCustomParametre::Classe())));
  // The stream may have marked it temporary: the description owns it, so the
  // collector must not free it too.
  if (parametre && parametre->Temporaire) parametre->RendrePermanent();
  // Replaced last, so if reading the object throws, the earlier parameter is still in place.
  parametre_ = std::move(parametre);
}

String TParametrePublie::TracerProprietes(TCustomTraceur* traceur) {
  TCustomTraceur& t = traceur ? *traceur : *TraceurParDefaut();
  String texte = TProprietePubliee::TracerProprietes(&t);
  return texte + t.TracerValeur("Parametre", parametre_ ? parametre_->TexteTrace() : String("NIL"));
}

// ---------------------------------------------------------------------------
TListeParametresPublies::TListeParametresPublies(TVierge v) : TListeProprietesPubliees(v) {}

TListeParametresPublies::TListeParametresPublies(const TClass* classe, const TClass* classeElement)
    : TListeProprietesPubliees(false) {
  // Calls Construire itself rather than using the public base constructor, whose default element
  // class would give descriptions without parameters.
  Construire(classe, classeElement ? *classeElement : TParametrePublie::Classe());
}

TListeParametresPublies::~TListeParametresPublies() {
  // The list frees its descriptions itself, whatever option a stream gave the array.
  SetLibererElements(false);
  // Runs before the base destructors, which then find an empty array and have nothing to free
  // again.
  while (NombreElements() > 0) {
    TObject* description = GetElement(NombreElements() - 1);
    SupprimerPosition(NombreElements() - 1, false);
    delete description;
  }
}

TCustomParametre* TListeParametresPublies::Parametre(std::int32_t position) const {
  // The element class is the caller's choice and may be a plain TProprietePubliee, hence the
  // checked cast. The returned parameter still belongs to its description.
  auto* description = dynamic_cast<TParametrePublie*>(Propriete(position));
  return description ? description->Parametre() : nullptr;
}

// ---------------------------------------------------------------------------
void InitialiserProprietesPubliees() {
  EnregistrerClasse(TProprietePubliee::Classe());
  EnregistrerClasse(TListeProprietesPubliees::Classe());
  EnregistrerClasse(TParametrePublie::Classe());
  EnregistrerClasse(TListeParametresPublies::Classe());
}
