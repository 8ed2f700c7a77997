/*
 * Shows the tabs of a work group with one image button beside the current tab for each of its
 * visible displays, and turns clicks on those buttons into display activations. Activating a page
 * rebuilds the buttons, hidden at first, then places them from left to right, either all at once
 * or one per timer tick. PlacementBoutonsEnCours is held from the start of a placement until
 * FinirPlacement, and placementAMoi_ records that this bar raised it, so that one bar does not
 * lower the flag of another. PeindreApres paints over each tab while paintEvent paints the band
 * below, and both take their colours from the group's set through C().
 */
#include "ui/skin/ControleOngletsEtAffichages.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/JeuxCouleurs.h"

namespace {
constexpr int kPasPlacementMs = 10;
// The room the current tab keeps for each display button.
constexpr int kCoteBouton = 18;
}  // namespace

// ---------------------------------------------------------------------------
TGraphicOnglet::TGraphicOnglet(TSVControleOngletsEtAffichages& controle, TObjetAffichage& objet)
    : TGraphicTab(controle, objet), bande_(controle) {}

// Gives 0 for an object that is not a TOnglet, so the width, text and painting code treat such a
// tab as one without displays.
int TGraphicOnglet::NombreAffichagesVisibles() const {
  TOnglet* onglet = Onglet();
  return onglet ? onglet->Affichages().NombreVisibles() : 0;
}

int TGraphicOnglet::LargeurLibelle() const { return TGraphicTab::LargeurPour(bande_.GenreLibelle()); }

int TGraphicOnglet::LargeurPour(int genreLibelle) const {
  const int n = NombreAffichagesVisibles();
  const int base = TGraphicTab::LargeurPour(genreLibelle);
  // The current tab widens to hold its buttons: 18 pixels for each, with 10 before, between and
  // after. Three displays add 54 + 40 = 94 pixels. PlacerBoutonsAffichages and PlacerUnBouton use
  // the same gap of 10, so the numbers must change together.
  if (isEnabled() && bande_.ObjetCourant() == &Objet()) return base + 18 * n + (n > 0 ? 10 * n + 10 : 0);
  // Another tab needs room only for its row of small squares, 5 pixels wide and 7 apart, so n
  // squares take 7n - 2. With three displays, radius 5 and margin 6 the least width is 5 + 12 + 19
  // = 36.
  return std::max(base, bande_.RayonCourbure + 2 * bande_.MargeTexte + 7 * n - 2);
}

QPoint TGraphicOnglet::PositionTexte() const {
  const int a = NombreAffichagesVisibles() > 0 ? 1 : 0;
  const bool courant = isEnabled() && bande_.ObjetCourant() == &Objet();
  const int d = courant ? 2 * a : a;
  const int hauteurTexte = QFontMetrics(PoliceTexte()).height();
  // Centres the text in the height left above the 7 pixels of the squares, then lowers it by 1, or
  // by 2 on the current tab. At height 21 the middle is 7 + 1 = 8, or 9 when current; without
  // displays it is 10.
  return {bande_.MargeTexte, (height() - 7 * a) / 2 + d - hauteurTexte / 2};
}

QRegion TGraphicOnglet::Region() const {
  const int r = bande_.RayonCourbure;
  // A full-height block up to the radius, a circle in the top right corner and a strip below that
  // circle: together a rectangle with its top right corner rounded.
  QRegion region(0, 0, std::max(0, width() - r), height());
  region += QRegion(width() - 2 * r, 0, 2 * r, 2 * r, QRegion::Ellipse);
  if (r < height()) region += QRegion(width() - r, r, r, height() - r);
  return region;
}

TColor TGraphicOnglet::CouleurSurvol() const { return bande_.CouleurNonSelectionne; }

bool TGraphicOnglet::ContientPoint(const QPoint& pointClient) const {
  // The display buttons lie over the right part of the current tab, so there the tab itself
  // answers only for its caption.
  if (isEnabled() && bande_.ObjetCourant() == &Objet())
    return QRect(0, 0, LargeurLibelle(), height()).contains(pointClient);
  return Region().contains(pointClient);
}

bool TGraphicOnglet::SousLOnglet(const QPoint& pointEcran) const {
  const QPoint p = mapFromGlobal(pointEcran);
  // The five pixels just under the tab, which are the gap between the tab and the menu that
  // PositionMenu places at height() + 5.
  return QRect(0, height(), width(), 5).contains(p);
}

QPoint TGraphicOnglet::PositionMenu() const { return mapToGlobal(QPoint(0, height() + 5)); }

void TGraphicOnglet::PeindreApres(QPainter& peintre) {
  const bool courant = isEnabled() && bande_.isEnabled() && bande_.ObjetCourant() == &Objet();
  if (courant) {
    // Until the pressed button has been placed it still stands off the left edge, so there is no
    // place yet for its light patch.
    if (bande_.BoutonsCaches()) return;
    if (!Objet().Actif) peintre.fillRect(0, 0, 2, height(), CouleurQt(bande_.C(5)));
    if (TSVFlatBoutonImageOptim* bouton = bande_.BoutonEnfonce()) {
      // The button is a child of the bar, so its geometry is in the bar's coordinates and is
      // converted to the tab's. The patch runs down to the tab's bottom edge, and the bar's
      // paintEvent goes on with the same colour in the band.
      const QRect g(mapFromParent(bouton->geometry().topLeft()), bouton->size());
      peintre.fillRect(QRect(QPoint(g.left() - 4, g.top() - 2), QPoint(g.right() + 4, height() - 1)),
                       CouleurQt(bande_.C(0)));
    }
    return;
  }
  const int n = NombreAffichagesVisibles();
  const TColor carre = isEnabled() ? bande_.C(5) : bande_.C(1);
  // One square per visible display, at the 7 pixel step that LargeurPour reserves.
  for (int i = 0; i < n; ++i)
    peintre.fillRect(bande_.MargeTexte + 2 + 7 * i, height() - 7, 5, 5, CouleurQt(carre));
  // The separator, but on the first visible tab and the one right after an
  // enabled current tab.
  const auto& onglets = bande_.Onglets();  // reverse collection order
  // In this reversed list the following element is the tab to compare with, and the last element
  // is the first tab, which has no separator.
  auto it = std::find(onglets.begin(), onglets.end(), this);
  if (it == onglets.end() || it + 1 == onglets.end()) return;
  TGraphicTab* precedent = *(it + 1);
  if (precedent->isEnabled() && bande_.ObjetCourant() == &precedent->Objet()) return;
  peintre.fillRect(0, 0, 2, height(), CouleurQt(bande_.C(5)));
}

// ---------------------------------------------------------------------------
TSVControleOngletsEtAffichages::TSVControleOngletsEtAffichages(QWidget* parent)
    : TSVControleCollectionAffichage(parent) {
  // Set here because virtual calls made while the base constructor runs do not reach the overrides
  // of this class. A tab height of 21 gives the bar a fixed height of 39.
  Chevauchement = 0;
  MargeTexte = 6;
  RayonCourbure = 5;
  SetHauteurOnglet(21);
  CouleursParDefaut();
}

void TSVControleOngletsEtAffichages::ArmerPlacement() {
  // Made on the first stepped placement: a bar shown at once needs no loop.
  if (placement_) return;
  placement_ = std::make_unique<TMinuterieBoucle>();
  // The routine captures the bar, which owns the timer and destroys it in its destructor, before
  // the buttons that the routine reads.
  placement_->SurTop = [this] {
    ProtegerQt([this] {
      // The guarded pointer becomes null if the tab is destroyed between two ticks; the placement
      // then ends and the global flag is released.
      TGraphicOnglet* onglet = ongletPlace_;
      if (!onglet || prochain_ >= boutons_.size()) {
        FinirPlacement();
        return;
      }
      PlacerUnBouton(*onglet, *boutons_[prochain_++]);
      // Ends in the same tick as the last button, so activation is not blocked for one more
      // interval.
      if (prochain_ >= boutons_.size()) FinirPlacement();
    });
  };
}

TSVControleOngletsEtAffichages::~TSVControleOngletsEtAffichages() {
  if (placementAMoi_) PlacementBoutonsEnCours = false;
  placement_.reset();
  LibererBoutons();
}

TColor TSVControleOngletsEtAffichages::C(int i) const {
  // The set is read at each call and nothing is cached here. The index is not checked, so callers
  // must stay within c0 to c6.
  if (!groupe_) return 0;
  TJeuxCouleurs jeu;
  groupe_->LireJeuCouleurs(jeu);
  return jeu.Couleurs[std::size_t(i)];
}

void TSVControleOngletsEtAffichages::SetHauteurOnglet(int valeur) {
  TSVControleCollectionAffichage::SetHauteurOnglet(valeur);
  // The 15 pixels are the band that paintEvent draws from height() - 15 downwards; both places
  // must agree.
  setFixedHeight(valeur + 3 + 15);
}

void TSVControleOngletsEtAffichages::CouleursParDefaut() {
  TSVControleCollectionAffichage::CouleursParDefaut();
  CouleurPoliceControle = 0;
  CouleurPoliceCourant = 0xFFFFFF;
  CouleurPoliceDesactive = 0x808080;
  CouleurPoliceSurvol = 0;
}

void TSVControleOngletsEtAffichages::AfficherOnglets(TOnglets* onglets) {
  // The group is set before the tabs are built, since their painting reads its colours. An owner
  // of another type gives null: C() then returns 0 and no band is drawn.
  groupe_ = onglets ? dynamic_cast<TGroupeDeTravail*>(onglets->Proprietaire()) : nullptr;
  if (groupe_) {
    // These three are copies, so a later change in the group's set does not reach them by itself.
    CouleurPoliceDesactive = C(1);
    Color = C(3);
    CouleurNonSelectionne = C(3);
  }
  AfficherCollection(onglets);
}

TGraphicTab* TSVControleOngletsEtAffichages::CreerOnglet(TObjetAffichage& objet) {
  return new TGraphicOnglet(*this, objet);
}

TGraphicOnglet* TSVControleOngletsEtAffichages::OngletCourant() const {
  // A missing tab passes through the cast as null, so callers must test the result.
  return dynamic_cast<TGraphicOnglet*>(OngletDe(ObjetCourant()));
}

TSVFlatBoutonImageOptim* TSVControleOngletsEtAffichages::BoutonEnfonce() const {
  for (TSVFlatBoutonImageOptim* bouton : boutons_)
    if (bouton->GetEnfonce()) return bouton;
  return nullptr;
}

void TSVControleOngletsEtAffichages::LibererBoutons() {
  // The hovered button is one of those deleted below, and paintEvent would otherwise follow a
  // dangling pointer.
  survole_ = nullptr;
  for (TSVFlatBoutonImageOptim* bouton : boutons_) delete bouton;
  boutons_.clear();
}

void TSVControleOngletsEtAffichages::ViderOnglets() {
  if (placement_) placement_->Arreter();
  // FinirPlacement goes through the tabs to repaint them, so it has to run before the base empties
  // the strip.
  if (placementAMoi_) FinirPlacement();
  LibererBoutons();
  TSVControleCollectionAffichage::ViderOnglets();
}

void TSVControleOngletsEtAffichages::OrdonnerOnglets() {
  TSVControleCollectionAffichage::OrdonnerOnglets();
  // Tabs and buttons share the bar as parent; raising the buttons last keeps the current tab from
  // covering them.
  for (TSVFlatBoutonImageOptim* bouton : boutons_) bouton->raise();
}

void TSVControleOngletsEtAffichages::PageActivee(TGraphicTab& onglet, bool immediat) {
  // The handlers called from here may rebuild the strip and destroy this tab, so the guard is
  // tested after each of them.
  QPointer<TGraphicTab> garde(&onglet);
  TSVControleCollectionAffichage::PageActivee(onglet, immediat);
  if (!garde) return;
  // Holds back the light patch and the triangles until PlacerUnBouton has put the pressed button
  // in place.
  boutonsCaches_ = true;
  update();
  auto* grapheOnglet = dynamic_cast<TGraphicOnglet*>(&onglet);
  if (TOnglet* o = grapheOnglet ? grapheOnglet->Onglet() : nullptr)
    if (TAffichage* affichage = o->Affichages().AffichageCourant(); affichage && OnAffichageActivate)
      OnAffichageActivate(*this, *affichage);
  if (!garde) return;
  CreerBoutonsAffichages(grapheOnglet, immediat);
}

void TSVControleOngletsEtAffichages::ApresChangementLibelles() {
  // A new caption width moves the starting edge of the buttons, so the existing ones are placed
  // again without being rebuilt.
  if (!PlacementBoutonsEnCours) PlacerBoutonsAffichages(OngletCourant(), true);
}

void TSVControleOngletsEtAffichages::ConstruireOnglets(bool garder) {
  TSVControleCollectionAffichage::ConstruireOnglets(garder);
  if (!PlacementBoutonsEnCours) PlacerBoutonsAffichages(OngletCourant(), true);
}

void TSVControleOngletsEtAffichages::ApresChangementActivation() {
  // A placement under way ends with the buttons it placed.
  if (placement_) placement_->Arreter();
  if (placementAMoi_) FinirPlacement();
  // Disabling passes null, which just removes the buttons; enabling builds them again at once.
  CreerBoutonsAffichages(isEnabled() ? OngletCourant() : nullptr, true);
}

void TSVControleOngletsEtAffichages::CreerBoutonsAffichages(TGraphicOnglet* onglet, bool immediat) {
  // The patch reaches 4 pixels beyond the button on both sides, and its area must be taken while
  // the button still exists.
  if (TSVFlatBoutonImageOptim* bas = BoutonEnfonce())
    update(QRect(bas->x() - 4, 0, bas->width() + 8, height()));
  if (placement_) placement_->Arreter();
  // The flag has to be down before the new placement: PlacerBoutonsAffichages returns at once
  // while it is up, and the new buttons would stay hidden.
  if (placementAMoi_) FinirPlacement();
  LibererBoutons();
  if (!onglet || !onglet->Onglet()) return;
  TAffichages& affichages = onglet->Onglet()->Affichages();
  for (std::int32_t i = 0; i < affichages.Nombre(); ++i) {
    TAffichage* affichage = affichages.Affichage(i);
    // Invisible displays are skipped but still counted in i, which becomes the button's Tag. If
    // display 1 of three is hidden, the buttons carry 0 and 2, and Affichage(Tag) still finds the
    // right display.
    if (!affichage || !affichage->Visible) continue;
    auto* bouton = new TSVFlatBoutonImageOptim(this);
    bouton->SetTransparent(affichage->ImageTransparente);
    bouton->SetTransparentColor(affichage->CouleurTransparente);
    if (affichage->ImagePng() && !affichage->ImagePng()->isNull())
      bouton->SetImage(FacesBouton(*affichage->ImagePng(), affichage->CouleurTransparente, kCoteBouton));
    bouton->setToolTip(VersQString(affichage->Conseil));
    bouton->GroupIndex = 1;
    bouton->SetEnfonce(affichage->EstCourant());
    bouton->hide();
    // The vertical place is final, as PlacerUnBouton changes only x. For a tab of 21 and a button
    // of 18 it is 13 - 9 = 4 pixels below the tab's top.
    bouton->move(-20, onglet->y() + (onglet->height() + 5) / 2 - bouton->height() / 2);
    bouton->Tag = i;
    bouton->OnClick = [this](TSVFlatBoutonImage& b) {
      ProtegerQt([&] { ActiverAffichage(static_cast<TSVFlatBoutonImageOptim&>(b)); });
    };
    bouton->OnMouseEnter = [this](TSVFlatBoutonImage& b) {
      survole_ = static_cast<TSVFlatBoutonImageOptim*>(&b);
      update();
    };
    bouton->OnMouseLeave = [this](TSVFlatBoutonImage& b) {
      // Cleared only if it is still this button, so a late leave does not undo the entry into its
      // neighbour.
      if (survole_ == &b) survole_ = nullptr;
      update();
    };
    boutons_.push_back(bouton);
  }
  PlacerBoutonsAffichages(onglet, immediat);
}

void TSVControleOngletsEtAffichages::PlacerUnBouton(TGraphicOnglet& onglet, TSVFlatBoutonImageOptim& bouton) {
  // Moved before being shown, so the button does not appear at its waiting place.
  bouton.move(x_, bouton.y());
  bouton.raise();
  bouton.show();
  bouton.setEnabled(onglet.isEnabled());
  if (bouton.GetEnfonce()) {
    boutonsCaches_ = false;
    update(QRect(bouton.x() - 4, 0, bouton.width() + 8, height()));
    onglet.update();
  }
  x_ += bouton.width() + 10;
  bouton.update();
}

// Common end of a placement, whether it is complete, cut short or without buttons.
void TSVControleOngletsEtAffichages::FinirPlacement() {
  if (placement_) placement_->Arreter();
  update();
  for (TGraphicTab* onglet : Onglets()) onglet->update();
  if (placementAMoi_) PlacementBoutonsEnCours = false;
  placementAMoi_ = false;
  ongletPlace_ = nullptr;
}

void TSVControleOngletsEtAffichages::PlacerBoutonsAffichages(TGraphicOnglet* onglet, bool immediat) {
  if (PlacementBoutonsEnCours || !onglet || !isEnabled() || !onglet->isEnabled()) return;
  PlacementBoutonsEnCours = true;
  placementAMoi_ = true;
  // With the tab at x 40 and a caption of 50, the first button stands at 100 and the next, for a
  // width of 18, at 128.
  x_ = onglet->x() + onglet->LargeurLibelle() + 10;
  if (immediat) {
    for (TSVFlatBoutonImageOptim* bouton : boutons_) PlacerUnBouton(*onglet, *bouton);
    FinirPlacement();
    return;
  }
  // One button every 10 ms on the loop's clock; the flag holds meanwhile.
  ongletPlace_ = onglet;
  prochain_ = 0;
  // Without buttons there is nothing to wait for, so the flag is lowered now rather than at the
  // first tick.
  if (boutons_.empty()) {
    FinirPlacement();
    return;
  }
  ArmerPlacement();
  placement_->Demarrer(kPasPlacementMs);
}

void TSVControleOngletsEtAffichages::ActiverAffichage(TSVFlatBoutonImageOptim& bouton) {
  if (PlacementBoutonsEnCours) {
    // The click put the button down: the current display's button stays.
    for (TSVFlatBoutonImageOptim* b : boutons_) {
      TOnglet* onglet = OngletCourant() ? OngletCourant()->Onglet() : nullptr;
      TAffichage* a = onglet ? onglet->Affichages().Affichage(b->Tag) : nullptr;
      if (a && a->EstCourant()) b->SetEnfonce(true);
    }
    return;
  }
  TGraphicOnglet* grapheOnglet = OngletCourant();
  TOnglet* onglet = grapheOnglet ? grapheOnglet->Onglet() : nullptr;
  TAffichage* affichage = onglet ? onglet->Affichages().Affichage(bouton.Tag) : nullptr;
  if (!affichage) return;
  QPointer<TSVControleOngletsEtAffichages> garde(this);
  if (affichage->Activer(false, true)) {
    if (OnAffichageActivate) OnAffichageActivate(*this, *affichage);
  } else if (garde) {
    // The activation was refused: the click has already put its button down, so the button of the
    // display that is still current is pressed again.
    for (TSVFlatBoutonImageOptim* b : boutons_) {
      TAffichage* a = onglet->Affichages().Affichage(b->Tag);
      if (a && a->EstCourant()) b->SetEnfonce(true);
    }
  }
  // Activating a display runs handlers that may destroy the bar, whose members are used again
  // below.
  if (!garde) return;
  survole_ = nullptr;
  update();
  for (TGraphicTab* o : Onglets()) o->update();
}

void TSVControleOngletsEtAffichages::paintEvent(QPaintEvent* evenement) {
  TSVControleCollectionAffichage::paintEvent(evenement);
  if (!groupe_) return;
  ProtegerQt([&] {
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing, false);
    const int ch = height(), cw = width();
    auto bande = [&](int haut, TColor couleur) {
      QPainterPath chemin;
      // The rounded rectangle goes 10 pixels past the bottom and is cut there, which leaves round
      // corners only at the top. The union with the 20 pixel block on the left squares the top
      // left one, so the band is rounded at the top right like the tabs.
      chemin.addRoundedRect(QRectF(8, haut, cw - 16, ch - haut + 10), 10, 10);
      QPainterPath coupe;
      coupe.addRect(QRectF(8, haut, cw - 16, ch - haut));
      QPainterPath gauche;
      gauche.addRect(QRectF(8, haut, 20, ch - haut));
      peintre.fillPath((chemin & coupe) | (gauche & coupe), CouleurQt(couleur));
    };
    // At height 39 the first band starts at 24 and the second covers it from 29, which leaves a
    // line of 5 pixels in c5.
    bande(ch - 15, C(5));
    bande(ch - 10, C(0));
    if (boutonsCaches_) return;
    auto triangle = [&](const QWidget& b) {
      const QPolygon p({QPoint(b.x() + 1, ch - 10), QPoint(b.x() + 18, ch - 10), QPoint(b.x() + b.width() / 2, ch - 1)});
      peintre.setPen(Qt::NoPen);
      peintre.setBrush(CouleurQt(C(5)));
      peintre.drawPolygon(p);
    };
    if (TSVFlatBoutonImageOptim* bas = BoutonEnfonce()) {
      // Interrupts the c5 line under the pressed button, so that its patch runs into the light
      // band.
      peintre.fillRect(QRect(QPoint(bas->x() - 4, ch - 15), QPoint(bas->x() + bas->width() + 4, ch - 5)),
                       CouleurQt(C(0)));
      triangle(*bas);
    }
    if (survole_) triangle(*survole_);
  });
}
