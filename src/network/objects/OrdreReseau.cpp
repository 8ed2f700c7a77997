/*
 * Runs network orders on both sides of a connection: it writes requests, executes received ones
 * and carries back either the result or the failure. An order is executed through a behaviour
 * class, which asks the interlocutor or the order itself for the matching interface. On the
 * receiving side, the class name and mode are checked before anything is built, the order runs
 * locally, and its response or an exception order is written. The sender then reads the answer
 * into the order it kept. The permitted classes, one static set per process kind, must be filled
 * before requests arrive.
 */
#include "network/objects/OrdreReseau.h"

#include <cxxabi.h>

#include <cstdlib>
#include <set>
#include <typeinfo>
#include <utility>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"
#include "network/objects/Interlocuteur.h"
#include "platform/rtl/Exceptions.h"

VR_CLASSE_IMPL(TResultatOKOrdreReseau)
VR_CLASSE_IMPL(TOrdreReseau, VR_INTERFACE(TOrdreReseau, IComportementLocal),
               VR_INTERFACE(TOrdreReseau, IComportementOrdreParDefaut), VR_INTERFACE(TOrdreReseau, IFSModeReponse),
               VR_INTERFACE(TOrdreReseau, IFSModeRequete))
VR_CLASSE_IMPL(TCommandeReseau)
VR_CLASSE_IMPL(TNotificationReseau, VR_INTERFACE(TNotificationReseau, IComportementAsynchrone))
VR_CLASSE_IMPL(TRequeteReseau)
VR_CLASSE_IMPL(TOrdreDeclencherException)
VR_CLASSE_IMPL(TArrayOfNumero)
VR_CLASSE_IMPL(TComportementCS)
VR_CLASSE_IMPL(TComportementLocal)
VR_CLASSE_IMPL(TComportementOrdreParDefaut)
VR_CLASSE_IMPL(TComportementEnvoiRequete)
VR_CLASSE_IMPL(TComportementAsynchrone)
VR_CLASSE_IMPL(TOrdresAutorises)

namespace {

// Compared with the mode text read from a stream, so both must match the names that the peer's
// writer puts there.
const char* const kModeRequete = "TFSModeRequete";
const char* const kModeReponse = "TFSModeReponse";

}  // namespace

String TResultatOKOrdreReseau::GetLibelle() { return "Traitement de l'ordre réseau : pas d'erreur"_cp; }

// ---------------------------------------------------------------------------
TOrdreReseau::TOrdreReseau(TInterlocuteur* interlocuteur)
    : TSerializable(true),
      Interlocuteur(interlocuteur ? interlocuteur : TGestionnaireTypesInterlocuteur::InterlocuteurBaseParDefaut()) {}

// Gives each published parameter the same starting sense; derived orders adjust it afterwards,
// through DefinirSens or by overriding this method.
TListeParametresPublies* TOrdreReseau::CreerParametres() const {
  auto* liste = new TListeParametresPubliesReseau(&ClassType());
  for (std::int32_t i = 0; i < liste->NombreElements(); ++i)
    if (TParametrePublieReseau* p = liste->ParametrePublie(i)) p->DefinirSens(1, nullptr);
  return liste;
}

// Parametres() answers the general list type. An order whose list was made by another factory
// fails here with an exception, before any network-only method is called on it.
TListeParametresPubliesReseau& TOrdreReseau::ParametresReseau() {
  auto* liste = dynamic_cast<TListeParametresPubliesReseau*>(&Parametres());
  if (!liste) throw EInvalidCast("Transtypage de classe incorrect");
  return *liste;
}

// A position without a published parameter is ignored.
void TOrdreReseau::DefinirSens(std::int32_t position, std::uint8_t sens, const TClass* sousFormat) {
  if (TParametrePublieReseau* p = ParametresReseau().ParametrePublie(position)) p->DefinirSens(sens, sousFormat);
}

// The mode picks the format, which decides what is written. Without a mode, or when the mode has
// no format instance, nothing goes into the stream.
void TOrdreReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  if (!mode) return;
  if (auto instance = TCustomFormatSerialisation::Instance(*mode))
    instance->Ecrire(this, static_cast<IFormatter*>(&formatter));
}

void TOrdreReseau::Lire(IFormatter& formatter, const TClass* mode) {
  if (!mode) return;
  if (auto instance = TCustomFormatSerialisation::Instance(*mode))
    instance->Lire(this, static_cast<IFormatter*>(&formatter));
}

// The parameters come first, then the wait flag. LireRequete has to read in this order, as the
// stream carries nothing here to tell them apart.
void TOrdreReseau::EcrireRequete(IFormatter& formatter) {
  ParametresReseau().Serialiser(formatter, &TFSModeRequete::Classe());
  formatter.EcrireBooleen(AttendreReponse);
}

void TOrdreReseau::LireRequete(IFormatter& formatter) {
  ParametresReseau().Deserialiser(formatter, &TFSModeRequete::Classe());
  formatter.LireBooleen(AttendreReponse);
  // Tested first because the order may already be temporary when it is read.
  if (!Temporaire) RendreTemporaire();
}

// The result follows the parameters, with its own class, so that the peer can build the matching
// one.
void TOrdreReseau::EcrireReponse(IFormatter& formatter) {
  ParametresReseau().Serialiser(formatter, &TFSModeReponse::Classe());
  formatter.EcrireObjet(Resultat, nullptr);
}

void TOrdreReseau::LireReponse(IFormatter& formatter) {
  ParametresReseau().Deserialiser(formatter, &TFSModeReponse::Classe());
  // The former result is freed before the new one is read, so a read that throws leaves the order
  // with no result instead of a stale one.
  DefinirResultat(nullptr);
  // Only a result is built here: the reader refuses any other class by name.
  auto* resultat = static_cast<TResultat*>(formatter.LireObjet(TResultat::Classe()));
  // An absent result is allowed and leaves Resultat null.
  if (resultat && !resultat->Temporaire) resultat->RendreTemporaire();
  Resultat = resultat;
  if (!Temporaire) RendreTemporaire();
}

// Frees the result it replaces. Setting the current result again must not free it, hence the
// comparison.
void TOrdreReseau::DefinirResultat(TResultat* resultat) {
  if (Resultat && Resultat != resultat) delete Resultat;
  Resultat = resultat;
}

// A null answer from Traiter means success and is turned into an explicit OK result, so callers
// get a non-null result unless Traiter throws. The same pointer is both stored in the order and
// answered.
TResultat* TOrdreReseau::ExecuterLocalement() {
  TResultat* resultat = Traiter();
  if (!resultat) resultat = new TResultatOKOrdreReseau();
  Resultat = resultat;
  return resultat;
}

TResultat* TOrdreReseau::Executer(const TClass* comportement) {
  const TClass& c = comportement ? *comportement : TComportementOrdreParDefaut::Classe();
  // Classes are compared by address, as each has a single descriptor. The local case runs at once,
  // with no behaviour object and no interlocutor consulted; received orders and ExecuterLocal rely
  // on this shortcut.
  if (&c == &TComportementLocal::Classe()) return ExecuterLocalement();
  // No interlocutor is passed, so the behaviour object asks the order itself for its interface.
  return TComportementCS::Executer(c, this, nullptr);
}

// The field is typed as the base class; one that is not a network interlocutor has no default
// behaviour and gives the same error as a missing one.
TResultat* TOrdreReseau::ExecuterParDefaut() {
  // An order read from a stream, or made before any default base
  // interlocutor exists, has no interlocutor to decide.
  auto* interlocuteur = dynamic_cast<TInterlocuteurReseau*>(Interlocuteur);
  if (!interlocuteur) return new TErreur("Ordre réseau sans interlocuteur : "_cp + ClassName());
  return interlocuteur->ExecuterParDefaut(this);
}

// A missing value is allowed and answers null; a value of another class throws, which makes the
// static_cast below valid.
TErreur* TOrdreReseau::GetParametreErreur(std::int32_t position) {
  TObject* valeur = GetParametreObjet(position);
  if (valeur && !valeur->Est<TErreur>()) throw EInvalidCast("Transtypage de classe incorrect");
  return static_cast<TErreur*>(valeur);
}

void TOrdreReseau::SetParametreErreur(std::int32_t position, TErreur* erreur) { SetParametreObjet(position, erreur); }

// The cast gives null both for an absent value and for a wrong class, so the value is tested again
// to throw only in the second case.
EResultat* TOrdreReseau::GetParametreException(std::int32_t position) {
  TObject* valeur = GetParametreObjet(position);
  auto* exception = dynamic_cast<EResultat*>(valeur);
  if (valeur && !exception) throw EInvalidCast("Transtypage de classe incorrect");
  return exception;
}

void TOrdreReseau::SetParametreException(std::int32_t position, EResultat* exception) {
  SetParametreObjet(position, exception);
}

// ---------------------------------------------------------------------------
TCommandeReseau::TCommandeReseau(TInterlocuteur* interlocuteur) : TOrdreReseau(interlocuteur) {
  // A command expects no answer: the receiver runs it and writes nothing back, even if it fails.
  AttendreReponse = false;
}

// Posts only when the interlocutor's default behaviour is exactly the asynchronous one. Null
// therefore covers both "not posted" and "posted", since posting through a network interlocutor
// also answers none.
TResultat* TNotificationReseau::ExecuterAsynchrone() {
  auto* interlocuteur = dynamic_cast<TInterlocuteurReseau*>(Interlocuteur);
  if (!interlocuteur || interlocuteur->Comportement != &TComportementAsynchrone::Classe()) return nullptr;
  return TComportementCS::Executer(TComportementAsynchrone::Classe(), this, interlocuteur);
}

// A name unknown to the class registry answers false, like a known class that isn't a request.
bool EstRequeteReseau(const String& nomClasse) {
  const TClass* classe = TGestionnaireNomsDeClasse::TrouverClasse(nomClasse);
  return classe && classe->InheritsFrom(TRequeteReseau::Classe());
}

// ---------------------------------------------------------------------------
namespace {

constexpr std::int32_t kErreurPourException = 0;
constexpr std::int32_t kExceptionSerialisable = 1;

// The class name the peer reads in the error: the exception's own class.
String NomClasseException(const std::exception& exception) {
  // Taken through the reference, typeid gives the class really thrown, not std::exception.
  const char* brut = typeid(exception).name();
  int etat = 0;
  // The demangled text is allocated with malloc and must go back through free; a null pointer,
  // after a failure, is accepted by free. The raw name serves when demangling fails.
  char* nom = abi::__cxa_demangle(brut, nullptr, nullptr, &etat);
  String texte = etat == 0 && nom ? String(nom) : String(brut);
  std::free(nom);
  return texte;
}

}  // namespace

// Turns a caught exception into data that can travel: always a TErreur reading "class : message",
// and also the exception itself when it is a serialisable EResultat.
TOrdreDeclencherException::TOrdreDeclencherException(const std::exception& exception) {
  const auto* e = dynamic_cast<const Exception*>(&exception);
  const String message = e ? e->Message : String(exception.what());
  SetParametreErreur(kErreurPourException, new TErreur(NomClasseException(exception) + " : " + message));
  // Only an exception that can be written travels as itself.
  if (const auto* resultat = dynamic_cast<const EResultat*>(&exception)) {
    // A copy is needed because the caught exception dies with its handler while this order lives
    // on. If it can't be serialised, the unique_ptr frees it and only the error text remains.
    auto copie = std::make_unique<EResultat>(*resultat);
    if (Supports<ISerializable>(static_cast<TObject*>(copie.get())))
      SetParametreException(kExceptionSerialisable, copie.release());
  }
}

TOrdreDeclencherException::~TOrdreDeclencherException() {
  // Without the published parameter there is no slot to read, so nothing is left to free.
  if (ParametresReseau().ParametrePublie(kExceptionSerialisable) == nullptr) return;
  // A read one was handed to the collector; it is this order's all the same.
  if (TObject* exception = GetParametreObjet(kExceptionSerialisable)) {
    // The slot is emptied, then the collector is told to forget the object, and only then is it
    // freed. Otherwise the parameter would hold a dead pointer, or the collector could free the
    // object a second time.
    SetParametreObjet(kExceptionSerialisable, nullptr);
    TSingletonRamasseMiettes::RetirerSiDemarre(exception);
    delete exception;
  }
}

// Starts from the base list and replaces the sense of these two parameters, which have to be
// present in the answer that carries the exception.
TListeParametresPublies* TOrdreDeclencherException::CreerParametres() const {
  auto* liste = static_cast<TListeParametresPubliesReseau*>(TCommandeReseau::CreerParametres());
  for (std::int32_t i : {kErreurPourException, kExceptionSerialisable})
    if (TParametrePublieReseau* p = liste->ParametrePublie(i)) p->DefinirSens(3, nullptr);
  return liste;
}

// Running this order means raising the error it carries, so the failure appears again in the
// process that executes it.
TResultat* TOrdreDeclencherException::Traiter() { throw EResultat(Erreur()); }

TResultat* TOrdreDeclencherException::TraiterSecondaire() { throw EResultat(Erreur()); }

// Ties the two published properties to the positions 0 and 1 used by the constructor and
// destructor; the names and positions have to stay in step with them.
void TOrdreDeclencherException::Declarer() {
  TInfoPropriete erreur = ProprieteObjet("ErreurPourException", kErreurPourException, TErreur::Classe());
  // Described by hand, under the type name "Exception", which InitialiserOrdreReseau registers as
  // an object parameter.
  TInfoPropriete exception;
  exception.Nom = "ExceptionSerialisable";
  exception.NomType = "Exception";
  exception.Genre = TTypeKind::tkClass;
  exception.Index = kExceptionSerialisable;
  Classe().DeclarerPropriete(std::move(erreur));
  Classe().DeclarerPropriete(std::move(exception));
  EnregistrerClasse(Classe());
}

// ---------------------------------------------------------------------------
TResultat* TComportementCS::Executer(const TClass& comportement, TOrdreReseau* ordre, TInterlocuteur* interlocuteur) {
  // The behaviour object lives only for this call. A class that is not a behaviour gives an error
  // result, not an exception.
  std::unique_ptr<TObject> instance(comportement.CreerVierge());
  auto* c = dynamic_cast<TComportementCS*>(instance.get());
  if (!c) return new TErreur("Comportement client serveur inconnu : "_cp + comportement.ClassName());
  return c->Executer(ordre, interlocuteur);
}

TErreur* TComportementCS::NonImplemente(const String& nomClasse) const {
  return new TErreur("Le comportement client serveur "_cp + ClassName() + " n'est pas implémenté par la classe "_cp +
                     nomClasse);
}

// The interlocutor goes first, so it can decide how the order runs locally; the order is asked
// only when there is no interlocutor or it lacks the interface.
TResultat* TComportementLocal::Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) {
  if (auto* i = Supports<IComportementLocal>(interlocuteur)) return i->ExecuterLocal(ordre);
  if (auto* o = Supports<IComportementLocal>(ordre)) return o->ExecuterLocal(ordre);
  return NonImplemente(ordre ? ordre->ClassName() : String("NIL"));
}

// The interlocutor argument is ignored: the order is the one that knows which interlocutor holds
// its default.
TResultat* TComportementOrdreParDefaut::Executer(TOrdreReseau* ordre, TInterlocuteur*) {
  if (auto* o = Supports<IComportementOrdreParDefaut>(ordre)) return o->ExecuterOrdreParDefaut(ordre);
  return NonImplemente(ordre ? ordre->ClassName() : String("NIL"));
}

namespace {

// Names the interlocutor in the error when there is one, as it was the first asked; "NIL" stands
// for neither being given.
String ClasseNommee(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) {
  if (interlocuteur) return interlocuteur->ClassName();
  return ordre ? ordre->ClassName() : String("NIL");
}

}  // namespace

// Same preference as the local behaviour: interlocutor, then order, then an error result.
TResultat* TComportementEnvoiRequete::Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) {
  if (auto* i = Supports<IComportementEnvoiRequete>(interlocuteur)) return i->ExecuterEnvoiRequete(ordre);
  if (auto* o = Supports<IComportementEnvoiRequete>(ordre)) return o->ExecuterEnvoiRequete(ordre);
  return NonImplemente(ClasseNommee(ordre, interlocuteur));
}

// A network interlocutor posts the order and answers null, so null here isn't a failure; a failure
// to find the interface gives an error.
TResultat* TComportementAsynchrone::Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) {
  if (auto* i = Supports<IComportementAsynchrone>(interlocuteur)) return i->ExecuterComportementAsynchrone(ordre);
  if (auto* o = Supports<IComportementAsynchrone>(ordre)) return o->ExecuterComportementAsynchrone(ordre);
  return NonImplemente(ClasseNommee(ordre, interlocuteur));
}

// ---------------------------------------------------------------------------
namespace {

// The key is the pair of process kind and class name: a class allowed for one kind stays refused
// for another.
std::set<std::pair<std::uint8_t, String>>& Autorises() {
  static std::set<std::pair<std::uint8_t, String>> autorises;
  return autorises;
}

}  // namespace

void TOrdresAutorises::Autoriser(TypeGenreProcess genre, const TClass& classe) {
  // An empty set means either first use or already cleared, so the finaliser is registered again
  // whenever filling restarts.
  if (Autorises().empty()) TClasseFinalisable::Enregistrer<TOrdresAutorises>();
  Autorises().emplace(std::uint8_t(genre), classe.ClassName());
}

// Removing a pair that is absent changes nothing.
void TOrdresAutorises::Retirer(TypeGenreProcess genre, const TClass& classe) {
  Autorises().erase({std::uint8_t(genre), classe.ClassName()});
}

bool TOrdresAutorises::EstAutorise(TypeGenreProcess genre, const String& nomClasse) {
  return Autorises().count({std::uint8_t(genre), nomClasse}) != 0;
}

void TOrdresAutorises::Finaliser() { Autorises().clear(); }

// ---------------------------------------------------------------------------
String TraiterOrdreRecu(IFormatter& requete, TypeGenreProcess genre, IFormatter* reponse) {
  // Held until the function returns, so reading, execution and answering all take place within its
  // scope.
  const TLectureDepuisReseau depuisReseau;
  const std::int64_t debut = requete.Position();
  String nom, mode;
  requete.LireString(nom);
  requete.LireString(mode);
  // Checked before the two texts are used, so a cut stream is reported as a read error and not as
  // a refused order.
  if (requete.LectureEchouee()) throw EReadError("Erreur de lecture du flux");
  // Refused by name before any object of that class is built; the check would come too late after
  // LireObjet.
  if (!TOrdresAutorises::EstAutorise(genre, nom)) throw EClasseInconnue("Ordre réseau refusé : '"_cp + nom + "'");
  // An order sent in response mode would be read with the wrong format, so only the request mode
  // passes.
  if (mode != kModeRequete) throw EClasseInconnue("Mode refusé pour un ordre reçu : '"_cp + mode + "'");
  // LireObjet reads the name and mode itself, so the stream goes back to where they began.
  requete.DefinirPosition(std::int32_t(debut));
  std::unique_ptr<TObject> objet(requete.LireObjet(TOrdreReseau::Classe()));
  auto* ordre = static_cast<TOrdreReseau*>(objet.get());
  if (!ordre) return String();
  // Copied before execution, since the order's own treatment can change the field.
  const bool attendreReponse = ordre->AttendreReponse;
  std::unique_ptr<TOrdreDeclencherException> exception;
  try {
    // The returned result is not lost: the order keeps it in Resultat, from where the response is
    // written.
    ordre->Executer(&TComportementLocal::Classe());
  } catch (const std::exception& e) {
    // The failure is kept as an order so that it can be sent after the handler ends. If no answer
    // is wanted, it is dropped with the rest.
    exception = std::make_unique<TOrdreDeclencherException>(e);
  }
  if (!attendreReponse || !reponse) return String();
  if (!exception) return EcrireReponseOrdre(ordre, *reponse);
  // The exception order takes the place of the response, and the class name answered tells the
  // caller which one was written.
  reponse->EcrireObjet(exception.get(), &TFSModeReponse::Classe());
  return exception->ClassName();
}

String EcrireReponseOrdre(TOrdreReseau* ordre, IFormatter& reponse) {
  // Remembered so that a half-written response can be undone. If it began at 40 and writing failed
  // at 65, the stream is cut back to 40 and the exception order starts there.
  const std::int64_t debut = reponse.Position();
  try {
    reponse.EcrireObjet(ordre, &TFSModeReponse::Classe());
    return ordre->ClassName();
  } catch (const std::exception& e) {
    // Cutting comes before writing again: a shorter exception order would otherwise leave remains
    // of the failed response behind it.
    reponse.Flux().SetSize(debut);
    reponse.DefinirPosition(std::int32_t(debut));
    TOrdreDeclencherException exception(e);
    reponse.EcrireObjet(&exception, &TFSModeReponse::Classe());
    return exception.ClassName();
  }
}

// The caller gives the order it sent; the answer either fills it or brings an error. Null can mean
// that no exception object or no result was in the stream.
TResultat* LireReponseOrdre(TOrdreReseau* ordre, IFormatter& reponse) {
  const TLectureDepuisReseau depuisReseau;
  const std::int64_t debut = reponse.Position();
  String nom, mode;
  reponse.LireString(nom);
  if (reponse.LectureEchouee()) throw EReadError("Erreur de lecture du flux");
  // A failure comes under its own class name, so it's recognised before the comparison with the
  // order's class.
  if (nom == TOrdreDeclencherException::Classe().ClassName()) {
    // Back to the start, because here a new object is built and LireObjet needs the name again.
    reponse.DefinirPosition(std::int32_t(debut));
    std::unique_ptr<TObject> objet(reponse.LireObjet(TOrdreDeclencherException::Classe()));
    auto* exception = static_cast<TOrdreDeclencherException*>(objet.get());
    if (!exception) return nullptr;
    // The error outlives the answer that carried it.
    TErreur* erreur = exception->Erreur();
    // Detaches the error from its order, which is destroyed on return.
    exception->SetParametreErreur(0, nullptr);
    return erreur;
  }
  // The answer is read into the existing order, so it has to be of that very class; a derived
  // class is refused too.
  if (nom != ordre->ClassName()) throw EClasseInconnue("Réponse d'une autre classe : '"_cp + nom + "'");
  reponse.LireString(mode);
  if (mode != kModeReponse) throw EClasseInconnue("Mode refusé pour une réponse : '"_cp + mode + "'");
  // No going back here: name and mode are consumed, and LireReponse continues straight at the
  // parameters.
  ordre->LireReponse(reponse);
  // The order still holds this result and frees it when DefinirResultat replaces it.
  return ordre->Resultat;
}

// Must run before orders are read: it makes these classes known by name and links the listed type
// names to object parameters, so that published properties of those types can hold objects.
void InitialiserOrdreReseau() {
  EnregistrerClasse(TResultatOKOrdreReseau::Classe());
  TOrdreDeclencherException::Declarer();
  EnregistrerClasse(TRequeteReseau::Classe());
  EnregistrerClasse(TArrayOfNumero::Classe());
  for (const char* nom : {"TErreur", "Exception", "TTableauIndices", "TArrayOfNumero"})
    TCustomParametre::EnregistrerClasse(TParametreObject::Classe(), nom);
}
