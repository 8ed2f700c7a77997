#pragma once
// The rounded outline of windows and panels: a radius, the corners that are
// rounded and an optional border, held by one object owned by the control.
// The outline is applied as the control's shape (its mask) or only drawn as
// a border along it. A control follows the radius and corners of its
// nearest rounded ancestor until it is given its own; a change pushes the
// new value down to the rounded controls inside that still follow (through
// plain containers too).
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cstdint>

#include "ui/kit/Panneaux.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/Skinnable.h"

enum TCoinsArrondisKind : std::uint8_t { akHautGauche = 0, akBasGauche = 1, akHautDroit = 2, akBasDroit = 3 };
using TCoinsArrondis = std::uint8_t;  // one bit per corner
constexpr TCoinsArrondis Coin(TCoinsArrondisKind c) { return TCoinsArrondis(1u << c); }
inline constexpr TCoinsArrondis kCoinsParDefaut = Coin(akBasGauche) | Coin(akHautDroit) | Coin(akBasDroit);
inline constexpr TCoinsArrondis kTousLesCoins = 0x0F;

class TSVCustomArrondi;

// What a rounded control offers: its outline.
class ISVArrondi {
 public:
  virtual ~ISVArrondi() = default;
  virtual TSVCustomArrondi& Arrondi() = 0;
};

class TSVCustomArrondi {
 public:
  explicit TSVCustomArrondi(QWidget* controle);

  int RayonCourbure() const { return rayon_; }
  void SetRayonCourbure(int v);
  bool ParentRayonCourbure() const { return parentRayon_; }
  void SetParentRayonCourbure(bool v);
  TCoinsArrondis CoinsArrondis() const { return coins_; }
  void SetCoinsArrondis(TCoinsArrondis v);
  bool ParentCoinsArrondis() const { return parentCoins_; }
  void SetParentCoinsArrondis(bool v);
  bool Bordure() const { return bordure_; }
  void SetBordure(bool v);
  std::uint32_t LargeurBordure() const { return largeur_; }
  void SetLargeurBordure(std::uint32_t v);
  TSVCouleurActive& CouleurBordure() { return couleur_; }
  bool RegionAReconstruire() const { return aReconstruire_; }
  void SetRegionAReconstruire(bool v) { aReconstruire_ = v; }

  // Draws the outline: as the control's shape (its mask) or only as a border.
  void Dessiner(bool commeRegion, QPainter& peintre, const QRect& rectangle, QRegion& region);
  // Asks for the control's frame to be painted again.
  void RafraichirCadre();

  static QRegion CreerRegion(const QRect& rectangle, int rayon, TCoinsArrondis coins);
  // The outline of the nearest rounded ancestor, or null.
  static TSVCustomArrondi* AncetreArrondi(const QWidget* controle);

 private:
  static void PousserRayon(QWidget* controle, int v);
  static void PousserCoins(QWidget* controle, TCoinsArrondis v);
  void Changer();
  QPointer<QWidget> controle_;
  int rayon_ = 8;
  bool parentRayon_ = true;
  TCoinsArrondis coins_ = kCoinsParDefaut;
  bool parentCoins_ = true;
  bool bordure_ = false;
  std::uint32_t largeur_ = 2;
  TSVCouleurActive couleur_;
  bool aReconstruire_ = true;
  bool garde_ = false;
};

// The rounded panel: the kit's panel without bevels, shaped by its outline.
class TSVCustomPanelArrondi : public TZytCustomPanel, public ISVArrondi {
 public:
  explicit TSVCustomPanelArrondi(QWidget* parent = nullptr);
  TSVCustomArrondi& Arrondi() override { return arrondi_; }
  const QRegion& RegionContour() const { return region_; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  // The inside, before the outline: the kit panel's painting by default.
  virtual void PeindreFond(QPainter& peintre) { Peindre(peintre); }

 private:
  TSVCustomArrondi arrondi_;
  QRegion region_;
};

class TSVPanelArrondi : public TSVCustomPanelArrondi {
 public:
  using TSVCustomPanelArrondi::TSVCustomPanelArrondi;
};

// The rounded panel in the skin's colours: colour 0 inside, colour 5 border.
class TSVSkinPanelArrondi : public TSVCustomPanelArrondi, public TAvecSkin {
 public:
  explicit TSVSkinPanelArrondi(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};
