/*
 * Turns the text of a users file into records of a users base, and codes a password for such a
 * file. Reading takes two passes: the first cuts every line into fields and sorts the lines by
 * kind, the second converts the fields and inserts the records in dependency order, whatever their
 * order in the file. The fields stay views into the caller's text until they are converted, so
 * that text must live through the whole call. The first fault stops the reading with its line
 * number, and records already inserted stay in the base.
 */
#include "controleur/FichierUtilisateurs.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "kernel/coding/Codage.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/rtl/Format.h"

namespace {

// The fields of a line: `n` words, then the rest of the line (trimmed) when
// `reste` is set.
bool Decouper(std::string_view ligne, std::size_t n, bool reste, std::vector<std::string_view>& champs) {
  // Emptied even when the cut fails later: the words found before the failure stay in `champs`,
  // and LireUtilisateurs relies on that to read the kind of a line. '\r' counts as blank, so files
  // with CRLF line ends read the same.
  champs.clear();
  auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t i = 0;
  auto sauter = [&] {
    while (i < ligne.size() && blanc(ligne[i])) ++i;
  };
  for (std::size_t k = 0; k < n; ++k) {
    sauter();
    const std::size_t debut = i;
    while (i < ligne.size() && !blanc(ligne[i])) ++i;
    // No character was consumed, so the line ended before the n-th word.
    if (i == debut) return false;
    champs.push_back(ligne.substr(debut, i - debut));
  }
  sauter();
  std::size_t fin = ligne.size();
  while (fin > i && blanc(ligne[fin - 1])) --fin;
  if (reste) {
    // The rest is mandatory when asked for: a record without its name is refused.
    if (fin == i) return false;
    champs.push_back(ligne.substr(i, fin - i));
    return true;
  }
  // Without a rest, anything left after the n words refuses the line.
  return fin == i;
}

// A strictly positive decimal number filling the whole field: "12x", "0", "-4" and a value too
// large for 32 bits are all refused.
bool Numero(std::string_view texte, std::int32_t& valeur) {
  const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  return ec == std::errc() && fin == texte.data() + texte.size() && valeur > 0;
}

// Value of a hexadecimal digit in either case, or -1, which the caller must test before combining
// digits.
int Chiffre(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The coded text of a password given in hexadecimal; "-" gives the coded
// empty-password marker.
bool CodeMotDePasse(std::string_view texte, String& code) {
  if (texte == "-") {
    code = TMotDePasse(ReglagesBaseUtilisateurs().MarqueurMotDePasseVide).Code();
    return true;
  }
  // A coded password is a few tens of bytes.
  if (texte.size() % 2 != 0 || texte.empty() || texte.size() > 128) return false;
  // The length is even from here on, so reading texte[i + 1] stays in range.
  code.clear();
  for (std::size_t i = 0; i < texte.size(); i += 2) {
    const int h = Chiffre(texte[i]), l = Chiffre(texte[i + 1]);
    if (h < 0 || l < 0) return false;
    // Two digits make one byte, high half first: "3F" gives 3 * 16 + 15 = 63.
    code.push_back(char(h * 16 + l));
  }
  return true;
}

// A right number, 0 to 255.
bool NumeroDroit(std::string_view texte, std::uint32_t& valeur) {
  // Parsing into an unsigned type refuses a minus sign, so only the upper bound is left to check.
  const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  return !texte.empty() && ec == std::errc() && fin == texte.data() + texte.size() && valeur < 256;
}

// "-" for the empty set; else numbers and ranges separated by commas.
bool LireDroits(std::string_view texte, TypeEnsembleDroits& droits) {
  std::memset(&droits, 0, sizeof droits);
  if (texte == "-") return true;
  // The bound is inclusive so that an empty last element is still seen: "1," yields "1" and then
  // "", which NumeroDroit refuses. After the last element `debut` is size + 1 and the loop ends.
  for (std::size_t debut = 0; debut <= texte.size();) {
    std::size_t fin = texte.find(',', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view element = texte.substr(debut, fin - debut);
    debut = fin + 1;
    const std::size_t tiret = element.find('-');
    std::uint32_t premier = 0, dernier = 0;
    if (tiret == std::string_view::npos) {
      if (!NumeroDroit(element, premier)) return false;
      dernier = premier;
    } else if (!NumeroDroit(element.substr(0, tiret), premier) ||
               !NumeroDroit(element.substr(tiret + 1), dernier) || dernier < premier) {
      return false;
    }
    // Both ends are included: "50-54" adds 50, 51, 52, 53 and 54. A single number is a range of
    // one.
    for (std::uint32_t n = premier; n <= dernier; ++n) droits.Ajouter(n);
  }
  return true;
}

// A line kept for the second pass, with its number for error messages. champs[0] is the kind word,
// so the data starts at champs[1].
struct TLigne {
  std::size_t numero;
  std::vector<std::string_view> champs;
};

}  // namespace

bool LireUtilisateurs(std::string_view texte, TBaseUtilisateurs& base, String& erreur) {
  if (texte.size() > kTailleMaximumFichierUtilisateurs) {
    erreur = "fichier trop grand";
    return false;
  }
  // Every line is checked first; the records then go in so that an
  // assignment finds the groups, users and profiles of the whole file.
  std::vector<TLigne> groupes, droits, utilisateurs, profils, affectations;
  // Blank and comment lines are counted too, so the number reported is the one a text editor
  // shows.
  std::size_t numeroLigne = 0;
  // Returns false so that a caller can set the message and leave in one statement.
  auto faute = [&](std::size_t ligne, const char* quoi) {
    erreur = Format("ligne %d : %s", {int(ligne), String(quoi)});
    return false;
  };
  for (std::size_t debut = 0; debut <= texte.size();) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view ligne = texte.substr(debut, fin - debut);
    debut = fin + 1;
    ++numeroLigne;
    std::vector<std::string_view> mot;
    // Zero words plus a rest fails only on a blank line; otherwise mot[0] holds the trimmed line
    // and has a first character to test.
    if (!Decouper(ligne, 0, true, mot) || mot[0].front() == '#') continue;
    // The result is ignored on purpose: a line holding only its kind fails here but still leaves
    // that word in mot[0], and the field count below reports it.
    Decouper(ligne, 1, true, mot);
    const std::string_view genre = mot[0];
    TLigne l{numeroLigne, {}};
    bool bonne = false;
    if (genre == "groupe") {
      bonne = Decouper(ligne, 3, true, l.champs);
      if (bonne) groupes.push_back(l);
    } else if (genre == "droits") {
      bonne = Decouper(ligne, 3, false, l.champs);
      if (bonne) droits.push_back(l);
    } else if (genre == "utilisateur") {
      // Six words with the kind, then the name: champs[1] to champs[5] are number, code, login,
      // password and ADMIN, champs[6] the name.
      bonne = Decouper(ligne, 6, true, l.champs);
      if (bonne) utilisateurs.push_back(l);
    } else if (genre == "profil") {
      bonne = Decouper(ligne, 3, true, l.champs);
      if (bonne) profils.push_back(l);
    } else if (genre == "affectation") {
      bonne = Decouper(ligne, 5, false, l.champs);
      if (bonne) affectations.push_back(l);
    } else {
      return faute(numeroLigne, "genre de ligne inconnu");
    }
    if (!bonne) return faute(numeroLigne, "nombre de champs");
  }

  auto nom = [](std::string_view utf8) { return Utf8VersCp1252(utf8); };
  std::int32_t numero = 0;
  // The sets go into their groups as these are made.
  std::map<std::int32_t, TypeEnsembleDroits> ensembles;
  // Read before the groups, since each group takes its set at insertion.
  for (const TLigne& l : droits) {
    TypeEnsembleDroits e;
    if (!Numero(l.champs[1], numero)) return faute(l.numero, "numero");
    if (!LireDroits(l.champs[2], e)) return faute(l.numero, "droits illisibles");
    if (!ensembles.emplace(numero, e).second) return faute(l.numero, "droits en double");
  }
  for (const TLigne& l : groupes) {
    TypeGroupeUtilisateurs g;
    InitialiserGroupeUtilisateurs(g);
    if (!Numero(l.champs[1], numero)) return faute(l.numero, "numero");
    g.Numero = numero;
    const std::string_view genre = l.champs[2];
    if (genre == "administration")
      g.Genre = GU_Administration;
    else if (genre == "modification")
      g.Genre = GU_Modification;
    else if (genre == "consultation")
      g.Genre = GU_Consultation;
    else
      return faute(l.numero, "genre de groupe");
    // Lengths are checked after conversion, where a character is one byte: "é" counts for 1, not
    // for its 2 bytes of UTF-8.
    const String n = nom(l.champs[3]);
    if (n.size() > 32) return faute(l.numero, "nom trop long");
    g.Nom = n;
    // Without a droits line the group keeps the rights its initialisation gave it.
    if (const auto e = ensembles.find(numero); e != ensembles.end()) g.Droits = e->second;
    if (base.TrouverGroupeUtilisateurs(numero) || !base.InsererGroupeUtilisateurs(g))
      return faute(l.numero, "groupe en double");
  }
  // Only now are all groups inserted, so a set naming none of them can be told.
  for (const TLigne& l : droits)
    if (Numero(l.champs[1], numero) && !base.TrouverGroupeUtilisateurs(numero))
      return faute(l.numero, "groupe inconnu");
  for (const TLigne& l : utilisateurs) {
    TypeUtilisateur u;
    InitialiserUtilisateur(u);
    if (!Numero(l.champs[1], numero)) return faute(l.numero, "numero");
    u.Numero = numero;
    const String code = nom(l.champs[2]), login = nom(l.champs[3]), n = nom(l.champs[6]);
    if (code.size() > 3) return faute(l.numero, "code de plus de 3 caracteres");
    if (login.size() > 30) return faute(l.numero, "login de plus de 30 caracteres");
    if (n.size() > 32) return faute(l.numero, "nom trop long");
    String motDePasse;
    if (!CodeMotDePasse(l.champs[4], motDePasse)) return faute(l.numero, "mot de passe code illisible");
    if (l.champs[5] != "0" && l.champs[5] != "1") return faute(l.numero, "ADMIN vaut 0 ou 1");
    u.Code = code;
    u.Login = login;
    u.Nom = n;
    u.AdministrateurPotentiel = l.champs[5] == "1";
    if (base.ChercherUtilisateur(numero) || !base.InsererUtilisateur(u, motDePasse))
      return faute(l.numero, "utilisateur en double");
  }
  for (const TLigne& l : profils) {
    TypeProfilServeur p;
    InitialiserProfilServeur(p);
    if (!Numero(l.champs[1], numero)) return faute(l.numero, "numero");
    p.Numero = numero;
    const String port = nom(l.champs[2]), n = nom(l.champs[3]);
    if (port.size() > 30) return faute(l.numero, "port trop long");
    if (n.size() > 32) return faute(l.numero, "nom trop long");
    p.Port = port;
    p.Nom = n;
    if (base.ChercherProfilServeur(numero) || !base.InsererProfilServeur(p))
      return faute(l.numero, "profil en double");
  }
  // Last, because an assignment refers to a profile, a group and a user that must already be in
  // the base.
  for (const TLigne& l : affectations) {
    TypeAffectationUtilisateur a;
    InitialiserAffectation(a);
    if (!Numero(l.champs[1], a.Numero) || !Numero(l.champs[2], a.ProfilServeur) ||
        !Numero(l.champs[3], a.GroupeUtilisateurs) || !Numero(l.champs[4], a.Utilisateur))
      return faute(l.numero, "numero");
    if (!base.ChercherProfilServeur(a.ProfilServeur)) return faute(l.numero, "profil inconnu");
    if (base.ChercherAffectation(a.Numero) || !base.InsererAffectation(a))
      return faute(l.numero, "affectation refusee (doublon, groupe ou utilisateur inconnu, ou ADMIN 0)");
  }
  return true;
}

bool LireFichierUtilisateurs(const String& chemin, TBaseUtilisateurs& base, String& erreur) {
  std::ifstream fichier(chemin, std::ios::binary);
  if (!fichier) {
    erreur = "fichier illisible : " + chemin;
    return false;
  }
  String texte;
  // One byte more than the limit: a larger file fills the buffer with 1048577 bytes, and
  // LireUtilisateurs then refuses it by its size instead of reading a truncated text.
  texte.resize(kTailleMaximumFichierUtilisateurs + 1);
  fichier.read(texte.data(), std::streamsize(texte.size()));
  texte.resize(std::size_t(fichier.gcount()));
  return LireUtilisateurs(texte, base, erreur);
}

bool CoderMotDePasse(const String& clair, String& hexadecimal, String& erreur) {
  // The limit comes from the password type itself, and a longer text is refused rather than cut.
  const auto longueur = std::size_t(TMotDePasse(TVierge{}).Longueur());
  if (clair.size() > longueur) {
    erreur = Format("un mot de passe a au plus %d caracteres", {int(longueur)});
    return false;
  }
  static const char kChiffres[] = "0123456789ABCDEF";
  hexadecimal.clear();
  const TMotDePasse motDePasse(clair);
  // The bytes must be unsigned: a negative char would index before the digit table. The byte 193
  // gives 12 and 1, written "C1", which CodeMotDePasse reads back.
  for (unsigned char c : motDePasse.Code()) {
    hexadecimal.push_back(kChiffres[c >> 4]);
    hexadecimal.push_back(kChiffres[c & 15]);
  }
  return true;
}
