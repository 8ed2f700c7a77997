#pragma once
// Zip archives over libzip, built in memory and saved whole through the one
// atomic save (platform/files), so a failed save leaves the archive on disk
// as it was. Paths and entry names are 1252 text; names are stored in UTF-8
// (flagged as such in the archive whenever they are not plain ASCII).
//
// An entry name never escapes the folder an archive is unpacked into: it is
// relative, with no "." or ".." part and no backslash (NomEntreeSur). A file
// added by its path goes in under its bare file name, its folders dropped.
//
// States:
//   1. closed: no archive (at start, after a failed Ouvrir); nothing is added
//      or saved;
//   2. open: the entries of the archive as opened or last saved, plus those
//      added since, which are readable (Lire) only once saved.
// Invariant: in state 2 every entry name passes NomEntreeSur, except names
// that an archive opened from disk already held.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Chaine.h"

namespace archives {

// The size bound of a file added and of an entry read back: a base's files
// are addressed by 32-bit offsets.
inline constexpr std::size_t kTailleMaximale = 0x7FFFFFFF;

// True for a relative name whose parts ('/' between them) are neither empty,
// "." nor "..", with no backslash, no NUL and no drive ("C:").
bool NomEntreeSur(std::string_view nom);

class TArchiveZip {
 public:
  TArchiveZip();
  ~TArchiveZip();
  TArchiveZip(const TArchiveZip&) = delete;
  TArchiveZip& operator=(const TArchiveZip&) = delete;

  // Opens the archive saved under that path, or starts an empty one when no
  // file has that name; an archive already open is dropped unsaved. False,
  // closed, when the file cannot be read or is not a zip archive.
  bool Ouvrir(const String& chemin);
  // Starts an empty archive that will be saved under that path, whatever
  // the file there holds (its save replaces the file, atomically).
  bool Nouvelle(const String& chemin);
  bool EstOuverte() const { return archive_ != nullptr; }
  const String& Chemin() const { return chemin_; }

  // The file's bytes under its bare name, with its modification time; an
  // entry of that name is replaced. False when closed, when the file is not
  // a regular file that can be read whole, or is larger than kTailleMaximale.
  bool AjouterFichier(const String& chemin);
  // The bytes under the name (stamped with the current time); an entry of
  // that name is replaced. False when closed or the name is not safe.
  bool Ajouter(const String& nom, std::span<const std::uint8_t> octets);

  // Writes the archive whole under the path given to Ouvrir, atomically; an
  // archive without entries is the 22-byte end record alone. On False the
  // file on disk is as it was (but after a failed sync of its folder, which
  // comes after the rename); when a step of the save failed (told by
  // `echec`) the archive stays open with every entry, readable.
  bool Enregistrer(fichiers::TEchecEnregistrement* echec = nullptr);
  // Enregistrer in two steps: the archive built in memory (compressing every
  // entry added: the long part, which may run on another thread than the
  // one that saves, one thread at a time), then those bytes saved.
  bool Construire();
  bool EnregistrerConstruite(fichiers::TEchecEnregistrement* echec = nullptr);

  // The names of the entries, in archive order.
  std::vector<String> Noms() const;
  // What the central directory of the archive says of each entry, in
  // archive order: its name, its size once inflated and its stored size as
  // declared (an unpacker checks them before inflating anything), and
  // whether the attributes make it a symbolic link or a folder.
  struct TEntree {
    String Nom;
    std::uint64_t Taille = 0;
    std::uint64_t TailleCompressee = 0;
    bool Lien = false;
    bool Dossier = false;
  };
  std::vector<TEntree> Entrees() const;
  // The bytes of the entry of that name, as opened or last saved; none for
  // an absent entry, one added since, a damaged one, or one longer than
  // `maximum` (nothing past the bound is inflated).
  std::optional<std::vector<std::uint8_t>> Lire(const String& nom, std::size_t maximum = kTailleMaximale) const;

 private:
  // Opens libzip's archive over the bytes of octets_; false on a damaged one.
  bool OuvrirSurOctets(bool nouvelle);
  void Fermer();
  // The whole archive, its entries added, as bytes; false when libzip could
  // not build it (the entries added since the last save are then lost).
  bool Ecrire(std::vector<std::uint8_t>& octets);
  bool AjouterOctets(const String& nom, std::span<const std::uint8_t> octets, std::int64_t date);

  String chemin_;
  // The archive's bytes as opened or last saved, read by libzip in place.
  std::vector<std::uint8_t> octets_;
  void* source_ = nullptr;   // zip_source_t over octets_, kept across the close
  void* archive_ = nullptr;  // zip_t
};

}  // namespace archives
