/*
 * Makes the backup and the dated archive of the open base, and removes the archives beyond the
 * number to keep. SauvegarderEtArchiverBase takes the folder from the settings, has
 * DossierSauvegarde bring it under the root, creates it if needed and hands the file name to
 * EnregistrerCopieBase. A backup goes straight into its folder, an archive into a subfolder named
 * after the day. PurgerArchives resolves the folder the same way and recognises the subfolders by
 * reading that name back as a date, so NomDossierArchive and LireDateArchive must agree.
 */
#include "planning/base/Sauvegardes.h"

#include "planning/base/ReglagesBase.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "kernel/traces/Traceur.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/VieBase.h"
#include "platform/loop/Horloge.h"

namespace {

// At most this many dated subfolders are looked at in one purge.
constexpr std::size_t kMaxDossiersArchive = 100;
constexpr std::int32_t kDelaiMessageMs = 5000;

// Without a base the name is empty, and the files built from it then carry their suffix alone.
String NomBaseSansExtension() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return String();
  const String nom = TPath::NomFichier(base->Nom());
  return nom.substr(0, nom.size() - TPath::Extension(nom).size());
}

String DossierBase() {
  TNetBase* base = ObtenirNetBase(0);
  return base ? TPath::Dossier(base->Nom()) : String();
}

void Signaler(const String& texte) {
  AfficherMessageAvecDelai(texte, TexteCle("SupArchivageEtSauvegardeTitreMssg"), kDelaiMessageMs);
}

// A number of 1 to 4 digits (leading zeros allowed).
bool LireNombre(std::string_view texte, int& valeur) {
  // Four digits cannot overflow an int. from_chars skips no spaces and stops at the first
  // character it cannot use, so the test on the end refuses "12a".
  if (texte.empty() || texte.size() > 4) return false;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  return erreur == std::errc() && fin == texte.data() + texte.size();
}

// "m-d-yyyy" as a day; a name that is no date of that form answers False.
bool LireDateArchive(const String& nom, TDateTime& jour) {
  const auto premier = nom.find('-');
  const auto second = premier == String::npos ? String::npos : nom.find('-', premier + 1);
  if (second == String::npos) return false;
  int mois = 0, date = 0, annee = 0;
  const std::string_view texte(nom);
  if (!LireNombre(texte.substr(0, premier), mois) || !LireNombre(texte.substr(premier + 1, second - premier - 1), date) ||
      !LireNombre(texte.substr(second + 1), annee))
    return false;
  // A short year belongs to this century: "3-7-08" is in 2008 and "3-7-99" in 2099.
  if (annee < 100) annee += 2000;
  if (mois < 1 || mois > 12 || date < 1 || annee < 1) return false;
  jour = EncoderDateHeure(annee, mois, date);
  // A day past the end of its month comes back as another date.
  const TDateHeureDecodee relu = DecoderDateHeure(jour);
  return relu.Annee == annee && relu.Mois == mois && relu.Jour == date;
}

// Supprime means dealt with in this purge. It is set after a failed deletion too.
struct TDossierArchive {
  String Nom;
  TDateTime Jour = 0;
  bool Supprime = false;
};

}  // namespace

// Month first and no leading zeros. Archives made on the same day share one subfolder, and these
// names do not sort by date, which is why the purge compares days and not texts.
String NomDossierArchive(TDateTime jour) {
  const TDateHeureDecodee d = DecoderDateHeure(jour);
  return IntToStr(d.Mois) + "-" + IntToStr(d.Jour) + "-" + IntToStr(d.Annee);
}

void InitialiserParametresSauvegardeArchivage(TypeParametresSauvegarde& sauvegarde, TypeParametresArchivage& archivage) {
  const TDateTime maintenant = Now();
  const String dossier = DossierBase();
  const String nom = NomBaseSansExtension();
  sauvegarde.Active = true;
  sauvegarde.PeriodeHeures = 4;
  sauvegarde.Dossier.Affecter(dossier + TexteCle("EcrArchivageEtSauvegardeRepSauvegarde") + nom);
  // Dates count in days, so 4 hours are 4 / 24 of one.
  sauvegarde.Prochaine = maintenant + double(sauvegarde.PeriodeHeures) / 24.0;
  archivage.Active = true;
  archivage.Heure = 8.0 / 24.0;
  archivage.NombreConserves = 15;
  archivage.Dossier.Affecter(dossier + TexteCle("EcrArchivageEtSauvegardeRepArchive") + nom);
  // Eight o'clock today if it is still to come, otherwise tomorrow: at 07:30 the first archive is
  // for this morning, at 08:00 sharp or later for the next day.
  archivage.Prochaine = std::floor(maintenant) + archivage.Heure;
  if (archivage.Prochaine <= maintenant) archivage.Prochaine += 1;
}

String RacineSauvegardes() {
  const String& racine = ContextePlanning().Parametres.RacineDossiers;
  return racine.empty() ? DossierBase() : racine;
}

// Answers a folder under the root, or empty when the setting or the root is empty or even the
// default is refused. With the root /srv/base, "/srv/base/Copies/A" is reduced to "Copies/A" and
// built up again.
String DossierSauvegarde(std::string_view dossier, bool sauvegarde) {
  if (dossier.empty()) return String();
  const String racine = RacineSauvegardes();
  if (racine.empty()) return String();
  // A full folder is taken as the part of it under the root, when it is.
  String relatif(dossier);
  if (dossier.front() == '/') {
    namespace fs = std::filesystem;
    // The two errors are looked at together further down. The text is converted on the way in and
    // out because the settings are in code page 1252 and the paths in UTF-8.
    std::error_code e1, e2;
    const fs::path base = fs::weakly_canonical(fs::path(Cp1252VersUtf8(racine)), e1);
    const fs::path chemin = fs::weakly_canonical(fs::path(Cp1252VersUtf8(String(dossier))), e2);
    const fs::path dessous = chemin.lexically_relative(base);
    relatif = e1 || e2 || dessous.empty() || *dessous.begin() == ".." ? String() : Utf8VersCp1252(dessous.string());
    // The root itself is a valid folder, returned at once and not sent through the check of
    // relative names.
    if (dessous == ".") return Utf8VersCp1252(base.string());
  }
  String confine = relatif.empty() ? String() : CheminSousRacine(racine, relatif);
  if (confine.empty()) {
    // Whoever wrote the setting (a base file, a whole base an administrator
    // sent), it leads nowhere outside the root: the default folder under it.
    const String cle = sauvegarde ? "EcrArchivageEtSauvegardeRepSauvegarde" : "EcrArchivageEtSauvegardeRepArchive";
    // The default goes through the same check and may fail as well. The trace then says "refusé"
    // and the caller receives an empty folder.
    confine = CheminSousRacine(racine, TexteCle(cle.c_str()) + NomBaseSansExtension());
    const String ligne = "Dossier "_cp + (sauvegarde ? "de sauvegarde "_cp : "d'archivage "_cp) + String(dossier) +
                         " hors de la racine "_cp + racine + " : "_cp + (confine.empty() ? "refusé"_cp : confine) +
                         " à la place"_cp;
    TraceurParDefaut()->Tracer(ligne);
    std::fprintf(stderr, "%s\n", Cp1252VersUtf8(ligne).c_str());
  }
  return confine;
}

bool SauvegarderEtArchiverBase(bool sauvegarde) {
  const TParametresBase& parametres = ContextePlanning().Parametres;
  const String reglage(sauvegarde ? parametres.Sauvegarde.Dossier.Vue() : parametres.Archivage.Dossier.Vue());
  const String dossier = DossierSauvegarde(reglage, sauvegarde);
  const String cleDossier = sauvegarde ? "SupArchivageEtSauvegardeRepertoireDeSauvegarde"
                                       : "SupArchivageEtSauvegardeRepertoireDArchivage";
  const String fichier = NomBaseSansExtension() + (sauvegarde ? "_SAUV.SMP" : "_ARCH.SMP");
  // Tested apart from the resolved folder, so that a missing setting and a folder that cannot be
  // created give different messages.
  if (reglage.empty()) {
    Signaler(TexteCle(cleDossier.c_str()) + " " + TexteCle("SupArchivageEtSauvegardeNEstPasRenseigne"));
    return false;
  }
  if (dossier.empty() || (!TDirectory::Existe(dossier) && !TDirectory::Creer(dossier))) {
    Signaler(TexteCle(cleDossier.c_str()) + " " + reglage + " " + TexteCle("SupArchivageEtSauvegardeNAPuEtreCree"));
    return false;
  }
  String cible;
  if (sauvegarde) {
    cible = TPath::Combiner(dossier, fichier);
  } else {
    const String sousDossier = TPath::Combiner(dossier, NomDossierArchive(Now()));
    // create_directory makes one level, which is enough as the parent exists by now. It also
    // answers false for a folder already there, hence the test before it: a second archive on the
    // same day is no failure.
    std::error_code ec;
    if (!TDirectory::Existe(sousDossier) && !std::filesystem::create_directory(Cp1252VersUtf8(sousDossier), ec)) {
      Signaler(TexteCle(cleDossier.c_str()) + " " + sousDossier + " " +
               TexteCle("SupArchivageEtSauvegardeNAPuEtreCree"));
      return false;
    }
    cible = TPath::Combiner(sousDossier, fichier);
    // Today's subfolder already counts among those kept.
    PurgerArchives();
  }
  return EnregistrerCopieBase(cible, false, TexteCle("SupArchivageEtSauvegardeTitreMssg"),
                              TexteCle("SupArchivageEtSauvegardeArchivaheImpossiblePlusPlace"));
}

// True also when there is nothing to do. A folder that cannot be opened gives an empty listing,
// because the iterator is given an error code.
bool PurgerArchives() {
  const TypeParametresArchivage& archivage = ContextePlanning().Parametres.Archivage;
  const String dossier = DossierSauvegarde(archivage.Dossier.Vue(), false);
  if (dossier.empty()) return true;
  std::vector<TDossierArchive> dossiers;
  std::error_code ec;
  for (const auto& entree : std::filesystem::directory_iterator(Cp1252VersUtf8(dossier), ec)) {
    if (dossiers.size() >= kMaxDossiersArchive) break;
    std::error_code ecType;
    // A plain folder only: a link is not ours to delete through.
    if (entree.is_symlink(ecType) || !entree.is_directory(ecType)) continue;
    TDossierArchive archive{Utf8VersCp1252(entree.path().filename().string())};
    // Folders whose name is no date are neither counted nor deleted.
    if (archive.Nom.find('-') == String::npos || !LireDateArchive(archive.Nom, archive.Jour)) continue;
    dossiers.push_back(archive);
  }
  // The one just made is always kept, whatever the setting says.
  const std::size_t garder = std::size_t(std::max<std::int32_t>(1, archivage.NombreConserves));
  std::size_t restants = dossiers.size();
  bool echec = false;
  // With 17 folders and 15 to keep, two passes each remove the oldest one left. Only whole days
  // are compared, and for equal days the first one listed goes.
  while (restants > garder) {
    TDossierArchive* plusAncien = nullptr;
    for (TDossierArchive& d : dossiers)
      if (!d.Supprime && (!plusAncien || std::floor(d.Jour) < std::floor(plusAncien->Jour))) plusAncien = &d;
    if (!plusAncien) break;
    // The folder listed, by its own name: "03-07-2008" is not "3-7-2008".
    if (TErreur* erreur = TDirectory::Supprimer(TPath::Combiner(dossier, plusAncien->Nom), true)) {
      delete erreur;
      echec = true;
    }
    // Set whether the deletion worked or not, otherwise the next pass would choose the same folder
    // again without end. A folder that resists still counts as removed, so no newer one is deleted
    // in its place.
    plusAncien->Supprime = true;
    --restants;
  }
  // One message for the whole purge, however many deletions failed.
  if (echec) Signaler(TexteCle("SupArchivageEtSauvegardePbSurvenuLorsDestruction"));
  return !echec;
}
