#include "platform/ui/Couleurs.h"

#include <array>

namespace {

// Index -> 0x00BBGGRR. Chosen once for the project; nothing reads the desktop.
constexpr std::array<std::uint32_t, 25> kPalette = {
    0xC8C8C8,  // scroll bar
    0x000000,  // desktop
    0xD1B499,  // active caption
    0xDBCDBF,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xFCF7F4,  // inactive border
    0xABABAB,  // application workspace
    0xFF9933,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // grey text
    0x000000,  // button text
    0x544E43,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3-D dark shadow
    0xE3E3E3,  // 3-D light
    0x000000,  // tooltip text
    0xE1FFFF,  // tooltip background
};

QColor DepuisBgr(std::uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

}  // namespace

std::uint32_t ValeurCouleurSysteme(TCouleurSysteme couleur) { return kPalette[std::size_t(couleur)]; }

QColor CouleurQt(TColor couleur) {
  if (couleur == clNone) return QColor(0, 0, 0, 0);
  const auto valeur = std::uint32_t(couleur);
  const std::uint32_t haut = valeur >> 24;
  if (haut == 0xFF || haut == 0x80) {
    const std::uint32_t index = valeur & 0xFF;
    return DepuisBgr(index < kPalette.size() ? kPalette[index] : 0);
  }
  return DepuisBgr(valeur & 0xFFFFFF);
}

TColor CouleurEcran(const QColor& couleur) {
  return TColor(std::uint32_t(couleur.red()) | std::uint32_t(couleur.green()) << 8 |
                std::uint32_t(couleur.blue()) << 16);
}

QPalette PaletteProjet() {
  auto c = [](TCouleurSysteme s) { return DepuisBgr(ValeurCouleurSysteme(s)); };
  QPalette p;
  for (auto groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(groupe, QPalette::Window, c(TCouleurSysteme::FaceBouton));
    p.setColor(groupe, QPalette::WindowText, c(TCouleurSysteme::TexteFenetre));
    p.setColor(groupe, QPalette::Base, c(TCouleurSysteme::Fenetre));
    p.setColor(groupe, QPalette::AlternateBase, c(TCouleurSysteme::Clair3D));
    p.setColor(groupe, QPalette::ToolTipBase, c(TCouleurSysteme::FondBulle));
    p.setColor(groupe, QPalette::ToolTipText, c(TCouleurSysteme::TexteBulle));
    p.setColor(groupe, QPalette::Text, c(TCouleurSysteme::TexteFenetre));
    p.setColor(groupe, QPalette::Button, c(TCouleurSysteme::FaceBouton));
    p.setColor(groupe, QPalette::ButtonText, c(TCouleurSysteme::TexteBouton));
    p.setColor(groupe, QPalette::Highlight, c(TCouleurSysteme::Surbrillance));
    p.setColor(groupe, QPalette::HighlightedText, c(TCouleurSysteme::TexteSurbrillance));
    p.setColor(groupe, QPalette::Light, c(TCouleurSysteme::ReliefBouton));
    p.setColor(groupe, QPalette::Midlight, c(TCouleurSysteme::Clair3D));
    p.setColor(groupe, QPalette::Mid, c(TCouleurSysteme::OmbreBouton));
    p.setColor(groupe, QPalette::Dark, c(TCouleurSysteme::OmbreBouton));
    p.setColor(groupe, QPalette::Shadow, c(TCouleurSysteme::OmbreSombre3D));
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, c(TCouleurSysteme::TexteGrise));
  return p;
}
