/*
 * Keeps each hive as one text file, read whole, changed in memory and written back whole. The key
 * and value operations all go through Operer, which finds the file, checks the rights, takes the
 * lock, parses the file and hands the map to a lambda. The lambda answers success and raises a
 * flag when it changed something; only then is the file saved. Nothing is cached between calls, so
 * each one sees what other processes last saved.
 */
#include "platform/registry/Magasin.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/files/AccesFichiers.h"

namespace registre {

namespace {

constexpr const char* kEntete = "VR-REGISTRE 1";

struct TCle {
  String Chemin;  // as first written
  std::map<String, std::pair<String, TValeur>> Valeurs;  // by upper-case name
};

// Keys by upper-case normalised path.
using TContenu = std::map<String, TCle>;

// Drops empty segments, so that "\A\\B\" and "A\B" give the same key. A path of separators alone
// gives the empty string.
String Normaliser(const String& chemin) {
  String r;
  std::size_t i = 0;
  while (i < chemin.size()) {
    auto j = chemin.find('\\', i);
    if (j == String::npos) j = chemin.size();
    if (j > i) {
      if (!r.empty()) r += '\\';
      r += chemin.substr(i, j - i);
    }
    // After the last segment j is the size, so i passes it and the loop ends.
    i = j + 1;
  }
  return r;
}

// "-" stands for an empty string because the reader splits lines on blanks: an empty field would
// vanish and shift the following ones.
String Hexa(std::string_view octets) {
  static const char chiffres[] = "0123456789ABCDEF";
  String r;
  for (char c : octets) {
    // The cast comes before the shift: where char is signed, byte E9 would otherwise give a
    // negative index.
    r += chiffres[std::uint8_t(c) >> 4];
    r += chiffres[std::uint8_t(c) & 15];
  }
  return r.empty() ? String("-") : r;
}

// Accepts just what Hexa writes: lower-case digits or an odd length are refused. On False, sortie
// may hold the bytes decoded so far.
bool DepuisHexa(const String& t, String& sortie) {
  sortie.clear();
  if (t == "-") return true;
  if (t.size() % 2 != 0) return false;
  auto v = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 0; i < t.size(); i += 2) {
    int h = v(t[i]), l = v(t[i + 1]);
    if (h < 0 || l < 0) return false;
    sortie += char(h * 16 + l);
  }
  return true;
}

// A variable set to an empty string counts as unset, and the next choice is tried.
String Dossier(TRuche ruche) {
  const char* variable = ruche == TRuche::Machine ? "VR_REGISTRE_MACHINE" : "VR_REGISTRE_UTILISATEUR";
  if (const char* v = std::getenv(variable); v && *v) return v;
  if (ruche == TRuche::Machine) return "/etc/vr-serveur";
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return String(xdg) + "/vr-serveur";
  const char* home = std::getenv("HOME");
  return String(home ? home : "") + "/.config/vr-serveur";
}

bool CreerDossiers(const String& dossier) {
  String partiel;
  for (std::size_t i = 0; i <= dossier.size(); ++i) {
    // For "/a/b", makes "/a" then "/a/b". The leading slash is skipped, as its prefix is empty and
    // mkdir would fail on it.
    if (i == dossier.size() || (dossier[i] == '/' && i > 0)) {
      partiel = dossier.substr(0, i);
      if (::mkdir(partiel.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// Holds the hive's lock for the duration of one operation, so that two
// processes never lose each other's changes.
class TVerrou {
 public:
  explicit TVerrou(const String& fichier) {
    // The lock is on a neighbouring file, since an atomic save may put a new file in the hive's
    // place, leaving a lock on the old one. O_CLOEXEC keeps a launched program from inheriting the
    // descriptor and prolonging the lock.
    fd_ = ::open((fichier + ".verrou").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~TVerrou() {
    if (fd_ >= 0) ::close(fd_);
  }
  TVerrou(const TVerrou&) = delete;
  TVerrou& operator=(const TVerrou&) = delete;

 private:
  int fd_ = -1;
};

// Full rights: the file, or its folder before it exists, must be writable.
bool AccesComplet(const String& fichier) {
  if (::access(fichier.c_str(), F_OK) == 0) return ::access(fichier.c_str(), R_OK | W_OK) == 0;
  const auto barre = fichier.rfind('/');
  const String dossier = barre == String::npos ? String(".") : fichier.substr(0, barre);
  // Creating an entry in a folder takes both the write and the search right.
  return ::access(dossier.c_str(), W_OK | X_OK) == 0;
}

// A file that does not parse is refused whole rather than read as empty, so
// that the next write cannot wipe it.
bool Charger(const String& fichier, TContenu& contenu) {
  contenu.clear();
  FILE* f = std::fopen(fichier.c_str(), "rb");
  // A missing file is an empty hive, which lets the first CreerCle start one; any other failure to
  // open refuses.
  if (!f) return errno == ENOENT;
  String texte;
  char tampon[4096];
  std::size_t n;
  while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) texte.append(tampon, n);
  std::fclose(f);
  std::istringstream lignes(texte);
  String ligne;
  if (!std::getline(lignes, ligne) || ligne != kEntete) return false;
  while (std::getline(lignes, ligne)) {
    if (ligne.empty()) continue;
    std::istringstream champs(ligne);
    String genre, chemin, nom, octets;
    std::uint32_t type = 0;
    champs >> genre;
    String h;
    if (!(champs >> h) || !DepuisHexa(h, chemin)) return false;
    // Stored as every operation looks it up: a path written with extra
    // separators would otherwise be a key nothing can reach.
    chemin = Normaliser(chemin);
    const String cleMaj = UpperCaseAscii(chemin);
    // A value line also brings its key into being, even with no "C" line before it; the first
    // spelling met is kept.
    auto& cle = contenu[cleMaj];
    if (cle.Chemin.empty()) cle.Chemin = chemin;
    if (genre == "C") continue;
    if (genre != "V") return false;
    if (!(champs >> h) || !DepuisHexa(h, nom) || !(champs >> type) || !(champs >> h) || !DepuisHexa(h, octets))
      return false;
    TValeur v;
    // The number is not checked against the named types; the enum's fixed 32-bit base keeps it
    // intact for Sauver to write back.
    v.Type = TTypeValeur(type);
    v.Octets.assign(octets.begin(), octets.end());
    // When two lines name the same value, case ignored, the later one wins.
    cle.Valeurs[UpperCaseAscii(nom)] = {nom, std::move(v)};
  }
  return true;
}

// The file is named in 1252 text, as the save takes it.
bool Sauver(const String& fichier, const TContenu& contenu) {
  std::ostringstream s;
  s << kEntete << '\n';
  for (const auto& [_, cle] : contenu) {
    // Each key gets its own line, so that one without values survives a reload.
    s << "C " << Hexa(cle.Chemin) << '\n';
    for (const auto& [__, nv] : cle.Valeurs) {
      const auto& [nom, v] = nv;
      s << "V " << Hexa(cle.Chemin) << ' ' << Hexa(nom) << ' ' << std::uint32_t(v.Type) << ' '
        << Hexa(std::string_view(reinterpret_cast<const char*>(v.Octets.data()), v.Octets.size())) << '\n';
    }
  }
  // Readable by its owner alone: the hive holds coded secrets.
  return fichiers::EnregistrerAtomiquement(fichier, s.str(), 0600);
}

// Runs one operation on a loaded hive; the hive is saved when the operation
// says it changed it.
template <class F>
bool Operer(TRuche ruche, bool creerDossier, F&& operation) {
  // Two forms of one name: nom in 1252 for the save, fichier in UTF-8 for the system calls.
  const String nom = FichierRuche(ruche);
  const String fichier = Cp1252VersUtf8(nom);
  if (creerDossier) {
    const auto barre = fichier.rfind('/');
    if (barre != String::npos && !CreerDossiers(fichier.substr(0, barre))) return false;
  }
  // With neither file nor folder this fails, so reading a hive that was never created ends here.
  if (!AccesComplet(fichier)) return false;
  // Held from before the load until after the save, so that no other process's change can slip in
  // between and be overwritten.
  TVerrou verrou(fichier);
  TContenu contenu;
  if (!Charger(fichier, contenu)) return false;
  bool change = false;
  // A refusal drops whatever the operation did to the map, since it lives only in this call.
  if (!operation(contenu, change)) return false;
  return !change || Sauver(nom, contenu);
}

}  // namespace

String FichierRuche(TRuche ruche) {
  return Utf8VersCp1252(Dossier(ruche)) + (ruche == TRuche::Machine ? "/machine.reg" : "/utilisateur.reg");
}

bool OuvrirCle(TRuche ruche, const String& chemin) {
  const String cle = UpperCaseAscii(Normaliser(chemin));
  return Operer(ruche, false, [&](TContenu& c, bool&) { return c.count(cle) > 0; });
}

bool CreerCle(TRuche ruche, const String& chemin) {
  const String normal = Normaliser(chemin);
  return Operer(ruche, true, [&](TContenu& c, bool& change) {
    std::size_t i = 0;
    while (true) {
      const auto j = normal.find('\\', i);
      // For "A\B\C" the rounds take "A", "A\B", then the whole path, where j is npos.
      const String partiel = normal.substr(0, j);
      auto& cle = c[UpperCaseAscii(partiel)];
      // An empty Chemin marks an entry the lookup has just inserted; keys already there keep their
      // spelling.
      if (cle.Chemin.empty()) {
        cle.Chemin = partiel;
        change = true;
      }
      if (j == String::npos) break;
      i = j + 1;
    }
    return true;
  });
}

std::optional<TValeur> LireValeur(TRuche ruche, const String& chemin, const String& nom) {
  std::optional<TValeur> lue;
  const String cle = UpperCaseAscii(Normaliser(chemin));
  // The answer can be ignored: lue is filled only once the value is found, so every failure leaves
  // it empty.
  Operer(ruche, false, [&](TContenu& c, bool&) {
    auto k = c.find(cle);
    if (k == c.end()) return false;
    auto v = k->second.Valeurs.find(UpperCaseAscii(nom));
    if (v == k->second.Valeurs.end()) return false;
    lue = v->second.second;
    return true;
  });
  return lue;
}

bool EcrireValeur(TRuche ruche, const String& chemin, const String& nom, const TValeur& valeur) {
  const String cle = UpperCaseAscii(Normaliser(chemin));
  return Operer(ruche, false, [&](TContenu& c, bool& change) {
    auto k = c.find(cle);
    if (k == c.end()) return false;
    auto& place = k->second.Valeurs[UpperCaseAscii(nom)];
    // An existing value keeps the spelling of its first writing; only its type and bytes are
    // replaced.
    if (place.first.empty()) place.first = nom;
    place.second = valeur;
    change = true;
    return true;
  });
}

bool SupprimerValeur(TRuche ruche, const String& chemin, const String& nom) {
  const String cle = UpperCaseAscii(Normaliser(chemin));
  return Operer(ruche, false, [&](TContenu& c, bool& change) {
    auto k = c.find(cle);
    if (k == c.end() || k->second.Valeurs.erase(UpperCaseAscii(nom)) == 0) return false;
    change = true;
    return true;
  });
}

}  // namespace registre
