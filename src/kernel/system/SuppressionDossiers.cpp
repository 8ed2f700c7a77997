/*
 * Deletes a folder, with its content on request, by mutual recursion: SupprimerContenu empties a
 * folder and hands each subfolder to Supprimer, which empties it in turn and then removes it.
 * Deleting the content stops at the first failure. The answer is null on success, otherwise a new
 * error object that the caller receives to dispose of.
 */
#include "kernel/system/Fichiers.h"


#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "kernel/parameters/Resultat.h"

namespace {

String MessageSysteme(int erreur) { return Utf8VersCp1252(std::strerror(erreur)); }

}  // namespace

TErreur* TDirectory::SupprimerContenu(const String& dossier) {
  const String os = Cp1252VersUtf8(dossier);
  std::vector<String> noms;
  // The names are collected and the handle closed before anything is deleted, so deletions cannot
  // disturb the listing and the recursion keeps no folder open. A folder that cannot be opened
  // gives no names here.
  if (DIR* d = ::opendir(os.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const String nom = e->d_name;
      if (nom != "." && nom != "..") noms.push_back(Utf8VersCp1252(nom));
    }
    ::closedir(d);
  }
  for (const String& nom : noms) {
    const String chemin = dossier + TPath::Delimiteur + nom;
    struct stat st {};
    const bool lu = ::lstat(Cp1252VersUtf8(chemin).c_str(), &st) == 0;
    // lstat: a link to a folder is a link, deleted as a file.
    if (lu && S_ISDIR(st.st_mode)) {
      if (TErreur* erreur = Supprimer(chemin, true)) return erreur;
      continue;
    }
    if (!TFile::Supprimer(chemin)) {
      const String message = MessageSysteme(errno);
      return new TErreur("Impossible de supprimer le fichier \"" + chemin + "\" (ATTR=" +
                         IntToHex(lu ? st.st_mode : 0, 1) + ") : " + message + ".");
    }
  }
  return nullptr;
}

TErreur* TDirectory::Supprimer(const String& dossier, bool avecContenu) {
  TErreur* contenu = avecContenu ? SupprimerContenu(dossier) : nullptr;
  if (::rmdir(Cp1252VersUtf8(dossier).c_str()) == 0) return contenu;
  const String message = MessageSysteme(errno);
  auto* erreur = new TErreur("Impossible de supprimer le dossier \"" + dossier + "\" : " + message + ".");
  if (!contenu) return erreur;
  // The first cause stays on top: for a file that resists in B inside A, the file's error receives
  // B's error, then A's, as children.
  contenu->AjouterFils(erreur);
  return contenu;
}

