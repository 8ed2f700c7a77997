#include "network/bases/NetBase.h"

#include <algorithm>
#include <cassert>

#include "kernel/objects/Recherche.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Fichiers.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TNetBase)

TypeEventId EvenementAvantLectureBase = 0;
TypeEventId EvenementApresLectureBase = 0;
TypeEventId EvenementLectureFichierBase = 0;
TypeEventId EvenementEcritureFichierBase = 0;
TypeEventId EvenementBaseRenommee = 0;

namespace {

// Where the datum of that name (case ignored) stands among the data sorted
// by name, or where it would go; `trouvee` tells which.
std::size_t PlaceParNom(const std::vector<TCustomNetDonnee*>& donnees, const String& nom, bool& trouvee) {
  const auto place = std::size_t(BorneInferieure(0, std::int32_t(donnees.size()), [&](std::int32_t p) {
    return ComparerTexteLocaleSansCasse(donnees[std::size_t(p)]->Nom, nom) < 0;
  }));
  trouvee = place < donnees.size() && ComparerTexteLocaleSansCasse(donnees[place]->Nom, nom) == 0;
  return place;
}

}  // namespace

TNetBase::TNetBase(const TypeVersion& versionProgramme, const TClasseFormatter& classeFormatter,
                   TFabriqueControle controle, TFabriqueSession session)
    : versionProgramme_(versionProgramme), classeFormatter_(classeFormatter), fabriqueSession_(session) {
  controle_ = controle ? controle(this, classeFormatter) : new TNetControleBase(this, classeFormatter);
  fichiers_.emplace_back(controle_);
}

TNetBase::~TNetBase() {
  session_.reset();
  ViderTables();
  fichiers_.clear();
}

HRESULT TNetBase::QueryInterface(const TGuid& iid, void** vue) {
  if (iid == IControleBase::IID) {
    *vue = static_cast<IControleBase*>(controle_);
    return S_OK;
  }
  if (iid == INetFichierParametres::IID) {
    *vue = static_cast<INetFichierParametres*>(controle_);
    return S_OK;
  }
  if (iid == ISessionDeTravail::IID) {
    *vue = &Session();
    return S_OK;
  }
  return TObjetEvent::QueryInterface(iid, vue);
}

void TNetBase::VerifierInvariants() const {
#ifndef NDEBUG
  assert(!fichiers_.empty() && fichiers_.front().get() == controle_);
  for (std::size_t i = 0; i < tables_.size(); ++i) assert(tables_[i]->Numero == std::int32_t(i));
  for (std::size_t i = 1; i < donnees_.size(); ++i)
    assert(ComparerTexteLocaleSansCasse(donnees_[i - 1]->Nom, donnees_[i]->Nom) < 0);
#endif
}

ISessionDeTravail& TNetBase::Session() {
  if (!session_) {
    session_.reset(fabriqueSession_ ? fabriqueSession_(this) : new TNetSessionDeTravail(this));
    session_->DefinirBase(this);
  }
  return *session_;
}

// --- version and states

void TNetBase::ChangerVersion(const TypeVersion& version) {
  if (VersionsEgales(version_, version, 3)) return;
  version_ = version;
  ViderTables();
  RetirerFichiers(true);
  if (!VersionsEgales(version_, TypeVersion{}, 3)) DeclarerTables(version_);
}

void TNetBase::ActiverEtat(std::uint8_t etat) {
  if (etat >= 8 || EtatActif(etat)) return;
  etats_ = std::uint8_t(etats_ | (1u << etat));
  if (etat == 6)
    for (auto& fichier : fichiers_) fichier->SetActif(true);
}

void TNetBase::DesactiverEtat(std::uint8_t etat) {
  if (etat >= 8 || !EtatActif(etat)) return;
  etats_ = std::uint8_t(etats_ & ~(1u << etat));
  if (etat == 6)
    for (auto& fichier : fichiers_) fichier->SetActif(false);
}

// --- data and files

void TNetBase::EnregistrerDonnee(TCustomNetDonnee* donnee) {
  bool trouvee = false;
  const std::size_t place = PlaceParNom(donnees_, donnee->Nom, trouvee);
  if (trouvee) {
    // The table it replaces leaves the tables, which are numbered again.
    auto table = std::find(tables_.begin(), tables_.end(), donnees_[place]);
    if (table != tables_.end()) tables_.erase(table);
    donnees_[place] = donnee;
  } else {
    donnees_.insert(donnees_.begin() + std::ptrdiff_t(place), donnee);
  }
  if (auto* table = dynamic_cast<TCustomNetTable*>(donnee)) tables_.push_back(table);
  for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i]->Numero = std::int32_t(i);
  VerifierInvariants();
}

TCustomNetDonnee* TNetBase::DonneeParNom(const String& nom) const {
  bool trouvee = false;
  const std::size_t place = PlaceParNom(donnees_, nom, trouvee);
  return trouvee ? donnees_[place] : nullptr;
}

void TNetBase::ViderTables() {
  tables_.clear();
  donnees_.clear();
}

void TNetBase::ReinitialiserTables() {
  for (TCustomNetTable* table : tables_) table->Vider();
}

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
    if (!nom_.empty()) fichier->DefinirNomFichier(nom_, false);
    if (EtatActif(6)) fichier->SetActif(true);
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
  const bool autorisee = controle_->GetLectureAutorisee();
  if (!lecteur) controle_->SetLectureAutorisee(false);
  ActiverEtat(0);
  TErreur* erreur = nullptr;
  // By position: reading a file may change the version, which drops the
  // files after the control file.
  for (std::int32_t i = 0; i < NombreFichiers() && !erreur; ++i) {
    TNetFichier* fichier = Fichier(i);
    Notifier(EvenementLectureFichierBase, fichier);
    erreur = fichier->Lire(lecteur, !EtatActif(4));
  }
  GlobalesBase().LectureBaseInterrompue = erreur != nullptr;
  DesactiverEtat(0);
  for (TCustomNetTable* table : tables_) erreur = Premiere(erreur, table->CreerDonneesParDefaut());
  if (!lecteur) controle_->SetLectureAutorisee(autorisee);
  Notifier(EvenementApresLectureBase, this);
  return erreur;
}

TErreur* TNetBase::Ecrire(IFormatter* ecrivain) {
  bool verrouPris = false;
  if (!controle_->EstVerrouillee()) {
    TErreur* erreur = controle_->Verrouiller(true, 1, 0);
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
  for (std::int32_t i = 0; i < NombreFichiers() && !erreur; ++i) {
    TNetFichier* fichier = Fichier(i);
    Notifier(EvenementEcritureFichierBase, fichier);
    erreur = fichier->Ecrire(ecrivain);
  }
  if (!erreur) Session().Terminer();
  if (verrouPris) erreur = Premiere(erreur, controle_->Deverrouiller(false));
  return erreur;
}

bool TNetBase::Renommer(const String& nom, bool ecrire) {
  const String precedent = nom_;
  const String complet = TFile::CheminComplet(nom);
  const String ancienControle = controle_->NomFichier();
  if (controle_->DefinirNomFichier(complet, true)) {
    if (!ancienControle.empty()) controle_->DefinirNomFichier(ancienControle, true);
    return false;
  }
  bool accepte = true;
  for (std::size_t i = 1; i < fichiers_.size() && accepte; ++i)
    accepte = fichiers_[i]->DefinirNomFichier(complet, false) == nullptr;
  nom_ = controle_->NomFichier();
  if (nom_ != precedent) Notifier(EvenementBaseRenommee, this);
  if (!accepte) return false;
  return !ecrire || Ecrire(nullptr) == nullptr;
}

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
  return true;
}

// --- saved state of the tables

TErreur* TNetBase::SauverTables() {
  if (TErreur* erreur = LibererTablesSauvees()) return erreur;
  for (TCustomNetTable* table : tables_)
    if (TErreur* erreur = table->SauverTable()) return erreur;
  tablesSauvees_ = true;
  return nullptr;
}

TErreur* TNetBase::RestaurerTables(bool garder) {
  if (!tablesSauvees_) return nullptr;
  for (TCustomNetTable* table : tables_)
    if (TErreur* erreur = table->RestaurerTable(garder)) return erreur;
  tablesSauvees_ = garder;
  return nullptr;
}

TErreur* TNetBase::LibererTablesSauvees() {
  if (!tablesSauvees_) return nullptr;
  for (TCustomNetTable* table : tables_)
    if (TErreur* erreur = table->LibererTableSauvee()) return erreur;
  tablesSauvees_ = false;
  return nullptr;
}

void InitialiserNetBase() {
  EvenementAvantLectureBase = TObjetAbonnant::NouvelEventId();
  EvenementApresLectureBase = TObjetAbonnant::NouvelEventId();
  EvenementLectureFichierBase = TObjetAbonnant::NouvelEventId();
  EvenementEcritureFichierBase = TObjetAbonnant::NouvelEventId();
  EvenementBaseRenommee = TObjetAbonnant::NouvelEventId();
}
