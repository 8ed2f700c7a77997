#include "planning/base/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/NomsCommandes.h"
#include "planning/base/TablesBase.h"
#include "platform/files/AccesFichiers.h"
#include "platform/loop/Horloge.h"

namespace {

// The day files are read on the administrators' desktops, whose text tools
// expect the lines of the files they share with the server ended by CR LF;
// the journal writes them so, whatever the server's own system.
constexpr std::string_view kFinDeLigne = "\r\n";
constexpr std::int32_t kDelaiMessageMs = 5000;
constexpr std::int64_t kMsParJour = 86400000;

TEtatJournal* g_etat = nullptr;

TEtatJournal& EtatProcessus() {
  static TEtatJournal etat;
  return etat;
}

String Os(const String& chemin) { return Cp1252VersUtf8(chemin); }

String Deux(int n) { return String{char('0' + n / 10 % 10), char('0' + n % 10)}; }

String DateCourte(TDateTime valeur) {
  const TDateHeureDecodee d = DecoderDateHeure(valeur);
  return Deux(d.Jour) + "/" + Deux(d.Mois) + "/" + Deux(d.Annee % 100);
}

String HeureLongue(TDateTime valeur) {
  const TDateHeureDecodee d = DecoderDateHeure(valeur);
  return Deux(d.Heure) + ":" + Deux(d.Minute) + ":" + Deux(d.Seconde);
}

bool JournalActif() { return ContextePlanningExiste() && ContextePlanning().Parametres.ConserverTrace; }

String CodeUtilisateur() { return ContexteRequete().CodeUtilisateurCourant.Chaine(); }

// A field is one cell of a tab-separated line: a tab or a line end inside a
// name would shift or split the line for whoever reads it back.
String ChampSur(String texte) {
  std::replace_if(texte.begin(), texte.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return texte;
}

void OuvrirSiFerme() {
  if (!EtatJournal().Ouvert) OuvrirJournal();
}

// Owner write permission given or taken, the rest of the mode kept.
void RendreModifiable(const String& chemin, bool modifiable) {
  struct stat s {};
  if (::stat(Os(chemin).c_str(), &s) != 0) return;
  mode_t mode = s.st_mode & 07777;
  mode = modifiable ? (mode | S_IWUSR) : (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
  ::chmod(Os(chemin).c_str(), mode);
}

// The plain files of the folder whose name holds "-", by name, in 1252.
std::vector<String> FichiersJournal(const String& dossier) {
  namespace fs = std::filesystem;
  std::vector<String> noms;
  std::error_code erreur;
  fs::directory_iterator it(fs::path(Os(dossier)), erreur);
  for (; !erreur && it != fs::directory_iterator(); it.increment(erreur)) {
    std::error_code e;
    if (!fs::is_regular_file(it->symlink_status(e))) continue;
    String nom = Utf8VersCp1252(it->path().filename().string());
    if (nom.find('-') != String::npos) noms.push_back(std::move(nom));
  }
  // Listing order is the file system's: sorted, the choice among files of
  // one date does not depend on it.
  std::sort(noms.begin(), noms.end());
  return noms;
}

bool EntierDecimal(std::string_view texte, int& valeur) {
  if (texte.empty() || texte.size() > 6) return false;
  valeur = 0;
  for (char c : texte) {
    if (c < '0' || c > '9') return false;
    valeur = valeur * 10 + (c - '0');
  }
  return true;
}

bool DateValide(int annee, int mois, int jour) {
  static constexpr int kJours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (annee < 1 || annee > 9999 || mois < 1 || mois > 12 || jour < 1) return false;
  const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
  return jour <= kJours[mois - 1] + (mois == 2 && bissextile ? 1 : 0);
}

// The date of a day file's name "yy-mm-dd[.ext]", in whole days; False when
// the name does not convert.
bool DateDuNom(const String& nom, std::int64_t& jours) {
  const std::string_view n = std::string_view(nom).substr(0, nom.find('.'));
  const std::size_t tiret = n.find('-');
  if (tiret == std::string_view::npos) return false;
  const std::string_view reste = n.substr(tiret + 1);
  const std::size_t tiret2 = reste.find('-');
  if (tiret2 == std::string_view::npos) return false;
  int annee = 0, mois = 0, jour = 0;
  if (!EntierDecimal("20" + String(n.substr(0, tiret)), annee) || !EntierDecimal(reste.substr(0, tiret2), mois) ||
      !EntierDecimal(reste.substr(tiret2 + 1), jour) || !DateValide(annee, mois, jour))
    return false;
  jours = std::int64_t(EncoderDateHeure(annee, mois, jour));
  return true;
}

// The oldest day file dated no later than today, not among those whose
// deletion failed; deleted. False when none qualifies.
bool SupprimerPlusAncien(const String& dossier, std::set<String>& echecs) {
  std::int64_t candidate = std::int64_t(std::floor(Now()));
  String choisi;
  for (const String& nom : FichiersJournal(dossier)) {
    std::int64_t date = 0;
    if (echecs.count(nom) || !DateDuNom(nom, date)) continue;
    // The file being written is never the one to go: its lines would go on
    // into a file that no longer has a name.
    if (EtatJournal().Ouvert && dossier + nom == EtatJournal().Chemin) continue;
    if (date <= candidate) {
      candidate = date;
      choisi = nom;
    }
  }
  if (choisi.empty()) return false;
  const String chemin = dossier + choisi;
  RendreModifiable(chemin, true);
  if (fichiers::AccesFichiers().Supprimer(chemin)) {
    --EtatJournal().NombreJournaux;
  } else {
    echecs.insert(choisi);
    AfficherMessageAvecDelai(TraduireCle("SupJournalPbSurvenuLorsDestruction"), String(), kDelaiMessageMs);
  }
  return true;
}

String FichierBase() {
  TNetBase* base = ObtenirNetBase(0);
  return base ? base->Controle().NomFichier() : String();
}

}  // namespace

TEtatJournal& EtatJournal() { return g_etat ? *g_etat : EtatProcessus(); }

TEtatJournalLocal::TEtatJournalLocal() : precedent_(g_etat) { g_etat = &etat_; }

TEtatJournalLocal::~TEtatJournalLocal() {
  FermerJournal();
  g_etat = precedent_;
}

// --- small routines

String AvecSeparateurFinal(const String& dossier) {
  return !dossier.empty() && dossier.back() == '/' ? dossier : dossier + "/";
}

String DossierJournalDeBase(const String& fichierBase) {
  const std::size_t barre = fichierBase.rfind('/');
  const String dossier = barre == String::npos ? String() : fichierBase.substr(0, barre + 1);
  String nom = barre == String::npos ? fichierBase : fichierBase.substr(barre + 1);
  nom = nom.substr(0, nom.find('.'));
  return dossier + "Journal_" + nom + "/";
}

String DossierJournal() {
  const String fichier = FichierBase();
  return fichier.empty() ? String() : DossierJournalDeBase(fichier);
}

String NomFichierJournal(TDateTime date) {
  const TDateHeureDecodee d = DecoderDateHeure(date);
  return Deux(d.Annee % 100) + "-" + Deux(d.Mois) + "-" + Deux(d.Jour) + ".Txt";
}

std::int32_t NombreFichiersJournal(const String& dossier) {
  return std::int32_t(FichiersJournal(AvecSeparateurFinal(dossier)).size());
}

// --- lines

void EcrireLigneJournal(TChampsJournal champs) {
  TEtatJournal& etat = EtatJournal();
  if (!etat.Ouvert) return;
  const TDateTime maintenant = Now();
  String ligne = DateCourte(maintenant) + "\t" + HeureLongue(maintenant);
  for (const String& champ : champs) ligne += "\t" + ChampSur(champ);
  ligne += kFinDeLigne;
  // One write per line, straight to the file: nothing waits in a buffer.
  fichiers::AccesFichiers().Ecrire(etat.Fichier, ligne.data(), ligne.size());
}

void AjouterLigneJournal(TChampsJournal champs) {
  if (JournalActif()) EcrireLigneJournal(champs);
}

void JournaliserCommande(std::uint32_t code) {
  if (!JournalActif()) return;
  OuvrirSiFerme();
  std::array<String, 10> champs;
  LibelleCommandeModification(code, champs[0]);
  champs[1] = CodeUtilisateur();
  EcrireLigneJournal(champs);
}

void JournaliserModificationCours(std::int32_t genre, std::uint32_t code, std::span<const TNumeroArticle> numeros) {
  if (!JournalActif()) return;
  OuvrirSiFerme();
  ICoursJournal* cours = EtatJournal().Cours;
  if (!cours || (genre != 0 && genre != 1)) return;
  const bool relations = genre == 1;
  String libelle;
  LibelleCommandeModification(code, libelle);
  const String utilisateur = CodeUtilisateur();
  cours->EmpilerCurseurs(relations);
  for (TNumeroArticle numero : numeros) {
    if (!cours->RendreCoursCourant(genre, numero)) continue;
    const TTextesCoursJournal t = cours->TextesCoursCourant();
    const std::array<String, 10> champs{libelle,         utilisateur,     t.Matiere, t.Duree,
                                        t.Ressources[0], t.Ressources[1], t.Ressources[2],
                                        t.Place,         IntToStr(t.Numero), t.Dernier};
    EcrireLigneJournal(champs);
  }
  cours->DepilerCurseurs(relations);
}

void JournaliserUsageExclusif(bool entree, bool modificationsEnregistrees) {
  if (!JournalActif()) return;
  OuvrirSiFerme();
  std::array<String, 10> champs;
  champs[1] = CodeUtilisateur();
  champs[2] = TraduireCle(entree ? "SupJournalRentreModeUsageExclusif" : "SupJournalQuitteModeUsageExclusif");
  if (!entree)
    champs[9] = TraduireCle(modificationsEnregistrees ? "SupJournalEnregistrementModifications"
                                                      : "SupJournalNonEnregistrementModifications");
  EcrireLigneJournal(champs);
}

// --- the day file

bool OuvrirJournal() {
  namespace fs = std::filesystem;
  TEtatJournal& etat = EtatJournal();
  const String dossier = DossierJournal();
  etat.NombreJournaux = dossier.empty() ? 0 : NombreFichiersJournal(dossier);
  FermerJournal();
  bool ouvert = false;
  if (!dossier.empty()) {
    std::error_code erreur;
    fs::create_directories(fs::path(Os(dossier)), erreur);
    const TDateTime maintenant = Now();
    const String chemin = dossier + NomFichierJournal(maintenant);
    RendreModifiable(chemin, true);
    // Opened for appending, which the saving interface of the files does
    // not offer (it only writes whole new files); lines go through it.
    int fd = ::open(Os(chemin).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool cree = false;
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(Os(chemin).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      cree = fd >= 0;
    }
    if (fd >= 0) {
      etat.Fichier = fd;
      etat.Ouvert = true;
      etat.Chemin = chemin;
      etat.DateOuverture = DateCourte(maintenant);
      ouvert = true;
      if (cree) {
        ++etat.NombreJournaux;
        PurgerJournaux();
      }
    }
  }
  if (!ouvert && !etat.EchecOuvertureSignale) {
    etat.EchecOuvertureSignale = true;
    AfficherMessageAvecDelai(TraduireCle("SupJournalPbOuvertureJournal"),
                             TraduireCle("SupJournalPbOuvertureJournalTitre"), kDelaiMessageMs);
  }
  return ouvert;
}

void FermerJournal() {
  TEtatJournal& etat = EtatJournal();
  if (etat.Ouvert) fichiers::AccesFichiers().Fermer(etat.Fichier);
  etat.Fichier = -1;
  etat.Ouvert = false;
  if (!etat.Chemin.empty()) RendreModifiable(etat.Chemin, false);
}

std::uint32_t ChangerJourJournal() {
  TEtatJournal& etat = EtatJournal();
  if (etat.Minuterie) etat.Minuterie->Arreter();
  FermerJournal();
  OuvrirJournal();
  // One minute past the next midnight, so that the new day's date is read
  // even by a timer that fires a little early.
  const TDateTime maintenant = Now();
  const TDateTime demain = std::floor(maintenant) + 1;
  const std::int64_t reste = std::max<std::int64_t>(0, std::llround((demain - maintenant) * double(kMsParJour)));
  const std::int64_t heures = reste / 3600000, minutes = reste / 60000 % 60, secondes = reste / 1000 % 60,
                     millisecondes = reste % 1000;
  const auto intervalle =
      std::uint32_t((heures * 3600 + minutes * 60 + secondes + 60) * 1000 + millisecondes);
  if (etat.Minuterie) etat.Minuterie->Armer(intervalle);
  return intervalle;
}

void PurgerJournaux() {
  TEtatJournal& etat = EtatJournal();
  const String dossier = DossierJournal();
  if (dossier.empty() || !ContextePlanningExiste()) return;
  etat.NombreJournaux = NombreFichiersJournal(dossier);
  const std::int32_t enTrop = etat.NombreJournaux - ContextePlanning().Parametres.JoursConservationJournal;
  std::set<String> echecs;
  for (std::int32_t i = 0; i < enTrop; ++i)
    if (!SupprimerPlusAncien(dossier, echecs)) break;
}

void InstallerJournal() {
  EnregistrerEtapeApresLecture(22, [] {
    if (JournalActif()) ChangerJourJournal();
  });
}
