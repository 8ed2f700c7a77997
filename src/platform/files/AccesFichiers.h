#pragma once
// Every file the server saves is written through one small interface, so
// that all saves are made the same way and a test can make any step fail.
// Paths are 1252 text, handed to the system as UTF-8.
//
// A save (TEnregistrementAtomique) gives the target its new bytes whole or
// not at all. Its steps, in order:
//   1. Ouverture: a temporary file is created next to the target (the same
//      folder, so that the rename stays on one file system), under a name of
//      its own: "<target>.tmp-<process>-<number>";
//   2. Ecriture: the bytes are written to it;
//   3. Synchronisation: they are pushed to the disk (fsync);
//   4. Fermeture: it is closed (a late write error shows here);
//   5. Renommage: it takes the target's name, over the old file or, without
//      replacement, only when the name is free;
//   6. SynchronisationDossier: the folder is pushed to the disk, so that the
//      new name survives a crash.
// A failure at steps 1 to 5 removes the temporary file and leaves the target
// as it was. A failure at step 6 comes after the rename, which cannot be
// undone: the target holds the new bytes, but the save is reported failed,
// since they may not survive a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/Chaine.h"

namespace fichiers {

enum class TEtape { Ouverture, Ecriture, Synchronisation, Fermeture, Renommage, SynchronisationDossier };

// The file system's operations. A failing one answers -1 or False with errno set.
class TAccesFichiers {
 public:
  virtual ~TAccesFichiers() = default;
  // A new file opened for writing; fails (EEXIST) when the name exists.
  virtual int Creer(const String& chemin, std::uint32_t mode) = 0;
  // Every byte, or False.
  virtual bool Ecrire(int fd, const void* octets, std::size_t taille) = 0;
  virtual bool Synchroniser(int fd) = 0;
  // The descriptor is released even when closing fails.
  virtual bool Fermer(int fd) = 0;
  // Over an existing target with `remplacer`; without it, fails when the target exists.
  virtual bool Renommer(const String& source, const String& cible, bool remplacer) = 0;
  virtual bool SynchroniserDossier(const String& dossier) = 0;
  virtual bool Supprimer(const String& chemin) = 0;
};

// The POSIX file system.
class TAccesFichiersPosix : public TAccesFichiers {
 public:
  int Creer(const String& chemin, std::uint32_t mode) override;
  bool Ecrire(int fd, const void* octets, std::size_t taille) override;
  bool Synchroniser(int fd) override;
  bool Fermer(int fd) override;
  bool Renommer(const String& source, const String& cible, bool remplacer) override;
  bool SynchroniserDossier(const String& dossier) override;
  bool Supprimer(const String& chemin) override;
};

// The folder of a path: "." when it names none.
String DossierDe(const String& chemin);

// The process-wide access: the POSIX one unless another was put in place.
TAccesFichiers& AccesFichiers();
// Puts `acces` in place (not owned: it must outlive its use); nullptr puts
// the POSIX one back.
void DefinirAccesFichiers(TAccesFichiers* acces);

// One save of a target, through the access in place when it is made. States:
//   1. open: the temporary file exists and takes the bytes (Ecrire);
//   2. failed: a step failed (EtapeEchouee, Erreur); the temporary file is
//      gone and the target as it was, unless the failed step was the last;
//   3. done: Valider succeeded, the target holds the bytes.
//   4. prepared (Preparer): the temporary file is synced and closed, and
//      waits under its own name for Publier, which is step 5 alone: a save
//      of several files (TEnregistrementGroupe) publishes them together and
//      syncs their folder once.
// Invariant: in no state but open and prepared does the temporary file
// exist. Destroyed while open or prepared, the save removes it and leaves
// the target as it was, unless it was told to keep it (Garder).
class TEnregistrementAtomique {
 public:
  // Creates the temporary file (the mode is the saved file's).
  explicit TEnregistrementAtomique(const String& cible, std::uint32_t mode = 0644);
  ~TEnregistrementAtomique();
  TEnregistrementAtomique(const TEnregistrementAtomique&) = delete;
  TEnregistrementAtomique& operator=(const TEnregistrementAtomique&) = delete;

  // False once any step has failed.
  bool Ecrire(const void* octets, std::size_t taille);
  bool Ecrire(std::string_view octets) { return Ecrire(octets.data(), octets.size()); }
  // Every byte read from the descriptor up to its end. False once a step has
  // failed, or when a read fails (errno set; Echoue() stays False).
  bool EcrireDepuis(int entree);
  // Steps 3 to 6; False when one fails or an earlier one had.
  bool Valider(bool remplacer = true);
  // Steps 3 and 4: the temporary file synced and closed, kept for Publier.
  bool Preparer();
  // Step 5 of a prepared save (the folder is not synced).
  bool Publier(bool remplacer = true);
  // A prepared temporary file outlives this object (a journal names it).
  void Garder() { garde_ = true; }
  const String& Temporaire() const { return temporaire_; }
  const String& Cible() const { return cible_; }

  bool Echoue() const { return echoue_; }
  TEtape EtapeEchouee() const { return etape_; }  // meaningful once Echoue()
  int Erreur() const { return erreur_; }          // errno of the failing step

 private:
  bool Echouer(TEtape etape);
  void Abandonner();  // closes and removes the temporary file, if any

  TAccesFichiers& acces_;
  String cible_;
  String temporaire_;
  int fd_ = -1;
  bool echoue_ = false;
  bool valide_ = false;
  bool prepare_ = false;
  bool garde_ = false;
  TEtape etape_ = TEtape::Ouverture;
  int erreur_ = 0;
};

struct TEchecEnregistrement {
  TEtape Etape = TEtape::Ouverture;
  int Erreur = 0;  // errno
};

// The whole of `octets` saved as the target, over the old file; on False,
// `echec` (when given) says which step failed and why.
bool EnregistrerAtomiquement(const String& cible, std::string_view octets, std::uint32_t mode = 0644,
                             TEchecEnregistrement* echec = nullptr);

}  // namespace fichiers
