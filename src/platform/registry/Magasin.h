#pragma once
// The registry's stand-in: a hierarchical store of keys and typed values, one
// file per hive. The machine hive lives in a system folder, the user hive in
// the user's configuration folder; VR_REGISTRE_MACHINE and
// VR_REGISTRE_UTILISATEUR name other folders (tests use temporary ones).
//
// Key paths use the backslash and, as key and value names, ignore the case of
// ASCII letters. Every access asks for full rights: a hive whose file (or
// folder, before the file exists) the process cannot write refuses to open,
// which is how a user without the rights to the machine hive sees it. Each
// change rewrites the hive file by an atomic save (platform/files); the files
// are readable by their owner alone, since they hold coded secrets.
//
// The file: a first line "VR-REGISTRE 1", then one line per key, "C <path>",
// and one per value, "V <path> <name> <type> <bytes>", every text and byte
// string in upper-case hexadecimal ("-" when empty), so that no name or value
// can break a line. A file that does not read so is refused whole.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/rtl/Chaine.h"

namespace registre {

enum class TRuche { Machine, Utilisateur };

// The stored types, numbered as the registry numbers them.
enum class TTypeValeur : std::uint32_t { Chaine = 1, Binaire = 3, Entier = 4 };

struct TValeur {
  TTypeValeur Type = TTypeValeur::Chaine;
  std::vector<std::uint8_t> Octets;
};

// The file of a hive, from the environment or the default folders.
String FichierRuche(TRuche ruche);

// True when the key exists and can be opened with full rights.
bool OuvrirCle(TRuche ruche, const String& chemin);
// Creates the key and its missing parents (or finds it); False without the rights.
bool CreerCle(TRuche ruche, const String& chemin);
// The value as stored; nothing when the key or the value is absent or the hive
// cannot be opened with full rights.
std::optional<TValeur> LireValeur(TRuche ruche, const String& chemin, const String& nom);
// The key must exist (CreerCle); False when it does not or the file cannot be written.
bool EcrireValeur(TRuche ruche, const String& chemin, const String& nom, const TValeur& valeur);
// False when there was no such value or the hive cannot be written.
bool SupprimerValeur(TRuche ruche, const String& chemin, const String& nom);

}  // namespace registre
