/*
 * Edits the backup and archiving settings of base 0 and applies them. An editing copies both
 * groups of settings from the planning context when it is built, and its methods change the copies
 * alone. Terminer hands the copies back to the context, then runs AppliquerParametresSauvegarde,
 * which plans the backups, saves the base's parameters and purges old archives. The editing
 * methods refuse once the editing has ended or while the server is in exclusive mode. Folders
 * chosen by the user must lie under the root that RacineSauvegardes gives.
 */
#include "services/ArchivageEtSauvegarde.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "kernel/values/CustomTime.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ReglagesBase.h"
#include "planning/base/Sauvegardes.h"
#include "planning/base/VieBase.h"
#include "platform/loop/Horloge.h"

namespace {

// Hours between two backups; the index is the rank that FrequenceDeRang and RangDeFrequence
// convert.
constexpr std::int32_t kFrequences[] = {1, 2, 4, 6, 12, 24};
constexpr std::int64_t kMio = 1048576;
constexpr std::int64_t kGio = 1073741824;
// One millisecond in days: a next backup closer than the new period by
// less than this is left where it is.
constexpr double kMilliseconde = 1.0 / 86400000.0;
// Matches the TShortString<255> that holds each folder setting.
constexpr std::size_t kLongueurDossier = 255;

String BaseSansExtension() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return String();
  const String nom = TPath::NomFichier(base->Nom());
  return nom.substr(0, nom.size() - TPath::Extension(nom).size());
}

String DossierBaseReseau() {
  TNetBase* base = ObtenirNetBase(0);
  return base ? TPath::Dossier(base->Nom()) : String();
}

void Informer(const String& texte, const String& titre = String(), std::uint8_t genre = GenreMessageInformation) {
  AfficherMessage(true, texte, titre, genre, BoutonOk);
}

}  // namespace

// The comparison goes part by part, not by text prefix: with a root /srv/s, "/srv/s/a" gives "a"
// and passes, while "/srv/s2" gives "../s2" and is refused. The root itself gives "." and passes.
// The weak form of canonical also takes a folder that does not exist yet, so one can be checked
// before it is made. An empty root, a relative path or a path that cannot be resolved is refused.
bool SousRacineDossiers(const String& chemin) {
  namespace fs = std::filesystem;
  const String racine = RacineSauvegardes();
  if (racine.empty() || chemin.empty() || chemin.front() != '/') return false;
  std::error_code e1, e2;
  const fs::path base = fs::weakly_canonical(fs::path(Cp1252VersUtf8(racine)), e1);
  const fs::path cible = fs::weakly_canonical(fs::path(Cp1252VersUtf8(chemin)), e2);
  if (e1 || e2) return false;
  // Links resolved on both sides: a link under the root that leads out of it
  // leaves it.
  const fs::path dessous = cible.lexically_relative(base);
  return !dessous.empty() && *dessous.begin() != "..";
}

// Rank 3 gives 6 hours; a rank outside 0 to 5 falls back to 1 hour instead of reading past the
// table.
std::int32_t FrequenceDeRang(std::int32_t rang) {
  return rang >= 1 && rang <= 5 ? kFrequences[rang] : kFrequences[0];
}

// The inverse of FrequenceDeRang: 6 hours gives rank 3. A frequency that is not in the table, such
// as 5, gives rank 0.
std::int32_t RangDeFrequence(std::int32_t frequence) {
  for (std::int32_t rang = 0; rang < 6; ++rang)
    if (kFrequences[rang] == frequence) return rang;
  return 0;
}

// Planning and purging run even when no base is open; only the save of the parameters needs one.
void AppliquerParametresSauvegarde() {
  ApplicationBase().PlanifierSauvegardesEtExport();
  if (TNetBase* base = ObtenirNetBase(0)) {
    // The control file writes its parameters only while it reads them at
    // each lock: set for the write, then given back.
    IControleBase& controle = base->Controle();
    const bool lire = controle.GetLireParametresAuVerrouillage();
    controle.SetLireParametresAuVerrouillage(true);
    EnregistrerParametresBase();
    controle.SetLireParametresAuVerrouillage(lire);
  }
  PurgerArchives();
}

String TexteEspaceDisque(std::int64_t tailleBase, std::int32_t nombreArchives, const String& dossier,
                         std::int64_t libre) {
  const String mo = TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickMo");
  const String go = TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickGo");
  const bool enMo = tailleBase > kMio;
  // Rounded down before the multiplication, so the need shown is exactly the size shown times the
  // count: 5.5 MiB with 10 archives reads 5 and 50, not 55. A base of exactly 1 MiB is still shown
  // in bytes.
  const std::int64_t taille = enMo ? tailleBase / kMio : tailleBase;
  const String unite = enMo ? mo : TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickOctet");
  const std::int64_t besoin = taille * nombreArchives;
  const bool libreEnGo = libre / kGio >= 1;
  const std::int64_t disponible = libreEnGo ? libre / kGio : libre / kMio;
  String texte = TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickTailleBaseActu") + " " +
                 IntToStr(taille) + " " + unite + "\r\n";
  texte += TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNeces") + " " +
           IntToStr(nombreArchives) + " " +
           TexteCle(nombreArchives > 1 ? "EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNecesP"
                                       : "EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNecesS") +
           " " + IntToStr(besoin) + " " + unite + "\r\n";
  texte += TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueDispo") + " " + dossier + " " +
           TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueDispo:") + " " +
           IntToStr(disponible) + " " + (libreEnGo ? go : mo) + "\r\n";
  // The need in the unit of the free space, rounded down.
  std::int64_t besoinLibre = besoin;
  // Worked case: a 300 MiB base with 20 archives needs 6000 in MiB; with 4 GiB free that becomes
  // 6000 / 1024 = 5, and 4 < 5 selects the first closing text. When both figures are already in
  // MiB nothing is converted.
  if (libreEnGo)
    besoinLibre = enMo ? besoin / 1024 : besoin / kGio;
  else if (!enMo)
    besoinLibre = besoin / kMio;
  texte += "\r\n";
  texte += TexteCle(disponible < besoinLibre ? "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire1"
                                             : "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire2");
  return texte;
}

// --- the editing

TEditionArchivageEtSauvegarde::TEditionArchivageEtSauvegarde() {
  const TParametresBase& p = ContextePlanning().Parametres;
  sauvegarde_ = p.Sauvegarde;
  archivage_ = p.Archivage;
}

// An editing dropped without a call to Terminer still hands its settings back.
TEditionArchivageEtSauvegarde::~TEditionArchivageEtSauvegarde() {
  if (!termine_) Terminer();
}

// Asked again at each call, so an editing begun before exclusive mode is refused from the moment
// the mode starts.
bool TEditionArchivageEtSauvegarde::ModeExclusif() const { return ApplicationBase().ServeurEnModeExclusif(); }

String TEditionArchivageEtSauvegarde::TexteHeureArchivage() const {
  // The time is a fraction of a day: 0.3125 * 1440 = 450 minutes, shown as 07:30. Rounding keeps a
  // fraction stored slightly low from losing a minute, and the modulo turns a value rounded up to
  // 1440 into 00:00 rather than 24:00.
  const auto minutes = std::int32_t(std::lround(archivage_.Heure * 1440.0)) % 1440;
  const auto deux = [](std::int32_t v) { return String(1, char('0' + v / 10)) + char('0' + v % 10); };
  return deux(minutes / 60) + ":" + deux(minutes % 60);
}

// Touches the copy alone: unlike the other choices, nothing is planned or saved until a later step
// applies the settings.
bool TEditionArchivageEtSauvegarde::Activer(bool sauvegarde, bool active) {
  if (termine_ || ModeExclusif()) return false;
  (sauvegarde ? sauvegarde_.Active : archivage_.Active) = active;
  return true;
}

bool TEditionArchivageEtSauvegarde::ChoisirRangFrequence(std::int32_t rang) {
  if (termine_ || ModeExclusif()) return false;
  sauvegarde_.Frequence = FrequenceDeRang(rang);
  const double periode = TCustomTime::EncoderHeure(std::uint16_t(sauvegarde_.Frequence), 0);
  const TDateTime maintenant = Now();
  // Only a next backup too far off is brought nearer. With a 6-hour period chosen at 10:00, one
  // planned for 22:00 moves to 16:00, while one planned for 12:00 stays.
  if (sauvegarde_.ProchaineSauvegarde - maintenant - periode > kMilliseconde)
    sauvegarde_.ProchaineSauvegarde = maintenant + periode;
  AppliquerParametresSauvegarde();
  return true;
}

// Returns whether the stored folder text changed. The settings are applied in each case that
// reaches the dialog, a cancelled or refused choice included.
bool TEditionArchivageEtSauvegarde::ChoisirDossier(bool sauvegarde) {
  if (termine_ || ModeExclusif()) return false;
  TShortString<255>& reglage = sauvegarde ? sauvegarde_.Repertoire : archivage_.Repertoire;
  // The folder the setting points at, under the root (its default folder
  // there for a setting that leads out of it); the base's folder when unset.
  String depart = DossierSauvegarde(reglage.Vue(), sauvegarde);
  if (depart.empty()) depart = DossierBaseReseau();
  // Last resort when the starting folder is unknown or cannot be created: a folder under the root,
  // named from a translated label and the base's name.
  if (depart.empty() || (!TDirectory::Existe(depart) && !TDirectory::Creer(depart))) {
    const char* cle = sauvegarde ? "EcrArchivageEtSauvegardeRepSauvegarde" : "EcrArchivageEtSauvegardeRepArchive";
    depart = CheminSousRacine(RacineSauvegardes(), TexteCle(cle) + BaseSansExtension());
    if (!depart.empty()) TDirectory::Creer(depart);
  }
  String choisi = depart;
  const bool confirme = ChoisirRepertoireDialogue(
      TexteCle(sauvegarde ? "SupArchivageEtSauvegardeTitreSelectionRepertoireSauv"
                          : "SupArchivageEtSauvegardeTitreSelectionRepertoire"),
      TexteCle("SupConstValider"), choisi);
  bool change = false;
  // A cancelled dialog changes nothing: the folder set stays.
  if (confirme) {
    choisi = Trim(choisi);
    // Cut before the root check and the comparison, so that both judge the very text that is
    // stored.
    if (choisi.size() > kLongueurDossier) choisi.resize(kLongueurDossier);
    // A blank choice keeps the folder already set, without a message.
    if (choisi.empty()) {
    } else if (!SousRacineDossiers(choisi)) {
      Informer(Format("Le dossier %s n'est pas sous la racine des dossiers %s : il n'est pas retenu."_cp,
                      {choisi, RacineSauvegardes()}));
    } else {
      change = choisi != reglage.Vue();
      reglage.Affecter(choisi);
    }
  }
  AppliquerParametresSauvegarde();
  return change;
}

bool TEditionArchivageEtSauvegarde::SaisirHeureArchivage(const String& texte) {
  if (termine_ || ModeExclusif()) return false;
  String heure = texte;
  const auto separateur = heure.find(':');
  if (separateur != String::npos) heure[separateur] = 'h';
  // A blank entry gives no time of day: refused as an invalid one.
  const bool valide = TCustomTime::ValiderHeure(heure, 'h');
  if (!valide) {
    Informer(TexteCle("EcrEtatHoraireNonValide"));
  } else {
    // Digits are read at fixed places, with a blank allowed for the tens of the hour: " 7:05" has
    // become " 7h05" and gives 7 and 5.
    const auto h = std::uint16_t((heure[0] == ' ' ? 0 : heure[0] - '0') * 10 + (heure[1] - '0'));
    const auto m = std::uint16_t((heure[3] - '0') * 10 + (heure[4] - '0'));
    archivage_.Heure = TCustomTime::EncoderHeure(h, m);
    // The whole part is the day, which is kept; only the time changes: 45000.125 with 07:30
    // becomes 45000.3125.
    archivage_.ProchainArchivage = std::floor(archivage_.ProchainArchivage) + archivage_.Heure;
  }
  AppliquerParametresSauvegarde();
  return valide;
}

// A null text changes and applies nothing: it only shows the disk space for the current count.
bool TEditionArchivageEtSauvegarde::SaisirNombreArchives(const String* texte) {
  if (termine_ || ModeExclusif()) return false;
  // Taken first, as the entry may last.
  TNetBase* base = ObtenirNetBase(0);
  const std::int64_t taille = base ? TailleFichiersBase(base->Nom()) : 0;
  if (texte) {
    String chiffres;
    for (const char c : *texte)
      if (c != ' ') chiffres += c;
    std::int32_t nombre = archivage_.NombreArchives;
    std::int32_t lu = 0;
    const auto [fin, erreur] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), lu);
    // Spaces are already dropped, so "1 0" reads as 10. Text that is empty, overflows or has
    // anything after the number, like "12x", keeps the current count, which then goes through the
    // same range check.
    if (!chiffres.empty() && erreur == std::errc() && fin == chiffres.data() + chiffres.size()) nombre = lu;
    if (nombre < kNombreArchivesMin || nombre > kNombreArchivesMax) {
      Informer(TexteCle("EcrParametreServeurValeurInvalide") + " 1 " + TexteCle("EcrParametreServeurEt") + " 200.");
      return false;
    }
    archivage_.NombreArchives = nombre;
    AppliquerParametresSauvegarde();
  }
  const String dossier(archivage_.Repertoire.Vue());
  const String cible = DossierSauvegarde(dossier, false);
  // Free space is measured where the archives would go, or at the root when no folder results,
  // while the message shows the setting as it is written.
  const std::int64_t libre = EspaceLibreDisque(cible.empty() ? RacineSauvegardes() : cible);
  Informer(TexteEspaceDisque(taille, archivage_.NombreArchives, dossier, libre),
           TexteCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickTitre"), GenreMessageInformation2);
  return true;
}

// The defaults go into the copies only and reach the context through Terminer.
bool TEditionArchivageEtSauvegarde::Reinitialiser() {
  if (termine_ || ModeExclusif()) return false;
  InitialiserParametresSauvegardeEtArchivage(sauvegarde_, archivage_);
  return true;
}

void TEditionArchivageEtSauvegarde::Terminer() {
  if (termine_) return;
  // Set before the work, so a second call, or the destructor after a failure here, does not hand
  // the settings back again.
  termine_ = true;
  // In exclusive mode the copies are dropped and the context keeps its own settings. Otherwise
  // they must be put back before the call below, which applies them.
  if (!ModeExclusif()) {
    TReglagesBase reglages(ContextePlanning());
    reglages.RemettreParametresSauvegarde(sauvegarde_);
    reglages.RemettreParametresArchivage(archivage_);
  }
  AppliquerParametresSauvegarde();
}
