/*
 * Runs the timed dBase export of the open base and holds the rules of its settings dialog. A run
 * passes its guards, resolves the folder, hands the writing to ExporterBaseDBase and then, if the
 * settings keep the groupings, creates the groups it made in the live base. The dialog side loads
 * a record into plain fields with Charger, lets the user edit them, and turns them back into a
 * record in Valider. Both sides accept a folder through DossierExportAuto.
 */
#include "services/ExportationAuto.h"

#include <cmath>
#include <cstdio>

#include "kernel/system/Fichiers.h"
#include "planning/base/Calendrier.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LogDebug.h"
#include "planning/base/ReglagesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/ComposantesGroupe.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/Format.h"

String DossierExportAuto(const String& racine, std::string_view repertoire) {
  // A folder chosen in the dialog ends with a separator.
  while (!repertoire.empty() && (repertoire.back() == '/' || repertoire.back() == '\\')) repertoire.remove_suffix(1);
  // CheminSousRacine may answer an empty path; it is tested before the disk is asked and gives the
  // same empty answer as a missing folder.
  const String dossier = CheminSousRacine(racine, repertoire);
  if (dossier.empty() || !TDirectory::Existe(dossier)) return String();
  return dossier;
}

bool LancerExportationAutoQuellar(const TypeParametresExportAutoQuellar& reglages, std::uint8_t moment,
                                  TResultatEcritureDBase* resultat) {
  // The loop serves the clients while the files are written: a client may
  // change the settings meanwhile (the record is copied first), and a timer
  // may fall due again (one export at a time).
  static bool enCours = false;
  // A refused second call leaves resultat untouched.
  if (enCours) return false;
  const TypeParametresExportAutoQuellar p = reglages;
  // An export off, a moment that is not the settings' own, or a groupings option above 1 ends
  // here, before the folder or the base is looked at.
  if (!p.Actif || moment != p.Moment || (p.Moment != 2 && p.Moment != 3) || p.ConserverRegroupements > 1) return false;
  TContextePlanning& contexte = ContextePlanning();
  const String dossier = DossierExportAuto(contexte.Parametres.RacineDossiers, p.Repertoire.Vue());
  if (dossier.empty()) return false;
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ressources->Table()) return false;

  std::vector<TGroupeEtComposition> compositions;
  TResultatEcritureDBase ecriture;
  enCours = true;
  bool succes = false;
  // The flag is static: left true by an exception, it would refuse later exports for as long as
  // the program runs.
  try {
    succes = ExporterBaseDBase(dossier, compositions, Now(), &ecriture);
  } catch (...) {
    enCours = false;
    throw;
  }
  enCours = false;
  for (const String& avertissement : ecriture.Avertissements) EcrireLogDebug(avertissement);

  // The clients were served while the files were written: the base may
  // have been closed meanwhile, and a member may be gone.
  ressources = ModuleRessource();
  if (p.ConserverRegroupements == 1 && ressources && ressources->Table()) {
    for (const TGroupeEtComposition& composition : compositions) {
      const TNumeroArticle groupe = ressources->CreerRessource(GR_Groupe, composition.Nom, composition.Nom);
      // A default number means no group was created, so its members have nothing to join.
      if (groupe == TNumeroArticle()) continue;
      for (std::uint32_t membre : composition.Membres)
        AjouterComposanteAuGroupe(contexte, TNumeroArticle(membre), groupe);
    }
  }
  // Moved out last, since the warnings and the success flag are read from it or saved before.
  if (resultat) *resultat = std::move(ecriture);
  return succes;
}

void TExportationAutoQuellar::LancerExportationAutoQuellar(const TypeParametresExportAutoQuellar& parametres,
                                                           std::uint8_t moment) {
  ::LancerExportationAutoQuellar(parametres, moment);
}

namespace {

String TexteHeure(double heure) {
  const double fraction = heure - std::floor(heure);
  // The modulo brings a time that rounds up to 24:00 back to 00:00. 0.75 gives 1080 minutes, shown
  // as 18:00.
  const int minutes = int(std::lround(fraction * 1440)) % 1440;
  char texte[8];
  std::snprintf(texte, sizeof texte, "%02d:%02d", minutes / 60, minutes % 60);
  return texte;
}

// "hh:nn" (or blank) back to a fraction of a day; -1 when it is no time.
double LireHeure(std::string_view texte) {
  if (texte.size() != 5 || texte[2] != ':') return -1;
  int h = 0, m = 0;
  for (int i : {0, 1, 3, 4})
    if (texte[std::size_t(i)] < '0' || texte[std::size_t(i)] > '9') return -1;
  h = (texte[0] - '0') * 10 + (texte[1] - '0');
  m = (texte[3] - '0') * 10 + (texte[4] - '0');
  if (h > 23 || m > 59) return -1;
  // "18:30" gives 1110 / 1440, about 0.7708.
  return (h * 60 + m) / 1440.0;
}

}  // namespace

void TSaisieExportationAuto::Charger(const TypeParametresExportAutoQuellar& p) {
  Parametres = p;
  Activer = p.Actif;
  Chemin = p.Repertoire.Chaine();
  Fermeture = p.Moment == 0;
  Sauvegarde = p.Moment == 1;
  HeureFixe = p.Moment == 2;
  Intervalle = p.Moment == 3;
  Conserver = p.ConserverRegroupements == 1;
  Supprimer = p.ConserverRegroupements == 0;
  Heure = TexteHeure(p.Heure);
  // The list starts at 2 hours: a frequency of 2 gives index 0, 12 gives 10, and values outside
  // are brought to the nearest end.
  IndexFrequence = std::clamp(p.Frequence - 2, 0, 10);
  // With the export off, a moment of closing or backup is replaced by the fixed hour as the choice
  // to propose.
  if (!p.Actif && !HeureFixe && !Intervalle) {
    HeureFixe = true;
    Fermeture = Sauvegarde = false;
  }
  AppliquerRegle();
}

void TSaisieExportationAuto::AppliquerRegle() {
  ModificationActive = MomentsActifs = RegroupementsActifs = Activer;
  HeureActive = Activer && HeureFixe;
  FrequenceActive = Activer && Intervalle;
}

bool TSaisieExportationAuto::SaisirHeure(std::string_view texte, String& message) {
  String t;
  for (char c : texte)
    if (c != ' ') t += c;
  if (t.empty()) {
    Heure.clear();
    return true;
  }
  const String separateur = SeparateurHeure();
  const std::size_t position = t.find(separateur);
  // The local separator becomes a colon and a one-digit hour gets its zero: with "h", "8h30"
  // becomes "8:30", then "08:30". A refused text leaves Heure as it was.
  if (position != String::npos) t = t.substr(0, position) + ":" + t.substr(position + separateur.size());
  if (t.size() == 4 && t[1] == ':') t = "0" + t;
  if (LireHeure(t) < 0) {
    message = TexteCle("EcrEtatHoraireNonValide");
    return false;
  }
  Heure = t;
  return true;
}

void TSaisieExportationAuto::ChoisirDossier(std::string_view dossier) {
  Chemin = String(dossier);
  if (Chemin.empty() || (Chemin.back() != '/' && Chemin.back() != '\\')) Chemin += '/';
}

TSaisieExportationAuto::TIssue TSaisieExportationAuto::Valider(const String& racine, String& message, String& titre) {
  if (DossierExportAuto(racine, Chemin).empty()) {
    // With the export off, a bad folder does not hold the dialog open, but the other edits are
    // dropped with it.
    if (!Activer) return TIssue::FermeeSansChangement;
    message = Format(TexteCle("EcrExportationAutoQuellarRepInexistant"), {Chemin});
    titre = TexteCle("EcrExportationAutoQuellarTitreRepInexistant");
    return TIssue::ResteOuverte;
  }
  // Starting from the loaded record keeps the values the fields below do not replace.
  TypeParametresExportAutoQuellar p = Parametres;
  p.Repertoire.Affecter(Chemin);
  p.Actif = Activer;
  p.Moment = Fermeture ? 0 : Sauvegarde ? 1 : HeureFixe ? 2 : Intervalle ? 3 : p.Moment;
  const double heure = LireHeure(Heure);
  // A blank hour reads as -1, and the loaded hour stays.
  if (heure >= 0) p.Heure = heure;
  p.Frequence = IndexFrequence + 2;
  p.ConserverRegroupements = Supprimer ? 0 : 1;
  Parametres = p;
  return TIssue::Valide;
}
