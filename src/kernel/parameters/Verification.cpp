/*
 * Runs a verification pass through trees of objects and gathers the errors into one result. A
 * container hands its children a new TOptionsVerification holding just the options it shares with
 * its caller, then calls TraiterErreurs if errors came back. The service does the same for the
 * verifiables in its list and publishes the gathered errors through EvenementVerification. Text
 * helpers turn the enumerations and sets into names. InitialiserVerification has to run before a
 * pass can publish, as it obtains the event number.
 */
#include "kernel/parameters/Verification.h"
#include "kernel/values/TexteEnsemble.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TOptionsVerification)
VR_CLASSE_IMPL(TCustomVerifiable, VR_INTERFACE(TCustomVerifiable, ITracable),
               VR_INTERFACE(TCustomVerifiable, IVerifiable))
VR_CLASSE_IMPL(TChaineVerification)
VR_CLASSE_IMPL(TChaineType)
VR_CLASSE_IMPL(TStockageVerifiablesParThread)
VR_CLASSE_IMPL(TServiceVerifiables, VR_INTERFACE(TServiceVerifiables, IVerifiable))
VR_CLASSE_IMPL(TSingletonVerifiables)

TypeEventId EvenementVerification = 0;

namespace {

const char* const kContexteConteneur = "TCustomVerifiable.Verifier";
const char* const kContexteService = "TServiceVerifiables.Verifier";

// The error a step answered, gathered under the pass's result.
void Rassembler(TErreur* erreur, TErreur*& resultat, const char* contexte) {
  // AjouterDans takes a reference to a TResultat pointer, to which a TErreur pointer cannot bind;
  // the local r carries the value in and back out.
  TResultat* r = resultat;
  TErreur::AjouterDans(erreur, r, contexte);
  resultat = static_cast<TErreur*>(r);
}

String Nom(std::int32_t valeur, std::initializer_list<const char*> noms) {
  // Guards the index: with two names, 0 and 1 are looked up while -1 and 2 give "Inconnu".
  if (valeur < 0 || valeur >= std::int32_t(noms.size())) return "Inconnu";
  return noms.begin()[valeur];
}

}  // namespace

// ---------------------------------------------------------------------------
TCustomVerifiable::~TCustomVerifiable() = default;

std::int32_t TCustomVerifiable::Ajouter(TObject* fils) { return fils ? Add(fils) : -1; }

void TCustomVerifiable::TraiterErreurs(TOptionsVerification*, TErreur*) {}

void TCustomVerifiable::SetVerificationActive(bool active) {
  if (active == VerificationActive) return;
  // The field changes before the callback, so the handler reads the new state. Setting the public
  // field directly raises no callback.
  VerificationActive = active;
  if (SurChangementVerification) SurChangementVerification(this);
}

void TCustomVerifiable::AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification options) {
  // The mask keeps the index at 0 or 1, matching the two entries of Options. The walk below takes
  // a copy of the children, as a call could change the list.
  Options[genre & 1] = TypeOptionsVerification(Options[genre & 1] | options);
  for (TObject* fils : std::vector<TObject*>(Elements()))
    if (IVerifiable* v = Supports<IVerifiable>(fils)) v->AjouterOptions(genre, options);
}

void TCustomVerifiable::RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification options) {
  // Only the given bits go: 0x0F without OV_AvecTrace (0x04) leaves 0x0B.
  Options[genre & 1] = TypeOptionsVerification(Options[genre & 1] & ~options);
  for (TObject* fils : std::vector<TObject*>(Elements()))
    if (IVerifiable* v = Supports<IVerifiable>(fils)) v->RetirerOptions(genre, options);
}

// Null means that no error was gathered, but also that nothing ran because the container is off,
// the pass has stopped or no option is shared.
TErreur* TCustomVerifiable::Verifier(TOptionsVerification* options) {
  if (!VerificationActive || !options || options->Arret) return nullptr;
  // Options can only narrow on the way down: a container with 0x07 called with 0x0A hands down
  // 0x02.
  const TypeOptionsVerification communes = TypeOptionsVerification(GetOptions(options->Genre) & options->Options);
  if (communes == 0) return nullptr;
  // A separate object leaves the caller's options whole for the next sibling, so Arret has to be
  // copied back by hand below. It is made temporary and is not deleted here.
  auto* passe = new TOptionsVerification(options->Genre, communes, true);
  TErreur* resultat = nullptr;
  try {
    for (TObject* fils : std::vector<TObject*>(Elements())) {
      IVerifiable* v = Supports<IVerifiable>(fils);
      if (!v) continue;
      TErreur* erreur = v->Verifier(passe);
      Rassembler(erreur, resultat, kContexteConteneur);
      // OV_ArretSurErreur ends this loop without setting Arret; an Arret set by a child ends it
      // too and is then reported to the caller.
      if ((erreur && (communes & OV_ArretSurErreur)) || passe->Arret) break;
    }
    if (resultat) TraiterErreurs(options, resultat);
  } catch (...) {
    // A stop asked deep in the tree stops every level above, even on a raise.
    options->Arret = passe->Arret;
    throw;
  }
  options->Arret = passe->Arret;
  return resultat;
}

TCustomTracable& TCustomVerifiable::Trace() {
  if (!trace_) trace_ = std::make_unique<TCustomTracable>(static_cast<IInterface*>(this));
  return *trace_;
}

bool TCustomVerifiable::GetTraceActive() { return Trace().TraceActive; }
void TCustomVerifiable::SetTraceActive(bool actif) { Trace().TraceActive = actif; }

String TCustomVerifiable::TracerProprietes(TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String texte = traceur->TracerValeur("VerificationActive", VerificationActive ? "True" : "False");
  for (TypeGenreVerification genre : {OV_Globale, OV_Partielle})
    texte += traceur->TracerValeur(Format("Options [%s]", {TChaineVerification::GenreVerificationEnChaine(genre)}),
                                   TChaineVerification::OptionsVerificationEnChaine(GetOptions(genre)));
  return texte;
}

String TCustomVerifiable::TracerContenu(bool detail, TCustomTraceur* traceur) {
  String texte;
  for (TObject* fils : Elements()) texte += TCustomTracable::TracerInstance(fils, detail, traceur);
  return texte;
}

String TCustomVerifiable::Tracer(bool detail, TCustomTraceur* traceur) { return TracerBloc(this, this, detail, traceur); }
String TCustomVerifiable::TexteTrace() { return GetTraceActive() ? Tracer(false, nullptr) : String(); }

// ---------------------------------------------------------------------------
String TChaineVerification::GenreVerificationEnChaine(std::int32_t genre) {
  return Nom(genre, {"OV_Globale", "OV_Partielle"});
}

String TChaineVerification::OptionVerificationEnChaine(std::int32_t option) {
  // The argument is a bit position, not a mask: OV_AvecTrace is 1 << 2, so 2 gives its name and 4
  // gives "Inconnu".
  return Nom(option, {"OV_AvecCorrection", "OV_ArretSurErreur", "OV_AvecTrace", "OV_AvecMessage"});
}

String TChaineVerification::OptionsVerificationEnChaine(TypeOptionsVerification options) {
  // The whole byte is covered: 0x05 yields the names of bits 0 and 2, and a bit above 3 reads
  // "Inconnu".
  return EnsembleEnTexte(0, 7, [&](int bit) { return (options >> bit) & 1u; }, &OptionVerificationEnChaine);
}

String TChaineType::EtatIndexEnChaine(std::int32_t etat) { return Nom(etat, {"EI_Valide", "EI_EnChargement", "EI_Detruite"}); }

String TChaineType::RegleUniciteEnChaine(std::int32_t regle) {
  return Nom(regle, {"ruiSansRegle", "ruiCleUnique", "ruiCleUniqueSiNonNulle"});
}

String TChaineType::RegleSuppressionEnChaine(std::int32_t regle) {
  return Nom(regle, {"RSR_Suppression", "RSR_SuppressionInterdite", "RSR_ValeurParDefaut"});
}

String TChaineType::EnsembleEnChaine(const std::bitset<256>& ensemble) {
  // Values 1, 2, 3 and 7 give "[1..3,7]".
  return EnsembleEnTexte(0, 255, [&](int v) { return ensemble[std::size_t(v)]; },
                         [](int v) { return IntToStr(v); });
}

// ---------------------------------------------------------------------------
TServiceVerifiables::TServiceVerifiables(const String& nom, TStockageDonnees* stockage)
    : TServiceInterfaces(nom, stockage) {}

TServiceVerifiables::~TServiceVerifiables() = default;

TCustomVerifiable& TServiceVerifiables::Reglages() {
  // Holds the service's option sets and is given no children here; false means that it would not
  // own them.
  if (!reglages_) reglages_ = std::make_unique<TCustomVerifiable>(false);
  return *reglages_;
}

bool TServiceVerifiables::Ajouter(IInterface* i) {
  if (!Supports<IVerifiable>(i)) return false;
  return TServiceInterfaces::Ajouter(i);
}

void TServiceVerifiables::TraiterErreurs(TOptionsVerification*, TErreur* erreur) {
  Notifier(EvenementVerification, erreur);
}

void TServiceVerifiables::AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification options) {
  if (TListeInterfaces* l = Liste())
    for (IInterface* i : std::vector<IInterface*>(l->Elements()))
      if (IVerifiable* v = Supports<IVerifiable>(i)) v->AjouterOptions(genre, options);
}

void TServiceVerifiables::RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification options) {
  if (TListeInterfaces* l = Liste())
    for (IInterface* i : std::vector<IInterface*>(l->Elements()))
      if (IVerifiable* v = Supports<IVerifiable>(i)) v->RetirerOptions(genre, options);
}

TErreur* TServiceVerifiables::Verifier(TOptionsVerification* options) {
  if (!options || !GetActif()) return nullptr;
  const TypeOptionsVerification communes = TypeOptionsVerification(GetOptions(options->Genre) & options->Options);
  if (communes == 0) return nullptr;
  auto* passe = new TOptionsVerification(options->Genre, communes, true);
  TErreur* resultat = nullptr;
  TListeInterfaces* l = Liste();
  if (l) {
    // A verifiable may register or leave while the pass runs.
    for (IInterface* i : std::vector<IInterface*>(l->Elements())) {
      // The copy still holds a verifiable that has left meanwhile, so the live list is asked
      // before each call; one that registers during the pass waits for the next.
      if (l->IndiceDe(i) < 0) continue;
      if (IVerifiable* v = Supports<IVerifiable>(i)) Rassembler(v->Verifier(passe), resultat, kContexteService);
    }
  }
  if (resultat) TraiterErreurs(options, resultat);
  return resultat;
}

TObject* TServiceVerifiables::Traiter() {
  auto* options = new TOptionsVerification(Genre, GetOptions(Genre), true);
  return Verifier(options);
}

namespace {
TInstanceService<TServiceVerifiables> g_verifiables;
}  // namespace

void TSingletonVerifiables::Demarrer() { Service(); }

IService* TSingletonVerifiables::GetService() { return GetServiceInterfaces(); }
IServiceInterfaces* TSingletonVerifiables::GetServiceInterfaces() { return Service(); }

TServiceVerifiables* TSingletonVerifiables::Service() {
  return g_verifiables.Obtenir(
      [] {
        auto* stockage = new TStockageVerifiablesParThread();
        auto* service = new TServiceVerifiables(kNom, stockage);
        // Store and service refer to each other: the store goes into the service's constructor, so
        // the link back can only be set afterwards.
        stockage->Proprietaire = service;
        service->Genre = OV_Globale;
        return service;
      },
      [](TServiceVerifiables* service) {
        TServicesApplication::Enregistrer(service, 0, 0, false);
        TClasseFinalisable::Enregistrer<TSingletonVerifiables>();
      });
}

bool TSingletonVerifiables::Existe() { return g_verifiables.Actuelle() != nullptr; }

void TSingletonVerifiables::Finaliser() {
  TServiceVerifiables* s = g_verifiables.Retirer();
  if (!s) return;
  // The service leaves the application's services before it is deleted, so that they keep no dead
  // pointer.
  TServicesApplication::Retirer(s);
  delete s;
}

void InitialiserVerification() {
  // The number is obtained before the service starts, so a notification carries it rather than the
  // initial 0.
  EvenementVerification = TObjetAbonnant::NouvelEventId();
  TSingletonVerifiables::Demarrer();
}
