#include "platform/files/EnregistrementGroupe.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace fichiers {

namespace {

constexpr std::string_view kEntete = "VR-ENREGISTREMENT 1\n";
constexpr std::string_view kFin = "FIN\n";
// A journal is a few hundred bytes; anything far larger is no journal of ours.
constexpr off_t kTailleMaxJournal = 1 << 20;

String Os(const String& chemin) { return Cp1252VersUtf8(chemin); }

String NomDe(const String& chemin) {
  const auto barre = chemin.rfind('/');
  return barre == String::npos ? chemin : chemin.substr(barre + 1);
}

bool Existe(const String& chemin) {
  struct stat st {};
  return ::lstat(Os(chemin).c_str(), &st) == 0;
}

void AjouterNom(String& texte, const String& nom) {
  texte += " " + std::to_string(nom.size()) + ":" + nom;
}

// One name of a journal line at `position`: " <length>:<bytes>".
bool LireNom(std::string_view texte, std::size_t& position, String& nom) {
  if (position >= texte.size() || texte[position] != ' ') return false;
  ++position;
  std::size_t longueur = 0;
  const std::size_t debut = position;
  while (position < texte.size() && texte[position] >= '0' && texte[position] <= '9' && position - debut < 6)
    longueur = longueur * 10 + std::size_t(texte[position++] - '0');
  if (position == debut || position >= texte.size() || texte[position] != ':') return false;
  ++position;
  if (longueur == 0 || texte.size() - position < longueur) return false;
  nom.assign(texte.substr(position, longueur));
  position += longueur;
  return true;
}

// A file of the root's folder named like it: "<root name>." then an
// extension without a dot, and nothing that leaves the folder.
bool NommeCommeLaRacine(const String& nom, const String& nomRacine) {
  if (nom.find('/') != String::npos || nom.find('\0') != String::npos) return false;
  if (nom.size() <= nomRacine.size() + 1 || nom.compare(0, nomRacine.size(), nomRacine) != 0) return false;
  if (nom[nomRacine.size()] != '.') return false;
  return nom.find('.', nomRacine.size() + 1) == String::npos;
}

// A temporary file of that target's save: "<target>.tmp-<pid>-<n>".
bool TemporaireDe(const String& temporaire, const String& cible) {
  if (temporaire.find('/') != String::npos) return false;
  const String prefixe = cible + ".tmp-";
  if (temporaire.size() <= prefixe.size() || temporaire.compare(0, prefixe.size(), prefixe) != 0) return false;
  return temporaire.find_first_not_of("0123456789-", prefixe.size()) == String::npos;
}

struct TEntree {
  bool Publication = false;  // else a removal
  String Temporaire;
  String Cible;
};

// The journal's lines, checked whole against its root; False when any line
// is not one a group of that root writes.
bool LireJournal(std::string_view texte, const String& nomRacine, std::vector<TEntree>& entrees) {
  if (texte.size() < kEntete.size() + kFin.size() || texte.substr(0, kEntete.size()) != kEntete ||
      texte.substr(texte.size() - kFin.size()) != kFin)
    return false;
  std::size_t position = kEntete.size();
  const std::size_t fin = texte.size() - kFin.size();
  while (position < fin) {
    TEntree entree;
    const char genre = texte[position++];
    if (genre == 'P') {
      entree.Publication = true;
      if (!LireNom(texte, position, entree.Temporaire) || !LireNom(texte, position, entree.Cible)) return false;
      if (!NommeCommeLaRacine(entree.Cible, nomRacine) || !TemporaireDe(entree.Temporaire, entree.Cible))
        return false;
    } else if (genre == 'S') {
      if (!LireNom(texte, position, entree.Cible) || !NommeCommeLaRacine(entree.Cible, nomRacine)) return false;
    } else {
      return false;
    }
    if (position >= fin || texte[position] != '\n') return false;
    ++position;
    entrees.push_back(std::move(entree));
  }
  return position == fin;
}

// The process of a temporary file's name is gone (never this one).
bool ProcessusDisparu(const String& nom) {
  const auto tiret = nom.rfind(".tmp-");
  if (tiret == String::npos) return false;
  const std::size_t debut = tiret + 5;
  const std::size_t fin = nom.find('-', debut);
  if (fin == String::npos || fin == debut || fin - debut > 9) return false;
  pid_t pid = 0;
  for (std::size_t i = debut; i < fin; ++i) {
    if (nom[i] < '0' || nom[i] > '9') return false;
    pid = pid * 10 + (nom[i] - '0');
  }
  if (pid <= 0 || pid == ::getpid()) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The temporary files named like the root whose process is gone: what saves
// killed before their journal, or before a single file's rename, left.
void RetirerTemporairesOrphelins(const String& racine) {
  const String dossier = DossierDe(racine);
  const String nomRacine = NomDe(racine);
  DIR* d = ::opendir(Os(dossier).c_str());
  if (!d) return;
  std::vector<String> orphelins;
  while (dirent* e = ::readdir(d)) {
    const String nom = Utf8VersCp1252(e->d_name);
    const auto marque = nom.rfind(".tmp-");
    if (marque == String::npos) continue;
    if (!NommeCommeLaRacine(nom.substr(0, marque), nomRacine) || !TemporaireDe(nom, nom.substr(0, marque))) continue;
    if (ProcessusDisparu(nom)) orphelins.push_back(dossier + "/" + nom);
  }
  ::closedir(d);
  for (const String& orphelin : orphelins) AccesFichiers().Supprimer(orphelin);
}

// The journals of this process's saves that were made but not carried out
// to the end (a rename refused after the journal): their descriptor, and so
// their lock, is kept, so that no other process carries them out under this
// one (whose open base is the new one); this process's next save of that
// root lets go of it and carries it out. Saves run on the loop and on the
// workers that write copies off it: the list is shared under a lock.
std::vector<std::pair<String, int>>& JournauxTenus() {
  static std::vector<std::pair<String, int>> tenus;
  return tenus;
}

std::mutex& VerrouJournauxTenus() {
  static std::mutex verrou;
  return verrou;
}

void TenirJournal(const String& journal, int fd) {
  const std::lock_guard garde(VerrouJournauxTenus());
  JournauxTenus().emplace_back(journal, fd);
}

void LacherJournalTenu(const String& journal) {
  const std::lock_guard garde(VerrouJournauxTenus());
  auto& tenus = JournauxTenus();
  for (auto t = tenus.begin(); t != tenus.end(); ++t)
    if (t->first == journal) {
      ::close(t->second);
      tenus.erase(t);
      return;
    }
}

}  // namespace

String NomJournal(const String& racine) { return racine + ".journal"; }

String RacineDe(const String& chemin) {
  const auto barre = chemin.rfind('/');
  const auto point = chemin.rfind('.');
  if (point == String::npos || (barre != String::npos && point < barre)) return chemin;
  return chemin.substr(0, point);
}

TReprise TerminerEnregistrementInterrompu(const String& racine) {
  TAccesFichiers& acces = AccesFichiers();
  const String journal = NomJournal(racine);
  const String dossier = DossierDe(racine);
  TReprise reprise = TReprise::Rien;
  LacherJournalTenu(journal);
  const int fd = ::open(Os(journal).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct TFermeture {
      int fd;
      ~TFermeture() { ::close(fd); }
    } fermeture{fd};
    // Its writer holds the lock as long as it lives: a save under way.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? TReprise::Occupee : TReprise::Echouee;
    // Removed by its writer between the opening and the lock: all was done.
    struct stat ouvert {}, nomme {};
    if (::fstat(fd, &ouvert) != 0) return TReprise::Echouee;
    if (::lstat(Os(journal).c_str(), &nomme) != 0 || ouvert.st_ino != nomme.st_ino || ouvert.st_dev != nomme.st_dev) {
      RetirerTemporairesOrphelins(racine);
      return TReprise::Rien;
    }
    if (!S_ISREG(ouvert.st_mode) || ouvert.st_size > kTailleMaxJournal) {
      errno = EBADMSG;
      return TReprise::Echouee;
    }
    String texte(std::size_t(ouvert.st_size), '\0');
    std::size_t lus = 0;
    while (lus < texte.size()) {
      const auto n = ::read(fd, texte.data() + lus, texte.size() - lus);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      lus += std::size_t(n);
    }
    std::vector<TEntree> entrees;
    if (lus != texte.size() || !LireJournal(texte, NomDe(racine), entrees)) {
      errno = EBADMSG;
      return TReprise::Echouee;
    }
    // Each step may already be done: a file whose temporary file is gone
    // has taken its name, a file to remove may be gone.
    for (const TEntree& entree : entrees) {
      const String cible = dossier + "/" + entree.Cible;
      if (entree.Publication) {
        const String temporaire = dossier + "/" + entree.Temporaire;
        if (Existe(temporaire) && !acces.Renommer(temporaire, cible, true)) return TReprise::Echouee;
      } else if (!acces.Supprimer(cible) && errno != ENOENT) {
        return TReprise::Echouee;
      }
    }
    if (!acces.SynchroniserDossier(dossier)) return TReprise::Echouee;
    // Gone for good before anything else is written: a journal carried out
    // twice would remove files a later save made.
    if (!acces.Supprimer(journal) || !acces.SynchroniserDossier(dossier)) return TReprise::Echouee;
    reprise = TReprise::Faite;
  } else if (errno != ENOENT) {
    return TReprise::Echouee;
  }
  RetirerTemporairesOrphelins(racine);
  return reprise;
}

// --- the group

TEnregistrementGroupe::TEnregistrementGroupe(const String& racine)
    : acces_(AccesFichiers()), racine_(racine), dossier_(DossierDe(racine)) {
  switch (TerminerEnregistrementInterrompu(racine_)) {
    case TReprise::Occupee: Echouer(TEtape::Ouverture, NomJournal(racine_), EBUSY); break;
    case TReprise::Echouee: Echouer(TEtape::Ouverture, NomJournal(racine_), errno ? errno : EIO); break;
    default: break;
  }
}

TEnregistrementGroupe::~TEnregistrementGroupe() {
  if (!fini_) Abandonner();
}

std::vector<String> TEnregistrementGroupe::Cibles() const {
  std::vector<String> cibles;
  for (const TFichier& f : fichiers_) cibles.push_back(f.Enregistrement->Cible());
  return cibles;
}

bool TEnregistrementGroupe::Echouer(TEtape etape, const String& fichier, int erreur) {
  if (!echoue_) {
    echoue_ = true;
    etape_ = etape;
    erreur_ = erreur;
    fichierEchoue_ = fichier;
  }
  return false;
}

bool TEnregistrementGroupe::Inscrire(std::unique_ptr<TEnregistrementAtomique> enregistrement,
                                     TOptionsPublication options) {
  if (echoue_ || fini_) return false;
  if (enregistrement->Echoue() || !enregistrement->Preparer())
    return Echouer(enregistrement->EtapeEchouee(), enregistrement->Cible(), enregistrement->Erreur());
  // A target prepared twice keeps the last bytes.
  for (auto f = fichiers_.begin(); f != fichiers_.end(); ++f)
    if (f->Enregistrement->Cible() == enregistrement->Cible()) {
      TFichier remplace = std::move(*f);
      fichiers_.erase(f);
      if (remplace.Options.Apres) remplace.Options.Apres(false);
      break;
    }
  fichiers_.push_back({std::move(enregistrement), std::move(options)});
  return true;
}

bool TEnregistrementGroupe::Ajouter(const String& cible, std::string_view octets, std::uint32_t mode,
                                    TOptionsPublication options) {
  if (echoue_ || fini_) return false;
  auto enregistrement = std::make_unique<TEnregistrementAtomique>(cible, mode);
  enregistrement->Ecrire(octets);
  return Inscrire(std::move(enregistrement), std::move(options));
}

bool TEnregistrementGroupe::Copier(const String& source, const String& cible) {
  if (echoue_ || fini_) return false;
  const int entree = ::open(Os(source).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (entree < 0 || ::fstat(entree, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int erreur = entree < 0 ? errno : EINVAL;
    if (entree >= 0) ::close(entree);
    return Echouer(TEtape::Ouverture, source, erreur);
  }
  auto enregistrement = std::make_unique<TEnregistrementAtomique>(cible, st.st_mode & 07777);
  // A failed write is the save's own, reported by Inscrire.
  const bool lu = enregistrement->EcrireDepuis(entree) || enregistrement->Echoue();
  const int erreur = errno;
  ::close(entree);
  if (!lu) return Echouer(TEtape::Ecriture, source, erreur);
  return Inscrire(std::move(enregistrement), {});
}

void TEnregistrementGroupe::Supprimer(const String& cible) {
  if (std::find(aSupprimer_.begin(), aSupprimer_.end(), cible) == aSupprimer_.end()) aSupprimer_.push_back(cible);
}

void TEnregistrementGroupe::RetirerJournal(bool nomme) {
  if (nomme) acces_.Supprimer(NomJournal(racine_));
  if (!temporaireJournal_.empty()) acces_.Supprimer(temporaireJournal_);
  temporaireJournal_.clear();
  if (journal_ >= 0) acces_.Fermer(journal_);
  journal_ = -1;
}

void TEnregistrementGroupe::Abandonner() {
  fini_ = true;
  if (!fait_) RetirerJournal(false);
  // Once the journal is made its temporary files are the save: they stay
  // for the recovery.
  std::vector<TFichier> fichiers = std::move(fichiers_);
  fichiers_.clear();
  for (TFichier& f : fichiers) {
    if (fait_) f.Enregistrement->Garder();
    f.Enregistrement.reset();
    if (f.Options.Apres) f.Options.Apres(false);
  }
}

// Step 1: the journal, then its name; answers whether the save is made.
bool TEnregistrementGroupe::EcrireJournal() {
  const String nomRacine = NomDe(racine_);
  String texte(kEntete);
  for (const TFichier& f : fichiers_) {
    const String temporaire = NomDe(f.Enregistrement->Temporaire());
    const String cible = NomDe(f.Enregistrement->Cible());
    // A file outside the root's folder or name could not be found again.
    if (DossierDe(f.Enregistrement->Cible()) != dossier_ || !NommeCommeLaRacine(cible, nomRacine))
      return Echouer(TEtape::Ouverture, f.Enregistrement->Cible(), EINVAL);
    texte += "P";
    AjouterNom(texte, temporaire);
    AjouterNom(texte, cible);
    texte += "\n";
  }
  for (const String& chemin : aSupprimer_) {
    if (DossierDe(chemin) != dossier_ || !NommeCommeLaRacine(NomDe(chemin), nomRacine))
      return Echouer(TEtape::Ouverture, chemin, EINVAL);
    texte += "S";
    AjouterNom(texte, NomDe(chemin));
    texte += "\n";
  }
  texte += kFin;

  const String journal = NomJournal(racine_);
  for (int essai = 0; essai < 16 && journal_ < 0; ++essai) {
    temporaireJournal_ = journal + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(essai) + "-" +
                         std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xFFFF);
    journal_ = acces_.Creer(temporaireJournal_, 0644);
    if (journal_ < 0 && errno != EEXIST) break;
  }
  if (journal_ < 0) {
    const int erreur = errno;
    temporaireJournal_.clear();
    return Echouer(TEtape::Ouverture, journal, erreur);
  }
  if (!acces_.Ecrire(journal_, texte.data(), texte.size())) {
    const int erreur = errno;
    RetirerJournal(false);
    return Echouer(TEtape::Ecriture, journal, erreur);
  }
  if (!acces_.Synchroniser(journal_)) {
    const int erreur = errno;
    RetirerJournal(false);
    return Echouer(TEtape::Synchronisation, journal, erreur);
  }
  if (::flock(journal_, LOCK_EX | LOCK_NB) != 0) {
    const int erreur = errno;
    RetirerJournal(false);
    return Echouer(TEtape::Ouverture, journal, erreur);
  }
  // Without replacing: a journal there is another save's, finished first
  // when its process is gone.
  bool nomme = acces_.Renommer(temporaireJournal_, journal, false);
  if (!nomme && errno == EEXIST) {
    const TReprise reprise = TerminerEnregistrementInterrompu(racine_);
    if (reprise == TReprise::Occupee) {
      RetirerJournal(false);
      return Echouer(TEtape::Renommage, journal, EBUSY);
    }
    nomme = reprise == TReprise::Faite && acces_.Renommer(temporaireJournal_, journal, false);
  }
  if (!nomme) {
    const int erreur = errno;
    RetirerJournal(false);
    return Echouer(TEtape::Renommage, journal, erreur);
  }
  temporaireJournal_.clear();
  // Alone at this root now: a new base whose name was taken meanwhile is
  // not written over.
  for (const TFichier& f : fichiers_)
    if (f.Options.Absente && Existe(f.Enregistrement->Cible())) {
      RetirerJournal(true);
      return Echouer(TEtape::Renommage, f.Enregistrement->Cible(), EEXIST);
    }
  if (!acces_.SynchroniserDossier(dossier_)) {
    // Not known to be on the disk: given up while nothing else changed.
    const int erreur = errno;
    RetirerJournal(true);
    return Echouer(TEtape::SynchronisationDossier, dossier_, erreur);
  }
  fait_ = true;
  return true;
}

bool TEnregistrementGroupe::Valider() {
  if (echoue_ || fini_) {
    if (!fini_) Abandonner();
    return false;
  }
  if (fichiers_.empty() && aSupprimer_.empty()) {
    fini_ = true;
    return true;
  }
  if (!EcrireJournal()) {
    Abandonner();
    return false;
  }
  // Steps 2 and 3; a failure leaves the journal for the next recovery.
  std::stable_partition(fichiers_.begin(), fichiers_.end(), [](const TFichier& f) { return !f.Options.Dernier; });
  std::vector<bool> publies(fichiers_.size(), false);
  // The journal names them: from now on they are the save's, not litter.
  for (TFichier& f : fichiers_) f.Enregistrement->Garder();
  bool ok = true;
  for (std::size_t i = 0; i < fichiers_.size() && ok; ++i) {
    TFichier& f = fichiers_[i];
    if (f.Options.Avant) f.Options.Avant(f.Enregistrement->Temporaire());
    const String temporaire = f.Enregistrement->Temporaire();
    ok = f.Enregistrement->Publier(true);
    if (!ok) Echouer(TEtape::Renommage, temporaire, f.Enregistrement->Erreur());
    publies[i] = ok;
  }
  for (std::size_t i = 0; i < aSupprimer_.size() && ok; ++i)
    if (!acces_.Supprimer(aSupprimer_[i]) && errno != ENOENT) ok = Echouer(TEtape::Renommage, aSupprimer_[i], errno);
  if (ok && !acces_.SynchroniserDossier(dossier_)) ok = Echouer(TEtape::SynchronisationDossier, dossier_, errno);
  if (ok) {
    if (!acces_.Supprimer(NomJournal(racine_)))
      ok = Echouer(TEtape::Renommage, NomJournal(racine_), errno);
    else if (!acces_.SynchroniserDossier(dossier_))
      ok = Echouer(TEtape::SynchronisationDossier, dossier_, errno);
  }
  fini_ = true;
  // The save is made: a step that failed is tried again as a recovery
  // would, from the journal; when that fails too, the journal stays locked
  // by this process until its next save of the root carries it out.
  if (!ok) {
    TenirJournal(NomJournal(racine_), journal_);
    journal_ = -1;
    if (TerminerEnregistrementInterrompu(racine_) == TReprise::Faite) {
      ok = true;
      echoue_ = false;
      std::fill(publies.begin(), publies.end(), true);
    } else if (const int fd = ::open(Os(NomJournal(racine_)).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        TenirJournal(NomJournal(racine_), fd);
      else
        ::close(fd);
    }
  }
  if (journal_ >= 0) acces_.Fermer(journal_);
  journal_ = -1;
  std::vector<TFichier> fichiers = std::move(fichiers_);
  fichiers_.clear();
  for (std::size_t i = 0; i < fichiers.size(); ++i) {
    fichiers[i].Enregistrement.reset();
    if (fichiers[i].Options.Apres) fichiers[i].Options.Apres(publies[i]);
  }
  return ok;
}

}  // namespace fichiers
