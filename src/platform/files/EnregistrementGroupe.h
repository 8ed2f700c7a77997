#pragma once
// Several files of one folder saved as one: after a crash at any moment the
// folder holds every new file or every old one, never some of each. A base
// is a control file and a file per table; saved one file at a time, a crash
// between two of them leaves a base made of two saves.
//
// The files of a group share a root, the full path of their names without
// the extension ("/d/Lycee" for "/d/Lycee.SMP", "/d/Lycee.CIV"...), and the
// group's journal is "<root>.journal". Each file is first prepared beside
// its target (Ajouter, Copier: written under a temporary name
// "<target>.tmp-<pid>-<n>", synced and closed). Then Valider:
//   1. the journal, which names each temporary file with its target and the
//      files to remove, is written under a temporary name, synced, locked
//      (flock) by this process and given its name only when no other journal
//      has it; the files that must not exist are checked; the folder is
//      synced. From that moment the save is made: whatever happens next, the
//      journal carries it out;
//   2. each temporary file takes its target's name (the ones asked last, a
//      base's control file, at the end), the files to remove go, the folder
//      is synced;
//   3. the journal is removed, the folder synced and its lock let go.
// Killed before step 1 ends, a save leaves the targets as they were and
// temporary files that the next recovery removes once their process is
// gone; killed after, it leaves its journal, which the next recovery
// (TerminerEnregistrementInterrompu) carries out. Whoever reads or writes
// the files runs that recovery first.
//
// The journal's form, our own (it never leaves the folder): the line
// "VR-ENREGISTREMENT 1"; one line per file, "P" then the temporary file's
// name and its target's name, or "S" then the name of a file to remove, each
// name without its folder, written as its length in decimal, ":" and its
// bytes; last the line "FIN". Recovery takes only a whole journal that names
// files of its own folder named like its root ("<root>." and an extension
// without a dot); it refuses any other and touches nothing.
//
// States of a group:
//   1. preparing: Ajouter, Copier and Supprimer gather the files;
//   2. failed before its journal: the temporary files are gone and every
//      target is as it was;
//   3. made: the journal has its name; every target holds its new file, or
//      will once the journal is carried out (a later step failed: Valider
//      answers False and the journal stays for the next recovery);
// Invariant: the temporary files exist only in states 1 and 3, and in state
// 3 only as long as the journal names them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/files/AccesFichiers.h"

namespace fichiers {

// How one file of a group takes its target's name.
struct TOptionsPublication {
  // Among the files published after the others (a base's control file).
  bool Dernier = false;
  // The target must not exist when the group is made (a new base's control
  // file: another process that made a base of that name meanwhile keeps it).
  bool Absente = false;
  // Just before the target takes the new file, with its temporary name: the
  // control file locks the new file there, so that its lock never leaves the
  // target's name.
  std::function<void(const String& temporaire)> Avant;
  // Once the group is made or dropped: True when the target now holds the
  // new bytes (also when only the last folder sync failed).
  std::function<void(bool publie)> Apres;
};

class TEnregistrementGroupe {
 public:
  // A journal at that root that a killed save left is carried out first;
  // a save that another process is making there fails this group at once
  // (EBUSY).
  explicit TEnregistrementGroupe(const String& racine);
  // Not made: the temporary files are removed and each Apres told False.
  ~TEnregistrementGroupe();
  TEnregistrementGroupe(const TEnregistrementGroupe&) = delete;
  TEnregistrementGroupe& operator=(const TEnregistrementGroupe&) = delete;

  // The target's new bytes, prepared beside it. A target prepared before
  // takes these instead (the first Apres is told False). False once any
  // step has failed.
  bool Ajouter(const String& cible, std::string_view octets, std::uint32_t mode = 0644,
               TOptionsPublication options = {});
  // The bytes of `source`, with its permissions, as the target's new file.
  bool Copier(const String& source, const String& cible);
  // A file the group removes when it is made (a missing one is no error).
  void Supprimer(const String& cible);
  bool Valider();

  bool Echoue() const { return echoue_; }
  // After a failure: the step, its errno and the file it was on.
  TEtape EtapeEchouee() const { return etape_; }
  int Erreur() const { return erreur_; }
  const String& FichierEchoue() const { return fichierEchoue_; }
  // The journal has its name: the save is made, even when Valider failed after.
  bool Fait() const { return fait_; }
  // The targets prepared, in the order they were given.
  std::vector<String> Cibles() const;
  const String& Racine() const { return racine_; }

 private:
  struct TFichier {
    std::unique_ptr<TEnregistrementAtomique> Enregistrement;
    TOptionsPublication Options;
  };
  bool Inscrire(std::unique_ptr<TEnregistrementAtomique> enregistrement, TOptionsPublication options);
  bool Echouer(TEtape etape, const String& fichier, int erreur);
  bool EcrireJournal();
  void Abandonner();
  // The journal given up before it made the save: its name and file removed.
  void RetirerJournal(bool nomme);

  TAccesFichiers& acces_;
  String racine_;
  String dossier_;
  std::vector<TFichier> fichiers_;
  std::vector<String> aSupprimer_;
  int journal_ = -1;  // the journal's descriptor, which holds its lock
  String temporaireJournal_;
  bool echoue_ = false;
  bool fait_ = false;
  bool fini_ = false;
  TEtape etape_ = TEtape::Ouverture;
  int erreur_ = 0;
  String fichierEchoue_;
};

enum class TReprise {
  Rien,     // no journal: nothing was left half done
  Faite,    // a killed save's journal was carried out
  Occupee,  // another process is making a save at that root now
  Echouee   // a damaged journal, or a step that failed (errno): nothing read may be trusted
};

// At that root: the journal a killed save left carried out, then the
// temporary files of processes that are gone removed.
TReprise TerminerEnregistrementInterrompu(const String& racine);

// "<root>.journal".
String NomJournal(const String& racine);
// The root of a file's name: its full path without its extension.
String RacineDe(const String& chemin);

}  // namespace fichiers
