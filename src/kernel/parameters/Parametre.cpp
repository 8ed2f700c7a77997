/*
 * Holds the table from type name to parameter class, and the part common to typed parameters:
 * name, element index, temporary state and tracing. Classes enter the table through
 * EnregistrerClasse; a class found by ClasseDuType can then be passed to CreerDeClasse to make a
 * named instance. The Temporaire flag and the collector change together in RendreTemporaire and
 * RendrePermanent, and the destructor relies on that.
 */
#include "kernel/parameters/Parametre.h"

#include <memory>

#include "kernel/traces/BlocTrace.h"
#include "kernel/services/RamasseMiettes.h"
#include "kernel/containers/Associations.h"

VR_CLASSE_IMPL(TAssociationNomClasse)
VR_CLASSE_IMPL(TCustomParametre, VR_INTERFACE(TCustomParametre, ITemporaire),
               VR_INTERFACE(TCustomParametre, ITracable))

// ---------------------------------------------------------------------------
namespace {
// Null until the first Associer and again after Finaliser; Valeur then finds nothing.
std::unique_ptr<TAssociationStringClass> g_parametres;
}

void TAssociationNomClasse::Associer(const String& nomType, const TClass& classe) {
  if (!g_parametres) {
    g_parametres = std::make_unique<TAssociationStringClass>(false, false);
    // Registered along with the table's creation, so that Finaliser is called for a table that
    // exists.
    TClasseFinalisable::Enregistrer<TAssociationNomClasse>();
  }
  // "LongInt" is stored as "LONGINT", the spelling a lookup must use.
  g_parametres->Associer(UpperCaseAscii(nomType), &classe);
}

const TClass* TAssociationNomClasse::Valeur(const String& nomType) {
  return g_parametres ? g_parametres->Valeur(nomType) : nullptr;
}

void TAssociationNomClasse::Finaliser() { g_parametres.reset(); }

// ---------------------------------------------------------------------------
TCustomParametre::TCustomParametre(const String& nom, bool temporaire) : Nom(nom) {
  // In a constructor the call stays at this class's version, even if a derived class overrides it.
  if (temporaire) RendreTemporaire();
}

TCustomParametre::~TCustomParametre() {
  if (Temporaire) TSingletonRamasseMiettes::RetirerSiDemarre(this);
}

TCustomParametre* TCustomParametre::CreerDeClasse(const TClass& classe, const String& nom, bool temporaire) {
  // This check is what makes the static_cast below valid.
  if (!classe.InheritsFrom(Classe())) return nullptr;
  auto* parametre = static_cast<TCustomParametre*>(classe.CreerVierge());
  if (!parametre) return nullptr;
  // A blank instance has not been through the naming constructor, so its name and temporary state
  // are set here.
  parametre->Nom = nom;
  if (temporaire) parametre->RendreTemporaire();
  return parametre;
}

void TCustomParametre::EnregistrerClasse(const TClass& classe, const String& nomType) {
  TAssociationNomClasse::Associer(nomType, classe);
}

const TClass* TCustomParametre::ClasseDuType(const String& nomType) { return TAssociationNomClasse::Valeur(nomType); }

// The element index, the temporary state and Secret stay those of the target; a null source
// changes nothing here.
void TCustomParametre::Affecter(TCustomParametre* source) {
  if (source) Nom = source->Nom;
}

// Lire must read these fields in the same order; a typed parameter's value follows them.
void TCustomParametre::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Ecrire(formatter, mode);
  formatter.EcrireString(Nom);
  formatter.EcrireInteger(IndiceElement);
  formatter.EcrireBooleen(Temporaire);
}

void TCustomParametre::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Lire(formatter, mode);
  formatter.LireString(Nom);
  formatter.LireInteger(IndiceElement);
  // Read into a local because setting the field alone would not enter the collector. A false value
  // leaves the present state as it is.
  bool temporaire = false;
  formatter.LireBooleen(temporaire);
  if (temporaire) RendreTemporaire();
}

void TCustomParametre::RendreTemporaire() {
  TSingletonRamasseMiettes::Ajouter(this);
  Temporaire = true;
}

void TCustomParametre::RendrePermanent() {
  TSingletonRamasseMiettes::Retirer(this);
  Temporaire = false;
}

// Asks the collector itself, not the Temporaire flag.
bool TCustomParametre::EstTemporaire() { return TSingletonRamasseMiettes::IndiceDe(this) >= 0; }

TCustomTracable& TCustomParametre::Trace() {
  if (!trace_) trace_ = std::make_unique<TCustomTracable>(static_cast<ITracable*>(this));
  return *trace_;
}

bool TCustomParametre::GetTraceActive() { return Trace().GetTraceActive(); }
void TCustomParametre::SetTraceActive(bool active) { Trace().SetTraceActive(active); }
String TCustomParametre::TracerProprietes(TCustomTraceur*) { return String(); }
// Empty by default; the typed parameters show their value through TracerProprietes.
String TCustomParametre::TracerContenu(bool, TCustomTraceur*) { return String(); }

String TCustomParametre::Tracer(bool detail, TCustomTraceur* traceur) {
  if (!GetTraceActive()) return String();
  return TracerBloc(this, this, detail, traceur);
}

String TCustomParametre::TexteTrace() { return GetTraceActive() ? Tracer(false, nullptr) : String(); }

