#pragma once
// Colours as the screens give them: 32-bit values laid out 0x00BBGGRR, or a
// system colour (high byte 0xFF or 0x80, low byte the colour's index: button
// face, highlight, window...). The system colours come from a fixed palette
// of the project, and the application style is Qt's Fusion with that
// palette, so that screens look the same on every machine.
#include <QColor>
#include <QPalette>

#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// Indices of the system colours.
enum class TCouleurSysteme : std::uint8_t {
  BarreDefilement = 0,
  Bureau = 1,
  TitreActif = 2,
  TitreInactif = 3,
  Menu = 4,
  Fenetre = 5,
  CadreFenetre = 6,
  TexteMenu = 7,
  TexteFenetre = 8,
  TexteTitre = 9,
  BordActif = 10,
  BordInactif = 11,
  FondApplication = 12,
  Surbrillance = 13,
  TexteSurbrillance = 14,
  FaceBouton = 15,
  OmbreBouton = 16,
  TexteGrise = 17,
  TexteBouton = 18,
  TexteTitreInactif = 19,
  ReliefBouton = 20,
  OmbreSombre3D = 21,
  Clair3D = 22,
  TexteBulle = 23,
  FondBulle = 24,
};

// The fixed value (0x00BBGGRR) of a system colour.
std::uint32_t ValeurCouleurSysteme(TCouleurSysteme couleur);
// A colour of the screens as Qt's; a system colour through the fixed palette.
// clNone is transparent.
QColor CouleurQt(TColor couleur);
// Qt's colour as 0x00BBGGRR (alpha dropped).
TColor CouleurEcran(const QColor& couleur);
// The application palette made of the fixed system colours.
QPalette PaletteProjet();
