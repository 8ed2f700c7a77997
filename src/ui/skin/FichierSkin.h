#pragma once
// Our skin file: UTF-8 text in sections.
//
//   [skin]                      version=N
//   [description NAME]          one per control description, its fields as
//                               key=value lines (below)
//   [picture NAME]              the PNG bytes in base64, on as many lines
//                               as wanted
//
// Blank lines and lines starting with '#' are ignored. Rectangles are
// "left,top,right,bottom" (right and bottom excluded), points "x,y", colours
// six hexadecimal digits 0xBBGGRR as the screens write them, the font style
// a list of "bold", "italic", "underline", "strikeout" separated by commas.
// Description fields: kind, picture, mask, normal, hot, pressed, disabled,
// client, resize (0 to 3), lefttop, righttop, leftbottom, rightbottom,
// font, fontheight, fontstyle, fontcolor, hotfontcolor, pressedfontcolor,
// puce, transparent, bar, scrolldisabled. A field may be left out (its
// empty value); a field twice, an unknown field, a malformed value or a
// section out of place stops the reading with one message naming the file,
// the line and the field, and nothing read is kept.
#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/ui/Couleurs.h"

inline constexpr const char* kNomFichierSkin = "VRSkin2008.skn";

struct TRectangleSkin {
  int Gauche = 0, Haut = 0, Droite = 0, Bas = 0;
  bool EstVide() const { return Droite <= Gauche || Bas <= Haut; }
  int Largeur() const { return Droite - Gauche; }
  int Hauteur() const { return Bas - Haut; }
  QRect VersQRect() const { return QRect(Gauche, Haut, Droite - Gauche, Bas - Haut); }
  bool operator==(const TRectangleSkin&) const = default;
};

enum TStylePolice : std::uint8_t { fsGras = 1, fsItalique = 2, fsSouligne = 4, fsBarre = 8 };

struct TDescriptionSkin {
  String Nom;
  String Genre;
  String Image, Masque;
  TRectangleSkin Normal, Survol, Enfonce, Inactif, Client;
  int ModeRetaillage = 0;
  QPoint CoinHautGauche, CoinHautDroit, CoinBasGauche, CoinBasDroit;
  String Police;
  int HauteurPolice = 0;
  std::uint8_t StylePolice = 0;
  TColor CouleurPolice = 0, CouleurPoliceSurvol = 0, CouleurPoliceEnfonce = 0;
  TRectangleSkin Puce;
  TColor Transparent = 0;
  TRectangleSkin Barre;
  TRectangleSkin InactifDefilement;
  bool operator==(const TDescriptionSkin&) const = default;
};

struct TImageSkin {
  String Nom;
  QByteArray Png;
};

struct TContenuSkin {
  int Version = 1;
  std::vector<TDescriptionSkin> Descriptions;
  std::vector<TImageSkin> Images;
};

// Reads the text; on failure answers false with the message and leaves
// `contenu` untouched.
bool LireContenuSkin(const QByteArray& texte, const String& nomFichier, TContenuSkin& contenu, String& erreur);
// The text of the content, fields in the order above, empty fields left out,
// base64 in lines of 76 characters.
QByteArray EcrireContenuSkin(const TContenuSkin& contenu);
// A picture or description name holds no separator of paths or sections.
bool NomSkinValide(const String& nom);
