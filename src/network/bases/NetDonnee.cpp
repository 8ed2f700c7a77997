/*
 * Gives the data of a base, tables among them, their common course of work. Reading, writing and
 * checking each run an opening step, the header, the content and a closing step, with an event
 * notified at both ends. Enregistrer instead locks the base, appends one command to the datum's
 * file and unlocks. Tables add default records, a saved copy of their free positions, merges
 * handed to event subscribers, and conversions between key, identifier and number that move the
 * current position and put it back. The event ids are 0 until InitialiserNetDonnee runs, so it has
 * to come before anything subscribes by them.
 */
#include "network/bases/NetDonnee.h"

#include "kernel/parameters/Resultat.h"
#include "database/ReferenceArticle.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TCustomNetDonnee)
VR_CLASSE_IMPL(TCustomNetTable)
VR_CLASSE_IMPL(TInfoCustomNetTable)
VR_CLASSE_IMPL(TParametresFusion)

TypeEventId EvenementAvantLectureDonnee = 0;
TypeEventId EvenementApresLectureDonnee = 0;
TypeEventId EvenementAvantEcritureDonnee = 0;
TypeEventId EvenementApresEcritureDonnee = 0;
TypeEventId EvenementAvantVerificationDonnee = 0;
TypeEventId EvenementApresVerificationDonnee = 0;
// Carries the command just appended, not the datum.
TypeEventId EvenementDonneeEnregistree = 0;
TypeEventId EvenementAvantApplication = 0;
TypeEventId EvenementApresApplication = 0;
TypeEventId EvenementFichierCharge = 0;
TypeEventId EvenementArticleLu = 0;
// The four merge events carry the TParametresFusion; its Erreur field is what the notifying
// methods return, so a subscriber reports a failure there.
TypeEventId EvenementFusionA = 0;
TypeEventId EvenementFusionMode0 = 0;
TypeEventId EvenementFusionTable = 0;
TypeEventId EvenementFusionB = 0;

// Leaves the file's list, so that the file is not left with a pointer to a destroyed datum.
TCustomNetDonnee::~TCustomNetDonnee() {
  if (Fichier) Fichier->RetirerDonnee(this);
}

HRESULT TCustomNetDonnee::QueryInterface(const TGuid& iid, void** vue) {
  // Answered with the control object given at construction, not with this datum; without one the
  // request goes on to the base class.
  if (iid == IControleBase::IID && controle_) {
    *vue = controle_;
    return S_OK;
  }
  // Asking for this view creates the delegate if it does not exist yet.
  if (iid == IVerifiable::IID) {
    *vue = static_cast<IVerifiable*>(&Verifiable());
    return S_OK;
  }
  if (iid == ISerializable::IID) {
    *vue = static_cast<ISerializable*>(this);
    return S_OK;
  }
  return TObjetEvent::QueryInterface(iid, vue);
}

// This interface returns nothing, so an error from Ecrire becomes an exception that carries its
// label; Deserialiser does the same for Lire.
void TCustomNetDonnee::Serialiser(IFormatter& formatter, const TClass*) {
  if (TErreur* erreur = Ecrire(formatter)) throw EWriteError(erreur->GetLibelle());
}

void TCustomNetDonnee::Deserialiser(IFormatter& formatter, const TClass*) {
  if (TErreur* erreur = Lire(formatter)) throw EReadError(erreur->GetLibelle());
}

// Made on first use. The delegate calls back through the captured this, so it must not outlive the
// datum, whose member owns it.
TCustomVerifiable& TCustomNetDonnee::Verifiable() {
  if (!verifiable_)
    verifiable_ = std::make_unique<TVerifiableDelegue>(
        [this](TOptionsVerification* options) { return VerifierArticles(options); });
  return *verifiable_;
}

// Goes through Verifiable() so that the delegate exists to hold the setting, even when nothing has
// asked for a check before.
void TCustomNetDonnee::DesactiverVerification() { Verifiable().SetVerificationActive(false); }

TErreur* TCustomNetDonnee::Enregistrer() {
  // A control object given to the datum goes before the base's own, but only for this test: the
  // lock below is taken on the base's.
  IControleBase* controle = controle_ ? controle_ : Base ? &static_cast<IControleBase&>(Base->Controle()) : nullptr;
  // With locking turned off, or while the base is being read, nothing is saved and the answer is
  // success; the two object hooks do not run either.
  if ((controle && controle->GetSansVerrouillage()) || (Base && Base->EtatActif(EB_Lecture))) return nullptr;
  AvantEnregistrementObjet();
  TErreur* erreur = nullptr;
  // When the base does not read its parameters at each lock, no command is written and only the
  // two hooks run.
  if (Base && Base->Controle().GetLireParametresAuVerrouillage()) {
    IControleBase& verrou = Base->Controle();
    erreur = verrou.Verrouiller(true, 1, 0);
    // The returned error does not tell whether the lock is held: Verrouiller answers null when the
    // file cannot be opened, and can answer a parameter error with the lock taken. Only this test
    // decides, and a lock taken is released even after an error.
    if (verrou.EstVerrouillee()) {
      // Parameters that could not be read leave the base's state unknown:
      // nothing is added to its file then.
      if (!erreur) {
        // The command is owned here and destroyed at the end of this block: subscribers see it
        // while the base is still locked and must not keep the pointer.
        std::unique_ptr<TOrdreReseau> objet = ObjetAEnregistrer();
        if (objet && Fichier) {
          erreur = Fichier->AjouterCommande(objet.get());
          if (!erreur) Notifier(EvenementDonneeEnregistree, objet.get());
        }
      }
      // Gives back one level. If the base was already locked once, the count goes 1, 2, then 1
      // again, and leaving 2 writes the parameters unless a base reading was interrupted. If it
      // was unlocked, the count goes 0, 1, 0 and the file is closed without writing them.
      erreur = Premiere(erreur, verrou.Deverrouiller(false));
    } else if (!verrou.GetSansVerrouillage()) {
      // Any error Verrouiller gave goes beneath this one, so the cause is kept.
      erreur = Premiere(new TErreur(Format("%s.Enregistrer : La base %s est utilisée par un autre programme"_cp,
                                           {ClassName(), Base->Nom()})),
                        erreur);
    }
  }
  // Runs after a failure too, to match the AvantEnregistrementObjet call above.
  ApresEnregistrementObjet();
  return Envelopper(erreur, Format("%s.Enregistrer : Erreur d'enregistrement de la donnée '%s'"_cp, {ClassName(), Nom}));
}

// The first error of a pass wins; the closing step's, when there is one
// too, is kept beneath it.
TErreur* TCustomNetDonnee::Lire(IFormatter& lecteur) {
  TErreur* erreur = AvantLecture();
  if (!erreur) erreur = LireEntete(lecteur);
  if (!erreur) erreur = LireDonnee(lecteur);
  // ApresLecture is called whatever failed before. For a table this means that default records are
  // created after a failed reading as well.
  return Premiere(erreur, ApresLecture());
}

// EcrireEntete and EcrireDonnee must put out exactly what LireEntete and LireDonnee take in: in a
// database file nothing marks where the content ends.
TErreur* TCustomNetDonnee::Ecrire(IFormatter& ecrivain) {
  TErreur* erreur = AvantEcriture();
  if (!erreur) erreur = EcrireEntete(ecrivain);
  if (!erreur) erreur = EcrireDonnee(ecrivain);
  return Premiere(erreur, ApresEcriture());
}

// Same course as Lire, but errors are gathered under one context message. A step runs only while
// resultat is null, except the closing one, whose error joins those already there.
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

// By itself it only notifies and never refuses; an error returned from this step would keep Lire
// from reaching the header.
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

// The event goes out first, so its subscribers run before this step creates the default records.
TErreur* TCustomNetTable::ApresLecture() {
  TErreur* erreur = TCustomNetDonnee::ApresLecture();
  if (!erreur) erreur = CreerDonneesParDefaut();
  return erreur;
}

TErreur* TCustomNetTable::FaireApresChargementFichier() {
  // The base whose files are being read is the current one; a table made
  // outside the application has its own alone. Every user may change the
  // data (the users base answers so for all), so only a merge keeps the
  // default records out.
  TNetBase* base = ObtenirNetBase(GlobalesBase().NumeroBaseCourante);
  if (!base) base = Base;
  // With no base at all there is no merge to respect, so the default records are created.
  TErreur* erreur = base && base->EtatActif(EB_Fusion) ? nullptr : CreerDonneesParDefaut();
  // Notified even when creating the default records failed.
  Notifier(EvenementFichierCharge, this);
  return erreur;
}

// The record buffers are not passed on: subscribers get the table alone.
TErreur* TCustomNetTable::ApresLectureArticle(const std::uint8_t*, std::uint8_t*) {
  Notifier(EvenementArticleLu, this);
  return nullptr;
}

// Keeps a single saved set, of the free positions and not of the records; saving again replaces
// the earlier one.
TErreur* TCustomNetTable::SauverTable() {
  sauvees_ = std::make_unique<TTableauIndices>(&PositionsLibres);
  return nullptr;
}

// With garder true the saved set stays and can be restored again; with false the next restore
// needs a new SauverTable.
TErreur* TCustomNetTable::RestaurerTable(bool garder) {
  if (!sauvees_)
    return new TErreur(Format("%s.RestaurerTable : Impossible de restaurer une table non sauvée"_cp, {Nom}));
  PositionsLibres.Assigner(*sauvees_);
  if (!garder) sauvees_.reset();
  return nullptr;
}

// Gives up the saved set without restoring it. After RestaurerTable(false) there is none left, so
// calling this is an error.
TErreur* TCustomNetTable::LibererTableSauvee() {
  if (!sauvees_)
    return new TErreur(Format("%s.LibererTableSauvee : Impossible de libérer une table non sauvée"_cp, {Nom}));
  sauvees_.reset();
  return nullptr;
}

// --- merges

void AjouterErreurFusion(TParametresFusion& parametres, TResultat* resultat) {
  // AjouterDans takes a reference to a TResultat pointer, which cannot bind to the TErreur pointer
  // of the field; hence the local copy, stored back afterwards.
  TResultat* erreur = parametres.Erreur;
  TErreur::AjouterDans(resultat, erreur, "Erreur pendant la fusion");
  parametres.Erreur = static_cast<TErreur*>(erreur);
}

// A refused mode returns null, just as a merge without error does. Mode 0 has its own method and
// every other accepted mode goes to FusionnerTable; the A and B events are not raised from here.
TErreur* TCustomNetTable::Fusionner(TParametresFusion& parametres) {
  if (!AccepteFusion(parametres.Mode)) return nullptr;
  return parametres.Mode == 0 ? FusionnerMode0(parametres) : FusionnerTable(parametres);
}

TErreur* TCustomNetTable::FusionnerArticle(TCustomNetTable&, TParametresFusion&) { return nullptr; }

// Returns whatever Erreur holds, so an error recorded earlier in the same merge comes back too.
// The pointer also stays in parametres: it is not a second error to add. The three methods below
// work alike.
TErreur* TCustomNetTable::FusionnerEvenementA(TParametresFusion& parametres) {
  Notifier(EvenementFusionA, &parametres);
  return parametres.Erreur;
}

TErreur* TCustomNetTable::FusionnerMode0(TParametresFusion& parametres) {
  Notifier(EvenementFusionMode0, &parametres);
  return parametres.Erreur;
}

TErreur* TCustomNetTable::FusionnerTable(TParametresFusion& parametres) {
  Notifier(EvenementFusionTable, &parametres);
  return parametres.Erreur;
}

TErreur* TCustomNetTable::FusionnerEvenementB(TParametresFusion& parametres) {
  Notifier(EvenementFusionB, &parametres);
  return parametres.Erreur;
}

// --- conversions

namespace {

// The table's position pushed for the life of a conversion.
class TPositionGardee {
 public:
  // Tied to scope so that each way out of a conversion, an exception included, pops exactly what
  // was pushed.
  explicit TPositionGardee(TCustomNetTable& table) : table_(table) { table_.EmpilerPosition(); }
  ~TPositionGardee() { table_.DepilerPosition(); }
  // A copy would pop the position a second time.
  TPositionGardee(const TPositionGardee&) = delete;
  TPositionGardee& operator=(const TPositionGardee&) = delete;

 private:
  TCustomNetTable& table_;
};

}  // namespace

// On failure identifiant keeps its former value, so the caller must look at the answer first. The
// same holds for CleDIdentifiant, NumeroDIdentifiant and NumeroDeCle, whereas the two conversions
// that start from a number clear their result before anything else.
bool TCustomNetTable::IdentifiantDeCle(TCleArticle cle, TIdentifiant& identifiant) {
  if (!TableExiste()) return false;
  // Made only once the table is known to exist, and popped after the result has been read from the
  // record found.
  TPositionGardee garde(*this);
  if (!AllerACle(cle)) return false;
  identifiant = IdentifiantCourant();
  return true;
}

bool TCustomNetTable::CleDIdentifiant(TIdentifiant identifiant, TCleArticle& cle) {
  if (!TableExiste()) return false;
  TPositionGardee garde(*this);
  if (!AllerAIdentifiant(identifiant)) return false;
  cle = CleCourante();
  return true;
}

bool TCustomNetTable::IdentifiantDeNumero(TNumeroArticle numero, TIdentifiant& identifiant) {
  identifiant = TIdentifiant();
  if (!TableExiste()) return false;
  TPositionGardee garde(*this);
  if (!AccederNumero(numero)) return false;
  identifiant = IdentifiantCourant();
  return true;
}

bool TCustomNetTable::NumeroDIdentifiant(TIdentifiant identifiant, TNumeroArticle& numero) {
  if (!TableExiste()) return false;
  TPositionGardee garde(*this);
  if (!AllerAIdentifiant(identifiant)) return false;
  numero = NumeroCourant();
  return true;
}

bool TCustomNetTable::CleDeNumero(TNumeroArticle numero, TCleArticle& cle) {
  cle = TCleArticle();
  if (!TableExiste()) return false;
  TPositionGardee garde(*this);
  if (!AccederNumero(numero)) return false;
  cle = CleCourante();
  return true;
}

bool TCustomNetTable::NumeroDeCle(TCleArticle cle, TNumeroArticle& numero) {
  if (!TableExiste()) return false;
  TPositionGardee garde(*this);
  if (!AllerACle(cle)) return false;
  numero = NumeroCourant();
  return true;
}

// Identifiers without a record are left out, so ranks need not match: three identifiers with the
// second unknown give two numbers, the third one's now at rank 1. The other list conversions drop
// unknown entries the same way.
std::vector<TNumeroArticle> TCustomNetTable::IdentifiantsVersNumeros(std::span<const TIdentifiant> identifiants) {
  std::vector<TNumeroArticle> numeros;
  for (TIdentifiant identifiant : identifiants)
    if (TNumeroArticle numero; NumeroDIdentifiant(identifiant, numero)) numeros.push_back(numero);
  return numeros;
}

std::vector<TIdentifiant> TCustomNetTable::NumerosVersIdentifiants(std::span<const TNumeroArticle> numeros) {
  std::vector<TIdentifiant> identifiants;
  for (TNumeroArticle numero : numeros)
    if (TIdentifiant identifiant; IdentifiantDeNumero(numero, identifiant)) identifiants.push_back(identifiant);
  return identifiants;
}

void TCustomNetTable::IdentifiantsVersNumeros(const TypeTableInd& identifiants, TypeTableInd& numeros) {
  // The result is emptied before the source is read, so the two must not be the same list; this
  // goes for each conversion that fills a TypeTableInd.
  ViderTableInd(numeros);
  // These lists count from 1 to Nombre inclusive. The identifier is turned back to signed, undoing
  // the cast made in NumerosVersIdentifiants.
  for (std::int32_t i = 1; i <= identifiants.Nombre; ++i)
    if (TNumeroArticle n; NumeroDIdentifiant(TIdentifiant(std::int32_t(identifiants[i])), n))
      AjouterTableInd(n.Valeur, numeros);
}

void TCustomNetTable::NumerosVersIdentifiants(const TypeTableInd& numeros, TypeTableInd& identifiants) {
  ViderTableInd(identifiants);
  // Identifiers are signed but the list holds unsigned values: -1 is stored as 4294967295 and
  // comes back as -1 in the reverse conversion.
  for (std::int32_t i = 1; i <= numeros.Nombre; ++i)
    if (TIdentifiant id; IdentifiantDeNumero(TNumeroArticle(numeros[i]), id))
      AjouterTableInd(std::uint32_t(id.Valeur), identifiants);
}

void TCustomNetTable::ClesVersNumeros(const TypeTableInd& cles, TypeTableInd& numeros) {
  ViderTableInd(numeros);
  for (std::int32_t i = 1; i <= cles.Nombre; ++i)
    if (TNumeroArticle n; NumeroDeCle(TCleArticle(cles[i]), n)) AjouterTableInd(n.Valeur, numeros);
}

std::unique_ptr<TTableauIndices> TCustomNetTable::TableauClesVersNumeros(const TTableauIndices& cles) {
  auto numeros = std::make_unique<TTableauIndices>(16);
  // Ranks start at 1 here as well, unlike the TArrayOfNumero conversions below, which start at 0.
  for (std::int32_t i = 1; i <= cles.Nombre(); ++i)
    if (TNumeroArticle n; NumeroDeCle(TCleArticle(cles.Element(i)), n)) numeros->Empiler(n.Valeur);
  return numeros;
}

void TCustomNetTable::TableauClesVersListeNumeros(const TTableauIndices& cles, TypeTableInd& numeros) {
  ViderTableInd(numeros);
  for (std::int32_t i = 1; i <= cles.Nombre(); ++i)
    if (TNumeroArticle n; NumeroDeCle(TCleArticle(cles.Element(i)), n)) AjouterTableInd(n.Valeur, numeros);
}

void TCustomNetTable::NumerosVersCles(const TypeTableInd& numeros, TypeTableInd& cles) {
  ViderTableInd(cles);
  for (std::int32_t i = 1; i <= numeros.Nombre; ++i)
    if (TCleArticle c; CleDeNumero(TNumeroArticle(numeros[i]), c)) AjouterTableInd(c.Valeur, cles);
}

std::unique_ptr<TTableauIndices> TCustomNetTable::TableauNumerosVersCles(const TTableauIndices& numeros) {
  auto cles = std::make_unique<TTableauIndices>(16);
  for (std::int32_t i = 1; i <= numeros.Nombre(); ++i)
    if (TCleArticle c; CleDeNumero(TNumeroArticle(numeros.Element(i)), c)) cles->Empiler(c.Valeur);
  return cles;
}

std::unique_ptr<TTableauIndices> TCustomNetTable::ListeNumerosVersTableauCles(const TypeTableInd& numeros) {
  auto cles = std::make_unique<TTableauIndices>(16);
  for (std::int32_t i = 1; i <= numeros.Nombre; ++i)
    if (TCleArticle c; CleDeNumero(TNumeroArticle(numeros[i]), c)) cles->Empiler(c.Valeur);
  return cles;
}

// Goes on past a missing key: three keys with one unknown give two numbers and the answer False.
// An empty list gives an empty array and True.
bool TCustomNetTable::ClesVersNumerosArray(const TArrayOfNumero& cles, std::unique_ptr<TArrayOfNumero>& numeros) {
  // Replaces and destroys any array numeros held, so cles must not refer to that one.
  numeros = std::make_unique<TArrayOfNumero>();
  bool tous = true;
  for (std::int32_t rang = 0; rang < cles.NombreElements(); ++rang) {
    if (TNumeroArticle n; NumeroDeCle(TCleArticle(cles.GetElement(rang)), n))
      numeros->Ajouter(n.Valeur);
    else
      tous = false;
  }
  return tous;
}

// Mirrors ClesVersNumerosArray: False means that at least one number had no key, and the keys
// found are still delivered.
bool TCustomNetTable::NumerosVersClesArray(const TArrayOfNumero& numeros, std::unique_ptr<TArrayOfNumero>& cles) {
  cles = std::make_unique<TArrayOfNumero>();
  bool tous = true;
  for (std::int32_t rang = 0; rang < numeros.NombreElements(); ++rang) {
    if (TCleArticle c; CleDeNumero(TNumeroArticle(numeros.GetElement(rang)), c))
      cles->Ajouter(c.Valeur);
    else
      tous = false;
  }
  return tous;
}

// --- changes received

TErreur* TCustomNetTable::AvantApplication(const std::uint8_t*, std::uint8_t*, TypeGenreModif) {
  // Subscribers learn which table is concerned, but neither the record nor the kind of change;
  // ApresApplication is the same.
  Notifier(EvenementAvantApplication, this);
  return nullptr;
}

TErreur* TCustomNetTable::ApresApplication(const std::uint8_t*, std::uint8_t*, TypeGenreModif) {
  Notifier(EvenementApresApplication, this);
  return nullptr;
}

// --- arrays of data

std::int8_t ElementsNetDonnee::Comparer(Type a, Type b, std::intptr_t, std::int32_t) {
  // A null entry sorts before any datum and two nulls are equal: (null, x) gives -1, (x, null)
  // gives 1.
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  // Names that differ only in case count as equal.
  return ComparerTexteLocaleSansCasse(a->Nom, b->Nom);
}

String ElementsNetDonnee::Tracer(Type e, bool detail, TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerDebut("Element", Libelle);
  {
    // The writer's level comes back even when the datum's trace raises.
    traceur->SetNiveau(traceur->Niveau() + 1);
    // Declared after the level is raised, so its destructor undoes a raise that did take place.
    struct TNiveau {
      TCustomTraceur& t;
      ~TNiveau() { t.SetNiveau(t.Niveau() - 1); }
    } niveau{*traceur};
    s += TCustomTracable::TracerInstance(e, detail, traceur);
  }
  // The inner block has ended, so the closing mark is written at the same level as the opening
  // one.
  s += traceur->TracerFin("Element");
  return s;
}

void ElementsNetDonnee::Ecrire(Type e, IFormatter& formatter, const TClass* mode) { formatter.EcrireObjet(e, mode); }

ElementsNetDonnee::Type ElementsNetDonnee::Lire(IFormatter& formatter, const TClass* mode) {
  return Lire(formatter, mode, TCustomNetDonnee::Classe());
}

// The mode is not used. An expected class outside the TCustomNetDonnee family is replaced by
// TCustomNetDonnee itself, which is what the unchecked cast below relies on.
ElementsNetDonnee::Type ElementsNetDonnee::Lire(IFormatter& formatter, const TClass*, const TClass& attendue) {
  const TClass& classe = attendue.InheritsFrom(TCustomNetDonnee::Classe()) ? attendue : TCustomNetDonnee::Classe();
  return static_cast<TCustomNetDonnee*>(formatter.LireObjet(classe));
}

void ElementsNetDonnee::Adopter(Type e) { ElementsObjet::Adopter(e); }

// Instantiated here, where the element functions the two templates call are defined.
template class TCustomArrayOf<ElementsNetDonnee>;
template class TArrayOf<ElementsNetDonnee>;

// An id copied elsewhere before this call would still be 0, so read these variables only
// afterwards.
void InitialiserNetDonnee() {
  EvenementAvantLectureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementApresLectureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementAvantEcritureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementApresEcritureDonnee = TObjetAbonnant::NouvelEventId();
  EvenementAvantVerificationDonnee = TObjetAbonnant::NouvelEventId();
  EvenementApresVerificationDonnee = TObjetAbonnant::NouvelEventId();
  EvenementDonneeEnregistree = TObjetAbonnant::NouvelEventId();
  EvenementAvantApplication = TObjetAbonnant::NouvelEventId();
  EvenementApresApplication = TObjetAbonnant::NouvelEventId();
  EvenementFusionA = TObjetAbonnant::NouvelEventId();
  EvenementFusionMode0 = TObjetAbonnant::NouvelEventId();
  EvenementFusionTable = TObjetAbonnant::NouvelEventId();
  EvenementFusionB = TObjetAbonnant::NouvelEventId();
  EvenementFichierCharge = TObjetAbonnant::NouvelEventId();
  EvenementArticleLu = TObjetAbonnant::NouvelEventId();
}
