/*
 * Builds the server's persistent base together with the interlocutor that decides whether its
 * orders are sent or run here. Construction goes from a class name to a declared type, then to an
 * interlocutor over the server object, and last to the default one; destruction undoes this only
 * while the type still holds the interlocutor. The type classes must be registered before such a
 * base is built, since they are looked up by name.
 */
#include "planning/base/BaseNetlib.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"

VR_CLASSE_IMPL(TTableNetlib)
VR_CLASSE_IMPL(TBaseNetlib)
VR_CLASSE_IMPL(TTypeInterlocuteurBase)
VR_CLASSE_IMPL(TTypeInterlocuteurPersistanceVR)
VR_CLASSE_IMPL(TTypeInterlocuteurControleurVR)
VR_CLASSE_IMPL(TTypeInterlocuteurClientsVR)
VR_CLASSE_IMPL(TInterlocuteurBase)
VR_CLASSE_IMPL(TBaseVR)

TBaseNetlib::TBaseNetlib(const String& nom) : TBasePersistante(nom) {
  if (TNetBase* base = ObtenirNetBase(0)) Chemin = base->Controle().NomFichier();
}

TInterlocuteurBase::TInterlocuteurBase(TTypeInterlocuteur* type, TBaseNetlib* base, TObject* serveur)
    : TInterlocuteurReseau(type, serveur), Base(base) {
  Comportement = Supports<IInterlocuteurReseau>(serveur) ? &TComportementEnvoiRequete::Classe()
                                                         : &TComportementLocal::Classe();
}

TBaseVR::TBaseVR(const String& nomTypeInterlocuteur, TObject* serveur) : TBaseNetlib(kNomBaseVR) {
  const TClass* classe = TGestionnaireNomsDeClasse::TrouverClasse(nomTypeInterlocuteur);
  // An unknown name, or one borne by a class that is no interlocutor type, leaves interlocuteur_
  // null, so the destructor returns at once.
  if (!classe || !classe->InheritsFrom(TTypeInterlocuteur::Classe())) return;
  type_ = DeclarerTypeInterlocuteur(*classe);
  if (!type_) return;
  // Kept because type_ may already be freed when the destructor runs: the type is found again by
  // this name and the pointers compared before type_ is dereferenced.
  nomType_ = classe->ClassName();
  interlocuteur_ = new TInterlocuteurBase(type_, this, serveur);
  TGestionnaireTypesInterlocuteur::DefinirInterlocuteurBaseParDefaut(interlocuteur_);
}

TBaseVR::~TBaseVR() {
  // Once the registry of types is finalised, the type has freed the
  // interlocutor with itself; a type made since under the same name does
  // not hold it.
  if (!interlocuteur_ || TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteurParNom(nomType_) != type_ ||
      !type_->Contient(interlocuteur_))
    return;
  // Taken out first, so that the type never holds a freed pointer.
  TGestionnaireTypesInterlocuteur::RetirerInterlocuteur(interlocuteur_);
  delete interlocuteur_;
}

void InitialiserBaseNetlib() {
  EnregistrerClasse(TTableNetlib::Classe());
  EnregistrerClasse(TBaseNetlib::Classe());
}

// The types are found by name when the server's base is made.
void InitialiserSupBaseVR() {
  for (const TClass* c : {&TBaseVR::Classe(), &TTypeInterlocuteurBase::Classe(),
                          &TTypeInterlocuteurPersistanceVR::Classe(), &TTypeInterlocuteurControleurVR::Classe(),
                          &TTypeInterlocuteurClientsVR::Classe()})
    EnregistrerClasse(*c);
}
