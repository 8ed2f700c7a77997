/*
 * Turns the text of a skin file into a TContenuSkin and back again. Both directions share one
 * table, Champs, which ties each description key to a parser and a writer, so a field added there
 * is both read and written. The reader goes line by line and remembers the current section;
 * picture lines pile up until the next header or the end of the text, when they are decoded. It
 * fills a local object that reaches the caller only after the last check. Strings pass from UTF-8
 * to CP1252 on reading and back on writing.
 */
#include "ui/skin/FichierSkin.h"

#include <QList>

#include <cctype>

#include <functional>
#include <map>
#include <set>

#include "platform/rtl/Format.h"

namespace {

String Trim(const QByteArray& b) { return Utf8VersCp1252(b.trimmed().toStdString()); }

// The target is written only on success, so a refused value leaves the earlier one in place. Empty
// text fails too, because toInt reports it as no number.
bool LireEntier(const QByteArray& v, int& n, int min, int max) {
  bool ok = false;
  const int x = v.trimmed().toInt(&ok, 10);
  if (!ok || x < min || x > max) return false;
  n = x;
  return true;
}

// The count must match exactly: "1,2,3" is refused where four numbers are wanted. A bad piece in
// the middle leaves the earlier targets already written, which is why the callers pass a local
// array. The bounds keep differences such as Droite - Gauche far from integer overflow.
bool LireEntiers(const QByteArray& v, int* cibles, int nombre) {
  const QList<QByteArray> morceaux = v.split(',');
  if (morceaux.size() != nombre) return false;
  for (int i = 0; i < nombre; ++i)
    if (!LireEntier(morceaux[i], cibles[i], -100000, 100000)) return false;
  return true;
}

bool LireRectangle(const QByteArray& v, TRectangleSkin& r) {
  int n[4];
  if (!LireEntiers(v, n, 4)) return false;
  r = {n[0], n[1], n[2], n[3]};
  return true;
}

bool LirePoint(const QByteArray& v, QPoint& p) {
  int n[2];
  if (!LireEntiers(v, n, 2)) return false;
  p = QPoint(n[0], n[1]);
  return true;
}

// The digits are checked one by one because toUInt in base 16 would also take a prefix such as
// "0x". With "0000FF" the value is 255, which is pure red in the 0xBBGGRR order.
bool LireCouleur(const QByteArray& v, TColor& c) {
  const QByteArray t = v.trimmed();
  if (t.size() != 6) return false;
  for (char ch : t)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
  c = TColor(t.toUInt(nullptr, 16));
  return true;
}

// The names are matched with their exact case, and their order here is the order in which the
// writer lists them.
const std::pair<const char*, std::uint8_t> kStyles[] = {
    {"bold", fsGras}, {"italic", fsItalique}, {"underline", fsSouligne}, {"strikeout", fsBarre}};

// Combines the bits of the listed names: "bold,underline" gives 1 | 4 = 5. Empty text means no
// style, but an empty piece, as in "bold,", matches no name and refuses the whole value.
bool LireStyle(const QByteArray& v, std::uint8_t& style) {
  std::uint8_t s = 0;
  if (!v.trimmed().isEmpty())
    for (const QByteArray& m : v.split(',')) {
      bool trouve = false;
      for (const auto& [nom, bit] : kStyles)
        if (m.trimmed() == nom) s |= bit, trouve = true;
      if (!trouve) return false;
    }
  style = s;
  return true;
}

// Any text is accepted; the result is there only to fit the signature of the other parsers.
bool LireTexte(const QByteArray& v, String& s) {
  s = Trim(v);
  return true;
}

using TLecteur = std::function<bool(const QByteArray&, TDescriptionSkin&)>;

// Fields in the order the writer writes them.
struct TChamp {
  const char* cle;
  TLecteur lire;
  std::function<QByteArray(const TDescriptionSkin&)> ecrire;  // empty: left out
};

// Only the all-zero rectangle is left out, and reading gives it back as the default. A rectangle
// that is merely empty, such as 5,5,5,5, is still written.
QByteArray Rect(const TRectangleSkin& r) {
  if (r == TRectangleSkin{}) return {};
  return QByteArray::number(r.Gauche) + ',' + QByteArray::number(r.Haut) + ',' + QByteArray::number(r.Droite) + ',' +
         QByteArray::number(r.Bas);
}
QByteArray Point(const QPoint& p) {
  if (p.isNull()) return {};
  return QByteArray::number(p.x()) + ',' + QByteArray::number(p.y());
}
// Zero is left out because it is also the default on reading. The mask drops whatever lies above
// the 24 colour bits, and the padding restores leading zeros: 255 becomes "0000FF", the six digits
// LireCouleur demands.
QByteArray Couleur(TColor c) {
  if (c == 0) return {};
  return QByteArray::number(std::uint32_t(c) & 0xFFFFFF, 16).toUpper().rightJustified(6, '0');
}
QByteArray Texte(const String& s) { return QByteArray::fromStdString(Cp1252VersUtf8(s)); }

// Each of these macros builds a table row from a key and a member name, so the parser and the
// writer of the row work on the same member.
#define VR_RECT(cle, membre)                                                                   \
  TChamp { cle, [](const QByteArray& v, TDescriptionSkin& d) { return LireRectangle(v, d.membre); }, \
           [](const TDescriptionSkin& d) { return Rect(d.membre); } }
#define VR_POINT(cle, membre)                                                               \
  TChamp { cle, [](const QByteArray& v, TDescriptionSkin& d) { return LirePoint(v, d.membre); }, \
           [](const TDescriptionSkin& d) { return Point(d.membre); } }
#define VR_COULEUR(cle, membre)                                                               \
  TChamp { cle, [](const QByteArray& v, TDescriptionSkin& d) { return LireCouleur(v, d.membre); }, \
           [](const TDescriptionSkin& d) { return Couleur(d.membre); } }
#define VR_TEXTE(cle, membre)                                                               \
  TChamp { cle, [](const QByteArray& v, TDescriptionSkin& d) { return LireTexte(v, d.membre); }, \
           [](const TDescriptionSkin& d) { return Texte(d.membre); } }

// Built once, at the first call. The keys must stay distinct, since the reader would keep the last
// match of a repeated one. Moving a row changes the order of the written lines but not what can be
// read.
const std::vector<TChamp>& Champs() {
  static const std::vector<TChamp> champs = {
      VR_TEXTE("kind", Genre),
      VR_TEXTE("picture", Image),
      VR_TEXTE("mask", Masque),
      VR_RECT("normal", Normal),
      VR_RECT("hot", Survol),
      VR_RECT("pressed", Enfonce),
      VR_RECT("disabled", Inactif),
      VR_RECT("client", Client),
      TChamp{"resize", [](const QByteArray& v, TDescriptionSkin& d) { return LireEntier(v, d.ModeRetaillage, 0, 3); },
             [](const TDescriptionSkin& d) {
               return d.ModeRetaillage == 0 ? QByteArray() : QByteArray::number(d.ModeRetaillage);
             }},
      VR_POINT("lefttop", CoinHautGauche),
      VR_POINT("righttop", CoinHautDroit),
      VR_POINT("leftbottom", CoinBasGauche),
      VR_POINT("rightbottom", CoinBasDroit),
      VR_TEXTE("font", Police),
      TChamp{"fontheight", [](const QByteArray& v, TDescriptionSkin& d) { return LireEntier(v, d.HauteurPolice, 0, 200); },
             [](const TDescriptionSkin& d) {
               return d.HauteurPolice == 0 ? QByteArray() : QByteArray::number(d.HauteurPolice);
             }},
      TChamp{"fontstyle", [](const QByteArray& v, TDescriptionSkin& d) { return LireStyle(v, d.StylePolice); },
             [](const TDescriptionSkin& d) {
               // Joins the names of the bits that are set, with a comma before all but the first:
               // style 5 gives "bold,underline", which LireStyle turns back into 5.
               QByteArray s;
               for (const auto& [nom, bit] : kStyles)
                 if (d.StylePolice & bit) s += (s.isEmpty() ? "" : ",") + QByteArray(nom);
               return s;
             }},
      VR_COULEUR("fontcolor", CouleurPolice),
      VR_COULEUR("hotfontcolor", CouleurPoliceSurvol),
      VR_COULEUR("pressedfontcolor", CouleurPoliceEnfonce),
      VR_RECT("puce", Puce),
      VR_COULEUR("transparent", Transparent),
      VR_RECT("bar", Barre),
      VR_RECT("scrolldisabled", InactifDefilement),
  };
  return champs;
}

// The quotation marks are given as CP1252 bytes, in line with the strings Trim produces.
String Message(const String& fichier, int ligne, const String& champ, const String& pourquoi) {
  return Format("%s, ligne %d, champ \xAB %s \xBB : %s", {fichier, ligne, champ, pourquoi});
}

}  // namespace

// The cast matters where char is signed: accented CP1252 letters would be negative there and be
// refused as control characters. Brackets are refused because they delimit the section headers.
bool NomSkinValide(const String& nom) {
  if (nom.empty()) return false;
  for (char c : nom)
    if (c == '/' || c == '\\' || c == '[' || c == ']' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return nom.find("..") == String::npos;
}

bool LireContenuSkin(const QByteArray& texte, const String& nomFichier, TContenuSkin& contenu, String& erreur) {
  TContenuSkin lu;
  // Zero marks a version not read yet, in place of the default 1. LireEntier accepts versions from
  // 1 up, so the mark cannot come from the text.
  lu.Version = 0;
  enum { Aucune, Skin, Description, Image } section = Aucune;
  std::set<String> champsVus, nomsDescriptions, nomsImages;
  QByteArray base64;
  int ligneImage = 0;
  // Closes the picture being read, if there is one, by decoding the base64 gathered so far into
  // the last image. A section without data is refused as well as a malformed one. The error gives
  // the line of the header, since the data may span many lines.
  auto finirImage = [&]() -> bool {
    if (section != Image) return true;
    const auto r = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.isEmpty()) {
      erreur = Message(nomFichier, ligneImage, lu.Images.back().Nom, "image illisible");
      return false;
    }
    lu.Images.back().Png = r.decoded;
    base64.clear();
    return true;
  };
  // Splitting on the line feed is enough for Windows line ends, because the trimming of each line
  // also removes the carriage return.
  const QList<QByteArray> lignes = texte.split('\n');
  for (int i = 0; i < lignes.size(); ++i) {
    const int numero = i + 1;
    const QByteArray ligne = lignes[i].trimmed();
    if (ligne.isEmpty() || ligne.startsWith('#')) continue;
    if (ligne.startsWith('[')) {
      // Must come before the section changes and before a new image is added, since it tests the
      // section and writes into the last image.
      if (!finirImage()) return false;
      if (!ligne.endsWith(']')) {
        // The literal is cut in two because a hexadecimal escape takes all the hexadecimal digits
        // that follow, and the final "e" is one.
        erreur = Message(nomFichier, numero, Trim(ligne), "section mal form\xE9" "e");
        return false;
      }
      const QByteArray entete = ligne.mid(1, ligne.size() - 2).trimmed();
      // The first space separates the kind from the name, so a name may hold spaces itself.
      const int espace = entete.indexOf(' ');
      const QByteArray genre = espace < 0 ? entete : entete.left(espace);
      const String nom = espace < 0 ? String() : Trim(entete.mid(espace + 1));
      // Duplicates are looked for within one section, so two descriptions may each have a "normal"
      // field.
      champsVus.clear();
      if (genre == "skin" && espace < 0) {
        // As the other kinds need a section before them, [skin] is necessarily the first one, and
        // it appears once.
        if (section != Aucune) {
          erreur = Message(nomFichier, numero, "skin", "section en double ou hors de place");
          return false;
        }
        section = Skin;
      } else if ((genre == "description" || genre == "picture") && section != Aucune) {
        if (!NomSkinValide(nom)) {
          erreur = Message(nomFichier, numero, nom, "nom refus\xE9");
          return false;
        }
        // Names are compared in upper case, so "Fond" and "FOND" clash. Descriptions and pictures
        // have separate sets, so one of each may share a name.
        String cle = nom;
        for (char& c : cle) c = char(std::toupper(static_cast<unsigned char>(c)));
        auto& noms = genre == "picture" ? nomsImages : nomsDescriptions;
        if (!noms.insert(cle).second) {
          erreur = Message(nomFichier, numero, nom, "nom en double");
          return false;
        }
        if (genre == "picture") {
          section = Image;
          ligneImage = numero;
          lu.Images.push_back({nom, {}});
        } else {
          section = Description;
          lu.Descriptions.push_back({});
          lu.Descriptions.back().Nom = nom;
        }
      } else {
        erreur = Message(nomFichier, numero, Trim(genre), "section inconnue ou hors de place");
        return false;
      }
      continue;
    }
    // Tested before the search for '=', which base64 uses as padding.
    if (section == Image) {
      base64 += ligne;
      continue;
    }
    const int egal = ligne.indexOf('=');
    // Without '=', the whole line stands in for the key in the error message.
    const String cle = Trim(egal < 0 ? ligne : ligne.left(egal));
    if (egal < 0 || section == Aucune) {
      erreur = Message(nomFichier, numero, cle, "ligne hors d'un champ");
      return false;
    }
    if (!champsVus.insert(cle).second) {
      erreur = Message(nomFichier, numero, cle, "champ en double");
      return false;
    }
    const QByteArray valeur = ligne.mid(egal + 1);
    if (section == Skin) {
      if (cle != "version") {
        erreur = Message(nomFichier, numero, cle, "champ inconnu");
        return false;
      }
      if (!LireEntier(valeur, lu.Version, 1, 1000000)) {
        erreur = Message(nomFichier, numero, cle, "valeur incorrecte");
        return false;
      }
      continue;
    }
    const TChamp* champ = nullptr;
    for (const TChamp& c : Champs())
      if (cle == c.cle) champ = &c;
    if (!champ) {
      erreur = Message(nomFichier, numero, cle, "champ inconnu");
      return false;
    }
    if (!champ->lire(valeur, lu.Descriptions.back())) {
      erreur = Message(nomFichier, numero, cle, "valeur incorrecte");
      return false;
    }
  }
  if (!finirImage()) return false;
  // Also catches an empty text, which goes through the loop without any error.
  if (lu.Version == 0) {
    erreur = Message(nomFichier, 1, "version", "section [skin] absente");
    return false;
  }
  contenu = std::move(lu);
  return true;
}

// Descriptions come before pictures, and [skin] comes first as the reader requires.
QByteArray EcrireContenuSkin(const TContenuSkin& contenu) {
  QByteArray t = "[skin]\nversion=" + QByteArray::number(contenu.Version) + "\n";
  for (const TDescriptionSkin& d : contenu.Descriptions) {
    t += "\n[description " + Texte(d.Nom) + "]\n";
    for (const TChamp& c : Champs()) {
      // An empty result drops the line; the reader then leaves the member at its default, which is
      // the value it had.
      const QByteArray v = c.ecrire(d);
      if (!v.isEmpty()) t += QByteArray(c.cle) + '=' + v + '\n';
    }
  }
  for (const TImageSkin& image : contenu.Images) {
    t += "\n[picture " + Texte(image.Nom) + "]\n";
    const QByteArray b = image.Png.toBase64();
    // A PNG of 100 bytes gives 136 characters, hence lines of 76 and 60; mid stops at the end by
    // itself.
    for (qsizetype i = 0; i < b.size(); i += 76) t += b.mid(i, 76) + '\n';
  }
  return t;
}
