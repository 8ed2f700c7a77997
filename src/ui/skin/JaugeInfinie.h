#pragma once
// The endless gauge: a row of elements sliding from left to right inside a
// rounded frame, forever, for work without a count. Qt draws widgets on the
// window thread only, so the row's place is a function of the time elapsed
// on the loop's clock (one pixel per 10 ms): a late frame shows the right
// place instead of lagging. A 10 ms loop timer repaints while the gauge is
// shown and animated, and none runs while it is hidden.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/ui/Couleurs.h"
#include "platform/ui/MinuterieBoucle.h"
#include "ui/skin/Arrondi.h"

class TSVGaugeInfinie : public QWidget, public ISVArrondi {
 public:
  explicit TSVGaugeInfinie(QWidget* parent = nullptr);
  ~TSVGaugeInfinie() override;

  bool StartAuto() const { return startAuto_; }
  void SetStartAuto(bool v);
  int NbImage() const { return nbImage_; }
  void SetNbImage(int v);
  TColor Couleur() const { return couleur_; }
  void SetCouleur(TColor v);
  TColor CouleurFond = 0xFFFFFF;
  bool ChangeCouleurPicture() const { return changeCouleur_; }
  void SetChangeCouleurPicture(bool v);
  QString Caption;  // not drawn

  const QImage& Picture() const { return image_; }
  void SetPicture(const QImage& v);
  const QImage& Bande() const { return bande_; }

  TSVCustomArrondi& Arrondi() override { return arrondi_; }

  // Starts (or resumes) the animation once the gauge is shown.
  void Demarrer();
  bool Anime() const { return minuterie_ && minuterie_->Actif(); }
  // The row's left edge in the inner area now (where it starts hidden
  // before the first frame).
  int Position() const;
  int PositionDepart() const;
  int LargeurElement() const { return height() - 4; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void ConstruireBande();
  void Recolorer();
  void Suspendre();
  std::int64_t Maintenant() const;

  bool startAuto_ = true;
  int nbImage_ = 3;
  TColor couleur_ = 0x0000FF;
  bool changeCouleur_ = false;
  QImage image_, bande_;
  QImage transparente_;
  qint64 cleTransparente_ = 0;
  TSVCustomArrondi arrondi_;
  QRegion region_;
  std::unique_ptr<TMinuterieBoucle> minuterie_;
  // Frames shown before the current run, and when the run began.
  std::int64_t images_ = 0, debut_ = 0;
  bool demarree_ = false;
};
