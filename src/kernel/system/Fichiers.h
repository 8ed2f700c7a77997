#pragma once
// File-system operations of the base life cycle, the network layer and the
// server: folders, paths, files, the names of a base file's backup copies and
// the desktop shortcut. Paths are 1252 text, handed to the system as UTF-8;
// the delimiter is the system's.
#include <cstdint>

#include "kernel/values/Version.h"
#include "platform/rtl/Chaine.h"

class TErreur;

class TPath {
 public:
  TPath() = delete;
  static constexpr char Delimiteur = '/';

  // The folder, a delimiter unless it ends with one, and the name, made a full
  // path; the name alone (made full) when the folder is empty.
  static String Combiner(const String& dossier, const String& nom);
  // For a name that comes from outside: False, and nothing in `resultat`, when
  // the joined path would lie outside the folder (an absolute name, "..", a NUL).
  static bool CombinerDansDossier(const String& dossier, const String& nom, String& resultat);
  static bool Existe(const String& chemin);
  // %NOM% replaced by the environment variable's value; unknown names stay.
  static String DevelopperVariables(const String& texte);
  // The path against the current folder, "." and ".." resolved by their text.
  static String Developper(const String& chemin);
  // Up to and with the last delimiter; the rest; the rest from its last ".".
  static String Dossier(const String& chemin);
  static String NomFichier(const String& chemin);
  static String Extension(const String& chemin);
};

class TDirectory {
 public:
  TDirectory() = delete;
  // Creates the folder and its missing parents; False for an empty name.
  static bool Creer(const String& dossier);
  static bool Existe(const String& dossier);
  // Deletes every entry, sub-folders with their contents; a symbolic link is
  // removed as a link, never followed. The first failure ends the walk and is
  // the answer; nothing when everything went.
  static TErreur* SupprimerContenu(const String& dossier);
  // The contents first when asked, then the folder. A failure to remove the
  // folder is the answer, or a child of the contents' error when there was one.
  static TErreur* Supprimer(const String& dossier, bool avecContenu);
};

class TFile {
 public:
  TFile() = delete;
  // The system's removal of a file name; tests put a failing one in place.
  using TypeSupprimerNom = int (*)(const char* chemin);
  static void DefinirSuppression(TypeSupprimerNom suppression);
  static bool Supprimer(const String& chemin);
  static bool Existe(const String& chemin);
  // Raises EFOpenError when the file cannot be opened.
  static std::int64_t Taille(const String& chemin);
  static String CheminComplet(const String& nom);
  // Lycee.SMP with "_ancien" gives Lycee_ancien.SMP in the same folder (the
  // current one for a bare name); a blank suffix leaves the name as it was.
  static void NomAvecSuffixe(const String& suffixe, String& nom);
  static void NomAncien(String& nom);
  // With "_V_" and the version's first three numbers: Lycee_V_5_1_2.SMP.
  static void NomVersion(const TypeVersion& version, String& nom);
  // An existing target is replaced only with `ecraser`; the target appears whole or not at all.
  static bool Copier(const String& source, const String& cible, bool ecraser);
};

// Writes a desktop entry for the target in the user's desktop (0), quick-launch
// (1), send-to (2) or start-menu (3) folder, as the user's registry hive names
// them (the desktop and the applications folder by default): 0 when written or
// when no folder is known, 2 when the shortcut exists, 1 when its path cannot be built.
std::int32_t CreerRaccourci(const String& nom, const String& cible, const String& arguments,
                            const String& fichierIcone, const String& description,
                            const String& dossierTravail, std::int32_t emplacement, const String& sousDossier);
