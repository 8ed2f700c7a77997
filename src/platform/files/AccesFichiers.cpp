/*
 * Carries out file saves on POSIX calls, reached through a replaceable process-wide access object.
 * A save picks that object when it is constructed and keeps it to the end, so a later change of
 * access affects new saves only. The save object moves through flags: writing needs an open
 * descriptor, publishing needs a prepared file, and a failure closes the descriptor and blocks
 * every later step. Failures travel through errno, which is copied before any clean-up call can
 * overwrite it.
 */
#include "platform/files/AccesFichiers.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace fichiers {

namespace {

String Os(const String& chemin) { return Cp1252VersUtf8(chemin); }

TAccesFichiersPosix& Posix() {
  static TAccesFichiersPosix posix;
  return posix;
}

std::atomic<TAccesFichiers*> g_acces{nullptr};

}  // namespace

// "a/b.dat" gives "a", "/b.dat" gives "/" and "b.dat" gives ".".
String DossierDe(const String& chemin) {
  const auto barre = chemin.rfind('/');
  if (barre == String::npos) return ".";
  return barre == 0 ? String("/") : chemin.substr(0, barre);
}

// --- POSIX

int TAccesFichiersPosix::Creer(const String& chemin, std::uint32_t mode) {
  // O_EXCL makes the existence check and the creation one operation, so two saves can't share a
  // file. The process's umask still applies to the mode.
  return ::open(Os(chemin).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
}

bool TAccesFichiersPosix::Ecrire(int fd, const void* octets, std::size_t taille) {
  const char* p = static_cast<const char*>(octets);
  while (taille > 0) {
    const auto n = ::write(fd, p, taille);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller to record.
      if (n == 0) errno = EIO;
      return false;
    }
    // A write may take only part: of 10000 bytes with 4096 taken, the next turn offers the
    // remaining 5904.
    p += n;
    taille -= std::size_t(n);
  }
  return true;
}

bool TAccesFichiersPosix::Synchroniser(int fd) { return ::fsync(fd) == 0; }

// On Linux the descriptor is released even when close fails: never retried.
bool TAccesFichiersPosix::Fermer(int fd) { return ::close(fd) == 0; }

bool TAccesFichiersPosix::Renommer(const String& source, const String& cible, bool remplacer) {
  if (remplacer) return ::rename(Os(source).c_str(), Os(cible).c_str()) == 0;
  // A link fails on a target that exists, however late it appeared.
  if (::link(Os(source).c_str(), Os(cible).c_str()) != 0) return false;
  ::unlink(Os(source).c_str());
  return true;
}

bool TAccesFichiersPosix::SynchroniserDossier(const String& dossier) {
  const int fd = ::open(Os(dossier).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  // Closing may change errno, and the caller needs the one from fsync.
  const int erreur = errno;
  ::close(fd);
  errno = erreur;
  return ok;
}

bool TAccesFichiersPosix::Supprimer(const String& chemin) { return ::unlink(Os(chemin).c_str()) == 0; }

TAccesFichiers& AccesFichiers() {
  TAccesFichiers* acces = g_acces.load();
  return acces ? *acces : Posix();
}

void DefinirAccesFichiers(TAccesFichiers* acces) { g_acces.store(acces); }

// --- one save

TEnregistrementAtomique::TEnregistrementAtomique(const String& cible, std::uint32_t mode)
    : acces_(AccesFichiers()), cible_(cible) {
  // Shared by all saves of the process; being atomic, it gives two threads different numbers.
  static std::atomic<std::uint64_t> numero{0};
  // A name taken can only be a leftover of a process that had the same
  // number and died: the next number is free.
  for (int essai = 0; essai < 16; ++essai) {
    // For target "x.dat", process 412 and number 7, the name is "x.dat.tmp-412-7".
    temporaire_ = cible_ + ".tmp-" + IntToStr(std::int64_t(::getpid())) + "-" + IntToStr(std::int64_t(++numero));
    fd_ = acces_.Creer(temporaire_, mode);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporaire_.clear();
    Echouer(TEtape::Ouverture);
  }
}

TEnregistrementAtomique::~TEnregistrementAtomique() {
  if (!valide_ && !garde_) Abandonner();
}

// Always answers False, so a step can return its result directly. errno is read first because
// Abandonner closes and deletes.
bool TEnregistrementAtomique::Echouer(TEtape etape) {
  erreur_ = errno;
  echoue_ = true;
  etape_ = etape;
  Abandonner();
  return false;
}

void TEnregistrementAtomique::Abandonner() {
  if (fd_ >= 0) acces_.Fermer(fd_);
  fd_ = -1;
  // A kept file is a journal's: it stays for the journal's recovery.
  if (!temporaire_.empty() && !garde_) acces_.Supprimer(temporaire_);
  if (!garde_) temporaire_.clear();
}

bool TEnregistrementAtomique::Ecrire(const void* octets, std::size_t taille) {
  if (echoue_ || valide_) return false;
  return acces_.Ecrire(fd_, octets, taille) || Echouer(TEtape::Ecriture);
}

bool TEnregistrementAtomique::EcrireDepuis(int entree) {
  char tampon[65536];
  for (;;) {
    const auto n = ::read(entree, tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    // An empty input never reaches Ecrire, so the failed state is tested here too.
    if (n <= 0) return n == 0 && !echoue_;
    if (!Ecrire(tampon, std::size_t(n))) return false;
  }
}

bool TEnregistrementAtomique::Preparer() {
  if (echoue_ || valide_ || prepare_) return false;
  if (!acces_.Synchroniser(fd_)) return Echouer(TEtape::Synchronisation);
  // The descriptor is forgotten before closing: otherwise Echouer would close the same number
  // again, by then perhaps another thread's file.
  const int fd = fd_;
  fd_ = -1;
  if (!acces_.Fermer(fd)) return Echouer(TEtape::Fermeture);
  prepare_ = true;
  return true;
}

bool TEnregistrementAtomique::Publier(bool remplacer) {
  if (echoue_ || valide_ || !prepare_) return false;
  if (!acces_.Renommer(temporaire_, cible_, remplacer)) return Echouer(TEtape::Renommage);
  temporaire_.clear();
  valide_ = true;
  return true;
}

bool TEnregistrementAtomique::Valider(bool remplacer) {
  if (echoue_ || valide_) return false;
  if (!Preparer() || !Publier(remplacer)) return false;
  if (!acces_.SynchroniserDossier(DossierDe(cible_))) {
    // The target already holds the new bytes: only the report says failed.
    erreur_ = errno;
    echoue_ = true;
    etape_ = TEtape::SynchronisationDossier;
    return false;
  }
  return true;
}

bool EnregistrerAtomiquement(const String& cible, std::string_view octets, std::uint32_t mode,
                             TEchecEnregistrement* echec) {
  TEnregistrementAtomique enregistrement(cible, mode);
  // If the constructor failed, Ecrire refuses at once and the opening error stays the one
  // reported.
  if (enregistrement.Ecrire(octets) && enregistrement.Valider()) return true;
  if (echec) *echec = {enregistrement.EtapeEchouee(), enregistrement.Erreur()};
  return false;
}

}  // namespace fichiers
