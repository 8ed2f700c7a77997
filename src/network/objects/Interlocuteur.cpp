/*
 * Sends orders through a connection, or runs them in the process, and keeps the process-wide
 * registry that groups interlocutors by type. A new interlocutor joins the registered type whose
 * class name matches its own type's, so that type has to be requested from the manager beforehand
 * or the interlocutor stays unlisted. Orders reach the peer through the connection's network
 * interface, looked up again on each call; the default behaviour is a class whose instance calls
 * back into the interlocutor. Types also relay transactions to their connectors. The registry is
 * one static structure, emptied by Finaliser and filled again on the next request for a type.
 */
#include "network/objects/Interlocuteur.h"

#include <algorithm>

#include "kernel/arrays/ElementsArray.h"
#include "kernel/containers/Associations.h"
#include "kernel/traces/Traceur.h"
#include "network/objects/OrdreReseau.h"

VR_CLASSE_IMPL(TInterlocuteur)
VR_CLASSE_IMPL(TInterlocuteurReseau, VR_INTERFACE(TInterlocuteurReseau, IComportementEnvoiRequete),
               VR_INTERFACE(TInterlocuteurReseau, IComportementAsynchrone),
               VR_INTERFACE(TInterlocuteurReseau, IComportementLocal),
               VR_INTERFACE(TInterlocuteurReseau, IInterlocuteurReseau))
VR_CLASSE_IMPL(TTypeInterlocuteur, VR_INTERFACE(TTypeInterlocuteur, ITransactionnel))
VR_CLASSE_IMPL(TGestionnaireTypesInterlocuteur)

TInterlocuteur::TInterlocuteur(TTypeInterlocuteur* type) : TypeInterlocuteur(type) {
  // The answer is dropped: -1 means the type is not registered, and the interlocutor then lives
  // outside any list, with no type to free it.
  TGestionnaireTypesInterlocuteur::AjouterInterlocuteur(this);
}

// ---------------------------------------------------------------------------
TInterlocuteurReseau::TInterlocuteurReseau(TTypeInterlocuteur* type, TObject* connexion)
    : TInterlocuteur(type), Connexion(connexion) {}

// The interface is asked for at each call, since Connexion is a public field that can change at
// any time. A connection without the interface counts as not connected.
bool TInterlocuteurReseau::EstConnecte() {
  IInterlocuteurReseau* connexion = Supports<IInterlocuteurReseau>(Connexion);
  return connexion && connexion->Actif();
}

// A null answer here means that nothing was sent, or that the connection itself answered none; the
// caller can't tell the two apart.
TResultat* TInterlocuteurReseau::EnvoyerOrdre(TOrdreReseau* ordre) {
  if (!EstConnecte()) return nullptr;
  return Supports<IInterlocuteurReseau>(Connexion)->EnvoyerOrdre(ordre, false);
}

void TInterlocuteurReseau::PosterOrdre(TOrdreReseau* ordre, std::int32_t numero) {
  if (EstConnecte()) Supports<IInterlocuteurReseau>(Connexion)->PosterOrdre(ordre, numero);
}

// Hands itself over as the interlocutor, so the behaviour object calls back one of the Executer
// methods below or the request one of the header.
TResultat* TInterlocuteurReseau::ExecuterParDefaut(TOrdreReseau* ordre) {
  if (!Comportement) return new TErreur("Interlocuteur sans comportement par défaut : "_cp + ClassName());
  return TComportementCS::Executer(*Comportement, ordre, this);
}

// Posting gives no outcome to wait for, so none is answered even when the connection was inactive
// and nothing left.
TResultat* TInterlocuteurReseau::ExecuterComportementAsynchrone(TOrdreReseau* ordre) {
  PosterOrdre(ordre, NumeroConnexion);
  return nullptr;
}

// The local behaviour is named explicitly. With none given, the order would fall back on its
// default behaviour, which may lead back to this interlocutor.
TResultat* TInterlocuteurReseau::ExecuterLocal(TOrdreReseau* ordre) {
  return ordre ? ordre->Executer(&TComportementLocal::Classe()) : nullptr;
}

// ---------------------------------------------------------------------------
TTypeInterlocuteur::~TTypeInterlocuteur() {
  // The list is emptied before the first delete, so an interlocutor that withdraws itself while
  // dying finds an empty list instead of changing the one being walked.
  std::vector<TInterlocuteur*> interlocuteurs;
  interlocuteurs.swap(interlocuteurs_);
  for (TInterlocuteur* i : interlocuteurs) delete i;
}

// Answers the position in the list. With two interlocutors present, a new one gets 2, while adding
// the first again answers 0 and changes nothing.
std::int32_t TTypeInterlocuteur::AjouterInterlocuteur(TInterlocuteur* interlocuteur) {
  auto p = std::find(interlocuteurs_.begin(), interlocuteurs_.end(), interlocuteur);
  if (p != interlocuteurs_.end()) return std::int32_t(p - interlocuteurs_.begin());
  interlocuteurs_.push_back(interlocuteur);
  return std::int32_t(interlocuteurs_.size()) - 1;
}

// Later interlocutors move down one place: removing position 0 of three turns positions 1 and 2
// into 0 and 1, so a position kept from an earlier call may no longer hold.
std::int32_t TTypeInterlocuteur::RetirerInterlocuteur(TInterlocuteur* interlocuteur) {
  auto p = std::find(interlocuteurs_.begin(), interlocuteurs_.end(), interlocuteur);
  if (p == interlocuteurs_.end()) return -1;
  const auto position = std::int32_t(p - interlocuteurs_.begin());
  interlocuteurs_.erase(p);
  return position;
}

String TTypeInterlocuteur::TracerInterlocuteurs(bool detail, TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s;
  for (TInterlocuteur* i : interlocuteurs_) {
    s += traceur->TracerDebut("Element", "TInterlocuteur");
    // The level is raised only for the inner trace and put back before the closing tag, so that
    // both tags of a block sit at the same depth.
    traceur->SetNiveau(traceur->Niveau() + 1);
    s += TCustomTracable::TracerInstance(i, detail, traceur);
    traceur->SetNiveau(traceur->Niveau() - 1);
    s += traceur->TracerFin("Element");
  }
  return s;
}

String TTypeInterlocuteur::TracerConnecteurs(TCustomTraceur* traceur) {
  String s;
  // The loop only counts: three connectors give three identical blocks, and no connector is
  // touched.
  for (std::size_t n = connecteurs_.size(); n > 0; --n) s += TracerBlocElement(traceur, "IConnecteurDeDonnee", {}, {});
  return s;
}

// The flag is set first, so a connector that asks during its own start already sees the type in a
// transaction. Connectors without the transactional interface are skipped.
void TTypeInterlocuteur::DebuterTransaction() {
  enTransaction_ = true;
  for (IConnecteurDeDonnee* c : connecteurs_)
    if (auto* t = Supports<ITransactionnel>(c)) t->DebuterTransaction();
}

void TTypeInterlocuteur::TerminerTransaction() {
  enTransaction_ = false;
  for (IConnecteurDeDonnee* c : connecteurs_)
    if (auto* t = Supports<ITransactionnel>(c)) t->TerminerTransaction();
  // Dropped after the connectors have finished; a pointer obtained earlier from
  // FormatterTransaction is dangling from here on.
  formatterTransaction_.reset();
}

// The loop goes on after an error, so the remaining connectors still write their part. The answer
// stays null when no connector is transactional.
TResultat* TTypeInterlocuteur::SerialiserTransaction(IFormatter& formatter) {
  TResultat* resultat = nullptr;
  for (IConnecteurDeDonnee* c : connecteurs_)
    if (auto* t = Supports<ITransactionnel>(c))
      TErreur::AjouterDans(t->SerialiserTransaction(formatter), resultat, ClassName() + " : SerialiserTransaction");
  return resultat;
}

// Each call starts a new formatter and frees the previous one. It's kept after the return so that
// FormatterTransaction can give access to what was written, until TerminerTransaction.
TResultat* TTypeInterlocuteur::ValiderTransaction() {
  formatterTransaction_ = std::make_unique<TBinaryFormatter>();
  return SerialiserTransaction(*formatterTransaction_);
}

// ---------------------------------------------------------------------------
namespace {

struct TRegistreTypes {
  std::unique_ptr<TAssociationStringObject> types;
  TInterlocuteur* baseParDefaut = nullptr;
  TInterlocuteur* reseauParDefaut = nullptr;
};

// A local static is built on first use, so the registry can be reached even during the static
// initialisation of other units.
TRegistreTypes& Registre() {
  static TRegistreTypes registre;
  return registre;
}

TTypeInterlocuteur* TypeNomme(const String& nom) {
  if (!Registre().types) return nullptr;
  return static_cast<TTypeInterlocuteur*>(Registre().types->Valeur(nom));
}

// The registered type with the class name of the interlocutor's own type.
TTypeInterlocuteur* TypeDe(TInterlocuteur* interlocuteur) {
  // Goes by class name and not by address: an interlocutor holding another instance of a
  // registered type class is still filed under the registered instance.
  if (!interlocuteur || !interlocuteur->TypeInterlocuteur) return nullptr;
  return TypeNomme(interlocuteur->TypeInterlocuteur->ClassName());
}

}  // namespace

TTypeInterlocuteur* TGestionnaireTypesInterlocuteur::TypeInterlocuteur(const TClass& classe) {
  TRegistreTypes& r = Registre();
  // The finaliser is registered together with the creation of the map, so a map made again after
  // Finaliser is registered for cleaning too.
  if (!r.types) {
    r.types = std::make_unique<TAssociationStringObject>(true, false);
    r.baseParDefaut = nullptr;
    TClasseFinalisable::Enregistrer<TGestionnaireTypesInterlocuteur>();
  }
  if (TTypeInterlocuteur* type = TypeNomme(classe.ClassName())) return type;
  // This test is what makes the static_cast below valid; a class of another family answers none
  // and leaves the registry unchanged.
  if (!classe.InheritsFrom(TTypeInterlocuteur::Classe())) return nullptr;
  std::unique_ptr<TObject> objet(classe.CreerVierge());
  if (!objet) return nullptr;
  // CreerVierge gives a bare instance, so the after-construction step is called by hand. The
  // unique_ptr holds the object until then, in case that step throws.
  objet->AfterConstruction();
  auto* type = static_cast<TTypeInterlocuteur*>(objet.release());
  r.types->Associer(classe.ClassName(), type);
  return type;
}

TTypeInterlocuteur* TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteur(const TClass& classe) {
  return TypeNomme(classe.ClassName());
}

TTypeInterlocuteur* TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteurParNom(const String& nom) {
  return TypeNomme(nom);
}

std::int32_t TGestionnaireTypesInterlocuteur::AjouterInterlocuteur(TInterlocuteur* interlocuteur) {
  TTypeInterlocuteur* type = TypeDe(interlocuteur);
  return type ? type->AjouterInterlocuteur(interlocuteur) : -1;
}

// The defaults are compared only after a real removal; an interlocutor that was in no list answers
// -1 and leaves them alone.
std::int32_t TGestionnaireTypesInterlocuteur::RetirerInterlocuteur(TInterlocuteur* interlocuteur) {
  TTypeInterlocuteur* type = TypeDe(interlocuteur);
  const std::int32_t position = type ? type->RetirerInterlocuteur(interlocuteur) : -1;
  // A default that leaves its type is about to be freed by its owner.
  if (position >= 0) {
    if (Registre().baseParDefaut == interlocuteur) Registre().baseParDefaut = nullptr;
    if (Registre().reseauParDefaut == interlocuteur) Registre().reseauParDefaut = nullptr;
  }
  return position;
}

TInterlocuteur* TGestionnaireTypesInterlocuteur::InterlocuteurBaseParDefaut() { return Registre().baseParDefaut; }

// A null interlocutor has no type and is ignored, so this setter can't clear the default; removal
// and Finaliser do that.
void TGestionnaireTypesInterlocuteur::DefinirInterlocuteurBaseParDefaut(TInterlocuteur* interlocuteur) {
  if (TypeDe(interlocuteur)) Registre().baseParDefaut = interlocuteur;
}

TInterlocuteur* TGestionnaireTypesInterlocuteur::InterlocuteurReseauParDefaut() { return Registre().reseauParDefaut; }

void TGestionnaireTypesInterlocuteur::DefinirInterlocuteurReseauParDefaut(TInterlocuteur* interlocuteur) {
  if (TypeDe(interlocuteur)) Registre().reseauParDefaut = interlocuteur;
}

// Both defaults point into the types' lists, so they are cleared before the map frees the types
// and their interlocutors.
void TGestionnaireTypesInterlocuteur::Finaliser() {
  TRegistreTypes& r = Registre();
  r.baseParDefaut = nullptr;
  r.reseauParDefaut = nullptr;
  r.types.reset();
}
