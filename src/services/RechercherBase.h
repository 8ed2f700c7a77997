#pragma once
// The search for base files on the server's disk: a walk, folder after
// folder and level by level, from a start folder, listing the files whose
// name matches a pattern with their folder, size and date; the list sorted by
// any column; a file deleted after a yes; the chosen base opened. A window
// shows this object; the object holds the walk and its rules.
//
// The walk never follows a symbolic link (to a folder or to a file), so it
// ends on any tree and lists only the real files inside; sizes are 64-bit.
// It lets the loop run once per folder (the application's pending messages),
// and a stop asked meanwhile ends it after the folder in progress.
//
// States:
//   1. idle: Lignes() hold the results of the last walk (none at first);
//   2. walking (inside Rechercher): the rows grow, in name order;
//   3. stopped: as 1, the counters' text telling that the walk was stopped.
// Invariant: every row is a regular file found under the start folder.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/DateHeure.h"

struct TLigneRecherche {
  String Nom;
  String Dossier;  // without a closing separator
  std::int64_t Taille = 0;
  TDateTime Date = 0;  // last write

  String Chemin() const { return Dossier + "/" + Nom; }
};

// The columns of the list.
enum TColonneRecherche : std::int32_t { CR_Nom = 0, CR_Dossier = 1, CR_Taille = 2, CR_Date = 3 };

// The size as the list shows it: in bytes below 1024, else (size div 1024) + 1
// followed by the "SupConstKo1" text (after a blank once the list was sorted
// by a column, `avecBlanc`).
String TexteTailleRecherche(std::int64_t taille, bool avecBlanc);

// Whether a file name matches a pattern: '*' any run, '?' any one
// character, letter case ignored; dots at the end of the pattern stand for
// the end of the name.
bool NomCorrespond(const String& nom, const String& motif);

class TRechercheBase {
 public:
  // Starts at the bases' folder: the open base's folder, else the root of
  // the folders; the pattern "*.Smp".
  TRechercheBase();

  const String& DossierDepart() const { return depart_; }
  void DefinirDossierDepart(const String& dossier) { depart_ = dossier; }
  const String& Motif() const { return motif_; }

  // The name typed: ".Smp" appended when it has no dot (the typed text
  // changes so), then the pattern: up to one character past the first
  // ".SMP" (letter case ignored), else the whole text. False (nothing
  // searched) for an empty text.
  bool PreparerMotif(String& saisie);
  // The walk from the start folder with the pattern. False when it was
  // stopped.
  bool Rechercher();
  // A walk in progress ends after the folder in progress.
  void Arreter() { arret_ = true; }
  bool EnCours() const { return enCours_; }

  // Told of each file found (its row already in Lignes()) and of the end of
  // each folder: the window shows the walk as it goes.
  std::function<void(const TLigneRecherche& ligne)> SurFichier;
  std::function<void()> SurDossier;

  const std::vector<TLigneRecherche>& Lignes() const { return lignes_; }
  std::int32_t FichiersTrouves() const { return fichiers_; }
  std::int32_t DossiersParcourus() const { return dossiers_; }
  // The counters as the panel shows them; the stopped form after a stop.
  String TexteCompteurs() const;
  // The size of a row as the list shows it now.
  String TexteTaille(std::size_t ligne) const;

  // The rows in ascending order of the column (the name and the folder as
  // short texts, letter case ignored; ties keep their order).
  void Trier(TColonneRecherche colonne);
  // The row names a base file (".smp" in its path, any case).
  bool PeutOuvrir(std::size_t ligne) const;
  // After a yes to "EcrRechercherBaseEcraser": the file deleted and its row
  // removed. Refused (with a message, the row kept) for what is not a
  // regular file of a base (a control file ".SMP", or a file of a base's
  // extension beside the control file of its name), for a file outside the
  // root of the folders, and for a deletion that fails.
  bool Supprimer(std::size_t ligne);
  // Opens the base of the row (LireLaBase); True when a base is then loaded.
  bool Ouvrir(std::size_t ligne);

 private:
  void ParcourirDossier(const String& dossier, std::vector<String>* sousDossiers);
  void Ajouter(TLigneRecherche ligne);

  String depart_;
  String motif_ = "*.Smp";
  std::vector<TLigneRecherche> lignes_;
  std::int32_t fichiers_ = 0;
  std::int32_t dossiers_ = 0;
  bool arret_ = false;
  bool arrete_ = false;
  bool enCours_ = false;
  bool trie_ = false;  // sorted by a column since the walk
};
