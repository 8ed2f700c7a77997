/*
 * Resolves, joins and takes apart paths as text, works on folders and files through the system's
 * calls, and writes desktop shortcuts. Paths stay 1252 text while they are handled and become
 * UTF-8 on their way to the system. Joins end in the resolver, which takes the current folder for
 * a relative path, and the shortcut writer uses the join that checks the result stays under its
 * folder. The one state kept between calls is the replaceable removal routine.
 */
#include "kernel/system/Fichiers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "kernel/system/AccesRegistre.h"
#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Flux.h"

namespace {

String Os(const String& chemin) { return Cp1252VersUtf8(chemin); }

// A current folder that cannot be read, for instance because it was deleted, counts as the root,
// so a relative name still gets a full path.
String RepertoireCourant() {
  char tampon[PATH_MAX];
  return ::getcwd(tampon, sizeof tampon) ? Utf8VersCp1252(tampon) : String("/");
}

}  // namespace

// ---------------------------------------------------------------------------
String TPath::Developper(const String& chemin) {
  // With /a/b as current folder, "../c/./d/" becomes "/a/b/../c/./d/" and comes out as "/a/c/d/";
  // an empty path gives "/a/b/". The text always holds at least one character, which back() below
  // needs.
  String complet = !chemin.empty() && chemin[0] == Delimiteur ? chemin : RepertoireCourant() + Delimiteur + chemin;
  std::vector<String> parties;
  std::size_t i = 0;
  while (i <= complet.size()) {
    auto j = complet.find(Delimiteur, i);
    if (j == String::npos) j = complet.size();
    const String partie = complet.substr(i, j - i);
    if (partie == "..") {
      // At the root there is nothing to remove: "/../a" gives "/a".
      if (!parties.empty()) parties.pop_back();
    } else if (!partie.empty() && partie != ".") {
      parties.push_back(partie);
    }
    i = j + 1;
  }
  String r;
  for (const auto& p : parties) r += Delimiteur + p;
  if (r.empty()) return String(1, Delimiteur);
  if (complet.back() == Delimiteur) r += Delimiteur;
  return r;
}

String TPath::Combiner(const String& dossier, const String& nom) {
  if (dossier.empty()) return Developper(nom);
  return Developper(dossier.back() == Delimiteur ? dossier + nom : dossier + Delimiteur + nom);
}

bool TPath::CombinerDansDossier(const String& dossier, const String& nom, String& resultat) {
  resultat.clear();
  // A NUL would end the C string handed to the system early, so the path used would differ from
  // the one compared here.
  if (nom.empty() || nom[0] == Delimiteur || nom.find('\0') != String::npos) return false;
  String base = Developper(dossier);
  if (base.back() != Delimiteur) base += Delimiteur;
  const String joint = Combiner(base, nom);
  // The closing delimiter of the base makes this compare whole folder names: under "/srv",
  // "../srv2/x" resolves to "/srv2/x", which does not start with "/srv/". The size test refuses
  // names that lead back to the folder itself, such as "."; "a/../b" passes as "/srv/b".
  if (joint.size() <= base.size() || joint.compare(0, base.size(), base) != 0) return false;
  resultat = joint;
  return true;
}

bool TPath::Existe(const String& chemin) {
  struct stat st {};
  return !chemin.empty() && ::stat(Os(chemin).c_str(), &st) == 0;
}

// With HOME=/home/u and A unset, "%A%HOME%" first copies "%A", then restarts on the second sign
// and gives "%A/home/u". A sign without a partner is copied with the rest of the text. Signs
// inside a value are not expanded in turn.
String TPath::DevelopperVariables(const String& texte) {
  String r;
  std::size_t i = 0;
  while (i < texte.size()) {
    const auto debut = texte.find('%', i);
    const auto fin = debut == String::npos ? String::npos : texte.find('%', debut + 1);
    if (fin == String::npos) {
      r += texte.substr(i);
      break;
    }
    r += texte.substr(i, debut - i);
    const String nom = texte.substr(debut + 1, fin - debut - 1);
    const char* valeur = nom.empty() ? nullptr : std::getenv(Os(nom).c_str());
    if (valeur) {
      r += Utf8VersCp1252(valeur);
      i = fin + 1;
    } else {
      // An unknown name stays as written; its closing sign may open the next one.
      r += texte.substr(debut, fin - debut);
      i = fin;
    }
  }
  while (!r.empty() && r.back() == '\0') r.pop_back();
  return r;
}

String TPath::Dossier(const String& chemin) {
  const auto barre = chemin.rfind(Delimiteur);
  return barre == String::npos ? String() : chemin.substr(0, barre + 1);
}

String TPath::NomFichier(const String& chemin) {
  const auto barre = chemin.rfind(Delimiteur);
  return barre == String::npos ? chemin : chemin.substr(barre + 1);
}

// Only the file name is searched, so "/a.b/c" has no extension, while ".profile" is all extension.
String TPath::Extension(const String& chemin) {
  const String nom = NomFichier(chemin);
  const auto point = nom.rfind('.');
  return point == String::npos ? String() : nom.substr(point);
}

// ---------------------------------------------------------------------------
bool TDirectory::Existe(const String& dossier) {
  struct stat st {};
  return !dossier.empty() && ::stat(Os(dossier).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TDirectory::Creer(const String& dossier) {
  if (dossier.empty()) return false;
  const String complet = Os(TPath::Developper(dossier));
  // Creates each prefix in turn, "/a" then "/a/b"; starting at 1 skips the root. Failures of mkdir
  // are ignored because a parent already there also fails, and the test below gives the answer.
  // Searching byte by byte works in UTF-8, where no multi-byte character contains a slash.
  for (std::size_t i = 1; i <= complet.size(); ++i) {
    if (i == complet.size() || complet[i] == '/') ::mkdir(complet.substr(0, i).c_str(), 0777);
  }
  return TPath::Existe(dossier);
}

// ---------------------------------------------------------------------------
namespace {
TFile::TypeSupprimerNom g_supprimer = &::unlink;
}

// Null puts unlink back, so Supprimer always has a routine to call.
void TFile::DefinirSuppression(TypeSupprimerNom suppression) { g_supprimer = suppression ? suppression : &::unlink; }

bool TFile::Supprimer(const String& chemin) { return g_supprimer(Os(chemin).c_str()) == 0; }

bool TFile::Existe(const String& chemin) { return FileExists(chemin); }

std::int64_t TFile::Taille(const String& chemin) {
  TFileStream flux(chemin, fmOpenRead | fmShareDenyNone);
  return flux.Size();
}

String TFile::CheminComplet(const String& nom) {
  // A name with a delimiter comes back as written, even a relative one such as "sub/a".
  return nom.find(TPath::Delimiteur) != String::npos ? nom : TPath::Developper(nom);
}

void TFile::NomAvecSuffixe(const String& suffixe, String& nom) {
  if (Trim(suffixe).empty()) return;
  const String dossier = TPath::Dossier(nom);
  const String fichier = TPath::NomFichier(nom);
  const String extension = TPath::Extension(fichier);
  const String resultat = fichier.substr(0, fichier.size() - extension.size()) + suffixe + extension;
  nom = dossier.empty() ? TPath::Developper(resultat) : dossier + resultat;
}

void TFile::NomAncien(String& nom) { NomAvecSuffixe("_ancien", nom); }

void TFile::NomVersion(const TypeVersion& version, String& nom) {
  NomAvecSuffixe("_V_" + IntToStr(version.Partie1) + "_" + IntToStr(version.Partie2) + "_" +
                     IntToStr(version.Partie3),
                 nom);
}

bool TFile::Copier(const String& source, const String& cible, bool ecraser) {
  const int entree = ::open(Os(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (entree < 0) return false;
  struct stat st {};
  // fstat asks about the open descriptor, so type and permissions belong to the very file being
  // read even if its name is reused meanwhile. Testing the target here avoids a needless copy.
  if (::fstat(entree, &st) != 0 || !S_ISREG(st.st_mode) || (!ecraser && ::access(Os(cible).c_str(), F_OK) == 0)) {
    ::close(entree);
    return false;
  }
  // A copy that stops half-way leaves no trace: the save removes its temporary file.
  fichiers::TEnregistrementAtomique copie(cible, st.st_mode & 07777);
  const bool lu = copie.EcrireDepuis(entree) || copie.Echoue();
  ::close(entree);
  // Without `ecraser`, a target that appeared meanwhile is kept.
  return lu && copie.Valider(ecraser);
}

// ---------------------------------------------------------------------------
namespace {

const char kCleExplorateur[] = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kCleGroupes[] = "Software\\MicroSoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups";

// A variable set to nothing counts as unset; HOME=/home/u with "/.local/share" then gives
// "/home/u/.local/share", and a missing HOME gives an empty text.
String DossierUtilisateur(const char* variable, const String& sousHome) {
  if (const char* v = std::getenv(variable); v && *v) return Utf8VersCp1252(v);
  const char* home = std::getenv("HOME");
  return home && *home ? Utf8VersCp1252(home) + sousHome : String();
}

// The folder of a location: the user hive's value when set, else the
// desktop's own folder for the desktop and the start menu.
String DossierEmplacement(std::int32_t emplacement) {
  const char* nom = nullptr;
  const char* cle = kCleExplorateur;
  switch (emplacement) {
    case 0: nom = "Desktop"; break;
    case 1: nom = "Quick Launch"; cle = kCleGroupes; break;
    case 2: nom = "SendTo"; break;
    case 3: nom = "Start Menu"; break;
    default: return String();
  }
  String erreur;
  // A failed read and an empty value are treated alike. Quick launch and send-to have no other
  // source, so their result is then empty.
  if (auto v = AccesRegistre::LireChaine(registre::TRuche::Utilisateur, cle, nom, 16384, erreur); v && !v->empty())
    return *v;
  if (emplacement == 0) return DossierUtilisateur("XDG_DESKTOP_DIR", "/Desktop");
  if (emplacement == 3) {
    const String donnees = DossierUtilisateur("XDG_DATA_HOME", "/.local/share");
    return donnees.empty() ? String() : donnees + "/applications";
  }
  return String();
}

// A field of a desktop entry stays on its line.
String Champ(const String& t) {
  String r;
  // A line break inside a value would start a new key: with the break replaced, "a", newline,
  // "Exec=b" becomes "a Exec=b".
  for (char c : t) r += (c == '\n' || c == '\r') ? ' ' : c;
  return Cp1252VersUtf8(r);
}

// The target quoted as the desktop entry's Exec key wants it; field codes escaped.
String Commande(const String& cible, const String& arguments) {
  // The target /opt/a$b%c is written as "/opt/a\\$b%%c": the string level leaves one backslash,
  // which the quoting level then removes. The arguments stay unquoted, so their spaces keep
  // separating them.
  String r = "\"";
  for (char c : cible) {
    // The quoting level escapes with a backslash, which the string level doubles.
    if (c == '\\') {
      r += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') r += "\\\\";
    if (c == '%') r += '%';
    r += c;
  }
  r += '"';
  if (!arguments.empty()) {
    r += ' ';
    for (char c : arguments) {
      if (c == '%') r += '%';
      r += c;
    }
  }
  return Champ(r);
}

}  // namespace

std::int32_t CreerRaccourci(const String& nom, const String& cible, const String& arguments,
                            const String& fichierIcone, const String& description,
                            const String& dossierTravail, std::int32_t emplacement, const String& sousDossier) {
  const String contenu = "[Desktop Entry]\nType=Application\nName=" + Champ(TPath::NomFichier(nom)) +
                         "\nComment=" + Champ(description) + "\nExec=" + Commande(cible, arguments) +
                         "\nIcon=" + Champ(fichierIcone) + "\nPath=" + Champ(dossierTravail) + "\n";
  // A folder part in nom is dropped; a sub-folder comes from sousDossier, and one that leads
  // outside the location gives 1 below.
  const String fichier = TPath::NomFichier(nom) + ".desktop";
  const String dossier = DossierEmplacement(emplacement);
  if (dossier.empty()) return 0;
  String chemin;
  const String relatif = sousDossier.empty() ? fichier : sousDossier + TPath::Delimiteur + fichier;
  if (!TPath::CombinerDansDossier(dossier, relatif, chemin)) return 1;
  if (TPath::Existe(chemin)) return 2;
  // O_EXCL makes the open fail if the file appeared after the test above, so an existing entry is
  // never overwritten.
  const int fd = ::open(Os(chemin).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd >= 0) {
    // As with the shell's link, the outcome of the save is not checked.
    [[maybe_unused]] auto n = ::write(fd, contenu.data(), contenu.size());
    ::close(fd);
  }
  return 0;
}
