/*
 * Keeps a control's rounded outline and shapes or borders the control with it. Setters store a
 * value, flag the region as stale and ask for a repaint; the region itself is built later, in
 * Dessiner, during painting. Radius and corner changes also travel down the widget tree, a rounded
 * control that follows its parent handing them on through its own setter. The panels supply the
 * region that Dessiner fills and flag it stale on resize.
 */
#include "ui/skin/Arrondi.h"

#include <QPainter>
#include <QResizeEvent>

#include "platform/ui/ProtectionQt.h"
#include "platform/ui/Regions.h"
#include "ui/skin/SkinData.h"

namespace {

ISVArrondi* Arrondi(QObject* o) { return dynamic_cast<ISVArrondi*>(o); }

}  // namespace

TSVCustomArrondi::TSVCustomArrondi(QWidget* controle) : controle_(controle), couleur_(controle) {
  couleur_.SetCouleurActive(CouleurDefaut(3));
  couleur_.SetCouleurInactive(CouleurDefaut(3));
}

void TSVCustomArrondi::Changer() {
  aReconstruire_ = true;
  if (controle_) controle_->update();
}

TSVCustomArrondi* TSVCustomArrondi::AncetreArrondi(const QWidget* controle) {
  for (QWidget* p = controle ? controle->parentWidget() : nullptr; p; p = p->parentWidget())
    if (ISVArrondi* a = Arrondi(p)) return &a->Arrondi();
  return nullptr;
}

void TSVCustomArrondi::PousserRayon(QWidget* controle, int v) {
  if (!controle) return;
  for (QObject* o : controle->children()) {
    auto* enfant = qobject_cast<QWidget*>(o);
    if (!enfant) continue;
    // The descent stops at a rounded child: its setter carries the value further, and one that
    // does not follow shields its whole content.
    if (ISVArrondi* a = Arrondi(enfant)) {
      if (a->Arrondi().ParentRayonCourbure()) a->Arrondi().SetRayonCourbure(v);
    } else {
      PousserRayon(enfant, v);
    }
  }
}

void TSVCustomArrondi::PousserCoins(QWidget* controle, TCoinsArrondis v) {
  if (!controle) return;
  for (QObject* o : controle->children()) {
    auto* enfant = qobject_cast<QWidget*>(o);
    if (!enfant) continue;
    if (ISVArrondi* a = Arrondi(enfant)) {
      if (a->Arrondi().ParentCoinsArrondis()) a->Arrondi().SetCoinsArrondis(v);
    } else {
      PousserCoins(enfant, v);
    }
  }
}

void TSVCustomArrondi::SetRayonCourbure(int v) {
  if (v == rayon_) return;
  parentRayon_ = false;
  rayon_ = v;
  PousserRayon(controle_, v);
  Changer();
}

void TSVCustomArrondi::SetCoinsArrondis(TCoinsArrondis v) {
  if (v == coins_) return;
  // The flag drops when the value differs from the ancestor's. An ancestor that pushes has stored
  // its corners already, so a child reached that way finds them equal and goes on following.
  if (TSVCustomArrondi* ancetre = AncetreArrondi(controle_); ancetre && ancetre->coins_ != v) parentCoins_ = false;
  coins_ = v;
  PousserCoins(controle_, v);
  Changer();
}

void TSVCustomArrondi::SetParentRayonCourbure(bool v) {
  parentRayon_ = v;
  if (!v) return;
  // Written to the field, since SetRayonCourbure would clear the flag set above.
  if (TSVCustomArrondi* ancetre = AncetreArrondi(controle_)) rayon_ = ancetre->rayon_;
  Changer();
}

void TSVCustomArrondi::SetParentCoinsArrondis(bool v) {
  parentCoins_ = v;
  if (!v) return;
  if (TSVCustomArrondi* ancetre = AncetreArrondi(controle_)) coins_ = ancetre->coins_;
  Changer();
}

void TSVCustomArrondi::SetBordure(bool v) {
  if (v == bordure_) return;
  bordure_ = v;
  Changer();
}

void TSVCustomArrondi::SetLargeurBordure(std::uint32_t v) {
  if (v == largeur_) return;
  largeur_ = v;
  Changer();
}

QRegion TSVCustomArrondi::CreerRegion(const QRect& r, int rayon, TCoinsArrondis coins) {
  // R and B are one past the last pixel: left 0 and width 100 give R = 100, where QRect::right()
  // gives 99.
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
  if (R - L < 2 * rayon || B - T < 2 * rayon) rayon = std::min(R - L, B - T);
  // Our rounded region covers exactly its rectangle: no pixel to add on the
  // right and bottom for the outline to reach the last column and row.
  QRegion region = RegionRectangleArrondi(L, T, R, B, 2 * rayon + 1, 2 * rayon + 1);
  // The shape starts with four round corners, and a square block fills back each corner not asked
  // for. With the default corners and a radius of 8, an 8 by 8 block makes the top left corner
  // square.
  if (!(coins & Coin(akHautGauche))) region += RegionRectangle(L, T, L + rayon, T + rayon);
  if (!(coins & Coin(akHautDroit))) region += RegionRectangle(R - rayon, T, R, T + rayon);
  if (!(coins & Coin(akBasGauche))) region += RegionRectangle(L, B - rayon, L + rayon, B);
  if (!(coins & Coin(akBasDroit))) region += RegionRectangle(R - rayon, B - rayon, R, B);
  return region;
}

void TSVCustomArrondi::Dessiner(bool commeRegion, QPainter& peintre, const QRect& rectangle, QRegion& region) {
  // garde_ is up while setMask runs, so a painting it triggers at once does not enter again.
  if (garde_ || !controle_) return;
  const QColor couleur = CouleurQt(couleur_.CouleurEtat(controle_->isEnabled()));
  if (commeRegion) {
    if (aReconstruire_) {
      region = CreerRegion(rectangle, rayon_, coins_);
      garde_ = true;
      controle_->setMask(region);
      garde_ = false;
      aReconstruire_ = false;
    }
    if (bordure_ && largeur_ != 0) {
      const QRegion forme = controle_->mask().isEmpty() ? QRegion(controle_->rect()) : controle_->mask();
      EncadrerRegion(peintre, forme, couleur, int(largeur_), int(largeur_));
    }
    return;
  }
  if (bordure_ && largeur_ != 0) {
    // The caller keeps the region between paintings and it is rebuilt when flagged, so the same
    // object must be passed each time. Without a border the flag stays up for a later call.
    if (aReconstruire_) {
      region = CreerRegion(rectangle, rayon_, coins_);
      aReconstruire_ = false;
    }
    EncadrerRegion(peintre, region, couleur, int(largeur_), int(largeur_));
  }
}

void TSVCustomArrondi::RafraichirCadre() {
  if (controle_) controle_->update();
}

TSVCustomPanelArrondi::TSVCustomPanelArrondi(QWidget* parent) : TZytCustomPanel(parent), arrondi_(this) {
  SetBevelOuter(TBevelCut::bvNone);
  SetBevelInner(TBevelCut::bvNone);
  SetBevelWidth(1);
  SetBorderWidth(0);
  setFont(PoliceSkinDefaut());
  if (auto* panneau = dynamic_cast<TZytCustomPanel*>(parent)) SetColor(panneau->Color());
  arrondi_.SetLargeurBordure(1);
  arrondi_.SetRegionAReconstruire(true);
}

void TSVCustomPanelArrondi::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter peintre(this);
    PeindreFond(peintre);
    arrondi_.Dessiner(true, peintre, rect(), region_);
  });
}

void TSVCustomPanelArrondi::resizeEvent(QResizeEvent* evenement) {
  // The mask was cut for the old size and would go on clipping the panel to it.
  arrondi_.SetRegionAReconstruire(true);
  TZytCustomPanel::resizeEvent(evenement);
}

TSVSkinPanelArrondi::TSVSkinPanelArrondi(QWidget* parent) : TSVCustomPanelArrondi(parent), TAvecSkin(this) {
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) {
    SetColor(skin.Couleur(0));
    // Both states take colour 5, so the border looks the same when the panel is disabled.
    Arrondi().CouleurBordure().SetCouleurActive(skin.Couleur(5));
    Arrondi().CouleurBordure().SetCouleurInactive(skin.Couleur(5));
  };
}

void TSVSkinPanelArrondi::paintEvent(QPaintEvent* evenement) {
  // Comes before the base painting, which reads the colours set in SurChangementSkin.
  skinnable_.AssurerSkin();
  TSVCustomPanelArrondi::paintEvent(evenement);
}
