#pragma once
// Colour sets: seven shades of one hue from light (0) to dark (6), the 21
// sets the screens offer, the colour conversions that recolouring and the
// controls rely on, and the pair of colours (active, inactive) that outlines
// publish as one property.
//
// Colours are 0x00BBGGRR (red in the low byte). Pixels of 32-bit pictures
// read as integers are 0x00RRGGBB: PermuterRougeBleu turns one into the
// other. The conversions compute in single precision and round halves to
// the even neighbour, so that their results are the same on every machine.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

#include "platform/rtl/Chaine.h"
#include "platform/ui/Couleurs.h"

struct TJeuxCouleurs {
  std::array<TColor, 7> Couleurs{};
  String Nom;

  // All seven colours 0: no set.
  bool EstVide() const;
  bool operator==(const TJeuxCouleurs& autre) const { return Couleurs == autre.Couleurs; }
};

inline constexpr int kNombreJeuxCouleurs = 21;
// The default set (greys) and the set in which every picture is drawn.
inline constexpr int kJeuDefaut = 0;
inline constexpr int kJeuReference = 3;

// The 21 sets; their names are those of the module's start.
const std::array<TJeuxCouleurs, kNombreJeuxCouleurs>& JeuxCouleursPredefinis();
void DemarrerModuleCouleurs();
void TerminerModuleCouleurs();

struct TTeinte {
  float H = 0, S = 0, L = 0;  // whole numbers: degrees, percent, percent
};

class TUtilitairesCouleur {
 public:
  TUtilitairesCouleur() = delete;
  static TColor PermuterRougeBleu(TColor couleur);
  static TColor RGBVersCouleur(int rouge, int vert, int bleu);
  static TColor TSLVersCouleur(float h, float s, float l);
  static TTeinte CouleurVersTSL(TColor couleur);
  // The third member is the value.
  static TTeinte CouleurVersTSV(TColor couleur);
  static TColor TSVVersCouleur(float h, float s, float v);
  static bool EstGris(TColor couleur);
  static bool CouleursEgales(TColor a, TColor b);
  // The most frequent colour; a tie goes to the colour that reached the
  // count first, scanning from the bottom row up (the pictures' memory order
  // on the screens' platform), each row left to right.
  static TColor CouleurDominante(const QImage& image);
};

// Colour i of the default set.
TColor CouleurDefaut(int i);

class TSVCouleurActive {
 public:
  explicit TSVCouleurActive(QWidget* controle = nullptr) : controle_(controle) {}

  TColor CouleurActive() const { return active_; }
  void SetCouleurActive(TColor v) { DefinirCouleur(true, v); }
  TColor CouleurInactive() const { return inactive_; }
  void SetCouleurInactive(TColor v) { DefinirCouleur(false, v); }
  TColor CouleurEtat(bool active) const { return active ? active_ : inactive_; }
  void DefinirCouleur(bool active, TColor couleur);

 private:
  QPointer<QWidget> controle_;
  TColor active_ = 0;
  TColor inactive_ = 0xB3B3B3;
};
