/*
 * Walks the disk from a start folder and keeps the matching files as rows to sort, open or delete.
 * Rechercher goes level by level: ParcourirDossier lists a folder, hands its subfolders back and
 * gives matching files to Ajouter, which places them by name and tells the window. PreparerMotif
 * sets the pattern, so it must come before the walk that is to use a typed name. Rows hold Cp1252
 * texts, converted from and to UTF-8 around the directory and lstat calls. Row indexes refer to
 * the current order of lignes_, which Trier and Supprimer change.
 */
#include "services/RechercherBase.h"

#include <sys/stat.h>

#include <algorithm>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/VieBase.h"
#include "platform/rtl/Collation.h"
#include "services/ArchivageEtSauvegarde.h"
#include "services/ArchivageZip.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kKo = 1024;
constexpr double kJoursJusquA1970 = 25569;
// Names and folders are compared as the short texts the list keeps.
constexpr std::size_t kLongueurCourte = 255;

// Two texts that differ only after their first 255 characters compare as equal, so sorting leaves
// them in their earlier order.
std::int8_t ComparerCourts(const String& a, const String& b) {
  return ComparerTexteLocale(std::string_view(a).substr(0, kLongueurCourte),
                             std::string_view(b).substr(0, kLongueurCourte), TTriTexte::Chaines, TCasse::Ignoree);
}

// The size test keeps a lone "/" whole: "/bases//" becomes "/bases", but the root never becomes an
// empty path.
String SansSeparateurFinal(String dossier) {
  while (dossier.size() > 1 && dossier.back() == '/') dossier.pop_back();
  return dossier;
}

// Folds A to Z alone, whatever the locale; an accented Cp1252 letter is compared as its own byte.
char Minuscule(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// On a mismatch the last '*' takes one more character and matching restarts behind it. With "abab"
// and "*ab", the first "ab" uses up the pattern at n = 2; the restarts at n = 1 and then n = 2 let
// '*' hold "ab", and the end matches.
bool Correspond(std::string_view nom, std::string_view motif) {
  // Iterative matching with one point to come back to for the last '*'.
  std::size_t n = 0, m = 0, etoile = std::string_view::npos, reprise = 0;
  while (n < nom.size()) {
    if (m < motif.size() && (motif[m] == '?' || Minuscule(motif[m]) == Minuscule(nom[n]))) {
      ++n, ++m;
    } else if (m < motif.size() && motif[m] == '*') {
      // The star first stands for an empty run; reprise marks where that run ends in the name.
      etoile = m++;
      reprise = n;
    } else if (etoile != std::string_view::npos) {
      m = etoile + 1;
      n = ++reprise;
    } else {
      return false;
    }
  }
  while (m < motif.size() && motif[m] == '*') ++m;
  // The name is used up here, so the pattern must be too, apart from the closing stars skipped
  // above.
  return m == motif.size();
}

}  // namespace

String TexteTailleRecherche(std::int64_t taille, bool avecBlanc) {
  // 1023 bytes show as "1023" with no unit; 1536 bytes give 1536 / 1024 + 1 = 2, followed by the
  // unit's text.
  if (taille / kKo == 0) return IntToStr(taille);
  return IntToStr(taille / kKo + 1) + (avecBlanc ? " " : "") + TexteCle("SupConstKo1");
}

bool NomCorrespond(const String& nom, const String& motif) {
  std::string_view m(motif);
  while (!m.empty() && m.back() == '.') m.remove_suffix(1);
  return Correspond(nom, m);
}

TRechercheBase::TRechercheBase() {
  const TFichierBase& fichier = ApplicationBase().FichierBase();
  depart_ = SansSeparateurFinal(fichier.Charge && !fichier.Repertoire.empty()
                                    ? fichier.Repertoire
                                    : ContextePlanning().Parametres.RacineDossiers);
}

// "plan" becomes "plan.Smp" in both the field and the pattern. "plan.smp.old" is cut to
// "plan.smp.", whose last dot NomCorrespond drops, so it finds "plan.smp". An empty text leaves
// the former pattern in place.
bool TRechercheBase::PreparerMotif(String& saisie) {
  if (saisie.empty()) return false;
  if (saisie.find('.') == String::npos) saisie += ".Smp";
  const auto position = UpperCaseAscii(saisie).find(".SMP");
  motif_ = position == String::npos ? saisie : saisie.substr(0, position + 5);
  return true;
}

// The binary search needs rows already in name order. Rechercher ensures it by starting from an
// empty list, so Trier must not run during a walk.
void TRechercheBase::Ajouter(TLigneRecherche ligne) {
  // In name order as the rows come, a new row after the equal ones.
  const auto place = std::upper_bound(lignes_.begin(), lignes_.end(), ligne,
                                      [](const TLigneRecherche& a, const TLigneRecherche& b) {
                                        return ComparerCourts(a.Nom, b.Nom) < 0;
                                      });
  const auto ajoutee = lignes_.insert(place, std::move(ligne));
  ++fichiers_;
  // The reference points into the vector: the next insertion may move the rows, so the callback
  // must not keep it.
  if (SurFichier) SurFichier(*ajoutee);
}

void TRechercheBase::ParcourirDossier(const String& dossier, std::vector<String>* sousDossiers) {
  std::error_code erreur;
  fs::directory_iterator it(fs::path(Cp1252VersUtf8(dossier)), fs::directory_options::none, erreur);
  // A folder that cannot be listed gives nothing.
  for (; !erreur && it != fs::directory_iterator(); it.increment(erreur)) {
    const fs::path& chemin = it->path();
    // The entry may have vanished since it was listed; a failed lstat just skips it.
    struct stat etat {};
    // The entry itself, never what a link points at.
    if (::lstat(chemin.c_str(), &etat) != 0) continue;
    const String nom = Utf8VersCp1252(chemin.filename().string());
    if (S_ISDIR(etat.st_mode)) {
      if (sousDossiers) sousDossiers->push_back(SansSeparateurFinal(dossier) + "/" + nom);
    } else if (S_ISREG(etat.st_mode) && NomCorrespond(nom, motif_)) {
      TLigneRecherche ligne;
      ligne.Nom = nom;
      // Stripped again because DefinirDossierDepart stores its folder as given, while Chemin()
      // adds its own "/".
      ligne.Dossier = SansSeparateurFinal(dossier);
      ligne.Taille = std::int64_t(etat.st_size);
      // Seconds since 1970 become days: a write 43200 seconds into 1970 gives 25569 + 0.5 =
      // 25569.5. No time zone is applied.
      ligne.Date = kJoursJusquA1970 + double(etat.st_mtim.tv_sec) / 86400.0;
      Ajouter(std::move(ligne));
    }
  }
  // Counted even when the folder could not be listed, and the start folder counts as well.
  ++dossiers_;
  if (SurDossier) SurDossier();
}

bool TRechercheBase::Rechercher() {
  lignes_.clear();
  fichiers_ = dossiers_ = 0;
  // arret_ is the request and arrete_ the outcome. Clearing both here means that an Arreter called
  // before the walk has no effect on it.
  arret_ = arrete_ = trie_ = false;
  enCours_ = true;
  std::vector<String> niveau;
  ParcourirDossier(depart_, &niveau);
  // Each pass handles one depth and gathers the next in suivant, so a tree of any depth uses no
  // recursion. A stop leaves the inner loop first, then this test ends the walk.
  while (!niveau.empty() && !arret_) {
    std::vector<String> suivant;
    for (const String& dossier : niveau) {
      // The loop runs once per folder: a stop asked meanwhile is seen here.
      ApplicationBase().TraiterMessagesEnAttente();
      if (arret_) break;
      ParcourirDossier(dossier, &suivant);
    }
    niveau = std::move(suivant);
  }
  arrete_ = arret_;
  enCours_ = false;
  return !arrete_;
}

// The figures are those of the walk: deleting a row does not lower them.
String TRechercheBase::TexteCompteurs() const {
  return IntToStr(fichiers_) + " " + TexteCle("EcrRechercherBaseFichiersTrouves") + " " + IntToStr(dossiers_) + " " +
         TexteCle(arrete_ ? "EcrRechercherBaseDossiersParcourusStop" : "EcrRechercherBaseDossiersParcourus");
}

String TRechercheBase::TexteTaille(std::size_t ligne) const {
  return ligne < lignes_.size() ? TexteTailleRecherche(lignes_[ligne].Taille, trie_) : String();
}

void TRechercheBase::Trier(TColonneRecherche colonne) {
  const auto avant = [colonne](const TLigneRecherche& a, const TLigneRecherche& b) {
    switch (colonne) {
      case CR_Nom: return ComparerCourts(a.Nom, b.Nom) < 0;
      case CR_Dossier: return ComparerCourts(a.Dossier, b.Dossier) < 0;
      case CR_Taille: return a.Taille < b.Taille;
      case CR_Date: return a.Date < b.Date;
    }
    // Reached for a value outside the enumeration: all rows then count as equal and the stable
    // sort leaves them as they are.
    return false;
  };
  std::stable_sort(lignes_.begin(), lignes_.end(), avant);
  trie_ = true;
}

// The text is looked for in the whole path, folders included. Ouvrir does not repeat this test.
bool TRechercheBase::PeutOuvrir(std::size_t ligne) const {
  return ligne < lignes_.size() && UpperCaseAscii(lignes_[ligne].Chemin()).find(".SMP") != String::npos;
}

bool TRechercheBase::Supprimer(std::size_t ligne) {
  if (ligne >= lignes_.size()) return false;
  const String chemin = lignes_[ligne].Chemin();
  const String titre = TexteCle("EcrRechercheBaseRechercheDeBase");
  // The disk is asked again, since the file may have changed or gone after the walk listed it.
  struct stat etat {};
  const bool fichier = ::lstat(Cp1252VersUtf8(chemin).c_str(), &etat) == 0 && S_ISREG(etat.st_mode);
  // A file of a base: a control file, or a file of a base's extension
  // beside the control file of its name.
  const String extension = TPath::Extension(chemin);
  // For "/b/plan.ext" this gives "/b/plan.SMP", the control file that must exist beside it.
  const String controle = chemin.substr(0, chemin.size() - extension.size()) + ".SMP";
  const bool deBase = ExtensionFichierBase(extension) &&
                      (UpperCaseAscii(extension) == ".SMP" || TFile::Existe(controle));
  if (!fichier || !deBase || !SousRacineDossiers(chemin)) {
    AfficherMessage(true,
                    Format("Le fichier %s n'est pas un fichier de base sous la racine des dossiers : il n'est pas "
                           "supprimé."_cp,
                           {chemin}),
                    titre, GenreMessageInformation, BoutonOk);
    return false;
  }
  // Any answer other than mrOui, such as a closed box, keeps the file.
  if (AfficherMessage(true, TexteCle("EcrRechercherBaseEcraser") + "\r" + chemin, String(), GenreMessageConfirmation,
                      BoutonOui | BoutonNon) != mrOui)
    return false;
  if (!TFile::Supprimer(chemin)) {
    AfficherMessage(true, Format("Le fichier %s ne peut être supprimé : %s"_cp, {chemin, String(std::strerror(errno))}),
                    titre, GenreMessageAlerte, BoutonOk);
    return false;
  }
  // The rows below move up by one, so indexes held by the caller beyond this one no longer name
  // the same files.
  lignes_.erase(lignes_.begin() + std::ptrdiff_t(ligne));
  return true;
}

bool TRechercheBase::Ouvrir(std::size_t ligne) {
  if (ligne >= lignes_.size()) return false;
  LireLaBase(lignes_[ligne].Chemin());
  // The answer is the application's state after the call, not a result of LireLaBase.
  return ApplicationBase().FichierBase().Charge;
}
