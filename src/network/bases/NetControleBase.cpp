#include "network/bases/NetControleBase.h"

#include <cassert>
#include <vector>

#include "database/translation/Dictionnaire.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetBase.h"
#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TNetFichierParametres, VR_INTERFACE(TNetFichierParametres, INetFichierParametres))
VR_CLASSE_IMPL(TNetControleBase, VR_INTERFACE(TNetControleBase, IControleBase))

TypeEventId EvenementVerrouillageBase = 0;
TypeEventId EvenementDeverrouillageBase = 0;

// --- parameters file

TErreur* TNetFichierParametres::ChargerParametres() {
  if (!avecParametres_ || !FichierReseau()) return nullptr;
  return LireParametres(*FichierReseau(), kTailleMaxParametres);
}

TErreur* TNetFichierParametres::EnregistrerParametres() {
  if (!avecParametres_ || !FichierReseau()) return nullptr;
  TMemoryStream image;
  TStream& ancien = FichierReseau()->Flux();
  ancien.SetPosition(0);
  image.CopyFrom(ancien, ancien.Size());
  image.SetPosition(0);
  {
    auto ecrivain = TFichierReseau::CreateSurFlux(&image, ClasseFormatter(), false);
    TErreur* erreur = nullptr;
    try {
      erreur = EcrireParametres(*ecrivain, kTailleMaxParametres);
    } catch (const Exception& e) {
      erreur = ErreurDe(Format("%s : Erreur d'écriture"_cp, {NomFichier()}), e);
    }
    // Nothing is saved from parameters that could not be written whole.
    if (erreur) return erreur;
  }
  return EnregistrerSiChange(image);
}

TErreur* TNetFichierParametres::EnregistrerSiChange(const TMemoryStream& image) {
  if (TFichierReseau* fichier = FichierReseau()) {
    TStream& disque = fichier->Flux();
    if (disque.Size() == image.Size()) {
      const std::int64_t position = disque.Position();
      std::vector<std::uint8_t> surDisque(std::size_t(disque.Size()));
      disque.SetPosition(0);
      const std::int32_t lus = disque.Read(surDisque.data(), std::int32_t(surDisque.size()));
      disque.SetPosition(position);
      if (lus == std::int32_t(surDisque.size()) && surDisque == image.Octets()) return nullptr;
    }
  }
  return Sauver(image, true, false);
}

// --- control file

TNetControleBase::TNetControleBase(TNetBase* base, const String& extension, const TClasseFormatter& classeFormatter,
                                   bool sansVerrouillage)
    : TNetFichierParametres(base, extension, classeFormatter), sansVerrouillage_(sansVerrouillage) {}

TNetControleBase::~TNetControleBase() = default;

void TNetControleBase::VerifierInvariants() const {
#ifndef NDEBUG
  assert(verrous_ >= 0);
  assert((verrous_ > 0) == (const_cast<TNetControleBase*>(this)->FichierReseau() != nullptr) || sansVerrouillage_);
#endif
}

TErreur* TNetControleBase::Verrouiller(bool, std::uint8_t mode, std::uint8_t niveau) {
  if (sansVerrouillage_) return nullptr;
  TGlobalesBase& globales = GlobalesBase();
  std::uint8_t& diffusion = ContexteRequete().ModeDiffusionGroupee;
  if (verrous_ > 0) {
    if (niveau > diffusion) diffusion = niveau;
    ++verrous_;
    return nullptr;
  }
  globales.LectureBaseInterrompue = false;
  globales.MotifInterruptionLecture = 0;
  // A save of the base that a killed process left half made is carried out
  // before anything of the base is read. While another process is making
  // one the base is in use: the lock is not taken, as when its file is held.
  if (!NomFichier().empty())
    if (TErreur* erreur = TerminerEnregistrementBase(NomFichier())) return erreur;
  // A missing file is made empty, only while its name is free: a file
  // another process has just made is not replaced.
  if (!Existe()) {
    fichiers::TEnregistrementAtomique vide(NomFichier());
    vide.Valider(false);
  }
  try {
    DefinirFichierReseau(TFichierReseau::CreateSurFichier(NomFichier(), mode, ClasseFormatter(), false, false, false)
                             .release());
  } catch (const Exception&) {
    return nullptr;
  }
  if (niveau > diffusion) diffusion = niveau;
  TErreur* erreur = nullptr;
  if (GetAvecParametres() && lireParametresAuVerrouillage_ && !globales.ChargementBaseEnCours) {
    FichierReseau()->Flux().SetPosition(0);
    try {
      erreur = LireParametres(*FichierReseau(), kTailleMaxParametres);
    } catch (const Exception& e) {
      erreur = ErreurDe(Format("%s : Erreur de lecture", {NomFichier()}), e);
    }
  }
  verrous_ = 1;
  VerifierInvariants();
  Notifier(EvenementVerrouillageBase, this);
  return erreur;
}

TErreur* TNetControleBase::Deverrouiller(bool tout) {
  if (sansVerrouillage_ || verrous_ == 0) return nullptr;
  TGlobalesBase& globales = GlobalesBase();
  std::uint8_t& diffusion = ContexteRequete().ModeDiffusionGroupee;
  const bool dernier = verrous_ == 1 || tout;
  if (dernier) diffusion = 0;
  TErreur* erreur = nullptr;
  // After a failed reading the half-read parameters are not written.
  if (verrous_ == 2 && !globales.LectureBaseInterrompue) erreur = EnregistrerParametres();
  // A save that could not reopen the file has lost the lock already.
  if (!FichierReseau() && !dernier) {
    verrous_ = 0;
    diffusion = 0;
    Notifier(EvenementDeverrouillageBase, this);
    return erreur;
  }
  if (dernier) {
    Fermer();
    Notifier(EvenementDeverrouillageBase, this);
  }
  verrous_ = tout ? 0 : verrous_ - 1;
  VerifierInvariants();
  return erreur;
}

// --- reading a base under its control file

bool ConfirmerConversionBase(const std::function<void()>& avant, const String& titre) {
  TGlobalesBase& globales = GlobalesBase();
  TNetBase* base = ObtenirNetBase(globales.NumeroBaseCourante);
  if (!base) return false;
  TNetControleBase& controle = base->Controle();
  if (globales.LectureBaseInterrompue) {
    const char* cle = "netconneVo";
    switch (globales.MotifInterruptionLecture) {
      case 1: cle = "netconneCe"; break;
      case 2: cle = "netconneCet"; break;
      case 3: cle = "netconneCett"; break;
      default: break;
    }
    if (globales.MotifInterruptionLecture != 6)
      AfficherMessage(true, Traduire(cle, 0), String(), GenreMessageInformation, BoutonOk);
    globales.LectureBaseInterrompue = true;
    return false;
  }
  globales.LectureBaseInterrompue = false;
  globales.ChargementBaseEnCours = true;
  if (controle.GetLireParametresAuVerrouillage() && avant) {
    avant();
    controle.SetLireParametresAuVerrouillage(false);
    String texte = titre;
    if (texte.empty()) {
      const String fichier = TPath::NomFichier(base->Nom());
      const bool conversion = base->EtatActif(EB_Conversion) || base->EtatActif(EB_AncienneVersion);
      texte = Traduire(conversion ? "netconneConv" : "netconneLec", 0) + " " +
              fichier.substr(0, fichier.size() - TPath::Extension(fichier).size());
    }
    // The reading records its outcome in LectureBaseInterrompue, which is
    // what is asked below; its error tree adds nothing to that answer.
    PatienterPendant(texte, [base] { base->Lire(nullptr); });
    if (globales.LectureBaseInterrompue) {
      controle.SetLireParametresAuVerrouillage(true);
      return false;
    }
  }
  return true;
}

void AvecControleBase(const std::function<void(IControleBase&)>& action) {
  TGlobalesBase& globales = GlobalesBase();
  if (action)
    if (TNetBase* base = ObtenirNetBase(globales.NumeroBaseCourante)) action(base->Controle());
  globales.ChargementBaseEnCours = false;
}

void InitialiserNetControleBase() {
  EvenementVerrouillageBase = TObjetAbonnant::NouvelEventId();
  EvenementDeverrouillageBase = TObjetAbonnant::NouvelEventId();
}
