// Help pages: description files of ours, read by a strict reader of the
// translation editor's published properties.
//
// A description holds one property a line, "Nom = valeur", between an
// optional "object <nom>: TSVTraductionEditeur" line and its "end":
//   TypeCourant = SVAide              (SVAucun, SVBoite, SVInformation, SVConfirmation, SVAide)
//   Titre = 'Aide '#233'l'#232've'     (quoted parts, '' for a quote, #n a character of code n)
//   LargeurEditeur = 600              HauteurEditeur = 400
//   Header.LargeurPage = 9000         Header.HauteurPage = 6000   (twips)
//   TexteRiche = '<p>...</p>' +       (a string ending with + goes on on the next line)
//   Aide.Possible = True              Aide.Boutons = [SVBFermer]
#include <QDir>

#include <fstream>
#include <map>
#include <sstream>

#include "kernel/system/Dialogues.h"
#include "platform/rtl/Format.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/EditeurRiche.h"
#include "ui/skin/PatienceSkin.h"

namespace {

// Description files are opened in binary, so a file with CR LF line ends leaves a '\r' at the end
// of each line; it is trimmed here with spaces and tabs. A blank line comes out empty.
std::string Rogner(const std::string& s) {
  const auto debut = s.find_first_not_of(" \t\r");
  if (debut == std::string::npos) return {};
  const auto fin = s.find_last_not_of(" \t\r");
  return s.substr(debut, fin - debut + 1);
}

// A string value: quoted parts and character codes; `suite` tells a value
// that goes on on the next line. False for a malformed value.
bool LireChaine(const std::string& v, String& texte, bool& suite) {
  // One pass over the value, adding each part to the text. 'Aide '#233'l' gives "Aide ", the
  // single character of code 233, then "l". Blanks between parts are skipped, blanks inside quotes
  // are kept. On failure the text may hold the parts already read, so callers must ignore it.
  texte.clear();
  suite = false;
  std::size_t i = 0;
  bool lu = false;
  while (i < v.size()) {
    if (v[i] == '\'') {
      ++i;
      for (;;) {
        if (i >= v.size()) return false;
        // A quote directly followed by another stands for one quote and the part goes on:
        // 'l''aide' gives l'aide. A lone quote ends the part; a value that runs out before it is
        // refused.
        if (v[i] == '\'') {
          if (i + 1 < v.size() && v[i + 1] == '\'') {
            texte += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        texte += v[i++];
      }
      lu = true;
    } else if (v[i] == '#') {
      ++i;
      int code = 0, chiffres = 0;
      // At most three digits are taken: in #2331 the code is 233 and the remaining 1, being
      // neither a quote, a code nor a blank, makes the value malformed.
      while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])) && chiffres < 3) {
        code = code * 10 + (v[i++] - '0');
        ++chiffres;
      }
      if (chiffres == 0 || code > 255) return false;
      texte += static_cast<char>(code);
      lu = true;
    } else if (v[i] == '+' && Rogner(v.substr(i + 1)).empty() && lu) {
      // The + counts only after at least one part and with nothing but blanks behind it, so 'a' +
      // 'b' on one line is refused.
      suite = true;
      return true;
    } else if (v[i] == ' ' || v[i] == '\t') {
      ++i;
    } else {
      return false;
    }
  }
  // A value without any part is malformed; an empty string has to be written ''.
  return lu;
}

// Nine characters at most, so the largest value, 999999999, fits a 32-bit int and std::stoi cannot
// overflow. An empty value, a lone minus or any other character is refused, and n then keeps its
// old value.
bool LireEntier(const std::string& v, int& n) {
  if (v.empty() || v.size() > 9) return false;
  std::size_t i = v[0] == '-' ? 1 : 0;
  if (i == v.size()) return false;
  for (std::size_t k = i; k < v.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(v[k]))) return false;
  n = std::stoi(v);
  return true;
}

// The case matters: "true" is refused, and b is then left unset.
bool LireBooleen(const std::string& v, bool& b) {
  if (v == "True") b = true;
  else if (v == "False") b = false;
  else return false;
  return true;
}

bool LireBoutons(const std::string& v, TSVBDBoutons& e) {
  static const std::map<std::string, TSVBDBouton> noms = {
      {"SVBYes", SVBYes},       {"SVBYesToAll", SVBYesToAll}, {"SVBNo", SVBNo},         {"SVBNoToAll", SVBNoToAll},
      {"SVBCancel", SVBCancel}, {"SVBOK", SVBOK},             {"SVBRetry", SVBRetry},   {"SVBFermer", SVBFermer},
      {"SVBCreer", SVBCreer},   {"SVBInterrompre", SVBInterrompre}};
  if (v.size() < 2 || v.front() != '[' || v.back() != ']') return false;
  // Cleared before the names are read, so an unknown name leaves a partial set behind; it means
  // something only when the result is true.
  e = 0;
  std::stringstream liste(v.substr(1, v.size() - 2));
  std::string nom;
  while (std::getline(liste, nom, ',')) {
    nom = Rogner(nom);
    // Empty names are passed over: [] gives the empty set and a trailing comma is accepted.
    if (nom.empty()) continue;
    const auto it = noms.find(nom);
    if (it == noms.end()) return false;
    // Each button is the bit of its enumerator's rank, so a name given twice changes nothing.
    e = TSVBDBoutons(e | (1u << it->second));
  }
  return true;
}

bool LireType(const std::string& v, TSVTypeEditeur& t) {
  static const std::map<std::string, TSVTypeEditeur> noms = {
      {"SVAucun", SVAucun}, {"SVBoite", SVBoite}, {"SVInformation", SVInformation},
      {"SVConfirmation", SVConfirmation}, {"SVAide", SVAide}};
  const auto it = noms.find(v);
  if (it == noms.end()) return false;
  t = it->second;
  return true;
}

// The identifier becomes a file name in the help folder, so an empty one, one with a slash or
// backslash, or one with two dots in a row (even "a..b") is refused.
bool NomNu(const String& nom) {
  return !nom.empty() && nom.find('/') == String::npos && nom.find('\\') == String::npos &&
         nom.find("..") == String::npos;
}

// The identifier "accueil" gives accueil.txt in the help folder. An empty result stands both for a
// refused identifier and for a folder not yet set; callers test for it before opening anything.
String CheminAide(const String& identifiant) {
  if (!NomNu(identifiant) || DossierAide().empty()) return {};
  return DepuisQString(QDir(VersQString(DossierAide())).filePath(VersQString(identifiant) + QStringLiteral(".txt")));
}

}  // namespace

// Returned by reference so that the program sets the folder by assigning to it. Until then it is
// empty and no page is found.
String& DossierAide() {
  static String dossier;
  return dossier;
}

// Works in three steps: the lines become name and value pairs, each pair is checked and turned
// into a pending action, and the actions run once all have passed. On false, erreur holds the
// reason and the editor is unchanged; on true, erreur is not written.
bool LireDescriptionAide(const String& chemin, TSVTraductionEditeur& editeur, String& erreur) {
  std::ifstream fichier(chemin, std::ios::binary);
  if (!fichier) {
    erreur = "Description d'aide introuvable : " + chemin;
    return false;
  }
  // Read whole first: a refused file sets nothing.
  struct TPropriete {
    int ligne;
    std::string nom, valeur;
  };
  std::vector<TPropriete> proprietes;
  std::string ligne;
  int numero = 0;
  // Always returns false, so that a refusal is a single return statement.
  const auto refuser = [&](int n, const String& raison) {
    erreur = "Description d'aide " + chemin + ", ligne " + std::to_string(n) + " : " + raison;
    return false;
  };
  bool fin = false;
  while (std::getline(fichier, ligne)) {
    ++numero;
    ligne = Rogner(ligne);
    if (ligne.empty()) continue;
    // Only blank lines may follow "end". The "end" itself is not required.
    if (fin) return refuser(numero, "texte après la fin"_cp);
    // Recognised on the very first line only. Further down, an object line without an equals sign
    // is refused as a line without a value.
    if (ligne.rfind("object ", 0) == 0 && numero == 1) {
      if (ligne.find(": TSVTraductionEditeur") == std::string::npos) return refuser(numero, "objet inattendu");
      continue;
    }
    if (ligne == "end") {
      fin = true;
      continue;
    }
    const auto egal = ligne.find('=');
    if (egal == std::string::npos) return refuser(numero, "ligne sans valeur");
    // Split at the first equals sign, so the value may contain others, as the attributes of rich
    // text do.
    TPropriete p{numero, Rogner(ligne.substr(0, egal)), Rogner(ligne.substr(egal + 1))};
    // A string that goes on takes the next lines.
    while (!p.valeur.empty() && p.valeur.back() == '+' && std::getline(fichier, ligne)) {
      ++numero;
      // The + is dropped and the next line joined with a blank, which LireChaine skips between
      // parts: '<p>a' + followed by 'b</p>' becomes '<p>a' 'b</p>' and reads as <p>ab</p>. The
      // property keeps the number of its first line for error messages.
      p.valeur = Rogner(p.valeur.substr(0, p.valeur.size() - 1)) + ' ' + Rogner(ligne);
    }
    proprietes.push_back(p);
  }
  // Checked whole, then applied in order.
  struct TAction {
    std::function<void()> appliquer;
  };
  std::vector<TAction> actions;
  for (const TPropriete& p : proprietes) {
    const std::string& v = p.valeur;
    if (p.nom == "TypeCourant") {
      TSVTypeEditeur t;
      if (!LireType(v, t)) return refuser(p.ligne, "type inconnu");
      // The value is captured by copy because the local is gone when the action runs; the editor
      // is captured by reference and outlives the list.
      actions.push_back({[&editeur, t] { editeur.SetTypeCourant(t); }});
    } else if (p.nom == "Titre" || p.nom == "TexteRiche") {
      String texte;
      bool suite = false;
      // Continued lines are already joined, so a continuation still announced here means a + with
      // nothing after it.
      if (!LireChaine(v, texte, suite) || suite) return refuser(p.ligne, "chaîne mal formée"_cp);
      const QString q = VersQString(texte);
      if (p.nom == "Titre") actions.push_back({[&editeur, q] { editeur.SetTitre(q); }});
      else actions.push_back({[&editeur, q] { editeur.SetTexteRiche(q); }});
    } else if (p.nom == "LargeurEditeur" || p.nom == "HauteurEditeur") {
      int n;
      if (!LireEntier(v, n) || n < 0) return refuser(p.ligne, "nombre attendu");
      if (p.nom == "LargeurEditeur") actions.push_back({[&editeur, n] { editeur.SetLargeurEditeur(n); }});
      else actions.push_back({[&editeur, n] { editeur.SetHauteurEditeur(n); }});
    } else if (p.nom == "Header.LargeurPage" || p.nom == "Header.HauteurPage") {
      int n;
      if (!LireEntier(v, n) || n < 0) return refuser(p.ligne, "nombre attendu");
      const bool largeur = p.nom == "Header.LargeurPage";
      actions.push_back({[&editeur, n, largeur] {
        // The header is read when the action runs, not when the line is checked. With a width of
        // 9000 then a height of 6000, the second action starts from the header that the first one
        // set, and so does not put the old width back.
        TEnTeteTexte e = editeur.Header();
        (largeur ? e.LargeurPage : e.HauteurPage) = n;
        editeur.SetHeader(e);
      }});
    } else {
      static const std::map<std::string, TSVTypeEditeur> genres = {
          {"Aucun", SVAucun}, {"Boite", SVBoite}, {"Information", SVInformation},
          {"Confirmation", SVConfirmation}, {"Aide", SVAide}};
      const auto point = p.nom.find('.');
      // The part before the first dot picks the message type: "Aide.Possible" gives SVAide and the
      // field "Possible". A name without a dot ends up as an unknown property, so the substr below
      // always has a dot to start from.
      const auto g = point == std::string::npos ? genres.end() : genres.find(p.nom.substr(0, point));
      if (g == genres.end()) return refuser(p.ligne, "propriété inconnue : "_cp + p.nom);
      const std::string champ = p.nom.substr(point + 1);
      const TSVTypeEditeur t = g->second;
      if (champ == "Possible") {
        bool b;
        if (!LireBooleen(v, b)) return refuser(p.ligne, "booléen attendu"_cp);
        actions.push_back({[&editeur, t, b] {
          // Read and written back as a whole, like the header, so that Possible and Boutons of one
          // type do not overwrite each other.
          TEditeurPossible e = editeur.Possibles(t);
          e.Possible = b;
          editeur.SetPossibles(t, e);
        }});
      } else if (champ == "Boutons") {
        TSVBDBoutons e;
        if (!LireBoutons(v, e)) return refuser(p.ligne, "boutons inconnus");
        actions.push_back({[&editeur, t, e] {
          TEditeurPossible p2 = editeur.Possibles(t);
          p2.Boutons = e;
          editeur.SetPossibles(t, p2);
        }});
      } else {
        return refuser(p.ligne, "propriété inconnue : "_cp + p.nom);
      }
    }
  }
  // Run in the order of the lines: a property given twice is set twice, the later line last.
  for (const TAction& a : actions) a.appliquer();
  return true;
}

// Reads just far enough to find the title, without checking the other lines, so a description
// refused by LireDescriptionAide can still give one. The result is empty when the file cannot be
// opened or has no well-formed title.
String TitreAideMFiche(const String& identifiant) {
  const String chemin = CheminAide(identifiant);
  if (chemin.empty()) return {};
  std::ifstream fichier(chemin, std::ios::binary);
  std::string ligne;
  while (std::getline(fichier, ligne)) {
    ligne = Rogner(ligne);
    if (ligne.rfind("Titre", 0) != 0) continue;
    const auto egal = ligne.find('=');
    // Only blanks may stand between "Titre" and the equals sign, which passes over longer names
    // that begin the same way.
    if (egal == std::string::npos || Rogner(ligne.substr(5, egal - 5)) != "") continue;
    String titre;
    bool suite = false;
    // A title continued on another line is not read.
    if (!LireChaine(Rogner(ligne.substr(egal + 1)), titre, suite) || suite) return {};
    return titre;
  }
  return {};
}

// Returns 0 when there is no path or the description is refused, the latter after showing the
// reason; otherwise the result of the editor.
std::int32_t AfficherAideMFiche(const String& identifiant) {
  const String chemin = CheminAide(identifiant);
  if (chemin.empty()) return 0;
  // The skin hook may be unset; the editor then gets a null skin.
  TSVTraductionEditeur editeur(nullptr, HookSkinApplication ? HookSkinApplication(1) : nullptr, true);
  String erreur;
  if (!LireDescriptionAide(chemin, editeur, erreur)) {
    AfficherMessage(true, erreur, "Aide", GenreMessageInformation, BoutonOk);
    return 0;
  }
  return editeur.Executer();
}
