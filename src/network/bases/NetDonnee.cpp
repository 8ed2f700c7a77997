#include "network/bases/NetDonnee.h"

#include "kernel/parameters/Resultat.h"
#include "database/ReferenceArticle.h"
#include "network/OrdreReseau.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TCustomNetDonnee)
VR_CLASSE_IMPL(TCustomNetTable)
VR_CLASSE_IMPL(TInfoCustomNetTable)

TypeEventId EvenementAvantLectureDonnee = 0;
TypeEventId EvenementApresLectureDonnee = 0;
TypeEventId EvenementAvantEcritureDonnee = 0;
TypeEventId EvenementApresEcritureDonnee = 0;
TypeEventId EvenementAvantVerificationDonnee = 0;
TypeEventId EvenementApresVerificationDonnee = 0;
TypeEventId EvenementDonneeEnregistree = 0;

TCustomNetDonnee::~TCustomNetDonnee() {
  if (Fichier) Fichier->RetirerDonnee(this);
}

HRESULT TCustomNetDonnee::QueryInterface(const TGuid& iid, void** vue) {
  if (iid == IControleBase::IID && controle_) {
    *vue = controle_;
    return S_OK;
  }
  if (iid == IVerifiable::IID) {
    *vue = static_cast<IVerifiable*>(&Verifiable());
    return S_OK;
  }
  return TObjetEvent::QueryInterface(iid, vue);
}

TCustomVerifiable& TCustomNetDonnee::Verifiable() {
  if (!verifiable_)
    verifiable_ = std::make_unique<TVerifiableDelegue>(
        [this](TOptionsVerification* options) { return VerifierArticles(options); });
  return *verifiable_;
}

void TCustomNetDonnee::DesactiverVerification() { Verifiable().SetVerificationActive(false); }

TErreur* TCustomNetDonnee::Enregistrer() {
  IControleBase* controle = controle_ ? controle_ : Base ? &static_cast<IControleBase&>(Base->Controle()) : nullptr;
  if ((controle && controle->GetSansVerrouillage()) || (Base && Base->EtatActif(0))) return nullptr;
  AvantEnregistrementObjet();
  TErreur* erreur = nullptr;
  if (Base && Base->Controle().GetLireParametresAuVerrouillage()) {
    IControleBase& verrou = Base->Controle();
    erreur = verrou.Verrouiller(true, 1, 0);
    if (verrou.EstVerrouillee()) {
      // Parameters that could not be read leave the base's state unknown:
      // nothing is added to its file then.
      if (!erreur) {
        std::unique_ptr<TOrdreReseau> objet = ObjetAEnregistrer();
        if (objet && Fichier) {
          erreur = Fichier->AjouterCommande(objet.get());
          if (!erreur) Notifier(EvenementDonneeEnregistree, objet.get());
        }
      }
      erreur = Premiere(erreur, verrou.Deverrouiller(false));
    } else if (!verrou.GetSansVerrouillage()) {
      erreur = Premiere(new TErreur(Format("%s.Enregistrer : La base %s est utilisée par un autre programme"_cp,
                                           {ClassName(), Base->Nom()})),
                        erreur);
    }
  }
  ApresEnregistrementObjet();
  return Envelopper(erreur, Format("%s.Enregistrer : Erreur d'enregistrement de la donnée '%s'"_cp, {ClassName(), Nom}));
}

// The first error of a pass wins; the closing step's, when there is one
// too, is kept beneath it.
TErreur* TCustomNetDonnee::Lire(IFormatter& lecteur) {
  TErreur* erreur = AvantLecture();
  if (!erreur) erreur = LireEntete(lecteur);
  if (!erreur) erreur = LireDonnee(lecteur);
  return Premiere(erreur, ApresLecture());
}

TErreur* TCustomNetDonnee::Ecrire(IFormatter& ecrivain) {
  TErreur* erreur = AvantEcriture();
  if (!erreur) erreur = EcrireEntete(ecrivain);
  if (!erreur) erreur = EcrireDonnee(ecrivain);
  return Premiere(erreur, ApresEcriture());
}

TErreur* TCustomNetDonnee::VerifierFichier(IFormatter& lecteur) {
  const String contexte = Format("%s.VerifierFichier : Erreur sur vérification de la donnée '%s'"_cp,
                                 {ClassName(), Nom});
  TResultat* resultat = nullptr;
  TErreur::AjouterDans(AvantVerification(), resultat, contexte);
  if (!resultat) {
    TErreur::AjouterDans(VerifierEntete(lecteur), resultat, contexte);
    if (!resultat) TErreur::AjouterDans(VerifierDonnee(lecteur), resultat, contexte);
  }
  TErreur::AjouterDans(ApresVerification(), resultat, contexte);
  return static_cast<TErreur*>(resultat);
}

TErreur* TCustomNetDonnee::AvantLecture() {
  Notifier(EvenementAvantLectureDonnee, this);
  return nullptr;
}

TErreur* TCustomNetDonnee::ApresLecture() {
  Notifier(EvenementApresLectureDonnee, this);
  return nullptr;
}

TErreur* TCustomNetDonnee::AvantEcriture() {
  Notifier(EvenementAvantEcritureDonnee, this);
  return nullptr;
}

TErreur* TCustomNetDonnee::ApresEcriture() {
  Notifier(EvenementApresEcritureDonnee, this);
  return nullptr;
}

TErreur* TCustomNetDonnee::AvantVerification() {
  Notifier(EvenementAvantVerificationDonnee, this);
  return nullptr;
}

TErreur* TCustomNetDonnee::ApresVerification() {
  Notifier(EvenementApresVerificationDonnee, this);
  return nullptr;
}

// --- table

TCustomNetTable::TCustomNetTable(TNetBase* base, const String& nom, std::int32_t tailleArticle,
                                 IControleBase* controle)
    : TCustomNetDonnee(base, nom, controle),
      TamponArticle(std::size_t(tailleArticle > 0 ? tailleArticle : 0), 0),
      tailleArticle_(tailleArticle) {}

TCustomNetTable::~TCustomNetTable() = default;

TErreur* TCustomNetTable::ApresLecture() {
  TErreur* erreur = TCustomNetDonnee::ApresLecture();
  if (!erreur) erreur = CreerDonneesParDefaut();
  return erreur;
}

TErreur* TCustomNetTable::SauverTable() {
  sauvees_ = std::make_unique<TTableauIndices>(&PositionsLibres);
  return nullptr;
}

TErreur* TCustomNetTable::RestaurerTable(bool garder) {
  if (!sauvees_)
    return new TErreur(Format("%s.RestaurerTable : Impossible de restaurer une table non sauvée"_cp, {Nom}));
  PositionsLibres.Assigner(*sauvees_);
  if (!garder) sauvees_.reset();
  return nullptr;
}

TErreur* TCustomNetTable::LibererTableSauvee() {
  if (!sauvees_)
    return new TErreur(Format("%s.LibererTableSauvee : Impossible de libérer une table non sauvée"_cp, {Nom}));
  sauvees_.reset();
  return nullptr;
}

void InitialiserNetDonnee() {
  EvenementAvantLectureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementApresLectureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementAvantEcritureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementApresEcritureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementAvantVerificationDonnee = TObjetAbonnant::NouvelEventId();
  EvenementApresVerificationDonnee = TObjetAbonnant::NouvelEventId();
  EvenementDonneeEnregistree = TObjetAbonnant::NouvelEventId();
}
