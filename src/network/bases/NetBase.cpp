/*
 * Holds a base together: its files, the data registered with them, and the reading, saving,
 * renaming, copying and checking of the whole. The control file stands first; a reading goes
 * through the files in order, while a save takes the control file's lock where needed, lets each
 * file write itself within one group and publishes that group at the end. Data are kept sorted by
 * name, and the tables among them also in a numbered list. Functions outside the class copy,
 * rename and save bases from file names or a memory image alone.
 */
#include "network/bases/NetBase.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>

#include "kernel/objects/Recherche.h"
#include "kernel/parameters/Resultat.h"
#include "database/ReferenceArticle.h"
#include "database/TableXi.h"
#include "database/TraiterArticle.h"
#include "kernel/system/Fichiers.h"
#include "kernel/system/Memoire.h"
#include "platform/files/AccesFichiers.h"
#include "platform/files/EnregistrementGroupe.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TNetBase)
VR_CLASSE_IMPL(TOptionsVerificationBase)

TypeEventId EvenementAvantLectureBase = 0;
TypeEventId EvenementApresLectureBase = 0;
TypeEventId EvenementLectureFichierBase = 0;
TypeEventId EvenementEcritureFichierBase = 0;
TypeEventId EvenementBaseRenommee = 0;
TypeEventId EvenementAvantSauvegardeTables = 0;
TypeEventId EvenementApresSauvegardeTables = 0;
TypeEventId EvenementAvantRestaurationTables = 0;
TypeEventId EvenementApresRestaurationTables = 0;
TypeEventId EvenementAvantLiberationTables = 0;
TypeEventId EvenementApresLiberationTables = 0;
TypeEventId EvenementFusionBaseA = 0;
TypeEventId EvenementFusionBaseB = 0;

namespace {

// The extension of a file name, in capitals: extensions are compared
// without regard to case.
String ExtensionMajuscule(const String& fichier) {
  String extension = TPath::Extension(fichier);
  // An accented letter may be negative as a plain char, which toupper does not accept; the cast
  // brings it into range.
  for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

// Where the datum of that name (case ignored) stands among the data sorted
// by name, or where it would go; `trouvee` tells which.
std::size_t PlaceParNom(const std::vector<TCustomNetDonnee*>& donnees, const String& nom, bool& trouvee) {
  // A lower bound: among "Art", "Client" and "Zone", the name "CLIENT" gives 1 and is found, while
  // "Lieu" gives 2, the place where it would be inserted, and is not found.
  const auto place = std::size_t(BorneInferieure(0, std::int32_t(donnees.size()), [&](std::int32_t p) {
    return ComparerTexteLocaleSansCasse(donnees[std::size_t(p)]->Nom, nom) < 0;
  }));
  // A name that sorts after all the others gives a place equal to the size, so the bound is tested
  // before the element is read.
  trouvee = place < donnees.size() && ComparerTexteLocaleSansCasse(donnees[place]->Nom, nom) == 0;
  return place;
}

}  // namespace

TOptionsVerificationBase::TOptionsVerificationBase(TNetBase* base, TypeGenreVerification genre,
                                                   TypeOptionsVerification options)
    : TOptionsVerification(genre, options, false),
      Base(base),
      Tables(base ? std::int32_t(base->Tables().size()) + 1 : 1) {}

// Tables was sized in the constructor from the tables the base had then. A number outside that
// size is ignored here and answers false in TableMarquee, so a table registered during a pass
// cannot reach past the bits.
void TOptionsVerificationBase::MarquerTable(std::int32_t numero) {
  if (numero >= 0 && numero < Tables.GetTaille()) Tables.DefinirBit(numero, true);
}

bool TOptionsVerificationBase::TableMarquee(std::int32_t numero) const {
  return numero >= 0 && numero < Tables.GetTaille() && Tables.Bit(numero);
}

TNetBase::TNetBase(const TypeVersion& versionProgramme, const TClasseFormatter& classeFormatter,
                   TFabriqueControle controle, TFabriqueSession session)
    : versionProgramme_(versionProgramme), classeFormatter_(classeFormatter), fabriqueSession_(session) {
  // The control file is made first and stored at position 0, where the loops that skip it and
  // VerifierInvariants expect it. fichiers_ owns it; controle_ is only a second pointer to it.
  controle_ = controle ? controle(this, classeFormatter) : new TNetControleBase(this, classeFormatter);
  fichiers_.emplace_back(controle_);
  // The base takes part in verification through this delegate, whose function captures this
  // object. It is therefore taken out of the singleton's list at the very start of the destructor.
  verifiable_ = std::make_unique<TVerifiableDelegue>([this](TOptionsVerification* options) { return Verifier(options); });
  TSingletonVerifiables::Ajouter(static_cast<IVerifiable*>(verifiable_.get()));
}

TNetBase::~TNetBase() {
  // The singleton may already be gone when a base is destroyed late, so its existence is asked
  // before it is used.
  if (TSingletonVerifiables::Existe()) TSingletonVerifiables::Retirer(static_cast<IVerifiable*>(verifiable_.get()));
  // A save not made is dropped while its files are still here to be told.
  enregistrement_.reset();
  // The order matters: ViderTables calls every datum to end its subscription, so it has to run
  // while the files, and whatever goes away with them, are still there.
  session_.reset();
  ViderTables();
  fichiers_.clear();
}

// Passes a datum's EvenementDonneeEnregistree on to the base's own subscribers with the same
// parameter, so a listener can subscribe to the base once instead of to each datum. Other events
// go to the inherited handling.
bool TNetBase::RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) {
  if (id == EvenementDonneeEnregistree) {
    Notifier(id, parametre);
    return true;
  }
  return TObjetEvent::RecevoirEvenement(emetteur, id, parametre);
}

// The base answers for objects it holds: the control file gives two of the interfaces, the
// verification delegate one and the session one. The pointer obtained is thus not always a view of
// this object, and it is good only as long as the base keeps the object behind it.
HRESULT TNetBase::QueryInterface(const TGuid& iid, void** vue) {
  if (iid == IControleBase::IID) {
    *vue = static_cast<IControleBase*>(controle_);
    return S_OK;
  }
  if (iid == INetFichierParametres::IID) {
    *vue = static_cast<INetFichierParametres*>(controle_);
    return S_OK;
  }
  if (iid == IVerifiable::IID) {
    *vue = static_cast<IVerifiable*>(verifiable_.get());
    return S_OK;
  }
  // Asking for this interface is enough to create the session, since Session() makes it on first
  // use.
  if (iid == ISessionDeTravail::IID) {
    *vue = &Session();
    return S_OK;
  }
  return TObjetEvent::QueryInterface(iid, vue);
}

// Checked in debug builds only. Table numbers equal their positions, and the strict comparison of
// neighbours proves both the order by name and that no two data have names equal but for case,
// which the search in PlaceParNom relies on.
void TNetBase::VerifierInvariants() const {
#ifndef NDEBUG
  assert(!fichiers_.empty() && fichiers_.front().get() == controle_);
  for (std::size_t i = 0; i < tables_.size(); ++i) assert(tables_[i]->Numero == std::int32_t(i));
  for (std::size_t i = 1; i < donnees_.size(); ++i)
    assert(ComparerTexteLocaleSansCasse(donnees_[i - 1]->Nom, donnees_[i]->Nom) < 0);
#endif
}

// Made at the first demand, by the factory given to the constructor or else as a
// TNetSessionDeTravail, and bound to this base before anyone sees it. Later calls answer the same
// object.
ISessionDeTravail& TNetBase::Session() {
  if (!session_) {
    session_.reset(fabriqueSession_ ? fabriqueSession_(this) : new TNetSessionDeTravail(this));
    session_->DefinirBase(this);
  }
  return *session_;
}

// --- version and states

void TNetBase::ChangerVersion(const TypeVersion& version) {
  // An equal version must change nothing: going on would drop all tables and files but the control
  // file, and declare them anew for no gain.
  if (VersionsEgales(version_, version, 3)) return;
  version_ = version;
  GlobalesBase().VersionBaseCourante = version;
  const bool nulle = VersionsEgales(version_, TypeVersion{}, 3);
  // The tables' infos are taken out before the tables go and are matched again by name afterwards,
  // because the pointers in tables_ do not outlast this change. An info whose name the new version
  // does not declare as a table is dropped.
  std::vector<std::pair<String, std::unique_ptr<TInfoCustomNetTable>>> infos;
  if (!nulle)
    for (TCustomNetTable* table : tables_)
      if (auto info = table->CreerInfo()) {
        table->EcrireInfo(*info);
        infos.emplace_back(table->Nom, std::move(info));
      }
  // The data are forgotten before their files are removed, for the same reason as in the
  // destructor. The control file is spared, as controle_ points to it and it must stay first. A
  // null version stops after this, leaving a base without tables.
  ViderTables();
  RetirerFichiers(true);
  if (nulle) return;
  DeclarerTables(version_);
  for (auto& [nom, info] : infos)
    if (auto* table = dynamic_cast<TCustomNetTable*>(DonneeParNom(nom))) table->LireInfo(*info);
}

void TNetBase::ActiverEtat(TypeEtatBase etat) {
  // The states are bits of one byte, so 8 and above are refused: state 3 sets 1 << 3 = 8. A state
  // already active returns here, and the files are not told a second time.
  if (etat >= 8 || EtatActif(etat)) return;
  etats_ = std::uint8_t(etats_ | (1u << etat));
  // This state is mirrored in every file. A file made while it is active gets it from
  // FichierPourDonnee, so both places must agree.
  if (etat == EB_EnvoiPartiel)
    for (auto& fichier : fichiers_) fichier->SetActif(true);
}

void TNetBase::DesactiverEtat(TypeEtatBase etat) {
  if (etat >= 8 || !EtatActif(etat)) return;
  etats_ = std::uint8_t(etats_ & ~(1u << etat));
  if (etat == EB_EnvoiPartiel)
    for (auto& fichier : fichiers_) fichier->SetActif(false);
}

// --- data and files

void TNetBase::EnregistrerDonnee(TCustomNetDonnee* donnee) {
  bool trouvee = false;
  // A datum whose name is already known, case ignored, takes the place of the former one, which
  // keeps the order by name without moving anything.
  const std::size_t place = PlaceParNom(donnees_, donnee->Nom, trouvee);
  if (trouvee) {
    // The table it replaces leaves the tables, which are numbered again.
    if (donnees_[place] != donnee) {
      // Without this the base would go on relaying the events of a datum it no longer lists.
      donnees_[place]->Desabonner(this);
      std::erase_if(emetteurs_, [remplacee = donnees_[place]](const auto& e) { return e.second == remplacee; });
    }
    // This also runs when the same table is registered again: it leaves its position and is
    // appended below, so numbers can shift. With A, B and C numbered 0, 1 and 2, registering A
    // again gives B 0, C 1 and A 2.
    auto table = std::find(tables_.begin(), tables_.end(), donnees_[place]);
    if (table != tables_.end()) tables_.erase(table);
    donnees_[place] = donnee;
  } else {
    donnees_.insert(donnees_.begin() + std::ptrdiff_t(place), donnee);
  }
  if (auto* table = dynamic_cast<TCustomNetTable*>(donnee)) tables_.push_back(table);
  for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i]->Numero = std::int32_t(i);
  // The subscription is made once per datum, however often it is registered; a second one could
  // make the base relay the same event twice.
  if (std::none_of(emetteurs_.begin(), emetteurs_.end(), [donnee](const auto& e) { return e.second == donnee; })) {
    donnee->Abonner(this, {EvenementDonneeEnregistree});
    // The same object is kept under two addresses: as the emitter that EmetteurDetruit will be
    // given, and as the datum to look for in the lists. The two may differ when a class has
    // several bases.
    emetteurs_.emplace_back(donnee, donnee);
  }
  VerifierInvariants();
}

TCustomNetDonnee* TNetBase::DonneeParNom(const String& nom) const {
  bool trouvee = false;
  const std::size_t place = PlaceParNom(donnees_, nom, trouvee);
  return trouvee ? donnees_[place] : nullptr;
}

// Forgets a datum that is being destroyed, so that neither list keeps a dangling pointer. An
// emitter that is not in emetteurs_ is none of the base's data and changes nothing more.
void TNetBase::EmetteurDetruit(TObjetAbonnant* emetteur) {
  TObjetEvent::EmetteurDetruit(emetteur);
  auto trouve = std::find_if(emetteurs_.begin(), emetteurs_.end(), [emetteur](const auto& e) { return e.first == emetteur; });
  if (trouve == emetteurs_.end()) return;
  const void* donnee = trouve->second;
  emetteurs_.erase(trouve);
  // Only addresses are compared: the object is on its way out, so its name can no longer be asked
  // and the search by name cannot be used.
  const auto est = [donnee](const void* d) { return d == donnee; };
  donnees_.erase(std::remove_if(donnees_.begin(), donnees_.end(), est), donnees_.end());
  const auto avant = tables_.size();
  tables_.erase(std::remove_if(tables_.begin(), tables_.end(), est), tables_.end());
  // Numbers must stay equal to positions: when table 1 of 0, 1 and 2 goes, the former 2 becomes 1.
  if (tables_.size() != avant)
    for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i]->Numero = std::int32_t(i);
}

// Forgets the data without destroying them. Each one is called to end its subscription, so they
// must all still be alive here; a datum destroyed earlier has already been removed by
// EmetteurDetruit.
void TNetBase::ViderTables() {
  for (TCustomNetDonnee* donnee : donnees_) donnee->Desabonner(this);
  emetteurs_.clear();
  tables_.clear();
  donnees_.clear();
}

void TNetBase::ReinitialiserTables() {
  for (TCustomNetTable* table : tables_) table->Vider();
}

// One extension, case ignored, stands for one file: a second datum with the same extension joins
// the file already there, and the factory given with it is then not used. Without a datum the call
// only finds or makes the file.
TNetFichier* TNetBase::FichierPourDonnee(const String& extension, TFabriqueFichier fabrique,
                                         TCustomNetDonnee* donnee) {
  TNetFichier* fichier = nullptr;
  for (auto& f : fichiers_)
    if (ComparerTexteLocaleSansCasse(f->Extension(), extension) == 0) {
      fichier = f.get();
      break;
    }
  if (!fichier) {
    fichier = fabrique ? fabrique(this, classeFormatter_, extension) : new TNetFichier(this, extension, classeFormatter_);
    fichiers_.emplace_back(fichier);
    // A file made late catches up with what the others were already told: the base's name, with
    // the file keeping its own extension, and the partial sending state.
    if (!nom_.empty()) fichier->DefinirNomFichier(nom_, false);
    if (EtatActif(EB_EnvoiPartiel)) fichier->SetActif(true);
  }
  if (donnee) {
    EnregistrerDonnee(donnee);
    fichier->AjouterDonnee(donnee);
  }
  return fichier;
}

TNetFichier* TNetBase::Fichier(std::int32_t position) const {
  return position >= 0 && position < NombreFichiers() ? fichiers_[std::size_t(position)].get() : nullptr;
}

void TNetBase::RetirerFichiers(bool garderControle) {
  // A save under way cannot be made without its files: it is dropped.
  if (enregistrement_) {
    // The flag makes the TerminerEnregistrement still to come publish nothing. The nesting level
    // is left alone, since the callers that raised it will still lower it.
    enregistrement_.reset();
    enregistrementAbandonne_ = true;
  }
  // Files are taken from the back, so what remains with a count of 1 is the control file at
  // position 0.
  const std::size_t garder = garderControle ? 1 : 0;
  while (fichiers_.size() > garder) fichiers_.pop_back();
}

std::int32_t TNetBase::NombreFichiersManquants() const {
  std::int32_t manquants = 0;
  for (auto& fichier : fichiers_) manquants += !fichier->Existe();
  return manquants;
}

// --- whole base

TErreur* TNetBase::Lire(IFormatter* lecteur) {
  Notifier(EvenementAvantLectureBase, this);
  // The permission is withdrawn only while the base reads its own files, and its former value is
  // put back at the end, after a failure too. With a formatter given it is never touched.
  const bool autorisee = controle_->GetLectureAutorisee();
  if (!lecteur) controle_->SetLectureAutorisee(false);
  ActiverEtat(EB_Lecture);
  TErreur* erreur = nullptr;
  {
    // The room that sorts one table's orders serves the next.
    TXiTamponsGardes tampons;
    // By position: reading a file may change the version, which drops the
    // files after the control file.
    for (std::int32_t i = 0; i < NombreFichiers() && !erreur; ++i) {
      TNetFichier* fichier = Fichier(i);
      Notifier(EvenementLectureFichierBase, fichier);
      // The first error ends the loop. While EB_AncienneVersion is active the files are asked not
      // to report their absence.
      erreur = fichier->Lire(lecteur, !EtatActif(EB_AncienneVersion));
    }
  }
  GlobalesBase().LectureBaseInterrompue = erreur != nullptr;
  DesactiverEtat(EB_Lecture);
  // Default data are asked of every table even when the reading failed, and their errors go
  // beneath the reading's own.
  for (TCustomNetTable* table : tables_) erreur = Premiere(erreur, table->CreerDonneesParDefaut());
  if (!lecteur) controle_->SetLectureAutorisee(autorisee);
  // Sent after a failed reading as well; the global LectureBaseInterrompue is already set, so a
  // listener can tell the two cases apart.
  Notifier(EvenementApresLectureBase, this);
  // The images of the files and the sorts of the orders are gone: their room
  // goes back to the system, so that an open base holds about what its
  // records and orders need.
  RendreMemoireLibre();
  return erreur;
}

TErreur* TNetBase::Ecrire(IFormatter* ecrivain) {
  bool verrouPris = false;
  // A base written to its own files whose control file is neither locked nor on disk is new: there
  // is nothing to lock yet, so the step below is skipped.
  const bool nouvelle = !ecrivain && !controle_->EstVerrouillee() && !controle_->Existe();
  if (!controle_->EstVerrouillee() && !nouvelle) {
    TErreur* erreur = controle_->Verrouiller(true, 1, 0);
    // Verrouiller answers only the error of reading the parameters, so the lock itself is asked
    // for separately. The flag is true only for a lock taken by this call; one the caller already
    // held is left in place at the end.
    verrouPris = controle_->EstVerrouillee();
    if (!verrouPris && !controle_->GetSansVerrouillage())
      return Premiere(new TErreur(Format("TNetBase.Ecrire : La base %s est utilisée par un autre programme"_cp,
                                         {nom_})),
                      erreur);
    if (erreur) {
      // Parameters that could not be read are not written back over the file.
      if (verrouPris) controle_->Deverrouiller(false);
      return erreur;
    }
  }
  TErreur* erreur = nullptr;
  // Inside a group that is already open this only raises the level, and the files reach the disk
  // when the outermost caller ends it.
  if (!ecrivain) DebuterEnregistrement();
  for (std::int32_t i = 0; i < NombreFichiers() && !erreur; ++i) {
    TNetFichier* fichier = Fichier(i);
    Notifier(EvenementEcritureFichierBase, fichier);
    erreur = fichier->Ecrire(ecrivain);
  }
  if (!ecrivain) {
    // Must be set before the group ends, as TerminerEnregistrement reads it to decide whether the
    // session is finished. With a formatter there is no group, and the session is finished
    // directly.
    if (!erreur) enregistrementComplet_ = true;
    erreur = Premiere(erreur, TerminerEnregistrement(!erreur));
  } else if (!erreur) {
    Session().Terminer();
  }
  if (verrouPris) erreur = Premiere(erreur, controle_->Deverrouiller(false));
  return erreur;
}

// Runs the same writing as a save but gathers the files in memory: while image_ is set they go to
// the caller's vector, and neither lock nor group is taken here.
TErreur* TNetBase::EcrireImage(std::vector<TImageFichierBase>& image) {
  image.clear();
  image_ = &image;
  TErreur* erreur = nullptr;
  for (std::int32_t i = 0; i < NombreFichiers() && !erreur; ++i) {
    TNetFichier* fichier = Fichier(i);
    Notifier(EvenementEcritureFichierBase, fichier);
    erreur = fichier->Ecrire(nullptr);
  }
  // The pointer is to the caller's vector, so it must not outlast the loop: a later save would
  // write into it.
  image_ = nullptr;
  // The files written in the image are not the base's: every datum puts
  // back the layout of the base's own files, as after a save that failed.
  // Until now each file written after another saw the other's new layout,
  // so that the identifiers one file holds of another's records agree
  // within the image.
  for (std::int32_t i = 0; i < NombreFichiers(); ++i) {
    TNetFichier* fichier = Fichier(i);
    for (std::int32_t d = 0; d < fichier->NombreDonnees(); ++d) fichier->Donnee(d)->ApresPublicationFichier(false);
  }
  // A partial image is never handed over: an error answers with an empty vector, which
  // EnregistrerImageBase refuses.
  if (erreur) image.clear();
  return erreur;
}

void TNetBase::DebuterEnregistrement() {
  // Saves nest: only the call that raises the level from 0 makes the group and resets the flags.
  // Every call needs its own TerminerEnregistrement, or the group is never published.
  if (niveauEnregistrement_++ > 0) return;
  enregistrementAbandonne_ = false;
  enregistrementComplet_ = false;
  enregistrement_ = std::make_unique<fichiers::TEnregistrementGroupe>(fichiers::RacineDe(controle_->NomFichier()));
}

// One refusal at any level drops the whole group. With two levels open, an inner call with false
// brings the level to 1 and answers null; the outer call with true then publishes nothing.
TErreur* TNetBase::TerminerEnregistrement(bool valider) {
  if (niveauEnregistrement_ == 0) return nullptr;
  if (!valider) enregistrementAbandonne_ = true;
  if (--niveauEnregistrement_ > 0) return nullptr;
  // The group and the replacement flag leave the members before any of the returns below, so the
  // next save starts fresh however this one ends.
  std::unique_ptr<fichiers::TEnregistrementGroupe> groupe = std::move(enregistrement_);
  const bool remplacer = remplacerAutreBase_;
  remplacerAutreBase_ = false;
  // A dropped group is destroyed here unpublished. The answer is null, so whoever gave up the save
  // has to carry the error, as Ecrire does.
  if (!groupe || enregistrementAbandonne_) return nullptr;
  if (remplacer) {
    // What another base had at this name and this save does not write.
    std::set<String> ecrites;
    // Leftovers are matched by extension in capitals, so a former "Base.smp" counts as written
    // when the save has "Base.SMP". Their removal joins the same group and happens only if the
    // save is published.
    for (const String& cible : groupe->Cibles()) ecrites.insert(ExtensionMajuscule(cible));
    for (const String& fichier : ListerFichiersBase(controle_->NomFichier()))
      if (!ecrites.contains(ExtensionMajuscule(fichier))) groupe->Supprimer(fichier);
  }
  if (groupe->Valider()) {
    // The session ends only after the files are really in place, and only when Ecrire went through
    // all of them; a group opened for a partial save leaves it running.
    if (enregistrementComplet_) Session().Terminer();
    return nullptr;
  }
  return new TErreur(Format("TNetBase.Ecrire : Impossible d'enregistrer la base %s (%s : %s)"_cp,
                            {nom_, groupe->FichierEchoue(), String(std::strerror(groupe->Erreur()))}));
}

bool TNetBase::Renommer(const String& nom, bool ecrire) {
  const String precedent = nom_;
  const String complet = TFile::CheminComplet(nom);
  const String ancienControle = controle_->NomFichier();
  // An answer here is an error: the control file refused the name. It gets its former name back
  // and the other files have not been touched yet.
  if (controle_->DefinirNomFichier(complet, true)) {
    if (!ancienControle.empty()) controle_->DefinirNomFichier(ancienControle, true);
    return false;
  }
  bool accepte = true;
  for (std::size_t i = 1; i < fichiers_.size() && accepte; ++i)
    accepte = fichiers_[i]->DefinirNomFichier(complet, false) == nullptr;
  // The name is taken back from the control file, which settles the extension, and listeners are
  // told only if it differs from the former one.
  nom_ = controle_->NomFichier();
  if (nom_ != precedent) Notifier(EvenementBaseRenommee, this);
  if (!accepte) return false;
  return !ecrire || Ecrire(nullptr) == nullptr;
}

// Stops at the first failure, and copies already made stay. An exception is turned into an error,
// so the caller has a single kind of failure to handle.
TErreur* TNetBase::CopierFichiers(const String& destination) {
  for (auto& fichier : fichiers_) {
    try {
      if (TErreur* erreur = fichier->Copier(destination)) return erreur;
    } catch (const Exception& e) {
      return new TErreur(e.Message);
    }
  }
  return nullptr;
}

bool TNetBase::Supprimer() {
  for (auto& fichier : fichiers_)
    if (!fichier->Supprimer()) return false;
  SupprimerFichiersAnnexes(nom_);
  return true;
}

namespace {

// The regular files of the folder of `nom` whose name is the name's own
// (without its extension) followed by an extension that `accepte` takes;
// full names, in name order.
std::vector<String> FichiersNommesComme(const String& nom, bool (*accepte)(const String& extension)) {
  const String complet = TFile::CheminComplet(nom);
  const String dossier = TPath::Dossier(complet);
  const String fichier = TPath::NomFichier(complet);
  // The extension includes its dot, so "Base.SMP" leaves "Base". A name with nothing before its
  // extension answers an empty list instead of matching the whole folder.
  const String racine = fichier.substr(0, fichier.size() - TPath::Extension(fichier).size());
  std::vector<String> noms;
  if (racine.empty()) return noms;
  std::error_code ec;
  // With an error code given, a folder that is missing or cannot be opened yields an empty loop
  // rather than an exception.
  for (const auto& entree : std::filesystem::directory_iterator(Cp1252VersUtf8(dossier), ec)) {
    std::error_code ecType;
    if (!entree.is_regular_file(ecType)) continue;
    const String nomEntree = Utf8VersCp1252(entree.path().filename().string());
    // The start is compared with regard to case. A name no longer than the root is dropped, so the
    // extension below has at least one character. "Base2.SMP" passes here, but its rest "2.SMP"
    // does not begin with a dot and is dropped next.
    if (nomEntree.size() <= racine.size() || nomEntree.compare(0, racine.size(), racine) != 0) continue;
    const String extension = nomEntree.substr(racine.size());
    // The extension is what follows the last dot: "Base.x.SMP" is not Base's.
    if (extension[0] != '.' || extension.find('.', 1) != String::npos) continue;
    if (accepte(extension)) noms.push_back(TPath::Combiner(dossier, nomEntree));
  }
  // The folder is listed in no defined order; sorting makes the result the same from one run to
  // the next.
  std::sort(noms.begin(), noms.end());
  return noms;
}

// Works by exclusion: whatever bears the base's name belongs to it unless its extension is one of
// these. A new kind of working file beside a base must be added here, or copies and archives will
// take it.
bool ExtensionDeBase(const String& extension) {
  String minuscules = extension;
  for (char& c : minuscules) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* exclue : {".sem", ".bak", ".tmp", ".zip", ".journal"})
    if (minuscules == exclue) return false;
  return true;
}

// The length counts the dot: ".ab" is taken, while ".SMP" has 4 characters and is not. That is why
// ".SPR" needs a test of its own.
bool ExtensionAnnexe(const String& extension) { return extension.size() == 3; }

bool ExtensionSpr(const String& extension) { return ComparerTexteLocaleSansCasse(extension, ".SPR") == 0; }

}  // namespace

void TNetBase::SupprimerFichiersAnnexes(const String& nom) {
  if (nom.empty()) return;
  for (bool (*accepte)(const String&) : {&ExtensionAnnexe, &ExtensionSpr})
    for (const String& fichier : FichiersNommesComme(nom, accepte)) TFile::Supprimer(fichier);
}

bool TNetBase::ZipperFichiers(TCompresseurZip& compresseur) {
  bool tous = true;
  // The first file that cannot be added ends this loop and sets the answer; the annexes below are
  // still tried and do not change it.
  for (auto& fichier : fichiers_)
    if (!(tous = fichier->AjouterAuZip(compresseur))) break;
  if (!nom_.empty()) {
    for (const String& annexe : FichiersNommesComme(nom_, &ExtensionAnnexe)) compresseur.AjouterFichier(annexe);
    // Names that differ only by case, such as "Base.SPR" and "Base.spr", can both be present; only
    // the first in name order goes in.
    const auto spr = FichiersNommesComme(nom_, &ExtensionSpr);
    if (!spr.empty()) compresseur.AjouterFichier(spr.front());
  }
  return tous;
}

std::int64_t TNetBase::TailleFichiers() {
  std::int64_t taille = 0;
  for (auto& fichier : fichiers_) taille += fichier->Taille();
  return taille;
}

void TNetBase::EcrireFichiersDansFormatter(IFormatter& formateur) {
  for (auto& fichier : fichiers_) fichier->EcrireDansFormatter(formateur);
}

std::vector<String> ListerFichiersBase(const String& nomBase) {
  // An unfinished save leaves "Base.SMP.tmp-..." beside the base: it is not
  // named like the base, so it is not listed.
  return FichiersNommesComme(nomBase, &ExtensionDeBase);
}

namespace {

// The files of the base at `nomBase` copied as one save to the base named
// `nouveau` (a full name), the files there that the base
// has not removed with it; nothing when no base is there. The text of the
// failure, empty when all went (no object of the system is made: copies of
// a base run off the loop too).
String CopierFichiersBase(const String& nomBase, const String& nouveau) {
  const String racine = nouveau.substr(0, nouveau.size() - TPath::Extension(nouveau).size());
  // An interrupted save of the source is finished first, otherwise the copy could mix files from
  // before and after it.
  switch (fichiers::TerminerEnregistrementInterrompu(fichiers::RacineDe(TFile::CheminComplet(nomBase)))) {
    case fichiers::TReprise::Occupee:
      return Format("La base %s est en cours d'enregistrement par un autre programme"_cp, {nomBase});
    case fichiers::TReprise::Echouee:
      return Format("L'enregistrement interrompu de la base %s ne peut être terminé (%s)"_cp,
                    {nomBase, String(std::strerror(errno))});
    default: break;
  }
  const std::vector<String> sources = ListerFichiersBase(nomBase);
  // No base there: nothing to keep, and what is at the new name stays.
  if (sources.empty()) return String();
  // Copies and removals are gathered in one group that takes effect at Valider, so returning on a
  // failed copy publishes nothing.
  fichiers::TEnregistrementGroupe groupe(racine);
  std::set<String> copiees;
  for (const String& source : sources) {
    const String cible = racine + TPath::Extension(source);
    if (cible == source) continue;
    if (!groupe.Copier(source, cible)) return Format("Erreur de copie du fichier %s en %s", {source, cible});
    copiees.insert(ExtensionMajuscule(cible));
  }
  for (const String& ancien : ListerFichiersBase(nouveau))
    if (!copiees.contains(ExtensionMajuscule(ancien))) groupe.Supprimer(ancien);
  if (!groupe.Valider())
    return Format("Erreur de copie des fichiers de %s en %s (%s : %s)",
                  {nomBase, nouveau, groupe.FichierEchoue(), String(std::strerror(groupe.Erreur()))});
  return String();
}

}  // namespace

// The two ways differ on failure: a copy is published as one group, while a renaming goes file by
// file and stops at the first refusal, with the files before it already under their new names.
TErreur* TransfererFichiersBase(const String& nomBase, const String& nouveauNom, bool renommer) {
  const String nouveau = TFile::CheminComplet(nouveauNom);
  const String racine = nouveau.substr(0, nouveau.size() - TPath::Extension(nouveau).size());
  if (!renommer) {
    const String echec = CopierFichiersBase(nomBase, nouveau);
    return echec.empty() ? nullptr : new TErreur(echec);
  }
  for (const String& source : ListerFichiersBase(nomBase)) {
    const String cible = racine + TPath::Extension(source);
    if (cible == source) continue;
    if (!fichiers::AccesFichiers().Renommer(source, cible, true))
      return new TErreur(Format("Erreur de renommage du fichier %s en %s", {source, cible}));
  }
  return nullptr;
}

// Saves an image without an open base: what stands at the name is first copied aside, then the
// image's files and the removal of leftovers go into one group that is published at once. The text
// answered is the failure, and an empty one means success. Entry 0 of the image must be the
// control file.
String EnregistrerImageBase(const std::vector<TImageFichierBase>& image, const String& nomBase) {
  const String cible = TFile::CheminComplet(nomBase);
  const String racine = fichiers::RacineDe(cible);
  if (image.empty()) return Format("La base %s n'a aucun fichier à écrire"_cp, {cible});
  // NomAncien changes the name it is given, so it works on a copy and the target stays intact.
  String ancien = cible;
  TFile::NomAncien(ancien);
  // Asked before anything is written, because the answer is needed twice: to require that a new
  // control file's name is still free, and to settle the "_ancien" files at the end.
  const bool existait = TFile::Existe(cible);
  // What was at that name stays whole in its "_ancien" files; without them
  // nothing is written.
  if (String echec = CopierFichiersBase(cible, ancien); !echec.empty()) return echec;
  fichiers::TEnregistrementGroupe groupe(racine);
  std::set<String> ecrites;
  for (std::size_t i = 0; i < image.size(); ++i) {
    // The control file takes the target's own extension, as a base renamed
    // to it would.
    const String fichier = i == 0 && !TPath::Extension(cible).empty() ? cible : racine + image[i].Extension;
    fichiers::TOptionsPublication options;
    // The base bears its name from its control file on: it comes last, and
    // a new base's takes a name that nobody took meanwhile.
    options.Dernier = i == 0;
    options.Absente = i == 0 && !existait;
    const auto& octets = image[i].Octets;
    if (!groupe.Ajouter(fichier, std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()), 0644,
                        std::move(options)))
      break;
    ecrites.insert(ExtensionMajuscule(fichier));
  }
  // What another base had at this name and the copy does not write.
  for (const String& fichier : ListerFichiersBase(cible))
    if (!ecrites.contains(ExtensionMajuscule(fichier))) groupe.Supprimer(fichier);
  if (!groupe.Valider())
    return Format("TNetBase.Ecrire : Impossible d'enregistrer la base %s (%s : %s)"_cp,
                  {cible, groupe.FichierEchoue(), String(std::strerror(groupe.Erreur()))});
  // When nothing bore the name before, "_ancien" files left there would pass for an earlier state
  // of the new base. They go only once the save has succeeded.
  if (!existait)
    for (const String& fichier : ListerFichiersBase(ancien)) fichiers::AccesFichiers().Supprimer(fichier);
  return String();
}

// Only a save held by another program or one that could not be finished gives an error; every
// other outcome, nothing to finish included, answers null.
TErreur* TerminerEnregistrementBase(const String& nomBase) {
  const String racine = fichiers::RacineDe(TFile::CheminComplet(nomBase));
  switch (fichiers::TerminerEnregistrementInterrompu(racine)) {
    case fichiers::TReprise::Occupee:
      return new TErreur(Format("La base %s est en cours d'enregistrement par un autre programme"_cp, {nomBase}));
    case fichiers::TReprise::Echouee:
      return new TErreur(Format("L'enregistrement interrompu de la base %s ne peut être terminé (%s)"_cp,
                                {nomBase, String(std::strerror(errno))}));
    default: return nullptr;
  }
}

TErreur* TransfererFichiersBaseVersAncien(const String& nomBase, bool renommer) {
  String ancien = TFile::CheminComplet(nomBase);
  TFile::NomAncien(ancien);
  return TransfererFichiersBase(nomBase, ancien, renommer);
}

void ZipperFichiersBase(const String& nomBase, TCompresseurZip& compresseur) {
  for (const String& fichier : ListerFichiersBase(nomBase)) compresseur.AjouterFichier(fichier);
}

bool SupprimerFichiersBase(const String& nomBase) {
  for (const String& fichier : ListerFichiersBase(nomBase)) TFile::Supprimer(fichier);
  return true;
}

// --- verification

bool TNetBase::VerificationActive() { return verifiable_->GetVerificationActive(); }

IVerifiable& TNetBase::Verifiable() { return *verifiable_; }

// Nothing is done at this level; Verifier calls it only when the pass has gathered at least one
// error.
void TNetBase::SignalerErreursVerification(TOptionsVerificationBase&, TErreur*) {}

void TNetBase::FermerTables() {
  for (TCustomNetTable* table : tables_) table->Fermer();
}

void TNetBase::LibererTables() {
  for (TCustomNetTable* table : tables_) table->Liberer();
}

// Goes with DepilerPositions, which walks the tables again: each call here needs exactly one
// there, on the same tables, or a table's positions no longer pair up.
void TNetBase::EmpilerPositions() {
  for (TCustomNetTable* table : tables_) table->EmpilerPosition();
}

void TNetBase::DepilerPositions() {
  for (TCustomNetTable* table : tables_) table->DepilerPosition();
}

TErreur* TNetBase::Verifier(TOptionsVerification* options) {
  if (!options || !verifiable_->GetVerificationActive()) return nullptr;
  // Only options both asked for and enabled for this kind are run: with 0110 enabled and 0011
  // asked, 0010 remains. Nothing in common ends the pass before any position is saved.
  const auto communes = TypeOptionsVerification(verifiable_->GetOptions(options->Genre) & options->Options);
  if (communes == 0) return nullptr;
  TOptionsVerificationBase passe(this, options->Genre, communes);
  TResultat* resultat = nullptr;
  EmpilerPositions();
  try {
    // A null error adds nothing, so steps that went well need no test and the result stays null
    // until the first failure.
    TErreur::AjouterDans(TraiterAvantVerifier(passe), resultat, "TNetBase.Verifier : TraiterAvantVerifier");
    // The loop walks a copy of the list, so it stays valid if a check registers or removes a
    // table.
    for (TCustomNetTable* table : std::vector<TCustomNetTable*>(tables_)) {
      TErreur* erreur = table->VerifierArticles(&passe);
      if (!erreur) continue;
      // Marks the table in the pass itself, so the steps after the loop can tell which tables
      // failed.
      passe.MarquerTable(table->Numero);
      TErreur::AjouterDans(erreur, resultat, "TNetBase.Verifier : Erreur de vérification"_cp);
    }
    TErreur::AjouterDans(TraiterApresVerifier(passe), resultat, "TNetBase.Verifier : TraiterApresVerifier");
    if (resultat) SignalerErreursVerification(passe, static_cast<TErreur*>(resultat));
  } catch (...) {
    // Positions are put back on this path too, otherwise an exception would leave the tables where
    // the check had moved them.
    DepilerPositions();
    throw;
  }
  DepilerPositions();
  return static_cast<TErreur*>(resultat);
}

// --- merges

TErreur* TNetBase::FusionnerBaseEvenementA(TParametresFusion& parametres) {
  // No merging is done here: the listeners do the work and leave their error in the parameters,
  // which is why it is read after the notification. FusionnerBaseEvenementB goes the same way with
  // its own event.
  Notifier(EvenementFusionBaseA, &parametres);
  return parametres.Erreur;
}

TErreur* TNetBase::FusionnerBaseEvenementB(TParametresFusion& parametres) {
  Notifier(EvenementFusionBaseB, &parametres);
  return parametres.Erreur;
}

// --- saved state of the tables

TErreur* TNetBase::SauverTables() {
  // A state saved earlier is released first, so a base holds one saved state at most; if that
  // fails, nothing new is saved.
  if (TErreur* erreur = LibererTablesSauvees()) return erreur;
  AvantSauvegardeTables();
  for (TCustomNetTable* table : tables_)
    if (TErreur* erreur = table->SauverTable()) return erreur;
  // Set once every table has been saved. RestaurerTables and LibererTablesSauvees do nothing while
  // it is false.
  tablesSauvees_ = true;
  ApresSauvegardeTables();
  return nullptr;
}

TErreur* TNetBase::RestaurerTables(bool garder) {
  if (!tablesSauvees_) return nullptr;
  AvantRestaurationTables();
  for (TCustomNetTable* table : tables_)
    if (TErreur* erreur = table->RestaurerTable(garder)) return erreur;
  // With garder the saved state can be restored again; without it, a second call finds nothing
  // saved and does nothing.
  tablesSauvees_ = garder;
  ApresRestaurationTables();
  return nullptr;
}

TErreur* TNetBase::LibererTablesSauvees() {
  if (!tablesSauvees_) return nullptr;
  AvantLiberationTables();
  for (TCustomNetTable* table : tables_)
    if (TErreur* erreur = table->LibererTableSauvee()) return erreur;
  tablesSauvees_ = false;
  ApresLiberationTables();
  return nullptr;
}

// These calls frame the work on the saved state: the first of each pair is sent before any table
// is touched, the second only when all tables went through without an error.
void TNetBase::AvantSauvegardeTables() { Notifier(EvenementAvantSauvegardeTables, this); }
void TNetBase::ApresSauvegardeTables() { Notifier(EvenementApresSauvegardeTables, this); }
void TNetBase::AvantRestaurationTables() { Notifier(EvenementAvantRestaurationTables, this); }
void TNetBase::ApresRestaurationTables() { Notifier(EvenementApresRestaurationTables, this); }
void TNetBase::AvantLiberationTables() { Notifier(EvenementAvantLiberationTables, this); }
void TNetBase::ApresLiberationTables() { Notifier(EvenementApresLiberationTables, this); }

// Must run before anyone subscribes to or sends these events: until then they are all 0 and cannot
// be told apart.
void InitialiserNetBase() {
  EvenementAvantLectureBase = TObjetAbonnant::NouvelEventId();
  EvenementApresLectureBase = TObjetAbonnant::NouvelEventId();
  EvenementLectureFichierBase = TObjetAbonnant::NouvelEventId();
  EvenementEcritureFichierBase = TObjetAbonnant::NouvelEventId();
  EvenementBaseRenommee = TObjetAbonnant::NouvelEventId();
  EvenementAvantSauvegardeTables = TObjetAbonnant::NouvelEventId();
  EvenementApresSauvegardeTables = TObjetAbonnant::NouvelEventId();
  EvenementAvantRestaurationTables = TObjetAbonnant::NouvelEventId();
  EvenementApresRestaurationTables = TObjetAbonnant::NouvelEventId();
  EvenementAvantLiberationTables = TObjetAbonnant::NouvelEventId();
  EvenementApresLiberationTables = TObjetAbonnant::NouvelEventId();
  EvenementFusionBaseA = TObjetAbonnant::NouvelEventId();
  EvenementFusionBaseB = TObjetAbonnant::NouvelEventId();
}
