#pragma once
// The Info-ZIP unzip program as an independent reader of the archives we
// write: a test skips its check when the program is absent.
#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace unzip {

inline bool Present() { return std::system("unzip -v >/dev/null 2>&1") == 0; }

// What `unzip <options> '<archive>' <reste>` writes on its standard output,
// or none when it exits in failure.
inline std::optional<std::string> Sortie(const std::string& options, const std::string& archive,
                                         const std::string& reste = std::string()) {
  const std::string commande = "unzip " + options + " '" + archive + "' " + reste + " 2>/dev/null";
  FILE* f = ::popen(commande.c_str(), "r");
  if (!f) return std::nullopt;
  std::string sortie;
  char tampon[4096];
  for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0;) sortie.append(tampon, n);
  const int etat = ::pclose(f);
  if (etat == -1 || !WIFEXITED(etat) || WEXITSTATUS(etat) != 0) return std::nullopt;
  return sortie;
}

// The entry names, one per line, in archive order (zipinfo's short form).
inline std::optional<std::string> Noms(const std::string& archive) { return Sortie("-Z1", archive); }
// The bytes of one entry.
inline std::optional<std::string> Contenu(const std::string& archive, const std::string& entree) {
  return Sortie("-p", archive, "'" + entree + "'");
}

}  // namespace unzip
