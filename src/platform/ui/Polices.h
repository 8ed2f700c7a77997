#pragma once
// One face for every text of the window layers: Liberation Sans, loaded
// explicitly from the font package's files, whose metrics match the
// sans-serif face the screens name, so that their sizes fit. Every face name
// the screens use (any case) is substituted by it, and it is the application
// font. Points convert at 96 dots per inch, whatever the desktop says.
//
// The metrics that a desktop would give (scroll-bar sizes, frames, caption
// height, the message and menu fonts) are project constants, so that layouts
// never follow the desktop.
#include <QFont>

#include "platform/rtl/Chaine.h"

inline constexpr const char* kFacePolice = "Liberation Sans";
inline constexpr const char* kDossierPolicesParDefaut = "/usr/share/fonts/truetype/liberation2";
// The face's files, regular first.
inline constexpr const char* kFichiersPolice[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                                 "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
// The face names the screens use, substituted by ours.
inline constexpr const char* kFacesSubstituees[] = {"Arial", "MS Sans Serif"};

// The folder the setting VR_DOSSIER_POLICES names, the package's by default.
String DossierPolices();
// Loads the face from the folder, substitutes the screens' names and makes
// it the application font (QApplication made). Answers empty, or the line
// that names the missing or unreadable file.
String ChargerPolices(const String& dossier);

// Pixels of a size in points at 96 dots per inch, rounded as the screens'
// platform does (8 points: 11 pixels).
int PointsVersPixels(int points);
// The face at a size in points (a screen's font name, any case).
QFont PoliceEcran(const String& nom, int points, bool gras = false, bool italique = false);

struct TMetriquesSysteme {
  int LargeurBarreVerticale = 17;   // width of a vertical scroll bar
  int HauteurBarreHorizontale = 17; // height of a horizontal scroll bar
  int CadreDialogue = 3;            // a dialog frame, each side
  int HauteurTitre = 22;            // caption height
  int TaillePoliceMessage = 9;      // points: the message font
  int TaillePoliceMenu = 9;         // points: the menu font
};
const TMetriquesSysteme& MetriquesSysteme();
QFont PoliceMessage();
QFont PoliceMenu();
