#include "network/bases/NetControleBase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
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

namespace {

// The disk file under the stream; null for a memory image.
TFileStream* FichierDisque(TStream& flux) {
  auto* fichier = dynamic_cast<TFileStream*>(&flux);
  return fichier && fichier->Descripteur() >= 0 ? fichier : nullptr;
}

// The file's bytes, when it holds exactly `taille` of them; read at their
// offset, so that the stream's position stays where it was. A disk file is
// read with one call.
bool LireSiTaille(TStream& disque, std::int64_t taille, std::vector<std::uint8_t>& octets) {
  octets.resize(std::size_t(taille));
  if (TFileStream* fichier = FichierDisque(disque)) {
    struct stat etat {};
    if (::fstat(fichier->Descripteur(), &etat) != 0 || etat.st_size != taille) return false;
    std::size_t lus = 0;
    while (lus < octets.size()) {
      const ssize_t n = ::pread(fichier->Descripteur(), octets.data() + lus, octets.size() - lus, off_t(lus));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      lus += std::size_t(n);
    }
    return true;
  }
  if (disque.Size() != taille) return false;
  const std::int64_t position = disque.Position();
  disque.SetPosition(0);
  const std::int32_t lus = disque.Read(octets.data(), std::int32_t(octets.size()));
  disque.SetPosition(position);
  return lus == std::int32_t(octets.size());
}

}  // namespace

const std::vector<std::uint8_t>* TNetFichierParametres::ContenuConnu() {
  TFichierReseau* fichier = FichierReseau();
  return fichier && numeroConnu_ != 0 && fichier->Numero() == numeroConnu_ ? &contenuConnu_ : nullptr;
}

// Only a disk file is remembered: a memory image standing in for it during
// a pass is read and written by formatters in place.
void TNetFichierParametres::RetenirContenu(std::vector<std::uint8_t> octets) {
  TFichierReseau* fichier = FichierReseau();
  if (!fichier || !FichierDisque(fichier->Flux())) {
    numeroConnu_ = 0;
    contenuConnu_.clear();
    return;
  }
  numeroConnu_ = fichier->Numero();
  contenuConnu_ = std::move(octets);
}

TErreur* TNetFichierParametres::EnregistrerSiChange(const TMemoryStream& image) {
  // This runs for every change a client makes: once the file's bytes are
  // known, the comparison costs neither a read nor a system call.
  if (const std::vector<std::uint8_t>* connu = ContenuConnu()) {
    if (*connu == image.Octets()) return nullptr;
  } else if (TFichierReseau* fichier = FichierReseau()) {
    std::vector<std::uint8_t> surDisque;
    if (LireSiTaille(fichier->Flux(), image.Size(), surDisque) && surDisque == image.Octets()) {
      RetenirContenu(std::move(surDisque));
      return nullptr;
    }
  }
  // Whatever happens to the save, what the file held is no longer sure.
  numeroConnu_ = 0;
  contenuConnu_.clear();
  TErreur* erreur = Sauver(image, true, false);
  // Within a save of the whole base the bytes become the file only when
  // that save is made, on another open form: nothing to remember yet.
  if (!erreur && !(Base() && Base()->EnregistrementEnCours())) RetenirContenu(image.Octets());
  return erreur;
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
