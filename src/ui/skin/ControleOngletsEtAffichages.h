#pragma once
// The navigation bar of the main window: the tabs of a work group, coloured
// from its colour set (c0 light .. c6 dark), and beside the current tab one
// small image button per display of that tab; a click on a button makes its
// display current. A display's picture is either the button's five faces
// side by side or a single picture, from which the bar makes the faces on a
// button of the room the current tab keeps for it (18 pixels). Unless asked
// at once, the buttons appear one after another 10 ms apart on the loop's
// clock; meanwhile (PlacementBoutonsEnCours) no tab and no display can be
// activated.
#include <memory>
#include <vector>

#include "ui/skin/BoutonImage.h"
#include "ui/skin/CollectionAffichage.h"
#include "ui/skin/ControleCollectionAffichage.h"

class TSVControleOngletsEtAffichages;

// An image button that keeps the place it is given.
class TSVFlatBoutonImageOptim : public TSVFlatBoutonImage {
 public:
  using TSVFlatBoutonImage::TSVFlatBoutonImage;
  int Tag = 0;
};

class TGraphicOnglet : public TGraphicTab {
 public:
  TGraphicOnglet(TSVControleOngletsEtAffichages& controle, TObjetAffichage& objet);
  TOnglet* Onglet() const { return dynamic_cast<TOnglet*>(&Objet()); }
  int NombreAffichagesVisibles() const;
  // The width of the caption with its margins (the base tab's width).
  int LargeurLibelle() const;

  bool SousLOnglet(const QPoint& pointEcran) const override;
  QRegion Region() const override;
  TColor CouleurSurvol() const override;
  QPoint PositionTexte() const override;
  QPoint PositionMenu() const override;
  int LargeurPour(int genreLibelle) const override;
  bool ContientPoint(const QPoint& pointClient) const override;

 protected:
  void PeindreApres(QPainter& peintre) override;

 private:
  TSVControleOngletsEtAffichages& bande_;
};

class TSVControleOngletsEtAffichages : public TSVControleCollectionAffichage {
 public:
  explicit TSVControleOngletsEtAffichages(QWidget* parent = nullptr);
  ~TSVControleOngletsEtAffichages() override;

  std::function<void(TSVControleOngletsEtAffichages&, TAffichage&)> OnAffichageActivate;

  TOnglets* GetOnglets() const { return dynamic_cast<TOnglets*>(Collection()); }
  TGroupeDeTravail* GroupeDeTravail() const { return groupe_; }
  void AfficherOnglets(TOnglets* onglets);
  // c0 .. c6 of the work group's set (all 0 without one).
  TColor C(int i) const;

  void SetHauteurOnglet(int valeur) override;
  void ViderOnglets() override;
  void OrdonnerOnglets() override;
  void PageActivee(TGraphicTab& onglet, bool immediat) override;
  void ApresChangementLibelles() override;
  void ConstruireOnglets(bool garder) override;
  void CouleursParDefaut() override;

  void CreerBoutonsAffichages(TGraphicOnglet* onglet, bool immediat);
  void PlacerBoutonsAffichages(TGraphicOnglet* onglet, bool immediat);
  void ActiverAffichage(TSVFlatBoutonImageOptim& bouton);

  const std::vector<TSVFlatBoutonImageOptim*>& Boutons() const { return boutons_; }
  TSVFlatBoutonImageOptim* BoutonEnfonce() const;
  bool BoutonsCaches() const { return boutonsCaches_; }
  TGraphicOnglet* OngletCourant() const;

 protected:
  TGraphicTab* CreerOnglet(TObjetAffichage& objet) override;
  void paintEvent(QPaintEvent* evenement) override;
  void ApresChangementActivation() override;

 private:
  void LibererBoutons();
  void PlacerUnBouton(TGraphicOnglet& onglet, TSVFlatBoutonImageOptim& bouton);
  void FinirPlacement();
  void ArmerPlacement();
  TGroupeDeTravail* groupe_ = nullptr;
  std::vector<TSVFlatBoutonImageOptim*> boutons_;
  TSVFlatBoutonImageOptim* survole_ = nullptr;
  bool boutonsCaches_ = false;
  // The placement one button at a time: the next button and its left edge.
  std::unique_ptr<TMinuterieBoucle> placement_;
  QPointer<TGraphicOnglet> ongletPlace_;
  std::size_t prochain_ = 0;
  int x_ = 0;
  bool placementAMoi_ = false;
};
