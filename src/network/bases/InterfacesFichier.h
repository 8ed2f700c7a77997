#pragma once
// What a base file offers to its formatters, its data and its base, and the
// mark of the base's control file.
#include <cstdint>

#include "kernel/objects/Formatter.h"

class TCompresseurZip;
class TCustomNetDonnee;
class TErreur;
class TFichierReseau;
class TNetBase;

class INetFichier : public virtual IInterface {
 public:
  VR_GUID("{2383A4CD-9EA5-4F6E-8BBD-B02975A063AF}");
  virtual void ChangerExtension(const String& extension) = 0;
  virtual String Extension() = 0;
  virtual String NomFichier() = 0;
  virtual TErreur* DefinirNomFichier(const String& nom, bool prendreExtension) = 0;
  virtual bool Existe() = 0;
  virtual bool Supprimer() = 0;
  virtual TFichierReseau* FichierReseau() = 0;
  virtual void DefinirFichierReseau(TFichierReseau* fichierReseau) = 0;
  virtual TNetBase* Base() = 0;
  virtual std::int32_t NombreDonnees() = 0;
  virtual TCustomNetDonnee* Donnee(std::int32_t i) = 0;
  virtual TErreur* Copier(const String& destination) = 0;
  virtual void EcrireDansFormatter(IFormatter& formateur) = 0;
  virtual bool AjouterAuZip(TCompresseurZip& compresseur) = 0;
  virtual TErreur* Creer() = 0;
  virtual TErreur* Ouvrir(std::uint8_t mode, bool attendre) = 0;
  virtual void Fermer() = 0;
  virtual std::int64_t Taille() = 0;
  virtual TErreur* Lire(IFormatter* source, bool signalerAbsence) = 0;
  virtual TErreur* Ecrire(IFormatter* destination) = 0;
  virtual TErreur* Verifier(IFormatter* source) = 0;
};

// Answered by the control file of a base alone: the file that carries the
// base's parameters and its lock (TNetControleBase).
class IControleBase : public virtual IInterface {
 public:
  VR_GUID("{1CD102C6-5150-4AA3-910F-4811F606704D}");
  virtual std::int32_t NombreVerrous() = 0;
  virtual bool EstVerrouillee() = 0;
  virtual bool GetSansVerrouillage() = 0;
  virtual void SetSansVerrouillage(bool valeur) = 0;
  virtual bool GetLectureAutorisee() = 0;
  virtual void SetLectureAutorisee(bool valeur) = 0;
  virtual bool GetLireParametresAuVerrouillage() = 0;
  virtual void SetLireParametresAuVerrouillage(bool valeur) = 0;
  // `mode` is the open mode of the file (1: read-write, exclusive); `niveau`
  // the grouped-broadcast level asked. Whether the lock was taken is asked
  // of EstVerrouillee; the answer is the error of reading the parameters.
  virtual TErreur* Verrouiller(bool attendre, std::uint8_t mode, std::uint8_t niveau) = 0;
  // The answer is the error of writing the parameters back.
  virtual TErreur* Deverrouiller(bool tout) = 0;
};
