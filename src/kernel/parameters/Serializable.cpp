/*
 * Keeps an object's state in a list of typed parameters, built lazily for its class, and uses that
 * one list for indexed access, serialising and tracing. The indexed accessors pass through
 * ParametreDe, which fetches the list from Parametres and checks the parameter's type. Ecrire and
 * Lire handle the base part, the temporary flag and the list, in that order. The temporary flag
 * goes together with an entry in the collector, which the destructor withdraws so that no dead
 * pointer stays there.
 */
#include "kernel/parameters/Serializable.h"

#include "kernel/traces/BlocTrace.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"
#include "kernel/parameters/Parametres.h"

VR_CLASSE_IMPL(TSerializable, VR_INTERFACE(TSerializable, ITemporaire), VR_INTERFACE(TSerializable, ITracable))

TSerializable::TSerializable(bool temporaire, IInterface* controleur) : TCustomSerializable(controleur) {
  // In a constructor this call reaches TSerializable's own version, and the object is handed to
  // the collector before any derived constructor has run.
  if (temporaire) RendreTemporaire();
}

TSerializable::~TSerializable() {
  if (Temporaire) TSingletonRamasseMiettes::RetirerSiDemarre(this);
}

TListeParametresPublies* TSerializable::CreerParametres() const {
  // ClassType decides which properties are listed, so a call made during a base constructor gives
  // that base's list. The caller owns the result.
  return new TListeParametresPublies(&ClassType(), nullptr);
}

// A rebuild destroys the former list, so a reference obtained in a base constructor must not be
// kept.
TListeParametresPublies& TSerializable::Parametres() {
  const TClass& classe = ClassType();
  if (!parametres_) {
    parametres_.reset(CreerParametres());
    classeListe_ = &classe;
  } else if (classeListe_ && classeListe_ != &classe) {
    // Made during a base class's construction: remade for the final class,
    // keeping the values already set.
    std::unique_ptr<TListeParametresPublies> liste(CreerParametres());
    // Values are carried over by position: with 3 old and 5 new parameters, 0 to 2 are candidates,
    // while 3 and 4 keep what CreerParametres gave them.
    const std::int32_t n = std::min(liste->NombreElements(), parametres_->NombreElements());
    for (std::int32_t i = 0; i < n; ++i) {
      TCustomParametre* ancien = parametres_->Parametre(i);
      TCustomParametre* nouveau = liste->Parametre(i);
      if (ancien && nouveau && &ancien->ClassType() == &nouveau->ClassType()) nouveau->Affecter(ancien);
    }
    parametres_ = std::move(liste);
    classeListe_ = &classe;
  }
  return *parametres_;
}

void TSerializable::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Ecrire(formatter, mode);
  formatter.EcrireBooleen(Temporaire);
  // Parametres() rather than parametres_, so that a list not made yet is built and written too.
  formatter.EcrireObjet(&Parametres(), mode);
}

void TSerializable::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Lire(formatter, mode);
  bool temporaire = false;
  formatter.LireBooleen(temporaire);
  // Temporary on the sending side, temporary again on the reading thread.
  if (temporaire) RendreTemporaire();
  // The reader builds nothing but a parameter list here.
  std::unique_ptr<TObject> liste(formatter.LireObjet(TListeParametresPublies::Classe()));
  // When no list is read, the object keeps the one it has.
  if (!liste) return;
  parametres_.reset(static_cast<TListeParametresPublies*>(liste.release()));
  // A null class switches off the rebuild in Parametres, so the list just read stays as it came.
  classeListe_ = nullptr;
}

void TSerializable::RendreTemporaire() {
  TSingletonRamasseMiettes::Ajouter(this);
  Temporaire = true;
}

void TSerializable::RendrePermanent() {
  TSingletonRamasseMiettes::Retirer(this);
  Temporaire = false;
}

// Answers from the collector's list, whereas the destructor and Ecrire go by the flag.
bool TSerializable::EstTemporaire() { return TSingletonRamasseMiettes::IndiceDe(this) >= 0; }

TCustomTracable& TSerializable::Trace() {
  if (!trace_) trace_ = std::make_unique<TCustomTracable>(static_cast<ITracable*>(this));
  return *trace_;
}

bool TSerializable::GetTraceActive() { return Trace().GetTraceActive(); }
void TSerializable::SetTraceActive(bool active) { Trace().SetTraceActive(active); }
String TSerializable::TracerProprietes(TCustomTraceur*) { return String(); }

String TSerializable::TracerContenu(bool detail, TCustomTraceur* traceur) {
  if (!GetTraceActive()) return String();
  String texte;
  TListeParametresPublies& liste = Parametres();
  for (std::int32_t i = 0; i < liste.NombreElements(); ++i)
    if (TCustomParametre* parametre = liste.Parametre(i)) texte += parametre->Tracer(detail, traceur);
  return texte;
}

String TSerializable::Tracer(bool detail, TCustomTraceur* traceur) {
  if (!GetTraceActive()) return String();
  return TracerBloc(this, this, detail, traceur);
}

String TSerializable::TexteTrace() { return GetTraceActive() ? Tracer(false, nullptr) : String(); }

template <class P>
P& TSerializable::ParametreDe(std::int32_t indice) {
  // A null parameter makes the cast null and so raises the same EInvalidCast as one of another
  // type, such as a string parameter asked for as an integer.
  TCustomParametre* parametre = Parametres().Parametre(indice);
  auto* type = dynamic_cast<P*>(parametre);
  if (!type) throw EInvalidCast("Transtypage de classe incorrect");
  return *type;
}

std::int32_t TSerializable::GetParametreEntier(std::int32_t i) { return ParametreDe<TParametreInteger>(i).GetValeur(); }
void TSerializable::SetParametreEntier(std::int32_t i, std::int32_t v) { ParametreDe<TParametreInteger>(i).SetValeur(v); }
String TSerializable::GetParametreChaine(std::int32_t i) { return ParametreDe<TParametreString>(i).GetValeur(); }
void TSerializable::SetParametreChaine(std::int32_t i, const String& v) { ParametreDe<TParametreString>(i).SetValeur(v); }
TObject* TSerializable::GetParametreObjet(std::int32_t i) { return ParametreDe<TParametreObject>(i).GetValeur(); }
void TSerializable::SetParametreObjet(std::int32_t i, TObject* v) { ParametreDe<TParametreObject>(i).SetValeur(v); }

TInfoPropriete ProprieteEntier(const String& nom, std::int32_t indice, const String& nomType) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = nomType;
  p.Genre = TTypeKind::tkInteger;
  p.Index = indice;
  return p;
}

TInfoPropriete ProprieteChaine(const String& nom, std::int32_t indice, bool secrete) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = "string";
  p.Genre = TTypeKind::tkLString;
  p.Index = indice;
  p.Secrete = secrete;
  return p;
}

TInfoPropriete ProprieteObjet(const String& nom, std::int32_t indice, const TClass& classe) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = classe.ClassName();
  p.Genre = TTypeKind::tkClass;
  // Only the address is kept, so the class descriptor must outlive the description.
  p.ClasseDeclaree = &classe;
  p.Index = indice;
  return p;
}

void InitialiserSerializable() { EnregistrerClasse(TSerializable::Classe()); }
