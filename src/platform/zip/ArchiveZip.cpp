#include "platform/zip/ArchiveZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace archives {

namespace {

zip_t* Zip(void* archive) { return static_cast<zip_t*>(archive); }
zip_source_t* Source(void* source) { return static_cast<zip_source_t*>(source); }

// What an archive without entries is: its end-of-central-directory record,
// with no entry, no central directory and no comment.
constexpr std::uint8_t kArchiveVide[22] = {0x50, 0x4B, 0x05, 0x06};

// The bytes of a regular file, when it can be read whole within the bound;
// `date` takes its modification time. `absent` tells a name that is free.
bool LireFichier(const String& chemin, std::vector<std::uint8_t>& octets, std::int64_t* date, bool* absent) {
  if (absent) *absent = false;
  const int fd = ::open(Cp1252VersUtf8(chemin).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (absent) *absent = errno == ENOENT;
    return false;
  }
  struct stat etat {};
  bool ok = ::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode) && std::uint64_t(etat.st_size) <= kTailleMaximale;
  if (ok) {
    if (date) *date = std::int64_t(etat.st_mtime);
    octets.clear();
    octets.reserve(std::size_t(etat.st_size));
    std::uint8_t tampon[1 << 16];
    for (;;) {
      const auto n = ::read(fd, tampon, sizeof tampon);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      // A file that grows while it is read is still bounded.
      if (octets.size() + std::size_t(n) > kTailleMaximale) {
        ok = false;
        break;
      }
      octets.insert(octets.end(), tampon, tampon + n);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool NomEntreeSur(std::string_view nom) {
  if (nom.empty() || nom.find('\\') != std::string_view::npos || nom.find('\0') != std::string_view::npos)
    return false;
  // "C:name" is a drive-relative path to an unpacker on Windows.
  if (nom.size() >= 2 && nom[1] == ':') return false;
  std::size_t debut = 0;
  for (;;) {
    const std::size_t fin = nom.find('/', debut);
    const std::string_view partie = nom.substr(debut, fin == std::string_view::npos ? nom.npos : fin - debut);
    // An empty first part is a leading '/': an absolute name.
    if (partie.empty() || partie == "." || partie == "..") return false;
    if (fin == std::string_view::npos) return true;
    debut = fin + 1;
  }
}

TArchiveZip::TArchiveZip() = default;

TArchiveZip::~TArchiveZip() { Fermer(); }

void TArchiveZip::Fermer() {
  if (archive_) zip_discard(Zip(archive_));
  archive_ = nullptr;
  if (source_) zip_source_free(Source(source_));
  source_ = nullptr;
}

bool TArchiveZip::OuvrirSurOctets(bool nouvelle) {
  zip_error_t erreur;
  zip_error_init(&erreur);
  zip_source_t* source =
      zip_source_buffer_create(octets_.empty() ? nullptr : octets_.data(), octets_.size(), 0, &erreur);
  zip_t* archive = source ? zip_open_from_source(source, nouvelle ? ZIP_TRUNCATE : ZIP_CHECKCONS, &erreur) : nullptr;
  zip_error_fini(&erreur);
  if (!archive) {
    if (source) zip_source_free(source);
    return false;
  }
  // Kept past the close, which writes the new archive into it.
  zip_source_keep(source);
  source_ = source;
  archive_ = archive;
  return true;
}

bool TArchiveZip::Ouvrir(const String& chemin) {
  Fermer();
  chemin_ = chemin;
  bool absent = false;
  if (!LireFichier(chemin, octets_, nullptr, &absent) && !absent) {
    octets_.clear();
    return false;
  }
  if (absent) octets_.clear();
  // An empty file holds no archive to keep: it is started afresh.
  return OuvrirSurOctets(octets_.empty());
}

bool TArchiveZip::Nouvelle(const String& chemin) {
  Fermer();
  chemin_ = chemin;
  octets_.clear();
  return OuvrirSurOctets(true);
}

bool TArchiveZip::AjouterOctets(const String& nom, std::span<const std::uint8_t> octets, std::int64_t date) {
  if (!archive_ || !NomEntreeSur(nom)) return false;
  // libzip frees the copy with the archive's changes.
  void* copie = nullptr;
  if (!octets.empty()) {
    copie = std::malloc(octets.size());
    if (!copie) return false;
    std::memcpy(copie, octets.data(), octets.size());
  }
  zip_source_t* source = zip_source_buffer(Zip(archive_), copie, octets.size(), 1);
  if (!source) {
    std::free(copie);
    return false;
  }
  const String utf8 = Cp1252VersUtf8(nom);
  const zip_int64_t index = zip_file_add(Zip(archive_), utf8.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  zip_file_set_mtime(Zip(archive_), zip_uint64_t(index), time_t(date), 0);
  return true;
}

bool TArchiveZip::Ajouter(const String& nom, std::span<const std::uint8_t> octets) {
  return AjouterOctets(nom, octets, std::int64_t(std::time(nullptr)));
}

bool TArchiveZip::AjouterFichier(const String& chemin) {
  if (!archive_) return false;
  // Folders dropped: "/a/b/Base.PAY" and "..\\Base.PAY" both go in as "Base.PAY".
  const auto barre = chemin.find_last_of("/\\");
  const String nom = barre == String::npos ? chemin : chemin.substr(barre + 1);
  if (!NomEntreeSur(nom)) return false;
  std::vector<std::uint8_t> octets;
  std::int64_t date = 0;
  if (!LireFichier(chemin, octets, &date, nullptr)) return false;
  return AjouterOctets(nom, octets, date);
}

bool TArchiveZip::Ecrire(std::vector<std::uint8_t>& octets) {
  // libzip removes an archive left without entries instead of writing it,
  // where a zip reader wants the end record alone.
  if (zip_get_num_entries(Zip(archive_), 0) == 0) {
    octets.assign(std::begin(kArchiveVide), std::end(kArchiveVide));
    return true;
  }
  // The close writes the new archive into the kept source, where it is read.
  if (zip_close(Zip(archive_)) != 0) return false;
  archive_ = nullptr;
  zip_source_t* source = Source(source_);
  bool lu = zip_source_open(source) == 0;
  if (lu) {
    std::uint8_t tampon[1 << 16];
    for (zip_int64_t n; (n = zip_source_read(source, tampon, sizeof tampon)) != 0;) {
      if (n < 0) {
        lu = false;
        break;
      }
      octets.insert(octets.end(), tampon, tampon + n);
    }
    zip_source_close(source);
  }
  if (!lu) {
    // The entries added went with the closed archive: the last saved state
    // is what is left.
    Fermer();
    OuvrirSurOctets(octets_.empty());
  }
  return lu;
}

bool TArchiveZip::Construire() {
  if (!archive_) return false;
  std::vector<std::uint8_t> nouveaux;
  if (!Ecrire(nouveaux)) return false;
  Fermer();
  octets_ = std::move(nouveaux);
  return OuvrirSurOctets(false);
}

bool TArchiveZip::EnregistrerConstruite(fichiers::TEchecEnregistrement* echec) {
  if (!archive_) return false;
  const std::string_view vue(reinterpret_cast<const char*>(octets_.data()), octets_.size());
  return fichiers::EnregistrerAtomiquement(chemin_, vue, 0644, echec);
}

bool TArchiveZip::Enregistrer(fichiers::TEchecEnregistrement* echec) {
  return Construire() && EnregistrerConstruite(echec);
}

std::vector<String> TArchiveZip::Noms() const {
  std::vector<String> noms;
  if (!archive_) return noms;
  const zip_int64_t nombre = zip_get_num_entries(Zip(archive_), 0);
  for (zip_int64_t i = 0; i < nombre; ++i)
    if (const char* nom = zip_get_name(Zip(archive_), zip_uint64_t(i), ZIP_FL_ENC_GUESS))
      noms.push_back(Utf8VersCp1252(nom));
  return noms;
}

std::vector<TArchiveZip::TEntree> TArchiveZip::Entrees() const {
  std::vector<TEntree> entrees;
  if (!archive_) return entrees;
  const zip_int64_t nombre = zip_get_num_entries(Zip(archive_), 0);
  for (zip_int64_t i = 0; i < nombre; ++i) {
    zip_stat_t etat;
    zip_stat_init(&etat);
    if (zip_stat_index(Zip(archive_), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &etat) != 0) continue;
    TEntree entree;
    entree.Nom = etat.name ? Utf8VersCp1252(etat.name) : String();
    entree.Taille = (etat.valid & ZIP_STAT_SIZE) ? etat.size : ~std::uint64_t(0);
    entree.TailleCompressee = (etat.valid & ZIP_STAT_COMP_SIZE) ? etat.comp_size : 0;
    entree.Dossier = !entree.Nom.empty() && entree.Nom.back() == '/';
    zip_uint8_t systeme = 0;
    zip_uint32_t attributs = 0;
    // A Unix maker keeps the file's mode in the high half of the attributes.
    if (zip_file_get_external_attributes(Zip(archive_), zip_uint64_t(i), 0, &systeme, &attributs) == 0 &&
        systeme == ZIP_OPSYS_UNIX) {
      const mode_t mode = mode_t(attributs >> 16);
      entree.Lien = S_ISLNK(mode);
      entree.Dossier = entree.Dossier || S_ISDIR(mode);
    }
    entrees.push_back(std::move(entree));
  }
  return entrees;
}

std::optional<std::vector<std::uint8_t>> TArchiveZip::Lire(const String& nom, std::size_t maximum) const {
  if (!archive_) return std::nullopt;
  const zip_int64_t index = zip_name_locate(Zip(archive_), Cp1252VersUtf8(nom).c_str(), ZIP_FL_ENC_GUESS);
  if (index < 0) return std::nullopt;
  zip_file_t* entree = zip_fopen_index(Zip(archive_), zip_uint64_t(index), 0);
  if (!entree) return std::nullopt;
  std::vector<std::uint8_t> octets;
  std::uint8_t tampon[1 << 16];
  bool ok = true;
  for (zip_int64_t n; (n = zip_fread(entree, tampon, sizeof tampon)) != 0;) {
    if (n < 0 || octets.size() + std::size_t(n) > maximum) {
      ok = false;
      break;
    }
    octets.insert(octets.end(), tampon, tampon + n);
  }
  zip_fclose(entree);
  if (!ok) return std::nullopt;
  return octets;
}

}  // namespace archives
