/*
 * Installs, removes, lists and describes services through one of two back ends: a folder of plain
 * records, or systemd units driven by a command. TServiceControlManager is the front: it asks
 * Disponible once, keeps the answer and passes its calls to the back end that
 * GestionnaireServices() returns. That is the one given to DefinirGestionnaireServices, or else a
 * default built from the environment. The systemd side writes units with TexteUnite and reads them
 * back with ValeurUnite, ValeurLue and LigneCommandeUnite, so escaping and unescaping must change
 * together. The chosen back end and the cached answer are plain globals without a lock.
 */
#include "platform/service/GestionnaireServices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/files/AccesFichiers.h"

extern char** environ;

namespace services {

namespace {

namespace fs = std::filesystem;

// The cast matters where char is signed: an accented letter such as 0xE9 would be negative and
// count as a control character, while as 233 it is accepted. Empty text is accepted too.
bool TexteSansControle(const String& texte) {
  return std::none_of(texte.begin(), texte.end(), [](char c) { return std::uint8_t(c) < 0x20 || c == 0x7F; });
}

// False can come from any of the three steps, so after a failed chmod the new content is already
// in place under its final name.
bool EcrireFichier(const String& chemin, const std::string& contenu, std::uint32_t mode) {
  fichiers::TEnregistrementAtomique enregistrement(chemin, mode);
  if (!enregistrement.Ecrire(contenu)) return false;
  if (!enregistrement.Valider()) return false;
  // The temporary file was created under the process's umask: the mode the
  // file must have is set once it holds its name.
  return ::chmod(chemin.c_str(), mode) == 0;
}

// None means the file could not be opened; an empty file gives an empty string, so callers test
// the optional and not the text.
std::optional<std::string> LireFichier(const String& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool CommenceParSansCasse(const String& texte, const String& debut) {
  return texte.size() >= debut.size() && LowerCaseAscii(texte.substr(0, debut.size())) == LowerCaseAscii(debut);
}

// --- the unit syntax, read back

// The value of `cle=` in a unit's text, the last one winning; none when absent.
std::optional<std::string> ValeurUnite(const std::string& texte, const std::string& cle) {
  std::optional<std::string> valeur;
  std::istringstream lignes(texte);
  std::string ligne;
  while (std::getline(lignes, ligne)) {
    // The '=' must follow the key at once, so a longer key that begins alike does not match, nor
    // does one that merely ends in the same word. The size test keeps the index inside the line.
    if (ligne.size() > cle.size() && ligne.compare(0, cle.size(), cle) == 0 && ligne[cle.size()] == '=')
      valeur = ligne.substr(cle.size() + 1);
  }
  return valeur;
}

// A command line of a unit as the program sees it: the quotes and escapes of
// each argument undone, "%%" and "$$" made single, the arguments joined by
// blanks, the program's own quotes kept when it had them.
std::string LigneCommandeUnite(const std::string& execStart) {
  // Traced on "/opt/a b" "x%%y" -svc, with the quotes as written: the first argument keeps its
  // quotes because it is the program, the second becomes x%y, and the result is "/opt/a b" x%y
  // -svc. ListerServices compares the start of this text with a program path.
  std::string ligne;
  std::size_t i = 0;
  bool premier = true;
  while (i < execStart.size()) {
    while (i < execStart.size() && execStart[i] == ' ') ++i;
    if (i >= execStart.size()) break;
    std::string argument;
    const bool cite = execStart[i] == '"';
    if (cite) {
      ++i;
      while (i < execStart.size() && execStart[i] != '"') {
        // The backslash is dropped and the character after it is taken as it is, so an escaped
        // quote stays in the argument instead of ending it.
        if (execStart[i] == '\\' && i + 1 < execStart.size()) ++i;
        argument += execStart[i++];
      }
      ++i;
    } else {
      while (i < execStart.size() && execStart[i] != ' ') argument += execStart[i++];
    }
    std::string simple;
    for (std::size_t k = 0; k < argument.size(); ++k) {
      simple += argument[k];
      // Skips the second of two equal signs: "50%%" gives "50%" and "%%%%" gives "%%", since k
      // jumps over each pair. A single sign is kept.
      if ((argument[k] == '%' || argument[k] == '$') && k + 1 < argument.size() && argument[k + 1] == argument[k]) ++k;
    }
    if (!premier) ligne += ' ';
    ligne += premier && cite ? "\"" + simple + "\"" : simple;
    premier = false;
  }
  return ligne;
}

// The command's answer ends with a line break, which has to go before the comparisons. A failed
// unit counts as stopped, and a word not listed here gives Absent.
TEtatService EtatActif(const std::string& sortie) {
  std::string etat = sortie;
  while (!etat.empty() && (etat.back() == '\n' || etat.back() == '\r' || etat.back() == ' ')) etat.pop_back();
  if (etat == "active" || etat == "reloading") return TEtatService::Lance;
  if (etat == "activating") return TEtatService::DemarrageEnCours;
  if (etat == "deactivating") return TEtatService::ArretEnCours;
  if (etat == "inactive" || etat == "failed") return TEtatService::Arrete;
  return TEtatService::Absent;
}

// The default back end, made on first use from the environment.
std::unique_ptr<IGestionnaireServices> g_systeme;
// Not owned: whoever sets it keeps the object alive as long as it is in place. When set, it wins
// over g_systeme.
IGestionnaireServices* g_gestionnaire = nullptr;
// Empty means not asked yet. A false answer is kept just like a true one, until
// DefinirGestionnaireServices or ViderCache resets it.
std::optional<bool> g_disponible;

// A variable that is set but empty counts as unset, so it leaves the default setting in place.
const char* Variable(const char* nom) {
  const char* v = std::getenv(nom);
  return v && *v ? v : nullptr;
}

}  // namespace

// The name becomes part of file paths and of unit names, hence no '/', no blank and no "..":
// "vr-1@a" is accepted, "a..b" and "a/b" are not. The back ends call this before they build a path
// from a caller's name.
bool NomServiceAdmis(const String& nom) {
  if (nom.empty() || nom.size() > 200) return false;
  return std::all_of(nom.begin(), nom.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '@';
  }) && nom.find("..") == String::npos;
}

// --- TGestionnaireDossier
//
// One file per service, "<name>.enregistrement", one "key=value" line each
// (Nom, NomAffiche, Description, LigneCommande, Etat), values without line
// breaks.

String TGestionnaireDossier::Chemin(const String& nomService) const {
  return dossier_ + "/" + nomService + ".enregistrement";
}

// The folder is not created here: if it is missing, the back end is unavailable and Installer
// refuses.
bool TGestionnaireDossier::Disponible() {
  std::error_code e;
  return fs::is_directory(dossier_, e);
}

// The name comes from the argument, hence from the file name; the Nom line is written but not read
// back. Unknown keys and lines without '=' are passed over, and missing keys leave the defaults of
// TEnregistrement.
bool TGestionnaireDossier::Lire(const String& nomService, TEnregistrement& enregistrement) {
  if (!NomServiceAdmis(nomService)) return false;
  const auto texte = LireFichier(Chemin(nomService));
  if (!texte) return false;
  std::istringstream lignes(*texte);
  std::string ligne;
  enregistrement = TEnregistrement{};
  enregistrement.entree.NomService = nomService;
  while (std::getline(lignes, ligne)) {
    // Split at the first '=' only, so a value may hold others: LigneCommande="/opt/vr" "a=b" keeps
    // its whole argument.
    const auto egal = ligne.find('=');
    if (egal == std::string::npos) continue;
    const std::string cle = ligne.substr(0, egal), valeur = ligne.substr(egal + 1);
    if (cle == "NomAffiche")
      enregistrement.entree.NomAffiche = valeur;
    else if (cle == "Description")
      enregistrement.description = valeur;
    else if (cle == "LigneCommande")
      enregistrement.entree.LigneCommande = valeur;
    else if (cle == "Etat") {
      // Text that is not a number gives 0 from strtol, which is out of range and so reads as
      // stopped, as does 8.
      const long n = std::strtol(valeur.c_str(), nullptr, 10);
      enregistrement.entree.Etat = n >= 1 && n <= 7 ? TEtatService(n) : TEtatService::Arrete;
    }
  }
  // A record that exists must not answer Absent, since callers take that state to mean that the
  // name is not registered.
  if (enregistrement.entree.Etat == TEtatService::Absent) enregistrement.entree.Etat = TEtatService::Arrete;
  return true;
}

// Control characters are refused because a line break inside a value would end it, and the rest
// would be read back by Lire as another key.
bool TGestionnaireDossier::Ecrire(const TEnregistrement& e) {
  const TEntreeService& s = e.entree;
  if (!NomServiceAdmis(s.NomService) || !TexteSansControle(s.NomAffiche) || !TexteSansControle(e.description) ||
      !TexteSansControle(s.LigneCommande))
    return false;
  std::string texte = "Nom=" + s.NomService + "\nNomAffiche=" + s.NomAffiche + "\nDescription=" + e.description +
                      "\nLigneCommande=" + s.LigneCommande + "\nEtat=" + IntToStr(std::int64_t(s.Etat)) + "\n";
  return EcrireFichier(Chemin(s.NomService), texte, 0644);
}

bool TGestionnaireDossier::Installer(const TDefinitionService& d) {
  if (!Disponible() || !NomServiceAdmis(d.NomService)) return false;
  std::error_code erreur;
  // An existing record is never overwritten by an installation; it has to go through Supprimer
  // first.
  if (fs::exists(Chemin(d.NomService), erreur)) return false;
  TEnregistrement e;
  e.entree.NomService = d.NomService;
  e.entree.NomAffiche = d.NomAffiche;
  e.description = d.Description;
  // The program is put in quotes, one of the two forms ListerServices looks for. With program
  // /opt/vr and argument a b, the line is "/opt/vr" "a b" -svc.
  e.entree.LigneCommande = "\"" + d.Programme + "\"";
  for (const String& argument : d.Arguments) e.entree.LigneCommande += " \"" + argument + "\"";
  e.entree.LigneCommande += " -svc";
  e.entree.Etat = TEtatService::Arrete;
  return Ecrire(e);
}

bool TGestionnaireDossier::Supprimer(const String& nomService) {
  if (!NomServiceAdmis(nomService)) return false;
  std::error_code e;
  // remove returns false for a file that was not there, so deleting an unknown name reports
  // failure.
  return fs::remove(Chemin(nomService), e);
}

TEtatService TGestionnaireDossier::Etat(const String& nomService) {
  TEnregistrement e;
  return Lire(nomService, e) ? e.entree.Etat : TEtatService::Absent;
}

std::vector<TEntreeService> TGestionnaireDossier::Enumerer() {
  std::vector<TEntreeService> entrees;
  std::error_code erreur;
  // With the error code given, a folder that cannot be opened yields an end iterator, and the list
  // comes back empty instead of an exception being thrown.
  for (const auto& f : fs::directory_iterator(dossier_, erreur)) {
    const std::string nom = f.path().filename().string();
    const std::string suffixe = ".enregistrement";
    if (nom.size() <= suffixe.size() || nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
      continue;
    TEnregistrement e;
    if (Lire(nom.substr(0, nom.size() - suffixe.size()), e)) entrees.push_back(e.entree);
  }
  // Directory order is unspecified; sorting by name gives callers a stable list.
  std::sort(entrees.begin(), entrees.end(),
            [](const TEntreeService& a, const TEntreeService& b) { return a.NomService < b.NomService; });
  return entrees;
}

// Reads the whole record, changes one field and writes everything back, so a field that Lire does
// not fill would be lost here and in DefinirEtat.
bool TGestionnaireDossier::DefinirDescription(const String& nomService, const String& texte) {
  TEnregistrement e;
  if (!Lire(nomService, e)) return false;
  e.description = texte;
  return Ecrire(e);
}

bool TGestionnaireDossier::DefinirEtat(const String& nomService, TEtatService etat) {
  TEnregistrement e;
  if (!Lire(nomService, e)) return false;
  e.entree.Etat = etat;
  return Ecrire(e);
}

// --- running a command

TResultatCommande ExecuterCommande(const std::vector<std::string>& arguments) {
  TResultatCommande resultat;
  if (arguments.empty()) return resultat;
  int tube[2];
  // O_CLOEXEC keeps both ends from leaking into the child; the copy that dup2 puts on its standard
  // output does not carry the flag and stays open.
  if (::pipe2(tube, O_CLOEXEC) != 0) return resultat;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], STDOUT_FILENO);
  // With /dev/null as input, a command that asks a question meets end of file instead of waiting
  // for an answer.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The program's signals stay blocked for its loop; the child starts with none.
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t aucun;
  sigemptyset(&aucun);
  posix_spawnattr_setsigmask(&attributs, &aucun);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK);
  // The pointers refer to the strings of arguments, which must stay unchanged until the spawn is
  // done; the final null ends the list.
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The program is searched in PATH, and the error number is the return value, not errno.
  const int erreur = ::posix_spawnp(&pid, argv[0], &actions, &attributs, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  ::close(tube[1]);
  if (erreur != 0) {
    ::close(tube[0]);
    return resultat;
  }
  char tampon[4096];
  // Reads until end of file, which comes only when no write end is left open. That is why the
  // parent closes its own copy first: otherwise this loop would never finish.
  for (;;) {
    const ssize_t n = ::read(tube[0], tampon, sizeof tampon);
    // Beyond the limit the data is still read but dropped, so a talkative child does not block on
    // a full pipe. The test comes before the append, so the text can pass 1 MiB by less than one
    // buffer.
    if (n > 0) {
      // A manager's answer is a few lines: more is not read into memory.
      if (resultat.Sortie.size() < (1u << 20)) resultat.Sortie.append(tampon, std::size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(tube[0]);
  int statut = 0;
  // Waiting also reaps the child, which would otherwise remain as a zombie. A signal that
  // interrupts the wait just starts it again.
  while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit code and gives -1, which Gerer counts as failure.
  resultat.Code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  return resultat;
}

// --- the unit

// A unit's text value: "%" written "%%", since the manager reads specifiers
// in it.
static std::string ValeurEchappee(const std::string& texte) {
  std::string valeur;
  for (char c : texte) {
    if (c == '%') valeur += '%';
    valeur += c;
  }
  return valeur;
}

// Undoes ValeurEchappee: "50%" is stored as "50%%" and comes back as "50%".
static std::string ValeurLue(const std::string& texte) {
  std::string valeur;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    valeur += texte[i];
    if (texte[i] == '%' && i + 1 < texte.size() && texte[i + 1] == '%') ++i;
  }
  return valeur;
}

// Quotes one argument for ExecStart, where backslash and quote need a backslash and where '%' and
// '$' are doubled, or the manager would expand them. For example a"b$ becomes "a\"b$$".
// LigneCommandeUnite reverses this.
std::string ArgumentUnite(const std::string& argument) {
  std::string texte = "\"";
  for (char c : argument) {
    if (c == '\\' || c == '"')
      texte += '\\';
    else if (c == '%' || c == '$')
      texte += c;
    texte += c;
  }
  return texte + "\"";
}

std::string TexteUnite(const TDefinitionService& d, const TReglagesSystemd& reglages) {
  const std::string nom = d.NomService;
  // The folder the manager makes for the service's own state (under
  // /var/lib), owned by the service's account: the two hives, the security
  // rules and the recordings live there, so that nothing of the service is
  // shared with a desktop run. (A configuration folder would stay root's,
  // unreadable to the account, and the hive is opened for writing.)
  const std::string dossier = "vr-serveur/" + nom;
  // The unit is UTF-8 while the program's strings are Windows-1252, so each text is converted
  // before it is escaped.
  std::string ligne = ArgumentUnite(Cp1252VersUtf8(d.Programme));
  for (const String& argument : d.Arguments) ligne += " " + ArgumentUnite(Cp1252VersUtf8(argument));
  ligne += " -svc";
  std::string t;
  t += "[Unit]\n";
  // The unit's Description holds the display name, which Enumerer reads back. The longer
  // description goes under an X- key, which systemd ignores and DefinirDescription rewrites.
  t += "Description=" + ValeurEchappee(Cp1252VersUtf8(d.NomAffiche)) + "\n";
  t += "X-Sorvane-Description=" + ValeurEchappee(Cp1252VersUtf8(d.Description)) + "\n";
  t += "After=network-online.target\nWants=network-online.target\n\n";
  t += "[Service]\n";
  // With Type=notify the service counts as started only once its main process has reported that it
  // is ready; until then its state is "activating".
  t += "Type=notify\nNotifyAccess=main\n";
  t += "ExecStart=" + ligne + "\n";
  t += "User=" + Cp1252VersUtf8(d.Utilisateur) + "\n";
  t += "StateDirectory=" + dossier + "\n";
  t += "StateDirectoryMode=0700\n";
  // The '%' of %S stays single on purpose: the manager replaces it with the root of the state
  // folders, so these paths name the folder made by StateDirectory. CheminReglages must lead to
  // the same place.
  t += "Environment=VR_REGISTRE_MACHINE=%S/" + dossier + "\n";
  t += "Environment=VR_REGISTRE_UTILISATEUR=%S/" + dossier + "\n";
  t += "WorkingDirectory=%S/" + dossier + "\n";
  // The path must be the one CheminIdentifiants gives, where Installer has written the file. The
  // manager reads it and hands it over, so the service's account needs no access to the folder.
  if (!d.Identifiants.empty())
    t += std::string("LoadCredential=") + kNomIdentifiants + ":" +
         Cp1252VersUtf8(reglages.DossierIdentifiants + "/" + d.NomService) + "\n";
  t += "TimeoutStopSec=" + std::to_string(reglages.DelaiArretSecondes) + "\n";
  t += "Restart=on-failure\n\n";
  t += "[Install]\nWantedBy=multi-user.target\n";
  return t;
}

// --- TGestionnaireSystemd

TGestionnaireSystemd::TGestionnaireSystemd(TReglagesSystemd reglages, TExecuteurCommande executeur)
    : reglages_(std::move(reglages)), executeur_(std::move(executeur)) {}

String TGestionnaireSystemd::CheminUnite(const String& nomService) const {
  return reglages_.DossierUnites + "/" + nomService + ".service";
}

String TGestionnaireSystemd::CheminIdentifiants(const String& nomService) const {
  return reglages_.DossierIdentifiants + "/" + nomService;
}

// Puts the configured command before the arguments and reduces the result to success or failure;
// the output is dropped.
bool TGestionnaireSystemd::Gerer(const std::vector<std::string>& arguments) {
  std::vector<std::string> ligne{Cp1252VersUtf8(reglages_.Commande)};
  ligne.insert(ligne.end(), arguments.begin(), arguments.end());
  return executeur_(ligne).Code == 0;
}

// Both are needed: a folder to write units in and a manager command that runs and exits with 0.
bool TGestionnaireSystemd::Disponible() {
  std::error_code e;
  return fs::is_directory(reglages_.DossierUnites, e) && Gerer({"--version"});
}

// Everything is checked before the first write. Credentials and settings are then written ahead of
// the unit, so they are in place when the manager learns of it. The service is enabled for the
// next boot but not started here.
bool TGestionnaireSystemd::Installer(const TDefinitionService& d) {
  if (!NomServiceAdmis(d.NomService) || d.Programme.empty() || d.Programme[0] != '/') return false;
  // The service never runs as root: a dedicated unprivileged account.
  if (d.Utilisateur.empty() || d.Utilisateur == "root" || d.Utilisateur == "0" || !TexteSansControle(d.Utilisateur) ||
      d.Utilisateur.find(' ') != String::npos)
    return false;
  if (!TexteSansControle(d.NomAffiche) || !TexteSansControle(d.Description) || !TexteSansControle(d.Programme) ||
      !std::all_of(d.Arguments.begin(), d.Arguments.end(), TexteSansControle))
    return false;
  // A name is installed once: deleted first, never replaced in passing.
  std::error_code erreur;
  if (fs::exists(CheminUnite(d.NomService), erreur)) return false;
  if (!d.Identifiants.empty()) {
    std::error_code e;
    // The folder is created with permissions that depend on the umask, so its mode is set
    // explicitly afterwards.
    fs::create_directories(reglages_.DossierIdentifiants, e);
    ::chmod(reglages_.DossierIdentifiants.c_str(), 0700);
    if (!EcrireFichier(CheminIdentifiants(d.NomService), d.Identifiants, 0600)) return false;
  }
  if (!d.Reglages.empty()) {
    // The service starts with the settings of the program that registered
    // it (the controller's place, the search...), as they stand now.
    const std::optional<std::string> reglages = LireFichier(d.Reglages);
    const String cible = CheminReglages(d.NomService);
    std::error_code e;
    fs::create_directories(cible.substr(0, cible.rfind('/')), e);
    // Settings that cannot be read are skipped and the installation goes on; settings that were
    // read but cannot be written stop it.
    if (reglages && !EcrireFichier(cible, *reglages, 0600)) return false;
  }
  if (!EcrireFichier(CheminUnite(d.NomService), TexteUnite(d, reglages_), 0644)) return false;
  // The reload comes first so that the manager knows the new unit when it is asked to enable it.
  return Gerer({"daemon-reload"}) && Gerer({"enable", d.NomService + ".service"});
}

// Has to match the folder named in TexteUnite, "vr-serveur/" and the service name under the state
// root: for "vr1", <DossierEtat>/vr-serveur/vr1/machine.reg.
String TGestionnaireSystemd::CheminReglages(const String& nomService) const {
  return reglages_.DossierEtat + "/vr-serveur/" + nomService + "/machine.reg";
}

bool TGestionnaireSystemd::Supprimer(const String& nomService) {
  if (!NomServiceAdmis(nomService)) return false;
  std::error_code e;
  if (!fs::exists(CheminUnite(nomService), e)) return false;
  // A unit that still runs stays until it stops, as the manager keeps it.
  Gerer({"disable", nomService + ".service"});
  // Only the removal of the unit file decides the result. The unit is disabled while its file
  // still exists, and the reload comes last so that the manager sees it gone.
  const bool supprime = fs::remove(CheminUnite(nomService), e);
  fs::remove(CheminIdentifiants(nomService), e);
  Gerer({"daemon-reload"});
  return supprime;
}

TEtatService TGestionnaireSystemd::Etat(const String& nomService) {
  if (!NomServiceAdmis(nomService)) return TEtatService::Absent;
  std::error_code e;
  // Without this test an unknown name would look stopped, since systemctl show answers "inactive"
  // with exit code 0 for a unit it does not know.
  if (!fs::exists(CheminUnite(nomService), e)) return TEtatService::Absent;
  const TResultatCommande r = executeur_(
      {Cp1252VersUtf8(reglages_.Commande), "show", "--property=ActiveState", "--value", nomService + ".service"});
  return r.Code == 0 ? EtatActif(r.Sortie) : TEtatService::Absent;
}

// Lists each service unit in the folder, whoever wrote it; ListerServices does the filtering.
// Every entry costs one run of the command, through Etat.
std::vector<TEntreeService> TGestionnaireSystemd::Enumerer() {
  std::vector<TEntreeService> entrees;
  std::error_code erreur;
  for (const auto& f : fs::directory_iterator(reglages_.DossierUnites, erreur)) {
    const std::string nom = f.path().filename().string();
    // 8 is the length of ".service": "vr1.service" has 11 characters, which leaves 3 for the name.
    // A file named just ".service" is passed over.
    if (nom.size() <= 8 || nom.compare(nom.size() - 8, 8, ".service") != 0 || !f.is_regular_file(erreur)) continue;
    const auto texte = LireFichier(f.path().string());
    if (!texte) continue;
    TEntreeService entree;
    entree.NomService = nom.substr(0, nom.size() - 8);
    entree.NomAffiche = Utf8VersCp1252(ValeurLue(ValeurUnite(*texte, "Description").value_or("")));
    entree.LigneCommande = Utf8VersCp1252(LigneCommandeUnite(ValeurUnite(*texte, "ExecStart").value_or("")));
    // A unit whose name NomServiceAdmis refuses is still listed, but with the state Absent.
    entree.Etat = Etat(entree.NomService);
    entrees.push_back(std::move(entree));
  }
  std::sort(entrees.begin(), entrees.end(),
            [](const TEntreeService& a, const TEntreeService& b) { return a.NomService < b.NomService; });
  return entrees;
}

// Replaces one line and copies the others as they are. A unit without that line is not one of
// TexteUnite's: the call then fails and nothing is written.
bool TGestionnaireSystemd::DefinirDescription(const String& nomService, const String& texte) {
  if (!NomServiceAdmis(nomService) || !TexteSansControle(texte)) return false;
  auto unite = LireFichier(CheminUnite(nomService));
  if (!unite) return false;
  std::istringstream lignes(*unite);
  std::string ligne, nouveau;
  bool remplace = false;
  while (std::getline(lignes, ligne)) {
    if (ligne.rfind("X-Sorvane-Description=", 0) == 0) {
      ligne = "X-Sorvane-Description=" + ValeurEchappee(Cp1252VersUtf8(texte));
      remplace = true;
    }
    nouveau += ligne + "\n";
  }
  return remplace && EcrireFichier(CheminUnite(nomService), nouveau, 0644) && Gerer({"daemon-reload"});
}

// --- the back end in place

void DefinirGestionnaireServices(IGestionnaireServices* gestionnaire) {
  // Null brings back the default back end. The cached answer is dropped because it belonged to the
  // previous one.
  g_gestionnaire = gestionnaire;
  g_disponible.reset();
}

IGestionnaireServices& GestionnaireServices() {
  if (g_gestionnaire) return *g_gestionnaire;
  if (!g_systeme) {
    // A folder of records named in the environment takes precedence, and the systemd variables are
    // then not read. The environment is consulted only when the default is built, so later changes
    // need ViderCache.
    if (const char* dossier = Variable("VR_SERVICES_DOSSIER")) {
      g_systeme = std::make_unique<TGestionnaireDossier>(dossier);
    } else {
      TReglagesSystemd reglages;
      if (const char* v = Variable("VR_SERVICES_DOSSIER_UNITES")) reglages.DossierUnites = v;
      if (const char* v = Variable("VR_SERVICES_DOSSIER_IDENTIFIANTS")) reglages.DossierIdentifiants = v;
      if (const char* v = Variable("VR_SERVICES_DOSSIER_ETAT")) reglages.DossierEtat = v;
      if (const char* v = Variable("VR_SERVICES_COMMANDE")) reglages.Commande = v;
      g_systeme = std::make_unique<TGestionnaireSystemd>(reglages);
    }
  }
  return *g_systeme;
}

// --- TServiceControlManager

std::uint32_t TServiceControlManager::AttenteApresSuppressionMs = 1000;

bool TServiceControlManager::Disponible() {
  if (!g_disponible) g_disponible = GestionnaireServices().Disponible();
  return *g_disponible;
}

// Destroys the default back end, so a reference obtained earlier from GestionnaireServices() must
// not be used afterwards. One set by DefinirGestionnaireServices stays in place.
void TServiceControlManager::ViderCache() {
  g_disponible.reset();
  // The environment may name another manager since the last use.
  g_systeme.reset();
}

bool TServiceControlManager::Installer(const TDefinitionService& definition) {
  return Disponible() && GestionnaireServices().Installer(definition);
}

bool TServiceControlManager::Supprimer(const String& nomService) {
  return Disponible() && GestionnaireServices().Supprimer(nomService);
}

TEtatService TServiceControlManager::Etat(const String& nomService) {
  return Disponible() ? GestionnaireServices().Etat(nomService) : TEtatService::Absent;
}

// Appends to both lists in step, so noms[i] and nomsAffiches[i] describe the same service; they
// are not cleared first. An empty programme or fragment does not filter. The result is true only
// if something was added.
bool TServiceControlManager::ListerServices(std::vector<String>& noms, std::vector<String>& nomsAffiches,
                                            const String& programme, const String& fragment) {
  if (!Disponible()) return false;
  bool trouve = false;
  for (const TEntreeService& e : GestionnaireServices().Enumerer()) {
    // The fixed prefix of the display name tells the program's own services from the other units
    // in the folder.
    if (e.NomAffiche.rfind("Sorvane -", 0) != 0) continue;
    if (!fragment.empty() && e.NomAffiche.find(fragment) == String::npos) continue;
    // The path is accepted bare or in quotes, without regard to case; the fragment above is
    // compared with case.
    if (!programme.empty() && !CommenceParSansCasse(e.LigneCommande, programme) &&
        !CommenceParSansCasse(e.LigneCommande, "\"" + programme + "\""))
      continue;
    noms.push_back(e.NomService);
    nomsAffiches.push_back(e.NomAffiche);
    trouve = true;
  }
  return trouve;
}

// Takes the fragment first, while ListerServices takes the program first. Both are strings, so the
// compiler would not notice a swap.
bool TServiceControlManager::ServiceExiste(const String& fragment, const String& programme) {
  std::vector<String> noms, affiches;
  return ListerServices(noms, affiches, programme, fragment);
}

bool TServiceControlManager::SupprimerServicesNommes(const String& fragment,
                                                     const std::function<void(const String&)>& afficher) {
  if (!Disponible()) return false;
  std::vector<String> noms, affiches;
  if (!ListerServices(noms, affiches, String(), fragment)) return false;
  String message;
  for (std::size_t i = 0; i < noms.size(); ++i) {
    // The outcome is judged by the state read after the pause, not by this call's result.
    GestionnaireServices().Supprimer(noms[i]);
    // The pause is per service and blocks the calling thread: three services at 1000 ms take at
    // least three seconds. Zero skips it.
    if (AttenteApresSuppressionMs) std::this_thread::sleep_for(std::chrono::milliseconds(AttenteApresSuppressionMs));
    if (i > 0) message += "\n";
    message += TexteEtatApresSuppression(GestionnaireServices().Etat(noms[i]), affiches[i]);
  }
  if (afficher) afficher(message);
  return false;
}

bool TServiceControlManager::DefinirDescription(const String& nomService, const String& texte) {
  return Disponible() && GestionnaireServices().DefinirDescription(nomService, texte);
}

// Worded for the moment after a deletion: Absent means the name is gone, and the other states tell
// what the service is still doing. The last return serves a value outside the enumerators.
String TexteEtatApresSuppression(TEtatService etat, const String& nom) {
  const String service = "Le service "_cp + nom;
  switch (etat) {
    case TEtatService::Absent:
      return service + " a été supprimé, il n'est plus enregistré comme service Windows ..."_cp;
    case TEtatService::Arrete:
      return service +
             " est arrêté, vous devez fermer le gestionnaire des services Windows et recommencer l'opération ou redémarrer Windows."_cp;
    case TEtatService::DemarrageEnCours:
      return service + " est en cours de démarrage ..."_cp;
    case TEtatService::ArretEnCours:
      return service + " est en cours d'arrêt ..."_cp;
    case TEtatService::Lance:
      return service + " est lancé ..."_cp;
    case TEtatService::RepriseEnCours:
      return service + " est en cours de redémarrage ..."_cp;
    case TEtatService::PauseEnCours:
      return service + " va être suspendu ..."_cp;
    case TEtatService::Suspendu:
      return service + " est suspendu ..."_cp;
  }
  return service;
}

}  // namespace services
