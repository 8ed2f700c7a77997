#pragma once
// The file system with one step that fails: put in place for the life of the
// object, it passes everything to the POSIX access but the chosen step, which
// fails with EIO. It writes down the steps it saw, in order.
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/files/AccesFichiers.h"

class TAccesFichiersDefaillant : public fichiers::TAccesFichiers {
 public:
  using TEtape = fichiers::TEtape;

  // No step fails without one chosen: the journal alone is kept.
  explicit TAccesFichiersDefaillant(std::optional<TEtape> etape = std::nullopt) : etape_(etape) {
    fichiers::DefinirAccesFichiers(this);
  }
  ~TAccesFichiersDefaillant() override { fichiers::DefinirAccesFichiers(nullptr); }
  TAccesFichiersDefaillant(const TAccesFichiersDefaillant&) = delete;
  TAccesFichiersDefaillant& operator=(const TAccesFichiersDefaillant&) = delete;

  int Creer(const String& chemin, std::uint32_t mode) override {
    return Etape(TEtape::Ouverture) ? posix_.Creer(chemin, mode) : -1;
  }
  bool Ecrire(int fd, const void* octets, std::size_t taille) override {
    return Etape(TEtape::Ecriture) && posix_.Ecrire(fd, octets, taille);
  }
  bool Synchroniser(int fd) override { return Etape(TEtape::Synchronisation) && posix_.Synchroniser(fd); }
  // The descriptor is released even when closing "fails", as on Linux.
  bool Fermer(int fd) override {
    const bool ferme = posix_.Fermer(fd);
    return Etape(TEtape::Fermeture) && ferme;
  }
  bool Renommer(const String& source, const String& cible, bool remplacer) override {
    return Etape(TEtape::Renommage) && posix_.Renommer(source, cible, remplacer);
  }
  bool SynchroniserDossier(const String& dossier) override {
    return Etape(TEtape::SynchronisationDossier) && posix_.SynchroniserDossier(dossier);
  }
  bool Supprimer(const String& chemin) override { return posix_.Supprimer(chemin); }

  // The steps seen, a run of writes counted once.
  const std::vector<TEtape>& Journal() const { return journal_; }
  int Echecs() const { return echecs_; }

 private:
  // False, with errno, when the step is the one that fails.
  bool Etape(TEtape etape) {
    if (journal_.empty() || journal_.back() != etape || etape != TEtape::Ecriture) journal_.push_back(etape);
    if (etape_ != etape) return true;
    ++echecs_;
    errno = EIO;
    return false;
  }

  std::optional<TEtape> etape_;
  fichiers::TAccesFichiersPosix posix_;
  std::vector<TEtape> journal_;
  int echecs_ = 0;
};
