#pragma once
// One file of a network base: its name and extension, its base, the pieces
// of data stored in it, and its open form while it is open. It reads,
// writes and verifies itself through the first registered base-file
// formatter that accepts it, on disk or as one block of another formatter
// (the whole-base stream); it copies itself, hands its bytes to a formatter
// and adds itself to a zip archive.
//
// States:
//   1. closed: no network file;
//   2. open: a network file on the disk file (Ouvrir, Creer), holding its
//      lock, or, during a read or write through another formatter, on a
//      memory image while the disk one is set aside;
//   3. in a pass: a base-file formatter exists for one read, write or
//      verification, and is freed at its end.
// Invariants:
//   - Lire, Ecrire and Verifier leave the file as open as they found it, on
//     the same disk file or, after a write, on the file just written;
//   - a write on disk never changes the file in place: the whole new file is
//     built in memory, then saved under a temporary name, synced and renamed
//     over the old one (the atomic save of the file-access layer), alone or,
//     within a save of its base, together with the base's other files (a
//     group of the file-access layer). Until the rename the old file stays
//     whole; a failed write or save leaves it as it was and reports the
//     first error;
//   - each datum of the list has this file as its Fichier.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/parameters/Verification.h"
#include "kernel/services/ObjetEvent.h"
#include "network/objects/EnvoiPartiel.h"
#include "network/bases/FichierReseau.h"
#include "network/bases/InterfacesFichier.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetFormatter.h"

class TOrdreReseau;

class TNetFichier : public TObjetEvent, public INetFichier, public IEnvoiPartiel {
  VR_CLASSE_DECLARER(TNetFichier, TObjetEvent)
  // No data, no name, closed. The base is not owned.
  TNetFichier(TNetBase* base, const String& extension, const TClasseFormatter& classeFormatter);
  // Frees its open form; its data stay, without a file.
  ~TNetFichier() override;

  // IVerifiable through its verification delegate.
  HRESULT QueryInterface(const TGuid& iid, void** vue) override;

  void ChangerExtension(const String& extension) override;
  String Extension() override { return extension_; }
  String NomFichier() override { return nomFichier_; }
  // The name with its extension replaced by the file's (which becomes the
  // name's own first, with `prendreExtension`). A read-only file of that
  // name is shown to the user and answered as an error.
  TErreur* DefinirNomFichier(const String& nom, bool prendreExtension) override;
  bool Existe() override;
  // True when the file does not exist or is gone.
  bool Supprimer() override;
  TFichierReseau* FichierReseau() override { return reseau_.get(); }
  // Takes the network file given (or none) and frees the one it held.
  void DefinirFichierReseau(TFichierReseau* fichierReseau) override { reseau_.reset(fichierReseau); }
  TNetBase* Base() override { return base_; }
  std::int32_t NombreDonnees() override { return donnees_.NombreElements(); }
  // From the first byte read to the end of the after-read steps (where the
  // modules make their default records): the reader holds the file.
  bool LectureEnCours() const { return lectureEnCours_; }
  TCustomNetDonnee* Donnee(std::int32_t i) override;
  // To the destination with its extension replaced by the file's; a missing
  // file is no error. The copy appears whole or not at all.
  TErreur* Copier(const String& destination) override;
  // The bytes of the disk file as one stream block of the formatter, with
  // what its data keep from the clients blanked in a copy (MasqueALaDiffusion):
  // the block goes to a client. Nothing when it cannot be opened.
  void EcrireDansFormatter(IFormatter& formateur) override;
  bool AjouterAuZip(TCompresseurZip& compresseur) override;
  // The file made empty (atomically) and opened read-write, exclusive.
  TErreur* Creer() override;
  // Mode 0 reads and lets others read; mode 1 reads and writes, exclusive.
  // With `attendre` a file held by another program is waited for, within the
  // bound of the network file. Nothing when already open.
  TErreur* Ouvrir(std::uint8_t mode, bool attendre) override;
  void Fermer() override { reseau_.reset(); }
  // The bytes of the open stream, or of the disk file (EFOpenError when it
  // is missing), plus the room the formatter class adds to a block.
  std::int64_t Taille() override;
  TErreur* Lire(IFormatter* source, bool signalerAbsence) override;
  TErreur* Ecrire(IFormatter* destination) override;
  TErreur* Verifier(IFormatter* source) override;

  // The command appended as a command block at the end of the file on disk,
  // through the database formatter: the whole new file is saved atomically,
  // so a failure leaves the file as it was. A file held open stays held, on
  // the new bytes; a closed one is opened (read-write, exclusive, waited
  // for within the bound of the network file) and closed again. A missing
  // file is an error, and nothing is made.
  TErreur* AjouterCommande(TOrdreReseau* commande);

  // The 1-based position of the datum, which takes this file as its own.
  std::int32_t AjouterDonnee(TCustomNetDonnee* donnee);
  void RetirerDonnee(TCustomNetDonnee* donnee);

  // IEnvoiPartiel: the flag is the delegate's; turning it on or off turns on
  // or off that of every datum of the file.
  void Debuter() override { DebuterEnvoiPartiel(); }
  void Terminer() override { TerminerEnvoiPartiel(); }
  bool GetActif() override;
  void SetActif(bool valeur) override;

  const TClasseFormatter& ClasseFormatter() const { return classeFormatter_; }

 protected:
  virtual void DebuterEnvoiPartiel();
  virtual void TerminerEnvoiPartiel();
  virtual TErreur* LireEntete();
  virtual TErreur* LireDonnees();
  virtual TErreur* LireCommandes();
  virtual TErreur* AvantLecture();
  virtual TErreur* ApresLecture();
  virtual TErreur* EcrireEntete();
  virtual TErreur* EcrireDonnees();
  virtual TErreur* AvantEcriture();
  virtual TErreur* ApresEcriture();
  virtual TErreur* VerifierEntete() { return nullptr; }
  virtual TErreur* VerifierDonnees();
  virtual TErreur* AvantVerification();
  virtual TErreur* ApresVerification();

  // The formatter of the pass under way, or none.
  TNetFormatter* Formatter() { return formatter_.get(); }

  // Saves the bytes as the whole file (atomically); a file held open stays
  // held, on the new bytes. `remplace`, when given, tells whether the file
  // on disk now holds the new bytes (also after a failure of the last step).
  TErreur* Enregistrer(const TMemoryStream& octets, bool etaitOuvert, bool* remplace = nullptr);
  // The bytes as the whole file, as a part of the save of its base when one
  // is under way (TNetBase::DebuterEnregistrement): prepared beside the
  // file, they become it when the base's save is made, with every other
  // file of the save; else saved at once (Enregistrer). With `avecDonnees`
  // the data are told (ApresEnregistrementFichier, ApresPublicationFichier).
  // The base's control file, held open by its lock, locks its new file
  // before that file takes its name: the lock never leaves the name.
  TErreur* Sauver(const TMemoryStream& octets, bool etaitOuvert, bool avecDonnees);

 private:
  // The disk network file set aside while a memory image stands in for it.
  struct TImage;
  TErreur* LireDepuisReseau(const String& contexte, bool lecture);
  TErreur* LireDepuisDisque(const String& nom, bool lecture);
  // Lire and Verifier: a missing file is reported only with `signalerAbsence`.
  TErreur* LireOuVerifier(IFormatter* source, bool lecture, bool signalerAbsence);
  // Reads or verifies the bytes another formatter holds, as an image of this file.
  TErreur* LireDepuisSource(IFormatter& source, const String& nom, bool lecture, const String& contexte);
  // Debug builds: no pass under way, and every datum has this file as its own.
  void VerifierInvariants() const;
  TNetEnvoiPartiel& EnvoiPartiel();
  TCustomVerifiable& Verifiable();

  std::unique_ptr<TCustomVerifiable> verifiable_;
  std::unique_ptr<TNetEnvoiPartiel> envoiPartiel_;
  bool lectureEnCours_ = false;
  String extension_;
  const TClasseFormatter& classeFormatter_;
  String nomFichier_;
  // In the order they were added; the data are not owned.
  TArrayOfTNetDonnee donnees_{4, true, false, false};
  std::unique_ptr<TNetFormatter> formatter_;
  TNetBase* base_ = nullptr;
  std::unique_ptr<TFichierReseau> reseau_;
  // During the commit of a save, the new file opened under its temporary
  // name (with the lock when the file was held open), waiting for its name.
  std::unique_ptr<TFichierReseau> reseauPublie_;
};

// Notified with the file around each read, write and verification.
extern TypeEventId EvenementAvantLectureFichier;
extern TypeEventId EvenementApresLectureFichier;
extern TypeEventId EvenementAvantEcritureFichier;
extern TypeEventId EvenementApresEcritureFichier;
extern TypeEventId EvenementAvantVerificationFichier;
extern TypeEventId EvenementApresVerificationFichier;

void InitialiserNetFichier();
