#include "network/bases/NetFichier.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "database/TraiterArticle.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetDatabaseFormatter.h"
#include "network/bases/NetDonnee.h"
#include "platform/files/AccesFichiers.h"
#include "platform/files/EnregistrementGroupe.h"
#include "network/bases/NetBase.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TNetFichier, VR_INTERFACE(TNetFichier, INetFichier), VR_INTERFACE(TNetFichier, IEnvoiPartiel))

TypeEventId EvenementAvantLectureFichier = 0;
TypeEventId EvenementApresLectureFichier = 0;
TypeEventId EvenementAvantEcritureFichier = 0;
TypeEventId EvenementApresEcritureFichier = 0;
TypeEventId EvenementAvantVerificationFichier = 0;
TypeEventId EvenementApresVerificationFichier = 0;

namespace {

String AvecExtension(const String& nom, const String& extension) {
  return nom.substr(0, nom.size() - TPath::Extension(nom).size()) + extension;
}

// A file without any write permission is read-only, as the system's
// read-only attribute would make it.
bool LectureSeule(const String& nom) {
  struct stat st {};
  return ::stat(Cp1252VersUtf8(nom).c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

String NomEtape(fichiers::TEtape etape) {
  switch (etape) {
    case fichiers::TEtape::Ouverture: return "ouverture";
    case fichiers::TEtape::Ecriture: return "écriture"_cp;
    case fichiers::TEtape::Synchronisation: return "synchronisation";
    case fichiers::TEtape::Fermeture: return "fermeture";
    case fichiers::TEtape::Renommage: return "renommage";
    case fichiers::TEtape::SynchronisationDossier: return "synchronisation du dossier";
  }
  return "";
}

}  // namespace

TNetFichier::TNetFichier(TNetBase* base, const String& extension, const TClasseFormatter& classeFormatter)
    : extension_(extension), classeFormatter_(classeFormatter), base_(base) {}

TNetFichier::~TNetFichier() {
  // Turning the partial sending off reaches the data: they are still here.
  envoiPartiel_.reset();
  formatter_.reset();
  reseauPublie_.reset();
  reseau_.reset();
  for (std::int32_t i = 0; i < donnees_.NombreElements(); ++i) donnees_.GetElement(i)->Fichier = nullptr;
}

void TNetFichier::VerifierInvariants() const {
#ifndef NDEBUG
  assert(!formatter_ && "a pass of a base file never nests in another");
  for (std::int32_t i = 0; i < donnees_.NombreElements(); ++i) assert(donnees_.GetElement(i)->Fichier == this);
#endif
}

HRESULT TNetFichier::QueryInterface(const TGuid& iid, void** vue) {
  if (iid == IVerifiable::IID) {
    *vue = static_cast<IVerifiable*>(&Verifiable());
    return S_OK;
  }
  return TObjetEvent::QueryInterface(iid, vue);
}

TCustomVerifiable& TNetFichier::Verifiable() {
  if (!verifiable_) verifiable_ = std::make_unique<TCustomVerifiable>(false, static_cast<INetFichier*>(this));
  return *verifiable_;
}

TNetEnvoiPartiel& TNetFichier::EnvoiPartiel() {
  if (!envoiPartiel_) envoiPartiel_ = std::make_unique<TNetEnvoiPartiel>(static_cast<IEnvoiPartiel*>(this));
  return *envoiPartiel_;
}

bool TNetFichier::GetActif() { return envoiPartiel_ && envoiPartiel_->GetActif(); }
void TNetFichier::SetActif(bool valeur) { EnvoiPartiel().SetActif(valeur); }

void TNetFichier::DebuterEnvoiPartiel() {
  for (std::int32_t i = 0; i < NombreDonnees(); ++i)
    if (auto* envoi = Supports<IEnvoiPartiel>(Donnee(i))) envoi->SetActif(true);
}

void TNetFichier::TerminerEnvoiPartiel() {
  for (std::int32_t i = 0; i < NombreDonnees(); ++i)
    if (auto* envoi = Supports<IEnvoiPartiel>(Donnee(i))) envoi->SetActif(false);
}

// --- names

void TNetFichier::ChangerExtension(const String& extension) {
  extension_ = extension;
  if (!nomFichier_.empty()) nomFichier_ = AvecExtension(nomFichier_, extension_);
}

TErreur* TNetFichier::DefinirNomFichier(const String& nom, bool prendreExtension) {
  if (nom.empty()) return nullptr;
  if (prendreExtension && !TPath::Extension(nom).empty()) extension_ = TPath::Extension(nom);
  nomFichier_ = TFile::CheminComplet(AvecExtension(nom, extension_));
  if (!LectureSeule(nomFichier_)) return nullptr;
  const String texte = Traduire("netbasesA", 0) + extension_ + Traduire("NetBases)", 0);
  AfficherMessage(true, texte, Traduire("netbasesI", 0), GenreMessageInformation, BoutonOk);
  return new TErreur(texte);
}

bool TNetFichier::Existe() { return FileExists(nomFichier_); }

bool TNetFichier::Supprimer() { return !Existe() || fichiers::AccesFichiers().Supprimer(nomFichier_); }

// --- data

TCustomNetDonnee* TNetFichier::Donnee(std::int32_t i) {
  return i >= 0 && i < NombreDonnees() ? donnees_.GetElement(i) : nullptr;
}

std::int32_t TNetFichier::AjouterDonnee(TCustomNetDonnee* donnee) {
  if (donnee->Fichier && donnee->Fichier != this) donnee->Fichier->RetirerDonnee(donnee);
  donnee->Fichier = this;
  donnees_.Ajouter(donnee);
  return NombreDonnees();
}

void TNetFichier::RetirerDonnee(TCustomNetDonnee* donnee) {
  // The datum itself, not one of the same name: the list compares by name.
  for (std::int32_t i = 0; i < NombreDonnees(); ++i) {
    if (Donnee(i) != donnee) continue;
    donnees_.SupprimerPosition(i, false);
    if (donnee->Fichier == this) donnee->Fichier = nullptr;
    return;
  }
}

// --- disk

TErreur* TNetFichier::Ouvrir(std::uint8_t mode, bool attendre) {
  if (reseau_) return nullptr;
  if (!Existe()) return new TErreur(Format("Le fichier %s n'existe pas"_cp, {nomFichier_}));
  try {
    reseau_ = TFichierReseau::CreateSurFichier(nomFichier_, mode, classeFormatter_, false, false, attendre);
  } catch (const Exception& e) {
    return ErreurDe(Format("Impossible d'ouvrir le fichier %s", {nomFichier_}), e);
  }
  return nullptr;
}

TErreur* TNetFichier::Creer() {
  Fermer();
  TMemoryStream vide;
  if (TErreur* erreur = Enregistrer(vide, false))
    return Envelopper(erreur, Format("Impossible de créer le fichier %s"_cp, {nomFichier_}));
  try {
    reseau_ = TFichierReseau::CreateSurFichier(nomFichier_, 1, classeFormatter_, true, false, false);
  } catch (const Exception& e) {
    return ErreurDe(Format("Impossible de créer le fichier %s"_cp, {nomFichier_}), e);
  }
  return nullptr;
}

// The new bytes replace the file whole, or the file stays as it was. A file
// held by another program (its lock) or read-only is not replaced, as the
// system would refuse to recreate it. A file this object held open is
// reopened, read-write and exclusive, on the new bytes.
TErreur* TNetFichier::Enregistrer(const TMemoryStream& octets, bool etaitOuvert, bool* remplace) {
  const String refus = Format("Impossible de créer le fichier %s"_cp, {nomFichier_});
  if (LectureSeule(nomFichier_)) return new TErreur(refus);
  std::unique_ptr<TFileStream> verrou;
  if (!etaitOuvert && Existe()) {
    try {
      verrou = std::make_unique<TFileStream>(nomFichier_, std::uint16_t(fmOpenRead | fmShareExclusive));
    } catch (const Exception& e) {
      return ErreurDe(refus, e);
    }
  }
  fichiers::TEchecEnregistrement echec;
  const bool valide = fichiers::EnregistrerAtomiquement(
      nomFichier_,
      std::string_view(reinterpret_cast<const char*>(octets.Octets().data()), octets.Octets().size()), 0644,
      &echec);
  verrou.reset();
  TErreur* erreur = nullptr;
  if (!valide)
    erreur = new TErreur(Format("Impossible d'enregistrer le fichier %s (%s : %s)"_cp,
                                {nomFichier_, NomEtape(echec.Etape), String(std::strerror(echec.Erreur))}));
  // After the rename the name holds the new file, even when the folder's
  // sync failed: an open file follows it.
  const bool renomme = valide || echec.Etape == fichiers::TEtape::SynchronisationDossier;
  if (remplace) *remplace = renomme;
  if (etaitOuvert && renomme) {
    try {
      reseau_ = TFichierReseau::CreateSurFichier(nomFichier_, 1, classeFormatter_, false, false, false);
    } catch (const Exception& e) {
      reseau_.reset();
      if (!erreur) erreur = ErreurDe(Format("Impossible d'ouvrir le fichier %s", {nomFichier_}), e);
    }
  }
  return erreur;
}

TErreur* TNetFichier::Copier(const String& destination) {
  if (!Existe()) return nullptr;
  const String cible = AvecExtension(destination, extension_);
  if (TFile::Copier(nomFichier_, cible, true)) return nullptr;
  return new TErreur(Format("Impossible de copier le fichier %s en %s", {nomFichier_, cible}));
}

void TNetFichier::EcrireDansFormatter(IFormatter& formateur) {
  const bool etaitOuvert = reseau_ != nullptr;
  if (!etaitOuvert && Ouvrir(0, true)) return;
  const std::int64_t position = reseau_->Position();
  try {
    std::vector<TCustomNetDonnee*> masquees;
    for (std::int32_t i = 0; i < NombreDonnees(); ++i)
      if (TCustomNetDonnee* donnee = Donnee(i); donnee && donnee->MasqueALaDiffusion()) masquees.push_back(donnee);
    if (masquees.empty()) {
      formateur.EcrireFlux(reseau_->Flux());
    } else {
      // A copy of the bytes, blanked, goes out; the disk file is not touched.
      TStream& disque = reseau_->Flux();
      TMemoryStream copie;
      disque.SetPosition(0);
      copie.CopyFrom(disque, disque.Size());
      const std::span<std::uint8_t> octets(copie.Memory(), std::size_t(copie.Size()));
      for (TCustomNetDonnee* donnee : masquees) donnee->MasquerFichierDiffuse(octets);
      formateur.EcrireFlux(copie);
    }
  } catch (...) {
    if (!etaitOuvert) Fermer();
    throw;
  }
  if (etaitOuvert)
    reseau_->Flux().SetPosition(position);
  else
    Fermer();
}

bool TNetFichier::AjouterAuZip(TCompresseurZip& compresseur) { return compresseur.AjouterFichier(nomFichier_); }

std::int64_t TNetFichier::Taille() {
  const std::int64_t octets = reseau_ ? reseau_->Taille() : TFile::Taille(nomFichier_);
  return octets + classeFormatter_.Surcout();
}

// --- passes

// A memory image of the file stands in for the disk one during a pass
// through another formatter, and during the building of a write.
struct TNetFichier::TImage {
  TImage(TNetFichier& fichier, std::unique_ptr<TStream> memoire) : fichier_(fichier) {
    misDeCote_ = std::move(fichier.reseau_);
    fichier.reseau_ = TFichierReseau::CreateSurFlux(memoire.release(), fichier.classeFormatter_, true);
  }
  // Frees the pass's formatter and puts the disk network file back; the
  // image is handed over.
  std::unique_ptr<TFichierReseau> Rendre() {
    fichier_.formatter_.reset();
    auto image = std::move(fichier_.reseau_);
    fichier_.reseau_ = std::move(misDeCote_);
    return image;
  }
  ~TImage() {
    if (misDeCote_) Rendre();
  }

  TNetFichier& fichier_;
  std::unique_ptr<TFichierReseau> misDeCote_;
};

TErreur* TNetFichier::LireDepuisReseau(const String& contexte, bool lecture) {
  VerifierInvariants();
  TErreur* erreur = lecture ? AvantLecture() : AvantVerification();
  if (erreur) return erreur;
  const TClasseNetFormatter* classe = TNetFormatter::ClasseLecture(*this);
  if (!classe) return new TErreur(contexte + " : Format de fichier inconnu");
  formatter_.reset(classe->Create(*this));
  lectureEnCours_ = lecture;
  struct TFinLecture {
    bool& enCours;
    ~TFinLecture() { enCours = false; }
  } finLecture{lectureEnCours_};
  try {
    if (lecture) {
      if (!erreur) erreur = LireEntete();
      if (!erreur) erreur = LireDonnees();
      if (!erreur) erreur = LireCommandes();
      if (!erreur) erreur = ApresLecture();
    } else {
      if (!erreur) erreur = VerifierEntete();
      if (!erreur) erreur = VerifierDonnees();
      if (!erreur) erreur = ApresVerification();
    }
  } catch (const Exception& e) {
    erreur = ErreurDe(Format("%s : Erreur de lecture", {nomFichier_}), e);
  }
  formatter_.reset();
  return erreur;
}

TErreur* TNetFichier::LireDepuisSource(IFormatter& source, const String& nom, bool lecture, const String& contexte) {
  auto memoire = std::make_unique<TMemoryStream>();
  try {
    source.LireFlux(*memoire);
  } catch (const Exception& e) {
    return Envelopper(ErreurDe(Format("%s : Erreur de lecture", {nomFichier_}), e), contexte);
  }
  if (memoire->Size() == 0) return nullptr;
  memoire->SetPosition(0);
  TImage image(*this, std::move(memoire));
  TErreur* erreur = LireDepuisReseau(nom, lecture);
  image.Rendre();
  return Envelopper(erreur, contexte);
}

// A file held open (the control file's lock) stays open.
TErreur* TNetFichier::LireOuVerifier(IFormatter* source, bool lecture, bool signalerAbsence) {
  const String nom = lecture ? "TNetFichier.Lire" : "TNetFichier.Verifier";
  const String contexte = nom + " : Erreur de lecture";
  if (source) return LireDepuisSource(*source, nom, lecture, contexte);
  const bool etaitOuvert = reseau_ != nullptr;
  if (etaitOuvert) {
    reseau_->Flux().SetPosition(0);
  } else if (TErreur* erreur = Ouvrir(0, true)) {
    return signalerAbsence ? Envelopper(erreur, contexte) : nullptr;
  }
  TErreur* erreur = LireDepuisDisque(nom, lecture);
  if (!etaitOuvert) Fermer();
  return Envelopper(erreur, contexte);
}

// The file is decoded from a window of its bytes, read from the disk a
// window at a time: record by record, a table file cost a read and a seek
// per record, and read whole first, it took its size in fresh memory for
// the pass. The window gives exactly the bytes the disk gives, so a short
// or damaged file reads as it does from the disk; the disk stream is left
// where the pass ended, as a pass on the disk itself leaves it.
TErreur* TNetFichier::LireDepuisDisque(const String& nom, bool lecture) {
  TStream& disque = reseau_->Flux();
  disque.SetPosition(0);
  auto fenetre = std::make_unique<TFluxFenetre>(disque, disque.Size());
  TImage image(*this, std::move(fenetre));
  TErreur* erreur = LireDepuisReseau(nom, lecture);
  const std::int64_t fin = reseau_ ? reseau_->Flux().Position() : -1;
  image.Rendre();
  if (reseau_ && fin >= 0) reseau_->Flux().SetPosition(fin);
  return erreur;
}

TErreur* TNetFichier::Lire(IFormatter* source, bool signalerAbsence) {
  return LireOuVerifier(source, true, signalerAbsence);
}

TErreur* TNetFichier::Verifier(IFormatter* source) { return LireOuVerifier(source, false, false); }

TErreur* TNetFichier::Ecrire(IFormatter* destination) {
  const String contexte = "TNetFichier.Ecrire : Erreur sur écriture"_cp;
  const bool etaitOuvert = reseau_ != nullptr;
  TErreur* erreur = nullptr;
  // The bytes built: the image's memory stream, which its network file owns.
  std::unique_ptr<TFichierReseau> ecrit;
  const TMemoryStream* octets = nullptr;
  {
    VerifierInvariants();
    auto memoire = std::make_unique<TMemoryStream>();
    octets = memoire.get();
    TImage image(*this, std::move(memoire));
    erreur = AvantEcriture();
    const TClasseNetFormatter* classe = erreur ? nullptr : TNetFormatter::ClasseEcriture(*this);
    if (!erreur && !classe) erreur = new TErreur("TNetFichier.Ecrire : Aucune classe d'écriture trouvée"_cp);
    if (!erreur) {
      formatter_.reset(classe->Create(*this));
      try {
        if (!erreur) erreur = EcrireEntete();
        if (!erreur) erreur = EcrireDonnees();
        if (!erreur) erreur = ApresEcriture();
      } catch (const Exception& e) {
        erreur = ErreurDe(Format("%s : Erreur d'écriture"_cp, {nomFichier_}), e);
      }
    }
    ecrit = image.Rendre();
  }
  if (destination) {
    // Also after an error: the whole-base stream keeps one block per file.
    try {
      destination->EcrireFlux(ecrit->Flux());
    } catch (const Exception& e) {
      if (!erreur) erreur = ErreurDe(Format("%s : Erreur d'écriture"_cp, {nomFichier_}), e);
    }
  }
  if (std::vector<TImageFichierBase>* image = base_ && !destination ? base_->ImageEnCours() : nullptr;
      image && !erreur) {
    // An image of the base: the bytes are the file's, kept in memory; the
    // data take the layout of the write, as within a save of several files,
    // until the image ends (TNetBase::EcrireImage).
    image->push_back({extension_, octets->Octets()});
    for (std::int32_t i = 0; i < NombreDonnees(); ++i) Donnee(i)->ApresEnregistrementFichier(true);
    return nullptr;
  }
  if (!destination && !erreur) return Envelopper(Sauver(*octets, etaitOuvert, true), contexte);
  for (std::int32_t i = 0; i < NombreDonnees(); ++i) Donnee(i)->ApresEnregistrementFichier(false);
  return Envelopper(erreur, contexte);
}

TErreur* TNetFichier::Sauver(const TMemoryStream& octets, bool etaitOuvert, bool avecDonnees) {
  fichiers::TEnregistrementGroupe* groupe = base_ ? base_->EnregistrementEnCours() : nullptr;
  const auto donnees = [this, avecDonnees](void (TCustomNetDonnee::*etape)(bool), bool valeur) {
    if (avecDonnees)
      for (std::int32_t i = 0; i < NombreDonnees(); ++i) (Donnee(i)->*etape)(valeur);
  };
  if (!groupe) {
    bool enregistre = false;
    TErreur* erreur = Enregistrer(octets, etaitOuvert, &enregistre);
    donnees(&TCustomNetDonnee::ApresEnregistrementFichier, enregistre);
    donnees(&TCustomNetDonnee::ApresPublicationFichier, enregistre);
    return erreur;
  }
  // The refusals of a save on its own, at the moment the file is prepared.
  const String refus = Format("Impossible de créer le fichier %s"_cp, {nomFichier_});
  TErreur* erreur = nullptr;
  if (LectureSeule(nomFichier_)) {
    erreur = new TErreur(refus);
  } else if (!etaitOuvert && Existe()) {
    try {
      TFileStream essai(nomFichier_, std::uint16_t(fmOpenRead | fmShareExclusive));
    } catch (const Exception& e) {
      erreur = ErreurDe(refus, e);
    }
  }
  if (!erreur) {
    const bool controle = base_->Fichier(0) == this;
    fichiers::TOptionsPublication options;
    // The base bears its name from its control file on: it comes last, and
    // a new base's takes a name that nobody took meanwhile.
    options.Dernier = controle;
    options.Absente = controle && !Existe();
    if (etaitOuvert)
      options.Avant = [this](const String& temporaire) {
        try {
          reseauPublie_ = TFichierReseau::CreateSurFichier(temporaire, 1, classeFormatter_, false, false, false);
        } catch (const Exception&) {
          reseauPublie_.reset();
        }
      };
    options.Apres = [this, etaitOuvert, donnees](bool publie) {
      if (etaitOuvert && publie) {
        if (reseauPublie_) {
          reseau_ = std::move(reseauPublie_);
        } else {
          try {
            reseau_ = TFichierReseau::CreateSurFichier(nomFichier_, 1, classeFormatter_, false, false, false);
          } catch (const Exception&) {
            reseau_.reset();
          }
        }
      }
      reseauPublie_.reset();
      donnees(&TCustomNetDonnee::ApresPublicationFichier, publie);
    };
    const auto& octetsFichier = octets.Octets();
    if (!groupe->Ajouter(nomFichier_,
                         std::string_view(reinterpret_cast<const char*>(octetsFichier.data()), octetsFichier.size()),
                         0644, std::move(options)))
      erreur = new TErreur(Format("Impossible d'enregistrer le fichier %s (%s : %s)"_cp,
                                  {nomFichier_, NomEtape(groupe->EtapeEchouee()),
                                   String(std::strerror(groupe->Erreur()))}));
  }
  donnees(&TCustomNetDonnee::ApresEnregistrementFichier, erreur == nullptr);
  return erreur;
}

TErreur* TNetFichier::AjouterCommande(TOrdreReseau* commande) {
  const String contexte = Format("TNetFichier.AjouterCommande : Erreur sur écriture de %s"_cp, {nomFichier_});
  const bool etaitOuvert = reseau_ != nullptr;
  if (!etaitOuvert)
    if (TErreur* erreur = Ouvrir(1, true)) return Envelopper(erreur, contexte);
  TErreur* erreur = nullptr;
  std::unique_ptr<TFichierReseau> ecrit;
  const TMemoryStream* octets = nullptr;
  try {
    VerifierInvariants();
    auto memoire = std::make_unique<TMemoryStream>();
    TStream& disque = reseau_->Flux();
    const std::int64_t position = disque.Position();
    disque.SetPosition(0);
    memoire->CopyFrom(disque, disque.Size());
    disque.SetPosition(position);
    octets = memoire.get();
    TImage image(*this, std::move(memoire));
    TNetDatabaseFormatter formatter(*this);
    erreur = formatter.EcrireCommande(commande);
    ecrit = image.Rendre();
  } catch (const Exception& e) {
    erreur = ErreurDe(Format("%s : Erreur d'écriture"_cp, {nomFichier_}), e);
  }
  if (!erreur) erreur = Enregistrer(*octets, true);
  if (!etaitOuvert) Fermer();
  return Envelopper(erreur, contexte);
}

// --- steps

TErreur* TNetFichier::LireEntete() { return formatter_->LireEnteteFichier(); }

// The first datum that fails ends the reading with its error: the rest of
// the file could not be found after it anyway.
TErreur* TNetFichier::LireDonnees() {
  try {
    while (formatter_->DonneeSuivante()) {
      TCustomNetDonnee* donnee = nullptr;
      if (TErreur* erreur = formatter_->LireDonnee(donnee)) return erreur;
    }
  } catch (const Exception& e) {
    return ErreurDe(Format("%s : Erreur de lecture", {nomFichier_}), e);
  }
  return nullptr;
}

// Each command is applied here, in file order; the first that fails ends
// the replay, so the base holds the commands before it and none after.
TErreur* TNetFichier::LireCommandes() {
  try {
    while (formatter_->CommandeSuivante()) {
      TOrdreReseau* lue = nullptr;
      if (TErreur* erreur = formatter_->LireCommande(lue)) return erreur;
      std::unique_ptr<TOrdreReseau> commande(lue);
      if (!commande) continue;
      TResultat* resultat = commande->Executer(&TComportementLocal::Classe());
      if (resultat && resultat->EstErreur())
        return new TErreur(Format("%s : %s", {commande->ClassName(), resultat->GetLibelle()}));
    }
  } catch (const Exception& e) {
    return ErreurDe(Format("%s : Erreur de lecture", {nomFichier_}), e);
  }
  return nullptr;
}

TErreur* TNetFichier::AvantLecture() {
  Notifier(EvenementAvantLectureFichier, this);
  return nullptr;
}

TErreur* TNetFichier::ApresLecture() {
  Notifier(EvenementApresLectureFichier, this);
  return nullptr;
}

TErreur* TNetFichier::EcrireEntete() { return formatter_->EcrireEnteteFichier(); }

// The first datum that fails ends the writing: the file is not saved.
TErreur* TNetFichier::EcrireDonnees() {
  try {
    for (std::int32_t i = 0; i < NombreDonnees(); ++i)
      if (TErreur* erreur = formatter_->EcrireDonnee(Donnee(i))) return erreur;
  } catch (const Exception& e) {
    return ErreurDe(Format("%s : Erreur d'écriture"_cp, {nomFichier_}), e);
  }
  return nullptr;
}

TErreur* TNetFichier::AvantEcriture() {
  Notifier(EvenementAvantEcritureFichier, this);
  return nullptr;
}

TErreur* TNetFichier::ApresEcriture() {
  Notifier(EvenementApresEcritureFichier, this);
  return nullptr;
}

// Every datum verifies its part; their errors are gathered, none is dropped.
TErreur* TNetFichier::VerifierDonnees() {
  TResultat* resultat = nullptr;
  const String contexte = Format("%s : Erreur de lecture", {nomFichier_});
  try {
    for (std::int32_t i = 0; i < NombreDonnees(); ++i)
      TErreur::AjouterDans(Donnee(i)->VerifierFichier(*formatter_), resultat, contexte);
  } catch (const Exception& e) {
    TErreur::AjouterDans(new TErreur(e.Message), resultat, contexte);
  }
  return static_cast<TErreur*>(resultat);
}

TErreur* TNetFichier::AvantVerification() {
  Notifier(EvenementAvantVerificationFichier, this);
  return nullptr;
}

TErreur* TNetFichier::ApresVerification() {
  Notifier(EvenementApresVerificationFichier, this);
  return nullptr;
}

void InitialiserNetFichier() {
  EvenementAvantLectureFichier = TObjetAbonnant::NouvelEventId();
  EvenementApresLectureFichier = TObjetAbonnant::NouvelEventId();
  EvenementAvantEcritureFichier = TObjetAbonnant::NouvelEventId();
  EvenementApresEcritureFichier = TObjetAbonnant::NouvelEventId();
  EvenementAvantVerificationFichier = TObjetAbonnant::NouvelEventId();
  EvenementApresVerificationFichier = TObjetAbonnant::NouvelEventId();
}
